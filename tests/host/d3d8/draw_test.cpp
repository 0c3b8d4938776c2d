// Pixels drawn by the device under Xvfb: screen quads on exact pixels, texture formats,
// culling, blending, alpha test, depth, transformed and lit geometry, indexed and point draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "host/d3d8/d3d8_testing.h"
#include "support/d3d8_device.h"

namespace {

// Positions with rhw are already in screen pixels and skip the transforms and lighting. The flags
// and the vertex structs below must change together, because the device reads fields in the fixed
// order position, rhw, colour, texture coordinates.
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr DWORD kColorFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Matches kScreenFvf: six floats, 24 bytes, so the four corners of a quad fill the 96-byte buffer
// that ScreenQuad creates.
struct ScreenVertex {
  float x, y, z, rhw, u, v;
};
// Matches kColorFvf: 20 bytes, with the packed colour straight after rhw.
struct ColorVertex {
  float x, y, z, rhw;
  DWORD color;
};
// Position, normal and texture coordinates for lit draws, 32 bytes. It has no colour field, so the
// lit colour comes from the material.
struct LitVertex {
  float x, y, z, nx, ny, nz, u, v;
};

// SetRenderState takes a DWORD even for states that hold a float, such as the point size, so the
// float's bit pattern is passed unconverted: 1.0f becomes 0x3F800000, not 1. The memcpy avoids
// reading a float through a DWORD pointer.
DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

// Drops the top byte, so that comparisons don't depend on what alpha the back buffer holds.
std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFF; }

// Fixture for drawing tests. Before a test body runs, the device is open, the target is black,
// depth is 1 and a scene has begun. ScreenQuad and ColorQuad draw pixel-aligned rectangles and
// Pixel reads the result back. Apart from the states those helpers set, a test starts from the
// device's defaults and some tests rely on them, such as the depth test being on.
class Draw : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running. d_ is still null if the device could
  // not be opened.
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(OpenTestDevice(&t_, &why)) << why;
    d_ = t_.device;
    ASSERT_EQ(d_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0), D3D_OK);
    ASSERT_EQ(d_->BeginScene(), D3D_OK);
  }
  // Runs even after a failed SetUp, hence the null check before the scene is ended.
  void TearDown() override {
    if (d_ != nullptr) d_->EndScene();
    CloseTestDevice(&t_);
  }

  // Makes a one-level texture from w * h texels in row order. The format must have four bytes per
  // texel, since each row is copied as w * 4 bytes. Rows are copied one by one because the pitch
  // may be larger than that. The caller owns the returned reference.
  IDirect3DTexture8* Texture(UINT w, UINT h, D3DFORMAT format, const std::vector<std::uint32_t>& texels) {
    IDirect3DTexture8* tex = nullptr;
    EXPECT_EQ(d_->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &tex), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y)
      std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, &texels[y * w], w * 4);
    tex->UnlockRect(0);
    return tex;
  }

  // A picture drawn the way the screen objects draw theirs: a strip from a system-memory buffer,
  // corners shifted by half a pixel.
  HRESULT ScreenQuad(float left, float top, float w, float h, float z = 0.0f) {
    // The buffer is made on the first call and reused for the rest of the test. Locking it with
    // DISCARD lets the next quad overwrite it without disturbing a draw already issued.
    if (quad_ == nullptr) {
      EXPECT_EQ(d_->CreateVertexBuffer(96, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING,
                                       kScreenFvf, D3DPOOL_SYSTEMMEM, &quad_),
                D3D_OK);
    }
    BYTE* p = nullptr;
    EXPECT_EQ(quad_->Lock(0, 96, &p, D3DLOCK_DISCARD), D3D_OK);
    // Pixel centres lie on whole coordinates in Direct3D 8, so the half-pixel shift puts the edges
    // between pixels. With left = 100 and w = 4 the quad runs from 99.5 to 103.5 and covers pixels
    // 100 to 103. Pixel 100 then samples u = 0.5 / 4 = 0.125, the middle of the first of four
    // texels. The corners go bottom left, top left, bottom right, top right.
    ScreenVertex v[4] = {{left - 0.5f, top + h - 0.5f, z, 1, 0, 1},
                         {left - 0.5f, top - 0.5f, z, 1, 0, 0},
                         {left + w - 0.5f, top + h - 0.5f, z, 1, 1, 1},
                         {left + w - 0.5f, top - 0.5f, z, 1, 1, 0}};
    std::memcpy(p, v, sizeof v);
    quad_->Unlock();
    // Stream and vertex format are set again on each call because ColorQuad and the tests select
    // others in between.
    d_->SetStreamSource(0, quad_, sizeof(ScreenVertex));
    d_->SetVertexShader(kScreenFvf);
    return d_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }

  // Same corner order and half-pixel shift as ScreenQuad, but the vertices come straight from the
  // stack and carry one colour. The draw's result is returned, so a test can also check that a
  // draw is refused.
  HRESULT ColorQuad(float left, float top, float w, float h, D3DCOLOR color, float z = 0.0f) {
    ColorVertex v[4] = {{left - 0.5f, top + h - 0.5f, z, 1, color},
                        {left - 0.5f, top - 0.5f, z, 1, color},
                        {left + w - 0.5f, top + h - 0.5f, z, 1, color},
                        {left + w - 0.5f, top - 0.5f, z, 1, color}};
    d_->SetVertexShader(kColorFvf);
    return d_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex));
  }

  // Takes a fresh copy of the back buffer on each call, so it shows the draws made up to that
  // moment. Tests that check many pixels of one picture keep a single Image instead.
  std::uint32_t Pixel(int x, int y) { return d3d8test::ReadBackBuffer(d_).At(x, y); }

  // Does nothing if the test drew no ScreenQuad. Clearing the pointer makes a second call
  // harmless.
  void TearDownQuad() {
    if (quad_ != nullptr) quad_->Release();
    quad_ = nullptr;
  }
  // Google Test destroys the fixture after TearDown, so the quad buffer is released after
  // CloseTestDevice has run.
  ~Draw() override { TearDownQuad(); }

  TestDevice t_;
  IDirect3DDevice8* d_ = nullptr;
  IDirect3DVertexBuffer8* quad_ = nullptr;
};

// Sixteen different texels are drawn at their own size and at double size, then compared pixel by
// pixel. A quad or a sample that is off by one pixel would show a neighbour's value or the black
// background.
TEST_F(Draw, PointFilteredPictureCoversExactlyItsPixels) {
  std::vector<std::uint32_t> texels(16);
  // The texels are distinct and not black. The first is 0x101010 and the fifteenth 0xF0F0F0. The
  // sixteenth product is 0x1010100, whose top bit falls into the alpha byte that is already 0xFF,
  // leaving the colour 0x010100.
  for (int i = 0; i < 16; ++i) texels[i] = 0xFF000000u | static_cast<std::uint32_t>(0x101010 * (i + 1));
  IDirect3DTexture8* tex = Texture(4, 4, D3DFMT_A8R8G8B8, texels);
  d_->SetTexture(0, tex);
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ASSERT_EQ(ScreenQuad(100, 50, 4, 4), D3D_OK);
  ASSERT_EQ(ScreenQuad(300, 200, 8, 8), D3D_OK);  // twice the size: each texel on 2 x 2 pixels
  d3d8test::Image img = d3d8test::ReadBackBuffer(d_);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(Rgb(img.At(100 + x, 50 + y)), Rgb(texels[y * 4 + x])) << x << "," << y;
      // Checks the second pixel of each 2 x 2 group: texel 3 of a row covers pixels 306 and 307,
      // and 307 is read.
      EXPECT_EQ(Rgb(img.At(300 + 2 * x + 1, 200 + 2 * y + 1)), Rgb(texels[y * 4 + x])) << x << "," << y;
    }
  // Columns 99 and 104 and rows 49 and 54 touch the 4 x 4 picture from outside and must stay
  // black. The max turns the -1 into 0, and i = 4 takes in the corners.
  for (int i = -1; i <= 4; ++i) {
    EXPECT_EQ(Rgb(img.At(99, 50 + std::max(i, 0))), 0u);
    EXPECT_EQ(Rgb(img.At(104, 50 + std::max(i, 0))), 0u);
    EXPECT_EQ(Rgb(img.At(100 + std::max(i, 0), 49)), 0u);
    EXPECT_EQ(Rgb(img.At(100 + std::max(i, 0), 54)), 0u);
  }
  // The two quads count as draws; the clear in SetUp and the read back do not.
  EXPECT_EQ(d3d8test::DrawCallCount(d_), 2);
  // The device holds a reference to a bound texture, so it is unbound before the test gives up its
  // own.
  d_->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(Draw, MipFiltersPickTheLevelAndWorkWithOneLevel) {
  // Level 0 red, level 1 green: a picture drawn at half size shows level 1.
  IDirect3DTexture8* mipped = nullptr;
  ASSERT_EQ(d_->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mipped), D3D_OK);
  for (UINT level = 0; level < 2; ++level) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(mipped->LockRect(level, &lr, nullptr, 0), D3D_OK);
    // Level 0 is 8 texels wide and level 1 is 4.
    UINT side = 8 >> level;
    for (UINT y = 0; y < side; ++y)
      for (UINT x = 0; x < side; ++x)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = level == 0 ? 0xFFFF0000 : 0xFF00FF00;
    mipped->UnlockRect(level);
  }
  // One level with a mip filter set, as the models' textures may be.
  IDirect3DTexture8* single = Texture(1, 1, D3DFMT_A8R8G8B8, {0xFF0000FF});
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Linear mip filtering blends two levels unless the scale falls exactly on one. The sizes below
  // do: 8 texels on 8 pixels is level 0, and 8 texels on 4 pixels is level 1, so pure red and pure
  // green are expected.
  for (DWORD stage = 0; stage < 2; ++stage) {
    d_->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d_->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d_->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  }
  d_->SetTexture(0, mipped);
  ASSERT_EQ(ScreenQuad(10, 10, 8, 8), D3D_OK);
  ASSERT_EQ(ScreenQuad(30, 10, 4, 4), D3D_OK);
  d_->SetTexture(0, single);
  ASSERT_EQ(ScreenQuad(50, 10, 4, 4), D3D_OK);
  EXPECT_EQ(Rgb(Pixel(13, 13)), 0xFF0000u);
  EXPECT_EQ(Rgb(Pixel(31, 11)), 0x00FF00u);
  EXPECT_EQ(Rgb(Pixel(51, 11)), 0x0000FFu);
  d_->SetTexture(0, nullptr);
  mipped->Release();
  single->Release();
}

