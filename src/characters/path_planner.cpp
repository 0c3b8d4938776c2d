#include "characters/path_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "scene/location.h"
#include "scene/scene.h"

PathPlanner* ThePathPlanner = nullptr;

namespace {

constexpr int kNone = 255;  // no window cell
constexpr int kStraightCost = 128;
constexpr int kDiagonalCost = 181;

// Toward zero; a coordinate that is no number or lies far off the grid becomes an off-grid cell.
int Truncate(double value) { return value > -1000 && value < 1000 ? static_cast<int>(value) : -1000; }

}  // namespace

PathPlanner::PathPlanner()
    : nodes(kWindow * kWindow), visited(kWindow * kWindow), distance(kWindow * kWindow) {
  std::memset(&grid, 0, sizeof grid);
  ThePathPlanner = this;
}

PathPlanner::~PathPlanner() {
  if (ThePathPlanner == this) ThePathPlanner = nullptr;
}

void PathPlanner::Init() {
  std::memset(&grid, 0, sizeof grid);
  curveRadius = 0.1;
  clearance = 0.1;
  samplingStep = 0.2;
  moveCount = 8;
  for (int i = 0; i < kWindow; ++i)
    for (int j = 0; j < kWindow; ++j)
      distance[i * kWindow + j] = static_cast<std::int32_t>(std::sqrt(static_cast<double>(i * i + j * j)) * 128.0);
  const Move order[8] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  std::memcpy(moves, order, sizeof moves);
}

void PathPlanner::CopyWalkGrid() {
  if (!TheCurrentScene) return;
  std::memcpy(grid.cells, TheCurrentScene->camera.grid.cells, sizeof grid.cells);
}

void PathPlanner::SetCell(short x, short y, std::uint8_t value) {
  if (x < 0 || x >= kWalkGridSize || y < 0 || y >= kWalkGridSize) return;
  grid.At(x, y) = value;
}

int PathPlanner::IsBlocked(int x, int y) const {
  if (x < 0 || x >= kWalkGridSize || y < 0 || y >= kWalkGridSize) return 1;
  const std::uint8_t cell = grid.At(x, y);
  if (cell == kCellBlocked) return 1;
  if (cell == kCellRestricted && !allowRestricted) return 1;
  return 0;
}

void PathPlanner::Append(int x, int y) {
  Node& node = At(x, y);
  node.prevX = static_cast<std::uint8_t>(tailX);
  node.prevY = static_cast<std::uint8_t>(tailY);
  node.nextX = node.nextY = kNone;
  if (tailX == kNone) {
    headX = x;
    headY = y;
  } else {
    Node& tail = At(tailX, tailY);
    tail.nextX = static_cast<std::uint8_t>(x);
    tail.nextY = static_cast<std::uint8_t>(y);
  }
  tailX = x;
  tailY = y;
}

void PathPlanner::Unlink(int x, int y) {
  Node& node = At(x, y);
  if (node.prevX == kNone) {
    headX = node.nextX;
    headY = node.nextY;
  } else {
    Node& prev = At(node.prevX, node.prevY);
    prev.nextX = node.nextX;
    prev.nextY = node.nextY;
  }
  if (node.nextX == kNone) {
    tailX = node.prevX;
    tailY = node.prevY;
  } else {
    Node& next = At(node.nextX, node.nextY);
    next.prevX = node.prevX;
    next.prevY = node.prevY;
  }
  node.prevX = node.prevY = node.nextX = node.nextY = kNone;
}

