#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "scene/scene_camera.h"
#include "support/camera_body.h"

namespace {

// Loads a body (plus trailing bytes) through a real file; returns the file position after Load.
long LoadBody(SceneCamera& camera, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  camera.Load(f);
  long pos = std::ftell(f);
  std::fclose(f);
  return pos;
}

long LoadBody(SceneCamera& camera, const CameraBody& body) { return LoadBody(camera, CameraBodyBytes(body)); }

// A camera above the floor looking down at it, as scene files have.
CameraBody FloorCamera() {
  CameraBody b;
  b.position[0] = 0;
  b.position[1] = 900;
  b.position[2] = 1100;
  b.elevAzimRoll[0] = -0.7f;
  b.gridSize = 0;
  return b;
}

TEST(SceneCamera, Defaults) {
  SceneCamera c;
  EXPECT_FLOAT_EQ(c.camera.FOVY, 0.6108652f);
  EXPECT_FLOAT_EQ(c.camera.NearClipPlane, 10);
  EXPECT_FLOAT_EQ(c.camera.FarClipPlane, 10000);
  EXPECT_FLOAT_EQ(c.camera.Position[2], 500);
  for (float a : c.ambient) EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_EQ(c.active, 0);
  EXPECT_EQ(c.firstActivation, 1);
  EXPECT_EQ(c.unused16, 800);
  EXPECT_EQ(c.unused17, 0);
  EXPECT_EQ(c.gridSpacing, 50);
  for (std::uint8_t cell : c.grid.cells) ASSERT_EQ(cell, 0);
}

// The ambient comes straight from the scene file, damaged values included.
TEST(SceneCamera, AmbientColourOfTheFilesAmbient) {
  const float nan = std::nanf("");
  struct Case {
    float ambient[3];
    std::uint32_t colour;
  };
  for (const Case& c : {Case{{0.5f, 1, 0}, 0xFF7FFF00u}, Case{{2, -0.5f, 0.1f}, 0xFFFE8119u},
                        Case{{nan, 1e20f, -1e20f}, 0xFF000000u}, Case{{INFINITY, -INFINITY, 1}, 0xFF0000FFu}}) {
    CameraBody body = FloorCamera();
    std::copy(c.ambient, c.ambient + 3, body.ambient);
    SceneCamera camera;
    LoadBody(camera, body);
    EXPECT_EQ(AmbientColour(camera.ambient), c.colour) << c.ambient[0] << " " << c.ambient[1] << " " << c.ambient[2];
  }
}

TEST(SceneCamera, CellAndWorldGeometry) {
  struct Case {
    short spacing;
    float wx, wz;
    std::uint16_t cx, cz;
  } toCell[] = {
      {50, 0, 0, 32, 32},          // border of 31 and 32 on both axes: the higher cell
      {50, -1600, 1600, 0, 0},     // the grid's outer corner
      {50, 1600, -1600, 63, 63},   // the opposite corner
      {50, 1600.5f, 0, 65535, 32}, // just off the grid in x
      {50, 0, -1600.5f, 32, 65535},
      {50, -0.5f, 0.5f, 31, 31},
      {50, 25, -25, 32, 32},
      {50, 50, 0, 33, 32},
      {51, 0, 0, 32, 32},
      {51, -1632, 1632, 0, 0},
      {51, 1632.5f, 1632.5f, 65535, 65535},
  };
  for (const Case& k : toCell) {
    SCOPED_TRACE(testing::Message() << "spacing " << k.spacing << " at " << k.wx << "," << k.wz);
    SceneCamera c;
    c.gridSpacing = k.spacing;
    std::uint16_t x = 0, z = 0;
    c.WorldToCell(k.wx, k.wz, &x, &z);
    EXPECT_EQ(x, k.cx);
    EXPECT_EQ(z, k.cz);
  }

  struct Centre {
    short spacing, x, z;
    float wx, wz;
  } centres[] = {
      {50, 0, 0, -1575, 1575}, {51, 0, 0, -1607, 1607}, {50, 32, 32, 25, -25},
      {50, 63, 63, 1575, -1575}, {51, 63, 63, 1606, -1606}, {1, 40, 10, 8, 22},
  };
  for (const Centre& k : centres) {
    SCOPED_TRACE(testing::Message() << "spacing " << k.spacing << " cell " << k.x << "," << k.z);
    SceneCamera c;
    c.gridSpacing = k.spacing;
    float wx, wz;
    c.CellToWorld(k.x, k.z, &wx, &wz);
    EXPECT_EQ(wx, k.wx);
    EXPECT_EQ(wz, k.wz);
    // A centre lies inside its own cell.
    std::uint16_t x, z;
    c.WorldToCell(wx, wz, &x, &z);
    EXPECT_EQ(x, k.x);
    EXPECT_EQ(z, k.z);
  }
}

TEST(SceneCamera, ScreenToCellTruncatesBeforeComparing) {
  // Straight down from above, moved so the window's centre column lies over ground x = -0.5.
  CameraBody b;
  b.position[0] = -0.5f;
  b.position[1] = 1000;
  b.position[2] = 0;
  b.elevAzimRoll[0] = -1.5707963f;
  b.gridSize = 0;
  SceneCamera c;
  LoadBody(c, b);
  c.SetActive(1);

  float wx, wy, wz;
  c.ScreenToGround(400, 299, &wx, &wy, &wz);
  EXPECT_NEAR(wx, -0.5f, 0.01f);
  EXPECT_NEAR(wz, 0.0f, 0.01f);
  EXPECT_EQ(wy, 0.0f);

  std::uint16_t cx, cz;
  EXPECT_EQ(c.ScreenToCell(400, 299, &cx, &cz, 0), 1);
  EXPECT_EQ(cx, 32) << "-0.5 truncates to 0, the border, which goes to the higher cell";
  EXPECT_EQ(cz, 32);
  std::uint16_t x, z;
  c.WorldToCell(wx, wz, &x, &z);
  EXPECT_EQ(x, 31);

  // mustBeFree: a blocked cell is reported but refused.
  c.grid.At(32, 32) = kCellBlocked;
  EXPECT_EQ(c.ScreenToCell(400, 299, &cx, &cz, 1), 0);
  EXPECT_EQ(cx, 32);
  EXPECT_EQ(cz, 32);
  EXPECT_EQ(c.ScreenToCell(400, 299, &cx, &cz, 0), 1);
}

TEST(SceneCamera, ScreenRowIsFiveNinetyNineLessY) {
  SceneCamera c;
  CameraBody b = FloorCamera();
  LoadBody(c, b);
  c.SetActive(1);
  for (short x : {0, 123, 799}) {
    for (short row : {0, 250, 599}) {
      SCOPED_TRACE(testing::Message() << x << "," << row);
      float o[3], d[3];
      GrannyGetPickingRay(&c.camera, 800, 600, x, 599.0f - row, o, d);
      float t = -o[1] / d[1];
      float wx, wy, wz;
      c.ScreenToGround(x, row, &wx, &wy, &wz);
      EXPECT_NEAR(wx, o[0] + t * d[0], 0.01f);
      EXPECT_NEAR(wz, o[2] + t * d[2], 0.01f);
      // And back: the ground point projects to that window row.
      float p[3] = {wx, 0, wz}, w[3];
      GrannyWorldSpaceToWindowSpace(&c.camera, 800, 600, p, w);
      EXPECT_NEAR(599.0f - w[1], row, 0.05f);
      EXPECT_NEAR(w[0], x, 0.05f);
    }
  }
  // The top row is far away on the ground, the bottom row near the camera.
  float farX, farZ, nearX, nearZ, y;
  c.ScreenToGround(400, 0, &farX, &y, &farZ);
  c.ScreenToGround(400, 599, &nearX, &y, &nearZ);
  EXPECT_LT(farZ, nearZ);
}

TEST(SceneCamera, PickingParallelToTheGroundFindsNoCell) {
  // Level camera above the floor: the centre row looks at the horizon.
  CameraBody b;
  b.position[1] = 100;
  b.gridSize = 0;
  SceneCamera c;
  LoadBody(c, b);
  c.SetActive(1);
  std::uint16_t cx = 1, cz = 1;
  EXPECT_EQ(c.ScreenToCell(400, 299, &cx, &cz, 0), 0);
  EXPECT_EQ(cx, 65535);
  EXPECT_EQ(cz, 65535);
  float wx, wy, wz;
  c.ScreenToGround(400, 299, &wx, &wy, &wz);
  EXPECT_TRUE(std::isfinite(wx) && std::isfinite(wz));
  // Above the horizon the line meets the ground behind the camera.
  c.ScreenToGround(400, 100, &wx, &wy, &wz);
  EXPECT_GT(wz, 500.0f);
}

TEST(SceneCamera, CellTests) {
  SceneCamera c;
  c.grid.At(3, 4) = kCellBlocked;
  c.grid.At(5, 6) = kCellRestricted;
  c.grid.At(7, 8) = 9;  // an odd value a file might hold: not free for IsCellFree
  EXPECT_EQ(c.IsCellFree(0, 0), 1);
  EXPECT_EQ(c.IsCellFree(3, 4), 0);
  EXPECT_EQ(c.IsCellFree(5, 6), 0);
  EXPECT_EQ(c.IsCellFree(7, 8), 0);
  EXPECT_EQ(c.IsCellFree(static_cast<short>(65535), 0), 0);
  EXPECT_EQ(c.IsCellFree(0, static_cast<short>(65535)), 0);
  EXPECT_EQ(c.IsCellFree(64, 0), 0);

  float wx, wz;
  c.CellToWorld(5, 6, &wx, &wz);
  EXPECT_EQ(c.IsCellRestrictedAt(wx, wz), 1);
  c.CellToWorld(3, 4, &wx, &wz);
  EXPECT_EQ(c.IsCellRestrictedAt(wx, wz), 0);
  c.grid.At(0, 0) = kCellRestricted;
  EXPECT_EQ(c.IsCellRestrictedAt(-1600, 1600), 1);
  EXPECT_EQ(c.IsCellRestrictedAt(-1600.5f, 1600), 0) << "off the grid";
}

TEST(SceneCamera, LoadCountsAndGridSizes) {
  const std::uint8_t kSentinel = 0xAB;
  struct Case {
    const char* name;
    std::uint16_t count;
    std::int16_t gridSize;
    int gridBytesRead;   // how many leading grid bytes come from the file
    bool allFieldsRead;  // fields 1..18 taken from the file
  } cases[] = {
      {"count 0 reads nothing", 0, 64, 0, false},
      {"count 19 reads N but no grid bytes", 19, 64, 0, true},
      {"count 20, N 64", 20, 64, 4096, true},
      {"count 20, N 32", 20, 32, 1024, true},
      {"count 20, N 70 is skipped", 20, 70, 0, true},
      {"count 20, N -3 is skipped", 20, -3, 0, true},
      {"count 25 reads the 20 fields only", 25, 64, 4096, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CameraBody b;
    b.count = k.count > 20 ? 20 : k.count;
    b.ambient[0] = 0.1f;
    b.ambient[2] = 0.3f;
    b.position[0] = 10;
    b.elevAzimRoll[0] = -0.25f;
    b.offset[2] = 7;
    b.fovy = 0.9f;
    b.nearPlane = 5;
    b.farPlane = 5000;
    b.unused16 = 640;
    b.unused17 = 3;
    b.gridSpacing = 40;
    b.gridSize = k.gridSize;
    int n = k.gridSize;
    for (int i = 0; i < n * n; ++i) b.cells.push_back(static_cast<std::uint8_t>(1 + i % 2));
    std::vector<std::uint8_t> bytes = CameraBodyBytes(b);
    bytes[0] = static_cast<std::uint8_t>(k.count);  // the stored count, even above 20
    long bodySize = static_cast<long>(bytes.size());
    bytes.push_back(kSentinel);

    SceneCamera c;
    c.grid.At(63, 63) = kCellBlocked;  // contents beyond N x N stay
    long pos = LoadBody(c, bytes);
    EXPECT_EQ(pos, bodySize) << "reads exactly the body";

    SceneCamera defaults;
    if (k.allFieldsRead) {
      EXPECT_FLOAT_EQ(c.ambient[0], 0.1f);
      EXPECT_FLOAT_EQ(c.ambient[2], 0.3f);
      EXPECT_FLOAT_EQ(c.camera.Position[0], 10);
      EXPECT_FLOAT_EQ(c.camera.ElevAzimRoll[0], -0.25f);
      EXPECT_FLOAT_EQ(c.camera.Offset[2], 7);
      EXPECT_FLOAT_EQ(c.camera.FOVY, 0.9f);
      EXPECT_FLOAT_EQ(c.camera.NearClipPlane, 5);
      EXPECT_FLOAT_EQ(c.camera.FarClipPlane, 5000);
      EXPECT_EQ(c.unused16, 640);
      EXPECT_EQ(c.unused17, 3);
      EXPECT_EQ(c.gridSpacing, 40);
    } else {
      EXPECT_FLOAT_EQ(c.ambient[0], 0.5f);
      EXPECT_FLOAT_EQ(c.camera.Position[2], 500);
      EXPECT_EQ(c.gridSpacing, 50);
    }
    for (int i = 0; i < 4096; ++i) {
      std::uint8_t expected = i < k.gridBytesRead ? static_cast<std::uint8_t>(1 + i % 2) : (i == 4095 ? 1 : 0);
      ASSERT_EQ(c.grid.cells[i], expected) << "grid byte " << i;
    }
    // The matrices are built from what was read (or the defaults).
    float origin[3] = {0, 0, 0}, w[3], w0[3];
    GrannyWorldSpaceToWindowSpace(&c.camera, 800, 600, origin, w);
    if (k.allFieldsRead) {
      EXPECT_FLOAT_EQ(c.camera.View4x4._41, -10.0f);
    } else {
      GrannyWorldSpaceToWindowSpace(&defaults.camera, 800, 600, origin, w0);
      EXPECT_FLOAT_EQ(w[0], w0[0]);
      EXPECT_FLOAT_EQ(w[1], w0[1]);
    }
  }
}

TEST(SceneCamera, LoadPartialCountsAndShortFilesKeepDefaults) {
  CameraBody b;
  b.count = 5;
  b.ambient[0] = 0.2f;
  b.position[1] = 300;
  b.position[2] = 900;  // field 6: not read
  SceneCamera c;
  LoadBody(c, b);
  EXPECT_FLOAT_EQ(c.ambient[0], 0.2f);
  EXPECT_FLOAT_EQ(c.camera.Position[1], 300);
  EXPECT_FLOAT_EQ(c.camera.Position[2], 500);

  // A body cut off in its grid: the counted fields before the cut are taken, nothing crashes.
  CameraBody cut;
  cut.gridSpacing = 30;
  cut.cells.assign(4096, 1);
  std::vector<std::uint8_t> bytes = CameraBodyBytes(cut);
  bytes.resize(bytes.size() - 4000);
  SceneCamera d;
  LoadBody(d, bytes);
  EXPECT_EQ(d.gridSpacing, 30);
  EXPECT_EQ(d.grid.cells[0], 1);
  EXPECT_EQ(d.grid.cells[4095], 0);

  // Cut inside a float.
  bytes = CameraBodyBytes(cut);
  bytes.resize(9);
  SceneCamera e;
  LoadBody(e, bytes);
  EXPECT_FLOAT_EQ(e.ambient[1], 0.5f);
  EXPECT_FLOAT_EQ(e.camera.Position[2], 500);
}

// Whether a cell's centre lies inside the 800 x 600 window, found by picking instead of projecting:
// the ground point under the pixel the centre should fall on.
TEST(SceneCamera, MarkRestrictedWithARealCamera) {
  SceneCamera c;
  CameraBody b = FloorCamera();
  LoadBody(c, b);
  c.grid.At(32, 30) = kCellBlocked;  // in view
  c.grid.At(0, 0) = kCellBlocked;    // far off to the side
  c.SetActive(1);
  EXPECT_EQ(c.firstActivation, 0);
  EXPECT_EQ(c.active, 1);

  EXPECT_EQ(c.grid.At(32, 32), kCellFree) << "the centre of the floor is in view";
  EXPECT_EQ(c.grid.At(32, 30), kCellBlocked) << "a blocked cell in view stays blocked";
  EXPECT_EQ(c.grid.At(0, 0), kCellRestricted) << "a blocked cell off screen becomes restricted";
  EXPECT_EQ(c.grid.At(63, 63), kCellRestricted) << "far off to the right";
  EXPECT_EQ(c.grid.At(32, 0), kCellRestricted) << "below the bottom edge";

  int onScreen = 0;
  for (int x = 0; x < 64; ++x) {
    for (int z = 0; z < 64; ++z) {
      float p[3] = {0, 0, 0}, w[3];
      c.CellToWorld(static_cast<short>(x), static_cast<short>(z), &p[0], &p[2]);
      GrannyWorldSpaceToWindowSpace(&c.camera, 800, 600, p, w);
      bool inside = w[0] >= 0 && w[0] <= 800 && 599 - w[1] >= 0 && 599 - w[1] <= 600;
      ASSERT_EQ(c.grid.At(x, z) == kCellRestricted, !inside) << x << "," << z;
      if (!inside) continue;
      ++onScreen;
      // Cross-check by picking: the pixel under the centre leads back to this cell.
      std::uint16_t cx, cz;
      short px = static_cast<short>(std::lround(w[0])), py = static_cast<short>(std::lround(599 - w[1]));
      if (px > 799 || py > 599 || px < 0 || py < 0) continue;
      c.ScreenToCell(px, py, &cx, &cz, 0);
      EXPECT_LE(std::abs(cx - x), 1);
      EXPECT_LE(std::abs(cz - z), 1);
    }
  }
  EXPECT_GT(onScreen, 100);
  EXPECT_LT(onScreen, 4096 - 100);

  // Later activations change nothing but the flag and the matrices.
  c.grid.At(32, 32) = kCellBlocked;
  c.SetActive(0);
  EXPECT_EQ(c.active, 0);
  c.SetActive(1);
  EXPECT_EQ(c.grid.At(32, 32), kCellBlocked);
}

TEST(SceneCamera, CellsBehindTheCameraAreRestricted) {
  // A level camera 100 above the floor at z = 500: cells beyond z = 500 lie behind it. Projected
  // through the eye they would land mirrored inside the window.
  CameraBody b;
  b.position[1] = 100;
  b.gridSize = 0;
  SceneCamera c;
  LoadBody(c, b);
  c.SetActive(1);
  EXPECT_EQ(c.grid.At(32, 0), kCellRestricted);   // z 1575
  EXPECT_EQ(c.grid.At(32, 20), kCellRestricted);  // z 575
  EXPECT_EQ(c.grid.At(32, 31), kCellFree);        // z 25, in front and below the horizon
}

TEST(SceneCamera, ConvertFreesFileRestrictionsButKeepsOffScreenOnes) {
  SceneCamera c;
  CameraBody b = FloorCamera();
  LoadBody(c, b);
  c.grid.At(32, 31) = kCellRestricted;  // the file's restriction, in view
  c.grid.At(31, 32) = kCellBlocked;
  c.grid.At(0, 0) = kCellBlocked;
  c.SetActive(1);
  ASSERT_EQ(c.grid.At(32, 31), kCellRestricted);
  ASSERT_EQ(c.grid.At(0, 0), kCellRestricted);

  c.Convert(0);
  EXPECT_EQ(c.grid.At(32, 31), kCellFree);
  EXPECT_EQ(c.grid.At(31, 32), kCellBlocked);
  EXPECT_EQ(c.grid.At(0, 0), kCellRestricted) << "off screen stays restricted";
  EXPECT_EQ(c.firstActivation, 0) << "without remember";
}

}  // namespace
