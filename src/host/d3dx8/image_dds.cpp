// DirectDraw surface files: DXT1 to DXT5 blocks kept as stored, uncompressed RGB, RGBA,
// luminance and alpha pixels with any channel masks expanded to 32 bits; every mip level stored.
#include <algorithm>
#include <bit>

#include "host/d3dx8/byte_reader.h"
#include "host/d3dx8/image.h"

namespace {

constexpr DWORD kDdsdMipMapCount = 0x20000;
constexpr DWORD kDdpfAlphaPixels = 0x1, kDdpfAlpha = 0x2, kDdpfFourCc = 0x4, kDdpfRgb = 0x40,
                kDdpfLuminance = 0x20000;

// Scales the field under the mask to 0..255, rounding to nearest: a 5-bit 16 gives (16 * 255 + 15)
// / 31 = 132, and a full field always gives 255. An absent channel gives 0, which also keeps the
// division away from a zero max.
BYTE Expand(DWORD px, DWORD mask) {
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const DWORD max = mask >> shift;
  return static_cast<BYTE>(((((px & mask) >> shift) * 255u) + max / 2) / max);
}

}  // namespace

// Compressed sizes round up to whole blocks, so a 5 x 5 level takes 2 x 2 blocks and a 1 x 1 level
// still takes one.
size_t ImageLevelSize(D3DFORMAT format, UINT width, UINT height) {
  if (D3dFormatIsCompressed(format)) {
    const size_t blocks = static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format == D3DFMT_DXT1 ? 8 : 16);
  }
  return static_cast<size_t>(width) * height * D3dFormatBytesPerPixel(format);
}

bool DecodeDds(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly) {
  ByteReader in(data, size);
  if (in.U32() != 0x20534444u || in.U32() != 124) return false;  // "DDS ", header size
  const DWORD flags = in.U32();
  const DWORD height = in.U32();
  const DWORD width = in.U32();
  in.Skip(8);  // pitch or linear size, depth
  const DWORD mipCount = in.U32();
  // Lands on offset 76, where the pixel format structure begins.
  in.Skip(44);
  if (in.U32() != 32) return false;  // pixel format size
  const DWORD pfFlags = in.U32();
  const DWORD fourCc = in.U32();
  const DWORD bitCount = in.U32();
  DWORD masks[4];
  for (DWORD& m : masks) m = in.U32();
  // Pixels start after the 4 signature bytes and the 124-byte header; the capability fields in
  // between are not looked at.
  in.Seek(128);
  if (!in.ok || !ImageSizeAcceptable(width, height)) return false;

  bool compressed = false;
  if (pfFlags & kDdpfFourCc) {
    switch (fourCc) {
      // The D3DFMT_DXT values are the four-character codes themselves, so the code doubles as the
      // format.
      case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        out.format = static_cast<D3DFORMAT>(fourCc);
        compressed = true;
        break;
      default:
        return false;
    }
  } else if (pfFlags & (kDdpfRgb | kDdpfLuminance | kDdpfAlpha)) {
    // Whole bytes only, which keeps bytesPer between 1 and 4 and so never zero where it divides
    // below.
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    // Without an alpha flag the fourth mask means nothing; cleared, it makes the picture opaque
    // X8R8G8B8.
    if (!(pfFlags & (kDdpfAlphaPixels | kDdpfAlpha))) masks[3] = 0;
    if (!masks[0] && !masks[1] && !masks[2] && !masks[3]) return false;
    out.format = masks[3] ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  } else {
    return false;
  }

  // Levels down to 1 x 1 at most; a count of 0 or no count flag means one.
  UINT maxLevels = 1;
  while ((width >> maxLevels) || (height >> maxLevels)) ++maxLevels;
  UINT levels = (flags & kDdsdMipMapCount) && mipCount > 0 ? mipCount : 1;
  // A 256 x 64 picture has at most 9 levels, whatever the header claims.
  if (levels > maxLevels) levels = maxLevels;
  out.width = width;
  out.height = height;
  out.fileFormat = D3DXIFF_DDS;
  out.mipLevels = levels;
  if (headerOnly) return true;

  out.levels.assign(levels, {});
  const size_t bytesPer = bitCount / 8;
  for (UINT level = 0; level < levels; ++level) {
    // The shorter side reaches 0 first: level 7 of 256 x 64 is 2 x 1.
    const UINT w = std::max<UINT>(1, width >> level), h = std::max<UINT>(1, height >> level);
    ImageBytes& dst = out.levels[level];
    if (compressed) {
      const BYTE* src = in.Take(ImageLevelSize(out.format, w, h));
      if (!src) return false;
      dst.assign(src, src + ImageLevelSize(out.format, w, h));
      continue;
    }
    const size_t count = static_cast<size_t>(w) * h;
    // Dividing avoids an overflowing product, and passing this test means the Take below has
    // enough bytes.
    if (in.Left() / bytesPer < count) return false;
    const BYTE* src = in.Take(count * bytesPer);
    dst.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      DWORD px = 0;
      // Little-endian: bytes 00 7C become 0x7C00.
      for (size_t b = 0; b < bytesPer; ++b) px |= static_cast<DWORD>(src[i * bytesPer + b]) << (8 * b);
      BYTE r = Expand(px, masks[0]), g = Expand(px, masks[1]), bl = Expand(px, masks[2]);
      // Luminance sits under the red mask alone and is copied to the other two channels.
      if (pfFlags & kDdpfLuminance) g = bl = r;
      const BYTE a = masks[3] ? Expand(px, masks[3]) : 0xFF;
      StoreArgb(dst.data() + 4 * i, (static_cast<DWORD>(a) << 24) | (r << 16) | (g << 8) | bl);
    }
  }
  return true;
}
