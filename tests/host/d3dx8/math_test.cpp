// Left-handed, row-vector math against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/d3dx8/d3dx8.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The tolerance is needed because kPi is rounded: the cosine of kPi / 2 is a tiny number rather
// than 0.
void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

void ExpectMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << "row " << r << " col " << c;
}

// D3DXVec3TransformNormal uses only the upper 3 x 3 part, so the translation in the fourth row is
// added by hand. There is no division by w, so this suits only matrices whose fourth column is 0,
// 0, 0, 1.
D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 r;
  D3DXVec3TransformNormal(&r, &v, &m);
  return {r.x + m._41, r.y + m._42, r.z + m._43};
}

TEST(MatrixTest, YawPitchRollTurnsAxesTheLeftHandedWay) {
  struct Case {
    float yaw, pitch, roll;
    D3DXVECTOR3 in, out;
  };
  // The single-angle rows fix the direction of each turn and the combined ones fix the order. With
  // yaw and pitch both at a quarter turn, forward pitches to (0, -1, 0) and yaw leaves it there;
  // yaw first would have given (1, 0, 0).
  const Case cases[] = {
      {kPi / 2, 0, 0, {0, 0, 1}, {1, 0, 0}},   // yaw: forward turns to the right
      {0, kPi / 2, 0, {0, 0, 1}, {0, -1, 0}},  // pitch: forward tips down
      {0, 0, kPi / 2, {1, 0, 0}, {0, 1, 0}},   // roll: right turns up
      {kPi / 2, kPi / 2, 0, {0, 0, 1}, {0, -1, 0}},
      // Roll, then pitch, then yaw: x -> y (roll) -> z (pitch) -> x (yaw).
      {kPi / 2, kPi / 2, kPi / 2, {1, 0, 0}, {1, 0, 0}},
      {kPi, 0, 0, {0, 0, 1}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.roll);
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, c.yaw, c.pitch, c.roll);
    D3DXVECTOR3 out;
    ExpectVector(*D3DXVec3TransformNormal(&out, &c.in, &m), c.out.x, c.out.y, c.out.z);
    EXPECT_EQ(m._41, 0.0f);
    EXPECT_EQ(m._44, 1.0f);
  }
}

// Builds the same rotation through a quaternion and directly from the angles, and expects equal
// matrices. The direct path is checked by hand values in the test above, so the two together pin
// the quaternion's sign and order conventions.
TEST(MatrixTest, QuaternionMatchesYawPitchRollMatrix) {
  const float angles[][3] = {{0.3f, -1.1f, 2.0f}, {kPi / 2, 0, 0}, {0, 0.7f, 0}, {-2.5f, 0.4f, -0.9f}};
  for (const auto& a : angles) {
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, a[0], a[1], a[2]);
    // The length must be 1, since the conversion to a matrix assumes a unit quaternion.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    D3DXMATRIX fromQ, direct;
    D3DXMatrixRotationQuaternion(&fromQ, &q);
    ExpectMatrix(fromQ, *D3DXMatrixRotationYawPitchRoll(&direct, a[0], a[1], a[2]));
  }
  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, kPi / 2, 0, 0);  // half-angle about y
  EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
}

