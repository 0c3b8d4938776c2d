/*
 * Runs a routine on a std::thread behind a Windows-style handle and reports the processor time of
 * the calling thread. The new thread and its handle share a ThreadState: the thread stores its
 * result there and signals, while waits and exit-code queries read it under the same mutex.
 * Closing the handle destroys only the handle's side, so a running routine can still finish.
 * GetThreadTimes reads the kernel's clocks unless a test has set a fixed step.
 */
#include "host/win32/threads.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include "host/win32/threads_testing.h"

namespace {

// What the thread and its handle share; either may go first.
struct ThreadState {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  // What GetExitCodeThread reports until the routine returns.
  DWORD exitCode = STILL_ACTIVE;
};

struct ThreadObject : HandleObject {
  std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
  std::thread thread;
  ~ThreadObject() override {
    // Not joinable when CreateThread failed to start the thread. Otherwise it must be joined or
    // detached here, since destroying a joinable std::thread ends the program.
    if (!thread.joinable()) return;
    bool done;
    {
      std::lock_guard<std::mutex> guard(state->mutex);
      done = state->done;
    }
    // A finished routine leaves only the thread's last steps: wait for them; a running one goes
    // on unobserved.
    if (done && thread.get_id() != std::this_thread::get_id())
      thread.join();
    else
      thread.detach();
  }
};

std::atomic<DWORD> g_nextThreadId{1};

ThreadObject* AsThread(HANDLE handle) {
  if (!HandleHoldsObject(handle)) return nullptr;
  // Gives null for a handle of another kind.
  return dynamic_cast<ThreadObject*>(handle);
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_unique<ThreadObject>();
  std::shared_ptr<ThreadState> state = object->state;
  try {
    // The lambda holds its own reference to the state, so the state outlives a handle closed
    // early.
    object->thread = std::thread([state, start, parameter] {
      const DWORD code = start(parameter);
      // The code and the flag change under one lock, so whoever sees done also sees the final exit
      // code.
      std::lock_guard<std::mutex> guard(state->mutex);
      state->exitCode = code;
      state->done = true;
      state->ended.notify_all();
    });
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId) *threadId = g_nextThreadId++;
  return object.release();
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  ThreadObject* thread = AsThread(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  ThreadState& state = *thread->state;
  std::unique_lock<std::mutex> lock(state.mutex);
  const auto isDone = [&state] { return state.done; };
  // The predicate makes a wait on an ended thread return at once and ignores spurious wake-ups; a
  // timeout of 0 merely polls.
  if (milliseconds == INFINITE)
    state.ended.wait(lock, isDone);
  else if (!state.ended.wait_for(lock, std::chrono::milliseconds(milliseconds), isDone))
    return WAIT_TIMEOUT;
  return WAIT_OBJECT_0;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  ThreadObject* thread = AsThread(handle);
  if (!thread || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(thread->state->mutex);
  *exitCode = thread->state->exitCode;
  return TRUE;
}

namespace {

FILETIME Units(std::uint64_t nanoseconds) {
  const std::uint64_t units = nanoseconds / 100;
  // 500 seconds are 5,000,000,000 units: high word 1, low word 705,032,704.
  return {static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

// A step set by the test hook, and the time it has stepped to.
std::uint64_t g_stepNanoseconds = 0;
// Keeps its total when the step is changed or switched off.
std::uint64_t g_steppedNanoseconds = 0;

}  // namespace

void threadstest::SetThreadTimeStep(double seconds) {
  // A step of 0.01 becomes 10,000,000 ns, so each call adds 100,000 units of user time.
  g_stepNanoseconds = seconds > 0 ? static_cast<std::uint64_t>(seconds * 1e9) : 0;
}

HANDLE GetCurrentThread() { return CURRENT_THREAD_PSEUDO_HANDLE; }

BOOL GetThreadTimes(HANDLE thread, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user) {
  // The thread's clock is exact to the moment; the kernel's share of it is known only to the last
  // scheduler tick, so the user time is the rest.
  if (thread == CURRENT_THREAD_PSEUDO_HANDLE && g_stepNanoseconds) {
    g_steppedNanoseconds += g_stepNanoseconds;
    if (creation) *creation = {};
    if (exit) *exit = {};
    if (kernel) *kernel = {};
    if (user) *user = Units(g_steppedNanoseconds);
    return TRUE;
  }
  rusage usage{};
  timespec total{};
  if (thread != CURRENT_THREAD_PSEUDO_HANDLE || ::getrusage(RUSAGE_THREAD, &usage) != 0 ||
      ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &total) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const std::uint64_t all = static_cast<std::uint64_t>(total.tv_sec) * 1000000000u + static_cast<std::uint64_t>(total.tv_nsec);
  // The two clocks differ in precision, so the kernel share is capped at the total; otherwise the
  // unsigned subtraction below could wrap. With a total of 1,500,000 ns and 4,000 µs reported for
  // the kernel, the kernel gets 1,500,000 ns and the user time is 0.
  const std::uint64_t inKernel = std::min<std::uint64_t>(
      all, static_cast<std::uint64_t>(usage.ru_stime.tv_sec) * 1000000000u + static_cast<std::uint64_t>(usage.ru_stime.tv_usec) * 1000u);
  if (creation) *creation = {};
  if (exit) *exit = {};
  if (kernel) *kernel = Units(inKernel);
  if (user) *user = Units(all - inKernel);
  return TRUE;
}
