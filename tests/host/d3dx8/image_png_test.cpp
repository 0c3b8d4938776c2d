// The PNG decoder beside libpng's simplified reader, which it used to be: every kind of PNG file,
// and every damage to one, comes out as the same picture or the same refusal.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/d3dx8/image.h"

namespace {

void Put32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

std::string Chunk(const char* type, const std::string& body) {
  std::string c;
  Put32(c, static_cast<std::uint32_t>(body.size()));
  const std::string named = std::string(type, 4) + body;
  c += named;
  Put32(c, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(named.data()), static_cast<uInt>(named.size()))));
  return c;
}

std::string Zlib(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string z(size, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  z.resize(size);
  return z;
}

struct PngShape {
  int colorType;
  int depth;
  bool interlaced;
  std::string extra;  // chunks between IHDR (and PLTE) and the image data
  int idatParts = 1;
};

int Channels(int colorType) { return colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1; }

// Random filtered rows are valid image data: every filter type and every sample value turns up.
// Given whole-byte pixels instead, the rows hold them unfiltered, in passes when interlaced.
std::string ImageData(const PngShape& shape, int width, int height, std::mt19937& random,
                      const std::string* pixels = nullptr) {
  const int bits = Channels(shape.colorType) * shape.depth;
  std::string raw;
  auto rows = [&](int x0, int y0, int dx, int dy) {
    const int w = (width - x0 + dx - 1) / dx, h = (height - y0 + dy - 1) / dy;
    if (w <= 0) return;
    const size_t rowBytes = (static_cast<size_t>(w) * bits + 7) / 8;
    for (int y = 0; y < h; ++y) {
      raw += static_cast<char>(pixels ? 0 : y % 5);
      if (!pixels)
        for (size_t i = 0; i < rowBytes; ++i) raw += static_cast<char>(random() & 0xFF);
      else
        for (int x = 0; x < w; ++x)
          raw += pixels->substr(((static_cast<size_t>(y0 + y * dy) * width) + x0 + x * dx) * bits / 8, bits / 8);
    }
  };
  if (!shape.interlaced) {
    rows(0, 0, 1, 1);
    return raw;
  }
  const int startX[] = {0, 4, 0, 2, 0, 1, 0}, startY[] = {0, 0, 4, 0, 2, 0, 1};
  const int stepX[] = {8, 8, 4, 4, 2, 2, 1}, stepY[] = {8, 8, 8, 4, 4, 2, 2};
  for (int pass = 0; pass < 7; ++pass) rows(startX[pass], startY[pass], stepX[pass], stepY[pass]);
  return raw;
}

std::string MakePng(const PngShape& shape, std::mt19937& random, int width = 13, int height = 11,
                    const std::string* pixels = nullptr) {
  std::string ihdr;
  Put32(ihdr, static_cast<std::uint32_t>(width));
  Put32(ihdr, static_cast<std::uint32_t>(height));
  ihdr += {static_cast<char>(shape.depth), static_cast<char>(shape.colorType), 0, 0, static_cast<char>(shape.interlaced)};
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr);
  if (shape.colorType == 3) {
    std::string palette;
    for (int i = 0; i < (1 << shape.depth) * 3; ++i) palette += static_cast<char>(random() & 0xFF);
    png += Chunk("PLTE", palette);
  }
  png += shape.extra;
  const std::string z = Zlib(ImageData(shape, width, height, random, pixels));
  const size_t part = (z.size() + shape.idatParts - 1) / shape.idatParts;
  for (size_t at = 0; at < z.size(); at += part) png += Chunk("IDAT", z.substr(at, part));
  return png + Chunk("IEND", "");
}

std::string Gamma(std::uint32_t gamma) {
  std::string g;
  Put32(g, gamma);
  return Chunk("gAMA", g);
}

// A transparent colour (or palette alphas) that fits the kind of picture.
std::string Transparency(int colorType, int depth) {
  std::string t;
  const char sample[2] = {0, static_cast<char>(depth == 16 ? 0x12 : (1 << depth) - 1)};
  if (colorType == 0) t.append(sample, 2);
  if (colorType == 2)
    for (int i = 0; i < 3; ++i) t.append(sample, 2);
  if (colorType == 3)
    for (int i = 0; i < (1 << depth) / 2; ++i) t += static_cast<char>(i * 37);
  return Chunk("tRNS", t);
}

struct Outcome {
  bool ok = false;
  bool alpha = false;
  std::vector<BYTE> bgra;
  bool operator==(const Outcome&) const = default;
};

// What the decoder gave before: libpng's simplified reader asked for 8-bit BGRA.
Outcome SimplifiedReader(const std::string& png) {
  Outcome o;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return o;
  o.alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
  image.format = PNG_FORMAT_BGRA;
  o.bgra.assign(PNG_IMAGE_SIZE(image), 0);
  o.ok = png_image_finish_read(&image, nullptr, o.bgra.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!o.ok) o = {};
  return o;
}

