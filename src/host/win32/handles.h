// Kernel object handles. Every kind of handle (files, and whatever other modules add) derives from
// HandleObject, so one CloseHandle releases any of them.
#pragma once

#include <cstdint>

#include "host/win32/types.h"

struct HandleObject {
  virtual ~HandleObject() = default;
};

// What CreateFileA and its kind return on failure (all bits set, as on Windows).
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});
// What GetCurrentThread returns: a pseudo handle that names the calling thread and owns nothing.
inline const HANDLE CURRENT_THREAD_PSEUDO_HANDLE = reinterpret_cast<HANDLE>(~std::uintptr_t{1});

// Whether an object lies behind the handle (it is neither null, invalid nor a pseudo handle).
inline bool HandleHoldsObject(HANDLE handle) {
  return handle && handle != INVALID_HANDLE_VALUE && handle != CURRENT_THREAD_PSEUDO_HANDLE;
}

// Releases the object behind the handle; FALSE for a null or invalid handle.
BOOL CloseHandle(HANDLE handle);

// The calling thread's last error code, as the failing call left it.
DWORD GetLastError();
void SetLastError(DWORD code);

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
