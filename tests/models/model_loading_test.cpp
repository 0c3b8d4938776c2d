// Model files turned into device objects: companion names, textures found by material, buffers
// filled from the meshes, the reset hooks and files that are missing or damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/device.h"
#include "host/d3d8/d3d8_testing.h"
#include "model_stage.h"
#include "models/model_object.h"
#include "platform/resource_cache.h"
#include "scene/scene_object.h"

namespace {

// Only the last underscore counts: "chars\ch1_kate_model.gr2" keeps the one after "ch1", drops
// "model.gr2" and takes the suffix there. "door_a" shows that the part cut off needs no extension,
// and "hero_" that it may be empty. With no underscore there is no stem, so the call returns
// false.
TEST(ModelCompanionNameTest, StemIsTheNameUpToItsLastUnderscore) {
  struct Case {
    const char* model;
    const char* suffix;
    bool named;
    const char* expected;
  } cases[] = {
      {"chars\\ch1_kate_model.gr2", "shadow.gr2", true, "chars\\ch1_kate_shadow.gr2"},
      {"door_a", "open.gr2", true, "door_open.gr2"},
      {"hero_", "idle1.txt", true, "hero_idle1.txt"},
      {"barrel", "shadow.gr2", false, ""},
      {"", "walk.gr2", false, ""},
  };
  for (const Case& c : cases) {
    // The buffer starts non-empty so that the rows expecting "" prove a failed call clears it. Had
    // it started empty, a call that left it untouched would pass too.
    char out[256] = "x";
    EXPECT_EQ(ModelCompanionName(out, sizeof out, c.model, c.suffix), c.named) << c.model;
    EXPECT_STREQ(out, c.expected) << c.model;
  }
  // A name that would be cut names no file at all.
  char small[12];
  // "long_" and "shadow.gr2" make 15 characters and a terminator, 16 bytes for a buffer of 12. The
  // result has to be empty, not a shortened name that could match some other file.
  EXPECT_FALSE(ModelCompanionName(small, sizeof small, "long_name", "shadow.gr2"));
  EXPECT_STREQ(small, "");
}

class ModelLoadingTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use the stage and its
  // device without checking them again.
  void SetUp() override { ASSERT_TRUE(stage_.ok()) << stage_.why(); }
  ModelStage stage_;
};

// Reads the first pixel of the top level. The texture must not be null and must use four bytes a
// pixel, since exactly four are copied. A failed lock gives 0, which reads as black with no alpha.
std::uint32_t TexturePixel(IDirect3DTexture8* texture) {
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0;
  std::uint32_t pixel;
  std::memcpy(&pixel, locked.pBits, 4);
  texture->UnlockRect(0);
  return pixel;
}

