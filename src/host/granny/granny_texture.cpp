// Texture copies: stored pictures decoded, raw pixels converted between layouts, S3TC blocks
// expanded (by the image library's decoders), each scaled (nearest pixel) to the size asked for.
#include <cstring>
#include <vector>

#include "host/d3dx8/dxt.h"
#include "host/granny/granny_file.h"
#include "host/granny/granny_image.h"
#include "host/granny/granny_math.h"

namespace {

constexpr int kMaxSide = 8192;  // as the image library's limit

// Components are indexed R, G, B, A, and shifts count from the low bit of a word whose first byte
// is lowest. Red at shift 16 is therefore the third byte, giving B, G, R, A in memory.
const granny_pixel_layout kBGRA8888 = {4, {16, 8, 0, 24}, {8, 8, 8, 8}};
const granny_pixel_layout kRGBA8888 = {4, {0, 8, 16, 24}, {8, 8, 8, 8}};

// 8-bit R, G, B, A pixels, row by row.
struct Rgba {
  // Rows have no padding: pixel (x, y) starts at px[(y * width + x) * 4].
  int width = 0, height = 0;
  std::vector<uint8_t> px;
};

// Scales a component of the given bit width to 0..255. A component with no bits reads as 255, so a
// layout without alpha comes out opaque. Wider ones keep their top eight bits; narrower ones are
// scaled with rounding, so 5-bit 16 gives (16 * 255 + 15) / 31 = 132 and 31 gives 255.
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
      // Assembled byte by byte, low byte first, so the result does not depend on the machine's
      // byte order or alignment.
      for (int b = 0; b < layout.BytesPerPixel; ++b) word |= uint32_t(p[b]) << (8 * b);
      uint8_t* d = &out->px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      for (int c = 0; c < 4; ++c) {
        int bits = layout.BitsForComponent[c];
        int shift = layout.ShiftForComponent[c];
        // Keeps every component inside the 32-bit word. Zero bits at shift 32 passes, which is why
        // the extraction below does not shift at all when bits is 0.
        if (bits < 0 || bits > 32 || shift < 0 || shift + bits > 32) return false;
        // Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own.
        uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        d[c] = uint8_t(Expand(bits ? (word >> shift) & mask : 0, bits));
      }
    }
  return true;
}

bool FromS3tc(const granny_texture& t, const granny_texture_mip_level& level, int w, int h, Rgba* out) {
  // SubFormat indexes the table below, whose first two entries both decode as DXT1.
  if (t.SubFormat < 0 || t.SubFormat > GrannyS3TCBGRA8888InterpolatedAlpha) return false;
  const D3DFORMAT formats[] = {D3DFMT_DXT1, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5};
  D3DFORMAT format = formats[t.SubFormat];
  int blockBytes = int(DxtBlockBytes(format));
  // Rounded up, as a partly covered block is stored whole: 10 pixels take 3 blocks, and a 1 x 1
  // level still takes one.
  int bw = (w + 3) / 4, bh = (h + 3) / 4;
  // Checked in 64 bits before any block is read, so the loops below stay inside the level's bytes.
  if (int64_t(level.PixelByteCount) < int64_t(bw) * bh * blockBytes) return false;
  out->width = w;
  out->height = h;
  out->px.assign(size_t(w) * size_t(h) * 4, 0);
  auto* data = static_cast<const uint8_t*>(level.PixelBytes);
  for (int by = 0; by < bh; ++by)
    for (int bx = 0; bx < bw; ++bx) {
      const uint8_t* b = data + size_t(by * bw + bx) * size_t(blockBytes);
      DWORD argb[16];
      DecodeDxtBlock(format, b, argb);
      uint8_t px[16][4];
      for (int i = 0; i < 16; ++i) {
        // The decoder's pixels carry alpha in the top byte, then red, green and blue; they are
        // reordered to R, G, B, A.
        px[i][0] = uint8_t(argb[i] >> 16);
        px[i][1] = uint8_t(argb[i] >> 8);
        px[i][2] = uint8_t(argb[i]);
        px[i][3] = uint8_t(argb[i] >> 24);
      }
      for (int i = 0; i < 16; ++i) {
        int x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Blocks at the right and bottom edges can reach past the picture. At width 10 the third
        // block covers x 8 to 11, and 10 and 11 are dropped.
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
  // The bound on mipIndex keeps the shifts below within the width of an int.
  if (t.Width <= 0 || t.Height <= 0 || t.Width > kMaxSide || t.Height > kMaxSide || mipIndex > 30) return false;
  // Each level halves the size but never goes below 1: a 256 x 64 texture at level 7 is 2 x 1.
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
      // The decoded picture's own size is used rather than w and h; the caller scales from
      // whatever size out reports.
      return FromLayout(kBGRA8888, bgra.data(), pw * 4, pw, ph, out);
    }
    case GrannyRawTextureEncoding: {
      int bpp = t.Layout.BytesPerPixel;
      int stride = level.Stride > 0 ? level.Stride : w * bpp;
      // The last row needs only its pixels, not a full stride: 3 pixels of 4 bytes, stride 16 and
      // 2 rows need 16 + 12 = 28 bytes.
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
  // Rows may be padded but must not overlap, so a stride shorter than a row, or a negative one, is
  // refused.
  if (bpp < 1 || bpp > 4 || destStride < destWidth * bpp) return false;
  Rgba src;
  if (!Source(*texture, imageIndex, mipIndex, &src) || src.width <= 0 || src.height <= 0) return false;
  auto* out = static_cast<uint8_t*>(pixels);
  for (int y = 0; y < destHeight; ++y) {
    // Rounds down, so sy stays below src.height. Shrinking 4 rows to 2 takes rows 0 and 2; growing
    // 2 to 4 takes 0, 0, 1, 1.
    int sy = int(int64_t(y) * src.height / destHeight);
    for (int x = 0; x < destWidth; ++x) {
      int sx = int(int64_t(x) * src.width / destWidth);
      const uint8_t* s = &src.px[(size_t(sy) * size_t(src.width) + size_t(sx)) * 4];
      uint32_t word = 0;
      for (int c = 0; c < 4; ++c) {
        int bits = layout->BitsForComponent[c];
        if (bits <= 0) continue;
        // Narrow components keep their top bits, so 132 in 5 bits is 132 >> 3 = 16, the value
        // Expand turns into 132. Wider ones get zero low bits: 255 in 10 bits is 1020.
        uint32_t v = bits >= 8 ? uint32_t(s[c]) << (bits - 8) : uint32_t(s[c]) >> (8 - bits);
        word |= v << layout->ShiftForComponent[c];
      }
      uint8_t* d = out + size_t(y) * size_t(destStride) + size_t(x) * size_t(bpp);
      // Low byte first, mirroring the read in FromLayout. Padding bytes after each row are left as
      // they were.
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
    // The first map with a material and a matching usage decides the result; maps without a
    // material are passed over.
    if (map.Material && granny::EqualNoCase(map.Usage, usage)) return map.Material->Texture;
  }
  return nullptr;
}