int PathPlanner::Search(int sx, int sy, int gx, int gy) {
  std::memset(visited.data(), 0, visited.size());
  headX = headY = tailX = tailY = kNone;
  Node& start = At(sx, sy);
  start.g = 0;
  start.f = static_cast<std::uint32_t>(Distance(std::abs(gx - sx), std::abs(gy - sy)));
  start.parentX = start.parentY = kNone;
  start.open = 1;
  visited[sx * kWindow + sy] = 1;
  Append(sx, sy);

  while (headX != kNone) {
    // The least f; among equal f the node nearest the head, which entered the list first.
    int bestX = headX, bestY = headY;
    std::uint32_t bestF = At(bestX, bestY).f;
    for (int x = At(bestX, bestY).nextX, y = At(bestX, bestY).nextY; x != kNone;) {
      const Node& node = At(x, y);
      if (node.f < bestF) {
        bestF = node.f;
        bestX = x;
        bestY = y;
      }
      const int nx = node.nextX, ny = node.nextY;
      x = nx;
      y = ny;
    }
    if (bestX == gx && bestY == gy) return 1;
    Unlink(bestX, bestY);
    Node& current = At(bestX, bestY);
    current.open = 0;
    const std::uint32_t g = current.g;

    for (int m = 0; m < moveCount; ++m) {
      const int nx = bestX + moves[m].dx, ny = bestY + moves[m].dy;
      if (nx < 0 || nx >= kWindow || ny < 0 || ny >= kWindow) continue;
      if (IsBlocked(nx - offsetX, ny - offsetY)) continue;
      if (nx == sx && ny == sy) continue;
      // Diagonal steps pass between two blocked cells that meet at a corner.
      const std::uint32_t cost = g + (m < 4 ? kStraightCost : kDiagonalCost);
      Node& neighbour = At(nx, ny);
      const bool wasVisited = visited[nx * kWindow + ny] != 0;
      if (wasVisited && neighbour.g <= cost) continue;
      visited[nx * kWindow + ny] = 1;
      neighbour.parentX = static_cast<std::uint8_t>(bestX);
      neighbour.parentY = static_cast<std::uint8_t>(bestY);
      neighbour.g = cost;
      neighbour.f = cost + static_cast<std::uint32_t>(Distance(std::abs(nx - gx), std::abs(ny - gy)));
      if (!wasVisited || !neighbour.open) {
        neighbour.open = 1;
        Append(nx, ny);
      }
    }
  }
  return kPathUnreachable;
}

int PathPlanner::Extract(int sx, int sy, int gx, int gy, double startX, double startY, double heading,
                         PathPoint* out) {
  int n = 0;
  int x = gx, y = gy;
  while (!(x == sx && y == sy)) {
    if (n + 1 >= kPathPointRoom) return kPathTooLong;
    out[n].x = x - offsetX + 0.5;
    out[n].y = y - offsetY + 0.5;
    out[n].heading = -1;
    ++n;
    const Node& node = At(x, y);
    x = node.parentX;
    y = node.parentY;
  }
  out[n].x = startX;
  out[n].y = startY;
  out[n].heading = heading;
  return n;
}

std::int32_t PathPlanner::FindPath(double startX, double startY, double goalX, double goalY, double heading,
                                   PathPoint* out, std::uint32_t allow) {
  allowRestricted = static_cast<std::int32_t>(allow);
  const int sx = Truncate(startX), sy = Truncate(startY);
  const int gx = Truncate(goalX), gy = Truncate(goalY);
  if (IsBlocked(gx, gy)) return kPathNone;
  if (IsBlocked(sx, sy)) return kPathNone;

  const int spanX = std::abs(gx - sx), spanY = std::abs(gy - sy);
  if (spanX > 128 || spanY > 128) return kPathTooFar;
  offsetX = 96 - (std::min(sx, gx) + spanX / 2);
  offsetY = 96 - (std::min(sy, gy) + spanY / 2);

  const int wsx = sx + offsetX, wsy = sy + offsetY;
  const int wgx = gx + offsetX, wgy = gy + offsetY;
  const int found = Search(wsx, wsy, wgx, wgy);
  if (found <= 0) return found;
  const int n = Extract(wsx, wsy, wgx, wgy, startX, startY, heading, out);
  if (n <= 0) return n;
  return SmoothPath(out, n, startX, startY, heading);
}
