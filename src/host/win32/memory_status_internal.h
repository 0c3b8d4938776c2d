// The figures of GlobalMemoryStatus computed from what the kernel reports, for the tests.
#pragma once

#include <cstdint>
#include <string>

#include "host/win32/memory_status.h"

struct KernelMemoryFigures {
  std::string meminfo;            // the text of /proc/meminfo
  int overcommitMode = 0;         // /proc/sys/vm/overcommit_memory: 2 enforces the commit limit
  std::uint64_t addressSpace = 0; // bytes the process may map
  std::uint64_t addressUsed = 0;  // bytes it has mapped
  std::uint64_t physicalFallback = 0;  // memory size when meminfo says nothing
};

void FillMemoryStatus(const KernelMemoryFigures& kernel, MEMORYSTATUS* status);
