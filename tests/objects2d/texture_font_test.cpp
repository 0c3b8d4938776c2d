/*
 * Exercises TextureFont on a device opened anew for each test: glyph layout and texel format,
 * measurement, batching, state restoration and device reset. A test calls Open, then MakeFont, and
 * from there either draws and reads pixels back, measures text, or looks straight into the font's
 * glyph coordinates and vertex buffer. Expected widths mostly come from the glyph sheet itself, so
 * they do not depend on the exact outlines of the face. TearDown destroys the font before
 * releasing the device it was made on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/d3d8/d3d8.h"
#include "host/d3d8/d3d8_testing.h"
#include "host/gdi/gdi.h"
#include "objects2d/texture_font.h"
#include "support/font_files.h"
#include "support/scene_files.h"

namespace {

// A device of its own (hidden window) with the adapter's largest texture as given.
class FontDevice : public ::testing::Test {
 protected:
  // The adapter setup is replaced before Direct3DCreate8, so the new object starts out with the
  // given limit. A failed ASSERT in here returns from Open alone, and the calling test carries on.
  void Open(DWORD maxTextureWidth = 4096) {
    d3d8test::AdapterSetup setup = d3d8test::DefaultAdapter();
    setup.caps.MaxTextureWidth = maxTextureWidth;
    setup.caps.MaxTextureHeight = maxTextureWidth;
    d3d8test::SetAdapter(setup);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 800;
    p.BackBufferHeight = 600;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p,
                                &device),
              D3D_OK);
  }
  // The font goes first because it holds resources of the device. The null checks cover an Open
  // that failed halfway, and the test that calls TearDown by hand and clears both pointers.
  void TearDown() override {
    font.reset();
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
  // Makes a ready font.
  void MakeFont(const char* face = "Arial", std::uint32_t points = 12, std::uint32_t flags = 0) {
    font = std::make_unique<TextureFont>(face, points, flags);
    // Both calls are needed before drawing: RestoreDeviceObjects supplies the vertex buffer and
    // the two state blocks, which InvalidateDeviceObjects drops again.
    ASSERT_EQ(font->InitDeviceObjects(device), S_OK);
    ASSERT_EQ(font->RestoreDeviceObjects(), S_OK);
  }
  // Draws on black and returns the back buffer.
  d3d8test::Image Draw(float x, float y, const char* text, std::uint32_t colour = 0xFFFFFFFF) {
    // Opaque black gives LitBox a background it counts as unlit, so whatever it finds was drawn by
    // the text.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // EXPECT, since gtest's ASSERT macros do not compile in a function that returns a value.
    EXPECT_EQ(font->DrawText(x, y, colour, text), S_OK);
    device->EndScene();
    return d3d8test::ReadBackBuffer(device);
  }
  SIZE Extent(const char* text) {
    // Starting at -1 keeps a call that writes nothing from passing as an empty text of width 0.
    SIZE s{-1, -1};
    EXPECT_EQ(font->GetTextExtent(text, &s), S_OK);
    return s;
  }
  // Width in screen pixels, for codes from 32 up, where the table starts. An entry holds left,
  // top, right and bottom as fractions of the texture; dividing by textScale undoes reduced
  // rasterizing, so 6 texels at scale 0.5 count as 12 pixels.
  float GlyphWidth(unsigned char c) {
    const float* g = font->glyphCoords[c - 32];
    return (g[2] - g[0]) * font->textureWidth / font->textScale;
  }

  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  std::unique_ptr<TextureFont> font;
};

// The limits start inside out, so the first lit pixel sets all four. With nothing lit, right stays
// below left and lit stays 0.
struct Box {
  int left = 100000, top = 100000, right = -1, bottom = -1;  // inclusive, of lit pixels
  int lit = 0;
};

Box LitBox(const d3d8test::Image& image) {
  Box b;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The alpha byte is masked off: the cleared 0xFF000000 is unlit, while even the faintest
      // colour counts.
      if ((image.At(x, y) & 0x00FFFFFF) == 0) continue;
      ++b.lit;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

TEST_F(FontDevice, GlyphSheetAndTexels) {
  Open();
  MakeFont();
  EXPECT_EQ(font->textureWidth, 1024u);
  EXPECT_EQ(font->textScale, 1.0f);
  EXPECT_EQ(font->device, device);
  // 12 points at 96 per inch: the em is 16 pixels, so a row is Arial's cell of about 18.
  float row = (font->glyphCoords[0][3] - font->glyphCoords[0][1]) * 1024;
  EXPECT_NEAR(row, 18, 1);
  // Glyphs lie left to right with 10-pixel gaps, rows 1 pixel apart.
  const float* a = font->glyphCoords['a' - 32];
  const float* b = font->glyphCoords['b' - 32];
  // Both sides are in texels: a's right edge plus the gap is b's left edge, and equal tops put the
  // two in the same row.
  EXPECT_FLOAT_EQ(b[0] * 1024, a[2] * 1024 + 10);
  EXPECT_FLOAT_EQ(b[1], a[1]);
  const float* last = font->glyphCoords[255 - 32];
  EXPECT_GT(last[1] * 1024, 0) << "the sheet wraps onto more rows";

  // Texels are white with 4-bit coverage alpha, or 0 where nothing is drawn.
  D3DLOCKED_RECT locked;
  ASSERT_EQ(font->glyphTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  int opaque = 0, other = 0;
  for (int y = 0; y < 1024; ++y) {
    // Rows are stepped in bytes by Pitch, which a driver may make larger than the 2048 bytes of
    // 1024 texels.
    auto* texels = reinterpret_cast<const std::uint16_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 1024; ++x) {
      std::uint16_t t = texels[x];
      // The top nibble is alpha and the other three are colour. 0xFFFF is full coverage, 0x7FFF is
      // a partly covered edge, and something like 0x7777 would be tinted and land in other.
      if (t == 0xFFFF) ++opaque;
      else if (t != 0 && (t & 0x0FFF) != 0x0FFF) ++other;
    }
  }
  font->glyphTexture->UnlockRect(0);
  EXPECT_GT(opaque, 500);
  EXPECT_EQ(other, 0);
}

TEST_F(FontDevice, Extents) {
  Open();
  MakeFont();
  SIZE row = Extent("");
  EXPECT_EQ(row.cx, 0);
  EXPECT_GT(row.cy, 0);
  SIZE ab = Extent("ab"), cdef = Extent("cdef");
  // The sum is cut to whole pixels after adding, not glyph by glyph, so the fractions of a and b
  // can still add up to a pixel.
  EXPECT_EQ(ab.cx, static_cast<LONG>(GlyphWidth('a') + GlyphWidth('b')));
  SIZE two = Extent("ab\ncdef");
  EXPECT_EQ(two.cx, cdef.cx) << "the widest line";
  EXPECT_EQ(two.cy, 2 * row.cy) << "two row heights; the line feed has no width";
  EXPECT_EQ(Extent("cdef\nab").cx, cdef.cx);
  // The literal is split after \x1f because a hex escape takes every hex digit that follows, and b
  // is one.
  EXPECT_EQ(Extent("a\x01\x1f" "b\t").cx, ab.cx) << "codes 1 to 31 neither draw nor advance";
  EXPECT_EQ(Extent("a b").cx, static_cast<LONG>(GlyphWidth('a') + GlyphWidth(' ') + GlyphWidth('b')));

  // High codes measure as their Windows-1251 letters, as GDI measures them at the font's size.
  HDC dc = CreateCompatibleDC(nullptr);
  // A negative height asks GDI for the em size instead of the cell height: 12 points * 96 / 72 =
  // 16 pixels.
  HFONT gdiFont = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY,
                              VARIABLE_PITCH, "Arial");
  SelectObject(dc, gdiFont);
  for (const char* text : {"\xC6", "\xE0\xE1\xE2", "\xB9", "\xA8\xB8"}) {
    SIZE g;
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &g);
    EXPECT_EQ(Extent(text).cx, g.cx) << static_cast<unsigned>(static_cast<unsigned char>(text[0]));
  }
  // The DC goes first, since a font must not be deleted while it is selected into one.
  DeleteDC(dc);
  DeleteObject(gdiFont);

  SIZE s;
  EXPECT_EQ(font->GetTextExtent(nullptr, &s), E_FAIL);
  EXPECT_EQ(font->GetTextExtent("a", nullptr), E_FAIL);
}

TEST_F(FontDevice, BatchesOfFiftyCharacters) {
  Open();
  MakeFont();
  struct Case {
    int length;
    // 120 characters go out as 50 + 50 + 20. Exactly 100 makes two draws, so a full last batch is
    // not followed by an empty one.
    int draws;
  } cases[] = {{120, 3}, {100, 2}, {50, 1}, {51, 2}, {1, 1}};
  for (const Case& k : cases) {
    std::string text(k.length, 'x');
    d3d8test::ResetDrawCallCount(device);
    device->BeginScene();
    EXPECT_EQ(font->DrawText(0, 0, 0xFFFFFFFF, text.c_str()), S_OK);
    device->EndScene();
    EXPECT_EQ(d3d8test::DrawCallCount(device), k.draws) << k.length;
  }
  // Blanks and control codes draw nothing.
  d3d8test::ResetDrawCallCount(device);
  font->DrawText(0, 0, 0xFFFFFFFF, "   \x01\n ");
  EXPECT_EQ(d3d8test::DrawCallCount(device), 0);
}

TEST_F(FontDevice, BlankAdvancesWithoutAQuad) {
  Open();
  MakeFont();
  font->DrawText(10, 20, 0xFF00FF00, "a b");
  // The last batch stays in the buffer: two quads, b's starting after a and the blank.
  struct V {
    // Mirrors the vertex layout in the buffer: transformed position, diffuse colour, one pair of
    // texture coordinates.
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
  };
  const auto* v = reinterpret_cast<const V*>(font->vertexBuffer->bytes().data());
  // A quad takes six vertices and number 1 is its top left corner, so v[7] is the same corner of
  // the second quad. A quad for the blank would push b on to v[13]. The half pixel lines texels up
  // with Direct3D 8 pixel centres.
  EXPECT_FLOAT_EQ(v[1].x, 10 - 0.5f);
  EXPECT_FLOAT_EQ(v[1].y, 20 - 0.5f);
  EXPECT_FLOAT_EQ(v[1].z, 0.9f);
  EXPECT_FLOAT_EQ(v[1].rhw, 1.0f);
  EXPECT_EQ(v[1].colour, 0xFF00FF00u);
  EXPECT_FLOAT_EQ(v[7].x, 10 + GlyphWidth('a') + GlyphWidth(' ') - 0.5f);
  EXPECT_FLOAT_EQ(v[7].u, font->glyphCoords['b' - 32][0]);
}

TEST_F(FontDevice, WhiteTextLightsOnlyItsExtentAndLeavesTheStatesAsTheyWere) {
  Open();
  MakeFont();
  // The caller's states: some far from the font's.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x40);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  const D3DRENDERSTATETYPE renderStates[] = {D3DRS_ALPHABLENDENABLE, D3DRS_CULLMODE, D3DRS_ZENABLE, D3DRS_ALPHAREF,
                                             D3DRS_FOGENABLE, D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND};
  const std::pair<DWORD, D3DTEXTURESTAGESTATETYPE> stageStates[] = {
      {0, D3DTSS_COLOROP}, {0, D3DTSS_MINFILTER}, {0, D3DTSS_ALPHAOP}, {1, D3DTSS_COLOROP}, {1, D3DTSS_ALPHAOP}};
  // Reads the listed states back in a fixed order, so two snapshots can be compared as plain
  // vectors.
  auto snapshot = [&] {
    std::vector<DWORD> values;
    for (auto s : renderStates) {
      DWORD v = 0;
      device->GetRenderState(s, &v);
      values.push_back(v);
    }
    for (auto [stage, s] : stageStates) {
      DWORD v = 0;
      device->GetTextureStageState(stage, s, &v);
      values.push_back(v);
    }
    return values;
  };
  const std::vector<DWORD> before = snapshot();

  const char* text = "Dekkel \xC6";
  d3d8test::Image image = Draw(100, 50, text);
  SIZE extent = Extent(text);
  Box box = LitBox(image);
  EXPECT_GT(box.lit, 50);
  EXPECT_GE(box.left, 100 - 1);
  EXPECT_GE(box.top, 50 - 1);
  EXPECT_LE(box.right, 100 + extent.cx);
  EXPECT_LE(box.bottom, 50 + extent.cy);
  // Guards against glyphs piled up at the start, which would still pass the outer limits.
  EXPECT_GT(box.right - box.left, extent.cx / 2);

  EXPECT_EQ(snapshot(), before);
}

TEST_F(FontDevice, SmallTextureLimitRasterizesAtHalfHeightAndDrawsFullSize) {
  const char* text = "Dekkel Fendrill";
  Box full, half;
  SIZE fullExtent, halfExtent;
  {
    Open();
    MakeFont("Arial", 16);
    full = LitBox(Draw(20, 20, text));
    fullExtent = Extent(text);
    // Closes the first device by hand so that a second can be opened with another limit. The
    // pointers are cleared because the fixture runs TearDown again at the end, and TearDown itself
    // leaves them set.
    TearDown();
    device = nullptr;
    d3d = nullptr;
  }
  Open(512);
  MakeFont("Arial", 16);
  EXPECT_EQ(font->textureWidth, 512u);
  EXPECT_EQ(font->textureHeight, 512u);
  EXPECT_FLOAT_EQ(font->textScale, 0.5f);
  float row = (font->glyphCoords[0][3] - font->glyphCoords[0][1]) * 512;
  // 16 points give an em of about 21 pixels and a row of about 24, so half is 12.
  EXPECT_NEAR(row, 12, 1) << "about half the full size's row";
  half = LitBox(Draw(20, 20, text));
  halfExtent = Extent(text);
  // Glyph sizes are rounded at half height and then doubled, so the two results agree to within a
  // few pixels, not exactly.
  EXPECT_NEAR(half.right - half.left, full.right - full.left, 3);
  EXPECT_NEAR(half.bottom - half.top, full.bottom - full.top, 3);
  EXPECT_NEAR(halfExtent.cx, fullExtent.cx, 4);
  EXPECT_NEAR(halfExtent.cy, fullExtent.cy, 2);
}

TEST_F(FontDevice, InvalidateTwiceThenRestoreDrawsAgain) {
  Open();
  MakeFont();
  EXPECT_EQ(font->InvalidateDeviceObjects(), S_OK);
  EXPECT_EQ(font->InvalidateDeviceObjects(), S_OK);
  EXPECT_EQ(font->vertexBuffer, nullptr);
  EXPECT_EQ(font->savedStateBlock, 0u);
  EXPECT_EQ(font->drawStateBlock, 0u);
  // Draw also expects S_OK here: an invalidated font skips the text quietly, whereas after
  // DeleteDeviceObjects the same call returns E_FAIL.
  EXPECT_EQ(LitBox(Draw(10, 10, "abc")).lit, 0) << "nothing to draw with";
  EXPECT_EQ(font->RestoreDeviceObjects(), S_OK);
  EXPECT_GT(LitBox(Draw(10, 10, "abc")).lit, 10);

  // The shutdown order lets go of everything the font made.
  font->InvalidateDeviceObjects();
  font->DeleteDeviceObjects();
  EXPECT_EQ(font->device, nullptr);
  EXPECT_EQ(font->DrawText(0, 0, 0xFFFFFFFF, "a"), E_FAIL);
  font.reset();  // the destructor after deletion is safe
  EXPECT_EQ(d3d8test::LiveResourceCount(device), 0);
}

TEST_F(FontDevice, UnknownFaceFailsAndARegisteredFileIsFound) {
  Open();
  TempDataDir dir;
  ASSERT_TRUE(WriteRenamedFont(dir.Prepare("fonts\\CyrillicHover.ttf"), "Dekkel Test"));
  TextureFont missing("Dekkel Test", 12, 0);
  // The face is not registered yet. Failing here shows that the font refuses a substitute face,
  // which GDI would otherwise hand out without an error.
  EXPECT_EQ(missing.InitDeviceObjects(device), E_FAIL);
  // The path differs in case from the file written above, so the lookup has to ignore case.
  ASSERT_GT(AddFontResourceA("fonts\\cyrillichover.TTF"), 0);
  TextureFont registered("Dekkel Test", 12, 1);
  EXPECT_EQ(registered.InitDeviceObjects(device), S_OK);
  EXPECT_EQ(registered.RestoreDeviceObjects(), S_OK);
}

}  // namespace

namespace {

TEST_F(FontDevice, DeviceResetsAfterInvalidateAndTheFontDrawsAfterRestore) {
  Open();
  MakeFont();
  ASSERT_GT(LitBox(Draw(10, 10, "abc")).lit, 10);
  // Must come before Reset, which fails in Direct3D 8 while resources of the default pool exist.
  font->InvalidateDeviceObjects();
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 800;
  p.BackBufferHeight = 600;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  EXPECT_EQ(device->Reset(&p), D3D_OK) << "the font keeps nothing of the default pool alive";
  // InitDeviceObjects is not repeated: restoring alone has to be enough after a reset.
  ASSERT_EQ(font->RestoreDeviceObjects(), S_OK);
  EXPECT_GT(LitBox(Draw(10, 10, "abc")).lit, 10) << "the managed glyph texture survived";
}

}  // namespace
