// A model drawn the way the game draws it (its world conversion, the default scene camera, the
// model drawing's clockwise culling) shows its front as a glTF viewer shows it, not mirrored.
#include <cmath>
#include <cstring>
#include <vector>

#include "host/d3d8/d3d8_testing.h"
#include "host/d3dx8/d3dx8.h"
#include "model_files.h"
#include "support/d3d8_device.h"

namespace {

// Seen from its front (+Z): a red panel on the left half, a green one on the upper right, and on
// its back (facing -Z) a blue one behind the lower right.
gltf::Asset Flag() {
  gltf::Asset a;
  a.sceneName = "Flag";
  a.images = {{"red.png", gltf::SolidPng(2, 2, 255, 0, 0)},
              {"green.png", gltf::SolidPng(2, 2, 0, 255, 0)},
              {"blue.png", gltf::SolidPng(2, 2, 0, 0, 255)}};
  a.materials = {{"red", 0, {1, 1, 1, 1}}, {"green", 1, {1, 1, 1, 1}}, {"blue", 2, {1, 1, 1, 1}}};
  auto panel = [](float x0, float y0, float x1, float y1, float z, bool front, int material) {
    gltf::Primitive p;
    p.material = material;
    float nz = front ? 1.0f : -1.0f;
    for (auto c : {std::array<float, 2>{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
      gltf::Vertex v;
      v.position = {c[0], c[1], z};
      v.normal = {0, 0, nz};
      p.vertices.push_back(v);
    }
    // Counter-clockwise seen from the side the panel faces.
    p.indices = front ? std::vector<uint32_t>{0, 1, 2, 0, 2, 3} : std::vector<uint32_t>{0, 2, 1, 0, 3, 2};
    return p;
  };
  a.meshes = {{"flag",
               {panel(-50, -50, 0, 50, 0, true, 0), panel(0, 0, 50, 50, 0, true, 1), panel(0, -50, 50, 0, -1, false, 2)},
               {}}};
  a.nodes.resize(1);
  a.nodes[0].name = "flag";
  a.nodes[0].mesh = 0;
  return a;
}

class ModelRender : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(OpenTestDevice(&t_, &why)) << why;
    d_ = t_.device;
  }
  void TearDown() override {
    for (IDirect3DTexture8* t : textures_)
      if (t) t->Release();
    if (vb_) vb_->Release();
    if (ib_) ib_->Release();
    GrannyFreeFile(file_);
    CloseTestDevice(&t_);
  }

  // Reads the model as the game does: its world conversion, textures, one static buffer pair.
  void Load(const std::string& path) {
    file_ = GrannyReadEntireFile(path.c_str());
    ASSERT_NE(file_, nullptr);
    granny_file_info* info = GrannyGetFileInfo(file_);
    float right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, back[3] = {0, 0, 1};
    float affine[3], linear[9], inverse[9];
    ASSERT_TRUE(GrannyComputeBasisConversion(info, info->ArtToolInfo->UnitsPerMeter, info->ArtToolInfo->Origin, right,
                                             up, back, affine, linear, inverse));
    GrannyTransformFile(info, affine, linear, inverse, 0);
    for (int i = 0; i < info->TextureCount; ++i) {
      const granny_texture* t = info->Textures[i];
      IDirect3DTexture8* tex = nullptr;
      ASSERT_EQ(D3DXCreateTexture(d_, UINT(t->Width), UINT(t->Height), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex),
                D3D_OK);
      D3DLOCKED_RECT lr;
      ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
      EXPECT_TRUE(GrannyCopyTextureImage(t, 0, 0, GrannyBGRA8888PixelFormat, t->Width, t->Height, lr.Pitch, lr.pBits));
      tex->UnlockRect(0);
      textures_.push_back(tex);
    }
    model_ = info->Models[0];
    mesh_ = model_->MeshBindings[0].Mesh;
    ASSERT_TRUE(GrannyMeshIsRigid(mesh_));
    UINT vbytes = UINT(32 * GrannyGetMeshVertexCount(mesh_)), ibytes = UINT(2 * GrannyGetMeshIndexCount(mesh_));
    ASSERT_EQ(d_->CreateVertexBuffer(vbytes, D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING, kFvf, D3DPOOL_MANAGED, &vb_),
              D3D_OK);
    BYTE* p = nullptr;
    ASSERT_EQ(vb_->Lock(0, vbytes, &p, 0), D3D_OK);
    GrannyCopyMeshVertices(mesh_, GrannyPNT332VertexType, p);
    vb_->Unlock();
    ASSERT_EQ(d_->CreateIndexBuffer(ibytes, D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING, D3DFMT_INDEX16,
                                    D3DPOOL_MANAGED, &ib_),
              D3D_OK);
    ASSERT_EQ(ib_->Lock(0, ibytes, &p, 0), D3D_OK);
    GrannyCopyMeshIndices(mesh_, 2, p);
    ib_->Unlock();
    for (int i = 0; i < info->TextureCount; ++i) fileTextures_.push_back(info->Textures[i]);
  }

  // Poses the model at `world` and draws it through the default scene camera, with the model
  // drawing's states.
  void Draw(const D3DMATRIX& world) {
    const granny_skeleton* skel = model_->Skeleton;
    granny_model_instance* inst = GrannyInstantiateModel(model_);
    granny_local_pose* local = GrannyNewLocalPose(skel->BoneCount);
    granny_world_pose* pose = GrannyNewWorldPose(skel->BoneCount);
    GrannySetModelClock(inst, 0);
    GrannySampleModelAnimations(inst, 0, skel->BoneCount, local);
    GrannyBuildWorldPose(skel, 0, skel->BoneCount, local, &world.m[0][0], pose);

    granny_camera camera;
    GrannyInitializeDefaultCamera(&camera);
    camera.FOVY = 0.6108652f;
    camera.NearClipPlane = 10;
    camera.FarClipPlane = 10000;
    camera.Position[0] = camera.Position[1] = 0;
    camera.Position[2] = 500;
    GrannySetCameraAspectRatios(&camera, 1.33f, 800, 600, 800, 600);
    GrannyBuildCameraMatrices(&camera);

    d_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    d_->BeginScene();
    d_->SetTransform(D3DTS_VIEW, &camera.View4x4);
    d_->SetTransform(D3DTS_PROJECTION, &camera.Projection4x4);
    d_->SetRenderState(D3DRS_LIGHTING, FALSE);
    d_->SetRenderState(D3DRS_ZENABLE, TRUE);
    d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d_->SetVertexShader(kFvf);
    const granny_matrix_4x4* matrices = GrannyGetWorldPoseComposite4x4Array(pose);
    granny_mesh_binding* binding = GrannyNewMeshBinding(mesh_, skel, skel);
    d_->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(matrices[GrannyGetMeshBindingToBoneIndices(binding)[0]]));
    d_->SetStreamSource(0, vb_, 32);
    d_->SetIndices(ib_, 0);
    const granny_tri_material_group* groups = GrannyGetMeshTriangleGroups(mesh_);
    for (int g = 0; g < GrannyGetMeshTriangleGroupCount(mesh_); ++g) {
      const granny_material* material = mesh_->MaterialBindings[groups[g].MaterialIndex].Material;
      const granny_texture* t = GrannyGetMaterialTextureByType(material, GrannyDiffuseColorTexture);
      for (size_t i = 0; i < fileTextures_.size(); ++i)
        if (fileTextures_[i] == t) d_->SetTexture(0, textures_[i]);
      d_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(GrannyGetMeshVertexCount(mesh_)), UINT(3 * groups[g].TriFirst),
                               UINT(groups[g].TriCount));
    }
    d_->SetTexture(0, nullptr);
    d_->EndScene();
    GrannyFreeMeshBinding(binding);
    GrannyFreeWorldPose(pose);
    GrannyFreeLocalPose(local);
    GrannyFreeModelInstance(inst);
  }

  std::uint32_t Pixel(int x, int y) { return BackBufferPixel(d_, x, y) & 0xFFFFFF; }

  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  TestDevice t_;
  IDirect3DDevice8* d_ = nullptr;
  granny_file* file_ = nullptr;
  const granny_model* model_ = nullptr;
  const granny_mesh* mesh_ = nullptr;
  std::vector<IDirect3DTexture8*> textures_;
  std::vector<const granny_texture*> fileTextures_;
  IDirect3DVertexBuffer8* vb_ = nullptr;
  IDirect3DIndexBuffer8* ib_ = nullptr;
};