// Draws one 4 x 4 texture per format from hand-written bytes, which checks both the channel order
// and the size the device reports for the level.
TEST_F(Draw, EveryTextureFormatShowsItsColour) {
  // Yellow in each format: a red/blue mix-up would show cyan.
  struct Case {
    D3DFORMAT format;
    std::vector<BYTE> block;  // the bytes of a 4 x 4 texture of one colour
  };
  // Builds the block by repeating one texel's bytes. They are in little-endian order: A8R8G8B8
  // yellow, 0xFFFFFF00, is 00 FF FF FF. The bytes E0 FF, 0xFFE0, are yellow both as R5G6B5 and as
  // opaque A1R5G5B5.
  auto repeat = [](std::vector<BYTE> unit, int times) {
    std::vector<BYTE> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
  };
  std::vector<BYTE> dxtColour = {0xE0, 0xFF, 0xE0, 0xFF, 0, 0, 0, 0};  // colour 0 = colour 1 = yellow, all index 0
  // A DXT3 block puts eight bytes of alpha, four bits per texel, in front of the colour block.
  // 0xFF throughout is opaque.
  std::vector<BYTE> dxt3 = repeat({0xFF}, 8);
  dxt3.insert(dxt3.end(), dxtColour.begin(), dxtColour.end());
  // A DXT5 block starts with two alpha end points and then 48 bits of indices. Index 0 picks the
  // first end point, 0xFF, so the block is opaque.
  std::vector<BYTE> dxt5 = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  dxt5.insert(dxt5.end(), dxtColour.begin(), dxtColour.end());
  Case cases[] = {
      {D3DFMT_A8R8G8B8, repeat({0x00, 0xFF, 0xFF, 0xFF}, 16)},
      {D3DFMT_X8R8G8B8, repeat({0x00, 0xFF, 0xFF, 0x00}, 16)},
      {D3DFMT_A4R4G4B4, repeat({0xF0, 0xFF}, 16)},
      {D3DFMT_R5G6B5, repeat({0xE0, 0xFF}, 16)},
      {D3DFMT_A1R5G5B5, repeat({0xE0, 0xFF}, 16)},
      {D3DFMT_DXT1, dxtColour},
      {D3DFMT_DXT3, dxt3},
      {D3DFMT_DXT5, dxt5},
  };
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  int x = 10;
  for (const Case& c : cases) {
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(d_->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &tex), D3D_OK) << c.format;
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    // Checked before the copy, which writes the block in one go and therefore needs a level of
    // just that size, without padding between rows.
    ASSERT_EQ(desc.Size, c.block.size()) << c.format;
    std::memcpy(lr.pBits, c.block.data(), c.block.size());
    tex->UnlockRect(0);
    d_->SetTexture(0, tex);
    ASSERT_EQ(ScreenQuad(static_cast<float>(x), 10, 4, 4), D3D_OK);
    EXPECT_EQ(Rgb(Pixel(x + 1, 11)), 0xFFFF00u) << "format " << c.format;
    d_->SetTexture(0, nullptr);
    tex->Release();
    x += 10;
  }
}

// D3DCULL_CCW removes faces that turn counter-clockwise, so the clockwise quad stays, and
// D3DCULL_CW removes it. The second triangle of a strip has its vertex order reversed, but the
// device allows for that and treats both halves alike.
TEST_F(Draw, CullingFollowsTheScreenWinding) {
  // The strip of a screen quad turns clockwise on screen.
  struct Case {
    DWORD cull;
    bool drawn;
  } cases[] = {{D3DCULL_NONE, true}, {D3DCULL_CCW, true}, {D3DCULL_CW, false}};
  float x = 10;
  for (const Case& c : cases) {
    d_->SetRenderState(D3DRS_CULLMODE, c.cull);
    ASSERT_EQ(ColorQuad(x, 10, 10, 10, D3DCOLOR_XRGB(0, 255, 0)), D3D_OK);
    EXPECT_EQ(Rgb(Pixel(static_cast<int>(x) + 5, 15)), c.drawn ? 0x00FF00u : 0u) << "cull " << c.cull;
    x += 20;
  }
}

