// Mesh bindings and the processor skinning of vertices.
#include <cstring>
#include <vector>

#include "host/granny/granny_instance.h"
#include "host/granny/granny_internal.h"
#include "host/granny/granny_mesh.h"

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

void GrannyDeformVertices(const granny_mesh_deformer* d, const int* matrixIndices, const float* matrices,
                          int vertexCount, const void* sourceVertices, void* destVertices) {
  if (!d || !matrices || !sourceVertices || !destVertices || vertexCount <= 0) return;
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
