/*
 * Deletes handle objects through their virtual destructor, whatever their kind, and keeps a
 * separate last-error code for each thread.
 */
#include "host/win32/handles.h"

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}

BOOL CloseHandle(HANDLE handle) {
  if (handle == CURRENT_THREAD_PSEUDO_HANDLE) return TRUE;  // it owns nothing
  if (!HandleHoldsObject(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete handle;
  return TRUE;
}

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }
