// A scene's fixed camera, its ambient light and its walk grid, with the conversions between grid
// cells, ground points and window pixels.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/granny/camera.h"
#include "scene/walk_grid.h"

class SceneCamera {
 public:
  SceneCamera();
  virtual ~SceneCamera() = default;

  // Reads a 'CAMR' body; the file stands just after the chunk tag. Missing fields keep their
  // defaults; the matrices are built in every case.
  void Load(std::FILE* file);

  // Called with 1 when the scene is entered and 0 when it is left. The first activation marks the
  // off-screen cells, or re-applies a remembered conversion.
  void SetActive(int on);

  void CellToWorld(short x, short z, float* wx, float* wz) const;
  // 65535 on each axis whose coordinate lies outside the grid; a border goes to the higher cell.
  void WorldToCell(float wx, float wz, std::uint16_t* x, std::uint16_t* z) const;
  // The ground point under a window pixel (rows counting down from the top); wy is always 0.
  void ScreenToGround(short x, short y, float* wx, float* wy, float* wz) const;
  int ScreenToCell(short x, short y, std::uint16_t* cx, std::uint16_t* cz, int mustBeFree) const;
  int IsCellFree(short x, short z) const;
  int IsCellRestrictedAt(float wx, float wz) const;

  // Frees the restricted cells (the off-screen ones become restricted again); with remember, the
  // game state keeps the conversion for later loads of this scene.
  void Convert(int remember);
  // Every cell whose centre projects off the 800 x 600 window becomes restricted.
  void MarkRestricted();

  granny_camera camera;
  float ambient[3];
  int active;
  int firstActivation;
  std::uint16_t unused16;  // two values the scene files carry and nothing reads
  std::uint16_t unused17;
  std::int16_t gridSpacing;  // world units per cell side
  WalkGrid grid;

 private:
  // Ground point under a window pixel; false when the picking line runs parallel to the ground.
  bool GroundUnder(short x, short y, float* wx, float* wz) const;
  // The game-state tag "convert <scene file name>" of the current scene; false without a scene.
  bool ConversionTag(char* out, std::size_t size) const;
  bool ConversionRemembered() const;
  void RememberConversion() const;
};

// The device's ambient light for an ambient of 0 to 1 a component: each times 255, kept to its
// low byte, alpha 255. A component a damaged file puts out of range (or NaN) gives 0.
std::uint32_t AmbientColour(const float (&ambient)[3]);
