// Mesh bindings and the processor skinning of vertices.
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "host/granny/granny_deform_testing.h"
#include "host/granny/granny_instance.h"
#include "host/granny/granny_internal.h"
#include "host/granny/granny_mesh.h"
#include "host/granny/granny_workers.h"

struct granny_mesh_binding {
  const granny_mesh* mesh = nullptr;
  const granny_skeleton* from = nullptr;
  std::vector<int> fromBones;  // -1: the mesh's skeleton lacks the bone
  std::vector<int> toBones;
};

struct granny_mesh_deformer {
  int stride = 0;
  int position = 0, normal = 0, uv = -1;
  int weights = 0, indices = 0, influences = 0;
  bool weightsAreBytes = true;  // 0..255, else floats
  bool deformNormals = true;
};

granny_mesh_binding* GrannyNewMeshBinding(const granny_mesh* mesh, const granny_skeleton* fromSkeleton,
                                          const granny_skeleton* toSkeleton) {
  if (!mesh || !fromSkeleton || !toSkeleton) return nullptr;
  auto* binding = new granny_mesh_binding;
  binding->mesh = mesh;
  binding->from = fromSkeleton;
  for (int k = 0; k < mesh->BoneBindingCount; ++k) {
    int from = -1;
    GrannyFindBoneByName(fromSkeleton, mesh->BoneBindings[k].BoneName, &from);
    int to = -1;
    if (!GrannyFindBoneByName(toSkeleton, mesh->BoneBindings[k].BoneName, &to)) {
      // The nearest ancestor (in the mesh's own skeleton) that the other skeleton has; the
      // vertices keep their place relative to it.
      for (int b = from >= 0 ? fromSkeleton->Bones[from].ParentIndex : -1; b >= 0;
           b = fromSkeleton->Bones[b].ParentIndex < b ? fromSkeleton->Bones[b].ParentIndex : -1)
        if (GrannyFindBoneByName(toSkeleton, fromSkeleton->Bones[b].Name, &to)) {
          from = b;
          break;
        }
    }
    binding->fromBones.push_back(from);
    binding->toBones.push_back(to >= 0 ? to : 0);
  }
  return binding;
}

void GrannyFreeMeshBinding(granny_mesh_binding* binding) { delete binding; }

int GrannyGetMeshBindingBoneCount(const granny_mesh_binding* binding) {
  return binding ? int(binding->toBones.size()) : 0;
}

const int* GrannyGetMeshBindingToBoneIndices(const granny_mesh_binding* binding) {
  return binding && !binding->toBones.empty() ? binding->toBones.data() : nullptr;
}

int GrannyGetMeshBinding4x4ArraySize(const granny_mesh_binding*, int boneCount) {
  return boneCount > 0 ? boneCount * 16 * int(sizeof(float)) : 0;
}

void GrannyBuildMeshBinding4x4Array(const granny_mesh_binding* binding, const granny_world_pose* worldPose,
                                    int firstBone, int boneCount, float* matrix4x4Array) {
  if (!binding || !worldPose || !matrix4x4Array || firstBone < 0) return;
  for (int i = 0; i < boneCount; ++i) {
    size_t k = size_t(firstBone + i);
    granny::Mat4 m = granny::Identity4();
    if (k < binding->toBones.size()) {
      int from = binding->fromBones[k];
      size_t to = size_t(binding->toBones[k]);
      granny::Mat4 world = to < worldPose->world.size() ? worldPose->world[to] : granny::Identity4();
      m = from >= 0 ? granny::Mul(granny::Load4(&binding->from->Bones[from].InverseWorld4x4[0][0]), world) : world;
    }
    granny::Store4(m, matrix4x4Array + size_t(i) * 16);
  }
}

granny_mesh_deformer* GrannyNewMeshDeformer(const granny_data_type_definition* input,
                                            const granny_data_type_definition* output, int deformationType) {
  if (!input || !output) return nullptr;
  if (deformationType != GrannyDeformPosition && deformationType != GrannyDeformPositionNormal) return nullptr;
  // The output is always PNT332.
  int type, width;
  if (GrannyGetTotalObjectSize(output) != 32 || granny::FindMember(output, "Position", &type, &width) != 0 ||
      granny::FindMember(output, "Normal", &type, &width) != 12 ||
      granny::FindMember(output, "TextureCoordinates0", &type, &width) != 24)
    return nullptr;
  granny_mesh_deformer d;
  d.stride = GrannyGetTotalObjectSize(input);
  d.position = granny::FindMember(input, "Position", &type, &width);
  if (d.position < 0 || type != GrannyReal32Member || width != 3) return nullptr;
  d.normal = granny::FindMember(input, "Normal", &type, &width);
  if (d.normal < 0 || type != GrannyReal32Member || width != 3) return nullptr;
  d.uv = granny::FindMember(input, "TextureCoordinates0", &type, &width);
  if (d.uv >= 0 && (type != GrannyReal32Member || width != 2)) return nullptr;
  int weightType, weightWidth, indexType, indexWidth;
  d.weights = granny::FindMember(input, "BoneWeights", &weightType, &weightWidth);
  d.indices = granny::FindMember(input, "BoneIndices", &indexType, &indexWidth);
  if (d.weights < 0 || d.indices < 0 || indexType != GrannyUInt8Member || weightWidth != indexWidth ||
      weightWidth < 1 || weightWidth > 4)
    return nullptr;
  if (weightType == GrannyReal32Member)
    d.weightsAreBytes = false;
  else if (weightType != GrannyNormalUInt8Member && weightType != GrannyUInt8Member)
    return nullptr;
  d.influences = weightWidth;
  d.deformNormals = deformationType == GrannyDeformPositionNormal;
  return new granny_mesh_deformer(d);
}

