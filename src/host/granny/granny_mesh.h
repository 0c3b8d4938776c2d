// Meshes: vertex and index copies, triangle groups, morph targets, bindings of a mesh to a
// skeleton and the deformers that skin vertices on the processor.
#pragma once

#include "host/granny/granny_file.h"

// 32 bytes: position, normal, texture coordinate.
struct granny_pnt332_vertex {
  float Position[3];
  float Normal[3];
  float UV[2];
};
// 40 bytes: position, four bone weights (summing to 255) and bone indices, normal, texture coordinate.
struct granny_pwnt3432_vertex {
  float Position[3];
  uint8_t BoneWeights[4];
  uint8_t BoneIndices[4];
  float Normal[3];
  float UV[2];
};
extern granny_data_type_definition GrannyPNT332VertexType[];
extern granny_data_type_definition GrannyPWNT3432VertexType[];

// Bytes of one vertex of a layout.
int GrannyGetTotalObjectSize(const granny_data_type_definition* type);

// A rigid mesh has no skin: it follows its single bone binding as a whole.
bool GrannyMeshIsRigid(const granny_mesh* mesh);
int GrannyGetMeshVertexCount(const granny_mesh* mesh);
granny_data_type_definition* GrannyGetMeshVertexType(const granny_mesh* mesh);
void* GrannyGetMeshVertices(const granny_mesh* mesh);
// Every vertex converted member by member (by name) into the given layout.
void GrannyCopyMeshVertices(const granny_mesh* mesh, const granny_data_type_definition* vertexType,
                            void* destVertices);
int GrannyGetMeshIndexCount(const granny_mesh* mesh);
// bytesPerIndex 2 or 4.
void GrannyCopyMeshIndices(const granny_mesh* mesh, int bytesPerIndex, void* destIndices);
int GrannyGetMeshTriangleGroupCount(const granny_mesh* mesh);
granny_tri_material_group* GrannyGetMeshTriangleGroups(const granny_mesh* mesh);
int GrannyGetMeshMorphTargetCount(const granny_mesh* mesh);
// The vertices of a morph target in the mesh's layout; the base vertices for an index out of range.
void* GrannyGetMeshMorphVertices(const granny_mesh* mesh, int morphTargetIndex);

// A mesh bound onto a skeleton: its bone bindings, found by name in fromSkeleton (the skeleton the
// mesh was made for), mapped onto the bones of toSkeleton (another model's for clothing). A bone
// that toSkeleton lacks follows its nearest ancestor that it has, else bone 0.
struct granny_mesh_binding;
granny_mesh_binding* GrannyNewMeshBinding(const granny_mesh* mesh, const granny_skeleton* fromSkeleton,
                                          const granny_skeleton* toSkeleton);
void GrannyFreeMeshBinding(granny_mesh_binding* binding);
int GrannyGetMeshBindingBoneCount(const granny_mesh_binding* binding);
// For each bone binding of the mesh, the bone index in toSkeleton.
const int* GrannyGetMeshBindingToBoneIndices(const granny_mesh_binding* binding);

struct granny_world_pose;
int GrannyGetMeshBinding4x4ArraySize(const granny_mesh_binding* binding, int boneCount);
// For bone bindings firstBone .. firstBone + boneCount - 1: the matrix taking a vertex of the mesh's
// rest space to the posed world (fromSkeleton's inverse rest times toSkeleton's posed bone).
void GrannyBuildMeshBinding4x4Array(const granny_mesh_binding* binding, const granny_world_pose* worldPose,
                                    int firstBone, int boneCount, float* matrix4x4Array);

enum granny_deformation_type {
  GrannyDeformPosition = 1,
  GrannyDeformPositionNormal = 2,
};
struct granny_mesh_deformer;
// Null when no deformer skins the input layout into the output layout (the input needs
// positions, normals and up to four bone weights; the output is GrannyPNT332VertexType).
granny_mesh_deformer* GrannyNewMeshDeformer(const granny_data_type_definition* inputVertexLayout,
                                            const granny_data_type_definition* outputVertexLayout,
                                            int deformationType);
void GrannyFreeMeshDeformer(granny_mesh_deformer* deformer);
// Each vertex's bone indices pick matrices matrix4x4Array[matrixIndices[i]] (or [i] without a
// table); the weighted matrices move the position (and normal), the texture coordinate is copied.
void GrannyDeformVertices(const granny_mesh_deformer* deformer, const int* matrixIndices,
                          const float* matrix4x4Array, int vertexCount, const void* sourceVertices,
                          void* destVertices);
