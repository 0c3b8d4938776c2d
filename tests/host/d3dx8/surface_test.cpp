// Pictures into surfaces and textures on the real device: conversion, rectangles, filters,
// colour keys, mip levels and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "host/d3dx8/d3dx8.h"
#include "host/d3dx8/pixel_convert.h"
#include "support/d3d8_device.h"
#include "support/image_files.h"

namespace {

// Opens the test device before each test and holds what a test creates: resources handed to Keep
// are released in TearDown before the device is closed, so tests never call Release themselves.
// Files go into dir_, separate for each fixture object.
class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // A fatal failure here skips the test body, so tests can use device_ without checking it; the
    // message carries the reason OpenTestDevice gave.
    ASSERT_TRUE(OpenTestDevice(&t_, &why)) << why;
    device_ = t_.device;
  }
  void TearDown() override {
    // The resources were made by the device, so their references are dropped while it is still
    // open.
    for (IUnknown* r : resources_) r->Release();
    CloseTestDevice(&t_);
  }
  // Takes over the one reference the caller got from a create or Get call and returns the same
  // pointer, so it can wrap an expression. Surfaces from GetSurfaceLevel carry their own reference
  // and need a Keep besides the one for their texture.
  template <typename T>
  T* Keep(T* resource) {
    resources_.push_back(resource);
    return resource;
  }
  IDirect3DSurface8* Surface(UINT w, UINT h, D3DFORMAT f) {
    IDirect3DSurface8* s = nullptr;
    EXPECT_EQ(device_->CreateImageSurface(w, h, f, &s), D3D_OK);
    return Keep(s);
  }
  // A picture file written by ImageMagick from the test picture.
  std::vector<BYTE> PictureFile(const std::string& name, int w, int h, const std::string& options = "") {
    // Raw pixels have no header, so the size and depth must be given on the command line below. A
    // second call overwrites src.rgba, which is only needed until the conversion ends.
    WriteRawRgba(dir_ / "src.rgba", MakeTestPicture(w, h));
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    EXPECT_TRUE(RunConvert("-size " + size + " -depth 8 rgba:'" + (dir_ / "src.rgba") + "' " + options + " '" +
                           (dir_ / name) + "'"));
    // The bytes are returned for loading from memory, and the file stays in dir_ under its name
    // for tests that load by path.
    return ReadFileBytes(dir_ / name);
  }

  TestDevice t_;
  IDirect3DDevice8* device_ = nullptr;
  std::vector<IUnknown*> resources_;
  ImageTempDir dir_;
};

// The surface's pixels as A8R8G8B8.
ArgbPicture Read(IDirect3DSurface8* s) {
  // Size and format come from the surface itself, so one reader serves surfaces and texture levels
  // of the formats ReadArgbRow knows.
  D3DSURFACE_DESC d;
  s->GetDesc(&d);
  ArgbPicture p{d.Width, d.Height, std::vector<DWORD>(static_cast<size_t>(d.Width) * d.Height)};
  D3DLOCKED_RECT lr;
  EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Rows are found through Pitch, the distance in bytes between row starts, which may be larger
  // than the width times the pixel size. The result is packed, so pixel (x, y) is at y * Width +
  // x.
  for (UINT y = 0; y < d.Height; ++y)
    EXPECT_TRUE(ReadArgbRow(d.Format, static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch, d.Width, &p.pixels[y * d.Width]));
  s->UnlockRect();
  return p;
}

// Writes colour(x, y) to each pixel, converted to the surface's own format. The parameter is a
// plain function pointer, so a lambda passed here can't capture anything. A failed lock ends only
// this helper, not the test that called it.
void Fill(IDirect3DSurface8* s, DWORD (*colour)(UINT x, UINT y)) {
  D3DSURFACE_DESC d;
  s->GetDesc(&d);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < d.Height; ++y) {
    std::vector<DWORD> row(d.Width);
    for (UINT x = 0; x < d.Width; ++x) row[x] = colour(x, y);
    WriteArgbRow(d.Format, row.data(), d.Width, static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
  }
  s->UnlockRect();
}