void GrannyFreeMeshDeformer(granny_mesh_deformer* deformer) { delete deformer; }

namespace {

// Any layout the deformer accepts, one weight at a time.
void DeformAnyLayout(const granny_mesh_deformer* d, const int* matrixIndices, const float* matrices, int vertexCount,
                     const void* sourceVertices, void* destVertices) {
  auto* src = static_cast<const unsigned char*>(sourceVertices);
  auto* dst = static_cast<granny_pnt332_vertex*>(destVertices);
  for (int i = 0; i < vertexCount; ++i, src += d->stride) {
    float w[4];
    const unsigned char* bones = src + d->indices;
    if (d->weightsAreBytes) {
      for (int k = 0; k < d->influences; ++k) w[k] = src[d->weights + k] * (1.0f / 255.0f);
    } else {
      std::memcpy(w, src + d->weights, sizeof(float) * size_t(d->influences));
    }
    // The weighted sum of the bones' matrices (3 x 3 part and translation).
    float m[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < d->influences; ++k) {
      if (w[k] == 0.0f) continue;
      int b = bones[k];
      const float* M = matrices + size_t(matrixIndices ? matrixIndices[b] : b) * 16;
      const float wk = w[k];
      m[0] += wk * M[0], m[1] += wk * M[1], m[2] += wk * M[2];
      m[3] += wk * M[4], m[4] += wk * M[5], m[5] += wk * M[6];
      m[6] += wk * M[8], m[7] += wk * M[9], m[8] += wk * M[10];
      m[9] += wk * M[12], m[10] += wk * M[13], m[11] += wk * M[14];
    }
    float p[3], n[3];
    std::memcpy(p, src + d->position, sizeof p);
    std::memcpy(n, src + d->normal, sizeof n);
    granny_pnt332_vertex& out = dst[i];
    out.Position[0] = p[0] * m[0] + p[1] * m[3] + p[2] * m[6] + m[9];
    out.Position[1] = p[0] * m[1] + p[1] * m[4] + p[2] * m[7] + m[10];
    out.Position[2] = p[0] * m[2] + p[1] * m[5] + p[2] * m[8] + m[11];
    if (d->deformNormals) {
      out.Normal[0] = n[0] * m[0] + n[1] * m[3] + n[2] * m[6];
      out.Normal[1] = n[0] * m[1] + n[1] * m[4] + n[2] * m[7];
      out.Normal[2] = n[0] * m[2] + n[1] * m[5] + n[2] * m[8];
    } else {
      std::memcpy(out.Normal, n, sizeof n);
    }
    if (d->uv >= 0)
      std::memcpy(out.UV, src + d->uv, sizeof out.UV);
    else
      out.UV[0] = out.UV[1] = 0.0f;
  }
}

#if defined(__x86_64__)
#define DK4_FMA_TARGET __attribute__((target("avx2,fma")))

// The bones' identity table, for callers that pass none.
const struct IdentityBones {
  int index[256];
  IdentityBones() {
    for (int i = 0; i < 256; ++i) index[i] = i;
  }
} kIdentityBones;

// Adds bone k's matrix, weighted, to the sum of rows 0 and 1 and the sum of rows 2 and 3. A bone
// without weight is never looked up (its index may be anything): the first entry's matrix is
// added times 0 instead.
DK4_FMA_TARGET inline void AddWeightedBone(__m256 weights, const unsigned char* bytes, const unsigned char* bones,
                                           int k, const int* table, const float* matrices, __m256& rows01,
                                           __m256& rows23) {
  const float* m = matrices + size_t(table[bytes[k] ? bones[k] : 0]) * 16;
  const __m256 w = _mm256_permutevar8x32_ps(weights, _mm256_set1_epi32(k));
  rows01 = _mm256_fmadd_ps(w, _mm256_loadu_ps(m), rows01);
  rows23 = _mm256_fmadd_ps(w, _mm256_loadu_ps(m + 8), rows23);
}

// x * row0 + y * row1 + z * row2 + w * row3 of the three floats at `at` and w in the upper half
// of `fourth`: the two halves of the products, added.
DK4_FMA_TARGET inline __m128 MoveByRows(const unsigned char* at, __m256 fourth, __m256 rows01, __m256 rows23) {
  const __m256 v = _mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(at)));
  const __m256 xy = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
  const __m256 zw = _mm256_blend_ps(_mm256_permutevar8x32_ps(v, _mm256_set1_epi32(2)), fourth, 0xF0);
  const __m256 sum = _mm256_fmadd_ps(zw, rows23, _mm256_mul_ps(xy, rows01));
  return _mm_add_ps(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1));
}

