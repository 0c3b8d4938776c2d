// Reading model files: what the file information holds, vertex and index copies, sections,
// textures and the basis conversion.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model_files.h"

namespace {

// Returns the first mesh of that name, or null if there is none. The info must not be null, and
// the mesh belongs to the loaded file, so it is valid only while that file is.
const granny_mesh* MeshNamed(const granny_file_info* info, const char* name) {
  for (int i = 0; i < info->MeshCount; ++i)
    if (std::strcmp(info->Meshes[i]->Name, name) == 0) return info->Meshes[i];
  return nullptr;
}

TEST(GrannyFile, RigidPropInformation) {
  ModelFiles files;
  LoadedFile f(files.Write("prop.gr2", gltf::RigidProp()));
  // ASSERT rather than EXPECT, because the lines below go through this pointer and must not run if
  // the load failed.
  ASSERT_NE(f.info, nullptr);
  ASSERT_NE(f.info->ArtToolInfo, nullptr);
  EXPECT_FLOAT_EQ(f.info->ArtToolInfo->UnitsPerMeter, 1.0f);
  EXPECT_FLOAT_EQ(f.info->ArtToolInfo->BackVector[2], 1.0f);

  ASSERT_EQ(f.info->TextureCount, 2);
  EXPECT_STREQ(f.info->Textures[0]->FromFileName, "prop_wood.png");
  EXPECT_STREQ(f.info->Textures[1]->FromFileName, "prop_brass.png");
  const granny_texture* t = f.info->Textures[0];
  EXPECT_EQ(t->TextureType, GrannyColorMapTextureType);
  EXPECT_EQ(t->Width, 4);
  EXPECT_EQ(t->Height, 4);
  EXPECT_NE(t->Encoding, GrannyS3TCTextureEncoding);
  ASSERT_EQ(t->ImageCount, 1);
  EXPECT_EQ(t->Images[0].MIPLevelCount, 1);

  ASSERT_EQ(f.info->MaterialCount, 2);
  EXPECT_STREQ(f.info->Materials[1]->Name, "brass");
  // Compares pointers: the material refers to the very texture object in the file's list, not to a
  // copy of it.
  EXPECT_EQ(GrannyGetMaterialTextureByType(f.info->Materials[1], GrannyDiffuseColorTexture), f.info->Textures[1]);
  EXPECT_EQ(GrannyGetMaterialTextureByType(f.info->Materials[1], GrannySpecularColorTexture), nullptr);
  EXPECT_EQ(GrannyGetMaterialTextureByType(nullptr, GrannyDiffuseColorTexture), nullptr);

  ASSERT_EQ(f.info->ModelCount, 1);
  const granny_model* model = f.info->Models[0];
  EXPECT_STREQ(model->Name, "Prop");
  ASSERT_EQ(model->Skeleton->BoneCount, 2);
  EXPECT_STREQ(model->Skeleton->Bones[0].Name, "prop");
  EXPECT_STREQ(model->Skeleton->Bones[1].Name, "lid");
  // Parents are given as indices into the same bone array, so the lid hangs from bone 0, the prop.
  EXPECT_EQ(model->Skeleton->Bones[1].ParentIndex, 0);
  ASSERT_EQ(model->MeshBindingCount, 2);
  EXPECT_STREQ(model->MeshBindings[0].Mesh->Name, "body");
  EXPECT_STREQ(model->MeshBindings[1].Mesh->Name, "lid");
}

TEST(GrannyFile, JsonWithEmbeddedBufferReadsLikeBinary) {
  ModelFiles files;
  LoadedFile glb(files.Write("a.gr2", gltf::RigidProp()));
  // The third argument asks for the JSON form. Both files are named .gr2, so the name cannot tell
  // the reader which layout it has been given.
  LoadedFile json(files.Write("b.gr2", gltf::RigidProp(), true));
  ASSERT_NE(json.info, nullptr);
  const granny_mesh* a = MeshNamed(glb.info, "body");
  const granny_mesh* b = MeshNamed(json.info, "body");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(GrannyGetMeshVertexCount(a), GrannyGetMeshVertexCount(b));
  // A PNT332 vertex is eight floats (position 3, normal 3, texture coordinate 2), 32 bytes, so
  // this compares the whole vertex array.
  EXPECT_EQ(std::memcmp(GrannyGetMeshVertices(a), GrannyGetMeshVertices(b), size_t(GrannyGetMeshVertexCount(a)) * 32), 0);
  EXPECT_EQ(json.info->TextureCount, 2);
}

TEST(GrannyFile, RigidMeshCopiesAndTriangleGroups) {
  ModelFiles files;
  LoadedFile f(files.Write("prop.gr2", gltf::RigidProp()));
  const granny_mesh* body = MeshNamed(f.info, "body");
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(GrannyMeshIsRigid(body));
  EXPECT_EQ(GrannyGetMeshVertexType(body), GrannyPNT332VertexType);
  EXPECT_EQ(GrannyGetTotalObjectSize(GrannyPNT332VertexType), 32);
  ASSERT_EQ(GrannyGetMeshVertexCount(body), 48);  // two boxes of 24
  // Each box has 6 faces of 2 triangles, 36 indices, and the mesh holds two boxes.
  ASSERT_EQ(GrannyGetMeshIndexCount(body), 72);

  std::vector<granny_pnt332_vertex> v(48);
  // Copies the whole mesh into a buffer the caller must size, here 48 vertices of the requested
  // type.
  GrannyCopyMeshVertices(body, GrannyPNT332VertexType, v.data());
  // The knob's front face (the brass box's +Z face) is its fifth face: vertices 24 + 16 ..
  EXPECT_FLOAT_EQ(v[24 + 16].Position[2], 18.0f);
  EXPECT_FLOAT_EQ(v[24 + 16].Position[0], 9.0f);
  EXPECT_FLOAT_EQ(v[24 + 16].Normal[2], 1.0f);
  EXPECT_FLOAT_EQ(v[0].Position[0], 20.0f);  // the body's +X face

  std::vector<uint16_t> idx(72);
  // The second argument is the size of one index in bytes and must match the buffer's element
  // type: 2 for uint16_t here, 4 for int32_t below.
  GrannyCopyMeshIndices(body, 2, idx.data());
  EXPECT_EQ(idx[0], 0);
  EXPECT_EQ(idx[2], 2);
  EXPECT_EQ(idx[36], 24);  // the second primitive's vertices follow the first's
  std::vector<int32_t> idx32(72);
  GrannyCopyMeshIndices(body, 4, idx32.data());
  // The last index names the last vertex of the second box, 47 in the joined array.
  EXPECT_EQ(idx32[71], 24 + 23);

  ASSERT_EQ(GrannyGetMeshTriangleGroupCount(body), 2);
  // Groups count triangles, not indices: the second starts at triangle 12, which is index 36,
  // where the knob's indices begin.
  const granny_tri_material_group* g = GrannyGetMeshTriangleGroups(body);
  EXPECT_EQ(g[0].MaterialIndex, 0);
  EXPECT_EQ(g[0].TriFirst, 0);
  EXPECT_EQ(g[0].TriCount, 12);
  EXPECT_EQ(g[1].MaterialIndex, 1);
  EXPECT_EQ(g[1].TriFirst, 12);
  EXPECT_EQ(g[1].TriCount, 12);
  ASSERT_EQ(body->MaterialBindingCount, 2);
  EXPECT_STREQ(body->MaterialBindings[1].Material->Name, "brass");

  // One bone binding, the mesh's node, with the box of its vertices in the bone's space.
  ASSERT_EQ(body->BoneBindingCount, 1);
  EXPECT_STREQ(body->BoneBindings[0].BoneName, "prop");
  EXPECT_FLOAT_EQ(body->BoneBindings[0].OBBMin[0], -20.0f);
  // The 18 is the front of the brass knob, so the box spans both primitives and not just the
  // wooden body.
  EXPECT_FLOAT_EQ(body->BoneBindings[0].OBBMax[2], 18.0f);
}

TEST(GrannyFile, RigidPartOfAChildNodeSitsInTheModelsRestSpace) {
  ModelFiles files;
  LoadedFile f(files.Write("prop.gr2", gltf::RigidProp()));
  const granny_mesh* lid = MeshNamed(f.info, "lid");
  ASSERT_NE(lid, nullptr);
  auto* v = static_cast<const granny_pnt332_vertex*>(GrannyGetMeshVertices(lid));
  // Starts the range inside out, so the first vertex sets both ends.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < GrannyGetMeshVertexCount(lid); ++i) {
    lo = std::fmin(lo, v[i].Position[1]);
    hi = std::fmax(hi, v[i].Position[1]);
  }
  EXPECT_FLOAT_EQ(lo, 20.0f);  // the node stands 20 above the prop
  EXPECT_FLOAT_EQ(hi, 22.0f);
  // Its box is in the lid bone's own space.
  EXPECT_FLOAT_EQ(lid->BoneBindings[0].OBBMin[1], 0.0f);
  // The same vertices seen from the bone: it rests at height 20, so 20 to 22 becomes 0 to 2. Code
  // that uses the box must first carry it through the bone's matrix, while the vertices are
  // already in model space.
  EXPECT_FLOAT_EQ(lid->BoneBindings[0].OBBMax[1], 2.0f);
}

