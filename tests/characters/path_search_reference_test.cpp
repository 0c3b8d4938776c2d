// The planner against the list-scan search it replaced, on many random grids: the same result and
// the same records, bit for bit, for every start, goal, heading and flag.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "characters/path_planner.h"
#include "support/list_scan_path_planner.h"

namespace {

// Scattered blocked and restricted cells, sometimes with walls that have one gap each.
void RandomGrid(PathPlanner& planner, std::mt19937& random, int round) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double blocked = (round % 10) * 0.05, restricted = (round % 3) * 0.08;
  for (short x = 0; x < kWalkGridSize; ++x)
    for (short y = 0; y < kWalkGridSize; ++y) {
      const double r = unit(random);
      planner.SetCell(x, y, r < blocked ? 1 : r < blocked + restricted ? 2 : 0);
    }
  if (round % 4 == 0)
    for (short x = 6; x < kWalkGridSize; x += 9) {
      const short gap = static_cast<short>(random() % kWalkGridSize);
      for (short y = 0; y < kWalkGridSize; ++y) planner.SetCell(x, y, y == gap ? 0 : 1);
    }
}

double Coordinate(std::mt19937& random) {
  switch (random() % 8) {
    case 0: return (random() % 7000) / 100.0 - 3;  // with a fraction, sometimes off the grid
    default: return random() % kWalkGridSize;       // whole cells, as the walker passes them
  }
}

TEST(PathSearchReference, EveryRequestGivesTheSameRecords) {
  std::mt19937 random(20240611);
  PathPlanner planner;
  planner.Init();
  ListScanPathPlanner reference(planner);
  int found = 0;
  for (int round = 0; round < 150; ++round) {
    RandomGrid(planner, random, round);
    for (int request = 0; request < 16; ++request) {
      const double sx = Coordinate(random), sy = Coordinate(random);
      double gx = Coordinate(random), gy = Coordinate(random);
      if (request == 0) gx = sx, gy = sy + 1;  // the neighbour cell
      const double heading = request % 4 == 3 ? (random() % 700) / 100.0 : 0;
      const std::uint32_t allow = random() % 2;
      PathPoint ours[kPathPointRoom], theirs[kPathPointRoom];
      for (int i = 0; i < kPathPointRoom; ++i) ours[i] = theirs[i] = PathPoint{-7.0 * i, 3.0 * i, 0.5};
      const int a = planner.FindPath(sx, sy, gx, gy, heading, ours, allow);
      const int b = reference.FindPath(sx, sy, gx, gy, heading, theirs, allow);
      SCOPED_TRACE("round " + std::to_string(round) + ": (" + std::to_string(sx) + ", " + std::to_string(sy) +
                   ") to (" + std::to_string(gx) + ", " + std::to_string(gy) + "), allow " + std::to_string(allow));
      ASSERT_EQ(a, b);
      ASSERT_EQ(std::memcmp(ours, theirs, sizeof ours), 0);
      found += a > 0;
    }
  }
  EXPECT_GT(found, 600);  // most requests find a path, so the comparison covers the smoothing too
}

}  // namespace
