// Opens the game's real window and device the way start-up does, for tests of the loop, the window
// procedure and everything that draws through TheDevice. The window lives on SDL's offscreen
// driver, where no other test's window can take the focus (and so the activation) away, and
// where it takes the focus from none of theirs.
#pragma once

#include <gtest/gtest.h>

#include "host/win32/window.h"

// Registers "DKClass" and creates the game window into MainWindow; null on failure.
HWND OpenGameWindow();

// OpenGameWindow, TheDevice from CreateD3D, the first messages let through, and the frame clock
// under the test's hand (GrannyTestAdvanceClock).
class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Dispatches every pending window message.
void PumpWindowMessages();
