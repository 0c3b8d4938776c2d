// Path requests on grids written here: free, blocked and restricted cells, unreachable goals,
// blocked starts, the length limit and the exact cells of a detour.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "characters/path_planner.h"

namespace {

// A rectangle of cells given one value: 0 free, 1 blocked, 2 restricted. Rectangles are applied in
// list order, so a later one can cut a hole into an earlier one, as the free (20, 20) does in the
// walled-in case.
struct Cells {
  int x0, y0, x1, y1;  // inclusive
  std::uint8_t value;
};

std::unique_ptr<PathPlanner> MakePlanner(const std::vector<Cells>& cells) {
  auto planner = std::make_unique<PathPlanner>();
  // Init frees the grid, so it must come before the cells are set.
  planner->Init();
  for (const Cells& c : cells)
    for (int x = c.x0; x <= c.x1; ++x)
      for (int y = c.y0; y <= c.y1; ++y) planner->SetCell(static_cast<short>(x), static_cast<short>(y), c.value);
  return planner;
}

struct PathCase {
  const char* what;
  std::vector<Cells> cells;
  double sx, sy, gx, gy;
  std::uint32_t allowRestricted;
  // Positive: the number of points kept. 0: the request is refused because of its start or goal.
  // -1: the search ran and found no way.
  int result;
  std::vector<std::pair<double, double>> points;  // checked when the result is positive
};

// Points are cell centres, goal first and the start left out: cell (5, 6) appears as (5.5, 6.5).
// Starts and goals are grid coordinates whose fraction is cut off, so -0.5 still means cell 0
// while -1 is off the grid.
const std::vector<PathCase>& PathCases() {
  static const std::vector<PathCase> cases = {
      {"neighbour cell", {}, 5, 5, 5, 6, 0, 1, {{5.5, 6.5}}},
      {"straight run keeps only the goal", {}, 5, 5, 5, 15, 0, 1, {{5.5, 15.5}}},
      {"goal and start blocked", {{5, 5, 5, 5, 1}, {9, 9, 9, 9, 1}}, 5, 5, 9, 9, 0, 0, {}},
      {"start blocked", {{5, 5, 5, 5, 1}}, 5, 5, 9, 9, 0, 0, {}},
      {"start and goal in one cell", {}, 5.2, 5.7, 5.9, 5.1, 0, 0, {}},
      {"goal off the grid", {}, 5, 5, 64, 5, 0, 0, {}},
      {"start off the grid", {}, -1, 5, 5, 5, 0, 0, {}},
      {"start no number", {}, std::nan(""), 5, 5, 5, 0, 0, {}},
      {"goal far beyond the grid", {}, 5, 5, 5, 1e300, 0, 0, {}},
      {"start a fraction below 0 lies in cell 0", {}, -0.5, 5, 0, 7, 0, 1, {{0.5, 7.5}}},
      {"restricted goal refused", {{9, 9, 9, 9, 2}}, 5, 5, 9, 9, 0, 0, {}},
      {"restricted goal allowed", {{9, 9, 9, 9, 2}}, 5, 5, 9, 9, 1, 1, {{9.5, 9.5}}},
      {"restricted wall refused", {{10, 0, 10, 63, 2}}, 5, 10, 15, 10, 0, -1, {}},
      {"restricted wall allowed", {{10, 0, 10, 63, 2}}, 5, 10, 15, 10, 1, 1, {{15.5, 10.5}}},
      {"other cell values are free", {{10, 0, 10, 63, 7}}, 5, 10, 15, 10, 0, 1, {{15.5, 10.5}}},
      {"wall without a gap", {{10, 0, 10, 63, 1}}, 5, 10, 15, 10, 1, -1, {}},
      {"goal walled in", {{19, 19, 21, 21, 1}, {20, 20, 20, 20, 0}}, 5, 5, 20, 20, 0, -1, {}},
      {"diagonal step between two corner cells", {{6, 5, 6, 5, 1}, {5, 6, 5, 6, 1}}, 5, 5, 6, 6, 0, 1, {{6.5, 6.5}}},
      {"detour round the end of a wall",
       {{10, 0, 10, 20, 1}},
       5, 10, 15, 10, 0, 4,
       {{15.5, 10.5}, {11.5, 20.5}, {10.5, 21.5}, {9.5, 20.5}}},
  };
  return cases;
}

TEST(PathPlanner, FindsPathsAndRefusesWithItsCodes) {
  for (const PathCase& c : PathCases()) {
    SCOPED_TRACE(c.what);
    auto planner = MakePlanner(c.cells);
    PathPoint out[kPathPointRoom];
    const int result = planner->FindPath(c.sx, c.sy, c.gx, c.gy, 0, out, c.allowRestricted);
    ASSERT_EQ(result, c.result);
    if (result <= 0) continue;
    ASSERT_EQ(result, static_cast<int>(c.points.size()));
    for (int i = 0; i < result; ++i) {
      EXPECT_DOUBLE_EQ(out[i].x, c.points[i].first) << "point " << i;
      EXPECT_DOUBLE_EQ(out[i].y, c.points[i].second) << "point " << i;
      // Raw cells carry a heading of -1; smoothing has to replace it for the points it keeps.
      EXPECT_GE(out[i].heading, 0) << "point " << i;
    }
  }
}

// The cells the search extracts are left behind the smoothed points, and the start record after them.
TEST(PathPlanner, DetourFollowsTheMoveOrderAndTieRule) {
  auto planner = MakePlanner({{10, 0, 10, 20, 1}});
  PathPoint out[kPathPointRoom];
  ASSERT_EQ(planner->FindPath(5, 10, 15, 10, 0.25, out, 0), 4);
  // 22 cells, goal first, from (15, 10) to (6, 11) next to the start, passing the wall's end
  // through (10, 21). Other routes are just as short, so this exact list changes if the order of
  // moves or the choice between equal costs does.
  const int cells[22][2] = {{15, 10}, {14, 11}, {14, 12}, {14, 13}, {13, 14}, {13, 15}, {12, 16}, {12, 17},
                            {11, 18}, {11, 19}, {11, 20}, {10, 21}, {9, 20},  {9, 19},  {9, 18},  {9, 17},
                            {9, 16},  {9, 15},  {9, 14},  {8, 13},  {7, 12},  {6, 11}};
  // The four smoothed points have taken places 0 to 3, so the check of the raw cells starts at 4.
  for (int i = 4; i < 22; ++i) {
    EXPECT_DOUBLE_EQ(out[i].x, cells[i][0] + 0.5) << "cell " << i;
    EXPECT_DOUBLE_EQ(out[i].y, cells[i][1] + 0.5) << "cell " << i;
    EXPECT_EQ(out[i].heading, -1) << "cell " << i;
  }
  EXPECT_EQ(out[22].x, 5);
  EXPECT_EQ(out[22].y, 10);
  EXPECT_EQ(out[22].heading, 0.25);
}

TEST(PathPlanner, StartWithAFractionSearchesFromItsCellAndKeepsTheFraction) {
  auto planner = MakePlanner({});
  PathPoint out[kPathPointRoom];
  // The start lies in cell (10, 3); five cells lead to the goal, filling places 0 to 4, and the
  // start record takes place 5.
  ASSERT_EQ(planner->FindPath(10.7, 3.2, 10, 8, 0.5, out, 0), 1);
  EXPECT_DOUBLE_EQ(out[0].x, 10.5);
  EXPECT_DOUBLE_EQ(out[0].y, 8.5);
  // Cells (10, 4) to (10, 8), then the start record as given.
  EXPECT_DOUBLE_EQ(out[4].y, 4.5);
  EXPECT_EQ(out[5].x, 10.7);
  EXPECT_EQ(out[5].y, 3.2);
  EXPECT_EQ(out[5].heading, 0.5);
}

// Rows 0, 3 and 6 are joined at alternate ends by two-cell connectors; everything else is blocked.
// From (0, 0), the goal (0, 4) lies 127 cells away and (0, 5) 128.
TEST(PathPlanner, PathLengthLimitFitsTheCallersRoom) {
  // The first entry blocks the grid and the rest open the passages. Diagonal steps cut the
  // corners: 62 steps to (62, 0), 2 to (63, 2), 1 to (62, 3), 61 to (1, 3) and 1 to (0, 4), 127
  // together.
  const std::vector<Cells> winding = {{0, 0, 63, 63, 1}, {0, 0, 63, 0, 0}, {63, 1, 63, 2, 0},
                                      {0, 3, 63, 3, 0},  {0, 4, 0, 5, 0},  {0, 6, 63, 6, 0}};
  auto planner = MakePlanner(winding);
  PathPoint out[kPathPointRoom + 1];
  out[kPathPointRoom] = {-7, -7, -7};  // must stay untouched
  const int kept = planner->FindPath(0, 0, 0, 4, 0, out, 0);
  EXPECT_GT(kept, 1);
  EXPECT_DOUBLE_EQ(out[0].x, 0.5);
  EXPECT_DOUBLE_EQ(out[0].y, 4.5);
  EXPECT_EQ(out[127].x, 0);  // the start record fills the last place
  EXPECT_EQ(out[127].y, 0);
  // 128 cells and the start record would need 129 places, one more than the room.
  EXPECT_EQ(planner->FindPath(0, 0, 0, 5, 0, out, 0), kPathTooLong);
  EXPECT_EQ(out[kPathPointRoom].x, -7);
}

TEST(PathPlanner, CellsAndBlockingTests) {
  auto planner = MakePlanner({{3, 4, 3, 4, 1}, {4, 4, 4, 4, 2}});
  planner->SetCell(-1, 0, 1);  // ignored
  planner->SetCell(0, 64, 1);
  EXPECT_EQ(planner->grid.At(3, 4), 1);
  EXPECT_EQ(planner->IsBlocked(3, 4), 1);
  EXPECT_EQ(planner->IsBlocked(4, 4), 1);
  EXPECT_EQ(planner->IsBlocked(0, 0), 0);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {64, 0}, {0, 64}}) EXPECT_EQ(planner->IsBlocked(x, y), 1);
  // A request sets the restricted rule for what follows, the smoothing included.
  PathPoint out[kPathPointRoom];
  // The path does not matter here; the call is made for the flag it leaves in the planner, which
  // IsBlocked then uses.
  planner->FindPath(0, 0, 1, 1, 0, out, 1);
  EXPECT_EQ(planner->IsBlocked(4, 4), 0);
  planner->FindPath(0, 0, 1, 1, 0, out, 0);
  EXPECT_EQ(planner->IsBlocked(4, 4), 1);
}

