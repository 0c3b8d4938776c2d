/*
 * Finds a path with A* over a square window of grid cells, then replaces the cell-by-cell route
 * with fewer points joined by turning curves. FindPath shifts world cells into the window, Search
 * leaves parent links in nodes_, Extract follows them back from the goal, and SmoothPath thins the
 * result in place. The open list is a doubly linked list threaded through the nodes by
 * coordinates, with its ends in the head and tail members. Blocking, curves and clearance all come
 * from the planner passed in, so both must outlive the same use.
 */
#include "support/list_scan_path_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Marks a missing link. Links are bytes, so window coordinates must stay below 255.
constexpr int kNone = 255;
// The four straight moves come first; Search tells them from the diagonals by index.
constexpr int kMoves[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};

// Keeps the conversion to int in range; NaN fails the comparisons and also gives -1000.
int Truncate(double value) { return value > -1000 && value < 1000 ? static_cast<int>(value) : -1000; }

}  // namespace

ListScanPathPlanner::ListScanPathPlanner(PathPlanner& planner)
    : planner_(planner), nodes_(kWindow * kWindow), visited_(kWindow * kWindow) {}

// Straight-line distance in 1/128 cell, rounded down: (1, 1) gives 181, the same as a diagonal
// step.
int ListScanPathPlanner::Distance(int dx, int dy) const {
  return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)) * 128.0);
}

void ListScanPathPlanner::Append(int x, int y) {
  Node& node = At(x, y);
  node.prevX = static_cast<std::uint8_t>(tailX_);
  node.prevY = static_cast<std::uint8_t>(tailY_);
  node.nextX = node.nextY = kNone;
  if (tailX_ == kNone) {
    headX_ = x;
    headY_ = y;
  } else {
    At(tailX_, tailY_).nextX = static_cast<std::uint8_t>(x);
    At(tailX_, tailY_).nextY = static_cast<std::uint8_t>(y);
  }
  tailX_ = x;
  tailY_ = y;
}

// Leaves the node's own links as they were; Append sets them afresh if it is opened again.
void ListScanPathPlanner::Unlink(int x, int y) {
  Node& node = At(x, y);
  if (node.prevX == kNone) {
    headX_ = node.nextX;
    headY_ = node.nextY;
  } else {
    At(node.prevX, node.prevY).nextX = node.nextX;
    At(node.prevX, node.prevY).nextY = node.nextY;
  }
  if (node.nextX == kNone) {
    tailX_ = node.prevX;
    tailY_ = node.prevY;
  } else {
    At(node.nextX, node.nextY).prevX = node.prevX;
    At(node.nextX, node.nextY).prevY = node.prevY;
  }
}

int ListScanPathPlanner::Search(int sx, int sy, int gx, int gy) {
  // Nodes keep values from earlier searches, so a neighbour's g and open count only once its
  // visited byte is set.
  std::memset(visited_.data(), 0, visited_.size());
  headX_ = headY_ = tailX_ = tailY_ = kNone;
  Node& start = At(sx, sy);
  start.g = 0;
  start.f = static_cast<std::uint32_t>(Distance(std::abs(gx - sx), std::abs(gy - sy)));
  start.parentX = start.parentY = kNone;
  start.open = 1;
  visited_[sx * kWindow + sy] = 1;
  Append(sx, sy);
  while (headX_ != kNone) {
    int bestX = headX_, bestY = headY_;
    std::uint32_t bestF = At(bestX, bestY).f;
    for (int x = At(bestX, bestY).nextX, y = At(bestX, bestY).nextY; x != kNone;) {
      const Node& node = At(x, y);
      // Strictly less, so among equal f values the one nearest the head wins.
      if (node.f < bestF) {
        bestF = node.f;
        bestX = x;
        bestY = y;
      }
      const int nx = node.nextX, ny = node.nextY;
      x = nx;
      y = ny;
    }
    // Tested when the goal is taken from the list, not when first reached, so a cheaper way found
    // meanwhile can still replace its parent.
    if (bestX == gx && bestY == gy) return 1;
    Unlink(bestX, bestY);
    Node& current = At(bestX, bestY);
    current.open = 0;
    const std::uint32_t g = current.g;
    for (int m = 0; m < 8; ++m) {
      const int nx = bestX + kMoves[m][0], ny = bestY + kMoves[m][1];
      if (nx < 0 || nx >= kWindow || ny < 0 || ny >= kWindow) continue;
      if (planner_.IsBlocked(nx - offsetX_, ny - offsetY_)) continue;
      if (nx == sx && ny == sy) continue;
      // 128 for a straight step, 181 for a diagonal one (128 times the root of 2).
      const std::uint32_t cost = g + (m < 4 ? 128 : 181);
      Node& neighbour = At(nx, ny);
      const bool wasVisited = visited_[nx * kWindow + ny] != 0;
      if (wasVisited && neighbour.g <= cost) continue;
      visited_[nx * kWindow + ny] = 1;
      neighbour.parentX = static_cast<std::uint8_t>(bestX);
      neighbour.parentY = static_cast<std::uint8_t>(bestY);
      neighbour.g = cost;
      neighbour.f = cost + static_cast<std::uint32_t>(Distance(std::abs(nx - gx), std::abs(ny - gy)));
      // A node still open is updated where it stands; appending it twice would break the links. A
      // closed node with a cheaper way is opened again.
      if (!wasVisited || !neighbour.open) {
        neighbour.open = 1;
        Append(nx, ny);
      }
    }
  }
  return kPathUnreachable;
}