TEST(GrannyFile, SkeletonRestPoseAndBoneLookup) {
  ModelFiles files;
  LoadedFile f(files.Write("figure.gr2", gltf::SkinnedFigure()));
  ASSERT_NE(f.info, nullptr);
  ASSERT_EQ(f.info->SkeletonCount, 1);
  const granny_skeleton* s = f.info->Skeletons[0];
  // The mesh's node counts as a bone too, so the skeleton has one bone more than the mesh has
  // bindings.
  ASSERT_EQ(s->BoneCount, 5);  // four joints and the skinned mesh's own node
  int hand = -1;
  ASSERT_TRUE(GrannyFindBoneByName(s, "Bone28", &hand));
  int handNoCase = -1;
  // Names are matched without regard to case.
  ASSERT_TRUE(GrannyFindBoneByName(s, "bone28", &handNoCase));
  EXPECT_EQ(hand, handNoCase);
  // A failed lookup must leave the output as it was. The 77 shows whether it was written, and a
  // caller cannot rely on getting -1 back.
  int missing = 77;
  EXPECT_FALSE(GrannyFindBoneByName(s, "Bone29", &missing));
  EXPECT_EQ(missing, 77);
  EXPECT_STREQ(s->Bones[s->Bones[hand].ParentIndex].Name, "Spine");

  // The rest pose's world matrices: the identity local pose is replaced by the sampled rest pose.
  granny_model_instance* inst = GrannyInstantiateModel(f.info->Models[0]);
  granny_local_pose* local = GrannyNewLocalPose(s->BoneCount);
  granny_world_pose* world = GrannyNewWorldPose(s->BoneCount);
  // Has to run before the world pose is built. With no animation playing, sampling fills the local
  // pose with the rest pose.
  GrannySampleModelAnimations(inst, 0, s->BoneCount, local);
  // The translation sits in elements 12 to 14, so this offset moves the whole pose by 100 along x.
  float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
  GrannyBuildWorldPose(s, 0, s->BoneCount, local, offset, world);
  const float* m = GrannyGetWorldPose4x4(world, hand);
  // The hand rests at x = 10 and the offset adds 100.
  EXPECT_FLOAT_EQ(m[12], 110.0f);
  EXPECT_FLOAT_EQ(m[13], 10.0f);
  EXPECT_FLOAT_EQ(m[14], 0.0f);
  // At rest every composite matrix is the offset alone.
  const granny_matrix_4x4* comp = GrannyGetWorldPoseComposite4x4Array(world);
  // A composite undoes the bone's rest placement before it applies the current one. At rest the
  // two cancel and leave the offset.
  for (int b = 0; b < s->BoneCount; ++b)
    for (int k = 0; k < 16; ++k) EXPECT_NEAR((&comp[b][0][0])[k], offset[k], 1e-4f) << b << " " << k;
  float direct[16];
  // Finding one bone straight from the local pose must agree with the full build, given the same
  // offset.
  GrannyGetWorldMatrixFromLocalPose(s, hand, local, offset, direct);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(direct[k], m[k], 1e-5f);
  GrannyFreeWorldPose(world);
  GrannyFreeLocalPose(local);
  GrannyFreeModelInstance(inst);
}

