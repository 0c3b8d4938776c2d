/*
 * Stores clock readings as nanoseconds and turns the difference of two into seconds. Readings come
 * from the steady clock or, once switched by the test functions, from a hand-moved counter; both
 * modes share the two variables below.
 */
#include "host/granny/clock.h"

#include <chrono>
#include <cstdint>
#include <cstring>

#include "host/granny/clock_testing.h"

namespace {

bool manualClock = false;
std::int64_t manualNanoseconds = 0;

std::int64_t RealNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t NowNanoseconds() { return manualClock ? manualNanoseconds : RealNanoseconds(); }

// A reading keeps nanoseconds in its first eight bytes; the rest stays zero.
std::int64_t ReadClock(const granny_system_clock* clock) {
  std::int64_t value = 0;
  std::memcpy(&value, clock->Data, sizeof value);
  return value;
}

}  // namespace

void GrannyGetSystemSeconds(granny_system_clock* result) {
  if (!result) return;
  std::memset(result, 0, sizeof *result);
  const std::int64_t now = NowNanoseconds();
  std::memcpy(result->Data, &now, sizeof now);
}

float GrannyGetSecondsElapsed(const granny_system_clock* start, const granny_system_clock* end) {
  if (!start || !end) return 0.0f;
  // Subtracting as integers first keeps small differences exact, however large the readings are.
  return static_cast<float>(static_cast<double>(ReadClock(end) - ReadClock(start)) * 1e-9);
}

void GrannyTestUseManualClock() {
  // The manual clock starts from the real time, so switching causes no jump; a repeated call keeps
  // the time already advanced.
  if (!manualClock) manualNanoseconds = RealNanoseconds();
  manualClock = true;
}

void GrannyTestAdvanceClock(double seconds) { manualNanoseconds += static_cast<std::int64_t>(seconds * 1e9); }

void GrannyTestUseRealClock() { manualClock = false; }
