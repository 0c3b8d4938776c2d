/*
 * Checks the camera's projection, its picking rays, and ray hits against boxes and spheres.
 * MakeCamera turns a plain description into a camera with finished matrices, and Project sends
 * world points through it to an 800 by 600 window whose centre is (400, 300). The first tests fix
 * the conventions for axes, angles, depth and aspect ratio. Projection and picking are then run
 * against each other, so that an error in either one shows up as a disagreement. The ray tests at
 * the end need no camera and work from tables of hits and misses.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/granny/camera.h"

namespace {

struct CameraSetup {
  const char* name;
  float position[3];
  float elevAzimRoll[3];
  float offset[3];
  float fovy;
};

// The order matters: defaults first, then the description's values, then the aspect ratio, and the
// matrices last, since they are built from all of these.
granny_camera MakeCamera(const CameraSetup& s) {
  granny_camera c;
  GrannyInitializeDefaultCamera(&c);
  for (int i = 0; i < 3; ++i) {
    c.Position[i] = s.position[i];
    c.ElevAzimRoll[i] = s.elevAzimRoll[i];
    c.Offset[i] = s.offset[i];
  }
  c.FOVY = s.fovy;
  c.NearClipPlane = 10;
  c.FarClipPlane = 10000;
  GrannySetCameraAspectRatios(&c, 1.33f, 800, 600, 800, 600);
  GrannyBuildCameraMatrices(&c);
  return c;
}

// The eye stands at z 500 looking down -Z, with a vertical field of view of 35 degrees in radians.
const CameraSetup kDefault = {"default", {0, 0, 500}, {0, 0, 0}, {0, 0, 0}, 0.6108652f};

void Project(const granny_camera& c, float x, float y, float z, float out[3]) {
  const float p[3] = {x, y, z};
  GrannyWorldSpaceToWindowSpace(&c, 800, 600, p, out);
}

// Distance from point p to the ray's line.
float DistanceToRay(const float o[3], const float d[3], const float p[3]) {
  float v[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
  float t = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
  float q[3] = {v[0] - t * d[0], v[1] - t * d[1], v[2] - t * d[2]};
  return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
}

float EyeDistance(const granny_camera& c, const float p[3]) {
  // The fourth row of the inverse view matrix is the eye in world space. It includes the offset,
  // so it is right for orbiting cameras too, where Position is not where the eye stands.
  const D3DMATRIX& iv = c.InverseView4x4;
  float v[3] = {p[0] - iv._41, p[1] - iv._42, p[2] - iv._43};
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST(GrannyCamera, DefaultSceneCameraLooksAtOriginUprightWithDepthZeroToOne) {
  granny_camera c = MakeCamera(kDefault);
  float w[3];
  Project(c, 0, 0, 0, w);
  EXPECT_NEAR(w[0], 400.0f, 1e-3);
  EXPECT_NEAR(w[1], 300.0f, 1e-3);
  Project(c, 100, 0, 0, w);
  EXPECT_GT(w[0], 450.0f) << "+X is to the right";
  EXPECT_NEAR(w[1], 300.0f, 1e-3);
  Project(c, 0, 100, 0, w);
  // At distance 500 half the window's height spans 500 * tan(0.305) = 158 units, so 100 units up
  // lands about 190 pixels above the centre, near y 490.
  EXPECT_GT(w[1], 350.0f) << "+Y is up, and window y counts upward";
  // The near plane lies 10 in front of the eye, at 500 - 10 = 490.
  Project(c, 0, 0, 490, w);
  EXPECT_NEAR(w[2], 0.0f, 1e-4) << "near plane";
  Project(c, 0, 0, 500 - 10000, w);
  EXPECT_NEAR(w[2], 1.0f, 1e-4) << "far plane";

  // The view matrix is a rigid transform, ready for SetTransform.
  EXPECT_FLOAT_EQ(c.View4x4._43, -500.0f);
  EXPECT_FLOAT_EQ(c.View4x4._44, 1.0f);
  // With -1 here the clip-space w is the distance in front of the eye, so it turns zero or
  // negative for points level with the eye or behind it.
  EXPECT_FLOAT_EQ(c.Projection4x4._34, -1.0f);
}

TEST(GrannyCamera, OrientationAndOffsetConventions) {
  // Each camera is pinned by two points: one that must hit the centre, and one whose side of the
  // centre shows the sense of rotation. In the orbit case, elevation -0.5 swings the offset of 800
  // to an eye at about (0, 384, 702), still facing the origin, so a point nearer to it on the
  // floor lands lower.
  struct Case {
    CameraSetup camera;
    float seen[3];      // projects to the window centre
    float beside[3];    // a second point, and which way it lands from the centre
    float dx, dy;       // sign of its offset from the centre (0: on the centre line)
  } cases[] = {
      {{"azimuth turns left", {0, 0, 0}, {0, 1.5707963f, 0}, {0, 0, 0}, 0.6f}, {-500, 0, 0}, {-500, 0, 100}, -1, 0},
      {{"elevation looks up", {0, 0, 0}, {1.5707963f, 0, 0}, {0, 0, 0}, 0.6f}, {0, 500, 0}, {100, 500, 0}, 1, 0},
      {{"looking down from above", {0, 800, 0}, {-1.5707963f, 0, 0}, {0, 0, 0}, 0.6f}, {0, 0, 0}, {0, 0, -100}, 0, 1},
      {{"offset backs the eye away", {0, 0, 0}, {0, 0, 0}, {0, 0, 500}, 0.6f}, {0, 0, -300}, {0, 50, 0}, 0, 1},
      {{"roll turns the picture clockwise", {0, 0, 500}, {0, 0, 0.3f}, {0, 0, 0}, 0.6f}, {0, 0, 0}, {100, 0, 0}, 1, -1},
      {{"orbit: offset after elevation", {0, 0, 0}, {-0.5f, 0, 0}, {0, 0, 800}, 0.6f}, {0, 0, 0}, {0, 0, 100}, 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.camera.name);
    granny_camera c = MakeCamera(k.camera);
    float w[3];
    Project(c, k.seen[0], k.seen[1], k.seen[2], w);
    EXPECT_NEAR(w[0], 400.0f, 1e-2);
    EXPECT_NEAR(w[1], 300.0f, 1e-2);
    Project(c, k.beside[0], k.beside[1], k.beside[2], w);
    float dx = w[0] - 400.0f, dy = w[1] - 300.0f;
    // A zero sign demands the centre line itself; otherwise the point must lie over one pixel away
    // on the expected side, as the product is positive only when the signs match.
    if (k.dx == 0) EXPECT_NEAR(dx, 0.0f, 1e-2); else EXPECT_GT(dx * k.dx, 1.0f);
    if (k.dy == 0) EXPECT_NEAR(dy, 0.0f, 1e-2); else EXPECT_GT(dy * k.dy, 1.0f);
  }
}

TEST(GrannyCamera, AspectRatioFollowsWindowAgainstScreen) {
  granny_camera c;
  GrannyInitializeDefaultCamera(&c);
  GrannySetCameraAspectRatios(&c, 1.33f, 800, 600, 800, 600);
  EXPECT_FLOAT_EQ(c.OutputAspectRatio, 1.33f);
  GrannySetCameraAspectRatios(&c, 1.33f, 800, 600, 400, 600);
  // The ratio scales with the window's shape relative to the screen's: 1.33 * (400 / 600) / (800 /
  // 600) = 0.665.
  EXPECT_FLOAT_EQ(c.OutputAspectRatio, 0.665f);
  // Zero sizes must not lead to a division by zero; the given ratio is kept unchanged.
  GrannySetCameraAspectRatios(&c, 1.5f, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(c.OutputAspectRatio, 1.5f);

  // A wider aspect squeezes x: the same point lands nearer the centre.
  granny_camera a = MakeCamera(kDefault);
  float narrow[3], wide[3];
  Project(a, 100, 0, 0, narrow);
  GrannySetCameraAspectRatios(&a, 2.0f, 800, 600, 800, 600);
  GrannyBuildCameraMatrices(&a);
  Project(a, 100, 0, 0, wide);
  EXPECT_LT(wide[0], narrow[0]);
}

TEST(GrannyCamera, PointsBehindTheEyeAreFarOffTheWindow) {
  granny_camera c = MakeCamera(kDefault);
  float w[3];
  // The first depth is the eye itself, where the perspective divide would be by zero; the others
  // lie behind it, where a plain divide would mirror them back into the window.
  for (float z : {500.0f, 501.0f, 1000.0f}) {
    Project(c, 0, 0, z, w);
    EXPECT_LE(w[0], -1e5f) << z;
    EXPECT_LE(w[1], -1e5f) << z;
  }
}

TEST(GrannyCamera, ProjectionAndPickingAgree) {
  const CameraSetup cameras[] = {
      kDefault,
      {"above, looking down", {0, 900, 1200}, {-0.6f, 0, 0}, {0, 0, 0}, 0.6108652f},
      {"turned and rolled", {300, 400, 900}, {-0.3f, 0.4f, 0.1f}, {0, 0, 0}, 0.8f},
      {"orbiting with offset", {0, 100, 0}, {-0.4f, -0.7f, 0}, {20, 0, 1500}, 0.5f},
  };
  const float points[][3] = {{0, 0, 0}, {150, 0, -200}, {-300, 80, 100}, {40, 250, -600}, {-500, 0, -1000}};
  for (const CameraSetup& s : cameras) {
    granny_camera c = MakeCamera(s);
    for (const auto& p : points) {
      SCOPED_TRACE(testing::Message() << s.name << " point " << p[0] << "," << p[1] << "," << p[2]);
      float w[3];
      GrannyWorldSpaceToWindowSpace(&c, 800, 600, p, w);
      // Points behind the eye come back at or below -1e5, so this guards the table of points
      // rather than the projection.
      ASSERT_GT(w[0], -1e5f) << "test point must be in front of the camera";
      float o[3], d[3];
      GrannyGetPickingRay(&c, 800, 600, w[0], w[1], o, d);
      EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-4);
      EXPECT_LT(DistanceToRay(o, d, p), 0.05f);

      // The whole pixel: within the size of a pixel at that distance.
      float px = std::floor(w[0]), py = std::floor(w[1]);
      GrannyGetPickingRay(&c, 800, 600, px, py, o, d);
      // The world size of one pixel at the point's distance. For the default camera and the origin
      // it is 2 * 500 * tan(0.305) / 600, about 0.53 units. Flooring moves the ray by less than a
      // pixel on each axis, at most about 1.41 diagonally, hence the factor 1.5.
      float pixel = 2.0f * EyeDistance(c, p) * std::tan(s.fovy / 2) / 600.0f;
      EXPECT_LT(DistanceToRay(o, d, p), 1.5f * pixel);

      // Every point of the ray projects back onto the pixel.
      for (float t : {0.0f, 50.0f, 800.0f, 3000.0f}) {
        float q[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
        float back[3];
        GrannyWorldSpaceToWindowSpace(&c, 800, 600, q, back);
        EXPECT_NEAR(back[0], px, 0.02f) << t;
        EXPECT_NEAR(back[1], py, 0.02f) << t;
      }
    }
  }
}

TEST(GrannyCamera, PickingRayStartsOnTheNearPlaneAndPointsAway) {
  granny_camera c = MakeCamera(kDefault);
  float o[3], d[3];
  GrannyGetPickingRay(&c, 800, 600, 400, 300, o, d);
  EXPECT_NEAR(o[0], 0, 1e-3);
  EXPECT_NEAR(o[1], 0, 1e-3);
  EXPECT_NEAR(o[2], 490, 1e-2);
  EXPECT_NEAR(d[2], -1, 1e-5);
  // The top window row (game row 0) is window y 599: the ray goes up.
  GrannyGetPickingRay(&c, 800, 600, 400, 599, o, d);
  EXPECT_GT(d[1], 0.0f);
}

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

TEST(GrannyRayTests, OrientedBox) {
  const float lo[3] = {-10, -10, -10}, hi[3] = {10, 10, 10};
  // A box turned 45 degrees about Y, scaled by 2 and moved to (100, 0, 0).
  const float c45 = 0.70710678f;
  // Rows are the images of the box's axes and the fourth row is the translation. The local corner
  // (10, 0, 10) goes to x = 100 + 14.14 + 14.14 and z = -14.14 + 14.14 = 0.
  D3DMATRIX turned{};
  turned._11 = 2 * c45;
  turned._13 = -2 * c45;
  turned._31 = 2 * c45;
  turned._33 = 2 * c45;
  turned._22 = 2;
  turned._41 = 100;
  turned._44 = 1;
  // All zeros has no inverse, so the box cannot be reached by taking the ray into its space; the
  // expected answer is a miss.
  D3DMATRIX singular{};
  const D3DMATRIX identity = Translation(0, 0, 0);
  // The ray starts at o and runs one way, so a box behind it is missed, while starting inside or
  // touching a face counts as a hit. At (118, 18) the offsets from the turned box's centre are 18
  // + 18 = 36, beyond its limit of 28.3, though an unturned box reaching 20 each way would be hit.
  struct Case {
    const char* name;
    const D3DMATRIX* m;
    float o[3], d[3];
    int hit;
  } cases[] = {
      {"straight through", &identity, {0, 0, -50}, {0, 0, 1}, 1},
      {"box behind the ray", &identity, {0, 0, -50}, {0, 0, -1}, 0},
      {"passes beside", &identity, {11, 0, -50}, {0, 0, 1}, 0},
      {"grazes an edge", &identity, {10, 0, -50}, {0, 0, 1}, 1},
      {"starts inside", &identity, {1, 2, 3}, {0, 1, 0}, 1},
      {"parallel outside a slab", &identity, {0, 20, -50}, {0, 0, 1}, 0},
      {"diagonal hit", &identity, {-50, -50, -50}, {1, 1, 1}, 1},
      // The turned box reaches out to 100 + 2 * 10 * sqrt(2) ~ 128.3 along x at z = 0.
      {"turned box: corner reached", &turned, {127, 0, -100}, {0, 0, 1}, 1},
      {"turned box: beyond the corner", &turned, {130, 0, -100}, {0, 0, 1}, 0},
      {"turned box: only the unturned one there", &turned, {118, 100, 18}, {0, -1, 0}, 0},
      {"turned box: from the side", &turned, {0, 5, 0}, {1, 0, 0}, 1},
      {"turned box: above it", &turned, {0, 25, 0}, {1, 0, 0}, 0},
      {"singular transform", &singular, {0, 0, -50}, {0, 0, 1}, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(GrannyRayIntersectsBox(k.m, lo, hi, k.o, k.d), k.hit) << k.name;
  }
}

TEST(GrannyRayTests, Sphere) {
  const float centre[3] = {0, 25, 0};
  // Radius 35 around y 25 puts the top at y 60, so a level ray at 59 hits and one at 61 misses.
  // Starting inside counts as a hit whichever way the ray points, and the direction's length must
  // not matter, except that a zero direction from outside is a miss.
  struct Case {
    const char* name;
    float o[3], d[3];
    int hit;
  } cases[] = {
      {"through the centre", {0, 25, 100}, {0, 0, -1}, 1},
      {"pointing away", {0, 25, 100}, {0, 0, 1}, 0},
      {"passes above", {0, 61, 100}, {0, 0, -1}, 0},
      {"just inside the rim", {0, 59, 100}, {0, 0, -1}, 1},
      {"starts inside, pointing away", {0, 30, 10}, {0, 0, 1}, 1},
      {"unnormalised direction", {100, 25, 0}, {-7, 0, 0}, 1},
      {"zero direction outside", {100, 25, 0}, {0, 0, 0}, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(GrannyRayIntersectsSphere(centre, 35, k.o, k.d), k.hit) << k.name;
  }
}

}  // namespace
