// The machine's memory figures as Windows reports them. Linux has no page file: the page-file
// figures are the kernel's commit limit and what can still be committed, so a machine without
// swap reports its memory; the virtual figures are the process's address space.
#pragma once

#include "host/win32/file_api.h"
#include "host/win32/types.h"

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent of physical memory in use
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
using LPMEMORYSTATUS = MEMORYSTATUS*;

// Fills every field, dwLength included; figures in bytes.
void GlobalMemoryStatus(LPMEMORYSTATUS status);
