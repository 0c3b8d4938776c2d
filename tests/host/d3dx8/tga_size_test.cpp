// A Targa header's declared size against what the file can hold: refused before the picture's
// pixels are allocated, while the smallest file that holds them still decodes.
#include <gtest/gtest.h>

#include <vector>

#include "allocation_probe.h"
#include "host/d3dx8/image.h"

namespace {

// An 18-byte header; a colour map of `mapLength` 24-bit entries follows when mapped.
std::vector<BYTE> TgaHeader(BYTE imageType, WORD width, WORD height, BYTE bits, WORD mapLength = 0) {
  const BYTE mapType = mapLength ? 1 : 0;
  std::vector<BYTE> file = {0, mapType, imageType, 0, 0, BYTE(mapLength), BYTE(mapLength >> 8), BYTE(mapType ? 24 : 0),
                            0, 0, 0, 0, BYTE(width), BYTE(width >> 8), BYTE(height), BYTE(height >> 8), bits, 0x20};
  for (WORD i = 0; i < mapLength; ++i) file.insert(file.end(), {BYTE(i), BYTE(2 * i), BYTE(3 * i)});
  return file;
}

// Run packets of 128 equal pixels: the fewest bytes a run-length picture of `pixels` can take.
void AppendLongestRuns(std::vector<BYTE>& file, size_t pixels, size_t pixelBytes) {
  for (size_t left = pixels; left > 0; left -= std::min<size_t>(left, 128)) {
    file.push_back(BYTE(0x80 | (std::min<size_t>(left, 128) - 1)));
    for (size_t b = 0; b < pixelBytes; ++b) file.push_back(BYTE(1 + b));  // a colour-map index within the map
  }
}

struct DeclaredCase {
  const char* name;
  BYTE imageType;
  BYTE bits;
  WORD mapLength;
};

const DeclaredCase kCases[] = {
    {"true_colour", 2, 24, 0}, {"true_colour_rle", 10, 24, 0}, {"grey_rle", 11, 8, 0},
    {"mapped", 1, 8, 4},       {"mapped_rle", 9, 8, 4},        {"alpha_rle", 10, 32, 0},
};

void PrintTo(const DeclaredCase& c, std::ostream* os) { *os << c.name; }

class TgaDeclaredSize : public ::testing::TestWithParam<DeclaredCase> {};

TEST_P(TgaDeclaredSize, AHeaderAloneAllocatesNothingOfTheDeclaredPicture) {
  const DeclaredCase& c = GetParam();
  std::vector<BYTE> file = TgaHeader(c.imageType, 8192, 8192, c.bits, c.mapLength);
  file.insert(file.end(), {0x81, 1, 2, 3, 4});
  DecodedImage image;
  ResetLargestAllocation();
  EXPECT_FALSE(DecodeTga(file.data(), file.size(), image, false));
  EXPECT_FALSE(DecodeTga(file.data(), file.size(), image, true));
  EXPECT_LT(LargestAllocation(), 1u << 20);
}

TEST_P(TgaDeclaredSize, TheSmallestFileThatHoldsThePixelsDecodes) {
  const DeclaredCase& c = GetParam();
  const WORD width = 300, height = 70;
  const size_t pixelBytes = c.bits / 8, pixels = size_t(width) * height;
  std::vector<BYTE> file = TgaHeader(c.imageType, width, height, c.bits, c.mapLength);
  if (c.imageType >= 9) {
    AppendLongestRuns(file, pixels, pixelBytes);
  } else {
    file.resize(file.size() + pixels * pixelBytes, 1);
  }
  DecodedImage image;
  ASSERT_TRUE(DecodeTga(file.data(), file.size(), image, false));
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
  EXPECT_TRUE(DecodeTga(file.data(), file.size(), image, true));
  file.pop_back();
  EXPECT_FALSE(DecodeTga(file.data(), file.size(), image, false));
}

TEST(TgaOrigin, RightToLeftRowsWithAPacketAcrossTheRowEnd) {
  // 3 x 2, stored from the top right: a run of four pixels crosses into the second row.
  std::vector<BYTE> file = TgaHeader(10, 3, 2, 24);
  file[17] = 0x30;
  file.insert(file.end(), {0x83, 10, 20, 30, 0x01, 1, 2, 3, 4, 5, 6});
  DecodedImage image;
  ASSERT_TRUE(DecodeTga(file.data(), file.size(), image, false));
  std::vector<DWORD> px(6);
  for (size_t i = 0; i < 6; ++i) px[i] = LoadArgb(&image.levels[0][4 * i]);
  EXPECT_EQ(px, (std::vector<DWORD>{0xFF1E140A, 0xFF1E140A, 0xFF1E140A,  //
                                    0xFF060504, 0xFF030201, 0xFF1E140A}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaDeclaredSize, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
