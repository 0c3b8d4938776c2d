// Small vector, quaternion and matrix helpers of the run time. Mat4 is row-vector (p * M).
#pragma once

#include "host/granny/granny_file.h"

namespace granny {

struct Mat4 {
  float m[4][4];
};
struct Mat3 {  // column-vector form: p' = A p
  float a[3][3];
};

Mat4 Identity4();
Mat4 Mul(const Mat4& a, const Mat4& b);  // a then b
bool Inverse(const Mat4& m, Mat4* out);
Mat4 Load4(const float* sixteen);
void Store4(const Mat4& m, float* sixteen);
void TransformPoint(const Mat4& m, const float* in3, float* out3);

Mat3 Identity3();
Mat3 Mul3(const Mat3& a, const Mat3& b);
bool Inverse3(const Mat3& m, Mat3* out);
Mat3 Transpose3(const Mat3& m);
Mat3 QuatToMat3(const float* q4);
void Mat3ToQuat(const Mat3& r, float* q4);
// Splits A into a rotation R and the rest S with A = R S.
void Decompose(const Mat3& a, float* quat4, float scaleShear[3][3]);

// The transform as a row-vector matrix.
Mat4 TransformToMatrix(const granny_transform& t);
void MakeIdentityTransform(granny_transform* t);
// A row-vector matrix (its upper 3 x 3 a rotation times scale-shear) as a transform.
void MatrixToTransform(const Mat4& m, granny_transform* t);

void NormalizeQuat(float* q4);
void Slerp(const float* a4, const float* b4, float t, float* out4);
void Normalize3(float* v3);

bool ContainsNonFinite(const float* values, int count);
bool EqualNoCase(const char* a, const char* b);

}  // namespace granny