TEST_F(Draw, BlendingAndAlphaTest) {
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // This grey, 200 or 0xC8 per channel, is the background for the checks below. The quads share
  // depth 0, and the later ones still pass because the default depth function accepts equal depth.
  ColorQuad(0, 0, 100, 20, D3DCOLOR_XRGB(200, 200, 200));
  d_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  ColorQuad(0, 0, 20, 20, D3DCOLOR_ARGB(0x80, 0, 0, 0));  // a fade at half strength
  // With both factors ONE the source alpha of 0 plays no part: red becomes 200 + 40 = 240, or
  // 0xF0, while green and blue stay at 0xC8.
  d_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  d_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  ColorQuad(40, 0, 20, 20, D3DCOLOR_ARGB(0x00, 40, 0, 0));  // additive
  // Blending goes off before the alpha test, so a kept pixel replaces the grey outright and a
  // dropped one leaves it unchanged.
  d_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  d_->SetRenderState(D3DRS_ALPHAREF, 8);
  d_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  ColorQuad(70, 0, 5, 20, D3DCOLOR_ARGB(7, 255, 0, 0));   // below the reference: dropped
  ColorQuad(80, 0, 5, 20, D3DCOLOR_ARGB(8, 0, 0, 255));   // at it: kept
  std::uint32_t fade = Rgb(Pixel(10, 10));
  // 0x80 is 128 / 255, about 0.502, so black over 200 leaves about 200 * 0.498 = 99.6. The
  // tolerance allows for rounding.
  EXPECT_NEAR(static_cast<int>(fade & 0xFF), 100, 2);
  EXPECT_EQ(Rgb(Pixel(50, 10)), 0xF0C8C8u);
  EXPECT_EQ(Rgb(Pixel(72, 10)), 0xC8C8C8u);
  EXPECT_EQ(Rgb(Pixel(82, 10)), 0x0000FFu);
}

TEST_F(Draw, DepthTestWriteAndFunction) {
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ColorQuad(0, 0, 10, 10, D3DCOLOR_XRGB(255, 0, 0), 0.5f);
  ColorQuad(0, 0, 10, 10, D3DCOLOR_XRGB(0, 255, 0), 0.7f);  // behind: hidden
  EXPECT_EQ(Rgb(Pixel(5, 5)), 0xFF0000u);
  // ALWAYS lets the farther quad through, and it also writes its depth of 0.7 over the 0.5.
  d_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  ColorQuad(0, 0, 10, 10, D3DCOLOR_XRGB(0, 255, 0), 0.7f);
  EXPECT_EQ(Rgb(Pixel(5, 5)), 0x00FF00u);
  d_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  ColorQuad(20, 0, 10, 10, D3DCOLOR_XRGB(0, 0, 255), 0.2f);  // drawn, depth left at 1
  // Passes only because the blue quad left the depth at 1: had 0.2 been written, 0.9 would be
  // hidden.
  ColorQuad(20, 0, 10, 10, D3DCOLOR_XRGB(255, 255, 255), 0.9f);
  EXPECT_EQ(Rgb(Pixel(25, 5)), 0xFFFFFFu);
  // With the depth test off, 0.99 draws over the stored 0.7.
  d_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  ColorQuad(0, 0, 10, 10, D3DCOLOR_XRGB(0, 0, 255), 0.99f);
  EXPECT_EQ(Rgb(Pixel(5, 5)), 0x0000FFu);
  // A depth-only clear lets the next object draw over everything.
  d_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // Writes must be on again here. Otherwise the red quad would leave depth at 1 and the green one
  // would show even without the clear.
  d_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  ColorQuad(40, 0, 10, 10, D3DCOLOR_XRGB(255, 0, 0), 0.1f);
  d_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  ColorQuad(40, 0, 10, 10, D3DCOLOR_XRGB(0, 255, 0), 0.9f);
  EXPECT_EQ(Rgb(Pixel(45, 5)), 0x00FF00u);
}

// Row-vector matrices as the game builds them (left-handed, depth 0..1).
D3DMATRIX Ortho(float w, float h, float zn, float zf) {
  D3DMATRIX m{};
  m._11 = 2 / w;
  m._22 = 2 / h;
  m._33 = 1 / (zf - zn);
  m._43 = -zn / (zf - zn);
  m._44 = 1;
  return m;
}
// fovY is in radians. _34 = 1 copies the view z into w, so the divide shrinks things with
// distance. Depth is 0 at zn and 1 at zf but far from linear: with planes at 10 and 10000, z = 500
// already gives about 0.981.
D3DMATRIX Perspective(float fovY, float aspect, float zn, float zf) {
  D3DMATRIX m{};
  float ys = 1 / std::tan(fovY / 2);
  m._11 = ys / aspect;
  m._22 = ys;
  m._33 = zf / (zf - zn);
  m._34 = 1;
  m._43 = -zn * zf / (zf - zn);
  return m;
}
D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

