// The game's one random generator. Every random draw (idles, blinks, particles, generic lines,
// random conversations) takes the next value of the same sequence, seeded once at start-up.
#pragma once

#include <cstdint>

void SeedRandom(std::uint32_t seed);
// The next value, 0 to 32767.
int Random();
// A random wait in whole seconds from `minimum`, below `maximum`: minimum plus the next value
// modulo the integer part of the span taken as a 16-bit number; a span below 1 gives the minimum.
float RandomInterval(float minimum, float maximum);