int ListScanPathPlanner::Extract(int sx, int sy, int gx, int gy, double startX, double startY, double heading,
                                 PathPoint* out) {
  int n = 0;
  for (int x = gx, y = gy; !(x == sx && y == sy);) {
    // Keeps one slot free for the start point written after the loop.
    if (n + 1 >= kPathPointRoom) return kPathTooLong;
    out[n++] = PathPoint{x - offsetX_ + 0.5, y - offsetY_ + 0.5, -1};
    const Node& node = At(x, y);
    x = node.parentX;
    y = node.parentY;
  }
  // The start sits at out[n] but is not counted, so the same start and goal cell gives 0.
  out[n] = PathPoint{startX, startY, heading};
  return n;
}

bool ListScanPathPlanner::IsCurveClear(const Curve& curve) const {
  const double half = planner_.clearance / 2;
  for (double s = 0; s < curve.Length(); s += planner_.samplingStep) {
    PathPoint p;
    planner_.PointOnCurve(curve, s, &p);
    // Checks the centre and four corners of a square with side clearance. With clearance 1 and x =
    // 10.3 the corners fall in columns 9 and 10.
    const int x0 = static_cast<int>(p.x - half), x1 = static_cast<int>(p.x + half);
    const int y0 = static_cast<int>(p.y - half), y1 = static_cast<int>(p.y + half);
    if (x0 < 0 || y0 < 0 || x1 >= kWalkGridSize || y1 >= kWalkGridSize) return false;
    if (planner_.IsBlocked(static_cast<int>(p.x), static_cast<int>(p.y)) || planner_.IsBlocked(x1, y1) ||
        planner_.IsBlocked(x0, y1) || planner_.IsBlocked(x1, y0) || planner_.IsBlocked(x0, y0))
      return false;
  }
  return true;
}

// Walks from the point nearest the start, at n - 1, to the goal at 0, so n must be at least 1.
// Each point that the anchor reaches by a clear curve replaces the last one kept; otherwise that
// last one becomes the anchor. For A, B, C, D, if the start reaches B but not C, and B reaches D,
// then B and D remain.
int ListScanPathPlanner::SmoothPath(PathPoint* points, int n, double startX, double startY, double heading) {
  PathPoint kept[kPathPointRoom];
  int count = 0;
  PathPoint anchor{startX, startY, heading};
  Curve curve;
  kept[count] = points[n - 1];
  planner_.ShortestTurnToPoint(anchor, kept[count], &curve);
  kept[count++].heading = curve.straight.angle;
  for (int i = n - 2; i >= 0; --i) {
    PathPoint next = points[i];
    planner_.ShortestTurnToPoint(anchor, next, &curve);
    if (IsCurveClear(curve)) {
      next.heading = curve.straight.angle;
      kept[count - 1] = next;
    } else {
      Curve turn;
      planner_.ShortestTurnToPoint(kept[count - 1], next, &turn);
      next.heading = turn.straight.angle;
      // Must precede the append, while count - 1 still names the previous point.
      anchor = kept[count - 1];
      kept[count++] = next;
    }
  }
  // Turns the order back to goal first, as Extract delivered it.
  for (int i = 0; i < count; ++i) points[i] = kept[count - 1 - i];
  return count;
}

std::int32_t ListScanPathPlanner::FindPath(double startX, double startY, double goalX, double goalY, double heading,
                                           PathPoint* out, std::uint32_t allow) {
  // Changes the shared planner, and the value stays set after the call.
  planner_.allowRestricted = static_cast<std::int32_t>(allow);
  const int sx = Truncate(startX), sy = Truncate(startY), gx = Truncate(goalX), gy = Truncate(goalY);
  if (planner_.IsBlocked(gx, gy) || planner_.IsBlocked(sx, sy)) return kPathNone;
  const int spanX = std::abs(gx - sx), spanY = std::abs(gy - sy);
  if (spanX > 128 || spanY > 128) return kPathTooFar;
  // Centres the span on 96: cells 10 and 30 get offset 76 and become 86 and 106. The largest span,
  // 128, lands on 32 to 160.
  offsetX_ = 96 - (std::min(sx, gx) + spanX / 2);
  offsetY_ = 96 - (std::min(sy, gy) + spanY / 2);
  const int found = Search(sx + offsetX_, sy + offsetY_, gx + offsetX_, gy + offsetY_);
  if (found <= 0) return found;
  const int n = Extract(sx + offsetX_, sy + offsetY_, gx + offsetX_, gy + offsetY_, startX, startY, heading, out);
  if (n <= 0) return n;
  return SmoothPath(out, n, startX, startY, heading);
}
