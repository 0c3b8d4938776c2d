// The walk grid: 64 x 64 one-byte cells over the ground plane, centred on the world origin.
#pragma once

#include <cstdint>

constexpr int kWalkGridSize = 64;
constexpr std::uint16_t kOffGrid = 65535;  // a coordinate outside the grid

enum WalkCell : std::uint8_t {
  kCellFree = 0,
  kCellBlocked = 1,
  kCellRestricted = 2,  // walkable only by walks that allow it
};

// Cell (x, z) is byte 64 x + z; x and z in 0..63.
struct WalkGrid {
  std::uint8_t cells[kWalkGridSize * kWalkGridSize];

  std::uint8_t& At(int x, int z) { return cells[x * kWalkGridSize + z]; }
  std::uint8_t At(int x, int z) const { return cells[x * kWalkGridSize + z]; }
};
static_assert(sizeof(WalkGrid) == 4096);
