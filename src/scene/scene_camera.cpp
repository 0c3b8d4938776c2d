/*
 * Holds one scene's camera and walk grid and converts between cells, points on the ground plane y
 * = 0 and pixels of the 800 x 600 window. LowX and HighZ fix where the cells lie. Load fills the
 * camera from the scene file; the first SetActive(1) then projects each cell centre and restricts
 * those off screen, so the matrices must be current by then. A conversion is remembered in
 * TheGameState under the name of TheCurrentScene, not of the scene that owns this camera.
 */
#include "scene/scene_camera.h"

#include <cmath>

#include "platform/names.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "state/game_state.h"

namespace {

constexpr float kWindowWidth = 800.0f;
constexpr float kWindowHeight = 600.0f;
// Fifteen floats, the two unused words, the spacing, the grid size, and the cells as one field.
constexpr int kBodyFields = 20;

// Cell bounds on each axis, in whole world units (computed wider than the 16-bit originals so a
// damaged spacing cannot wrap).
int LowX(int i, int s) { return (i - 32) * s; }
// Rows grow as z falls: with a spacing of 50, row 32 covers z 0 down to -50, while column 32
// covers x 0 up to 50.
int HighZ(int i, int s) { return (32 - i) * s; }

}  // namespace

SceneCamera::SceneCamera()
    : ambient{0.5f, 0.5f, 0.5f}, active(0), firstActivation(1), unused16(800), unused17(0), gridSpacing(50), grid{} {
  GrannyInitializeDefaultCamera(&camera);
  camera.FOVY = 0.6108652f;
  camera.NearClipPlane = 10.0f;
  camera.FarClipPlane = 10000.0f;
  camera.Position[0] = 0.0f;
  camera.Position[1] = 0.0f;
  camera.Position[2] = 500.0f;
  GrannyBuildCameraMatrices(&camera);
}

// The stored count says how many fields to read, and the first failed read ends the reading. A
// count of 17 stops after unused17, so gridSpacing keeps its default of 50 and the grid stays as
// it was.
void SceneCamera::Load(std::FILE* file) {
  std::uint16_t count = 0;
  if (ReadU16(file, &count)) {
    float* floats[15] = {&ambient[0],         &ambient[1],         &ambient[2],         &camera.Position[0],
                         &camera.Position[1], &camera.Position[2], &camera.ElevAzimRoll[0],
                         &camera.ElevAzimRoll[1], &camera.ElevAzimRoll[2], &camera.Offset[0],
                         &camera.Offset[1],   &camera.Offset[2],   &camera.FOVY,        &camera.NearClipPlane,
                         &camera.FarClipPlane};
    int limit = count < kBodyFields ? count : kBodyFields;
    int read = 0;
    bool ok = true;
    for (float* f : floats) {
      if (read == limit || !(ok = ReadF32(file, f))) break;
      ++read;
    }
    if (ok && read < limit) ok = ReadU16(file, &unused16) && ++read;
    if (ok && read < limit) ok = ReadU16(file, &unused17) && ++read;
    if (ok && read < limit) ok = ReadI16(file, &gridSpacing) && ++read;
    std::int16_t size = 0;
    if (ok && read < limit) ok = ReadI16(file, &size) && ++read;
    if (ok && read < limit) {
      int n = size;
      long bytes = static_cast<long>(n) * n;
      if (n >= 0 && n <= kWalkGridSize) {
        // File byte k becomes grid byte k; a short read keeps what arrived.
        std::fread(grid.cells, 1, static_cast<std::size_t>(bytes), file);
      } else {
        // A size the grid cannot hold is stepped over, so that the next chunk's tag follows; the
        // square is positive for a negative size too.
        std::fseek(file, bytes, SEEK_CUR);
      }
    }
  }
  GrannyBuildCameraMatrices(&camera);
}

void SceneCamera::SetActive(int on) {
  active = on;
  if (!on) return;
  GrannySetCameraAspectRatios(&camera, 1.33f, 800, 600, 800, 600);
  GrannyBuildCameraMatrices(&camera);
  if (firstActivation) {
    if (ConversionRemembered()) {
      Convert(0);
    } else {
      MarkRestricted();
    }
    firstActivation = 0;
  }
}

// Gives the cell's centre: with a spacing of 50, cell (32, 32) is at x 25, z -25.
void SceneCamera::CellToWorld(short x, short z, float* wx, float* wz) const {
  int s = gridSpacing;
  int h = s / 2;
  *wx = static_cast<float>(LowX(x, s) + h);
  *wz = static_cast<float>(HighZ(z, s) - h);
}

void SceneCamera::WorldToCell(float wx, float wz, std::uint16_t* x, std::uint16_t* z) const {
  int s = gridSpacing;
  *x = kOffGrid;
  *z = kOffGrid;
  // Both bounds are inclusive and the later match wins: at spacing 50, x 50 fits columns 32 and 33
  // and gives 33. An axis without a match stays kOffGrid on its own, so callers test both.
  for (int i = 0; i < kWalkGridSize; ++i) {
    if (static_cast<float>(LowX(i, s)) <= wx && wx <= static_cast<float>(LowX(i, s) + s)) *x = static_cast<std::uint16_t>(i);
    if (static_cast<float>(HighZ(i, s) - s) <= wz && wz <= static_cast<float>(HighZ(i, s))) *z = static_cast<std::uint16_t>(i);
  }
}

