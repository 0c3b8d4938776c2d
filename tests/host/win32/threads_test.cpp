/*
 * Starts threads through CreateThread and checks their id, exit code, waiting and the closing of
 * their handles. Doubler spins until g_release turns true, so a test can look at a thread that is
 * sure to be running, then set the flag to let it return twice its input. The flag outlives a
 * test, so its starting value matters.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "host/win32/threads.h"

namespace {

std::atomic<bool> g_release{false};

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
  // In one process the test above leaves the flag true, and Doubler could return before the handle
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
  EXPECT_EQ(WaitForSingleObject(nullptr, INFINITE), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
  EXPECT_FALSE(GetExitCodeThread(nullptr, &code));
}