TEST(GrannyFile, SkinnedMeshVerticesWeightsAndMorphTargets) {
  ModelFiles files;
  LoadedFile f(files.Write("figure.gr2", gltf::SkinnedFigure()));
  const granny_mesh* mesh = MeshNamed(f.info, "figure");
  ASSERT_NE(mesh, nullptr);
  EXPECT_FALSE(GrannyMeshIsRigid(mesh));
  EXPECT_EQ(GrannyGetMeshVertexType(mesh), GrannyPWNT3432VertexType);
  ASSERT_EQ(GrannyGetMeshVertexCount(mesh), 20);
  ASSERT_EQ(mesh->BoneBindingCount, 4);
  auto* v = static_cast<const granny_pwnt3432_vertex*>(GrannyGetMeshVertices(mesh));
  // The quad between Spine and Bone28 is weighted half to each.
  const granny_pwnt3432_vertex& mid = v[12];
  // Weights are bytes that must add up to exactly 255. Half of that is 127.5, so the pair is 127
  // and 128 in either order, which is why the next check allows a difference of one.
  EXPECT_EQ(mid.BoneWeights[0] + mid.BoneWeights[1], 255);
  EXPECT_NEAR(mid.BoneWeights[0], 128, 1);
  // A vertex's bone index points into the mesh's own bindings, not into the skeleton, so the bone
  // is found through the binding's name.
  EXPECT_STREQ(mesh->BoneBindings[mid.BoneIndices[0]].BoneName, "Spine");
  EXPECT_STREQ(mesh->BoneBindings[mid.BoneIndices[1]].BoneName, "Bone28");
  EXPECT_FLOAT_EQ(mid.Position[0], 4.0f);

  // The bone box of Bone28 holds its quad and half the shared one, in the bone's space.
  int k = 0;
  while (k < mesh->BoneBindingCount && std::strcmp(mesh->BoneBindings[k].BoneName, "Bone28")) ++k;
  // The search stops at the count when no name matches, so this must hold before k is used as an
  // index.
  ASSERT_LT(k, mesh->BoneBindingCount);
  // The shared quad has x = 4 and the bone rests at x = 10, which gives -6 in the bone's space.
  EXPECT_FLOAT_EQ(mesh->BoneBindings[k].OBBMin[0], -6.0f);
  EXPECT_FLOAT_EQ(mesh->BoneBindings[k].OBBMax[0], 1.0f);
  EXPECT_FLOAT_EQ(mesh->BoneBindings[k].OBBMax[1], 1.0f);

  // Morph targets are whole vertex sets: the head moves, the rest stays.
  ASSERT_EQ(GrannyGetMeshMorphTargetCount(mesh), 2);
  EXPECT_STREQ(mesh->MorphTargets[0].ScalarName, "smile");
  // A morph set has the base mesh's vertex layout, so it can be cast to the same type and indexed
  // by the same vertex numbers.
  auto* smile = static_cast<const granny_pwnt3432_vertex*>(GrannyGetMeshMorphVertices(mesh, 0));
  auto* frown = static_cast<const granny_pwnt3432_vertex*>(GrannyGetMeshMorphVertices(mesh, 1));
  EXPECT_FLOAT_EQ(smile[16].Position[1], v[16].Position[1] + 1.0f);
  EXPECT_FLOAT_EQ(frown[16].Position[1], v[16].Position[1] - 1.0f);
  // Vertex 4 lies outside the head and keeps its base position even within the smile set.
  EXPECT_FLOAT_EQ(smile[4].Position[1], v[4].Position[1]);
  EXPECT_EQ(smile[16].BoneIndices[0], v[16].BoneIndices[0]);
  // Out of range gives the base vertices.
  EXPECT_EQ(GrannyGetMeshMorphVertices(mesh, 2), GrannyGetMeshVertices(mesh));
  // A negative index falls back in the same way as one past the end, so a caller always has
  // vertices to draw from this mesh.
  EXPECT_EQ(GrannyGetMeshMorphVertices(mesh, -1), GrannyGetMeshVertices(mesh));

  // Copied to PNT332 the weights go and the rest stays.
  std::vector<granny_pnt332_vertex> out(20);
  // The copy converts between layouts, dropping the fields the target type lacks, so the buffer is
  // sized for the target's 32 bytes and not the source's 40.
  GrannyCopyMeshVertices(mesh, GrannyPNT332VertexType, out.data());
  EXPECT_FLOAT_EQ(out[12].Position[0], 4.0f);
  EXPECT_FLOAT_EQ(out[12].Normal[2], 1.0f);
  EXPECT_FLOAT_EQ(out[12].UV[0], 0.0f);
}