Outcome Decoder(const std::string& png) {
  Outcome o;
  DecodedImage header, image;
  const bool headerOk = DecodeImage(png.data(), png.size(), header, true);
  if (!DecodeImage(png.data(), png.size(), image, false)) return o;
  EXPECT_TRUE(headerOk);
  EXPECT_EQ(header.format, image.format);
  o.ok = true;
  o.alpha = image.format == D3DFMT_A8R8G8B8;
  o.bgra.assign(image.levels.at(0).begin(), image.levels.at(0).end());
  return o;
}

}  // namespace

TEST(PngDecoder, EveryKindOfPictureComesOutAsBefore) {
  std::mt19937 random(7);
  const int kinds[][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                          {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  for (const auto& [colorType, depth] : kinds)
    for (bool interlaced : {false, true}) {
      const bool canBeTransparent = colorType == 0 || colorType == 2 || colorType == 3;
      std::vector<std::pair<const char*, std::string>> extras = {
          {"plain", ""},
          {"linear gamma", Gamma(100000)},
          {"gamma 0.6", Gamma(60000)},
          {"sRGB", Chunk("sRGB", std::string(1, '\0'))},
          {"significant bits", Chunk("sBIT", std::string(static_cast<size_t>(Channels(colorType == 3 ? 2 : colorType)), '\3'))},
      };
      if (canBeTransparent) {
        extras.emplace_back("transparent", Transparency(colorType, depth));
        extras.emplace_back("transparent, linear gamma", Transparency(colorType, depth) + Gamma(100000));
      }
      for (const auto& [what, extra] : extras) {
        SCOPED_TRACE("colour type " + std::to_string(colorType) + ", " + std::to_string(depth) + " bits, " +
                     (interlaced ? "interlaced, " : "") + what);
        if (depth == 16 && interlaced) {
          // The simplified reader of this libpng spoils these (it drops the earlier passes): the
          // picture must be that of the same pixels stored without interlacing.
          std::string pixels(static_cast<size_t>(13 * 11 * Channels(colorType) * 2), '\0');
          for (char& c : pixels) c = static_cast<char>(random() & 0xFF);
          const std::string png = MakePng({colorType, depth, true, extra}, random, 13, 11, &pixels);
          const Outcome twin = SimplifiedReader(MakePng({colorType, depth, false, extra}, random, 13, 11, &pixels));
          ASSERT_TRUE(twin.ok);
          EXPECT_TRUE(Decoder(png) == twin);
          continue;
        }
        const std::string png = MakePng({colorType, depth, interlaced, extra}, random);
        const Outcome before = SimplifiedReader(png);
        ASSERT_TRUE(before.ok);
        EXPECT_TRUE(Decoder(png) == before);
      }
    }
}

// Damage under the chunk CRCs is refused as before; damage elsewhere gives the picture it gave.
// Only a stream written with a wrong check value under right CRCs, which no damage makes, now
// shows its picture, as libpng always showed it when that value fell in a later chunk.
TEST(PngDecoder, DamageGivesTheRefusalOrPictureItAlwaysGave) {
  std::mt19937 random(11);
  const std::string png = MakePng({6, 8, false, Gamma(45455), 3}, random, 9, 7);
  for (size_t at = 8; at < png.size(); ++at)
    for (int flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = png;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      const Outcome before = SimplifiedReader(damaged);
      ASSERT_TRUE(Decoder(damaged) == before) << "byte " << at << " ^ " << flip;
    }
  for (size_t size = 0; size < png.size(); ++size) {
    const std::string cut = png.substr(0, size);
    ASSERT_TRUE(Decoder(cut) == SimplifiedReader(cut)) << "cut to " << size;
  }

  // The check value is the last four bytes of the compressed stream.
  for (int parts : {1, 2}) {
    SCOPED_TRACE(std::to_string(parts) + " image data chunks");
    const std::string good = MakePng({6, 8, false, "", parts}, random);
    const Outcome want = SimplifiedReader(good);
    ASSERT_TRUE(want.ok);
    // Written wrong: the stream's check value altered and the chunks' CRCs made to fit.
    std::string z;
    for (size_t at = 8; at + 12 <= good.size();) {
      const std::uint32_t length = static_cast<std::uint8_t>(good[at]) << 24 | static_cast<std::uint8_t>(good[at + 1]) << 16 |
                                   static_cast<std::uint8_t>(good[at + 2]) << 8 | static_cast<std::uint8_t>(good[at + 3]);
      if (good.compare(at + 4, 4, "IDAT") == 0) z += good.substr(at + 8, length);
      at += 12 + length;
    }
    z.back() = static_cast<char>(z.back() ^ 0x55);
    std::string wrong = good.substr(0, good.find("IDAT") - 4);
    const size_t part = (z.size() + parts - 1) / parts;
    for (size_t at = 0; at < z.size(); at += part) wrong += Chunk("IDAT", z.substr(at, part));
    wrong += Chunk("IEND", "");
    EXPECT_TRUE(Decoder(wrong) == want);
  }
}