// PNG is lossless, so the load into A8R8G8B8 must match the source in each pixel, while the load
// into A4R4G4B4 may only differ by the rounding to four bits.
TEST_F(SurfaceTest, FileInMemoryLoadsIntoSurfacesOfOtherFormats) {
  const std::vector<BYTE> png = PictureFile("p.png", 37, 23);
  const RgbaPicture source = MakeTestPicture(37, 23);
  D3DXIMAGE_INFO info{};
  IDirect3DSurface8* argb = Surface(37, 23, D3DFMT_A8R8G8B8);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(argb, nullptr, nullptr, png.data(), UINT(png.size()), nullptr,
                                            D3DX_FILTER_NONE, 0, &info),
            D3D_OK);
  EXPECT_EQ(info.Width, 37u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  const ArgbPicture exact = Read(argb);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) ASSERT_EQ(exact.pixels[y * 37 + x], source.Argb(x, y)) << x << "," << y;

  IDirect3DSurface8* small = Surface(37, 23, D3DFMT_A4R4G4B4);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(small, nullptr, nullptr, png.data(), UINT(png.size()), nullptr,
                                            D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  const ArgbPicture four = Read(small);
  // Index i is pixel (i % 37, i / 37): 100 is (26, 2), 500 is (19, 13) and 850 is the last one,
  // (36, 22). Four-bit levels lie 17 apart when widened to eight bits, so rounding to the nearest
  // moves a channel by at most 8.5, within the tolerance of 9.
  for (int i : {0, 100, 500, 850}) {
    const DWORD want = source.Argb(i % 37, i / 37), got = four.pixels[i];
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 9) << i;
  }

  // Only the BMP signature is there and the remaining 38 bytes are zero, so recognising the file
  // type isn't enough to succeed.
  const BYTE junk[40] = {'B', 'M'};
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(argb, nullptr, nullptr, junk, sizeof junk, nullptr, D3DX_FILTER_NONE, 0,
                                            nullptr),
            D3DXERR_INVALIDDATA);
}

TEST_F(SurfaceTest, UnfilteredCopyOfAPartLeavesTheRestTransparent) {
  // What a picture's last tile gets: 44 x 200 pixels at the top-left corner of a 256 x 256 texture.
  IDirect3DSurface8* picture = Surface(300, 200, D3DFMT_A8R8G8B8);
  // Each pixel gets its own value: y stays below 200 and fits the low byte, while x runs to 299
  // and spills from the green byte into the red one. Pixel (299, 199) becomes 0xFF012BC7, so a
  // copy shifted by one pixel is noticed.
  Fill(picture, [](UINT x, UINT y) -> DWORD { return 0xFF000000u | (x << 8) | y; });
  IDirect3DTexture8* tile = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device_, 256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tile), D3D_OK);
  Keep(tile);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(tile->GetSurfaceLevel(0, &level), D3D_OK);
  Keep(level);
  Fill(level, [](UINT, UINT) -> DWORD { return 0xFFFFFFFF; });  // a dirty tile
  // Right and bottom are exclusive, so this part is 300 - 256 = 44 pixels wide and 200 high.
  const RECT part{256, 0, 300, 200};
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, picture, nullptr, &part, D3DX_FILTER_NONE, 0), D3D_OK);
  const ArgbPicture got = Read(level);
  // The first and last copied pixels are checked, then the pixel just right of the part, the one
  // just below it and the far corner. White left in any of those three would mean the tile wasn't
  // cleared.
  EXPECT_EQ(got.pixels[0], 0xFF000000u | (256u << 8));
  EXPECT_EQ(got.pixels[199 * 256 + 43], 0xFF000000u | (299u << 8) | 199u);
  EXPECT_EQ(got.pixels[0 * 256 + 44], 0u);
  EXPECT_EQ(got.pixels[200 * 256 + 0], 0u);
  EXPECT_EQ(got.pixels[255 * 256 + 255], 0u);

  // A destination rectangle keeps the rest of the surface as it was.
  const RECT into{100, 100, 110, 110}, from{0, 0, 10, 10};
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, &into, picture, nullptr, &from, D3DX_FILTER_NONE, 0), D3D_OK);
  const ArgbPicture again = Read(level);
  EXPECT_EQ(again.pixels[100 * 256 + 100], 0xFF000000u);
  // The last pixel of the 10 x 10 rectangle comes from source (9, 9), which is 0xFF000909. The
  // neighbours at x = 99 and at (110, 110) lie just outside and must still be 0 from the first
  // load.
  EXPECT_EQ(again.pixels[109 * 256 + 109], 0xFF000909u);
  EXPECT_EQ(again.pixels[100 * 256 + 99], 0u);
  EXPECT_EQ(again.pixels[110 * 256 + 110], 0u);
  EXPECT_EQ(again.pixels[199 * 256 + 43], 0xFF000000u | (299u << 8) | 199u);
  // Rectangles outside either surface are refused.
  const RECT outside{290, 0, 310, 10};
  // The source is 300 pixels wide, so a right edge of 310 is refused rather than clipped.
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, picture, nullptr, &outside, D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
}

