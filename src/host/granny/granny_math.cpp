/*
 * Matrix, quaternion and transform arithmetic, with no state kept between calls. Mat4 works on row
 * vectors with the translation in row 4, while Mat3 works on column vectors, so TransformToMatrix
 * and MatrixToTransform transpose when they cross over. Decompose ties the parts together, going
 * from matrix columns to a quaternion and back to find the remaining scale-shear. The two inverses
 * return false for a singular input and leave the output untouched.
 */
#include "host/granny/granny_math.h"

#include <cmath>
#include <cstring>

namespace granny {

Mat4 Identity4() {
  Mat4 r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

// With row vectors p * (a * b) applies a first, so a bone's world matrix is Mul(local, parent).
Mat4 Mul(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

bool Inverse(const Mat4& src, Mat4* out) {
  // Gauss-Jordan with partial pivoting, in double for rest poses built from long chains.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = src.m[i][j];
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    int p = c;
    // Taking the largest entry left in the column as pivot keeps the division from magnifying
    // rounding errors.
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    // The negated test also fails a NaN pivot.
    if (!(std::fabs(a[p][c]) > 1e-20)) return false;
    if (p != c)
      for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
    double inv = 1.0 / a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] *= inv;
    // Clearing the column both above and below the pivot turns the left half into the identity,
    // which leaves the inverse in the right half.
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      double f = a[r][c];
      if (f == 0.0) continue;
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = static_cast<float>(a[i][j + 4]);
  return true;
}

Mat4 Load4(const float* s) {
  Mat4 r;
  std::memcpy(r.m, s, sizeof r.m);
  return r;
}

void Store4(const Mat4& m, float* s) { std::memcpy(s, m.m, sizeof m.m); }

// Treats p as having w = 1 and ignores the fourth column, so m must be affine. out may be p
// itself.
void TransformPoint(const Mat4& m, const float* p, float* out) {
  float r[3];
  for (int j = 0; j < 3; ++j) r[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
  std::memcpy(out, r, sizeof r);
}

Mat3 Identity3() {
  Mat3 r{};
  for (int i = 0; i < 3; ++i) r.a[i][i] = 1.0f;
  return r;
}

Mat3 Mul3(const Mat3& x, const Mat3& y) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.a[i][j] = x.a[i][0] * y.a[0][j] + x.a[i][1] * y.a[1][j] + x.a[i][2] * y.a[2][j];
  return r;
}

bool Inverse3(const Mat3& m, Mat3* out) {
  const auto& a = m.a;
  double c00 = double(a[1][1]) * a[2][2] - double(a[1][2]) * a[2][1];
  double c01 = double(a[1][2]) * a[2][0] - double(a[1][0]) * a[2][2];
  double c02 = double(a[1][0]) * a[2][1] - double(a[1][1]) * a[2][0];
  double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  if (!(std::fabs(det) > 1e-30)) return false;
  double inv = 1.0 / det;
  Mat3 r;
  r.a[0][0] = float(c00 * inv);
  r.a[1][0] = float(c01 * inv);
  r.a[2][0] = float(c02 * inv);
  r.a[0][1] = float((double(a[0][2]) * a[2][1] - double(a[0][1]) * a[2][2]) * inv);
  r.a[1][1] = float((double(a[0][0]) * a[2][2] - double(a[0][2]) * a[2][0]) * inv);
  r.a[2][1] = float((double(a[0][1]) * a[2][0] - double(a[0][0]) * a[2][1]) * inv);
  r.a[0][2] = float((double(a[0][1]) * a[1][2] - double(a[0][2]) * a[1][1]) * inv);
  r.a[1][2] = float((double(a[0][2]) * a[1][0] - double(a[0][0]) * a[1][2]) * inv);
  r.a[2][2] = float((double(a[0][0]) * a[1][1] - double(a[0][1]) * a[1][0]) * inv);
  *out = r;
  return true;
}

Mat3 Transpose3(const Mat3& m) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.a[i][j] = m.a[j][i];
  return r;
}

// Needs a unit quaternion. A quarter turn about z, (0, 0, 0.7071, 0.7071), gives a[0][0] = 0,
// a[1][0] = 1 and a[0][1] = -1, so x turns to y.
Mat3 QuatToMat3(const float* q) {
  float x = q[0], y = q[1], z = q[2], w = q[3];
  Mat3 r;
  r.a[0][0] = 1 - 2 * (y * y + z * z);
  r.a[0][1] = 2 * (x * y - z * w);
  r.a[0][2] = 2 * (x * z + y * w);
  r.a[1][0] = 2 * (x * y + z * w);
  r.a[1][1] = 1 - 2 * (x * x + z * z);
  r.a[1][2] = 2 * (y * z - x * w);
  r.a[2][0] = 2 * (x * z - y * w);
  r.a[2][1] = 2 * (y * z + x * w);
  r.a[2][2] = 1 - 2 * (x * x + y * y);
  return r;
}

// Expects a pure rotation. Each branch takes a component that is certain to be large from the
// diagonal and divides by s, four times that component. For a half turn about x the diagonal is 1,
// -1, -1: the trace is -1, s is 4 and the result is (1, 0, 0, 0), where the first branch would
// divide by zero.
void Mat3ToQuat(const Mat3& m, float* q) {
  const auto& a = m.a;
  float tr = a[0][0] + a[1][1] + a[2][2];
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q[3] = 0.25f * s;
    q[0] = (a[2][1] - a[1][2]) / s;
    q[1] = (a[0][2] - a[2][0]) / s;
    q[2] = (a[1][0] - a[0][1]) / s;
  } else if (a[0][0] > a[1][1] && a[0][0] > a[2][2]) {
    float s = std::sqrt(1.0f + a[0][0] - a[1][1] - a[2][2]) * 2;
    q[3] = (a[2][1] - a[1][2]) / s;
    q[0] = 0.25f * s;
    q[1] = (a[0][1] + a[1][0]) / s;
    q[2] = (a[0][2] + a[2][0]) / s;
  } else if (a[1][1] > a[2][2]) {
    float s = std::sqrt(1.0f + a[1][1] - a[0][0] - a[2][2]) * 2;
    q[3] = (a[0][2] - a[2][0]) / s;
    q[0] = (a[0][1] + a[1][0]) / s;
    q[1] = 0.25f * s;
    q[2] = (a[1][2] + a[2][1]) / s;
  } else {
    float s = std::sqrt(1.0f + a[2][2] - a[0][0] - a[1][1]) * 2;
    q[3] = (a[1][0] - a[0][1]) / s;
    q[0] = (a[0][2] + a[2][0]) / s;
    q[1] = (a[1][2] + a[2][1]) / s;
    q[2] = 0.25f * s;
  }
  NormalizeQuat(q);
}

