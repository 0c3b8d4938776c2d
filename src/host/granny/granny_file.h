// The model run time's files: a model or animation file read whole, the structures it holds
// (art-tool information, textures, materials, skeletons, meshes, models, animations), the basis
// conversion, freeing of the sections whose contents have been copied elsewhere, and texture copies.
//
// Files are glTF 2.0 assets (binary .glb layout, or JSON with every buffer and image embedded).
// Each scene of the asset is one model whose skeleton holds every node of the scene (parents
// before children), so rigid parts follow their own node and skinned meshes their joints. Meshes
// are stored in the model's rest space. Names come from the asset: bones from node names, meshes
// from mesh names, textures from image names (or URIs), animations from animation names.
//
// Coordinates: a point transforms as Linear * p + Affine with Linear3x3 stored row by row (column
// vectors); 4 x 4 matrices are row-vector (p * M, translation in row 4) like the device's.
#pragma once

#include <cstdint>

enum granny_transform_flags : uint32_t {
  GrannyHasPosition = 0x1,
  GrannyHasOrientation = 0x2,
  GrannyHasScaleShear = 0x4,
};

// A bone or node transform: p' = Position + Orientation * (ScaleShear * p).
struct granny_transform {
  uint32_t Flags;
  float Position[3];
  float Orientation[4];    // quaternion x, y, z, w
  float ScaleShear[3][3];  // row by row
};

struct granny_art_tool_info {
  const char* FromArtToolName;
  int ArtToolMajorRevision;
  int ArtToolMinorRevision;
  float UnitsPerMeter;
  float Origin[3];
  float RightVector[3];
  float UpVector[3];
  float BackVector[3];  // toward a viewer looking at the model's front
};

// Pixel layouts: bytes per pixel and, for red, green, blue and alpha, the bit position and width
// within the little-endian pixel word.
struct granny_pixel_layout {
  int BytesPerPixel;
  int ShiftForComponent[4];
  int BitsForComponent[4];
};
// Bytes B, G, R, A (the device's A8R8G8B8).
extern const granny_pixel_layout* const GrannyBGRA8888PixelFormat;
// Bytes R, G, B, A.
extern const granny_pixel_layout* const GrannyRGBA8888PixelFormat;

enum granny_texture_type { GrannyColorMapTextureType = 0, GrannyCubeMapTextureType = 1 };
enum granny_texture_encoding {
  GrannyUserTextureEncoding = 0,  // a picture file (PNG or JPEG) kept as it was stored
  GrannyRawTextureEncoding = 1,   // pixels in the texture's Layout
  GrannyS3TCTextureEncoding = 2,  // 4 x 4 blocks, by SubFormat
  GrannyBinkTextureEncoding = 3,
};
enum granny_s3tc_texture_format {
  GrannyS3TCBGR565 = 0,                     // DXT1
  GrannyS3TCBGRA5551 = 1,                   // DXT1 with one-bit alpha
  GrannyS3TCBGRA8888MappedAlpha = 2,        // explicit alpha (DXT2/DXT3 blocks)
  GrannyS3TCBGRA8888InterpolatedAlpha = 3,  // interpolated alpha (DXT4/DXT5 blocks)
};

struct granny_texture_mip_level {
  int Stride;  // bytes a row (raw), 0 otherwise
  int PixelByteCount;
  void* PixelBytes;  // null once the texture section is freed
};
struct granny_texture_image {
  int MIPLevelCount;
  granny_texture_mip_level* MIPLevels;
};
struct granny_texture {
  const char* FromFileName;
  int TextureType;
  int Width;
  int Height;
  int Encoding;
  int SubFormat;
  granny_pixel_layout Layout;
  int ImageCount;
  granny_texture_image* Images;
};

enum granny_material_texture_type {
  GrannyUnknownTextureType = 0,
  GrannyAmbientColorTexture = 1,
  GrannyDiffuseColorTexture = 2,
  GrannySpecularColorTexture = 3,
  GrannySelfIlluminationTexture = 4,
  GrannyOpacityTexture = 5,
  GrannyBumpHeightTexture = 6,
};

struct granny_material;
// A material's map: a sub-material used for a purpose ("Diffuse Color", "Bump", ...).
struct granny_material_map {
  const char* Usage;
  granny_material* Material;
};
struct granny_material {
  const char* Name;
  int MapCount;
  granny_material_map* Maps;
  granny_texture* Texture;
};

struct granny_bone {
  const char* Name;
  int ParentIndex;  // -1 for a root; always below the bone's own index
  granny_transform LocalTransform;
  float InverseWorld4x4[4][4];  // inverse of the rest pose's world matrix
};
struct granny_skeleton {
  const char* Name;
  int BoneCount;
  granny_bone* Bones;
};

// Vertex layouts: a list of members ended by GrannyEndMember.
enum granny_member_type {
  GrannyEndMember = 0,
  GrannyReal32Member = 1,
  GrannyUInt8Member = 2,
  GrannyNormalUInt8Member = 3,  // 0..255 for 0..1
};
struct granny_data_type_definition {
  int Type;
  const char* Name;
  int ArrayWidth;
};