TEST_F(SurfaceTest, UnscaledCopiesBetweenTheTwo32BitFormats) {
  // The stored words: an X format's unused byte reads as 0xFF and is written as 0xFF, also where
  // the rest of a larger destination is made transparent black.
  struct Case {
    D3DFORMAT from, to;
    DWORD copied, rest;
  };
  // The source words are all 0x12345678. From an X format the 0x12 is ignored and read as 0xFF,
  // giving 0xFF345678; only A to A keeps 0x12. The rest is 0 in an A format but 0xFF000000 in an X
  // format, whose top byte is written as 0xFF.
  const Case cases[] = {
      {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 0xFF345678, 0},
      {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 0xFF345678, 0xFF000000},
      {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, 0xFF345678, 0xFF000000},
      {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 0x12345678, 0},
  };
  // Reads the stored words directly, because ReadArgbRow reports 0xFF for an X format's unused
  // byte whatever is stored there. The words are taken in one run, which relies on rows of four
  // pixels having a pitch of exactly 16 bytes.
  auto words = [](IDirect3DSurface8* s, int count) {
    D3DLOCKED_RECT lr;
    EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<DWORD> w(static_cast<size_t>(count));
    std::memcpy(w.data(), lr.pBits, w.size() * 4);
    s->UnlockRect();
    return w;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    IDirect3DSurface8* from = Surface(3, 2, c.from);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(from->LockRect(&lr, nullptr, 0), D3D_OK);
    // Six words cover both rows of three, so this relies on a pitch of 12 bytes.
    for (int i = 0; i < 6; ++i) static_cast<DWORD*>(lr.pBits)[i] = 0x12345678;
    from->UnlockRect();
    IDirect3DSurface8* to = Surface(4, 2, c.to);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
    EXPECT_EQ(words(to, 8), (std::vector<DWORD>{c.copied, c.copied, c.copied, c.rest, c.copied, c.copied, c.copied,
                                                 c.rest}));
  }
}

// The surface has the picture's size and starts out white, so the 40 x 30 zero pixels counted at
// the end can only come from the failed load: neither old content nor half a picture may remain.
TEST_F(SurfaceTest, ADamagedPictureLeavesAFittingSurfaceCleared) {
  std::vector<BYTE> png = PictureFile("d.png", 40, 30);
  IDirect3DSurface8* fits = Surface(40, 30, D3DFMT_A8R8G8B8);
  Fill(fits, [](UINT, UINT) -> DWORD { return 0xFFFFFFFF; });
  png.resize(png.size() / 2);
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(fits, nullptr, nullptr, png.data(), UINT(png.size()), nullptr,
                                            D3DX_FILTER_NONE, 0, nullptr),
            D3DXERR_INVALIDDATA);
  const ArgbPicture left = Read(fits);
  EXPECT_EQ(std::count(left.pixels.begin(), left.pixels.end(), 0u), 40 * 30);
}

