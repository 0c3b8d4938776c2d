// Alt+F4 typed on the X server (not pushed into SDL) closes the window through the default handling.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "host/win32/window.h"

namespace {

bool g_destroyed = false;
bool g_sawAltF4 = false;
std::string g_keys;  // every key message seen, for the failure report

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) g_destroyed = true;
  if (message == WM_SYSKEYDOWN && wParam == static_cast<WPARAM>(VK_F4)) g_sawAltF4 = true;
  if (message >= WM_KEYDOWN && message <= WM_SYSKEYUP)
    g_keys += std::to_string(message) + ":" + std::to_string(wParam) + " ";
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(RealKeyboard, AltF4FromTheXServerDestroysTheWindow) {
  if (std::getenv("DISPLAY") == nullptr || std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs an X display and xdotool";
  setenv("DK4_WINDOWED", "1", 1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "DKClass";
  ASSERT_NE(RegisterClassA(&wc), 0);
  std::string title = "dk4-xdotool-" + std::to_string(::getpid());
  HWND window = CreateWindowExA(0, "DKClass", title.c_str(), WS_VISIBLE | WS_SYSMENU, 0, 0, 808, 627, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  MSG m;
  auto pump = [&] {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  };
  // Let the window be mapped; the keys are sent to it directly, so other windows cannot take them.
  for (int i = 0; i < 20; ++i) {
    pump();
    Sleep(10);
  }
  std::string command = "xdotool search --sync --name '^" + title +
                        "$' key --window %1 alt+F4 >/dev/null 2>&1";
  // Under load the window may not be found at once, or the keys may come before it listens:
  // send again until it is gone or the time is up.
  int sent = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!g_destroyed && std::chrono::steady_clock::now() < until) {
    if (std::system(command.c_str()) == 0) ++sent;
    for (int i = 0; i < 100 && !g_destroyed; ++i) {
      pump();
      Sleep(10);
    }
  }
  // xdotool may report a failure for the key releases that reach a window already destroyed.
  EXPECT_TRUE(sent > 0 || g_destroyed) << "xdotool never reached the window";
  EXPECT_TRUE(g_sawAltF4) << "keys seen: " << g_keys;
  EXPECT_TRUE(g_destroyed);
}

}  // namespace