TEST(GrannyFile, FreedSectionsTakeTheirDataAndLeaveTheRest) {
  ModelFiles files;
  LoadedFile prop(files.Write("prop.gr2", gltf::RigidProp()));
  LoadedFile figure(files.Write("figure.gr2", gltf::SkinnedFigure()));
  // Frees the same sections of both files, so that what a rigid mesh loses can be set against what
  // a skinned one keeps. Section 3 is left alone.
  for (int s : {1, 2, 4, 5}) {
    GrannyFreeFileSection(prop.file, s);
    GrannyFreeFileSection(figure.file, s);
  }
  GrannyFreeFileSection(prop.file, 0);  // the main section stays until the file goes
  // A section number out of range is ignored.
  GrannyFreeFileSection(prop.file, 99);
  const granny_mesh* body = MeshNamed(prop.info, "body");
  EXPECT_EQ(GrannyGetMeshVertices(body), nullptr);
  // The count outlives the data, so a caller must test the vertex pointer and not the count before
  // reading.
  EXPECT_EQ(GrannyGetMeshVertexCount(body), 48);
  EXPECT_EQ(GrannyGetMeshTriangleGroupCount(body), 2);
  // Filled with a marker, so that a copy which writes anything to the first index shows up.
  std::vector<uint16_t> idx(72, 0xBEEF);
  GrannyCopyMeshIndices(body, 2, idx.data());  // nothing left to copy
  EXPECT_EQ(idx[0], 0xBEEF);
  uint8_t px[64];
  // With its picture gone the copy reports failure, although the texture object itself can still
  // be reached.
  EXPECT_FALSE(GrannyCopyTextureImage(prop.info->Textures[0], 0, 0, GrannyBGRA8888PixelFormat, 4, 4, 16, px));
  // The deformable vertices stay for drawing.
  const granny_mesh* mesh = MeshNamed(figure.info, "figure");
  EXPECT_NE(GrannyGetMeshVertices(mesh), nullptr);
  EXPECT_NE(GrannyGetMeshMorphVertices(mesh, 1), nullptr);
  // The skinned mesh loses its indices like the rigid one, so they have to be copied out before
  // the sections are freed.
  EXPECT_EQ(mesh->PrimaryTopology->Indices, nullptr);
  EXPECT_STREQ(mesh->BoneBindings[0].BoneName, "Root");
}