TEST_F(SurfaceTest, DefaultFilterShrinksScreenToThumbnail) {
  // The save-slot thumbnail: 800 x 600 down to 200 x 150, each pixel the mean of a 4 x 4 block.
  IDirect3DSurface8* screen = Surface(800, 600, D3DFMT_A8R8G8B8);
  // The pattern is a checkerboard of 2 x 2 squares, so each 4 x 4 block holds eight white and
  // eight black pixels. Their mean is 127.5, which rounds up to 0x80.
  Fill(screen, [](UINT x, UINT y) -> DWORD { return ((x / 2 + y / 2) % 2) ? 0xFFFFFFFF : 0xFF000000; });
  IDirect3DSurface8* thumb = Surface(200, 150, D3DFMT_A8R8G8B8);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(thumb, nullptr, nullptr, screen, nullptr, nullptr, D3DX_DEFAULT, 0), D3D_OK);
  const ArgbPicture got = Read(thumb);
  for (DWORD px : {got.pixels[0], got.pixels[75 * 200 + 100], got.pixels[149 * 200 + 199]})
    EXPECT_EQ(px, 0xFF808080u);
  // Point sampling takes one source pixel and so gives pure black or white, never grey. It also
  // replaces the thumbnail's content, which is why the saved file is compared with point and not
  // with got.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(thumb, nullptr, nullptr, screen, nullptr, nullptr, D3DX_FILTER_POINT, 0), D3D_OK);
  const ArgbPicture point = Read(thumb);
  EXPECT_TRUE(point.pixels[0] == 0xFF000000u || point.pixels[0] == 0xFFFFFFFFu);

  // Saved as a BMP that another program reads with the same pixels.
  const std::string path = dir_ / "slot1.bmp";
  ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, thumb, nullptr, nullptr), D3D_OK);
  const RgbaPicture back = ReadWithConvert(path);
  ASSERT_EQ(back.width, 200);
  ASSERT_EQ(back.height, 150);
  for (int y = 0; y < 150; y += 7)
    for (int x = 0; x < 200; x += 3) ASSERT_EQ(back.Argb(x, y), point.pixels[y * 200 + x] | 0xFF000000u);
  EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, thumb, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_TRUE(FAILED(D3DXSaveSurfaceToFileA((dir_ / "no/such/folder/x.bmp").c_str(), D3DXIFF_BMP, thumb, nullptr,
                                            nullptr)));
}

// The key is compared with its alpha included. The X format source reads as 0xFF alpha, so its
// magenta pixels match 0xFFFF00FF and become 0, while the others pass unchanged.
TEST_F(SurfaceTest, ColourKeyBecomesTransparentBlack) {
  IDirect3DSurface8* src = Surface(4, 1, D3DFMT_X8R8G8B8);
  Fill(src, [](UINT x, UINT) -> DWORD { return x % 2 ? 0xFFFF00FF : 0xFF102030; });
  IDirect3DSurface8* dst = Surface(4, 1, D3DFMT_A8R8G8B8);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(dst, nullptr, nullptr, src, nullptr, nullptr, D3DX_FILTER_NONE, 0xFFFF00FF),
            D3D_OK);
  EXPECT_EQ(Read(dst).pixels, (std::vector<DWORD>{0xFF102030, 0, 0xFF102030, 0}));
}