// A request reuses the nodes of the last one: stale contents must not leak into the next search.
TEST(PathPlanner, RepeatedRequestsAgree) {
  auto planner = MakePlanner({{10, 0, 10, 20, 1}});
  PathPoint first[kPathPointRoom], again[kPathPointRoom];
  ASSERT_EQ(planner->FindPath(5, 10, 15, 10, 0, first, 0), 4);
  PathPoint other[kPathPointRoom];
  // A different search in between, so the nodes hold foreign contents when the first request is
  // repeated.
  ASSERT_GT(planner->FindPath(40, 40, 2, 60, 0, other, 0), 0);
  ASSERT_EQ(planner->FindPath(5, 10, 15, 10, 0, again, 0), 4);
  // 22 extracted cells and the start record; the arrays are not initialised, so the places after
  // these are left out of the comparison.
  for (int i = 0; i < 23; ++i) {
    EXPECT_EQ(first[i].x, again[i].x);
    EXPECT_EQ(first[i].y, again[i].y);
  }
}

TEST(PathPlanner, DistanceSettingsAndGlobal) {
  {
    PathPlanner planner;
    EXPECT_EQ(ThePathPlanner, &planner);
    EXPECT_EQ(planner.allowRestricted, 0);
    planner.SetCell(1, 1, 1);
    planner.Init();
    EXPECT_EQ(planner.grid.At(1, 1), 0);
    EXPECT_EQ(planner.curveRadius, 0.1);
    EXPECT_EQ(planner.clearance, 0.1);
    EXPECT_EQ(planner.samplingStep, 0.2);
    EXPECT_EQ(planner.moveCount, 8);
  }
  // The inner block has ended the planner's life, and with it the global's value.
  EXPECT_EQ(ThePathPlanner, nullptr);
}

}  // namespace
