// The last stage of a path request: drop every path point that a turn-then-straight curve from the
// last kept point can pass by without touching a blocked cell.
#include <cmath>
#include <numbers>

#include "characters/path_planner.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kAngleEpsilon = 0.00000001;
constexpr double kNoCurve = 99999999;  // the length of a curve that cannot be made

// Into [0, 2 pi), with values within a hair of either end taken as 0.
double NormaliseAngle(double angle) {
  if (!std::isfinite(angle)) return 0;
  angle = std::fmod(angle, kTwoPi);
  if (angle < 0) angle += kTwoPi;
  if (angle < kAngleEpsilon || angle > kTwoPi - kAngleEpsilon) return 0;
  return angle;
}

int Truncate(double value) { return static_cast<int>(value); }

}  // namespace

bool PathPlanner::TurnToPoint(const PathPoint& anchor, const PathPoint& target, bool clockwise, Curve* curve) const {
  const double r = curveRadius;
  const double a0 = NormaliseAngle(clockwise ? anchor.heading + kPi / 2 : anchor.heading - kPi / 2);
  const double cx = anchor.x - r * std::cos(a0);
  const double cy = anchor.y - r * std::sin(a0);
  const double dx = target.x - cx, dy = target.y - cy;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length < r) return false;
  const double tangent = std::sqrt(length * length - r * r);
  const double alpha = std::acos(r / length);
  const double beta = std::atan2(dy, dx);
  const double t = clockwise ? beta + alpha : beta - alpha;

  CurvePiece& arc = curve->arc;
  arc = CurvePiece{};
  arc.arc = 1;
  arc.centreX = cx;
  arc.centreY = cy;
  arc.clockwise = clockwise ? 1 : 0;
  arc.angle = a0;
  arc.sweep = NormaliseAngle(clockwise ? a0 - t : t - a0);
  arc.length = arc.sweep * r;

  CurvePiece& straight = curve->straight;
  straight = CurvePiece{};
  straight.startX = cx + r * std::cos(t);
  straight.startY = cy + r * std::sin(t);
  straight.angle = NormaliseAngle(clockwise ? t - kPi / 2 : t + kPi / 2);
  straight.length = tangent;
  return true;
}

void PathPlanner::ShortestTurnToPoint(const PathPoint& anchor, const PathPoint& target, Curve* curve) const {
  // Should neither curve exist, a curve of no length keeps the anchor's heading.
  *curve = Curve{};
  curve->straight.startX = anchor.x;
  curve->straight.startY = anchor.y;
  curve->straight.angle = NormaliseAngle(anchor.heading);
  double best = 9999999;
  for (bool clockwise : {true, false}) {
    Curve tried;
    const double length = TurnToPoint(anchor, target, clockwise, &tried) ? tried.Length() : kNoCurve;
    if (length < best) {
      best = length;
      *curve = tried;
    }
  }
}

void PathPlanner::PointOnCurve(const Curve& curve, double s, PathPoint* point) const {
  const CurvePiece& arc = curve.arc;
  if (s <= arc.length) {
    const double r = curveRadius;
    const double angle = arc.clockwise ? arc.angle - s / r : arc.angle + s / r;
    point->x = arc.centreX + r * std::cos(angle);
    point->y = arc.centreY + r * std::sin(angle);
    point->heading = NormaliseAngle(arc.clockwise ? angle - kPi / 2 : angle + kPi / 2);
    return;
  }
  const CurvePiece& straight = curve.straight;
  const double u = s - arc.length;
  point->x = straight.startX + u * std::cos(straight.angle);
  point->y = straight.startY + u * std::sin(straight.angle);
  point->heading = straight.angle;
}

bool PathPlanner::IsCurveClear(const Curve& curve) const {
  // The samples of PointOnCurve, without the headings it also works out: the straight piece's
  // direction is the same for all of its samples.
  const double half = clearance / 2;
  const double length = curve.Length();
  const CurvePiece& arc = curve.arc;
  const CurvePiece& straight = curve.straight;
  const double r = curveRadius;
  const double dirX = std::cos(straight.angle), dirY = std::sin(straight.angle);
  for (double s = 0; s < length; s += samplingStep) {
    double px, py;
    if (s <= arc.length) {
      const double angle = arc.clockwise ? arc.angle - s / r : arc.angle + s / r;
      px = arc.centreX + r * std::cos(angle);
      py = arc.centreY + r * std::sin(angle);
    } else {
      const double u = s - arc.length;
      px = straight.startX + u * dirX;
      py = straight.startY + u * dirY;
    }
    const int x0 = Truncate(px - half), x1 = Truncate(px + half);
    const int y0 = Truncate(py - half), y1 = Truncate(py + half);
    if (x0 < 0 || y0 < 0 || x1 >= kWalkGridSize || y1 >= kWalkGridSize) return false;
    // The point's own cell lies between the corners', so all five are on the grid.
    if (CellBlocks(grid.At(Truncate(px), Truncate(py))) || CellBlocks(grid.At(x1, y1)) || CellBlocks(grid.At(x0, y1)) ||
        CellBlocks(grid.At(x1, y0)) || CellBlocks(grid.At(x0, y0)))
      return false;
  }
  return true;
}

int PathPlanner::SmoothPath(PathPoint* points, int n, double startX, double startY, double heading) {
  if (n <= 0) return 0;
  if (n >= kPathPointRoom) n = kPathPointRoom - 1;
  // The kept points in walking order; the last one is the current point, dropped when the curve
  // from the anchor to the point after it is clear.
  PathPoint kept[kPathPointRoom];
  int count = 0;
  PathPoint anchor{startX, startY, heading};
  Curve curve;

  kept[count] = points[n - 1];
  ShortestTurnToPoint(anchor, kept[count], &curve);
  kept[count].heading = curve.straight.angle;
  ++count;
  for (int i = n - 2; i >= 0; --i) {
    PathPoint next = points[i];
    ShortestTurnToPoint(anchor, next, &curve);
    if (IsCurveClear(curve)) {
      next.heading = curve.straight.angle;
      kept[count - 1] = next;
    } else {
      const PathPoint& current = kept[count - 1];
      Curve turn;
      ShortestTurnToPoint(current, next, &turn);
      next.heading = turn.straight.angle;
      anchor = current;
      kept[count++] = next;
    }
  }
  for (int i = 0; i < count; ++i) points[i] = kept[count - 1 - i];
  return count;
}
