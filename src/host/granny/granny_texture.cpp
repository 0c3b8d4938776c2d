// Texture copies: stored pictures decoded, raw pixels converted between layouts, S3TC blocks
// expanded, each scaled (nearest pixel) to the size asked for.
#include <cstring>
#include <vector>

#include "host/granny/granny_file.h"
#include "host/granny/granny_image.h"
#include "host/granny/granny_math.h"

namespace {

const granny_pixel_layout kBGRA8888 = {4, {16, 8, 0, 24}, {8, 8, 8, 8}};
const granny_pixel_layout kRGBA8888 = {4, {0, 8, 16, 24}, {8, 8, 8, 8}};

// 8-bit R, G, B, A pixels, row by row.
struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> px;
};

uint32_t Expand(uint32_t v, int bits) {
  if (bits <= 0) return 255;
  if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
  uint32_t max = (1u << bits) - 1;
  return (v * 255 + max / 2) / max;
}

bool FromLayout(const granny_pixel_layout& layout, const uint8_t* src, int stride, int w, int h, Rgba* out) {
  if (layout.BytesPerPixel < 1 || layout.BytesPerPixel > 4) return false;
  out->width = w;
  out->height = h;
  out->px.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = src + size_t(y) * size_t(stride) + size_t(x) * size_t(layout.BytesPerPixel);
      uint32_t word = 0;
      for (int b = 0; b < layout.BytesPerPixel; ++b) word |= uint32_t(p[b]) << (8 * b);
      uint8_t* d = &out->px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      for (int c = 0; c < 4; ++c) {
        int bits = layout.BitsForComponent[c];
        int shift = layout.ShiftForComponent[c];
        if (bits < 0 || bits > 32 || shift < 0 || shift + bits > 32) return false;
        uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        d[c] = uint8_t(Expand(bits ? (word >> shift) & mask : 0, bits));
      }
    }
  return true;
}

uint32_t Rgb565(uint16_t c, uint8_t* rgb) {
  rgb[0] = uint8_t(Expand((c >> 11) & 31, 5));
  rgb[1] = uint8_t(Expand((c >> 5) & 63, 6));
  rgb[2] = uint8_t(Expand(c & 31, 5));
  return c;
}

void DecodeColourBlock(const uint8_t* b, bool allowTransparent, uint8_t out[16][4]) {
  uint16_t c0 = uint16_t(b[0] | b[1] << 8), c1 = uint16_t(b[2] | b[3] << 8);
  uint8_t pal[4][4];
  Rgb565(c0, pal[0]);
  Rgb565(c1, pal[1]);
  pal[0][3] = pal[1][3] = pal[2][3] = pal[3][3] = 255;
  if (c0 > c1 || !allowTransparent) {
    for (int k = 0; k < 3; ++k) {
      pal[2][k] = uint8_t((2 * pal[0][k] + pal[1][k]) / 3);
      pal[3][k] = uint8_t((pal[0][k] + 2 * pal[1][k]) / 3);
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      pal[2][k] = uint8_t((pal[0][k] + pal[1][k]) / 2);
      pal[3][k] = 0;
    }
    pal[3][3] = 0;
  }
  uint32_t bits = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
  for (int i = 0; i < 16; ++i) std::memcpy(out[i], pal[(bits >> (2 * i)) & 3], 4);
}

bool FromS3tc(const granny_texture& t, const granny_texture_mip_level& level, int w, int h, Rgba* out) {
  int blockBytes = t.SubFormat <= GrannyS3TCBGRA5551 ? 8 : 16;
  if (t.SubFormat < 0 || t.SubFormat > GrannyS3TCBGRA8888InterpolatedAlpha) return false;
  int bw = (w + 3) / 4, bh = (h + 3) / 4;
  if (level.PixelByteCount < bw * bh * blockBytes) return false;
  out->width = w;
  out->height = h;
  out->px.assign(size_t(w) * size_t(h) * 4, 0);
  auto* data = static_cast<const uint8_t*>(level.PixelBytes);
  for (int by = 0; by < bh; ++by)
    for (int bx = 0; bx < bw; ++bx) {
      const uint8_t* b = data + size_t(by * bw + bx) * size_t(blockBytes);
      uint8_t px[16][4];
      if (blockBytes == 8) {
        DecodeColourBlock(b, t.SubFormat == GrannyS3TCBGRA5551, px);
      } else {
        DecodeColourBlock(b + 8, false, px);
        if (t.SubFormat == GrannyS3TCBGRA8888MappedAlpha) {
          for (int i = 0; i < 16; ++i) px[i][3] = uint8_t(((b[i / 2] >> (4 * (i % 2))) & 15) * 17);
        } else {
          uint8_t a[8] = {b[0], b[1]};
          if (a[0] > a[1]) {
            for (int k = 1; k < 7; ++k) a[k + 1] = uint8_t(((7 - k) * a[0] + k * a[1]) / 7);
          } else {
            for (int k = 1; k < 5; ++k) a[k + 1] = uint8_t(((5 - k) * a[0] + k * a[1]) / 5);
            a[6] = 0;
            a[7] = 255;
          }
          uint64_t bits = 0;
          for (int k = 0; k < 6; ++k) bits |= uint64_t(b[2 + k]) << (8 * k);
          for (int i = 0; i < 16; ++i) px[i][3] = a[(bits >> (3 * i)) & 7];
        }
      }
      for (int i = 0; i < 16; ++i) {
        int x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x < w && y < h) std::memcpy(&out->px[(size_t(y) * size_t(w) + size_t(x)) * 4], px[i], 4);
      }
    }
  return true;
}

