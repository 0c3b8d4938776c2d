// Lets tests and benchmarks drive the system clock by hand.
#pragma once

// From now on the clock stands still at its current reading and moves only by GrannyTestAdvanceClock.
void GrannyTestUseManualClock();
// Moves the manual clock forward (or back) by the given seconds.
void GrannyTestAdvanceClock(double seconds);
// Returns to the real monotonic clock.
void GrannyTestUseRealClock();
