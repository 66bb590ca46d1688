// The calling thread's last error code, and the few codes the platform layer sets.
#pragma once

#include "platform/com/Types.h"

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// Each thread keeps its own, so that a failure on one thread never reads as another's.
DWORD GetLastError();
void SetLastError(DWORD error);

// Maps an errno value to the nearest code above; unknown values become ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error);
