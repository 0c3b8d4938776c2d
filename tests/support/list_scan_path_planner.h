// The path search as it was before its open list became a heap: every step scans the whole open
// list for the least f, and the smoothing samples curves through PathPlanner::PointOnCurve. Kept
// as the reference that the planner's results are compared with, and as its benchmark peer.
#pragma once

#include <cstdint>
#include <vector>

#include "characters/path_planner.h"

class ListScanPathPlanner {
 public:
  // Searches on `planner`'s grid, with its settings and curves; its allowRestricted is set by
  // every FindPath, as the planner's own FindPath does.
  explicit ListScanPathPlanner(PathPlanner& planner);

  std::int32_t FindPath(double startX, double startY, double goalX, double goalY, double heading, PathPoint* out,
                        std::uint32_t allowRestricted);

 private:
  struct Node {
    std::uint32_t g : 24;
    std::uint32_t open : 1;
    std::uint32_t f : 24;
    std::uint8_t parentX, parentY;
    std::uint8_t prevX, prevY;
    std::uint8_t nextX, nextY;
  };
  static constexpr int kWindow = PathPlanner::kWindow;

  Node& At(int x, int y) { return nodes_[x * kWindow + y]; }
  int Distance(int dx, int dy) const;
  void Append(int x, int y);
  void Unlink(int x, int y);
  int Search(int sx, int sy, int gx, int gy);
  int Extract(int sx, int sy, int gx, int gy, double startX, double startY, double heading, PathPoint* out);
  int SmoothPath(PathPoint* points, int n, double startX, double startY, double heading);
  bool IsCurveClear(const Curve& curve) const;

  PathPlanner& planner_;
  std::vector<Node> nodes_;
  std::vector<std::uint8_t> visited_;
  int offsetX_ = 0, offsetY_ = 0;
  int headX_ = 255, headY_ = 255, tailX_ = 255, tailY_ = 255;
};