TEST_F(ModelLoadingTest, RigidPropGetsTexturesByMaterialAndStaticBuffers) {
  stage_.Write("models\\chest_model.gr2", gltf::RigidProp());
  ModelResource model;
  ASSERT_EQ(model.Load("models\\chest_model.gr2"), 1);
  EXPECT_STREQ(model.path, "models\\chest_model.gr2");

  ASSERT_EQ(model.textureCount, 2);
  EXPECT_STREQ(model.textures[0].fileName, "prop_wood.png");
  EXPECT_STREQ(model.textures[1].fileName, "prop_brass.png");
  ASSERT_NE(model.textures[0].texture, nullptr);
  EXPECT_TRUE(Near(TexturePixel(model.textures[0].texture), 160, 100, 40));
  EXPECT_TRUE(Near(TexturePixel(model.textures[1].texture), 220, 200, 40));
  // This lookup ignores letter case and accepts part of a file name: "BRASS" finds
  // "prop_brass.png". Material lookup through FindMaterialTexture is stricter and needs the exact
  // name.
  EXPECT_EQ(model.FindTexture("BRASS"), &model.textures[1]);
  EXPECT_EQ(model.FindTexture("marble"), nullptr);

  ASSERT_EQ(model.instanceCount, 1);
  ModelInstanceRecord& instance = model.instances[0];
  ASSERT_EQ(instance.meshCount, 2);  // body and lid
  const MeshRecord& body = instance.meshes[0];
  ASSERT_EQ(body.materialCount, 2);
  // Meshes point into the model's own texture array rather than holding copies, so that array has
  // to stay in place for as long as the meshes are used.
  EXPECT_EQ(body.materialTextures[0], &model.textures[0]);
  EXPECT_EQ(body.materialTextures[1], &model.textures[1]);
  EXPECT_EQ(body.deformer, nullptr);
  EXPECT_EQ(body.morphTargetCount, 0);

  // The static buffers hold the mesh: 32-byte vertices inside the body's box, indices in range.
  ASSERT_NE(body.vertexBuffer, nullptr);
  ASSERT_NE(body.indexBuffer, nullptr);
  const int vertices = GrannyGetMeshVertexCount(body.mesh);
  // A vertex is three floats of position, three of normal and two of texture coordinates: 8 * 4 =
  // 32 bytes.
  ASSERT_EQ(body.vertexBuffer->bytes().size(), static_cast<size_t>(32 * vertices));
  const auto* v = reinterpret_cast<const granny_pnt332_vertex*>(body.vertexBuffer->bytes().data());
  // The limits start far outside the mesh on the wrong sides, so the first vertex replaces both.
  float minX = 1e9f, maxX = -1e9f;
  for (int i = 0; i < vertices; ++i) minX = std::min(minX, v[i].Position[0]), maxX = std::max(maxX, v[i].Position[0]);
  EXPECT_FLOAT_EQ(minX, -20);
  EXPECT_FLOAT_EQ(maxX, 20);
  const auto& indexBytes = body.indexBuffer->bytes();
  ASSERT_EQ(indexBytes.size(), static_cast<size_t>(2 * GrannyGetMeshIndexCount(body.mesh)));
  // Indices are 16 bits, low byte first, so each is put together from two bytes: 0x02 then 0x01
  // would be 258. An index equal to the vertex count is already out of range, hence less-than.
  for (size_t i = 0; i + 1 < indexBytes.size(); i += 2) EXPECT_LT(indexBytes[i] | (indexBytes[i + 1] << 8), vertices);

  // All rigid: no dynamic buffers.
  EXPECT_EQ(model.dynamicBufferCount, 0);
  EXPECT_EQ(model.dynamicBufferSize, 0);
}

// A material's diffuse map names its texture exactly: letter case counts, and while an attachment
// is built only the attachment's own textures are looked at.
TEST_F(ModelLoadingTest, MaterialTexturesMatchByExactName) {
  stage_.Write("chest_model.gr2", gltf::RigidProp());
  ModelResource model;
  ASSERT_EQ(model.Load("chest_model.gr2"), 1);
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"prop_wood.png", true}, {"PROP_WOOD.png", false}, {"prop_wood", false}};
  for (const Case& c : cases) {
    granny_texture texture{};
    texture.FromFileName = c.name;
    // The texture hangs two steps below the material: the material has a map entry for its diffuse
    // colour, that entry points to another material, and this one holds the texture whose file
    // name is compared.
    granny_material map{"wood map", 0, nullptr, &texture};
    granny_material_map diffuse{"Diffuse Color", &map};
    granny_material material{"wood", 1, &diffuse, nullptr};
    EXPECT_EQ(model.FindMaterialTexture(&material), c.found ? &model.textures[0] : nullptr) << c.name;
    // The attachment has no textures of its own, so even the exact name must give null. A result
    // here would mean the lookup had fallen back to the model's textures.
    AttachmentRecord building;
    model.currentAttachment = &building;
    EXPECT_EQ(model.FindMaterialTexture(&material), nullptr) << c.name;
    // The attachment record dies at the end of this pass. Left set, the pointer would dangle and
    // the next pass's first lookup would go through it.
    model.currentAttachment = nullptr;
  }
  granny_material bare{"bare", 0, nullptr, nullptr};
  EXPECT_EQ(model.FindMaterialTexture(&bare), nullptr);
}

