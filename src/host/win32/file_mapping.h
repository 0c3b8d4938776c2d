// Named file mappings backed by the paging file, as a program uses them to notice a running copy
// of itself: the name is held, machine-wide for the user, for as long as the creating process
// keeps its handle open, and is free again when that process ends in any way (a crash included).
// The second creator of a name gets a handle and ERROR_ALREADY_EXISTS.
#pragma once

#include "host/win32/file_api.h"
#include "host/win32/handles.h"
#include "host/win32/types.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

// Only mappings of the paging file (file = INVALID_HANDLE_VALUE) are offered, and no views of
// them. GetLastError is ERROR_ALREADY_EXISTS when the name was taken (here or
// by another process) and ERROR_SUCCESS otherwise; null on failure (an empty size, a real file,
// a lock that cannot be made). The security attributes are not used.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