TEST_F(Draw, TransformedGeometryLandsWhereTheMatricesSay) {
  D3DMATRIX id = Identity(), proj = Ortho(800, 600, -100, 10000), world = Identity();
  // With row vectors the translation sits in the fourth row. Setting _14 instead would change w.
  world._41 = 100;  // moved right by 100
  d_->SetTransform(D3DTS_WORLD, &world);
  d_->SetTransform(D3DTS_VIEW, &id);
  d_->SetTransform(D3DTS_PROJECTION, &proj);
  d_->SetRenderState(D3DRS_LIGHTING, FALSE);
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  struct V {
    float x, y, z;
    DWORD c;
  } quad[4] = {{-50, -25, 0, 0xFFFF0000}, {-50, 25, 0, 0xFFFF0000}, {50, -25, 0, 0xFFFF0000}, {50, 25, 0, 0xFFFF0000}};
  d_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  ASSERT_EQ(d_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
  // x from 450 to 550, y (upward in the world) from 275 to 325 on screen.
  EXPECT_EQ(Rgb(Pixel(451, 276)), 0xFF0000u);
  EXPECT_EQ(Rgb(Pixel(548, 323)), 0xFF0000u);
  EXPECT_EQ(Rgb(Pixel(448, 300)), 0u);
  EXPECT_EQ(Rgb(Pixel(552, 300)), 0u);
  EXPECT_EQ(Rgb(Pixel(500, 272)), 0u);
  EXPECT_EQ(Rgb(Pixel(500, 328)), 0u);

  // Perspective: a point on the view axis lands at the centre; depth runs 0..1 between the planes.
  D3DMATRIX persp = Perspective(0.6108652f, 800.0f / 600.0f, 10, 10000), view = Identity();
  view._43 = 500;  // camera 500 units in front of the origin, looking along +z
  d_->SetTransform(D3DTS_WORLD, &id);
  d_->SetTransform(D3DTS_VIEW, &view);
  d_->SetTransform(D3DTS_PROJECTION, &persp);
  // At distance 500 a height of 10 units covers about 10 / 500 * 3.17 * 300 = 19 pixels, where
  // 3.17 is 1 / tan(fovY / 2). The centre is covered, and (400, 250) lies well above the tip.
  V tri[3] = {{-10, -10, 0, 0xFF00FF00}, {0, 10, 0, 0xFF00FF00}, {10, -10, 0, 0xFF00FF00}};
  ASSERT_EQ(d_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V)), D3D_OK);
  EXPECT_EQ(Rgb(Pixel(400, 300)), 0x00FF00u);
  EXPECT_EQ(Rgb(Pixel(400, 250)), 0u);
  // Just beyond the far plane nothing is drawn.
  view._43 = 10001;
  d_->SetTransform(D3DTS_VIEW, &view);
  // Big enough to cover the centre even at this distance, about 5000 / 10001 * 3.17 * 300 = 476
  // pixels up and down, so the green left there is not due to its size.
  V far[3] = {{-5000, -5000, 0, 0xFF0000FF}, {0, 5000, 0, 0xFF0000FF}, {5000, -5000, 0, 0xFF0000FF}};
  d_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, far, sizeof(V));
  EXPECT_EQ(Rgb(Pixel(400, 300)), 0x00FF00u);
}

