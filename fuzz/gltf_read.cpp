// Model files from untrusted bytes: read them, and use whatever was read as the game would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/granny/granny.h"

namespace {

// Plays the file's animations on one instance of the model, then deforms the model's meshes with
// the resulting bone matrices. The instance and both poses belong to this function and are freed
// at its end; the model and info stay the file's.
void UseModel(const granny_model* model, const granny_file_info* info) {
  const granny_skeleton* skel = model->Skeleton;
  granny_model_instance* instance = GrannyInstantiateModel(model);
  granny_local_pose* local = GrannyNewLocalPose(skel->BoneCount);
  granny_world_pose* world = GrannyNewWorldPose(skel->BoneCount);
  // At most four controls are layered, with loop counts 0 to 3, so different loop settings are
  // sampled together.
  for (int a = 0; a < info->AnimationCount && a < 4; ++a) {
    granny_control* c = GrannyPlayControlledAnimation(0.0f, info->Animations[a], instance);
    GrannySetControlLoopCount(c, a);
    GrannyEaseControlIn(c, 0.1f, false);
  }
  // Each pass overwrites the same two poses, so the meshes below are deformed with the pose at 1.5
  // seconds.
  for (float t : {0.0f, 0.37f, 1.5f}) {
    GrannySetModelClock(instance, t);
    GrannySampleModelAnimations(instance, 0, skel->BoneCount, local);
    GrannyBuildWorldPose(skel, 0, skel->BoneCount, local, nullptr, world);
  }
  // Without bones there is no first matrix to point at; the null then skips deformation.
  const float* matrices = skel->BoneCount ? &GrannyGetWorldPoseComposite4x4Array(world)[0][0][0] : nullptr;
  for (int m = 0; m < model->MeshBindingCount; ++m) {
    const granny_mesh* mesh = model->MeshBindings[m].Mesh;
    int n = GrannyGetMeshVertexCount(mesh);
    std::vector<granny_pnt332_vertex> out(static_cast<size_t>(n));
    GrannyCopyMeshVertices(mesh, GrannyPNT332VertexType, out.data());
    std::vector<uint16_t> indices(size_t(GrannyGetMeshIndexCount(mesh)));
    // The 2 is the index size in bytes and must match the uint16_t elements of the buffer.
    GrannyCopyMeshIndices(mesh, 2, indices.data());
    granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, skel, skel);
    granny_mesh_deformer* d = GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh), GrannyPNT332VertexType, 2);
    // Deformed vertices, and then each morph target's, overwrite the plain copy in the same
    // buffer, which holds n vertices.
    if (d && matrices) {
      GrannyDeformVertices(d, GrannyGetMeshBindingToBoneIndices(binding), matrices, n, GrannyGetMeshVertices(mesh),
                           out.data());
      for (int k = 0; k < GrannyGetMeshMorphTargetCount(mesh); ++k)
        GrannyDeformVertices(d, GrannyGetMeshBindingToBoneIndices(binding), matrices, n,
                             GrannyGetMeshMorphVertices(mesh, k), out.data());
    }
    GrannyFreeMeshDeformer(d);
    GrannyFreeMeshBinding(binding);
  }
  GrannyFreeWorldPose(world);
  GrannyFreeLocalPose(local);
  GrannyFreeModelInstance(instance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The limit of 1,048,576 bytes also keeps the size within an int for the read below.
  if (size > (1 << 20)) return 0;
  granny_file* file = GrannyReadEntireFileFromMemory(int(size), data);
  granny_file_info* info = GrannyGetFileInfo(file);
  if (info) {
    for (int t = 0; t < info->TextureCount; ++t) {
      const granny_texture* tex = info->Textures[t];
      // Checked before the sizes are cast and multiplied: zero and negative ones are skipped, and
      // the largest buffer is 1024 * 1024 * 4 bytes, or 4 MiB.
      if (tex->Width > 0 && tex->Height > 0 && tex->Width <= 1024 && tex->Height <= 1024) {
        std::vector<uint8_t> px(size_t(tex->Width) * size_t(tex->Height) * 4);
        GrannyCopyTextureImage(tex, 0, 0, GrannyBGRA8888PixelFormat, tex->Width, tex->Height, tex->Width * 4, px.data());
      }
    }
    float origin[3] = {0, 0, 0}, right[3] = {0, 0, -1}, up[3] = {0, 1, 0}, back[3] = {1, 0, 0};
    float affine[3], linear[9], inverse[9];
    // Converts the file's contents in place, so it comes before the models are used. If no
    // conversion can be computed, they are used as read.
    if (GrannyComputeBasisConversion(info, 1.0f, origin, right, up, back, affine, linear, inverse))
      GrannyTransformFile(info, affine, linear, inverse, 0);
    for (int m = 0; m < info->ModelCount; ++m) UseModel(info->Models[m], info);
  }
  GrannyFreeFile(file);
  return 0;
}