bool SceneCamera::GroundUnder(short x, short y, float* wx, float* wz) const {
  float origin[3], direction[3];
  GrannyGetPickingRay(&camera, kWindowWidth, kWindowHeight, x, 599.0f - y, origin, direction);
  // The whole line counts: a ray pointing up meets the ground behind the camera.
  if (direction[1] == 0.0f) {
    *wx = origin[0];
    *wz = origin[2];
    return false;
  }
  // Solves origin + t * direction for height 0: from height 100 with a direction of -0.5 in y, t
  // is 200.
  float t = -origin[1] / direction[1];
  *wx = origin[0] + t * direction[0];
  *wz = origin[2] + t * direction[2];
  return std::isfinite(*wx) && std::isfinite(*wz);
}

void SceneCamera::ScreenToGround(short x, short y, float* wx, float* wy, float* wz) const {
  GroundUnder(x, y, wx, wz);
  *wy = 0.0f;
}

int SceneCamera::ScreenToCell(short x, short y, std::uint16_t* cx, std::uint16_t* cz, int mustBeFree) const {
  *cx = kOffGrid;
  *cz = kOffGrid;
  float wx, wz;
  if (!GroundUnder(x, y, &wx, &wz)) return 0;
  // Whole units, truncated toward zero, before the comparison with the cell bounds.
  double tx = std::trunc(static_cast<double>(wx));
  double tz = std::trunc(static_cast<double>(wz));
  int s = gridSpacing;
  // Truncation moves x -0.5 to 0, which gives column 32 here where WorldToCell gives 31.
  for (int i = 0; i < kWalkGridSize; ++i) {
    if (LowX(i, s) <= tx && tx <= LowX(i, s) + s) *cx = static_cast<std::uint16_t>(i);
    if (HighZ(i, s) - s <= tz && tz <= HighZ(i, s)) *cz = static_cast<std::uint16_t>(i);
  }
  if (*cx == kOffGrid || *cz == kOffGrid) return 0;
  if (mustBeFree && grid.At(*cx, *cz) != kCellFree) return 0;
  return 1;
}

int SceneCamera::IsCellFree(short x, short z) const {
  if (static_cast<std::uint16_t>(x) == kOffGrid || static_cast<std::uint16_t>(z) == kOffGrid) return 0;
  // Callers pass grid cells; anything else is not a free cell.
  if (x < 0 || x >= kWalkGridSize || z < 0 || z >= kWalkGridSize) return 0;
  return grid.At(x, z) == kCellFree ? 1 : 0;
}

int SceneCamera::IsCellRestrictedAt(float wx, float wz) const {
  std::uint16_t x, z;
  WorldToCell(wx, wz, &x, &z);
  if (x == kOffGrid || z == kOffGrid) return 0;
  return grid.At(x, z) == kCellRestricted ? 1 : 0;
}

// The restricted cells are freed first because MarkRestricted only adds: it never frees a cell.
void SceneCamera::Convert(int remember) {
  for (std::uint8_t& cell : grid.cells) {
    if (cell == kCellRestricted) cell = kCellFree;
  }
  MarkRestricted();
  if (remember) {
    RememberConversion();
    firstActivation = 1;
  }
}

void SceneCamera::MarkRestricted() {
  for (int x = 0; x < kWalkGridSize; ++x) {
    for (int z = 0; z < kWalkGridSize; ++z) {
      float point[3] = {0.0f, 0.0f, 0.0f};
      CellToWorld(static_cast<short>(x), static_cast<short>(z), &point[0], &point[2]);
      float window[3];
      GrannyWorldSpaceToWindowSpace(&camera, kWindowWidth, kWindowHeight, point, window);
      // Turns the row round to count from the top: window heights 599 and 0 give rows 0 and 599.
      // The limits 800 and 600 themselves still count as on screen.
      float row = 599.0f - window[1];
      if (window[0] < 0 || window[0] > kWindowWidth || row < 0 || row > kWindowHeight) {
        grid.At(x, z) = kCellRestricted;
      }
    }
  }
}

// The conversion tag names the current scene by its file name: "convert <file name part>".
bool SceneCamera::ConversionTag(char* out, std::size_t size) const {
  if (!TheCurrentScene) return false;
  // "convert " takes 8 characters, the name up to 55 and the terminator 1: 64 in all, the size of
  // the callers' buffers.
  char sceneName[56];  // the tag field holds 64 bytes
  FileNamePart(sceneName, TheCurrentScene->name);
  std::snprintf(out, size, "%s %s", "convert", sceneName);
  return true;
}

bool SceneCamera::ConversionRemembered() const {
  char tag[64];
  return TheGameState && ConversionTag(tag, sizeof tag) && TheGameState->GetTag(tag) == 1;
}

void SceneCamera::RememberConversion() const {
  char tag[64];
  if (TheGameState && ConversionTag(tag, sizeof tag)) TheGameState->SetTag(tag, 1);
}

// 0.5 gives 127.5, cut to 127, so the default ambient becomes 0xFF7F7F7F. The mask keeps an
// oversized component out of its neighbour's bits.
std::uint32_t AmbientColour(const float (&ambient)[3]) {
  auto part = [](float v) { return static_cast<std::uint32_t>(TruncateToLong(v * 255.0f)) & 0xFFu; };
  return 0xFF000000u | part(ambient[0]) << 16 | part(ambient[1]) << 8 | part(ambient[2]);
}