TEST_F(ModelLoadingTest, SkinnedFigureGetsADeformerAndFourDynamicBuffers) {
  stage_.Write("hero_model.gr2", gltf::SkinnedFigure());
  ModelResource model;
  ASSERT_EQ(model.Load("hero_model.gr2"), 1);
  ASSERT_EQ(model.instanceCount, 1);
  ASSERT_EQ(model.instances[0].meshCount, 1);
  const MeshRecord& mesh = model.instances[0].meshes[0];
  // A skinned mesh has no fixed vertices to store: they are deformed for the current pose and
  // drawn from the model's dynamic buffers. Its indices do not change with the pose, so it still
  // has an index buffer of its own.
  EXPECT_EQ(mesh.vertexBuffer, nullptr);
  EXPECT_NE(mesh.deformer, nullptr);
  EXPECT_NE(mesh.indexBuffer, nullptr);
  EXPECT_EQ(mesh.morphTargetCount, 2);
  ASSERT_EQ(mesh.materialCount, 1);
  ASSERT_NE(mesh.materialTextures[0], nullptr);
  EXPECT_STREQ(mesh.materialTextures[0]->fileName, "figure_skin.png");
  EXPECT_EQ(model.largestBoneCount, 5);  // four bones and the mesh's own node
  EXPECT_EQ(model.dynamicBufferSize, 32 * 20);
  ASSERT_EQ(model.dynamicBufferCount, 4);
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(model.dynamicBuffers[i], nullptr);
    // Each buffer has room for all 20 vertices, 640 bytes, not a quarter of them, because
    // successive draws take the buffers in turn.
    EXPECT_EQ(model.dynamicBuffers[i]->bytes().size(), 32u * 20);
  }
}

