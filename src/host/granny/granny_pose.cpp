/*
 * Creates and frees model instances and poses, and turns per-bone local transforms into world
 * matrices. New poses start at identity; GrannyBuildWorldPose then multiplies each bone's local
 * matrix by its parent's finished world matrix, while GrannyGetWorldMatrixFromLocalPose walks one
 * bone's chain and needs no world pose. Both count on a parent having a lower index than its child
 * and treat a bone with any other parent as a root.
 */
#include <algorithm>

#include "host/granny/granny_instance.h"

using granny::Mat4;

granny_model_instance* GrannyInstantiateModel(const granny_model* model) {
  if (!model) return nullptr;
  auto* instance = new granny_model_instance;
  instance->model = model;
  return instance;
}

void GrannyFreeModelInstance(granny_model_instance* instance) {
  if (!instance) return;
  // The instance owns its controls, so a control pointer held elsewhere dangles after this call.
  for (granny_control* c : instance->controls) delete c;
  delete instance;
}

granny_skeleton* GrannyGetSourceSkeleton(const granny_model_instance* instance) {
  return instance && instance->model ? instance->model->Skeleton : nullptr;
}

granny_local_pose* GrannyNewLocalPose(int boneCount) {
  auto* pose = new granny_local_pose;
  // A negative count becomes 0; cast directly to size_t it would ask for a huge array.
  pose->transforms.resize(size_t(std::max(boneCount, 0)));
  for (auto& t : pose->transforms) granny::MakeIdentityTransform(&t);
  return pose;
}

void GrannyFreeLocalPose(granny_local_pose* pose) { delete pose; }

int GrannyGetLocalPoseBoneCount(const granny_local_pose* pose) { return pose ? int(pose->transforms.size()) : 0; }

granny_world_pose* GrannyNewWorldPose(int boneCount) {
  auto* pose = new granny_world_pose;
  size_t n = size_t(std::max(boneCount, 0));
  pose->world.assign(n, granny::Identity4());
  pose->composite.assign(n, granny::Identity4());
  return pose;
}

void GrannyFreeWorldPose(granny_world_pose* pose) { delete pose; }

int GrannyGetWorldPoseBoneCount(const granny_world_pose* pose) { return pose ? int(pose->world.size()) : 0; }

float* GrannyGetWorldPose4x4(const granny_world_pose* pose, int boneIndex) {
  if (!pose || boneIndex < 0 || size_t(boneIndex) >= pose->world.size()) return nullptr;
  // Points into the pose's own storage, so writing through it changes the pose, and it must not
  // outlive the pose.
  return const_cast<float*>(&pose->world[size_t(boneIndex)].m[0][0]);
}

granny_matrix_4x4* GrannyGetWorldPoseComposite4x4Array(const granny_world_pose* pose) {
  if (!pose || pose->composite.empty()) return nullptr;
  // Relies on Mat4 holding nothing but its float[4][4], so the vector's elements read as one array
  // of matrices.
  return reinterpret_cast<granny_matrix_4x4*>(const_cast<Mat4*>(pose->composite.data()));
}

void GrannyBuildWorldPose(const granny_skeleton* skeleton, int firstBone, int boneCount,
                          const granny_local_pose* localPose, const float* offset4x4, granny_world_pose* result) {
  if (!skeleton || !localPose || !result || firstBone < 0) return;
  Mat4 offset = offset4x4 ? granny::Load4(offset4x4) : granny::Identity4();
  // The range is cut to what the skeleton and both poses hold: bones 10 to 29 asked of a 25-bone
  // skeleton end at 25.
  int end = std::min({firstBone + std::max(boneCount, 0), skeleton->BoneCount, int(localPose->transforms.size()),
                      int(result->world.size())});
  for (int b = firstBone; b < end; ++b) {
    const granny_bone& bone = skeleton->Bones[b];
    Mat4 local = granny::TransformToMatrix(localPose->transforms[size_t(b)]);
    int p = bone.ParentIndex;
    // A parent below firstBone is not rebuilt here; its matrix is used as an earlier call left it.
    result->world[size_t(b)] = (p >= 0 && p < b) ? granny::Mul(local, result->world[size_t(p)]) : granny::Mul(local, offset);
    // With row vectors the left factor acts first: the vertex goes from rest space into the bone's
    // space, then out to the posed world.
    result->composite[size_t(b)] = granny::Mul(granny::Load4(&bone.InverseWorld4x4[0][0]), result->world[size_t(b)]);
  }
}

void GrannyGetWorldMatrixFromLocalPose(const granny_skeleton* skeleton, int boneIndex,
                                       const granny_local_pose* localPose, const float* offset4x4, float* result4x4) {
  if (!result4x4) return;
  Mat4 m = granny::Identity4();
  if (skeleton && localPose && boneIndex >= 0 && boneIndex < skeleton->BoneCount &&
      size_t(boneIndex) < localPose->transforms.size()) {
    for (int b = boneIndex; b >= 0;) {
      if (size_t(b) >= localPose->transforms.size()) break;
      // Parents multiply on the right. For a chain 5, 2, 0 the product is L5 * L2 * L0, with the
      // offset applied last.
      m = granny::Mul(m, granny::TransformToMatrix(localPose->transforms[size_t(b)]));
      int p = skeleton->Bones[b].ParentIndex;
      // The index must strictly fall, so the walk ends even if the parent links form a loop.
      b = p < b ? p : -1;
    }
  }
  // For a bone out of range m is still identity, so the result is the offset alone, or identity
  // without one.
  if (offset4x4) m = granny::Mul(m, granny::Load4(offset4x4));
  granny::Store4(m, result4x4);
}

bool GrannyFindBoneByName(const granny_skeleton* skeleton, const char* boneName, int* boneIndex) {
  if (!skeleton || !boneName || !boneIndex) return false;
  for (int b = 0; b < skeleton->BoneCount; ++b)
    if (granny::EqualNoCase(skeleton->Bones[b].Name, boneName)) {
      *boneIndex = b;
      return true;
    }
  return false;
}
