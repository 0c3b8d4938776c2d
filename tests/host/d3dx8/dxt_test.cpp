// Block decoding against blocks worked out by hand, including the modes an encoder may not write:
// DXT1's three colours with transparency, DXT3's alpha nibbles and DXT5's six-step alpha.
#include <gtest/gtest.h>

#include "host/d3dx8/dxt.h"

namespace {

constexpr DWORD kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

TEST(DxtTest, Dxt1FourColourAndThreeColourModes) {
  // c0 = red (0xF800) > c1 = blue (0x001F): four colours; indices 0, 1, 2, 3 in the first row.
  const BYTE four[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
  DWORD px[16];
  DecodeDxtBlock(D3DFMT_DXT1, four, px);
  EXPECT_EQ(px[0], kRed);
  EXPECT_EQ(px[1], kBlue);
  EXPECT_EQ(px[2], 0xFFAA0055u);  // two thirds red
  EXPECT_EQ(px[3], 0xFF5500AAu);  // one third red
  EXPECT_EQ(px[4], kRed);         // index 0 everywhere else
  // c0 <= c1: three colours and transparent black.
  const BYTE three[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
  DecodeDxtBlock(D3DFMT_DXT1, three, px);
  EXPECT_EQ(px[0], kBlue);
  EXPECT_EQ(px[1], kRed);
  EXPECT_EQ(px[2], 0xFF7F007Fu);  // the midpoint
  EXPECT_EQ(px[3], 0u);
}

TEST(DxtTest, Dxt3AlphaNibblesAndDxt5AlphaSteps) {
  BYTE block[16] = {};
  block[0] = 0xF0;  // pixel 0 alpha 0, pixel 1 alpha 15
  block[7] = 0x8F;  // pixel 14 alpha 15, pixel 15 alpha 8
  block[8] = 0x00, block[9] = 0xF8;  // colour: all red
  for (D3DFORMAT f : {D3DFMT_DXT2, D3DFMT_DXT3}) {
    DWORD px[16];
    DecodeDxtBlock(f, block, px);
    EXPECT_EQ(px[0], 0x00FF0000u);
    EXPECT_EQ(px[1], kRed);
    EXPECT_EQ(px[14], kRed);
    EXPECT_EQ(px[15], 0x88FF0000u);
  }

  // DXT5, a0 = 200 > a1 = 60: eight steps; pixel 0 index 0, pixel 1 index 1, pixel 2 index 2.
  BYTE five[16] = {200, 60, 0x08 | (2 << 6), 0, 0, 0, 0, 0, 0x00, 0xF8, 0, 0, 0, 0, 0, 0};
  DWORD px[16];
  DecodeDxtBlock(D3DFMT_DXT5, five, px);
  EXPECT_EQ(px[0] >> 24, 200u);
  EXPECT_EQ(px[1] >> 24, 60u);
  EXPECT_EQ(px[2] >> 24, (6u * 200 + 60) / 7);
  // a0 <= a1: six steps, then 0 and 255 for indices 6 and 7.
  five[0] = 60, five[1] = 200;
  five[2] = 6 | (7 << 3);
  five[3] = 0;
  DecodeDxtBlock(D3DFMT_DXT4, five, px);
  EXPECT_EQ(px[0] >> 24, 0u);
  EXPECT_EQ(px[1] >> 24, 255u);
  EXPECT_EQ(px[0] & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