TEST(GrannyFile, TextureCopiedFromItsPictureWithPitch) {
  ModelFiles files;
  gltf::Asset a = gltf::RigidProp();
  // A 3 x 2 picture with a distinct colour in each pixel.
  std::vector<uint8_t> rgba;
  // Each channel runs differently from pixel to pixel, so a swapped channel or a misplaced pixel
  // cannot pass. Pixel 4 is red 40, green 104, blue 204, alpha 246.
  for (int i = 0; i < 6; ++i) rgba.insert(rgba.end(), {uint8_t(10 * i), uint8_t(100 + i), uint8_t(200 + i), uint8_t(250 - i)});
  a.images[0].png = gltf::EncodePng(3, 2, rgba);
  LoadedFile f(files.Write("prop.gr2", a));
  const granny_texture* t = f.info->Textures[0];
  ASSERT_EQ(t->Width, 3);
  ASSERT_EQ(t->Height, 2);
  // Two rows of 16 bytes, though three pixels fill just 12 of them. The 0xCD marks the four bytes
  // of padding in each row.
  std::vector<uint8_t> px(2 * 16, 0xCD);
  ASSERT_TRUE(GrannyCopyTextureImage(t, 0, 0, GrannyBGRA8888PixelFormat, 3, 2, 16, px.data()));
  for (int i = 0; i < 6; ++i) {
    // Rows start a full pitch apart: pixel 4 is in row 1, column 1, at byte 16 + 4 = 20.
    const uint8_t* p = &px[size_t(i / 3) * 16 + size_t(i % 3) * 4];
    EXPECT_EQ(p[0], 200 + i);  // B
    EXPECT_EQ(p[1], 100 + i);  // G
    EXPECT_EQ(p[2], 10 * i);   // R
    EXPECT_EQ(p[3], 250 - i);  // A
  }
  EXPECT_EQ(px[12], 0xCD);  // the pitch's padding is left alone
  // The picture has a single level and the texture a single image, so level 1 here and image 1
  // below are both refused.
  EXPECT_FALSE(GrannyCopyTextureImage(t, 0, 1, GrannyBGRA8888PixelFormat, 1, 1, 4, px.data()));
  EXPECT_FALSE(GrannyCopyTextureImage(t, 1, 0, GrannyBGRA8888PixelFormat, 3, 2, 16, px.data()));
}

