// The run time's system clock, which the game uses as its frame clock.
#pragma once

#include "host/win32/types.h"

// An opaque clock reading; only the two operations below look inside it.
struct granny_system_clock {
  INT Data[4];
};
static_assert(sizeof(granny_system_clock) == 16);

// Fills the clock with the current time.
void GrannyGetSystemSeconds(granny_system_clock* result);

// Seconds from one reading to a later one (negative when end comes first).
float GrannyGetSecondsElapsed(const granny_system_clock* start, const granny_system_clock* end);
