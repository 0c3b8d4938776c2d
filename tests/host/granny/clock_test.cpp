/*
 * Checks that the difference between two clock readings follows real time, and that a test can
 * move the clock by hand instead. Readings are stored in granny_system_clock values, and
 * GrannyGetSecondsElapsed turns a pair into signed seconds, negative when the later one comes
 * first. The switch between manual and real time takes no clock argument, so it governs the
 * readings that follow it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/granny/clock.h"
#include "host/granny/clock_testing.h"

namespace {

TEST(GrannyClock, MeasuresRealTimeForward) {
  granny_system_clock start, end;
  GrannyGetSystemSeconds(&start);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  GrannyGetSystemSeconds(&end);
  const float elapsed = GrannyGetSecondsElapsed(&start, &end);
  // One millisecond under the 20 slept, to leave room for rounding.
  EXPECT_GE(elapsed, 0.019f);
  EXPECT_LT(elapsed, 5.0f);
  EXPECT_FLOAT_EQ(GrannyGetSecondsElapsed(&end, &start), -elapsed);
  EXPECT_EQ(GrannyGetSecondsElapsed(&start, &start), 0.0f);
}

TEST(GrannyClock, AManualClockMovesOnlyWhenTold) {
  GrannyTestUseManualClock();
  granny_system_clock a, b, c;
  GrannyGetSystemSeconds(&a);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  GrannyGetSystemSeconds(&b);
  EXPECT_EQ(GrannyGetSecondsElapsed(&a, &b), 0.0f);
  GrannyTestAdvanceClock(1.5);
  GrannyTestAdvanceClock(0.25);
  GrannyGetSystemSeconds(&c);
  EXPECT_FLOAT_EQ(GrannyGetSecondsElapsed(&a, &c), 1.75f);

  // Back on the real clock time runs on from the real now.
  GrannyTestUseRealClock();
  granny_system_clock d, e;
  GrannyGetSystemSeconds(&d);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  GrannyGetSystemSeconds(&e);
  EXPECT_GT(GrannyGetSecondsElapsed(&d, &e), 0.0f);
}

TEST(GrannyClock, LongRunsKeepMillisecondPrecision) {
  GrannyTestUseManualClock();
  GrannyTestAdvanceClock(100000.0);  // over a day of play
  granny_system_clock start, end;
  // Near 100000 neighbouring floats lie about 0.0078 apart, so a total kept in a float would lose
  // the 0.001 added next.
  GrannyGetSystemSeconds(&start);
  GrannyTestAdvanceClock(0.001);
  GrannyGetSystemSeconds(&end);
  EXPECT_NEAR(GrannyGetSecondsElapsed(&start, &end), 0.001f, 1e-6f);
}

}  // namespace