struct granny_vertex_data {
  granny_data_type_definition* VertexType;
  int VertexCount;
  void* Vertices;  // null once its section is freed
};
// A whole set of vertices in the mesh's layout, to draw in place of the base ones.
struct granny_morph_target {
  const char* ScalarName;
  granny_vertex_data* VertexData;
};
struct granny_tri_material_group {
  int MaterialIndex;
  int TriFirst;
  int TriCount;
};
struct granny_tri_topology {
  int GroupCount;
  granny_tri_material_group* Groups;
  int IndexCount;
  int32_t* Indices;  // null once its section is freed
};
struct granny_material_binding {
  granny_material* Material;  // null for a primitive without material
};
// A bone the mesh's vertices follow, with the box around those vertices in the bone's space.
struct granny_bone_binding {
  const char* BoneName;
  float OBBMin[3];
  float OBBMax[3];
};
struct granny_mesh {
  const char* Name;
  granny_vertex_data* PrimaryVertexData;
  int MorphTargetCount;
  granny_morph_target* MorphTargets;
  granny_tri_topology* PrimaryTopology;
  int MaterialBindingCount;
  granny_material_binding* MaterialBindings;
  int BoneBindingCount;
  granny_bone_binding* BoneBindings;
};

struct granny_model_mesh_binding {
  granny_mesh* Mesh;
};
struct granny_model {
  const char* Name;
  granny_skeleton* Skeleton;
  granny_transform InitialPlacement;
  int MeshBindingCount;
  granny_model_mesh_binding* MeshBindings;
};

enum granny_curve_interpolation { GrannyCurveLinear = 0, GrannyCurveStep = 1, GrannyCurveCubicSpline = 2 };
// Keyed values: Knots[KnotCount] times; Controls holds Dimension floats a knot (three such sets a
// knot for cubic splines: in-tangent, value, out-tangent).
struct granny_curve {
  int Interpolation;
  int Dimension;
  int KnotCount;
  float* Knots;
  float* Controls;
};
// One bone's motion; components the animation does not key hold the node's own value.
struct granny_transform_track {
  const char* Name;
  granny_curve PositionCurve;     // 3
  granny_curve OrientationCurve;  // 4, quaternion x, y, z, w
  granny_curve ScaleShearCurve;   // 9, row by row
};
struct granny_track_group {
  const char* Name;
  int TransformTrackCount;
  granny_transform_track* TransformTracks;
};
struct granny_animation {
  const char* Name;
  float Duration;
  float TimeStep;
  int TrackGroupCount;
  granny_track_group** TrackGroups;
};

struct granny_file_info {
  granny_art_tool_info* ArtToolInfo;
  const char* FromFileName;
  int TextureCount;
  granny_texture** Textures;
  int MaterialCount;
  granny_material** Materials;
  int SkeletonCount;
  granny_skeleton** Skeletons;
  int VertexDataCount;
  granny_vertex_data** VertexDatas;
  int TriTopologyCount;
  granny_tri_topology** TriTopologies;
  int MeshCount;
  granny_mesh** Meshes;
  int ModelCount;
  granny_model** Models;
  int TrackGroupCount;
  granny_track_group** TrackGroups;
  int AnimationCount;
  granny_animation** Animations;
};

// Sections of a file. Vertices and indices live apart by kind so that what has been copied into
// device buffers can be freed while the rest stays usable.
enum granny_standard_section_index {
  GrannyStandardMainSection = 0,
  GrannyStandardRigidVertexSection = 1,
  GrannyStandardRigidIndexSection = 2,
  GrannyStandardDeformableVertexSection = 3,
  GrannyStandardDeformableIndexSection = 4,
  GrannyStandardTextureSection = 5,
  GrannyStandardDiscardableSection = 6,
  GrannyStandardUnloadedSection = 7,
  GrannyStandardSectionCount = 8,
};

struct granny_file;

// Null when the file is missing, unreadable or not a well-formed asset.
granny_file* GrannyReadEntireFile(const char* fileName);
granny_file* GrannyReadEntireFileFromMemory(int memorySize, const void* memory);
granny_file_info* GrannyGetFileInfo(granny_file* file);
void GrannyFreeFileSection(granny_file* file, int sectionIndex);
void GrannyFreeFile(granny_file* file);

// The conversion from the file's art-tool space to the desired one; false without art-tool
// information or with degenerate axes.
bool GrannyComputeBasisConversion(const granny_file_info* fileInfo, float desiredUnitsPerMeter,
                                  const float* desiredOrigin3, const float* desiredRight3,
                                  const float* desiredUp3, const float* desiredBack3, float* resultAffine3,
                                  float* resultLinear3x3, float* resultInverseLinear3x3);
// Applies a conversion to everything in the file: skeletons, vertices, morph targets, bone boxes,
// model placements and animations.
void GrannyTransformFile(granny_file_info* fileInfo, const float* affine3, const float* linear3x3,
                         const float* inverseLinear3x3, uint32_t flags);

// Copies one level of one image into pixels of the given layout, scaling when the size asked for
// differs from the level's. False when the texture's data is gone or cannot be decoded.
bool GrannyCopyTextureImage(const granny_texture* texture, int imageIndex, int mipIndex,
                            const granny_pixel_layout* layout, int destWidth, int destHeight, int destStride,
                            void* pixels);
granny_texture* GrannyGetMaterialTextureByType(const granny_material* material, int type);

// Whether the library is the version the caller was built for (major and minor must agree).
bool GrannyVersionsMatch_(int majorVersion, int minorVersion, int customization, int buildNumber);
