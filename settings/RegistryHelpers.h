#pragma once
// The four registry operations the settings store is built on. Each returns 1 on success and
// 0 on failure; subkeys, value names and text are 8-bit.
#include <windows.h>

int WriteRegDword(HKEY root, const char* subkey, const char* valueName, DWORD value);
int WriteRegString(HKEY root, const char* subkey, const char* valueName, const char* text);
// Leaves the number untouched when the key or the value cannot be read.
int ReadRegDword(HKEY root, const char* subkey, const char* valueName, DWORD* value);
// Succeeds whenever the key opens, whether or not the value was there.
int DeleteRegValue(HKEY root, const char* subkey, const char* valueName);
