/*
 * Loads a model file whole for the glTF reader, releases its sections, and rewrites a loaded file
 * in place in another coordinate system. GrannyComputeBasisConversion derives the affine, linear
 * and inverse parts that GrannyTransformFile takes, so they run in that order. Bone transforms and
 * scale-shear keys are conjugated (L A L^-1), while points and vectors are simply multiplied.
 * Vertex data has to be converted before its section is freed, since freeing nulls the pointers
 * and TransformVertices skips null ones.
 */
#include <cmath>
#include <cstdio>
#include <vector>

#include "host/granny/granny_internal.h"
#include "host/granny/granny_math.h"
#include "host/win32/files.h"

using granny::Mat3;

namespace {

constexpr long kMaxFileBytes = 256L << 20;  // far above any model; parsing needs several times the size

// Applies p' = L p (+ a) to a transform: the frame it describes is carried along.
void TransformTransform(granny_transform* t, const Mat3& l, const Mat3& inv, const float* affine) {
  Mat3 ss;
  std::memcpy(ss.a, t->ScaleShear, sizeof ss.a);
  Mat3 a = granny::Mul3(granny::QuatToMat3(t->Orientation), ss);
  Mat3 moved = granny::Mul3(granny::Mul3(l, a), inv);
  granny::Decompose(moved, t->Orientation, t->ScaleShear);
  // Built aside because each new component reads all three old ones.
  float p[3];
  for (int i = 0; i < 3; ++i)
    p[i] = l.a[i][0] * t->Position[0] + l.a[i][1] * t->Position[1] + l.a[i][2] * t->Position[2] +
           (affine ? affine[i] : 0.0f);
  std::memcpy(t->Position, p, sizeof p);
}

void MoveVector(const Mat3& m, float* v, const float* add) {
  float r[3];
  for (int i = 0; i < 3; ++i) r[i] = m.a[i][0] * v[0] + m.a[i][1] * v[1] + m.a[i][2] * v[2] + (add ? add[i] : 0.0f);
  std::memcpy(v, r, sizeof r);
}

// Converts positions as points and normals as directions. Does nothing once the vertex section has
// been freed.
void TransformVertices(granny_vertex_data* vd, const Mat3& l, const Mat3& normalMatrix, const float* affine) {
  if (!vd || !vd->Vertices || !vd->VertexType) return;
  int size = 0;
  // The stride is the sum of the packed members: three floats, three floats and four bytes give 12
  // + 12 + 4 = 28.
  for (const granny_data_type_definition* m = vd->VertexType; m->Type != GrannyEndMember; ++m)
    size += (m->Type == GrannyReal32Member ? 4 : 1) * m->ArrayWidth;
  int type, width;
  int pos = granny::FindMember(vd->VertexType, "Position", &type, &width);
  // The loop below reads three floats, so a member of another type or a narrower one is left
  // unconverted.
  if (pos >= 0 && (type != GrannyReal32Member || width < 3)) pos = -1;
  int nrm = granny::FindMember(vd->VertexType, "Normal", &type, &width);
  if (nrm >= 0 && (type != GrannyReal32Member || width < 3)) nrm = -1;
  auto* bytes = static_cast<unsigned char*>(vd->Vertices);
  for (int i = 0; i < vd->VertexCount; ++i) {
    unsigned char* v = bytes + size_t(i) * size_t(size);
    float f[3];
    if (pos >= 0) {
      // Copied through f because a packed offset need not be aligned for float.
      std::memcpy(f, v + pos, sizeof f);
      MoveVector(l, f, affine);
      std::memcpy(v + pos, f, sizeof f);
    }
    if (nrm >= 0) {
      std::memcpy(f, v + nrm, sizeof f);
      MoveVector(normalMatrix, f, nullptr);
      // The normal matrix carries the conversion's scale, so unit length has to be restored.
      granny::Normalize3(f);
      std::memcpy(v + nrm, f, sizeof f);
    }
  }
}

// Product a * b of x, y, z, w quaternions: as rotations, b acts first, then a. The result is built
// in r, so out may be one of the inputs, as TransformCurve needs.
void QuatMul(const float* a, const float* b, float* out) {
  float r[4] = {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
  std::memcpy(out, r, sizeof r);
}

// Orientation keys (and cubic tangents, which are no rotations) turn by conjugation with the
// conversion's rotation, which is linear in the key. A mirroring conversion conjugates like the
// rotation that is its negative.
void TransformCurve(granny_curve* c, const Mat3& l, const Mat3& inv) {
  // A cubic knot stores in-tangent, value and out-tangent, so 10 cubic knots of dimension 4 make
  // 30 sets, or 120 floats.
  int sets = c->Interpolation == GrannyCurveCubicSpline ? 3 : 1;
  float q[4] = {0, 0, 0, 1}, qc[4];
  if (c->Dimension == 4) {
    Mat3 r = l;
    float det = l.a[0][0] * (l.a[1][1] * l.a[2][2] - l.a[1][2] * l.a[2][1]) -
                l.a[0][1] * (l.a[1][0] * l.a[2][2] - l.a[1][2] * l.a[2][0]) +
                l.a[0][2] * (l.a[1][0] * l.a[2][1] - l.a[1][1] * l.a[2][0]);
    // Negating all nine entries of a 3 x 3 matrix flips the sign of its determinant, which leaves
    // a proper rotation for Decompose. The sign cancels in L A L^-1 anyway.
    if (det < 0)
      for (auto& row : r.a)
        for (float& x : row) x = -x;
    float ss[3][3];
    granny::Decompose(r, q, ss);
    // Decompose returns a unit quaternion, so the conjugate is its inverse. The scale left in ss
    // is dropped, because a uniform scale cancels in the conjugation.
    qc[0] = -q[0], qc[1] = -q[1], qc[2] = -q[2], qc[3] = q[3];
  }
  for (int k = 0; k < c->KnotCount * sets; ++k) {
    float* v = c->Controls + size_t(k) * size_t(c->Dimension);
    if (c->Dimension == 3) {
      MoveVector(l, v, nullptr);
    } else if (c->Dimension == 4) {
      QuatMul(q, v, v);
      QuatMul(v, qc, v);
    } else if (c->Dimension == 9) {
      Mat3 s;
      std::memcpy(s.a, v, sizeof s.a);
      // L R S L^-1 = (L R L^-1)(L S L^-1), which is why scale-shear keys can be converted apart
      // from the orientation keys.
      s = granny::Mul3(granny::Mul3(l, s), inv);
      std::memcpy(v, s.a, sizeof s.a);
    }
  }
}

}  // namespace

granny_file* GrannyReadEntireFileFromMemory(int memorySize, const void* memory) {
  if (memorySize <= 0 || !memory) return nullptr;
  return granny::ReadGltf(static_cast<const unsigned char*>(memory), size_t(memorySize), "");
}

// Returns null when the file cannot be opened, measured or read in full, or when the reader
// rejects it. The caller releases the result with GrannyFreeFile.
granny_file* GrannyReadEntireFile(const char* fileName) {
  if (!fileName) return nullptr;
  std::FILE* f = DataFileOpen(fileName, "rb");
  if (!f) return nullptr;
  std::vector<unsigned char> bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  // The size is checked before the buffer is allocated, so an empty or oversized file costs no
  // memory.
  ok = ok && size > 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(size_t(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (!ok) return nullptr;
  return granny::ReadGltf(bytes.data(), bytes.size(), fileName);
}

granny_file_info* GrannyGetFileInfo(granny_file* file) { return file ? file->info : nullptr; }

void GrannyFreeFileSection(granny_file* file, int sectionIndex) {
  // The main section holds every structure; it goes only with the whole file.
  if (!file || sectionIndex <= GrannyStandardMainSection || sectionIndex >= GrannyStandardSectionCount) return;
  // Slots are cleared while the section's blocks still exist, so a slot stored inside one of those
  // blocks is not written after its release. A second call finds both lists empty and changes
  // nothing.
  for (void** slot : file->pointers[sectionIndex]) *slot = nullptr;
  file->pointers[sectionIndex].clear();
  file->blocks[sectionIndex].clear();
}

// Deleting the file releases the blocks of all sections, so pointers into its structures must not
// be used afterwards. Null is accepted.
void GrannyFreeFile(granny_file* file) { delete file; }

// Builds p' = Linear * p + Affine with Linear = scale * to * from^-1. From 100 units per meter to
// 1, the scale is 0.01. The results are written after every check has passed, and each of them may
// be null.
bool GrannyComputeBasisConversion(const granny_file_info* fileInfo, float desiredUnitsPerMeter,
                                  const float* desiredOrigin3, const float* desiredRight3, const float* desiredUp3,
                                  const float* desiredBack3, float* resultAffine3, float* resultLinear3x3,
                                  float* resultInverseLinear3x3) {
  if (!fileInfo || !fileInfo->ArtToolInfo || !desiredOrigin3 || !desiredRight3 || !desiredUp3 || !desiredBack3)
    return false;
  const granny_art_tool_info& art = *fileInfo->ArtToolInfo;
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(art.UnitsPerMeter > 0) || !(desiredUnitsPerMeter > 0)) return false;
  Mat3 from, to;
  for (int i = 0; i < 3; ++i) {
    // With the axes as columns, the inverse of from turns an art-space vector into right, up and
    // back amounts, and to rebuilds it from the desired axes.
    from.a[i][0] = art.RightVector[i];
    from.a[i][1] = art.UpVector[i];
    from.a[i][2] = art.BackVector[i];
    to.a[i][0] = desiredRight3[i];
    to.a[i][1] = desiredUp3[i];
    to.a[i][2] = desiredBack3[i];
  }
  Mat3 fromInv, linear, inverse;
  if (!granny::Inverse3(from, &fromInv)) return false;
  linear = granny::Mul3(to, fromInv);
  float scale = desiredUnitsPerMeter / art.UnitsPerMeter;
  for (auto& row : linear.a)
    for (float& x : row) x *= scale;
  if (!granny::Inverse3(linear, &inverse)) return false;
  float affine[3];
  for (int i = 0; i < 3; ++i)
    affine[i] = desiredOrigin3[i] -
                (linear.a[i][0] * art.Origin[0] + linear.a[i][1] * art.Origin[1] + linear.a[i][2] * art.Origin[2]);
  if (resultAffine3) std::memcpy(resultAffine3, affine, sizeof affine);
  if (resultLinear3x3) std::memcpy(resultLinear3x3, linear.a, sizeof linear.a);
  if (resultInverseLinear3x3) std::memcpy(resultInverseLinear3x3, inverse.a, sizeof inverse.a);
  return true;
}

// Works in place, so a second call converts the data again.
void GrannyTransformFile(granny_file_info* info, const float* affine3, const float* linear3x3,
                         const float* inverseLinear3x3, uint32_t) {
  if (!info || !affine3 || !linear3x3 || !inverseLinear3x3) return;
  Mat3 l, inv;
  std::memcpy(l.a, linear3x3, sizeof l.a);
  std::memcpy(inv.a, inverseLinear3x3, sizeof inv.a);
  // The inverse transpose keeps normals perpendicular to their surfaces even when the scale is
  // uneven.
  Mat3 normalMatrix = granny::Transpose3(inv);
  for (int s = 0; s < info->SkeletonCount; ++s) {
    granny_skeleton* skel = info->Skeletons[s];
    std::vector<granny::Mat4> world(size_t(skel->BoneCount));
    for (int b = 0; b < skel->BoneCount; ++b) {
      granny_bone& bone = skel->Bones[b];
      // A child's position is relative to its parent, so the translation enters once, at the root.
      TransformTransform(&bone.LocalTransform, l, inv, bone.ParentIndex < 0 ? affine3 : nullptr);
      granny::Mat4 local = granny::TransformToMatrix(bone.LocalTransform);
      // Parents have lower indices, so the parent's world matrix is already finished. Row vectors
      // put the local matrix first.
      world[size_t(b)] = bone.ParentIndex < 0 ? local : granny::Mul(local, world[size_t(bone.ParentIndex)]);
      granny::Mat4 invWorld;
      // A rest matrix that cannot be inverted, such as one with zero scale, gets the identity.
      if (!granny::Inverse(world[size_t(b)], &invWorld)) invWorld = granny::Identity4();
      granny::Store4(invWorld, &bone.InverseWorld4x4[0][0]);
    }
  }
  // Going through the file's own list converts a listed vertex set once, even if several meshes
  // point to it.
  for (int i = 0; i < info->VertexDataCount; ++i) TransformVertices(info->VertexDatas[i], l, normalMatrix, affine3);
  for (int i = 0; i < info->MeshCount; ++i) {
    granny_mesh* mesh = info->Meshes[i];
    for (int k = 0; k < mesh->BoneBindingCount; ++k) {
      // The box's corners carried over, and the box around them.
      granny_bone_binding& bb = mesh->BoneBindings[k];
      float lo[3], hi[3];
      // The bits of c choose the corner: c = 5 takes max x, min y, max z. All eight are needed
      // because a rotation can make any of them the extreme.
      for (int c = 0; c < 8; ++c) {
        float p[3] = {(c & 1) ? bb.OBBMax[0] : bb.OBBMin[0], (c & 2) ? bb.OBBMax[1] : bb.OBBMin[1],
                      (c & 4) ? bb.OBBMax[2] : bb.OBBMin[2]};
        // Boxes lie in bone space, which is converted without the translation.
        MoveVector(l, p, nullptr);
        for (int j = 0; j < 3; ++j) {
          lo[j] = c == 0 ? p[j] : std::fmin(lo[j], p[j]);
          hi[j] = c == 0 ? p[j] : std::fmax(hi[j], p[j]);
        }
      }
      std::memcpy(bb.OBBMin, lo, sizeof lo);
      std::memcpy(bb.OBBMax, hi, sizeof hi);
    }
  }
  for (int i = 0; i < info->ModelCount; ++i) TransformTransform(&info->Models[i]->InitialPlacement, l, inv, affine3);
  for (int g = 0; g < info->TrackGroupCount; ++g) {
    granny_track_group* group = info->TrackGroups[g];
    for (int t = 0; t < group->TransformTrackCount; ++t) {
      granny_transform_track& track = group->TransformTracks[t];
      // TransformCurve picks its rule from the curve's Dimension (3, 4 or 9) and leaves other
      // dimensions unchanged.
      TransformCurve(&track.PositionCurve, l, inv);
      TransformCurve(&track.OrientationCurve, l, inv);
      TransformCurve(&track.ScaleShearCurve, l, inv);
    }
  }
}

bool GrannyVersionsMatch_(int majorVersion, int minorVersion, int, int) {
  return majorVersion == 2 && minorVersion == 4;
}
