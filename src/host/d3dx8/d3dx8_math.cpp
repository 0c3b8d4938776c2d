/*
 * Builds and combines 4 x 4 transforms and rotation quaternions. The matrix builders start from
 * the identity and overwrite only the elements that differ. Products go through
 * D3DXMatrixMultiply, which operator* wraps so that D3DXMatrixTransformation can write a chain
 * that reads left to right in the order the steps apply.
 */
#include "host/d3dx8/d3dx8_math.h"

#include <cmath>

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& rhs) const {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, this, &rhs);
  return r;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out->m[r][c] = r == c ? 1.0f : 0.0f;
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX r;  // out may alias a or b
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                  a->m[i][3] * b->m[3][j];
  *out = r;
  return out;
}

// None of w, h and zf - zn may be zero, since each is a divisor.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  D3DXMatrixIdentity(out);
  out->_11 = 2.0f / w;
  out->_22 = 2.0f / h;
  out->_33 = 1.0f / (zf - zn);
  // With zn = 1 and zf = 101, _33 is 0.01 and _43 is -0.01, so z = 1 maps to 0 and z = 101 to 1.
  out->_43 = zn / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  // Rz(roll) * Rx(pitch) * Ry(yaw), multiplied out.
  D3DXMatrixIdentity(out);
  out->_11 = cr * cy + sr * sp * sy;
  out->_12 = sr * cp;
  out->_13 = sr * sp * cy - cr * sy;
  out->_21 = cr * sp * sy - sr * cy;
  out->_22 = cr * cp;
  out->_23 = sr * sy + cr * sp * cy;
  // The third row is where +z ends up: a yaw of pi/2 alone gives (1, 0, 0), a pitch of pi/2 alone
  // (0, -1, 0).
  out->_31 = cp * sy;
  out->_32 = -sp;
  out->_33 = cp * cy;
  return out;
}

// The quaternion must have unit length, as nothing here normalises it. A half turn about z, (0, 0,
// 1, 0), gives the diagonal -1, -1, 1.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  D3DXMatrixIdentity(out);
  out->_11 = 1.0f - 2.0f * (y * y + z * z);
  out->_12 = 2.0f * (x * y + z * w);
  out->_13 = 2.0f * (x * z - y * w);
  out->_21 = 2.0f * (x * y - z * w);
  out->_22 = 1.0f - 2.0f * (x * x + z * z);
  out->_23 = 2.0f * (y * z + x * w);
  out->_31 = 2.0f * (x * z + y * w);
  out->_32 = 2.0f * (y * z - x * w);
  out->_33 = 1.0f - 2.0f * (x * x + y * y);
  return out;
}

namespace {

D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  // With row vectors the translation sits in the fourth row.
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

}  // namespace

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCenter, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation) {
  // Built in a local and stored at the end; with every optional part null the result is the
  // identity. A centre or scaling rotation is ignored when the part it belongs to is null.
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  if (scaling) {
    const D3DXVECTOR3 c = scalingCenter ? *scalingCenter : D3DXVECTOR3(0, 0, 0);
    D3DXMATRIX s, sr, srInverse;
    D3DXMatrixIdentity(&s);
    s._11 = scaling->x;
    s._22 = scaling->y;
    s._33 = scaling->z;
    D3DXMatrixIdentity(&sr);
    D3DXMatrixIdentity(&srInverse);
    if (scalingRotation) {
      D3DXMatrixRotationQuaternion(&sr, scalingRotation);
      // Negating x, y and z inverts the rotation, but only for a unit quaternion.
      const D3DXQUATERNION inv{-scalingRotation->x, -scalingRotation->y, -scalingRotation->z, scalingRotation->w};
      D3DXMatrixRotationQuaternion(&srInverse, &inv);
    }
    // Moves the centre to the origin, turns the scaling axes onto x, y and z, scales, then undoes
    // both. With centre x = 10, scale 2 and no rotation, x = 12 goes to 2, 4, then 14.
    m = Translation(-c.x, -c.y, -c.z) * srInverse * s * sr * Translation(c.x, c.y, c.z);
  }
  if (rotation) {
    const D3DXVECTOR3 c = rotationCenter ? *rotationCenter : D3DXVECTOR3(0, 0, 0);
    D3DXMATRIX r;
    D3DXMatrixRotationQuaternion(&r, rotation);
    // The rotation centre is taken in already scaled space, because m is applied first.
    m = m * Translation(-c.x, -c.y, -c.z) * r * Translation(c.x, c.y, c.z);
  }
  if (translation) m = m * Translation(translation->x, translation->y, translation->z);
  *out = m;
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll) {
  // Quaternions hold the sine and cosine of half the angle: a yaw of pi/2 alone gives y = w =
  // 0.7071.
  const float cy = std::cos(yaw * 0.5f), sy = std::sin(yaw * 0.5f);
  const float cp = std::cos(pitch * 0.5f), sp = std::sin(pitch * 0.5f);
  const float cr = std::cos(roll * 0.5f), sr = std::sin(roll * 0.5f);
  out->x = cy * sp * cr + sy * cp * sr;
  out->y = sy * cp * cr - cy * sp * sr;
  out->z = cy * cp * sr - sy * sp * cr;
  out->w = cy * cp * cr + sy * sp * sr;
  return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR3 in = *v;  // out may alias v
  // The result is not renormalised, so a scaling matrix changes its length.
  out->x = in.x * m->_11 + in.y * m->_21 + in.z * m->_31;
  out->y = in.x * m->_12 + in.y * m->_22 + in.z * m->_32;
  out->z = in.x * m->_13 + in.y * m->_23 + in.z * m->_33;
  return out;
}
