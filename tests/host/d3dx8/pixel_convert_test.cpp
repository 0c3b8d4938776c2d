// Pixel rows between surface formats and A8R8G8B8, and resampling with each filter.
#include <gtest/gtest.h>

#include <vector>

#include "host/d3dx8/d3dx8_tex.h"
#include "host/d3dx8/pixel_convert.h"

namespace {

struct FormatCase {
  D3DFORMAT format;
  DWORD argb;                // written
  std::vector<BYTE> stored;  // the bytes it becomes
  DWORD readBack;            // what those bytes read as
};

TEST(PixelConvertTest, FormatsStoreAndReadKnownValues) {
  const FormatCase cases[] = {
      {D3DFMT_A8R8G8B8, 0x80402010, {0x10, 0x20, 0x40, 0x80}, 0x80402010},
      {D3DFMT_X8R8G8B8, 0x00402010, {0x10, 0x20, 0x40, 0xFF}, 0xFF402010},
      {D3DFMT_R8G8B8, 0x12345678, {0x78, 0x56, 0x34}, 0xFF345678},
      {D3DFMT_R5G6B5, 0xFF808080, {0x10, 0x84}, 0xFF848284},
      {D3DFMT_R5G6B5, 0x00FFFFFF, {0xFF, 0xFF}, 0xFFFFFFFF},
      {D3DFMT_A1R5G5B5, 0x80FF0000, {0x00, 0xFC}, 0xFFFF0000},
      {D3DFMT_A1R5G5B5, 0x7F0000FF, {0x1F, 0x00}, 0x000000FF},
      {D3DFMT_X1R5G5B5, 0x0000FF00, {0xE0, 0x03}, 0xFF00FF00},
      {D3DFMT_A4R4G4B4, 0x80FF0000, {0x00, 0x8F}, 0x88FF0000},
      {D3DFMT_A8, 0x7F123456, {0x7F}, 0x7F000000},
      {D3DFMT_L8, 0xFFFFFFFF, {0xFF}, 0xFFFFFFFF},
      {D3DFMT_L8, 0xFF00FF00, {150}, 0xFF969696},
      {D3DFMT_A8L8, 0x40000000, {0x00, 0x40}, 0x40000000},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " value " << std::hex << c.argb);
    std::vector<BYTE> bytes(c.stored.size() * 2, 0xCD);
    const DWORD two[2] = {c.argb, c.argb};
    ASSERT_TRUE(WriteArgbRow(c.format, two, 2, bytes.data()));
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + long(c.stored.size())), c.stored);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + long(c.stored.size()), bytes.end()), c.stored);
    DWORD back[2] = {};
    ASSERT_TRUE(ReadArgbRow(c.format, bytes.data(), 2, back));
    EXPECT_EQ(back[0], c.readBack);
    EXPECT_EQ(back[1], c.readBack);
  }
  DWORD px = 0;
  BYTE out[16];
  EXPECT_FALSE(WriteArgbRow(D3DFMT_DXT1, &px, 1, out));
  EXPECT_FALSE(ReadArgbRow(D3DFMT_D24S8, out, 1, &px));
}

ArgbPicture Picture(UINT w, UINT h, std::vector<DWORD> px) { return {w, h, std::move(px)}; }

TEST(PixelConvertTest, ResampleWithEachFilter) {
  const DWORD R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF;
  const ArgbPicture four = Picture(4, 2, {R, R, G, G, R, R, G, G});
  // Box and triangle average the covered pixels; point takes one of them.
  EXPECT_EQ(ResamplePicture(four, 2, 1, D3DX_FILTER_BOX).pixels, (std::vector<DWORD>{R, G}));
  EXPECT_EQ(ResamplePicture(four, 1, 1, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER).pixels,
            (std::vector<DWORD>{0xFF808000}));
  EXPECT_EQ(ResamplePicture(four, 2, 2, D3DX_FILTER_POINT).pixels, (std::vector<DWORD>{R, G, R, G}));
  // Point enlarging repeats pixels.
  EXPECT_EQ(ResamplePicture(Picture(2, 1, {B, W}), 4, 1, D3DX_FILTER_POINT).pixels, (std::vector<DWORD>{B, B, W, W}));
  // Linear enlarging blends between neighbours and keeps the ends.
  const ArgbPicture wide = ResamplePicture(Picture(2, 1, {0xFF000000, 0xFFFFFFFF}), 4, 1, D3DX_FILTER_LINEAR);
  EXPECT_EQ(wide.pixels[0], 0xFF000000u);
  EXPECT_EQ(wide.pixels[1], 0xFF404040u);
  EXPECT_EQ(wide.pixels[2], 0xFFBFBFBFu);
  EXPECT_EQ(wide.pixels[3], 0xFFFFFFFFu);
  // Without a filter nothing is scaled: the overlap is copied, the rest is transparent black.
  EXPECT_EQ(ResamplePicture(Picture(2, 2, {R, G, B, W}), 3, 1, D3DX_FILTER_NONE).pixels,
            (std::vector<DWORD>{R, G, 0}));
  // Averaging weights colour by alpha: a transparent neighbour adds no black to the edge.
  EXPECT_EQ(ResamplePicture(Picture(2, 1, {R, 0}), 1, 1, D3DX_FILTER_BOX).pixels, (std::vector<DWORD>{0x80FF0000}));
}

}  // namespace
