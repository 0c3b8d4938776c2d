/*
 * Runs real threads through the Win32-style calls and checks their results, waits, handles and
 * processor times. The routine Doubler spins until g_release is set, which lets a test look at a
 * thread that is surely still running and then let it end. The flag is shared by the tests, so a
 * test sets it to what it needs before it relies on it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ctime>

#include "host/win32/threads.h"
#include "host/win32/threads_testing.h"

namespace {

std::atomic<bool> g_release{false};

// Reads its parameter only after the release, so the DWORD must live until then: 21 gives the exit
// code 42.
DWORD WINAPI Doubler(LPVOID parameter) {
  while (!g_release) {
  }
  return 2 * *static_cast<DWORD*>(parameter);
}

}  // namespace

TEST(Threads, RunsTheRoutineAndGivesItsResult) {
  DWORD input = 21, id = 0, code = 0;
  HANDLE thread = CreateThread(nullptr, 0, Doubler, &input, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
  g_release = true;
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // an ended thread stays signalled
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(CloseHandle(thread));
}

TEST(Threads, AHandleClosedWhileTheThreadRunsLeavesItRunning) {
  // An earlier test may have left the flag true, and the thread could then end before its handle
  // is closed.
  g_release = false;
  static DWORD input = 1;  // the thread may read it after this test has returned
  HANDLE thread = CreateThread(nullptr, 0, Doubler, &input, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(CloseHandle(thread));
  g_release = true;
}

TEST(Threads, HandlesThatAreNoThread) {
  DWORD code = 0;
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  // With INFINITE, a null handle taken for something to wait on would hang the test here.
  EXPECT_EQ(WaitForSingleObject(nullptr, INFINITE), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
  EXPECT_FALSE(GetExitCodeThread(nullptr, &code));
}

namespace {

// Joins the two halves into one count of 100-ns units: high 1 and low 0 give 4294967296.
std::uint64_t Units(const FILETIME& t) { return std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; }

}  // namespace

TEST(Threads, TheCallingThreadsProcessorTimeGrowsAsItWorks) {
  FILETIME creation, exit, kernel, user;
  ASSERT_TRUE(GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user));
  const std::uint64_t before = Units(kernel) + Units(user);
  timespec start{}, now{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Volatile keeps the compiler from dropping the loop whose work is being timed.
  volatile std::uint64_t sink = 0;
  // Twenty milliseconds of work, however long the machine makes them take.
  std::uint64_t spent = 0;
  while (spent < 200000) {
    for (int i = 0; i < 10000; ++i) sink = sink + static_cast<std::uint64_t>(i);
    ASSERT_TRUE(GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user));
    spent = Units(kernel) + Units(user) - before;
  }
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double wall = double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) * 1e-9;
  // `before` is read ahead of the wall clock's start, so the work between the two counts as
  // processor time alone; the 0.1 ms of slack covers it.
  EXPECT_GE(wall, 0.02 - 1e-4);  // processor time never runs ahead of the wall clock
  EXPECT_EQ(Units(creation), 0u);
  EXPECT_EQ(Units(exit), 0u);
}

TEST(Threads, ATestMayStepTheProcessorTimeByAFixedAmount) {
  FILETIME kernel, user;
  threadstest::SetThreadTimeStep(0.001);
  ASSERT_TRUE(GetThreadTimes(GetCurrentThread(), nullptr, nullptr, &kernel, &user));
  const std::uint64_t first = Units(kernel) + Units(user);
  ASSERT_TRUE(GetThreadTimes(GetCurrentThread(), nullptr, nullptr, &kernel, &user));
  EXPECT_EQ(Units(kernel) + Units(user) - first, 10000u);  // one millisecond in 100-ns units
  // The step outlives the test, so it is set back to zero, and the next reading must be a real
  // time again.
  threadstest::SetThreadTimeStep(0);
  ASSERT_TRUE(GetThreadTimes(GetCurrentThread(), nullptr, nullptr, &kernel, &user));
  EXPECT_GT(Units(kernel) + Units(user), 0u);
}

TEST(Threads, ThePseudoHandleOfTheCallingThreadOwnsNothing) {
  HANDLE self = GetCurrentThread();
  DWORD code = 0;
  // Closing the pseudo handle succeeds and changes nothing: GetThreadTimes below still accepts it.
  EXPECT_TRUE(CloseHandle(self));
  EXPECT_EQ(WaitForSingleObject(self, 0), WAIT_FAILED);
  EXPECT_FALSE(GetExitCodeThread(self, &code));
  char byte = 0;
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(self, &byte, 1, &read, nullptr));
  FILETIME kernel, user;
  EXPECT_TRUE(GetThreadTimes(self, nullptr, nullptr, &kernel, &user));
  // Only the calling thread's times are known.
  g_release = true;
  // A local is enough here, since the thread is waited for before the test returns.
  DWORD input = 1;
  HANDLE other = CreateThread(nullptr, 0, Doubler, &input, 0, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(GetThreadTimes(other, nullptr, nullptr, &kernel, &user));
  EXPECT_EQ(WaitForSingleObject(other, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(other));
}