TEST(GrannyFile, RawTextureLevelsAtTheirOwnSizes) {
  // 4 x 2 RGBA at level 0, 2 x 1 at level 1, each pixel's red its level.
  std::vector<uint8_t> l0(4 * 2 * 4, 0), l1(2 * 1 * 4, 0);
  for (size_t i = 0; i < l0.size(); i += 4) l0[i] = 10, l0[i + 3] = 255;
  for (size_t i = 0; i < l1.size(); i += 4) l1[i] = 20, l1[i + 3] = 255;
  // A level gives its row stride, its size in bytes and its pixels: 4 pixels of 4 bytes make a
  // stride of 16, and 2 make 8. These are pointers to local arrays, which must outlive the copies
  // below.
  granny_texture_mip_level levels[2] = {{16, int(l0.size()), l0.data()}, {8, int(l1.size()), l1.data()}};
  granny_texture_image image = {2, levels};
  // Zeroed first, so the fields not set below hold no stray values.
  granny_texture t{};
  t.FromFileName = "raw.tga";
  t.Width = 4;
  t.Height = 2;
  t.Encoding = GrannyRawTextureEncoding;
  t.Layout = *GrannyRGBA8888PixelFormat;
  t.ImageCount = 1;
  t.Images = &image;
  uint32_t px[8];
  ASSERT_TRUE(GrannyCopyTextureImage(&t, 0, 1, GrannyBGRA8888PixelFormat, 2, 1, 8, px));
  // The bytes in memory are B, G, R, A. Read as a little-endian 32-bit value, alpha comes out on
  // top and red 20 appears as 0x14 in the second byte.
  EXPECT_EQ(px[0], 0xFF140000u);  // A8R8G8B8 with red 20
  ASSERT_TRUE(GrannyCopyTextureImage(&t, 0, 0, GrannyBGRA8888PixelFormat, 4, 2, 16, px));
  EXPECT_EQ(px[7], 0xFF0A0000u);
  EXPECT_FALSE(GrannyCopyTextureImage(&t, 0, 2, GrannyBGRA8888PixelFormat, 1, 1, 4, px));
  // Two rows of 16 need 32 bytes. The copy must compare that with the stated size and refuse
  // rather than read past it.
  levels[0].PixelByteCount = 8;  // shorter than its rows say
  EXPECT_FALSE(GrannyCopyTextureImage(&t, 0, 0, GrannyBGRA8888PixelFormat, 4, 2, 16, px));
}

