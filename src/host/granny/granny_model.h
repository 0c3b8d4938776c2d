// Model instances and poses: local poses (a transform a bone), world poses (a world and a composite
// matrix a bone), and the operations that build them.
#pragma once

#include "host/granny/granny_file.h"

using granny_matrix_4x4 = float[4][4];

struct granny_model_instance;
granny_model_instance* GrannyInstantiateModel(const granny_model* model);
// Also frees every control playing on the instance.
void GrannyFreeModelInstance(granny_model_instance* instance);
granny_skeleton* GrannyGetSourceSkeleton(const granny_model_instance* instance);

struct granny_local_pose;
granny_local_pose* GrannyNewLocalPose(int boneCount);
void GrannyFreeLocalPose(granny_local_pose* pose);
int GrannyGetLocalPoseBoneCount(const granny_local_pose* pose);

struct granny_world_pose;
granny_world_pose* GrannyNewWorldPose(int boneCount);
void GrannyFreeWorldPose(granny_world_pose* pose);
int GrannyGetWorldPoseBoneCount(const granny_world_pose* pose);
// The bone's world matrix.
float* GrannyGetWorldPose4x4(const granny_world_pose* pose, int boneIndex);
// Per bone, its inverse rest matrix times its world matrix: moves a vertex of the rest model to
// where the bone now puts it.
granny_matrix_4x4* GrannyGetWorldPoseComposite4x4Array(const granny_world_pose* pose);

// World and composite matrices of bones firstBone .. firstBone + boneCount - 1, the roots placed by
// offset4x4 (null: identity). Bones are built in order, so a bone's parent must be built first.
void GrannyBuildWorldPose(const granny_skeleton* skeleton, int firstBone, int boneCount,
                          const granny_local_pose* localPose, const float* offset4x4, granny_world_pose* result);
// The world matrix of one bone from its chain of local transforms.
void GrannyGetWorldMatrixFromLocalPose(const granny_skeleton* skeleton, int boneIndex,
                                       const granny_local_pose* localPose, const float* offset4x4,
                                       float* result4x4);
// Names compare ignoring ASCII case; the first match wins. false leaves *boneIndex alone.
bool GrannyFindBoneByName(const granny_skeleton* skeleton, const char* boneName, int* boneIndex);
