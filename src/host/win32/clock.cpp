// Millisecond clock and sleeping.
#include <chrono>
#include <thread>

#include "host/win32/window.h"

DWORD GetTickCount() {
  using namespace std::chrono;
  // Wraps every 49.7 days like the original counter.
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
