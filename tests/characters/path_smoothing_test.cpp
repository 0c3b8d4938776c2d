// Turn-then-straight curves and the smoothing of known point sets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "characters/path_planner.h"

namespace {

std::unique_ptr<PathPlanner> FreePlanner() {
  auto planner = std::make_unique<PathPlanner>();
  planner->Init();
  return planner;
}

TEST(PathSmoothing, BothTurnsAndTheShorterOne) {
  auto planner = FreePlanner();
  const PathPoint anchor{0, 0, 0}, target{2, 1, -1};
  Curve clockwise, counter, best;
  ASSERT_TRUE(planner->TurnToPoint(anchor, target, true, &clockwise));
  ASSERT_TRUE(planner->TurnToPoint(anchor, target, false, &counter));
  EXPECT_NEAR(clockwise.arc.sweep, 5.82, 0.01);
  EXPECT_NEAR(clockwise.Length(), 2.86, 0.01);
  EXPECT_NEAR(counter.arc.sweep, 0.468, 0.001);
  EXPECT_NEAR(counter.Length(), 2.24, 0.01);
  planner->ShortestTurnToPoint(anchor, target, &best);
  EXPECT_EQ(best.arc.clockwise, 0);
  EXPECT_NEAR(best.straight.angle, 0.468, 0.001);

  // The curve leaves the anchor along its heading and ends on the target.
  PathPoint p;
  planner->PointOnCurve(best, 0, &p);
  EXPECT_NEAR(p.x, 0, 1e-9);
  EXPECT_NEAR(p.y, 0, 1e-9);
  EXPECT_NEAR(p.heading, 0, 1e-9);
  planner->PointOnCurve(best, best.Length(), &p);
  EXPECT_NEAR(p.x, 2, 1e-9);
  EXPECT_NEAR(p.y, 1, 1e-9);
}

TEST(PathSmoothing, TargetInsideTheTurningCircleHasNoCurve) {
  auto planner = FreePlanner();
  Curve curve;
  // Heading 0: the clockwise circle is centred 0.1 below the anchor, the other 0.1 above.
  EXPECT_FALSE(planner->TurnToPoint({5, 5, 0}, {5, 4.95, -1}, true, &curve));
  EXPECT_TRUE(planner->TurnToPoint({5, 5, 0}, {5, 4.95, -1}, false, &curve));
  planner->ShortestTurnToPoint({5, 5, 0}, {5, 4.95, -1}, &curve);
  EXPECT_EQ(curve.arc.clockwise, 0);
}

TEST(PathSmoothing, CurveClearanceSeesBlockedCellsAndTheGridEdge) {
  auto planner = FreePlanner();
  Curve curve;
  planner->ShortestTurnToPoint({5, 5, 0}, {5.5, 15.5, -1}, &curve);
  EXPECT_TRUE(planner->IsCurveClear(curve));
  // The first sample at the start corner touches the cells on its low side.
  planner->SetCell(4, 4, 1);
  EXPECT_FALSE(planner->IsCurveClear(curve));
  planner->SetCell(4, 4, 2);
  EXPECT_FALSE(planner->IsCurveClear(curve));
  PathPoint out[kPathPointRoom];
  planner->FindPath(0, 0, 1, 1, 0, out, 1);  // restricted cells allowed from here on
  EXPECT_TRUE(planner->IsCurveClear(curve));

  planner->ShortestTurnToPoint({62.5, 62.5, 0}, {64.5, 62.5, -1}, &curve);
  EXPECT_FALSE(planner->IsCurveClear(curve));
}

// A straight line of path points, goal first, from the cell next to the start to the goal.
std::vector<PathPoint> Column(int x, int fromY, int toY) {
  std::vector<PathPoint> points;
  for (int y = toY; y >= fromY; --y) points.push_back({x + 0.5, y + 0.5, -1});
  return points;
}

TEST(PathSmoothing, KnownPointSets) {
  struct Case {
    const char* what;
    bool corridor;  // columns 4 and 6 blocked from 0 to 30
    std::vector<PathPoint> points;
    std::vector<PathPoint> kept;
  };
  const std::vector<Case> cases = {
      {"one point", false, {{5.5, 6.5, -1}}, {{5.5, 6.5, -1}}},
      {"open column", false, Column(5, 6, 15), {{5.5, 15.5, -1}}},
      {"one-cell corridor", true, Column(5, 6, 15), {{5.5, 15.5, -1}, {5.5, 6.5, -1}}},
      {"bend on open ground", false, {{9.5, 9.5, -1}, {8.5, 8.5, -1}, {7.5, 7.5, -1}, {6.5, 6.5, -1}, {5.5, 6.5, -1}},
       {{9.5, 9.5, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto planner = FreePlanner();
    if (c.corridor)
      for (int y = 0; y <= 30; ++y) planner->SetCell(4, y, 1), planner->SetCell(6, y, 1);
    std::vector<PathPoint> points = c.points;
    points.push_back({-3, -3, -3});  // past the end: untouched
    const int n = static_cast<int>(c.points.size());
    ASSERT_EQ(planner->SmoothPath(points.data(), n, 5, 5, 0), static_cast<int>(c.kept.size()));
    for (size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_DOUBLE_EQ(points[i].x, c.kept[i].x) << "point " << i;
      EXPECT_DOUBLE_EQ(points[i].y, c.kept[i].y) << "point " << i;
      EXPECT_GE(points[i].heading, 0) << "point " << i;
      EXPECT_LT(points[i].heading, 2 * M_PI) << "point " << i;
    }
    // Points after the count keep what they held.
    for (int i = static_cast<int>(c.kept.size()); i < n; ++i) EXPECT_EQ(points[i].x, c.points[i].x);
    EXPECT_EQ(points[n].x, -3);
  }
}

TEST(PathSmoothing, SinglePointCarriesTheHeadingOfTheCurveFromTheStart) {
  auto planner = FreePlanner();
  PathPoint point{7.5, 5.5, -1};
  ASSERT_EQ(planner->SmoothPath(&point, 1, 5, 5, 0), 1);
  Curve curve;
  planner->ShortestTurnToPoint({5, 5, 0}, {7.5, 5.5, -1}, &curve);
  EXPECT_DOUBLE_EQ(point.heading, curve.straight.angle);
  EXPECT_GT(point.heading, 0);
}

TEST(PathSmoothing, CorridorRequestKeepsThePointNextToTheStart) {
  auto planner = FreePlanner();
  for (int y = 0; y <= 30; ++y) planner->SetCell(4, y, 1), planner->SetCell(6, y, 1);
  PathPoint out[kPathPointRoom];
  ASSERT_EQ(planner->FindPath(5, 5, 5, 15, 0, out, 0), 2);
  EXPECT_DOUBLE_EQ(out[0].y, 15.5);
  EXPECT_DOUBLE_EQ(out[1].y, 6.5);
}

}  // namespace
