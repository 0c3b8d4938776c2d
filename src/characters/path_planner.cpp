/*
 * Finds a route over the walk grid with an A* search and reduces it to the points where the walker
 * turns. FindPath checks both ends, Search leaves a parent in each node it reaches, Extract
 * follows the parents back from the goal, and SmoothPath thins the result. Init must run before
 * the first request, as it fills the moves and the distance table. The nodes, the heap and the
 * restriction flag are shared by all requests, so one must finish before the next begins.
 */
#include "characters/path_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "scene/location.h"
#include "scene/scene.h"

PathPlanner* ThePathPlanner = nullptr;

namespace {

// Costs are in 1/128 of a cell: a diagonal is 128 times the root of 2, about 181.02, cut to 181.
// The distance table uses the same scale.
constexpr int kStraightCost = 128;
constexpr int kDiagonalCost = 181;

// Toward zero; a coordinate that is no number or lies far off the grid becomes an off-grid cell.
int Truncate(double value) { return value > -1000 && value < 1000 ? static_cast<int>(value) : -1000; }

}  // namespace

PathPlanner::PathPlanner()
    : nodes(kSide * kSide), visited(kSide * kSide), blocked(kSide * kSide), distance(kWindow * kWindow),
      heap(kSide * kSide) {
  std::memset(&grid, 0, sizeof grid);
  std::fill(blocked.begin(), blocked.end(), 1);
  ThePathPlanner = this;
}

PathPlanner::~PathPlanner() {
  // A planner created later has taken over the global, which then must not be cleared.
  if (ThePathPlanner == this) ThePathPlanner = nullptr;
}

void PathPlanner::Init() {
  std::memset(&grid, 0, sizeof grid);
  curveRadius = 0.1;
  clearance = 0.1;
  samplingStep = 0.2;
  moveCount = 8;
  // Straight-line distances by cell offset, in the units of the step costs: offset (3, 4) gives 5
  // * 128 = 640.
  for (int i = 0; i < kWindow; ++i)
    for (int j = 0; j < kWindow; ++j)
      distance[i * kWindow + j] = static_cast<std::int32_t>(std::sqrt(static_cast<double>(i * i + j * j)) * 128.0);
  // The four straight moves must come first, because Search charges the straight cost for indexes
  // below 4.
  const Move order[8] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  std::memcpy(moves, order, sizeof moves);
  // With a side of 66, the move (1, -1) becomes a step of 66 - 1 = 65 in the flat arrays.
  for (int m = 0; m < 8; ++m) moveStep[m] = moves[m].dx * kSide + moves[m].dy;
}

void PathPlanner::CopyWalkGrid() {
  if (!TheCurrentScene) return;
  // Overwrites every cell, so changes made through SetCell have to follow the copy.
  std::memcpy(grid.cells, TheCurrentScene->camera.grid.cells, sizeof grid.cells);
}

void PathPlanner::SetCell(short x, short y, std::uint8_t value) {
  if (x < 0 || x >= kWalkGridSize || y < 0 || y >= kWalkGridSize) return;
  grid.At(x, y) = value;
}

// Moves larger parents down until the entry fits, starting at a new slot or at the entry's present
// one. Each node moved has its heapIndex updated, since Search uses it to find an open node whose
// cost drops.
void PathPlanner::SiftUp(int index, HeapEntry entry) {
  while (index > 0) {
    const int parent = (index - 1) / 2;
    if (heap[parent].key <= entry.key) break;
    heap[index] = heap[parent];
    nodes[heap[index].cell].heapIndex = static_cast<std::uint16_t>(index);
    index = parent;
  }
  heap[index] = entry;
  nodes[entry.cell].heapIndex = static_cast<std::uint16_t>(index);
}

void PathPlanner::Open(int cell) {
  Node& node = nodes[cell];
  node.open = 1;
  node.entry = entries++;
  // With f in the upper half and the entry number in the lower, one comparison orders by f and
  // then by arrival: f 256 with entry 3 comes before f 256 with entry 5.
  SiftUp(heapSize++, {(std::uint64_t{node.f} << 32) | node.entry, static_cast<std::uint32_t>(cell)});
}

void PathPlanner::PopFirst() {
  // The last entry refills the gap at the top: smaller children move up until it fits. If it was
  // the only entry, the heap is now empty and nothing is written back.
  const HeapEntry last = heap[--heapSize];
  int index = 0;
  for (;;) {
    int child = 2 * index + 1;
    if (child >= heapSize) break;
    if (child + 1 < heapSize && heap[child + 1].key < heap[child].key) ++child;
    if (last.key <= heap[child].key) break;
    heap[index] = heap[child];
    nodes[heap[index].cell].heapIndex = static_cast<std::uint16_t>(index);
    index = child;
  }
  if (heapSize > 0) {
    heap[index] = last;
    nodes[last.cell].heapIndex = static_cast<std::uint16_t>(index);
  }
}

