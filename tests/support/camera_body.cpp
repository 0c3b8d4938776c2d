/*
 * Serialises a CameraBody into a byte vector field by field, so the layout depends neither on
 * struct padding nor on the host's byte order. The stored count goes out unclamped, while the
 * fields after it stop at that count or at 20, whichever is less.
 */
#include "support/camera_body.h"

#include <cstring>

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Copies the float's bits into an integer first, since shifts need one; 1.0f (0x3F800000) comes
// out as 00 00 80 3F.
void PutF32(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> CameraBodyBytes(const CameraBody& body) {
  std::vector<std::uint8_t> out;
  PutU16(out, body.count);
  const float floats[15] = {body.ambient[0],      body.ambient[1],      body.ambient[2],      body.position[0],
                            body.position[1],     body.position[2],     body.elevAzimRoll[0], body.elevAzimRoll[1],
                            body.elevAzimRoll[2], body.offset[0],       body.offset[1],       body.offset[2],
                            body.fovy,            body.nearPlane,       body.farPlane};
  // A count of 13 ends after fovy: 2 + 13 * 4 = 54 bytes.
  int fields = body.count < 20 ? body.count : 20;
  int field = 0;
  for (float f : floats) {
    if (field == fields) return out;
    PutF32(out, f);
    ++field;
  }
  const std::uint16_t shorts[4] = {body.unused16, body.unused17, static_cast<std::uint16_t>(body.gridSpacing),
                                   static_cast<std::uint16_t>(body.gridSize)};
  for (std::uint16_t s : shorts) {
    if (field == fields) return out;
    PutU16(out, s);
    ++field;
  }
  // Reached with 19 fields written; the cells are field 20.
  if (field == fields) return out;
  long n = body.gridSize;
  std::size_t bytes = static_cast<std::size_t>(n * n);
  // Short cells are padded and long ones cut, so the default grid is 64 * 64 = 4096 bytes.
  for (std::size_t k = 0; k < bytes; ++k) out.push_back(k < body.cells.size() ? body.cells[k] : 0);
  return out;
}

void WriteCameraBody(std::FILE* file, const CameraBody& body) {
  std::vector<std::uint8_t> bytes = CameraBodyBytes(body);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
}