// 50 units at the origin, 500 units from the eye with a 35 degree field of view, come to about 95
// pixels: the panels' centres lie 47 pixels from the window's centre.
constexpr int kLeft = 352, kRight = 447, kUpper = 252, kLower = 347;

TEST_F(ModelRender, FrontShowsUnmirrored) {
  ModelFiles files;
  Load(files.Write("flag.gr2", Flag()));
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  Draw(identity);
  EXPECT_EQ(Pixel(kLeft, kUpper), 0xFF0000u);   // red on the viewer's left
  EXPECT_EQ(Pixel(kLeft, kLower), 0xFF0000u);
  EXPECT_EQ(Pixel(kRight, kUpper), 0x00FF00u);  // green upper right
  EXPECT_EQ(Pixel(kRight, kLower), 0x000000u);  // the blue panel's back is culled
  EXPECT_EQ(Pixel(400 + 200, 300), 0x000000u);
}

TEST_F(ModelRender, TurnedAroundShowsItsBack) {
  ModelFiles files;
  Load(files.Write("flag.gr2", Flag()));
  D3DMATRIX turn{};  // half a turn about Y
  turn._11 = -1;
  turn._22 = 1;
  turn._33 = -1;
  turn._44 = 1;
  Draw(turn);
  EXPECT_EQ(Pixel(kLeft, kLower), 0x0000FFu);  // the back's panel, now on the viewer's left
  EXPECT_EQ(Pixel(kLeft, kUpper), 0x000000u);
  EXPECT_EQ(Pixel(kRight, kUpper), 0x000000u);  // the front faces away and is culled
  EXPECT_EQ(Pixel(kRight, kLower), 0x000000u);
}

}  // namespace
