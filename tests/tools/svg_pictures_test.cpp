// SVG pictures are rasterized by rsvg-convert at the size the source asks for; a flip-book's
// frames are numbered on from its first file name and each takes its own values.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/data_builder.h"

namespace {

using Json = nlohmann::json;

// A picture file as written by the builder: TGA (32-bit, top row first) or BMP (24-bit, bottom
// row first), read back as 0xRRGGBB per pixel with its alpha.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
  bool bmp = false;
  explicit Picture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bmp = bytes.size() > 2 && bytes[0] == 'B' && bytes[1] == 'M';
    if (bmp && bytes.size() >= 54) {
      width = bytes[18] | bytes[19] << 8;
      height = bytes[22] | bytes[23] << 8;
    } else if (bytes.size() >= 18) {
      width = bytes[12] | bytes[13] << 8;
      height = bytes[14] | bytes[15] << 8;
    }
  }
  unsigned Rgb(int x, int y) const {
    const std::uint8_t* p;
    if (bmp) {
      const int stride = (width * 3 + 3) & ~3;
      p = &bytes[54 + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3];
    } else {
      p = &bytes[18 + (static_cast<size_t>(y) * width + x) * 4];
    }
    return unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
  }
  int Alpha(int x, int y) const { return bmp ? 255 : bytes[18 + (static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

class SvgPictures : public ::testing::Test, protected DataBuilderRun {};

// The left half of the picture is filled with {fill}; the right half is clear.
const char* kHalf = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
  <rect width="5" height="10" fill="{fill}"/></svg>)";

TEST_F(SvgPictures, RasterizedAtTheirSizeIntoTgaAndBmp) {
  WriteSource("half.svg", kHalf);
  BuildResult r = Build(Json{{"pictures", Json::array({
      Json{{"file", "pictures\\half.tga"}, {"svg", "half.svg"}, {"width", 40}, {"height", 20},
           {"vars", {{"fill", Json::array({"#ff0000"})}}}},
      Json{{"file", "pictures\\half.bmp"}, {"svg", "half.svg"}, {"width", 40}, {"height", 20},
           {"vars", {{"fill", Json::array({"#0000ff"})}}}},
  })}});
  ASSERT_EQ(r.status, 0) << r.said;
  Picture tga(out() / "pictures/half.tga");
  ASSERT_EQ(tga.width, 40);
  ASSERT_EQ(tga.height, 20);
  EXPECT_EQ(tga.Rgb(2, 1), 0xff0000u);  // stretched to 40 x 20: the fill covers x 0..19
  EXPECT_EQ(tga.Alpha(2, 1), 255);
  EXPECT_EQ(tga.Alpha(30, 18), 0);
  Picture bmp(out() / "pictures/half.bmp");
  ASSERT_TRUE(bmp.bmp);
  ASSERT_EQ(bmp.width, 40);
  EXPECT_EQ(bmp.Rgb(2, 18), 0x0000ffu);
  EXPECT_EQ(bmp.Rgb(30, 1), 0x000000u);
}

TEST_F(SvgPictures, FramesAreNumberedOnAndTakeTheirOwnValues) {
  WriteSource("half.svg", kHalf);
  BuildResult r = Build(Json{{"pictures", Json::array({Json{
      {"file", "pictures\\glow08.tga"}, {"svg", "half.svg"}, {"width", 10}, {"height", 10}, {"frames", 3},
      {"vars", {{"fill", Json::array({"#ff0000", "#00ff00", "#0000ff"})}}}}})}});
  ASSERT_EQ(r.status, 0) << r.said;
  const struct {
    const char* file;
    unsigned colour;
  } frames[] = {{"pictures/glow08.tga", 0xff0000}, {"pictures/glow09.tga", 0x00ff00}, {"pictures/glow10.tga", 0x0000ff}};
  for (const auto& f : frames) {
    Picture p(out() / f.file);
    ASSERT_EQ(p.width, 10) << f.file;
    EXPECT_EQ(p.Rgb(1, 1), f.colour) << f.file;
  }
  EXPECT_FALSE(std::filesystem::exists(out() / "pictures/glow11.tga"));
}

TEST_F(SvgPictures, ABrokenOrMissingSvgFailsTheBuild) {
  WriteSource("broken.svg", "<svg");
  BuildResult r = Build(Json{{"pictures", Json::array({
      Json{{"file", "pictures\\a.tga"}, {"svg", "broken.svg"}},
      Json{{"file", "pictures\\b.tga"}, {"svg", "missing.svg"}},
  })}});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.said.find("could not rasterize pictures\\a.tga"), std::string::npos) << r.said;
  EXPECT_NE(r.said.find("cannot read the SVG of pictures\\b.tga"), std::string::npos) << r.said;
}

}  // namespace
