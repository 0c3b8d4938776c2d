// The window's own messages: closing, the system keys and commands, the cursor, its size.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/window.h"
#include "support/app_window.h"

namespace {

using GameWindow = GameWindowTest;

// Bit 29 of a key message's lParam is the context code, which Windows sets while Alt is held.
constexpr LPARAM kAltHeld = 0x20000000;

TEST_F(GameWindow, AltF4ClosesTheWindowAndEndsTheLoop) {
  EXPECT_EQ(IsRunning, 1);
  // The low word is the repeat count, 1, and the byte above it is the scan code, 0x3E.
  WindowProc(MainWindow, WM_SYSKEYDOWN, VK_F4, kAltHeld | 0x003E0001);
  // The flag is read only after the queue has been pumped, so a close that arrives through further
  // messages counts as well.
  PumpWindowMessages();
  EXPECT_EQ(IsRunning, 0);
}

TEST_F(GameWindow, OtherSystemKeysDoNothing) {
  const WPARAM keys[] = {VK_MENU, VK_F10, VK_SPACE, VK_RETURN, VK_TAB, 'X'};
  for (WPARAM key : keys) {
    EXPECT_EQ(WindowProc(MainWindow, WM_SYSKEYDOWN, key, kAltHeld | 1), 0) << key;
    PumpWindowMessages();
    EXPECT_EQ(IsRunning, 1) << key;
  }
}

TEST_F(GameWindow, SwallowsTheSystemMenuMoveAndSizeButNotClose) {
  const WPARAM commands[] = {SC_KEYMENU, SC_MOUSEMENU, SC_MOVE, SC_SIZE};
  for (WPARAM command : commands) {
    EXPECT_EQ(WindowProc(MainWindow, WM_SYSCOMMAND, command, 0), 0) << command;
    PumpWindowMessages();
    EXPECT_EQ(IsRunning, 1) << command;
  }
  WindowProc(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
  PumpWindowMessages();
  EXPECT_EQ(IsRunning, 0);
}

TEST_F(GameWindow, TheWholeWindowIsClientAreaWithoutASystemCursor) {
  // Answering HTCLIENT leaves Windows no caption or border by which the window could be dragged or
  // sized.
  EXPECT_EQ(WindowProc(MainWindow, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTCLIENT);
  // A result of 1 ends the cursor handling, so Windows does not put the class cursor back.
  EXPECT_EQ(WindowProc(MainWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(MainWindow), HTCLIENT), 1);
  EXPECT_EQ(WindowProc(MainWindow, WM_CREATE, 0, 0), 0);
  // Windows passes a MINMAXINFO pointer here, but this one is null, so the handler must answer
  // without writing through it.
  EXPECT_EQ(WindowProc(MainWindow, WM_GETMINMAXINFO, 0, 0), 0);
  EXPECT_EQ(IsRunning, 1);
}

TEST_F(GameWindow, DestroyEndsTheLoop) {
  // Nothing is pumped before the check: the flag has to fall inside the call itself.
  EXPECT_EQ(WindowProc(MainWindow, WM_DESTROY, 0, 0), 0);
  EXPECT_EQ(IsRunning, 0);
}

TEST_F(GameWindow, HasAnEightHundredBySixHundredClientAreaAgainAfterAResize) {
  RECT client;
  GetClientRect(MainWindow, &client);
  EXPECT_EQ(client.right - client.left, 800);
  EXPECT_EQ(client.bottom - client.top, 600);
  // SWP_NOMOVE makes Windows ignore the zero position. The 320 by 200 is the outer size, while the
  // checks below measure the client area.
  SetWindowPos(MainWindow, nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpWindowMessages();
  ResizeWindow();
  PumpWindowMessages();
  GetClientRect(MainWindow, &client);
  EXPECT_EQ(client.right - client.left, 800);
  EXPECT_EQ(client.bottom - client.top, 600);
}

}  // namespace