TEST_F(SurfaceTest, TextureDefaults) {
  IDirect3DTexture8* t = nullptr;
  // Zero and D3DX_DEFAULT both give a side of 256 here, and zero levels ask for the whole chain:
  // 256, 128 and so on down to 1, which makes nine.
  ASSERT_EQ(D3DXCreateTexture(device_, 0, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &t), D3D_OK);
  Keep(t);
  D3DSURFACE_DESC d;
  ASSERT_EQ(t->GetLevelDesc(0, &d), D3D_OK);
  EXPECT_EQ(d.Width, 256u);
  EXPECT_EQ(d.Height, 256u);
  EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(t->GetLevelCount(), 9u);
  EXPECT_EQ(D3DXCreateTexture(nullptr, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
}

TEST_F(SurfaceTest, TextureFromFileWithItsOwnOrFilteredLevels) {
  // A DXT5 file with its own chain: the texture keeps the format and every stored level as is.
  const std::vector<BYTE> dds = PictureFile("m.dds", 64, 32, "-define dds:compression=dxt5");
  D3DXIMAGE_INFO info{};
  IDirect3DTexture8* t = nullptr;
  // A level count of D3DX_DEFAULT gives the file's seven levels, 64 x 32 down to 1 x 1.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device_, (dir_ / "m.dds").c_str(), 0, 0, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0, &info, nullptr, &t),
            D3D_OK);
  Keep(t);
  EXPECT_EQ(info.Format, D3DFMT_DXT5);
  EXPECT_EQ(info.MipLevels, 7u);
  ASSERT_EQ(t->GetLevelCount(), 7u);
  D3DSURFACE_DESC d;
  t->GetLevelDesc(2, &d);
  EXPECT_EQ(d.Format, D3DFMT_DXT5);
  EXPECT_EQ(d.Width, 16u);
  D3DLOCKED_RECT lr;
  // Locking a DXT5 level gives its 16-byte blocks of 4 x 4 pixels, so the first block can be
  // compared with the file at byte 128 + 160 * 16 = 2688. Identical bytes show the level was not
  // decoded and compressed again.
  ASSERT_EQ(t->LockRect(2, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Level 2 follows levels 0 (8 x 16 blocks) and 1 (4 x 8 blocks) after the 128-byte header.
  EXPECT_EQ(std::memcmp(lr.pBits, dds.data() + 128 + (128 + 32) * 16, 16), 0);
  t->UnlockRect(2);

  // A PNG with one level asked for as the whole chain: the lower levels are filtered down.
  IDirect3DSurface8* flat = Surface(8, 8, D3DFMT_A8R8G8B8);
  Fill(flat, [](UINT x, UINT) -> DWORD { return x < 4 ? 0xFFFF0000 : 0xFF0000FF; });
  const std::string bmp = dir_ / "Flat.bmp";
  ASSERT_EQ(D3DXSaveSurfaceToFileA(bmp.c_str(), D3DXIFF_BMP, flat, nullptr, nullptr), D3D_OK);
  IDirect3DTexture8* chain = nullptr;
  // The path uses a backslash and capitals although the file was saved as Flat.bmp, so the load
  // must cope with both, even where file names are case-sensitive.
  const std::string asWritten = dir_.path().string() + "\\FLAT.BMP";
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device_, asWritten.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &chain),
            D3D_OK);
  Keep(chain);
  ASSERT_EQ(chain->GetLevelCount(), 4u);
  chain->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(chain->GetSurfaceLevel(2, &level), D3D_OK);
  Keep(level);
  // At 2 x 2 each pixel covers a 4 x 4 area of one colour, so nothing blends yet. The 1 x 1 level
  // below averages both halves, and red and blue each drop to 0x80.
  EXPECT_EQ(Read(level).pixels, (std::vector<DWORD>{0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF}));
  IDirect3DSurface8* last = nullptr;
  ASSERT_EQ(chain->GetSurfaceLevel(3, &last), D3D_OK);
  Keep(last);
  EXPECT_EQ(Read(last).pixels, (std::vector<DWORD>{0xFF800080}));

  IDirect3DTexture8* none = nullptr;
  EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileExA(device_, (dir_ / "missing.png").c_str(), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                  &none)));
  EXPECT_EQ(none, nullptr);
}

TEST_F(SurfaceTest, FilterTextureRebuildsLevelsBelowTheSource) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device_, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  Keep(t);
  IDirect3DSurface8* top = nullptr;
  t->GetSurfaceLevel(0, &top);
  Keep(top);
  // Half the pixels are opaque white and half transparent black. The alpha averages to 0x80, but
  // colour is weighted by alpha, so the last level stays white: 0x80FFFFFF and not 0x80808080.
  Fill(top, [](UINT x, UINT y) -> DWORD { return (x + y) % 2 ? 0xFFFFFFFF : 0x00000000; });
  ASSERT_EQ(D3DXFilterTexture(t, nullptr, 0, D3DX_DEFAULT), D3D_OK);
  IDirect3DSurface8* bottom = nullptr;
  t->GetSurfaceLevel(2, &bottom);
  Keep(bottom);
  EXPECT_EQ(Read(bottom).pixels, (std::vector<DWORD>{0x80FFFFFF}));
  // A 4 x 4 texture has levels 0 to 2, so source level 5 doesn't exist and is refused.
  EXPECT_EQ(D3DXFilterTexture(t, nullptr, 5, D3DX_DEFAULT), D3DERR_INVALIDCALL);
}

}  // namespace
