/*
 * Checks the random sequence against its recurrence and known values, then RandomInterval's range
 * and its use of the sequence. Each check seeds first, because the generator's state is shared
 * between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/random.h"

TEST(RandomTest, ValuesFollowTheLinearCongruence) {
  for (std::uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
    SeedRandom(seed);
    std::uint32_t s = seed;
    for (int i = 0; i < 20; ++i) {
      // Unsigned arithmetic wraps modulo 2^32 as the generator needs. Seed 1 gives 2745024, and
      // its bits 16 to 30 are 41, the first value expected below.
      s = s * 214013u + 2531011u;
      EXPECT_EQ(Random(), static_cast<int>((s >> 16) & 0x7FFF)) << seed << " #" << i;
    }
  }
  SeedRandom(1);
  EXPECT_EQ(Random(), 41);
  EXPECT_EQ(Random(), 18467);
  EXPECT_EQ(Random(), 6334);
}

TEST(RandomTest, IntervalsAreWholeSecondsFromTheMinimumBelowTheMaximum) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float minimum, maximum;
    // The span is cut to whole seconds: 2.5 to 4.9 spans 2.4, so 2 values occur, 2.5 and 3.5.
    int spread;  // how many whole seconds above the minimum occur; 1: the minimum only
  } cases[] = {
      {5, 8, 3},      // blinks: 5, 6 or 7
      {8, 12, 4},     // idles: 8 to 11
      {5, 5.5f, 1},   // a span below one second
      {5, 5, 1},
      {2.5f, 4.9f, 2},
      {5, nan, 1},    // damaged numbers never divide by zero
      {0, 1e30f, 1},  // a whole multiple of 65536 wraps to 0
  };
  for (const Case& c : cases) {
    SeedRandom(99);
    bool seen[8] = {};
    for (int i = 0; i < 200; ++i) {
      const float wait = RandomInterval(c.minimum, c.maximum);
      const float above = wait - c.minimum;
      ASSERT_EQ(above, std::floor(above)) << c.minimum << ".." << c.maximum;
      ASSERT_GE(above, 0);
      // These bounds also keep the index into seen valid.
      ASSERT_LT(above, c.spread);
      seen[static_cast<int>(above)] = true;
    }
    for (int k = 0; k < c.spread; ++k) EXPECT_TRUE(seen[k]) << c.minimum << ".." << c.maximum << " +" << k;
  }
}

TEST(RandomTest, AnIntervalTakesOneValueOfTheSequence) {
  SeedRandom(7);
  const int first = Random(), second = Random();
  SeedRandom(7);
  // The span 8 - 5 is 3, so the remainder adds 0, 1 or 2 seconds.
  EXPECT_EQ(RandomInterval(5, 8), 5.0f + static_cast<float>(first % 3));
  EXPECT_EQ(Random(), second);
}
