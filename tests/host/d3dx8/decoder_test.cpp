// Every decoder against files written by an independent encoder (ImageMagick).
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/d3dx8/dxt.h"
#include "host/d3dx8/image.h"
#include "support/image_files.h"

namespace {

// The level-0 pixels of a decoded picture as 0xAARRGGBB, whatever its format.
std::vector<DWORD> Pixels(const DecodedImage& image) {
  // Every pixel starts at zero, and any pixel the loops below do not reach stays transparent
  // black.
  std::vector<DWORD> px(static_cast<size_t>(image.width) * image.height);
  // A header-only decode leaves levels empty, so at() throws here instead of reading past the end.
  const auto& level = image.levels.at(0);
  if (!D3dFormatIsCompressed(image.format)) {
    // Uncompressed levels are four bytes a pixel with no padding between rows, so one index can
    // run through the whole picture.
    for (size_t i = 0; i < px.size(); ++i) px[i] = LoadArgb(&level[4 * i]);
    return px;
  }
  // Sizes round up to whole 4x4 blocks: a 37x23 picture has 10 blocks across and 6 down.
  const UINT across = (image.width + 3) / 4;
  for (UINT by = 0; by < (image.height + 3) / 4; ++by)
    for (UINT bx = 0; bx < across; ++bx) {
      DWORD block[16];
      // Blocks are stored left to right, then top to bottom, each giving 16 pixels in row order.
      DecodeDxtBlock(image.format, &level[(by * across + bx) * DxtBlockBytes(image.format)], block);
      for (UINT i = 0; i < 16; ++i) {
        const UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Blocks on the right and bottom edges reach past the picture. At width 37 the last block
        // covers x 36 to 39 and only x 36 is kept; without the test, x 37 would land in the next
        // row.
        if (x < image.width && y < image.height) px[y * image.width + x] = block[i];
      }
    }
  return px;
}

// The largest difference in any one of the four channels, alpha included. Channels become int
// before subtracting, since unsigned values would wrap: 0x10 against 0x12 gives 2.
int ChannelDifference(DWORD a, DWORD b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

// One file to have convert write and the result expected from decoding it. The defaulted fields at
// the end let a row leave out the header check.
struct EncodedCase {
  const char* name;
  const char* file;     // extension tells convert the format; a "coder:" prefix forces one
  const char* options;  // convert options between the raw source and the output
  D3DXIMAGE_FILEFORMAT fileFormat;
  D3DFORMAT format;
  int tolerance;  // against convert's own reading of the file
  bool lossless;  // the pixels also equal the source picture's
  // When false, the source's alpha is replaced by 255 before the lossless comparison.
  bool keepsAlpha;
  int headerByte = -1;  // when set, the written file must hold headerValue there (to be sure of the variant)
  int headerValue = 0;
};

// Rows that cut colours, turn grey or compress with loss are not marked lossless, so they are held
// only to convert's own reading. JPEG and DXT rows allow a difference of 2, as decoders may round
// differently. The header checks read a BMP's bits per pixel at byte 28 and its compression at
// byte 30, and a Targa's image type at byte 2.
const EncodedCase kCases[] = {
    {"bmp32_alpha", "a.bmp", "", D3DXIFF_BMP, D3DFMT_A8R8G8B8, 0, true, true},
    {"bmp24", "b.bmp", "-alpha off", D3DXIFF_BMP, D3DFMT_X8R8G8B8, 0, true, false},
    {"bmp16", "c.bmp", "-alpha off -define bmp:subtype=RGB565", D3DXIFF_BMP, D3DFMT_X8R8G8B8, 0, false, false, 28, 16},
    {"bmp8_palette", "bmp3:d.bmp", "-alpha off -colors 200 -type Palette -compress None", D3DXIFF_BMP,
     D3DFMT_X8R8G8B8, 0, false, false, 28, 8},
    {"bmp8_rle", "bmp3:e.bmp", "-alpha off -colors 200 -type Palette", D3DXIFF_BMP, D3DFMT_X8R8G8B8, 0, false, false,
     30, 1},
    {"bmp4_palette", "bmp3:f.bmp", "-alpha off -colors 12 -type Palette", D3DXIFF_BMP, D3DFMT_X8R8G8B8, 0, false,
     false, 28, 4},
    // convert writes its rows in memory order and marks them as bottom-up unless told TopLeft,
    // so "-flip" makes a true bottom-up file of the source.
    {"tga32_bottom_up", "a.tga", "-flip -compress None", D3DXIFF_TGA, D3DFMT_A8R8G8B8, 0, true, true},
    {"tga32_top_down", "b.tga", "-orient TopLeft -compress None", D3DXIFF_TGA, D3DFMT_A8R8G8B8, 0, true, true},
    {"tga32_rle", "c.tga", "-flip -compress RLE", D3DXIFF_TGA, D3DFMT_A8R8G8B8, 0, true, true, 2, 10},
    {"tga24", "d.tga", "-flip -alpha off -compress None", D3DXIFF_TGA, D3DFMT_X8R8G8B8, 0, true, false},
    {"tga24_rle_top_down", "e.tga", "-orient TopLeft -alpha off -compress RLE", D3DXIFF_TGA, D3DFMT_X8R8G8B8, 0,
     true, false, 2, 10},
    {"tga_grey_rle", "f.tga", "-flip -alpha off -colorspace Gray -compress RLE", D3DXIFF_TGA, D3DFMT_X8R8G8B8, 0,
     false, false, 2, 11},
    {"png_alpha", "a.png", "", D3DXIFF_PNG, D3DFMT_A8R8G8B8, 0, true, true},
    {"png_rgb", "b.png", "-alpha off", D3DXIFF_PNG, D3DFMT_X8R8G8B8, 0, true, false},
    {"png_palette", "png8:c.png", "-alpha off -colors 64", D3DXIFF_PNG, D3DFMT_X8R8G8B8, 0, false, false},
    {"png_16bit", "d.png", "-depth 16", D3DXIFF_PNG, D3DFMT_A8R8G8B8, 0, true, true},
    {"jpeg", "a.jpg", "-alpha off -quality 92", D3DXIFF_JPG, D3DFMT_X8R8G8B8, 2, false, false},
    {"jpeg_progressive", "b.jpg", "-alpha off -interlace Plane", D3DXIFF_JPG, D3DFMT_X8R8G8B8, 2, false, false},
    {"ppm", "a.ppm", "-alpha off", D3DXIFF_PPM, D3DFMT_X8R8G8B8, 0, true, false},
    {"ppm_16bit", "b.ppm", "-alpha off -depth 16", D3DXIFF_PPM, D3DFMT_X8R8G8B8, 0, true, false},
    {"pgm", "c.pgm", "-alpha off -colorspace Gray", D3DXIFF_PPM, D3DFMT_X8R8G8B8, 0, false, false},
    {"dds_rgba", "a.dds", "-define dds:compression=none -define dds:mipmaps=0", D3DXIFF_DDS, D3DFMT_A8R8G8B8, 0,
     true, true},
    {"dds_rgb", "b.dds", "-alpha off -define dds:compression=none -define dds:mipmaps=0", D3DXIFF_DDS,
     D3DFMT_X8R8G8B8, 0, true, false},
    {"dds_dxt1", "c.dds", "-alpha off -define dds:compression=dxt1 -define dds:mipmaps=0", D3DXIFF_DDS,
     D3DFMT_DXT1, 2, false, false},
    {"dds_dxt5", "e.dds", "-define dds:compression=dxt5 -define dds:mipmaps=0", D3DXIFF_DDS, D3DFMT_DXT5, 2,
     false, true},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EncodedCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EncodedCase& c, std::ostream* os) { *os << c.name; }

// Only carries the parameter. The plain TEST cases further down share the suite name but derive
// from testing::Test, so members added here would not reach them.
class DecoderTest : public ::testing::TestWithParam<EncodedCase> {};

// Convert writes the file, then both convert and the decoder read it back. Comparing the two
// readings leaves out what the encoder lost; lossless rows are also compared with the source.
TEST_P(DecoderTest, ReadsWhatImageMagickWrote) {
  const EncodedCase& c = GetParam();
  ImageTempDir dir;
  // Neither side is a multiple of four, which exercises partial DXT blocks and BMP row padding: 37
  // pixels of 24 bits take 111 bytes, stored as 112.
  const RgbaPicture source = MakeTestPicture(37, 23);
  WriteRawRgba(dir / "source.rgba", source);
  std::string target = c.file;
  std::string prefix;
  // The coder prefix is for convert alone and is no part of the file name: "bmp3:d.bmp" splits
  // into "bmp3:" and "d.bmp".
  if (const size_t colon = target.find(':'); colon != std::string::npos) {
    prefix = target.substr(0, colon + 1);
    target = target.substr(colon + 1);
  }
  const std::string path = dir / target;
  ASSERT_TRUE(RunConvert("-size 37x23 -depth 8 rgba:'" + (dir / "source.rgba") + "' " + c.options + " " + prefix +
                         "'" + path + "'"))
      << "ImageMagick (package imagemagick) could not write " << path;
  const RgbaPicture reference = ReadWithConvert(path);
  ASSERT_EQ(reference.width, 37);

  const std::vector<BYTE> bytes = ReadFileBytes(path);
  if (c.headerByte >= 0) {
    // If convert picked another encoding, the pixels could still match and the case would pass
    // without testing its variant.
    ASSERT_EQ(bytes.at(c.headerByte), c.headerValue) << "not the variant meant";
  }
  DecodedImage header;
  ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), header, true));
  EXPECT_TRUE(header.levels.empty());
  DecodedImage image;
  ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), image, false));
  // The header-only pass must describe the picture exactly as the full decode does.
  for (const DecodedImage* d : {&header, &image}) {
    EXPECT_EQ(d->width, 37u);
    EXPECT_EQ(d->height, 23u);
    EXPECT_EQ(d->fileFormat, c.fileFormat);
    EXPECT_EQ(d->format, c.format);
    EXPECT_EQ(d->mipLevels, 1u);
  }
  ASSERT_EQ(image.levels.size(), 1u);
  // Pixels does not check its offsets into the level, so the size is settled first. It reads 37 *
  // 23 * 4 = 3404 bytes of a 32-bit level and 10 * 6 * 16 = 960 of a DXT5 one.
  ASSERT_EQ(image.levels[0].size(), ImageLevelSize(image.format, 37, 23));

  const std::vector<DWORD> px = Pixels(image);
  int worstReference = 0, worstSource = 0;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      const DWORD got = px[y * 37 + x];
      worstReference = std::max(worstReference, ChannelDifference(got, reference.Argb(x, y)));
      DWORD want = source.Argb(x, y);
      if (!c.keepsAlpha) want |= 0xFF000000u;
      if (c.lossless) worstSource = std::max(worstSource, ChannelDifference(got, want));
      // The maxima only grow and the loop returns at the first excess, so the pixel reported is
      // the one that broke the limit, and a bad file gives one failure instead of hundreds.
      if (worstReference > c.tolerance || worstSource > 0) {
        ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " got " << got << " ImageMagick read "
                      << reference.Argb(x, y) << " source " << want;
        return;
      }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// which binds the name field of each row.
