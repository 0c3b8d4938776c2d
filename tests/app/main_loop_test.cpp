// The frame clock, the activation gate and the fixed update order of the main loop.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/window.h"
#include "host/granny/clock_testing.h"
#include "recorders.h"
#include "script/event_queue.h"
#include "support/app_window.h"

namespace {

// Activates the application before each test, because the loop updates the overlay only while the
// application is active.
class MainLoopTest : public GameWindowTest {
 protected:
  void SetUp() override {
    GameWindowTest::SetUp();
    WindowProc(MainWindow, WM_ACTIVATEAPP, TRUE, 0);
  }
};

TEST_F(MainLoopTest, EachUpdateGetsTheClockTimeSinceTheLastIteration) {
  CallLog log;
  RecordingInterface overlay(log);
  // The zero and the 2.25 seconds show that an update is neither skipped when no time has passed
  // nor cut short after a long frame.
  const double steps[] = {0.016, 0.5, 0.0, 2.25};
  for (double step : steps) {
    GrannyTestAdvanceClock(step);
    RunLoopIteration();
  }
  ASSERT_EQ(overlay.updates.size(), 4u);
  EXPECT_NEAR(overlay.updates[0], 0.016, 1e-6);
  EXPECT_NEAR(overlay.updates[1], 0.5, 1e-6);
  EXPECT_NEAR(overlay.updates[2], 0.0, 1e-6);
  EXPECT_NEAR(overlay.updates[3], 2.25, 1e-6);
  // Every iteration also painted one frame.
  EXPECT_EQ(std::count(log.begin(), log.end(), "I.Draw"), 4);
}

TEST_F(MainLoopTest, NoUpdatesWhileInactiveAndNoTimeAccumulates) {
  CallLog log;
  RecordingInterface overlay(log);
  WindowProc(MainWindow, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(IsAppActive, 0);
  for (int i = 0; i < 3; ++i) {
    // Three iterations of 5 seconds pass while inactive, and 7 more seconds before reactivation.
    // None of these 22 seconds may reach an update.
    GrannyTestAdvanceClock(5.0);
    RunLoopIteration();
  }
  EXPECT_TRUE(overlay.updates.empty());
  EXPECT_EQ(std::count(log.begin(), log.end(), "I.Draw"), 3) << "frames are still painted while inactive";

  GrannyTestAdvanceClock(7.0);
  // The clock has already moved on by 7 seconds here, yet the next update must get 0.0. Only the
  // 0.03 added after that iteration counts as frame time.
  WindowProc(MainWindow, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(IsAppActive, 1);
  RunLoopIteration();
  GrannyTestAdvanceClock(0.03);
  RunLoopIteration();
  ASSERT_EQ(overlay.updates.size(), 2u);
  EXPECT_NEAR(overlay.updates[0], 0.0, 1e-6) << "the first frame after reactivation";
  EXPECT_NEAR(overlay.updates[1], 0.03, 1e-6);
}

TEST_F(MainLoopTest, TimeAnUpdateKeepsOutOfTheClockIsNotCounted) {
  CallLog log;
  RecordingInterface overlay(log);
  int frame = 0;
  overlay.onUpdate = [&] {
    // The increment comes after the comparison: the first update sees 0, the second leaves frame
    // at 2 and so takes the other branch, and the third takes neither.
    if (frame++ == 0) {
      GrannyTestAdvanceClock(3.0);  // a long load inside the update...
      GrannyGetSystemSeconds(&FrameClock);  // ...which moves the frame clock on, as scene loading does
    } else if (frame == 2) {
      GrannyTestAdvanceClock(4.0);
      // The second way to drop the time. Without these two steps the second update would get 3.1
      // seconds and the third 4.1, instead of 0.1.
      ResetFrameClock();
    }
  };
  for (int i = 0; i < 3; ++i) {
    GrannyTestAdvanceClock(0.1);
    RunLoopIteration();
  }
  ASSERT_EQ(overlay.updates.size(), 3u);
  for (float dt : overlay.updates) EXPECT_NEAR(dt, 0.1, 1e-6);
}

TEST_F(MainLoopTest, QuitDuringAnUpdateFinishesThatIteration) {
  CallLog log;
  RecordingInterface overlay(log);
  overlay.onUpdate = [] { RequestQuit(); };
  // Returns because the hook asks to quit in the first update. The "I.Draw" that follows in the
  // log shows that the iteration is not cut off.
  RunMainLoop();
  EXPECT_EQ(IsRunning, 0);
  EXPECT_EQ(log, (CallLog{"I.Update", "I.Draw"}));
}

TEST(FrameUpdate, TheOpenMenuStopsTheWorld) {
  CallLog log;
  RecordingInterface overlay(log);
  RecordingPauseMenu menu(log);
  // The steps differ so that the overlay's list shows which one it missed: the 0.5 goes to the
  // menu alone.
  FrameUpdate(0.25f);
  menu.active = 1;
  FrameUpdate(0.5f);
  menu.active = 0;
  FrameUpdate(0.125f);
  EXPECT_EQ(log, (CallLog{"I.Update", "P.Update", "I.Update"}));
  EXPECT_EQ(overlay.updates, (std::vector<float>{0.25f, 0.125f}));
}

TEST(FrameUpdate, TheOpenMenuHoldsTheEventQueue) {
  TheEventQueue = new EventQueue;
  TheEventQueue->AddEvent("wait", "0.5");
  TheEventQueue->AddEvent("quit");
  CallLog log;
  RecordingPauseMenu menu(log);
  FrameUpdate(0.1f);  // starts the wait
  menu.active = 1;
  for (int i = 0; i < 3; ++i) FrameUpdate(10.0f);
  EXPECT_EQ(IsRunning, 1);
  // The first update started the wait without taking its own 0.1 off, and the 30 seconds under the
  // menu took nothing off either.
  EXPECT_FLOAT_EQ(TheEventQueue->timer, 0.5f);
  menu.active = 0;
  FrameUpdate(0.6f);  // the wait ends...
  FrameUpdate(0.01f);  // ...and "quit" runs
  EXPECT_EQ(IsRunning, 0);
  // The queue is reached through a global pointer, which must be null again for tests that expect
  // no queue.
  delete TheEventQueue;
  TheEventQueue = nullptr;
}

TEST(FrameUpdate, RunsWithNoGlobalObjects) {
  // Neither overlay, menu nor queue exists for this first call.
  FrameUpdate(0.1f);
  CallLog log;
  RecordingPauseMenu menu(log);
  FrameUpdate(0.1f);  // a menu, inactive, and no overlay
  EXPECT_TRUE(log.empty());
}

}  // namespace
