#include "support/app_window.h"

#include "app/device.h"
#include "app/window.h"
#include "host/granny/clock_testing.h"

void GameWindowTest::SetUp() {
  GrannyTestUseManualClock();
  ASSERT_TRUE(RegisterGameWindowClass());
  MainWindow = CreateGameWindow();
  ASSERT_NE(MainWindow, nullptr);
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
