// Damaged and truncated picture files fail cleanly: no crash, no hang, no read outside the
// buffer (this suite also runs under AddressSanitizer), and a truncated file is refused.
#include <gtest/gtest.h>

#include <random>

#include "host/d3dx8/image.h"
#include "support/image_files.h"

namespace {

struct FormatCase {
  const char* name;
  const char* file;
  const char* options;
  ImageDecoder decoder;
};

const FormatCase kFormats[] = {
    {"bmp", "a.bmp", "", DecodeBmp},
    {"bmp_palette", "bmp3:b.bmp", "-alpha off -colors 16 -type Palette -compress None", DecodeBmp},
    {"bmp_rle8", "bmp3:c.bmp", "-alpha off -colors 200 -type Palette", DecodeBmp},
    {"tga", "a.tga", "-compress None", DecodeTga},
    {"tga_rle", "b.tga", "-compress RLE", DecodeTga},
    {"png", "a.png", "", DecodePng},
    {"jpeg", "a.jpg", "-alpha off", DecodeJpeg},
    {"jpeg_progressive", "b.jpg", "-alpha off -interlace Plane", DecodeJpeg},
    {"ppm", "a.ppm", "-alpha off", DecodePpm},
    {"dds_rgba", "a.dds", "-define dds:compression=none", DecodeDds},
    {"dds_dxt5", "b.dds", "-define dds:compression=dxt5", DecodeDds},
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class DamagedFileTest : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override {
    const FormatCase& c = GetParam();
    WriteRawRgba(dir_ / "s.rgba", MakeTestPicture(64, 48));
    std::string target = c.file, prefix;
    if (const size_t colon = target.find(':'); colon != std::string::npos) {
      prefix = target.substr(0, colon + 1);
      target = target.substr(colon + 1);
    }
    ASSERT_TRUE(RunConvert("-size 64x48 -depth 8 rgba:'" + (dir_ / "s.rgba") + "' " + c.options + " " + prefix +
                           "'" + (dir_ / target) + "'"));
    good_ = ReadFileBytes(dir_ / target);
    ASSERT_GT(good_.size(), 64u);
    DecodedImage image;
    ASSERT_TRUE(c.decoder(good_.data(), good_.size(), image, false));
  }

  // Decodes a copy of exactly `bytes` in a buffer of its own size, so that the address sanitizer
  // sees any read past the end.
  bool Decode(const std::vector<BYTE>& bytes, bool headerOnly = false) {
    std::unique_ptr<BYTE[]> copy(new BYTE[bytes.size() ? bytes.size() : 1]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    DecodedImage image;
    const bool ok = GetParam().decoder(copy.get(), bytes.size(), image, headerOnly);
    if (ok && !headerOnly) {
      EXPECT_EQ(image.levels.size(), image.mipLevels);
      EXPECT_EQ(image.levels.at(0).size(), ImageLevelSize(image.format, image.width, image.height));
    }
    DecodedImage viaTable;  // the table picks the same decoder for what it claims
    DecodeImage(copy.get(), bytes.size(), viaTable, headerOnly);
    return ok;
  }

  ImageTempDir dir_;
  std::vector<BYTE> good_;
};

// Where the pixels end: a PNG's text chunks after the image data are not needed to show it, nor
// the end-of-bitmap mark after a run-length bitmap's last row.
size_t PixelDataEnd(const std::vector<BYTE>& file, const std::string& name) {
  if (name == "bmp_rle8") return file.size() - 2;
  if (name != "png") return file.size();
  size_t end = file.size();
  for (size_t at = 8; at + 12 <= file.size();) {
    const size_t length = (size_t(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    if (std::equal(file.begin() + long(at) + 4, file.begin() + long(at) + 8, "IDAT")) end = at + 12 + length;
    at += 12 + length;
  }
  return end;
}

TEST_P(DamagedFileTest, TruncatedFileIsRefused) {
  const size_t n = PixelDataEnd(good_, GetParam().name);
  for (size_t keep : {size_t(0), size_t(1), size_t(2), size_t(10), size_t(17), size_t(30), n / 4, n / 2, n - 16,
                      n - 2}) {
    if (keep >= n) continue;
    SCOPED_TRACE("kept " + std::to_string(keep) + " of " + std::to_string(n) + " bytes");
    EXPECT_FALSE(Decode(std::vector<BYTE>(good_.begin(), good_.begin() + static_cast<long>(keep))));
  }
}

TEST_P(DamagedFileTest, CorruptBytesNeverCrash) {
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    std::vector<BYTE> bytes = good_;
    const int flips = 1 + round % 8;
    for (int i = 0; i < flips; ++i) {
      // Mostly the header, where sizes and counts live.
      const size_t limit = round % 3 ? std::min<size_t>(bytes.size(), 160) : bytes.size();
      bytes[random() % limit] = static_cast<BYTE>(random());
    }
    if (round % 5 == 0) bytes.resize(random() % bytes.size());
    Decode(bytes, round % 7 == 0);
  }
}

TEST_P(DamagedFileTest, HugeDeclaredSizeIsRefused) {
  // Every header's width and height fields set to 0xFF..: far past the size limit.
  std::vector<BYTE> bytes = good_;
  const std::string name = GetParam().name;
  auto set32 = [&](size_t at) { for (size_t i = 0; i < 4; ++i) bytes[at + i] = 0x7F; };
  if (name.rfind("bmp", 0) == 0) set32(18), set32(22);
  else if (name.rfind("tga", 0) == 0) bytes[12] = bytes[13] = bytes[14] = bytes[15] = 0xFF;
  else if (name.rfind("dds", 0) == 0) set32(12), set32(16);
  else if (name == "png") set32(16), set32(20);
  else if (name == "ppm") {
    // The written header is three lines: "P6", the size, the maximum.
    size_t end = 0;
    for (int lines = 0; lines < 3; ++end) lines += bytes[end] == '\n';
    const std::string header = "P6\n99999 99999\n255\n";
    bytes.erase(bytes.begin(), bytes.begin() + long(end));
    bytes.insert(bytes.begin(), header.begin(), header.end());
  } else {
    // JPEG: the frame header's height and width after the first start-of-frame marker.
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
      if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
        bytes[i + 5] = bytes[i + 6] = bytes[i + 7] = bytes[i + 8] = 0xFF;
        break;
      }
  }
  EXPECT_FALSE(Decode(bytes));
  EXPECT_FALSE(Decode(bytes, true));
}

INSTANTIATE_TEST_SUITE_P(Formats, DamagedFileTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedFileTest, NothingDecodesFromEmptyOrForeignData) {
  const BYTE text[] = "just some text, no picture";
  DecodedImage image;
  EXPECT_FALSE(DecodeImage(nullptr, 0, image, false));
  EXPECT_FALSE(DecodeImage(text, 0, image, false));
  EXPECT_FALSE(DecodeImage(text, sizeof text, image, false));
}

}  // namespace