// Splits a so that QuatToMat3(quat) * ss gives a again, up to rounding.
void Decompose(const Mat3& a, float* quat, float ss[3][3]) {
  // Gram-Schmidt on the columns gives the rotation; what is left is the scale-shear.
  float c[3][3];
  // c[j] holds column j in consecutive floats, as Normalize3 needs.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) c[j][i] = a.a[i][j];
  Normalize3(c[0]);
  float d = c[1][0] * c[0][0] + c[1][1] * c[0][1] + c[1][2] * c[0][2];
  for (int i = 0; i < 3; ++i) c[1][i] -= d * c[0][i];
  Normalize3(c[1]);
  // The cross product makes the rotation right-handed even when a mirrors, so the mirror ends up
  // in ss: diag(1, 1, -1) gives the identity rotation and ss[2][2] = -1.
  c[2][0] = c[0][1] * c[1][2] - c[0][2] * c[1][1];
  c[2][1] = c[0][2] * c[1][0] - c[0][0] * c[1][2];
  c[2][2] = c[0][0] * c[1][1] - c[0][1] * c[1][0];
  Mat3 r;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) r.a[i][j] = c[j][i];
  Mat3ToQuat(r, quat);
  // Uses the matrix of the finished quaternion instead of r, so ss also takes up the rounding of
  // the conversion. The transpose is the inverse of a rotation.
  Mat3 s = Mul3(Transpose3(QuatToMat3(quat)), a);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ss[i][j] = s.a[i][j];
}

// Uses all three components whatever Flags says.
Mat4 TransformToMatrix(const granny_transform& t) {
  Mat3 r = QuatToMat3(t.Orientation);
  Mat3 s;
  std::memcpy(s.a, t.ScaleShear, sizeof s.a);
  Mat3 a = Mul3(r, s);
  Mat4 m;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[i][j] = a.a[j][i];
    m.m[i][3] = 0.0f;
  }
  for (int j = 0; j < 3; ++j) m.m[3][j] = t.Position[j];
  m.m[3][3] = 1.0f;
  return m;
}

void MakeIdentityTransform(granny_transform* t) {
  std::memset(t, 0, sizeof *t);
  t->Orientation[3] = 1.0f;
  for (int i = 0; i < 3; ++i) t->ScaleShear[i][i] = 1.0f;
}

// Reverses TransformToMatrix, ignoring the fourth column, and sets all three flags even for
// identity parts.
void MatrixToTransform(const Mat4& m, granny_transform* t) {
  MakeIdentityTransform(t);
  Mat3 a;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a.a[j][i] = m.m[i][j];
  Decompose(a, t->Orientation, t->ScaleShear);
  for (int j = 0; j < 3; ++j) t->Position[j] = m.m[3][j];
  t->Flags = GrannyHasPosition | GrannyHasOrientation | GrannyHasScaleShear;
}

void NormalizeQuat(float* q) {
  float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // A zero, NaN or infinite length cannot be divided out, so the identity rotation stands in.
  if (!(l > 1e-12f) || !std::isfinite(l)) {
    q[0] = q[1] = q[2] = 0.0f;
    q[3] = 1.0f;
    return;
  }
  for (int i = 0; i < 4; ++i) q[i] /= l;
}

void Slerp(const float* a, const float* b, float t, float* out) {
  float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  float s = 1.0f;
  // q and -q are the same rotation, so negating b when the dot product is negative takes the
  // shorter way round.
  if (d < 0) {
    d = -d;
    s = -1.0f;
  }
  float wa, wb;
  // Near-equal inputs would divide by a sine close to zero, and a dot product rounded above 1
  // would make acos return NaN. Plain linear weights serve for these small angles, and the final
  // normalization restores unit length.
  if (d > 0.9995f) {
    wa = 1.0f - t;
    wb = t;
  } else {
    float th = std::acos(d);
    float sn = std::sin(th);
    wa = std::sin((1.0f - t) * th) / sn;
    wb = std::sin(t * th) / sn;
  }
  for (int i = 0; i < 4; ++i) out[i] = wa * a[i] + s * wb * b[i];
  NormalizeQuat(out);
}

// Unlike NormalizeQuat, leaves a vector of zero or non-finite length as it is.
void Normalize3(float* v) {
  float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 1e-20f && std::isfinite(l))
    for (int i = 0; i < 3; ++i) v[i] /= l;
}

bool ContainsNonFinite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return true;
  return false;
}

// Folds ASCII letters only. Null equals nothing, not even another null.
bool EqualNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
    if (!x) return true;
  }
}

}  // namespace granny
