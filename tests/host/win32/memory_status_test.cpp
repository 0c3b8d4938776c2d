// The memory figures behind the start-up check: none of the four page-file and virtual figures
// may be 0 on a working machine, with or without swap.
#include <gtest/gtest.h>

#include "host/win32/memory_status.h"
#include "host/win32/memory_status_internal.h"

namespace {

constexpr std::uint64_t kKiB = 1024;

}  // namespace

// Made-up meminfo texts keep the expected figures independent of the machine the test runs on.
TEST(MemoryStatus, FiguresFromTheKernel) {
  struct Case {
    const char* what;
    const char* meminfo;
    // In mode 2 Linux enforces the commit limit, so what is available is the limit less what is
    // committed: 4000 - 1000 = 3000 kB. In mode 0 the cases expect available memory plus free
    // swap: 6000 + 2000 = 8000 kB, even though the total is 6000 kB.
    int overcommit;
    std::uint64_t totalPageFile, availPageFile;
  } cases[] = {
      {"swap and room to commit",
       "MemTotal: 8000 kB\nMemFree: 1000 kB\nMemAvailable: 6000 kB\nSwapTotal: 2000 kB\nSwapFree: 2000 kB\n"
       "CommitLimit: 6000 kB\nCommitted_AS: 1000 kB\n",
       0, 6000 * kKiB, 8000 * kKiB},
      {"no swap, more committed than the limit: what is free still counts",
       "MemTotal: 8000 kB\nMemAvailable: 6000 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n"
       "CommitLimit: 4000 kB\nCommitted_AS: 9000 kB\n",
       0, 4000 * kKiB, 6000 * kKiB},
      {"an enforced limit reached leaves nothing",
       "MemTotal: 8000 kB\nMemAvailable: 6000 kB\nCommitLimit: 4000 kB\nCommitted_AS: 4000 kB\n", 2, 4000 * kKiB,
       0},
      {"an enforced limit with room",
       "MemTotal: 8000 kB\nMemAvailable: 6000 kB\nCommitLimit: 4000 kB\nCommitted_AS: 1000 kB\n", 2, 4000 * kKiB,
       3000 * kKiB},
      {"no commit figures: memory and swap", "MemTotal: 8000 kB\nMemFree: 500 kB\nSwapTotal: 100 kB\n", 0,
       8100 * kKiB, 500 * kKiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KernelMemoryFigures kernel;
    kernel.meminfo = c.meminfo;
    kernel.overcommitMode = c.overcommit;
    // Widened before the shift, because 1 << 40 does not fit an int.
    kernel.addressSpace = std::uint64_t{1} << 40;
    kernel.addressUsed = std::uint64_t{1} << 30;
    MEMORYSTATUS s;
    FillMemoryStatus(kernel, &s);
    EXPECT_EQ(s.dwLength, sizeof s);
    EXPECT_EQ(s.dwTotalPhys, 8000 * kKiB);
    EXPECT_EQ(s.dwTotalPageFile, c.totalPageFile);
    EXPECT_EQ(s.dwAvailPageFile, c.availPageFile);
    EXPECT_EQ(s.dwTotalVirtual, std::uint64_t{1} << 40);
    EXPECT_EQ(s.dwAvailVirtual, (std::uint64_t{1} << 40) - (std::uint64_t{1} << 30));
  }
}

TEST(MemoryStatus, NoMeminfoFallsBackToThePhysicalSize) {
  // The meminfo text is not set here, so the physical size has to stand in for both page-file
  // figures too.
  KernelMemoryFigures kernel;
  kernel.physicalFallback = 4096 * kKiB;
  kernel.addressSpace = 100;
  kernel.addressUsed = 200;  // more mapped than allowed: nothing left, never a wrapped figure
  MEMORYSTATUS s;
  FillMemoryStatus(kernel, &s);
  EXPECT_EQ(s.dwTotalPhys, 4096 * kKiB);
  EXPECT_EQ(s.dwTotalPageFile, 4096 * kKiB);
  EXPECT_EQ(s.dwAvailPageFile, 4096 * kKiB);
  EXPECT_EQ(s.dwAvailVirtual, 0u);
}

// Real figures differ from run to run, so only bounds are checked. The available page file is not
// compared with its total, since it may be the larger one, as in the first case of
// FiguresFromTheKernel.
TEST(MemoryStatus, ThisMachineHasEveryFigure) {
  MEMORYSTATUS s;
  GlobalMemoryStatus(&s);
  EXPECT_EQ(s.dwLength, sizeof s);
  EXPECT_GT(s.dwTotalPhys, 0u);
  EXPECT_GT(s.dwTotalPageFile, 0u);
  EXPECT_GT(s.dwAvailPageFile, 0u);
  EXPECT_GT(s.dwTotalVirtual, 0u);
  EXPECT_GT(s.dwAvailVirtual, 0u);
  EXPECT_LE(s.dwAvailVirtual, s.dwTotalVirtual);
  EXPECT_LE(s.dwMemoryLoad, 100u);
}