// Four byte weights a vertex (every model the game loads) with 256-bit fused multiply-adds: the
// bones' matrices are summed two rows at a time, and the vertex is moved by the sum. The sums
// are rounded once per step instead of twice, so results may differ from the general loop's in
// the last bits. Position and normal are read 16 bytes at a time, so each needs 4 bytes of the
// vertex after it (true of the game's layout).
DK4_FMA_TARGET void DeformFourByteWeights(const granny_mesh_deformer& d, const int* matrixIndices,
                                          const float* matrices, int vertexCount, const unsigned char* src,
                                          granny_pnt332_vertex* dst) {
  const size_t stride = size_t(d.stride);
  const int position = d.position, normal = d.normal, uv = d.uv, weightsAt = d.weights, bonesAt = d.indices;
  const bool deformNormals = d.deformNormals;
  const int* table = matrixIndices ? matrixIndices : kIdentityBones.index;
  for (int i = 0; i < vertexCount; ++i, src += stride) {
    const unsigned char* bytes = src + weightsAt;
    const unsigned char* bones = src + bonesAt;
    // The four weights as the general loop makes them: each byte times 1 / 255.
    std::int32_t packed;
    std::memcpy(&packed, bytes, 4);
    const __m256 weights = _mm256_castps128_ps256(
        _mm_mul_ps(_mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(packed))), _mm_set1_ps(1.0f / 255.0f)));
    __m256 rows01 = _mm256_setzero_ps(), rows23 = _mm256_setzero_ps();
    AddWeightedBone(weights, bytes, bones, 0, table, matrices, rows01, rows23);
    AddWeightedBone(weights, bytes, bones, 1, table, matrices, rows01, rows23);
    AddWeightedBone(weights, bytes, bones, 2, table, matrices, rows01, rows23);
    AddWeightedBone(weights, bytes, bones, 3, table, matrices, rows01, rows23);
    granny_pnt332_vertex& out = dst[i];
    // Stored in order, each store's spare lane overwritten by the next: all within the vertex.
    _mm_storeu_ps(out.Position, MoveByRows(src + position, _mm256_set1_ps(1.0f), rows01, rows23));
    if (deformNormals)
      _mm_storeu_ps(out.Normal, MoveByRows(src + normal, _mm256_setzero_ps(), rows01, rows23));
    else
      std::memcpy(out.Normal, src + normal, sizeof out.Normal);
    if (uv >= 0)
      std::memcpy(out.UV, src + uv, sizeof out.UV);
    else
      out.UV[0] = out.UV[1] = 0.0f;
  }
}
#undef DK4_FMA_TARGET

bool HasFusedMultiplyAdd() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}
#endif

}  // namespace

void GrannyTestDeformVerticesOnOneThread(const granny_mesh_deformer* d, const int* matrixIndices,
                                          const float* matrices, int vertexCount, const void* sourceVertices,
                                          void* destVertices) {
  if (!d || !matrices || !sourceVertices || !destVertices || vertexCount <= 0) return;
#if defined(__x86_64__)
  if (d->weightsAreBytes && d->influences == 4 && d->position + 16 <= d->stride && d->normal + 16 <= d->stride &&
      HasFusedMultiplyAdd())
    return DeformFourByteWeights(*d, matrixIndices, matrices, vertexCount,
                                 static_cast<const unsigned char*>(sourceVertices),
                                 static_cast<granny_pnt332_vertex*>(destVertices));
#endif
  DeformAnyLayout(d, matrixIndices, matrices, vertexCount, sourceVertices, destVertices);
}

namespace {

// Fewer vertices than this cost more to hand to another thread than to deform.
constexpr int kVerticesPerPart = 2048;

struct DeformCall {
  const granny_mesh_deformer* d;
  const int* matrixIndices;
  const float* matrices;
  const unsigned char* source;
  granny_pnt332_vertex* dest;
};

// Each part writes only its own vertices.
void DeformPart(const void* context, int begin, int end) {
  const DeformCall& c = *static_cast<const DeformCall*>(context);
  GrannyTestDeformVerticesOnOneThread(c.d, c.matrixIndices, c.matrices, end - begin,
                                      c.source + size_t(begin) * size_t(c.d->stride), c.dest + begin);
}

}  // namespace

void GrannyDeformVertices(const granny_mesh_deformer* d, const int* matrixIndices, const float* matrices,
                          int vertexCount, const void* sourceVertices, void* destVertices) {
  if (!d || !matrices || !sourceVertices || !destVertices || vertexCount <= 0) return;
  const DeformCall call{d, matrixIndices, matrices, static_cast<const unsigned char*>(sourceVertices),
                        static_cast<granny_pnt332_vertex*>(destVertices)};
  granny::RunInParts(vertexCount, kVerticesPerPart, DeformPart, &call);
}
