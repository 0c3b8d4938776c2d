// Writes scene-camera bodies (what follows the 'CAMR' tag in scene and layout files) for tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct CameraBody {
  std::uint16_t count = 20;  // fields written: the first `count` of the 20, as a file would hold
  float ambient[3] = {0.5f, 0.5f, 0.5f};
  float position[3] = {0, 0, 500};
  float elevAzimRoll[3] = {0, 0, 0};
  float offset[3] = {0, 0, 0};
  float fovy = 0.6108652f;
  float nearPlane = 10.0f;
  float farPlane = 10000.0f;
  std::uint16_t unused16 = 800;
  std::uint16_t unused17 = 0;
  std::int16_t gridSpacing = 50;
  std::int16_t gridSize = 64;
  std::vector<std::uint8_t> cells;  // gridSize * gridSize bytes written when field 20 is; zeros if short
};

// The body's bytes, little-endian, the stored count first. Only min(count, 20) fields are written.
std::vector<std::uint8_t> CameraBodyBytes(const CameraBody& body);
void WriteCameraBody(std::FILE* file, const CameraBody& body);