// A depth-only clear reaches every pixel any earlier draw wrote depth to, however the draw was
// placed: after it a far quad shows everywhere the near geometry stood.
TEST_F(Draw, DepthOnlyClearsReachEverythingDrawnBefore) {
  struct V {
    float x, y, z;
    DWORD c;
  };
  const D3DMATRIX id = Identity(), ortho = Ortho(800, 600, -100, 10000);
  const D3DMATRIX persp = Perspective(0.6108652f, 800.0f / 600.0f, 10, 10000);
  D3DMATRIX view = Identity();
  view._43 = 500;
  // Chooses the view by comparing the address of the projection with that of ortho. Callers must
  // pass ortho itself: a copy of it would get the perspective view, moved by 500.
  auto transformed = [&](const D3DMATRIX& world, const D3DMATRIX& projection, const V* v, UINT triangles,
                         D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST) {
    d_->SetTransform(D3DTS_WORLD, &world);
    d_->SetTransform(D3DTS_VIEW, &(&projection == &ortho ? id : view));
    d_->SetTransform(D3DTS_PROJECTION, &projection);
    d_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d_->DrawPrimitiveUP(type, triangles, v, sizeof(V));
  };
  struct Case {
    const char* what;
    std::function<void()> draw;  // near geometry, writing depth over the covered pixels
    std::vector<std::pair<int, int>> covered;
  } cases[] = {
      {"a screen quad", [&] { ColorQuad(100, 100, 50, 40, D3DCOLOR_XRGB(255, 0, 0), 0.1f); },
       {{101, 101}, {148, 138}, {125, 120}}},
      {"a triangle moved by its world matrix",
       [&] {
         D3DMATRIX world = Identity();
         // Moves the centre to screen (200, 200): 400 - 200 across and 300 - 100 down. The corners
         // are 30 pixels out, so (175, 228) is just inside the lower left one.
         world._41 = -200, world._42 = 100;
         const V tri[3] = {{-30, -30, 0.1f, 0xFFFF0000}, {0, 30, 0.1f, 0xFFFF0000}, {30, -30, 0.1f, 0xFFFF0000}};
         transformed(world, ortho, tri, 1);
       },
       {{200, 200}, {175, 228}}},
      {"a perspective triangle in front of the eye",
       [&] {
         const V tri[3] = {{-20, -20, 0, 0xFFFF0000}, {0, 20, 0, 0xFFFF0000}, {20, -20, 0, 0xFFFF0000}};
         transformed(id, persp, tri, 1);
       },
       {{400, 300}, {400, 285}}},
      {"a triangle reaching behind the eye",
       [&] {
         // With the view's 500 added, the first corner is at z = -500, behind the eye, and the
         // others at 600. The triangle has to be cut at the near plane, where the edge to the
         // second corner crosses at x of about -107 and lands far off the left of the screen. The
         // corners' own projections therefore don't bound the covered area, which is why points
         // near the left edge are checked.
         const V tri[3] = {{-200, -100, -1000, 0xFFFF0000}, {0, 100, 100, 0xFFFF0000}, {200, -100, 100, 0xFFFF0000}};
         transformed(id, persp, tri, 1);
       },
       {{400, 330}, {40, 580}, {20, 300}}},
      {"a point of twenty pixels",
       [&] {
         // The point is centred on (100, 100) and reaches ten pixels each way, so (108, 108) is
         // covered although the vertex is eight pixels off. The size goes back to 1 afterwards.
         d_->SetRenderState(D3DRS_POINTSIZE, Bits(20.0f));
         const V point{-300, 200, 0.1f, 0xFFFF0000};
         transformed(id, ortho, &point, 1, D3DPT_POINTLIST);
         d_->SetRenderState(D3DRS_POINTSIZE, Bits(1.0f));
       },
       {{100, 100}, {108, 108}}},
      {"a quad drawn through a small viewport",
       [&] {
         // The whole 800 x 600 volume is squeezed into the 200 x 200 pixels from (600, 400).
         const D3DVIEWPORT8 small{600, 400, 200, 200, 0, 1};
         d_->SetViewport(&small);
         const V quad[4] = {{-400, -300, 0.1f, 0xFFFF0000}, {-400, 300, 0.1f, 0xFFFF0000},
                            {400, -300, 0.1f, 0xFFFF0000}, {400, 300, 0.1f, 0xFFFF0000}};
         transformed(id, ortho, quad, 2, D3DPT_TRIANGLESTRIP);
         const D3DVIEWPORT8 full{0, 0, 800, 600, 0, 1};
         // Direct3D limits both drawing and Clear to the viewport, so the full one must be back
         // before the loop clears and draws its full-screen quads.
         d_->SetViewport(&full);
       },
       {{700, 500}, {602, 402}, {797, 597}}},
      {"a rectangle cleared to another depth",
       [&] {
         // Writes depth 0.05 inside the rectangle without drawing anything. Right and bottom are
         // exclusive, so the last pixel is (339, 129).
         const D3DRECT r{300, 100, 340, 130};
         d_->Clear(1, &r, D3DCLEAR_ZBUFFER, 0, 0.05f, 0);
       },
       {{301, 101}, {338, 128}}},
  };
  d_->SetRenderState(D3DRS_LIGHTING, FALSE);
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    c.draw();
    // The blue quad must not write depth, so that the clear below meets the buffer just as the
    // case left it.
    d_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // 0.995 lies between the cleared 1 and the farthest geometry of the cases, about 0.984 for
    // corners 600 units from the eye. Blue at a covered point would mean the case had written no
    // depth there, and the check after the clear would prove nothing.
    ColorQuad(0, 0, 800, 600, D3DCOLOR_XRGB(0, 0, 255), 0.995f);  // hidden wherever depth was written
    d_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    const d3d8test::Image near = d3d8test::ReadBackBuffer(d_);
    for (auto [x, y] : c.covered) EXPECT_NE(Rgb(near.At(x, y)), 0x0000FFu) << x << ", " << y;
    d_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    ColorQuad(0, 0, 800, 600, D3DCOLOR_XRGB(0, 255, 0), 0.995f);
    const d3d8test::Image image = d3d8test::ReadBackBuffer(d_);
    for (auto [x, y] : c.covered) EXPECT_EQ(Rgb(image.At(x, y)), 0x00FF00u) << x << ", " << y;
  }
  // Cleared to another value, the whole buffer holds it, and back again.
  d_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
  ColorQuad(0, 0, 800, 600, D3DCOLOR_XRGB(0, 0, 255), 0.7f);  // behind 0.5: hidden
  // Still green from the last round's full-screen quad, because the blue one was rejected.
  EXPECT_EQ(Rgb(Pixel(10, 590)), 0x00FF00u);
  d_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  ColorQuad(0, 0, 800, 600, D3DCOLOR_XRGB(0, 0, 255), 0.7f);
  EXPECT_EQ(Rgb(Pixel(10, 590)), 0x0000FFu);
}