TEST(GrannyFile, S3tcTextureDecodedByItsSubFormat) {
  // One 4 x 4 block: colour 0 pure red (0xF800), colour 1 pure blue (0x001F), every pixel index 0
  // except the last, index 1.
  uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x40};
  // The first eight bytes are the alpha block: endpoints 200 and 100, then indices that are all
  // zero, so every pixel has alpha 200, or 0xC8. The colour half is the same as in dxt1, where the
  // top two bits of the final 0x40 are 01 and give the last pixel colour 1.
  uint8_t dxt5[16] = {200, 100, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x40};
  struct Case {
    int subFormat;
    uint8_t* bytes;
    int size;
    uint32_t first, last;
  } cases[] = {
      {GrannyS3TCBGR565, dxt1, 8, 0xFFFF0000u, 0xFF0000FFu},
      {GrannyS3TCBGRA8888InterpolatedAlpha, dxt5, 16, 0xC8FF0000u, 0xC80000FFu},
  };
  for (const Case& c : cases) {
    // The stride is 0 and the copy still succeeds, so a compressed level needs only its size and
    // bytes.
    granny_texture_mip_level level = {0, c.size, c.bytes};
    granny_texture_image image = {1, &level};
    granny_texture t{};
    t.Width = t.Height = 4;
    t.Encoding = GrannyS3TCTextureEncoding;
    t.SubFormat = c.subFormat;
    t.ImageCount = 1;
    t.Images = &image;
    uint32_t px[16];
    ASSERT_TRUE(GrannyCopyTextureImage(&t, 0, 0, GrannyBGRA8888PixelFormat, 4, 4, 16, px)) << c.subFormat;
    EXPECT_EQ(px[0], c.first) << c.subFormat;
    EXPECT_EQ(px[15], c.last) << c.subFormat;
    // An unknown sub-format makes the copy fail, even though the same blocks were decoded a moment
    // ago.
    t.SubFormat = 7;
    EXPECT_FALSE(GrannyCopyTextureImage(&t, 0, 0, GrannyBGRA8888PixelFormat, 4, 4, 16, px));
  }
}