INSTANTIATE_TEST_SUITE_P(Formats, DecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecoderTest, RunLengthFourBitBitmap) {
  // 4 x 2, bottom row first: a run of alternating 1 and 2, then a literal 3, 4, 5 and the end.
  std::vector<BYTE> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54 + 64, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0,
                            1, 0, 4, 0, 2, 0, 0, 0};
  // Zeroes the rest of the 14 + 40 header bytes. A colour count of zero means the full 16 entries
  // for four bits, matching the 64 palette bytes in the pixel offset.
  file.resize(54, 0);
  // Entries are stored blue, green, red, reserved, so index 3 reads as 0xFF300000.
  for (BYTE i = 0; i < 16; ++i) file.insert(file.end(), {0, 0, BYTE(i * 16), 0});
  // The literal's three pixels fill two bytes, an even count, so no padding follows. The top row's
  // fourth pixel is never written and comes out as index 0, opaque black.
  file.insert(file.end(), {4, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1});
  DecodedImage image;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image, false));
  const std::vector<DWORD> px = Pixels(image);
  EXPECT_EQ(px, (std::vector<DWORD>{0xFF300000, 0xFF400000, 0xFF500000, 0xFF000000,  // top row
                                    0xFF100000, 0xFF200000, 0xFF100000, 0xFF200000}));
  // Without its end the rows run out of data: refused.
  file.resize(file.size() - 4);
  // The cut removes 0x34, 0x50 and the end marker, leaving a literal count of three with no pixels
  // behind it.
  EXPECT_FALSE(DecodeBmp(file.data(), file.size(), image, false));
}