TEST_F(Draw, LightsMaterialAndAmbient) {
  D3DMATRIX id = Identity(), proj = Ortho(800, 600, -100, 10000);
  d_->SetTransform(D3DTS_WORLD, &id);
  d_->SetTransform(D3DTS_VIEW, &id);
  d_->SetTransform(D3DTS_PROJECTION, &proj);
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d_->SetRenderState(D3DRS_LIGHTING, TRUE);
  D3DMATERIAL8 mat{};
  // Diffuse is pure red and ambient pure blue, so the colour of a quad tells which part of the
  // lighting reached it.
  mat.Diffuse = {1, 0, 0, 1};
  mat.Ambient = {0, 0, 1, 1};
  d_->SetMaterial(&mat);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};  // shining away from the viewer, onto faces that look at it
  ASSERT_EQ(d_->SetLight(99, &light), D3D_OK);  // indices are sparse, as the inventory's light 99
  d_->LightEnable(99, TRUE);
  d_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  // The normals point along -z, straight against the light's direction, which gives full diffuse
  // strength. A quad at x covers screen columns from 400 + x and rows 280 to 299.
  auto quad = [&](float x) {
    LitVertex v[4] = {{x, 0, 0, 0, 0, -1, 0, 0}, {x, 20, 0, 0, 0, -1, 0, 0}, {x + 20, 0, 0, 0, 0, -1, 0, 0},
                      {x + 20, 20, 0, 0, 0, -1, 0, 0}};
    return d_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex));
  };
  ASSERT_EQ(quad(0), D3D_OK);
  // The first quad is drawn before this, with the default ambient of black, so its colour comes
  // from the light alone.
  d_->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(0, 0, 255));
  ASSERT_EQ(quad(40), D3D_OK);
  d_->LightEnable(99, FALSE);
  ASSERT_EQ(quad(80), D3D_OK);
  EXPECT_EQ(Rgb(Pixel(410, 290)), 0xFF0000u);   // diffuse only
  EXPECT_EQ(Rgb(Pixel(450, 290)), 0xFF00FFu);   // plus the ambient on the material's ambient
  EXPECT_EQ(Rgb(Pixel(490, 290)), 0x0000FFu);   // ambient alone
  // Starts as TRUE, so the check below fails if GetLightEnable doesn't write to it.
  BOOL on = TRUE;
  d_->GetLightEnable(99, &on);
  EXPECT_FALSE(on);
}

