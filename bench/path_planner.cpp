// Path requests across the 64 x 64 walk grid: an open floor, and a floor of walls whose gaps make
// the search explore most of the grid.
#include <benchmark/benchmark.h>

#include <memory>

#include "characters/path_planner.h"

namespace {

std::unique_ptr<PathPlanner> MakePlanner(bool walls) {
  auto planner = std::make_unique<PathPlanner>();
  planner->Init();
  if (walls) {
    // Every eighth column is a wall with one gap, at alternate ends.
    for (int x = 8; x < 64; x += 8)
      for (int y = 0; y < 64; ++y)
        if (y != ((x / 8) % 2 ? 62 : 1)) planner->SetCell(static_cast<short>(x), static_cast<short>(y), 1);
  }
  return planner;
}

void BM_PathAcrossOpenGrid(benchmark::State& state) {
  auto planner = MakePlanner(false);
  PathPoint out[kPathPointRoom];
  for (auto _ : state) benchmark::DoNotOptimize(planner->FindPath(0, 0, 63, 63, 0, out, 0));
}
BENCHMARK(BM_PathAcrossOpenGrid);

void BM_PathThroughWalls(benchmark::State& state) {
  auto planner = MakePlanner(true);
  PathPoint out[kPathPointRoom];
  for (auto _ : state) benchmark::DoNotOptimize(planner->FindPath(0, 32, 63, 32, 0, out, 0));
}
BENCHMARK(BM_PathThroughWalls);

void BM_UnreachableGoal(benchmark::State& state) {
  auto planner = MakePlanner(false);
  for (int y = 0; y < 64; ++y) planner->SetCell(40, static_cast<short>(y), 1);
  PathPoint out[kPathPointRoom];
  for (auto _ : state) benchmark::DoNotOptimize(planner->FindPath(0, 0, 63, 63, 0, out, 0));
}
BENCHMARK(BM_UnreachableGoal);

}  // namespace