// Textures as the file describes them: raw levels keep their own pixels, S3TC blocks pick the
// format by sub-format, and anything but a single-image colour map gets no texture.
TEST_F(ModelLoadingTest, TexturesAreMadeByEncodingAndLevel) {
  ModelResource model;
  IDirect3DDevice8* device = stage_.device();

  // Raw 256 x 128 with three levels, each level its own grey.
  std::vector<std::vector<std::uint8_t>> pixels;
  granny_texture_mip_level levels[3];
  for (int i = 0; i < 3; ++i) {
    const int w = 256 >> i, h = 128 >> i;
    // The greys are 40, 120 and 200 for levels of 256 x 128, 128 x 64 and 64 x 32, so a level
    // filled from the wrong source shows up by its value.
    pixels.emplace_back(static_cast<size_t>(w) * h * 4, static_cast<std::uint8_t>(40 + 80 * i));
    for (size_t a = 3; a < pixels.back().size(); a += 4) pixels.back()[a] = 255;
    // The level keeps a pointer into the pixel vector just added. Later additions may move the
    // outer vector's elements, but moving a vector keeps its storage, so the earlier pointers stay
    // valid.
    levels[i] = {w * 4, static_cast<int>(pixels.back().size()), pixels.back().data()};
  }
  granny_texture_image rawImage{3, levels};
  granny_texture raw{"raw_grey.tga", GrannyColorMapTextureType, 256, 128, GrannyRawTextureEncoding, 0,
                     *GrannyRGBA8888PixelFormat, 1, &rawImage};
  ModelTexture out;
  model.MakeTexture(device, &out, &raw);
  EXPECT_STREQ(out.fileName, "raw_grey.tga");
  ASSERT_NE(out.texture, nullptr);
  ASSERT_EQ(out.texture->GetLevelCount(), 3u);
  for (UINT i = 0; i < 3; ++i) {
    D3DSURFACE_DESC desc{};
    out.texture->GetLevelDesc(i, &desc);
    EXPECT_EQ(desc.Width, 256u >> i);
    EXPECT_EQ(desc.Height, 128u >> i);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(out.texture->LockRect(i, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Rows are stepped by the locked pitch, which may be wider than the pixels need. Looking at
    // the last pixel shows that the copy reached the end of the level, and with a grey the order
    // of the colour channels does not matter.
    const BYTE* last = static_cast<const BYTE*>(locked.pBits) + (desc.Height - 1) * locked.Pitch + (desc.Width - 1) * 4;
    EXPECT_EQ(last[0], 40 + 80 * i) << "level " << i;
    out.texture->UnlockRect(i);
  }
  // The test owns what MakeTexture puts in the record and releases it itself. The field keeps the
  // old pointer afterwards, so each later call has to overwrite it, with null when it makes no
  // texture.
  out.texture->Release();

  // S3TC: one 4 x 4 block a level, copied as stored.
  std::vector<std::uint8_t> block(16, 0x5A);
  granny_texture_mip_level blockLevel{0, 16, block.data()};
  granny_texture_image blockImage{1, &blockLevel};
  struct Case {
    int subFormat;
    D3DFORMAT format;  // D3DFMT_UNKNOWN: no texture
  } cases[] = {{0, D3DFMT_DXT1}, {1, D3DFMT_DXT1}, {2, D3DFMT_DXT2}, {3, D3DFMT_DXT4}, {4, D3DFMT_UNKNOWN}};
  for (const Case& c : cases) {
    granny_texture s3tc{"block.dds", GrannyColorMapTextureType, 4, 4, GrannyS3TCTextureEncoding, c.subFormat,
                        {}, 1, &blockImage};
    model.MakeTexture(device, &out, &s3tc);
    if (c.format == D3DFMT_UNKNOWN) {
      EXPECT_EQ(out.texture, nullptr);
      continue;
    }
    ASSERT_NE(out.texture, nullptr) << c.subFormat;
    EXPECT_EQ(out.texture->format(), c.format) << c.subFormat;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(out.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const BYTE*>(locked.pBits)[0], 0x5A);
    out.texture->UnlockRect(0);
    out.texture->Release();
  }

  // A cube map, or a colour map of two images, makes no texture but keeps its name.
  granny_texture_image twoImages[2] = {rawImage, rawImage};
  granny_texture cube{"sky.tga", GrannyCubeMapTextureType, 256, 128, GrannyRawTextureEncoding, 0,
                      *GrannyRGBA8888PixelFormat, 1, &rawImage};
  granny_texture pair{"pair.tga", GrannyColorMapTextureType, 256, 128, GrannyRawTextureEncoding, 0,
                      *GrannyRGBA8888PixelFormat, 2, twoImages};
  for (granny_texture* t : {&cube, &pair}) {
    // Both descriptions carry usable raw pixels, so only the texture type of the one and the image
    // count of the other can be the reason that nothing is made.
    model.MakeTexture(device, &out, t);
    EXPECT_EQ(out.texture, nullptr);
    EXPECT_STREQ(out.fileName, t->FromFileName);
  }
}

// The cache's reset hooks reach every model and shadow; each half may run twice in a row.
TEST_F(ModelLoadingTest, DeviceResetReleaseAndRestoreAreSafeToRepeat) {
  stage_.Write("hero_model.gr2", gltf::SkinnedFigure());
  // The hooks find models through the cache's records, so both resources are hung on an acquired
  // record instead of living on the stack.
  ModelRecord* record = TheResourceCache->AcquireModel("hero_model.gr2");
  record->model = new ModelResource;
  ASSERT_EQ(record->model->Load("hero_model.gr2"), 1);
  record->shadow = new ModelResource;
  // The failed shadow stays on the record, which makes the hooks below pass over an empty resource
  // as well as a loaded one.
  EXPECT_EQ(record->shadow->Load("hero_shadow.gr2"), 0);  // optional, and missing

  ModelResource& model = *record->model;
  TheResourceCache->InvalidateModels();
  TheResourceCache->InvalidateModels();
  // Released buffers must be set to null: that is how a second release knows there is nothing to
  // let go, and a restore which buffers to make.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(model.dynamicBuffers[i], nullptr);
  TheResourceCache->RestoreModels();
  IDirect3DVertexBuffer8* first = model.dynamicBuffers[0];
  TheResourceCache->RestoreModels();
  EXPECT_EQ(model.dynamicBuffers[0], first);  // a second restore makes nothing twice
  for (int i = 0; i < 4; ++i) EXPECT_NE(model.dynamicBuffers[i], nullptr);

  // And it still draws.
  ModelObject owner;
  owner.lighting = 0;
  D3DMATRIX world{};
  world._11 = world._22 = world._33 = world._44 = 1;
  // The pose has to be set before drawing, since the skinned vertices are placed by the posed
  // bones. At time 0 with an identity matrix the spine stands at (0, 10, 0).
  model.Animate(&owner, 0, world);
  const float spine[3] = {0, 10, 0};
  const auto [x, y] = stage_.Pixel(spine);
  const auto frame = stage_.Frame([&] { model.Draw(&owner, 0); });
  EXPECT_TRUE(Near(frame[y * 800 + x], 230, 180, 150)) << std::hex << frame[y * 800 + x];
  // Comes last because the record goes back to the cache here; the test does not delete the model
  // or the shadow itself.
  TheResourceCache->ReleaseModel(record);
}

TEST_F(ModelLoadingTest, MissingOrDamagedFilesLeaveAnEmptyResource) {
  std::vector<std::uint8_t> glb = gltf::WriteGlb(gltf::SkinnedFigure());
  // The header survives the cut, but the total length it declares is now more than the bytes
  // present.
  std::vector<std::uint8_t> half(glb.begin(), glb.begin() + glb.size() / 2);
  std::vector<std::uint8_t> garbage(300, 0xA5);
  std::vector<std::uint8_t> badLength = glb;
  // Bytes 8 to 11 of a binary glTF header hold the total length, low byte first. These make
  // 0x7FFFFFFF, the largest signed 32-bit value, so the length is far beyond the file without
  // turning negative.
  badLength[8] = 0xFF, badLength[9] = 0xFF, badLength[10] = 0xFF, badLength[11] = 0x7F;  // declared total length
  stage_.WriteBytes("half_model.gr2", half);
  stage_.WriteBytes("garbage_model.gr2", garbage);
  stage_.WriteBytes("length_model.gr2", badLength);
  stage_.WriteBytes("empty_model.gr2", {});
  for (const char* name : {"missing_model.gr2", "half_model.gr2", "garbage_model.gr2", "length_model.gr2",
                           "empty_model.gr2"}) {
    SCOPED_TRACE(name);
    ModelResource model;
    EXPECT_EQ(model.Load(name), 0);
    EXPECT_EQ(model.instanceCount, 0);
    EXPECT_EQ(model.textureCount, 0);
    EXPECT_EQ(model.dynamicBufferCount, 0);
    // Such a resource poses, draws and picks nothing, and its reset hooks do nothing.
    ModelObject owner;
    model.Animate(&owner, 0.1f, owner.worldMatrix);
    // The count is cleared for each file, so that zero afterwards speaks for this resource's draw
    // alone.
    d3d8test::ResetDrawCallCount(stage_.device());
    stage_.Frame([&] { model.Draw(&owner, 0); });
    EXPECT_EQ(d3d8test::DrawCallCount(stage_.device()), 0);
    EXPECT_EQ(model.HitTest(400, 300), 0);
    model.ReleaseDynamicBuffers();
    model.CreateDynamicBuffers();
  }
}

}  // namespace
