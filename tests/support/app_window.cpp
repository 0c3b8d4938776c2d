/*
 * Brings up the game's window, then the device that draws into it, and drains the message queue
 * before the test body runs; only the device is released afterwards.
 */
#include "support/app_window.h"

#include <cstdlib>

#include "app/device.h"
#include "app/window.h"
#include "host/granny/clock_testing.h"

HWND OpenGameWindow() {
  // Set before the window exists, because SDL picks its driver when video starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!RegisterGameWindowClass()) return nullptr;
  MainWindow = CreateGameWindow();
  return MainWindow;
}

void GameWindowTest::SetUp() {
  GrannyTestUseManualClock();
  ASSERT_NE(OpenGameWindow(), nullptr);
  ASSERT_EQ(CreateD3D(MainWindow), 1);
  PumpWindowMessages();
}

void GameWindowTest::TearDown() { ReleaseD3D(); }

void PumpWindowMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