bool Source(const granny_texture& t, int imageIndex, int mipIndex, Rgba* out) {
  if (imageIndex < 0 || imageIndex >= t.ImageCount || !t.Images) return false;
  const granny_texture_image& image = t.Images[imageIndex];
  if (mipIndex < 0 || mipIndex >= image.MIPLevelCount || !image.MIPLevels) return false;
  const granny_texture_mip_level& level = image.MIPLevels[mipIndex];
  if (!level.PixelBytes || level.PixelByteCount <= 0) return false;
  int w = t.Width >> mipIndex, h = t.Height >> mipIndex;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  switch (t.Encoding) {
    case GrannyUserTextureEncoding: {
      std::vector<uint8_t> bgra;
      int pw, ph;
      if (!granny::DecodePicture(static_cast<const uint8_t*>(level.PixelBytes), size_t(level.PixelByteCount), &bgra,
                                 &pw, &ph))
        return false;
      return FromLayout(kBGRA8888, bgra.data(), pw * 4, pw, ph, out);
    }
    case GrannyRawTextureEncoding: {
      int bpp = t.Layout.BytesPerPixel;
      int stride = level.Stride > 0 ? level.Stride : w * bpp;
      if (bpp < 1 || stride < w * bpp || int64_t(stride) * (h - 1) + int64_t(w) * bpp > level.PixelByteCount) return false;
      return FromLayout(t.Layout, static_cast<const uint8_t*>(level.PixelBytes), stride, w, h, out);
    }
    case GrannyS3TCTextureEncoding: return FromS3tc(t, level, w, h, out);
    default: return false;
  }
}

}  // namespace

const granny_pixel_layout* const GrannyBGRA8888PixelFormat = &kBGRA8888;
const granny_pixel_layout* const GrannyRGBA8888PixelFormat = &kRGBA8888;

bool GrannyCopyTextureImage(const granny_texture* texture, int imageIndex, int mipIndex,
                            const granny_pixel_layout* layout, int destWidth, int destHeight, int destStride,
                            void* pixels) {
  if (!texture || !layout || !pixels || destWidth <= 0 || destHeight <= 0) return false;
  int bpp = layout->BytesPerPixel;
  if (bpp < 1 || bpp > 4 || destStride < destWidth * bpp) return false;
  Rgba src;
  if (!Source(*texture, imageIndex, mipIndex, &src) || src.width <= 0 || src.height <= 0) return false;
  auto* out = static_cast<uint8_t*>(pixels);
  for (int y = 0; y < destHeight; ++y) {
    int sy = int(int64_t(y) * src.height / destHeight);
    for (int x = 0; x < destWidth; ++x) {
      int sx = int(int64_t(x) * src.width / destWidth);
      const uint8_t* s = &src.px[(size_t(sy) * size_t(src.width) + size_t(sx)) * 4];
      uint32_t word = 0;
      for (int c = 0; c < 4; ++c) {
        int bits = layout->BitsForComponent[c];
        if (bits <= 0) continue;
        uint32_t v = bits >= 8 ? uint32_t(s[c]) << (bits - 8) : uint32_t(s[c]) >> (8 - bits);
        word |= v << layout->ShiftForComponent[c];
      }
      uint8_t* d = out + size_t(y) * size_t(destStride) + size_t(x) * size_t(bpp);
      for (int b = 0; b < bpp; ++b) d[b] = uint8_t(word >> (8 * b));
    }
  }
  return true;
}

granny_texture* GrannyGetMaterialTextureByType(const granny_material* material, int type) {
  if (!material) return nullptr;
  const char* usage = nullptr;
  switch (type) {
    case GrannyDiffuseColorTexture: usage = "Diffuse Color"; break;
    case GrannySelfIlluminationTexture: usage = "Self-Illumination"; break;
    case GrannyBumpHeightTexture: usage = "Bump"; break;
    default: return nullptr;
  }
  for (int i = 0; i < material->MapCount; ++i) {
    const granny_material_map& map = material->Maps[i];
    if (map.Material && granny::EqualNoCase(map.Usage, usage)) return map.Material->Texture;
  }
  return nullptr;
}