TEST_F(Draw, IndexedDrawsUseTheBaseVertexAndRefuseBadIndices) {
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(d_->CreateVertexBuffer(8 * sizeof(ColorVertex), D3DUSAGE_WRITEONLY, kColorFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  ASSERT_EQ(d_->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  BYTE* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  auto* v = reinterpret_cast<ColorVertex*>(p);
  // Vertices 0 to 3 form a red quad at x = 10 and 4 to 7 a green one at x = 50.
  for (int q = 0; q < 2; ++q) {
    float x = 10.0f + 40.0f * q;
    D3DCOLOR c = q == 0 ? 0xFFFF0000 : 0xFF00FF00;
    v[4 * q + 0] = {x - 0.5f, 9.5f, 0, 1, c};
    v[4 * q + 1] = {x + 19.5f, 9.5f, 0, 1, c};
    v[4 * q + 2] = {x - 0.5f, 29.5f, 0, 1, c};
    v[4 * q + 3] = {x + 19.5f, 29.5f, 0, 1, c};
  }
  vb->Unlock();
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  WORD idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d_->SetVertexShader(kColorFvf);
  d_->SetStreamSource(0, vb, sizeof(ColorVertex));
  // The base of 4 is added to each index, so indices 0 to 3 read vertices 4 to 7. Green appears
  // and the red quad's place stays black.
  d_->SetIndices(ib, 4);
  ASSERT_EQ(d_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(Rgb(Pixel(60, 20)), 0x00FF00u);
  EXPECT_EQ(Rgb(Pixel(20, 20)), 0u);
  // Indices reaching past the buffer, or more indices than it holds, are refused.
  d_->SetIndices(ib, 5);
  EXPECT_EQ(d_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  d_->SetIndices(ib, 0);
  // Two triangles from index 3 need indices 3 to 8, but the 12-byte buffer holds six.
  EXPECT_EQ(d_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2), D3DERR_INVALIDCALL);
  // Vertices 6, 7 and 8 are asked for, and 8 doesn't exist.
  EXPECT_EQ(d_->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 1), D3DERR_INVALIDCALL);
  // Refused draws are not counted.
  EXPECT_EQ(d3d8test::DrawCallCount(d_), 1);
  d_->SetStreamSource(0, nullptr, 0);
  d_->SetIndices(nullptr, 0);
  vb->Release();
  ib->Release();
}

TEST_F(Draw, PointSpritesAreSquaresOfThePointSize) {
  D3DMATRIX id = Identity(), proj = Ortho(800, 600, -100, 10000);
  d_->SetTransform(D3DTS_WORLD, &id);
  d_->SetTransform(D3DTS_VIEW, &id);
  d_->SetTransform(D3DTS_PROJECTION, &proj);
  d_->SetRenderState(D3DRS_LIGHTING, FALSE);
  d_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  // With scaling off, the size of 8 is in screen pixels and doesn't depend on distance.
  d_->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  d_->SetRenderState(D3DRS_POINTSIZE, Bits(8.0f));
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(d_->CreateVertexBuffer(2048 * 16, 0x258, 0x42, D3DPOOL_DEFAULT, &vb), D3D_OK);
  BYTE* p = nullptr;
  // Lock counts in bytes and DrawPrimitive in vertices. Offset 512 * 16 with a stride of 16 is
  // vertex 512, the start vertex given below. NOOVERWRITE promises not to touch vertices that a
  // pending draw may still read.
  ASSERT_EQ(vb->Lock(512 * 16, 512 * 16, &p, D3DLOCK_NOOVERWRITE), D3D_OK);
  struct P {
    float x, y, z;
    DWORD c;
  } point{-200, 100, 0, 0xFFFFFFFF};
  std::memcpy(p, &point, sizeof point);
  vb->Unlock();
  d_->SetStreamSource(0, vb, 16);
  d_->SetVertexShader(0x42);
  ASSERT_EQ(d_->DrawPrimitive(D3DPT_POINTLIST, 512, 1), D3D_OK);
  // Centre at (200, 200): eight pixels wide.
  EXPECT_EQ(Rgb(Pixel(200, 200)), 0xFFFFFFu);
  EXPECT_EQ(Rgb(Pixel(197, 197)), 0xFFFFFFu);
  EXPECT_EQ(Rgb(Pixel(202, 202)), 0xFFFFFFu);
  // Four pixels either side of 200 give 196 to 204, so 206 and 193 are outside.
  EXPECT_EQ(Rgb(Pixel(206, 200)), 0u);
  EXPECT_EQ(Rgb(Pixel(193, 200)), 0u);
  d_->SetStreamSource(0, nullptr, 0);
  vb->Release();
}

TEST_F(Draw, TextQuadsModulateGlyphAlphaWithTheirColour) {
  // A glyph sheet as the texture font makes it: white texels, coverage in the 4-bit alpha.
  IDirect3DTexture8* glyphs = nullptr;
  ASSERT_EQ(d_->CreateTexture(2, 1, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &glyphs), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(glyphs->LockRect(0, &lr, nullptr, 0), D3D_OK);
  WORD texels[2] = {0xFFFF, 0x0000};  // covered, empty
  std::memcpy(lr.pBits, texels, sizeof texels);
  glyphs->UnlockRect(0);
  d_->SetTexture(0, glyphs);
  d_->SetRenderState(D3DRS_ZENABLE, FALSE);
  d_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  d_->SetRenderState(D3DRS_ALPHAREF, 8);
  d_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // Texture times vertex colour: white leaves 0x78B4FF as it is. The alphas multiply too, so the
  // empty texel gives 0, which fails the test against 8.
  d_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  struct V {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
  };
  const DWORD c = 0xFF78B4FF;
  // Two separate triangles, with the shared corners repeated. Both turn clockwise, so the default
  // cull mode keeps them. The quad is 40 pixels wide over two texels, so pixel 15 falls in the
  // first and pixel 45 in the second.
  V quad[6] = {{9.5f, 29.5f, 0.9f, 1, c, 0, 1}, {9.5f, 9.5f, 0.9f, 1, c, 0, 0}, {49.5f, 29.5f, 0.9f, 1, c, 1, 1},
               {49.5f, 9.5f, 0.9f, 1, c, 1, 0}, {49.5f, 29.5f, 0.9f, 1, c, 1, 1}, {9.5f, 9.5f, 0.9f, 1, c, 0, 0}};
  d_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  ASSERT_EQ(d_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(V)), D3D_OK);
  EXPECT_EQ(Rgb(Pixel(15, 20)), 0x78B4FFu);  // covered half: the text colour
  EXPECT_EQ(Rgb(Pixel(45, 20)), 0u);         // empty half: nothing
  d_->SetTexture(0, nullptr);
  glyphs->Release();
}

TEST_F(Draw, StagesWithoutATexture) {
  d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ColorQuad(0, 0, 10, 10, D3DCOLOR_XRGB(255, 0, 0));  // reads a texture it lacks: the colour passes
  d_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  d_->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_XRGB(0, 255, 0));
  ColorQuad(20, 0, 10, 10, D3DCOLOR_XRGB(255, 0, 0));  // combines colours only
  d_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // The complement of red (1, 0, 0) is (0, 1, 1), and times the green factor (0, 1, 0) it gives
  // green. Without the complement the product would be black.
  d_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
  d_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  ColorQuad(40, 0, 10, 10, D3DCOLOR_XRGB(255, 0, 0));  // (1 - red) x green
  EXPECT_EQ(Rgb(Pixel(5, 5)), 0xFF0000u);
  EXPECT_EQ(Rgb(Pixel(25, 5)), 0x00FF00u);
  EXPECT_EQ(Rgb(Pixel(45, 5)), 0x00FF00u);
}

TEST_F(Draw, DrawingNeedsAScene) {
  d_->EndScene();
  EXPECT_EQ(ColorQuad(0, 0, 4, 4, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  // The scene is opened again so that the next refusal is due to the vertex format, and so that
  // the EndScene in TearDown has a scene to end.
  d_->BeginScene();
  d_->SetVertexShader(D3DFVF_XYZRHW | 0xF00);  // more texture sets than there are
  ColorVertex v[3] = {};
  EXPECT_EQ(d_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3DERR_INVALIDCALL);
}

}  // namespace
