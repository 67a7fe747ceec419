#pragma once
// The start at log-on, registered with the system's task scheduler (its version 2.0 interface)
// as the task "Tallowfen" in the scheduler's root folder.
#include <windows.h>

// Registers, or replaces, the task that starts the running executable when the current user
// logs on, with the highest rights that user has. S_OK, or the error that stopped it.
HRESULT RegisterStartupTask();
// Removes the task. S_OK also when there was none.
HRESULT RemoveStartupTask();
// Whether the scheduler holds the task. S_OK, or the error that kept it from saying.
HRESULT FindStartupTask(bool* registered);