TEST(MatrixTest, TransformationScalesThenRotatesThenTranslates) {
  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, kPi / 2, 0, 0);
  const D3DXVECTOR3 scale(2, 3, 4), position(10, 20, 30);
  D3DXMATRIX m;
  D3DXMatrixTransformation(&m, nullptr, nullptr, &scale, nullptr, &q, &position);
  // (0, 0, 1) scales to (0, 0, 4), yaws to (4, 0, 0), moves to (14, 20, 30).
  ExpectVector(TransformPoint({0, 0, 1}, m), 14, 20, 30);
  // (1, 1, 0) scales to (2, 3, 0), yaws to (0, 3, -2) and moves to (10, 23, 28).
  ExpectVector(TransformPoint({1, 1, 0}, m), 10, 23, 28);

  D3DXMATRIX s, r, t, expected;
  D3DXMatrixIdentity(&s);
  s._11 = 2, s._22 = 3, s._33 = 4;
  D3DXMatrixRotationQuaternion(&r, &q);
  D3DXMatrixIdentity(&t);
  t._41 = 10, t._42 = 20, t._43 = 30;
  // With row vectors the leftmost matrix acts first, so this product reads in the order scale,
  // rotate, translate.
  ExpectMatrix(m, s * r * t);

  // With nothing given it is the identity.
  D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ExpectMatrix(m, *D3DXMatrixIdentity(&expected));

  // Centres: rotating about (1, 0, 0) keeps that point in place.
  const D3DXVECTOR3 centre(1, 0, 0);
  D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &centre, &q, nullptr);
  ExpectVector(TransformPoint(centre, m), 1, 0, 0);
  // Relative to the centre the point is (0, 0, 1), which yaws to (1, 0, 0); adding the centre back
  // gives (2, 0, 0).
  ExpectVector(TransformPoint({1, 0, 1}, m), 2, 0, 0);
  // Scaling about (0, 5, 0) by 2 sends (0, 6, 0) to (0, 7, 0).
  const D3DXVECTOR3 scaleCentre(0, 5, 0), two(2, 2, 2);
  D3DXMatrixTransformation(&m, &scaleCentre, nullptr, &two, nullptr, nullptr, nullptr);
  ExpectVector(TransformPoint({0, 6, 0}, m), 0, 7, 0);
}

TEST(MatrixTest, OrthoLhMapsTheScreenBoxToClipSpace) {
  D3DXMATRIX m;
  D3DXMatrixOrthoLH(&m, 800, 600, -100, 10000);
  ExpectVector(TransformPoint({400, 300, -100}, m), 1, 1, 0);
  ExpectVector(TransformPoint({-400, -300, 10000}, m), -1, -1, 1);
  // Depth maps near to 0 and far to 1, so z = 0 lands at (0 + 100) / (10000 + 100), about 0.0099.
  ExpectVector(TransformPoint({0, 0, 0}, m), 0, 0, 100.0f / 10100.0f);
  EXPECT_EQ(m._44, 1.0f);
  // Together with _44 being 1 this keeps w at 1 whatever the depth, as an orthographic projection
  // needs.
  EXPECT_EQ(m._34, 0.0f);
}

TEST(MatrixTest, MultiplyAppliesTheLeftMatrixFirst) {
  D3DXMATRIX yaw, move, both;
  D3DXMatrixRotationYawPitchRoll(&yaw, kPi / 2, 0, 0);
  D3DXMatrixIdentity(&move);
  move._41 = 5;
  D3DXMatrixMultiply(&both, &yaw, &move);
  ExpectVector(TransformPoint({0, 0, 1}, both), 6, 0, 0);  // turned to (1, 0, 0), then moved
  D3DXMatrixMultiply(&both, &move, &yaw);
  ExpectVector(TransformPoint({0, 0, 1}, both), 1, 0, -5);  // moved to (5, 0, 1), then turned
  // The left operand is also the output, so the product must be complete before it is stored;
  // writing in place would overwrite elements still needed for later columns.
  D3DXMatrixMultiply(&both, &both, &move);                    // the output may be an input
  ExpectVector(TransformPoint({0, 0, 1}, both), 6, 0, -5);
}

TEST(MatrixTest, TransformNormalIgnoresTranslation) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._41 = 100;
  m._22 = 2;
  D3DXVECTOR3 v(1, 1, 1);
  // Input and output are the same vector here. The 100 in the translation row must leave x at 1,
  // while _22 doubles y.
  ExpectVector(*D3DXVec3TransformNormal(&v, &v, &m), 1, 2, 1);
}

}  // namespace