int PathPlanner::Search(int start, int goal) {
  // The border stays blocked from construction; the grid's cells are taken as this request sees them.
  const std::uint8_t restricted = allowRestricted ? 0 : 1;
  // Applies the rule of CellBlocks to the whole grid beforehand, so the search tests a single byte
  // per neighbour.
  for (int x = 0; x < kWalkGridSize; ++x) {
    const std::uint8_t* row = &grid.cells[x * kWalkGridSize];
    std::uint8_t* to = &blocked[(x + 1) * kSide + 1];
    for (int y = 0; y < kWalkGridSize; ++y)
      to[y] = static_cast<std::uint8_t>((row[y] == kCellBlocked) | ((row[y] == kCellRestricted) & restricted));
  }
  // The nodes keep values from the previous request; clearing these marks is what makes them count
  // as unused.
  std::memset(visited.data(), 0, visited.size());
  heapSize = 0;
  entries = 0;
  const int gx = goal / kSide, gy = goal % kSide;
  Node& first = nodes[start];
  first.g = 0;
  first.f = static_cast<std::uint32_t>(Distance(std::abs(gx - start / kSide), std::abs(gy - start % kSide)));
  first.parent = kNoCell;
  visited[start] = 1;
  Open(start);

  while (heapSize > 0) {
    // The least f; among equal f the node that entered the open list first.
    const int best = static_cast<int>(heap[0].cell);
    // Tested when the goal leaves the heap, not when it is first reached, so a cheaper route found
    // in between can still replace its parent.
    if (best == goal) return 1;
    PopFirst();
    Node& current = nodes[best];
    current.open = 0;
    const std::uint32_t g = current.g;
    const int bx = best / kSide, by = best % kSide;

    for (int m = 0; m < moveCount; ++m) {
      const int cell = best + moveStep[m];
      // The blocked border also keeps the index inside the arrays. The start is never entered
      // again, so the chain of parents ends there.
      if (blocked[cell] || cell == start) continue;
      // Diagonal steps pass between two blocked cells that meet at a corner.
      const std::uint32_t cost = g + (m < 4 ? kStraightCost : kDiagonalCost);
      Node& neighbour = nodes[cell];
      const bool wasVisited = visited[cell] != 0;
      // Only a strictly cheaper route replaces an earlier one, even for a node already taken from
      // the heap, which then opens again.
      if (wasVisited && neighbour.g <= cost) continue;
      visited[cell] = 1;
      neighbour.parent = static_cast<std::uint16_t>(best);
      neighbour.g = cost;
      neighbour.f = cost + static_cast<std::uint32_t>(Distance(std::abs(bx + moves[m].dx - gx), std::abs(by + moves[m].dy - gy)));
      // Used only for a node still open, which keeps its entry number and so its rank among equal
      // f. Open builds its own entry with a new number.
      const HeapEntry entry{(std::uint64_t{neighbour.f} << 32) | neighbour.entry, static_cast<std::uint32_t>(cell)};
      if (!wasVisited || !neighbour.open)
        Open(cell);
      else  // still open, with a smaller f
        SiftUp(neighbour.heapIndex, entry);
    }
  }
  return kPathUnreachable;
}

int PathPlanner::Extract(int start, int goal, double startX, double startY, double heading, PathPoint* out) {
  int n = 0;
  for (int cell = goal; cell != start; cell = nodes[cell].parent) {
    // Keeps the last record free for the start: 127 points fit, a further one ends with the code.
    if (n + 1 >= kPathPointRoom) return kPathTooLong;
    // Undoes the border offset and takes the cell's centre: index 732 is 11 * 66 + 6, giving x
    // 10.5 and y 5.5.
    out[n].x = cell / kSide - 1 + 0.5;
    out[n].y = cell % kSide - 1 + 0.5;
    out[n].heading = -1;
    ++n;
  }
  // The exact start position follows the points but is not counted in the result. With start and
  // goal in one cell the count is 0, which equals kPathNone.
  out[n].x = startX;
  out[n].y = startY;
  out[n].heading = heading;
  return n;
}

std::int32_t PathPlanner::FindPath(double startX, double startY, double goalX, double goalY, double heading,
                                   PathPoint* out, std::uint32_t allow) {
  // Must be set before the checks below, since IsBlocked reads it for restricted cells.
  allowRestricted = static_cast<std::int32_t>(allow);
  const int sx = Truncate(startX), sy = Truncate(startY);
  const int gx = Truncate(goalX), gy = Truncate(goalY);
  if (IsBlocked(gx, gy)) return kPathNone;
  if (IsBlocked(sx, sy)) return kPathNone;
  // Both lie on the grid, so they are never more than 128 cells apart and the search window
  // around them holds the whole grid.
  const int start = (sx + 1) * kSide + sy + 1, goal = (gx + 1) * kSide + gy + 1;
  const int found = Search(start, goal);
  if (found <= 0) return found;
  const int n = Extract(start, goal, startX, startY, heading, out);
  if (n <= 0) return n;
  return SmoothPath(out, n, startX, startY, heading);
}
