/*
 * Builds the Windows memory figures from what the Linux kernel publishes. GlobalMemoryStatus
 * gathers the raw text and limits into a KernelMemoryFigures, and FillMemoryStatus computes the
 * result from that alone, without reading the system. A missing meminfo line counts as 0 and leads
 * to a fallback where one exists.
 */
#include "host/win32/memory_status.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "host/win32/memory_status_internal.h"

namespace {

// A "Name: value kB" line of meminfo, in bytes; 0 when the line is missing.
std::uint64_t MeminfoBytes(const std::string& meminfo, const char* name) {
  // The colon makes the whole name match, not just its beginning.
  const std::string key = std::string(name) + ":";
  for (std::size_t at = 0; at < meminfo.size();) {
    std::size_t end = meminfo.find('\n', at);
    if (end == std::string::npos) end = meminfo.size();
    if (meminfo.compare(at, key.size(), key) == 0) {
      // strtoull skips the padding and stops at the unit: "MemTotal: 16384 kB" gives 16384,
      // returned as 16777216 bytes.
      const unsigned long long kilobytes = std::strtoull(meminfo.c_str() + at + key.size(), nullptr, 10);
      return static_cast<std::uint64_t>(kilobytes) * 1024;
    }
    at = end + 1;
  }
  return 0;
}

SIZE_T Clamp(std::uint64_t bytes) {
  // Where SIZE_T is 32 bits, a larger figure stops at its maximum instead of wrapping to a small
  // one.
  return static_cast<SIZE_T>(std::min<std::uint64_t>(bytes, std::numeric_limits<SIZE_T>::max()));
}

std::string ReadWhole(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  // Reads to the end without asking for a size, as files in /proc report 0. One that cannot be
  // opened gives an empty string.
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void FillMemoryStatus(const KernelMemoryFigures& kernel, MEMORYSTATUS* status) {
  std::uint64_t totalPhys = MeminfoBytes(kernel.meminfo, "MemTotal");
  std::uint64_t availPhys = MeminfoBytes(kernel.meminfo, "MemAvailable");
  // Kernels before MemAvailable give only the free memory, which leaves out reclaimable cache.
  if (availPhys == 0) availPhys = MeminfoBytes(kernel.meminfo, "MemFree");
  if (totalPhys == 0) totalPhys = availPhys = kernel.physicalFallback;
  // Keeps the subtraction for the memory load from wrapping below zero.
  availPhys = std::min(availPhys, totalPhys);

  const std::uint64_t freeMemoryAndSwap = availPhys + MeminfoBytes(kernel.meminfo, "SwapFree");
  std::uint64_t commitLimit = MeminfoBytes(kernel.meminfo, "CommitLimit");
  std::uint64_t availCommit;
  if (commitLimit == 0) {
    commitLimit = totalPhys + MeminfoBytes(kernel.meminfo, "SwapTotal");
    availCommit = freeMemoryAndSwap;
  } else {
    const std::uint64_t committed = MeminfoBytes(kernel.meminfo, "Committed_AS");
    // The committed amount can exceed the limit, and an unsigned difference would then wrap to a
    // huge value.
    availCommit = commitLimit > committed ? commitLimit - committed : 0;
    // Unless the kernel enforces the limit, more may be committed than it says: whatever memory
    // and swap are free can still be handed out.
    if (kernel.overcommitMode != 2) availCommit = std::max(availCommit, freeMemoryAndSwap);
  }

  std::memset(status, 0, sizeof *status);
  status->dwLength = sizeof *status;
  // Multiplied before dividing, or the whole-number quotient would lose the percentage: 16 GiB in
  // total with 4 GiB available gives 75.
  status->dwMemoryLoad = totalPhys ? static_cast<DWORD>((totalPhys - availPhys) * 100 / totalPhys) : 0;
  status->dwTotalPhys = Clamp(totalPhys);
  status->dwAvailPhys = Clamp(availPhys);
  status->dwTotalPageFile = Clamp(commitLimit);
  status->dwAvailPageFile = Clamp(availCommit);
  status->dwTotalVirtual = Clamp(kernel.addressSpace);
  status->dwAvailVirtual = Clamp(kernel.addressSpace > kernel.addressUsed ? kernel.addressSpace - kernel.addressUsed : 0);
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (!status) return;
  KernelMemoryFigures kernel;
  kernel.meminfo = ReadWhole("/proc/meminfo");
  // An unreadable setting becomes 0, which is treated as a limit that is not enforced.
  kernel.overcommitMode = std::atoi(ReadWhole("/proc/sys/vm/overcommit_memory").c_str());
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  // sysconf gives -1 when it cannot tell; that must not become a huge unsigned size.
  kernel.physicalFallback = pages > 0 ? static_cast<std::uint64_t>(pages) * page : 0;
  // The user half of a 64-bit address space (47 bits), unless a limit says less.
  kernel.addressSpace = sizeof(void*) >= 8 ? std::uint64_t{1} << 47 : std::uint64_t{1} << 31;
  rlimit limit;
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    kernel.addressSpace = std::min<std::uint64_t>(kernel.addressSpace, limit.rlim_cur);
  // The first figure of statm is the process's mapped size in pages.
  kernel.addressUsed = std::strtoull(ReadWhole("/proc/self/statm").c_str(), nullptr, 10) * page;
  FillMemoryStatus(kernel, status);
}
