// The grid path planner shared by every walking character: an A* search with eight moves over its
// own copy of the current scene's walk grid, the extraction of the cells from the goal back to the
// start, and the smoothing that keeps only the cells where the walker must change course.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/walk_grid.h"

// A point in cell units (a cell's centre at index + 0.5), with a heading in radians from +x toward
// +y; -1 means no heading.
struct PathPoint {
  double x = 0;
  double y = 0;
  double heading = -1;
};

// Every caller's point array holds this many records: extraction writes up to 127 path points and
// the start record before the smoothing reduces them.
constexpr int kPathPointRoom = 128;

// FindPath's codes of 0 and below.
constexpr int kPathNone = 0;           // goal or start blocked, or both in one cell
constexpr int kPathUnreachable = -1;   // the open list ran empty
constexpr int kPathTooFar = -2;        // more than 128 cells apart on an axis
constexpr int kPathTooLong = -5;       // 128 or more cells besides the start

// One piece of a turn-then-straight curve.
struct CurvePiece {
  std::uint8_t arc = 0;  // 1 arc, 0 straight
  double centreX = 0;
  double centreY = 0;
  std::uint8_t clockwise = 0;  // the arc turns toward decreasing heading
  double startX = 0;           // where a straight piece begins
  double startY = 0;
  double angle = 0;  // arc: direction from the centre to its start; straight: its heading
  double sweep = 0;
  double length = 0;
};

// A circular arc tangent to the current heading, then the straight line leaving it toward the target.
struct Curve {
  CurvePiece arc;
  CurvePiece straight;
  double Length() const { return arc.length + straight.length; }
};

class PathPlanner {
 public:
  static constexpr int kWindow = 192;  // side of the search window, in cells

  PathPlanner();
  PathPlanner(const PathPlanner&) = delete;
  PathPlanner& operator=(const PathPlanner&) = delete;
  virtual ~PathPlanner();

  void Init();
  // The current scene's walk grid, byte for byte; without a current scene the grid is kept.
  void CopyWalkGrid();
  // Cells outside 0..63 are ignored.
  void SetCell(short x, short y, std::uint8_t value);
  int IsBlocked(int x, int y) const {
    if (x < 0 || x >= kWalkGridSize || y < 0 || y >= kWalkGridSize) return 1;
    return CellBlocks(grid.At(x, y));
  }
  // Whether a cell holding this value blocks the current request.
  int CellBlocks(std::uint8_t cell) const {
    return cell == kCellBlocked || (cell == kCellRestricted && !allowRestricted) ? 1 : 0;
  }

  // Start and goal are cells given as numbers (fractions are kept in the start record); out has room
  // for kPathPointRoom records. Returns the number of points written, goal first, or a code of 0 or
  // below.
  std::int32_t FindPath(double startX, double startY, double goalX, double goalY, double heading, PathPoint* out,
                        std::uint32_t allowRestricted);

  // Keeps only the points where the walker must change course; points[0..n-1] goal first.
  int SmoothPath(PathPoint* points, int n, double startX, double startY, double heading);
  // False when the target lies inside the turning circle.
  bool TurnToPoint(const PathPoint& anchor, const PathPoint& target, bool clockwise, Curve* curve) const;
  // The shorter of the two curves; the clockwise one wins a tie.
  void ShortestTurnToPoint(const PathPoint& anchor, const PathPoint& target, Curve* curve) const;
  void PointOnCurve(const Curve& curve, double s, PathPoint* point) const;
  bool IsCurveClear(const Curve& curve) const;

  WalkGrid grid;
  double curveRadius = 0;
  double clearance = 0;
  double samplingStep = 0;
  std::int32_t moveCount = 0;
  std::int32_t allowRestricted = 0;

 private:
  // The search runs on the grid with a border of blocked cells (kSide x kSide cells, cell
  // (x, y) at (x + 1) * kSide + y + 1): the window always holds the whole grid and a cell more
  // on every side, and the cells beyond the grid are blocked, so no step ever reaches further.
  static constexpr int kSide = kWalkGridSize + 2;
  static constexpr std::uint16_t kNoCell = 0xFFFF;

  // A search node. The open list is a binary heap ordered by f and then by the order of entering
  // the list, which is the linked list's order of the tie rule: a node whose f drops while open
  // keeps its entry number, as it would keep its place in the list.
  struct Node {
    std::uint32_t g : 24;
    std::uint32_t open : 1;
    std::uint32_t f : 24;
    std::uint16_t parent;  // kNoCell for none
    std::uint16_t heapIndex;
    std::uint32_t entry;
  };
  struct HeapEntry {
    std::uint64_t key;  // f above the entry number
    std::uint32_t cell;
  };
  struct Move {
    int dx;
    int dy;
  };

  int Distance(int dx, int dy) const { return distance[dx * kWindow + dy]; }
  void Open(int cell);
  void SiftUp(int index, HeapEntry entry);
  void PopFirst();
  // Runs the search between bordered cells; 1 when the goal was taken from the open list, else a code.
  int Search(int start, int goal);
  int Extract(int start, int goal, double startX, double startY, double heading, PathPoint* out);

  std::vector<Node> nodes;
  std::vector<std::uint8_t> visited;
  std::vector<std::uint8_t> blocked;  // the request's view of the bordered grid
  std::vector<std::int32_t> distance;
  std::vector<HeapEntry> heap;
  int heapSize = 0;
  std::uint32_t entries = 0;
  int moveStep[8] = {};  // the moves between bordered cells
  Move moves[8] = {};
};

extern PathPlanner* ThePathPlanner;
