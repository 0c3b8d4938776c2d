// Path requests across the 64 x 64 walk grid, each beside the list-scan search the planner
// replaced: an open floor (mostly smoothing), walls with gaps, goals that cannot be reached (the
// open list runs dry across the grid), and the slowest request of many on random grids.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

#include "characters/path_planner.h"
#include "peer.h"
#include "support/list_scan_path_planner.h"

namespace {

struct Request {
  double sx, sy, gx, gy;
  std::uint32_t allow;
};

struct Floor {
  PathPlanner planner;
  ListScanPathPlanner peer{planner};
  Floor() { planner.Init(); }
  void Block(int x0, int y0, int x1, int y1, std::uint8_t value = 1) {
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) planner.SetCell(static_cast<short>(x), static_cast<short>(y), value);
  }
};

void RunRequest(benchmark::State& state, Floor& floor, const Request& r) {
  PathPoint ours[kPathPointRoom], theirs[kPathPointRoom];
  int a = 0, b = 0;
  peer::RunBesidePeer(
      state, [&] { a = floor.planner.FindPath(r.sx, r.sy, r.gx, r.gy, 0, ours, r.allow); },
      [&] { b = floor.peer.FindPath(r.sx, r.sy, r.gx, r.gy, 0, theirs, r.allow); });
  state.counters["points"] = a;
  if (a != b) state.SkipWithError("the two searches disagree");
}

void BM_OpenFloorCornerToCorner(benchmark::State& state) {
  Floor floor;
  RunRequest(state, floor, {0, 0, 63, 63, 0});
}
BENCHMARK(BM_OpenFloorCornerToCorner)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ThroughWallsWithGaps(benchmark::State& state) {
  // Every eighth column is a wall with one gap, at alternate ends.
  Floor floor;
  for (int x = 8; x < 64; x += 8) {
    floor.Block(x, 0, x, 63);
    floor.Block(x, (x / 8) % 2 ? 62 : 1, x, (x / 8) % 2 ? 62 : 1, 0);
  }
  RunRequest(state, floor, {0, 32, 63, 32, 0});
}
BENCHMARK(BM_ThroughWallsWithGaps)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_WalledInGoal(benchmark::State& state) {
  Floor floor;
  floor.Block(49, 49, 51, 51);
  floor.Block(50, 50, 50, 50, 0);
  RunRequest(state, floor, {2, 2, 50, 50, 0});
}
BENCHMARK(BM_WalledInGoal)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GoalBehindAWall(benchmark::State& state) {
  Floor floor;
  floor.Block(40, 0, 40, 63);
  RunRequest(state, floor, {0, 0, 63, 63, 0});
}
BENCHMARK(BM_GoalBehindAWall)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Of 400 requests on random grids (scattered blocked and restricted cells), the one the old
// search took longest over.
void BM_SlowestOfRandomGrids(benchmark::State& state) {
  std::mt19937 random(7);
  Floor floor, slowest;
  Request worst{};
  double worstTime = -1;
  for (int round = 0; round < 40; ++round) {
    const double density = (round % 8) * 0.05;
    std::vector<std::uint8_t> cells(64 * 64);
    for (std::uint8_t& c : cells) {
      const double v = std::uniform_real_distribution<double>(0, 1)(random);
      c = v < density ? 1 : v < density + 0.05 ? 2 : 0;
    }
    for (int i = 0; i < 64 * 64; ++i) floor.planner.SetCell(static_cast<short>(i / 64), static_cast<short>(i % 64), cells[i]);
    for (int k = 0; k < 10; ++k) {
      const Request r{double(random() % 64), double(random() % 64), double(random() % 64), double(random() % 64),
                      std::uint32_t(random() % 2)};
      PathPoint out[kPathPointRoom];
      const auto t0 = std::chrono::steady_clock::now();
      floor.peer.FindPath(r.sx, r.sy, r.gx, r.gy, 0, out, r.allow);
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (t > worstTime) {
        worstTime = t;
        worst = r;
        for (int i = 0; i < 64 * 64; ++i)
          slowest.planner.SetCell(static_cast<short>(i / 64), static_cast<short>(i % 64), cells[i]);
      }
    }
  }
  RunRequest(state, slowest, worst);
}
BENCHMARK(BM_SlowestOfRandomGrids)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