TEST(DecoderTest, DdsKeepsEveryMipLevel) {
  ImageTempDir dir;
  WriteRawRgba(dir / "s.rgba", MakeTestPicture(64, 32));
  const std::string path = dir / "m.dds";
  ASSERT_TRUE(RunConvert("-size 64x32 -depth 8 rgba:'" + (dir / "s.rgba") + "' -define dds:compression=dxt5 '" +
                         path + "'"));
  const std::vector<BYTE> bytes = ReadFileBytes(path);
  DecodedImage image;
  ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), image, false));
  EXPECT_EQ(image.format, D3DFMT_DXT5);
  ASSERT_EQ(image.mipLevels, 7u);  // 64x32 down to 1x1
  ASSERT_EQ(image.levels.size(), 7u);
  // The shorter side reaches zero first and is clamped: level 6 is 64 >> 6 = 1 by 32 >> 6 = 0,
  // taken as 1x1.
  for (UINT i = 0; i < 7; ++i)
    EXPECT_EQ(image.levels[i].size(), ImageLevelSize(D3DFMT_DXT5, std::max(1u, 64u >> i), std::max(1u, 32u >> i)));
}

TEST(DecoderTest, ImageInfoFromMemory) {
  ImageTempDir dir;
  WriteRawRgba(dir / "s.rgba", MakeTestPicture(300, 200));
  ASSERT_TRUE(RunConvert("-size 300x200 -depth 8 rgba:'" + (dir / "s.rgba") + "' '" + (dir / "p.png") + "'"));
  const std::vector<BYTE> bytes = ReadFileBytes(dir / "p.png");
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info), D3D_OK);
  EXPECT_EQ(info.Width, 300u);
  EXPECT_EQ(info.Height, 200u);
  EXPECT_EQ(info.Depth, 1u);
  EXPECT_EQ(info.MipLevels, 1u);
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);

  const BYTE junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(FAILED(D3DXGetImageInfoFromFileInMemory(junk, sizeof junk, &info)));
  // The pointer is to a valid PNG here, so the zero length alone must cause the refusal.
  EXPECT_TRUE(FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), 0, &info)));
}

TEST(DecoderTest, ImageInfoFromDataPath) {
  ImageTempDir dir;
  std::filesystem::create_directories(dir.path() / "Elements");
  WriteRawRgba(dir / "s.rgba", MakeTestPicture(20, 10));
  ASSERT_TRUE(RunConvert("-size 20x10 -depth 8 rgba:'" + (dir / "s.rgba") + "' -alpha off '" +
                         (dir / "Elements/Sign.TGA") + "'"));
  D3DXIMAGE_INFO info{};
  // The name differs from the file on disk in letter case and uses a backslash, so on a
  // case-sensitive system the lookup must ignore case and accept both separators.
  const std::string written = dir.path().string() + "/elements\\sign.tga";
  ASSERT_EQ(D3DXGetImageInfoFromFileA(written.c_str(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 20u);
  EXPECT_EQ(info.Height, 10u);
  EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
  EXPECT_TRUE(FAILED(D3DXGetImageInfoFromFileA((dir / "none.tga").c_str(), &info)));
}

}  // namespace
