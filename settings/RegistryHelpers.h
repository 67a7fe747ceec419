#pragma once
// The four registry operations the settings store is built on. Each returns 1 on success and
// 0 on failure; subkeys, value names and text are 8-bit.
#include <windows.h>

int WriteRegDword(HKEY root, const char* subkey, const char* valueName, DWORD value);
// The same write, with the system's error code: ERROR_SUCCESS, or why the key could not be
// created or the value not set.
LONG SetRegDword(HKEY root, const char* subkey, const char* valueName, DWORD value);
int WriteRegString(HKEY root, const char* subkey, const char* valueName, const char* text);
// Leaves the number untouched when the key or the value cannot be read.
int ReadRegDword(HKEY root, const char* subkey, const char* valueName, DWORD* value);
// Succeeds whenever the key opens, whether or not the value was there.
int DeleteRegValue(HKEY root, const char* subkey, const char* valueName);
// Deletes the value when it is there. ERROR_SUCCESS when it is gone afterwards or never was
// (the key missing too); otherwise why it could not be deleted. Only a value that exists needs
// the right to change the key.
LONG DeleteRegValueIfPresent(HKEY root, const char* subkey, const char* valueName);
