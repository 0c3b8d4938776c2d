/*
 * Runs a routine on a std::thread and lets the holder of the handle wait for it and read its
 * result. Thread and handle share one ThreadState, guarded by its mutex: the routine's end stores
 * the exit code, sets `done` and wakes the waiters, and the handle's functions read the same
 * fields under the lock.
 */
#include "host/win32/threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the thread and its handle share; either may go first.
struct ThreadState {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  DWORD exitCode = STILL_ACTIVE;
};

struct ThreadObject : HandleObject {
  std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
  std::thread thread;
  ~ThreadObject() override {
    // False when std::thread could not be started; join and detach would both throw then. A thread
    // that is joinable must get one of them, or its destructor ends the program.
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
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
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
    // The lambda holds its own reference to the state, so closing the handle early leaves it
    // valid. The routine runs outside the lock; otherwise timed waits and GetExitCodeThread would
    // be held up until it returned.
    object->thread = std::thread([state, start, parameter] {
      const DWORD code = start(parameter);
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
  // Testing the flag makes a wait on a finished thread return at once and ignores stray wake-ups.
  // A wait of 0 milliseconds just asks whether the thread is done.
  const auto isDone = [&state] { return state.done; };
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
