// Threads and waiting for them, as a program uses them to run one call on a thread of its own.
#pragma once

#include "host/win32/file_api.h"
#include "host/win32/handles.h"
#include "host/win32/types.h"

#ifndef WINAPI
#define WINAPI
#endif

using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID parameter);

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD STILL_ACTIVE = 259;

// Starts `start` (parameter) on a new thread at once; the stack size and flags are not used.
// The handle may be closed while the thread runs: it then runs to its end unobserved.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);

// Waits until the thread has ended (WAIT_OBJECT_0) or `milliseconds` have passed (WAIT_TIMEOUT);
// WAIT_FAILED for a handle that is no thread.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// The routine's result once it has returned, STILL_ACTIVE before; FALSE for a handle that is no
// thread.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// 100-nanosecond units.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// The pseudo handle that stands for the calling thread wherever it is used; closing it does nothing.
HANDLE GetCurrentThread();

// The processor time the calling thread (given as GetCurrentThread()) has spent in the kernel and
// in its own code; its creation and exit times stay zero. FALSE for any other handle.
BOOL GetThreadTimes(HANDLE thread, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user);
