// Textures and their levels, state blocks, copying onto the back buffer, and the resources' counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/d3d8/d3d8_testing.h"
#include "support/d3d8_device.h"

namespace {

// Checks how textures, surfaces, state blocks and back buffer copies behave on a real test device.
// Each fixture test gets its own device, opened in SetUp and closed in TearDown, and d_ is only a
// shortcut to the pointer that t_ holds. Tests release what they create, and several assert the
// returned count, so a missed Release shows up as a failure. Two tests do without the fixture
// because they must act before the device opens or outlive it.
class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // A fatal failure here makes gtest skip the test body but still run TearDown, so
    // CloseTestDevice also gets a t_ whose opening failed.
    ASSERT_TRUE(OpenTestDevice(&t_, &why)) << why;
    d_ = t_.device;
  }
  void TearDown() override { CloseTestDevice(&t_); }
  TestDevice t_;
  IDirect3DDevice8* d_ = nullptr;
};

TEST_F(Resources, TextureLevelsHalveDownToOnePixel) {
  IDirect3DTexture8* tex = nullptr;
  // Zero levels asks for the full chain, whose length follows the longer side: 64 halves six times
  // to reach 1, giving seven levels.
  ASSERT_EQ(d_->CreateTexture(64, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  ASSERT_EQ(tex->GetLevelCount(), 7u);  // 64, 32, 16, 8, 4, 2, 1
  D3DSURFACE_DESC desc;
  // At level 6 the height has run out long before the width: 16 >> 6 is 0, so the size has to be
  // held at 1.
  ASSERT_EQ(tex->GetLevelDesc(6, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Height, 1u);
  ASSERT_EQ(tex->GetLevelDesc(2, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 16u);
  EXPECT_EQ(desc.Height, 4u);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(tex->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);

  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(tex->GetSurfaceLevel(1, &level), D3D_OK);
  // Level and texture share one count: one from CreateTexture, one from GetSurfaceLevel and one
  // from this call. The two level releases below must both happen for the texture's own Release to
  // return 0.
  EXPECT_EQ(level->AddRef(), 3u);  // the surface counts on its texture
  level->Release();
  D3DLOCKED_RECT lr;
  ASSERT_EQ(level->LockRect(&lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(lr.Pitch, 32 * 4);
  level->UnlockRect();
  level->Release();
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(d3d8test::LiveResourceCount(d_), 0);
}

// Surface memory is cleared when it is first reached, whichever way that is: memory freed dirty
// just before must not show through.
TEST_F(Resources, NewSurfacesReadAsZeroHoweverTheyAreReached) {
  constexpr UINT kSide = 64;
  auto allZero = [](const BYTE* p, size_t n) { return std::all_of(p, p + n, [](BYTE b) { return b == 0; }); };
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    {
      // The block has the same byte size as each surface below, 64 * 64 * 4 = 16384, and is freed
      // at the closing brace, so the allocator is likely to hand it out again for one of them.
      std::vector<BYTE> dirty(kSide * kSide * 4, 0xAB);  // freed dirty, to be taken again
    }
    IDirect3DSurface8* image = nullptr;
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(d_->CreateImageSurface(kSide, kSide, D3DFMT_A8R8G8B8, &image), D3D_OK);
    ASSERT_EQ(d_->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
    D3DLOCKED_RECT lr;
    if (way == 0) {  // a lock of part of it
      const RECT part{8, 8, 16, 16};
      // Nothing is written through this lock. It only makes a partial, discarding lock the first
      // access, after which the whole surface must still read as zero.
      ASSERT_EQ(image->LockRect(&lr, &part, D3DLOCK_DISCARD), D3D_OK);
      image->UnlockRect();
    } else if (way == 1) {  // a copy out of it
      // The image has not been locked yet, so its memory is first reached as a copy source;
      // leftover bytes would show in both surfaces.
      ASSERT_EQ(d_->CopyRects(image, nullptr, 0, level, nullptr), D3D_OK);
    } else {  // a copy of part of another into it
      const RECT part{0, 0, 4, 4};
      const POINT at{0, 0};
      // Only a 4 x 4 corner is supplied by the copy. The rest of the image must have been cleared,
      // not left as it was allocated.
      ASSERT_EQ(d_->CopyRects(level, &part, 1, image, &at), D3D_OK);
    }
    for (IDirect3DSurface8* s : {image, level}) {
      ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
      // Reading one straight run of bytes relies on rows having no padding, that is, a pitch of 64
      // * 4 = 256.
      EXPECT_TRUE(allZero(static_cast<const BYTE*>(lr.pBits), kSide * kSide * 4));
      s->UnlockRect();
    }
    level->Release();
    tex->Release();
    image->Release();
  }
}

TEST_F(Resources, CompressedLevelsAreLockedInBlocks) {
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(d_->CreateTexture(16, 8, 3, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &tex), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(lr.Pitch, 4 * 8);  // four blocks of 8 bytes per block row
  tex->UnlockRect(0);
  D3DSURFACE_DESC desc;
  tex->GetLevelDesc(2, &desc);  // 4 x 2: still one whole block
  // The height of 2 rounds up to one block of 4 rows, so the size is 1 * 1 * 8 bytes.
  EXPECT_EQ(desc.Size, 8u);
  IDirect3DTexture8* dxt5 = nullptr;
  ASSERT_EQ(d_->CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &dxt5), D3D_OK);
  dxt5->GetLevelDesc(0, &desc);
  // 8 x 8 pixels make 2 x 2 blocks, and a DXT5 block takes 16 bytes, twice that of DXT1.
  EXPECT_EQ(desc.Size, 4u * 16u);
  dxt5->Release();
  tex->Release();
}

TEST_F(Resources, TexturesBeyondTheLimitAreRefused) {
  IDirect3DTexture8* tex = nullptr;
  D3DCAPS8 caps;
  ASSERT_EQ(d_->GetDeviceCaps(&caps), D3D_OK);
  // Only the width breaks the limit here, and the out pointer must remain null after the refusal.
  EXPECT_EQ(d_->CreateTexture(caps.MaxTextureWidth * 2, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(tex, nullptr);
  EXPECT_EQ(d_->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &tex), D3DERR_INVALIDCALL);
}

TEST(ResourcesLimited, InjectedTextureLimitReachesTheDevice) {
  d3d8test::AdapterSetup setup = d3d8test::DefaultAdapter();
  setup.caps.MaxTextureWidth = 512;
  setup.caps.MaxTextureHeight = 512;
  // The adapter has to be set before OpenTestDevice, since the test expects the new device to
  // report these limits.
  d3d8test::SetAdapter(setup);
  TestDevice t;
  std::string why;
  ASSERT_TRUE(OpenTestDevice(&t, &why)) << why;
  D3DCAPS8 caps;
  ASSERT_EQ(t.device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.MaxTextureWidth, 512u);
  IDirect3DTexture8* tex = nullptr;
  EXPECT_EQ(t.device->CreateTexture(1024, 1024, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &tex), D3DERR_INVALIDCALL);
  // The limit is inclusive: exactly 512 is accepted.
  ASSERT_EQ(t.device->CreateTexture(512, 512, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &tex), D3D_OK);
  tex->Release();
  caps.MaxTextureWidth = 256;
  d3d8test::SetDeviceCaps(t.device, caps);
  // The height of 256 fits, so the refusal comes from the width, 512 against the new 256. Changed
  // caps therefore apply to a device already open.
  EXPECT_EQ(t.device->CreateTexture(512, 256, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &tex), D3DERR_INVALIDCALL);
  CloseTestDevice(&t);
}

TEST_F(Resources, StateBlocksRecordWithoutApplyingAndRestoreWhatTheyCaptured) {
  IDirect3DTexture8* glyphs = nullptr;
  ASSERT_EQ(d_->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &glyphs), D3D_OK);
  // The asserts return from the lambda only, not from the test, so a failed recording leaves the
  // token at 0 and the test runs on.
  auto record = [&](DWORD* token) {
    ASSERT_EQ(d_->BeginStateBlock(), D3D_OK);
    d_->SetTexture(0, glyphs);
    d_->SetRenderState(D3DRS_ZENABLE, FALSE);
    d_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d_->SetRenderState(D3DRS_ALPHAREF, 8);
    d_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    d_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    ASSERT_EQ(d_->EndStateBlock(token), D3D_OK);
  };
  DWORD saved = 0, draw = 0;
  // Both blocks start out identical. The first serves as the list of states to save and has its
  // values overwritten by the capture; the second keeps the drawing values.
  record(&saved);
  record(&draw);
  EXPECT_NE(saved, draw);
  DWORD v = 0;
  d_->GetRenderState(D3DRS_ALPHATESTENABLE, &v);
  EXPECT_EQ(v, static_cast<DWORD>(FALSE));  // recording changed nothing on the device
  IDirect3DBaseTexture8* bound = nullptr;
  d_->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);

  // The caller's states: captured, replaced by the drawing block, put back.
  d_->SetRenderState(D3DRS_ZENABLE, TRUE);
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  d_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d_->SetRenderState(D3DRS_LIGHTING, FALSE);  // not in the blocks: left alone
  // Capturing refreshes the values of the states already in the block and adds none, which is why
  // lighting stays outside it.
  ASSERT_EQ(d_->CaptureStateBlock(saved), D3D_OK);
  ASSERT_EQ(d_->ApplyStateBlock(draw), D3D_OK);
  d_->GetRenderState(D3DRS_ALPHAREF, &v);
  EXPECT_EQ(v, 8u);
  d_->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_CCW));
  d_->GetTexture(0, &bound);
  EXPECT_EQ(bound, glyphs);
  // GetTexture added a reference. Without this release the final count of glyphs could not reach
  // 0.
  bound->Release();
  ASSERT_EQ(d_->ApplyStateBlock(saved), D3D_OK);
  // Depth, culling and lighting are what the caller set above. The alpha and blend values were
  // never set outside a recording, so they are the device's defaults, picked up by the capture.
  struct Expect {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } expect[] = {{D3DRS_ZENABLE, TRUE},           {D3DRS_CULLMODE, D3DCULL_CW},  {D3DRS_ALPHATESTENABLE, FALSE},
                {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_LIGHTING, FALSE},       {D3DRS_SRCBLEND, D3DBLEND_ONE}};
  for (const Expect& e : expect) {
    d_->GetRenderState(e.state, &v);
    EXPECT_EQ(v, e.value) << "state " << e.state;
  }
  d_->GetTextureStageState(0, D3DTSS_MINFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_LINEAR));
  d_->GetTexture(0, &bound);
  // No texture was bound at capture time, and the block restores that too by unbinding glyphs.
  EXPECT_EQ(bound, nullptr);

  EXPECT_EQ(d_->DeleteStateBlock(saved), D3D_OK);
  // A deleted token is dead for deleting and applying alike.
  EXPECT_EQ(d_->DeleteStateBlock(saved), D3DERR_INVALIDCALL);
  EXPECT_EQ(d_->ApplyStateBlock(saved), D3DERR_INVALIDCALL);
  EXPECT_EQ(d_->DeleteStateBlock(draw), D3D_OK);
  EXPECT_EQ(glyphs->Release(), 0u);  // the blocks gave their references back
  EXPECT_EQ(d_->EndStateBlock(&v), D3DERR_INVALIDCALL);
}

TEST_F(Resources, CopyRectsPutsAnImageOntoTheBackBuffer) {
  IDirect3DSurface8* frame = nullptr;
  ASSERT_EQ(d_->CreateImageSurface(4, 3, D3DFMT_X8R8G8B8, &frame), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(frame->LockRect(&lr, nullptr, 0), D3D_OK);
  // Each pixel gets its own red value, from 0x10 at the first to 0x1B at the twelfth, so a shifted
  // or swapped pixel is noticed. Rows are stepped by the returned pitch.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = 0x00102030u + 0x010000u * (y * 4 + x);
  frame->UnlockRect();
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(d_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  RECT whole{0, 0, 4, 3};
  POINT at{100, 200};
  ASSERT_EQ(d_->CopyRects(frame, &whole, 1, back, &at), D3D_OK);
  d3d8test::Image img = d3d8test::ReadBackBuffer(d_);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(img.At(100 + x, 200 + y) & 0xFFFFFF, 0x102030u + 0x010000u * (y * 4 + x)) << x << "," << y;
  // The first pixel right of the copy, 100 + 4, and the first row below it, 200 + 3, must be
  // untouched.
  EXPECT_EQ(img.At(104, 200) & 0xFFFFFF, 0u);
  EXPECT_EQ(img.At(100, 203) & 0xFFFFFF, 0u);

  // The copy would end at x = 802, over the edge; it is refused whole, not clipped.
  POINT offEdge{798, 0};
  EXPECT_EQ(d_->CopyRects(frame, &whole, 1, back, &offEdge), D3DERR_INVALIDCALL);
  IDirect3DSurface8* other = nullptr;
  ASSERT_EQ(d_->CreateImageSurface(4, 3, D3DFMT_R5G6B5, &other), D3D_OK);
  EXPECT_EQ(d_->CopyRects(other, nullptr, 0, back, nullptr), D3DERR_INVALIDCALL);  // formats differ
  other->Release();
  back->Release();
  frame->Release();
}

}  // namespace

namespace {

TEST(ResourcesOrphaned, ReleasingTheDeviceFirstLeavesResourcesSafeToRelease) {
  TestDevice t;
  std::string why;
  ASSERT_TRUE(OpenTestDevice(&t, &why)) << why;
  IDirect3DDevice8* d = t.device;
  IDirect3DTexture8* tex = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  // 96 bytes hold four vertices of 24 bytes, 16 for the position with its w and 8 for one texture
  // coordinate pair: just enough for the strip of two triangles.
  ASSERT_EQ(d->CreateVertexBuffer(96, 0, D3DFVF_XYZRHW | D3DFVF_TEX1, D3DPOOL_MANAGED, &vb), D3D_OK);
  ASSERT_EQ(d->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &image), D3D_OK);
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  d->SetTexture(0, tex);  // the device holds references of its own
  d->SetStreamSource(0, vb, 24);
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
  ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);  // the texture now has a GL object
  d->EndScene();
  // The count reaches 0 with three resources still alive, so they do not keep the device alive.
  EXPECT_EQ(d->Release(), 0u);
  t.device = nullptr;
  // A non-null marker, so that the null check below proves the failing call wrote to the out
  // pointer.
  IDirect3DDevice8* owner = reinterpret_cast<IDirect3DDevice8*>(1);
  EXPECT_EQ(tex->GetDevice(&owner), D3DERR_INVALIDCALL);
  EXPECT_EQ(owner, nullptr);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);  // memory still there
  tex->UnlockRect(0);
  // Zero here and for the vertex buffer shows that the dying device dropped the references its
  // bindings held.
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(image->Release(), 0u);
  CloseTestDevice(&t);
}

}  // namespace
