// Opens the game's real window and device the way start-up does, for tests of the loop, the window
// procedure and everything that draws through TheDevice.
#pragma once

#include <gtest/gtest.h>

// Registers the class, creates MainWindow and TheDevice, lets the first messages through, and puts
// the frame clock under the test's hand (GrannyTestAdvanceClock).
class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Dispatches every pending window message.
void PumpWindowMessages();