TEST(GrannyFile, BasisConversionOfTheGamesAxesChangesNothing) {
  ModelFiles files;
  LoadedFile f(files.Write("figure.gr2", gltf::SkinnedFigure()));
  const granny_art_tool_info* art = f.info->ArtToolInfo;
  float origin[3] = {0, 0, 0}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, back[3] = {0, 0, 1};
  float affine[3], linear[9], inverse[9];
  ASSERT_TRUE(GrannyComputeBasisConversion(f.info, art->UnitsPerMeter, art->Origin, right, up, back, affine, linear,
                                           inverse));
  for (int i = 0; i < 9; ++i) {
    // Entries 0, 4 and 8 are the diagonal of the 3 x 3 matrix, so this expects the identity.
    EXPECT_FLOAT_EQ(linear[i], i % 4 == 0 ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(inverse[i], i % 4 == 0 ? 1.0f : 0.0f);
  }
  for (float a : affine) EXPECT_FLOAT_EQ(a, 0.0f);
  const granny_mesh* mesh = MeshNamed(f.info, "figure");
  // GrannyTransformFile changes the vertices in place, so they are saved first. A PWNT3432 vertex
  // is 40 bytes: position 12, weights 4, bone indices 4, normal 12, texture coordinate 8.
  std::vector<uint8_t> before(static_cast<uint8_t*>(GrannyGetMeshVertices(mesh)),
                              static_cast<uint8_t*>(GrannyGetMeshVertices(mesh)) + 20 * 40);
  GrannyTransformFile(f.info, affine, linear, inverse, 0);
  EXPECT_EQ(std::memcmp(before.data(), GrannyGetMeshVertices(mesh), before.size()), 0);
  (void)origin;
}

TEST(GrannyFile, BasisConversionTurnsEverythingAlike) {
  // A conversion to a world whose right is -Z and back is +X: a quarter turn about Y.
  ModelFiles files;
  LoadedFile f(files.Write("figure.gr2", gltf::SkinnedFigure()));
  float right[3] = {0, 0, -1}, up[3] = {0, 1, 0}, back[3] = {1, 0, 0};
  float affine[3], linear[9], inverse[9];
  ASSERT_TRUE(GrannyComputeBasisConversion(f.info, 1.0f, f.info->ArtToolInfo->Origin, right, up, back, affine, linear,
                                           inverse));
  // Runs before any pose is made, so that the instance and the poses below are built from the
  // turned skeleton.
  GrannyTransformFile(f.info, affine, linear, inverse, 0);
  const granny_skeleton* s = f.info->Skeletons[0];
  int hand;
  ASSERT_TRUE(GrannyFindBoneByName(s, "Bone28", &hand));
  granny_model_instance* inst = GrannyInstantiateModel(f.info->Models[0]);
  granny_local_pose* local = GrannyNewLocalPose(s->BoneCount);
  granny_world_pose* world = GrannyNewWorldPose(s->BoneCount);
  GrannySampleModelAnimations(inst, 0, s->BoneCount, local);
  // A null offset places the model at the origin, so the matrices hold the turned rest pose and
  // nothing else.
  GrannyBuildWorldPose(s, 0, s->BoneCount, local, nullptr, world);
  const float* m = GrannyGetWorldPose4x4(world, hand);
  // The hand was at (10, 10, 0): +X (the file's right) becomes -Z.
  EXPECT_NEAR(m[12], 0.0f, 1e-5f);
  EXPECT_NEAR(m[13], 10.0f, 1e-5f);
  EXPECT_NEAR(m[14], -10.0f, 1e-5f);
  // The vertices moved alike, so the rest pose still deforms them to themselves.
  const granny_mesh* mesh = MeshNamed(f.info, "figure");
  auto* v = static_cast<const granny_pwnt3432_vertex*>(GrannyGetMeshVertices(mesh));
  EXPECT_NEAR(v[8].Position[2], -9.0f, 1e-5f);  // the hand quad's first corner was x = 9
  EXPECT_NEAR(v[8].Normal[0], 1.0f, 1e-5f);     // its normal +Z became +X
  const granny_matrix_4x4* comp = GrannyGetWorldPoseComposite4x4Array(world);
  // Entries 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix. The composite is the identity
  // only if the bones and their inverse rest matrices were turned together; turning one without
  // the other would distort the skin even at rest.
  for (int k = 0; k < 16; ++k) EXPECT_NEAR((&comp[hand][0][0])[k], k % 5 == 0 ? 1.0f : 0.0f, 1e-5f);
  GrannyFreeWorldPose(world);
  GrannyFreeLocalPose(local);
  GrannyFreeModelInstance(inst);
}

TEST(GrannyFile, MissingFileAndVersion) {
  // A path that cannot be opened gives null, which GrannyGetFileInfo and GrannyFreeFile both
  // accept, so a failed load can run through the same calls as a good one.
  EXPECT_EQ(GrannyReadEntireFile("no\\such\\model.gr2"), nullptr);
  EXPECT_EQ(GrannyGetFileInfo(nullptr), nullptr);
  GrannyFreeFile(nullptr);
  EXPECT_TRUE(GrannyVersionsMatch_(2, 4, 0, 10));
  // A difference in the second number alone is enough for a mismatch.
  EXPECT_FALSE(GrannyVersionsMatch_(2, 5, 0, 10));
}

}  // namespace
