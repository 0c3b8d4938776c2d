/*
 * Turns a camera record's position, angles, offset and lens settings into view and projection
 * matrices with their inverses, and uses those matrices to project points and to cast picking
 * rays. GrannyBuildCameraMatrices is the step the projection and ray functions depend on: they
 * read just the stored matrices, so a changed field shows no effect until the matrices are built
 * again. A ray from GrannyGetPickingRay can go straight into the box and sphere tests, which need
 * no camera. All state lives in the caller's record.
 */
#include "host/granny/camera.h"

#include <cmath>
#include <utility>

namespace {

constexpr float kFarOff = 1e6f;

struct Vec3 {
  float x, y, z;
};

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Load3(const float* v) { return {v[0], v[1], v[2]}; }
void Store3(Vec3 v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Right-handed rotations of a column vector.
Vec3 RotateX(Vec3 v, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}
Vec3 RotateY(Vec3 v, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
Vec3 RotateZ(Vec3 v, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// A camera axis in world space: roll, then elevation, then azimuth.
Vec3 CameraAxis(const granny_camera& c, Vec3 axis) {
  // ElevAzimRoll holds elevation, azimuth, roll, so the order of use is index 2, 0, 1. With an
  // azimuth of pi / 2 alone the back axis (0, 0, 1) becomes (1, 0, 0), so the view runs toward -X.
  return RotateY(RotateX(RotateZ(axis, c.ElevAzimRoll[2]), c.ElevAzimRoll[0]), c.ElevAzimRoll[1]);
}

// Row vector (v, w) times m.
void Transform4(const D3DMATRIX& m, const float in[4], float out[4]) {
  // Each output reads the whole input, so in and out must be different arrays.
  for (int j = 0; j < 4; ++j) {
    out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
  }
}

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// General inverse by cofactors, in double; false when the matrix is singular.
bool Invert(const D3DMATRIX& src, D3DMATRIX* out) {
  // inv first receives the adjugate, and the determinant falls out of the first row times its
  // first column. out is written only on success, so a caller's matrix survives a failure.
  double a[16], inv[16];
  for (int i = 0; i < 16; ++i) a[i] = src.m[i / 4][i % 4];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // A uniform scale of 1e-8 has determinant 1e-24 and still inverts; 1e-11 gives 1e-33 and counts
  // as singular. The finite test also catches NaN, which the size comparison would let through.
  if (!std::isfinite(det) || std::fabs(det) < 1e-30) return false;
  for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
  return true;
}

float KeepInRange(float v) {
  // NaN compares false with both bounds and would pass through the clamp, so it is tested first.
  if (std::isnan(v)) return -kFarOff;
  return v < -kFarOff ? -kFarOff : (v > kFarOff ? kFarOff : v);
}

}  // namespace

void GrannyInitializeDefaultCamera(granny_camera* camera) {
  *camera = granny_camera{};
  camera->WpAspectRatio = 4.0f / 3.0f;
  camera->OutputAspectRatio = 4.0f / 3.0f;
  camera->FOVY = 0.7853982f;
  camera->NearClipPlane = 1.0f;
  camera->FarClipPlane = 1000.0f;
  GrannyBuildCameraMatrices(camera);
}

void GrannySetCameraAspectRatios(granny_camera* camera, float physicalAspectRatio, float screenWidth,
                                 float screenHeight, float windowWidth, float windowHeight) {
  camera->WpAspectRatio = physicalAspectRatio;
  float aspect = physicalAspectRatio;
  if (screenWidth > 0 && screenHeight > 0 && windowWidth > 0 && windowHeight > 0) {
    // A window of 800 x 1200 on a 1600 x 1200 screen gives 0.5 / 1, so a physical 4 : 3 becomes 2
    // : 3.
    aspect *= (windowWidth / screenWidth) / (windowHeight / screenHeight);
  }
  camera->OutputAspectRatio = aspect;
}

void GrannyBuildCameraMatrices(granny_camera* camera) {
  granny_camera& c = *camera;
  Vec3 right = CameraAxis(c, {1, 0, 0});
  Vec3 up = CameraAxis(c, {0, 1, 0});
  // The camera looks along its own -Z, so its +Z axis points backward.
  Vec3 back = CameraAxis(c, {0, 0, 1});
  Vec3 eye = Load3(c.Position);
  eye = Add(eye, Add(Scale(right, c.Offset[0]), Add(Scale(up, c.Offset[1]), Scale(back, c.Offset[2]))));

  D3DMATRIX view = Identity();
  const Vec3 axes[3] = {right, up, back};
  for (int j = 0; j < 3; ++j) {
    view.m[0][j] = axes[j].x;
    view.m[1][j] = axes[j].y;
    view.m[2][j] = axes[j].z;
    // The axes are orthonormal, so the rotation's inverse is its transpose and the translation is
    // the eye measured along each axis, negated. With the eye at (0, 0, 500) and no rotation the
    // world origin lands at view z = -500.
    view.m[3][j] = -Dot(eye, axes[j]);
  }
  D3DMATRIX inverseView = Identity();
  for (int i = 0; i < 3; ++i) {
    inverseView.m[i][0] = axes[i].x;
    inverseView.m[i][1] = axes[i].y;
    inverseView.m[i][2] = axes[i].z;
  }
  inverseView.m[3][0] = eye.x;
  inverseView.m[3][1] = eye.y;
  inverseView.m[3][2] = eye.z;

  float n = c.NearClipPlane, f = c.FarClipPlane;
  float ys = 1.0f / std::tan(c.FOVY * 0.5f);
  float xs = c.OutputAspectRatio != 0 ? ys / c.OutputAspectRatio : ys;
  // Equal clip planes would divide by zero; -1 keeps the entries finite.
  float range = n - f != 0 ? n - f : -1.0f;
  D3DMATRIX proj{};
  proj._11 = xs;
  proj._22 = ys;
  // With planes 1 and 1000, _33 and _43 are both about -1.001. View z = -1 gives depth 0 / 1 = 0,
  // and z = -1000 gives 1000 / 1000 = 1. _34 = -1 makes w the distance in front of the eye.
  proj._33 = f / range;
  proj._34 = -1.0f;
  proj._43 = n * f / range;

  c.View4x4 = view;
  c.InverseView4x4 = inverseView;
  c.Projection4x4 = proj;
  // A clip plane at 0 makes _43 zero and the projection singular; the identity then stands in.
  if (!Invert(proj, &c.InverseProjection4x4)) c.InverseProjection4x4 = Identity();
}

void GrannyWorldSpaceToWindowSpace(const granny_camera* camera, float width, float height,
                                   const float* worldPoint3, float* result3) {
  const float p[4] = {worldPoint3[0], worldPoint3[1], worldPoint3[2], 1.0f};
  float v[4], clip[4];
  Transform4(camera->View4x4, p, v);
  Transform4(camera->Projection4x4, v, clip);
  float w = clip[3];
  // Written as a negated comparison so that a NaN w also takes this exit, before the divisions
  // below.
  if (!(w > 1e-6f)) {
    result3[0] = result3[1] = -kFarOff;
    result3[2] = 0.0f;
    return;
  }
  // Maps -1..1 to 0..width: 0.5 in an 800-pixel window gives 1.5 * 0.5 * 800 = 600. The y below is
  // not flipped because it counts upward.
  result3[0] = KeepInRange((clip[0] / w + 1.0f) * 0.5f * width);
  result3[1] = KeepInRange((clip[1] / w + 1.0f) * 0.5f * height);
  result3[2] = KeepInRange(clip[2] / w);
}

void GrannyGetPickingRay(const granny_camera* camera, float width, float height, float x, float y,
                         float* origin3, float* direction3) {
  float nx = width > 0 ? 2.0f * x / width - 1.0f : 0.0f;
  float ny = height > 0 ? 2.0f * y / height - 1.0f : 0.0f;
  Vec3 ends[2];
  for (int k = 0; k < 2; ++k) {
    // Depth k is 0 for the point on the near plane and 1 for the one on the far plane; the ray
    // runs from the first to the second.
    const float ndc[4] = {nx, ny, static_cast<float>(k), 1.0f};
    float v[4], w[4];
    Transform4(camera->InverseProjection4x4, ndc, v);
    if (v[3] != 0) {
      for (float& e : v) e /= v[3];
    }
    v[3] = 1.0f;
    Transform4(camera->InverseView4x4, v, w);
    ends[k] = {w[0], w[1], w[2]};
  }
  Vec3 d = Sub(ends[1], ends[0]);
  float len = std::sqrt(Dot(d, d));
  if (!(len > 0)) {
    // Degenerate clip planes: fall back to the view axis.
    const float* r = camera->InverseView4x4.m[2];
    // Row 2 of the inverse view is the back axis, so its negation is the view direction.
    d = {-r[0], -r[1], -r[2]};
    len = std::sqrt(Dot(d, d));
    if (!(len > 0)) d = {0, 0, -1}, len = 1;
  }
  Store3(ends[0], origin3);
  Store3(Scale(d, 1.0f / len), direction3);
}

int GrannyRayIntersectsBox(const D3DMATRIX* transform, const float* min3, const float* max3, const float* origin3,
                           const float* direction3) {
  D3DMATRIX inv;
  // The ray is moved into box space, where the box is axis-aligned. The direction has w = 0 to
  // ignore translation and is not renormalized, so t means the same in both spaces.
  if (!Invert(*transform, &inv)) return 0;
  const float o4[4] = {origin3[0], origin3[1], origin3[2], 1.0f};
  const float d4[4] = {direction3[0], direction3[1], direction3[2], 0.0f};
  float o[4], d[4];
  Transform4(inv, o4, o);
  Transform4(inv, d4, d);
  // Starting at 0 discards hits behind the origin. For a box of -1..1 and an origin at z = 5,
  // direction -1 gives t 4..6 and hits; direction +1 gives -6..-4, and tFar = -4 misses.
  double tNear = 0.0, tFar = INFINITY;
  for (int a = 0; a < 3; ++a) {
    double lo = min3[a], hi = max3[a];
    if (lo > hi) std::swap(lo, hi);
    if (d[a] == 0.0f) {
      // A ray parallel to this pair of faces stays between them or outside them for its whole
      // length, and dividing by zero is avoided.
      if (o[a] < lo || o[a] > hi) return 0;
      continue;
    }
    double t1 = (lo - o[a]) / d[a], t2 = (hi - o[a]) / d[a];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tNear) tNear = t1;
    if (t2 < tFar) tFar = t2;
    if (!(tNear <= tFar)) return 0;
  }
  return 1;
}

int GrannyRayIntersectsSphere(const float* center3, float radius, const float* origin3, const float* direction3) {
  Vec3 m = Sub(Load3(center3), Load3(origin3));
  Vec3 d = Load3(direction3);
  float r2 = radius * radius;
  float mm = Dot(m, m);
  if (mm <= r2) return 1;
  float dd = Dot(d, d);
  float md = Dot(m, d);
  if (!(dd > 0) || md < 0) return 0;
  // The left side is the squared distance from the centre to the line; dividing by dd lets the
  // direction have any length. For m = (3, 0, -10) and d = (0, 0, -1) it is 109 - 100 = 9, a miss
  // for radius 2.
  return mm - md * md / dd <= r2 ? 1 : 0;
}
