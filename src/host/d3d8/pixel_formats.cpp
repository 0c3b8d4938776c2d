/*
 * Describes surface formats in two ways: as the GL formats used to upload them, and as byte sizes
 * and rows for walking their memory. It also unpacks uncompressed pixels into 32-bit ARGB. The
 * functions keep no state, and the size helpers treat a compressed format as rows of 4 x 4 blocks.
 */
#include "host/d3d8/pixel_formats.h"

#include <cstring>

#include "host/d3d8/gl.h"

// On an unsupported format `out` is left untouched; it may be null when only the answer matters.
// Compressed entries have no upload format or type, since their blocks are passed to GL as they
// are.
bool GlFormatOf(D3DFORMAT format, GlFormat* out) {
  GlFormat f;
  switch (format) {
    case D3DFMT_A8R8G8B8: f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false}; break;
    case D3DFMT_X8R8G8B8: f = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, false}; break;
    case D3DFMT_R5G6B5: f = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false}; break;
    // The _REV types put the first component in the lowest bits, so BGRA order places blue at bit
    // 0 and the alpha or unused bit at bit 15, as D3D packs them.
    case D3DFMT_X1R5G5B5: f = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; break;
    case D3DFMT_A1R5G5B5: f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; break;
    case D3DFMT_A4R4G4B4: f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}; break;
    case D3DFMT_X4R4G4B4: f = {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}; break;
    case D3DFMT_A8: f = {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, false}; break;
    case D3DFMT_L8: f = {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, false}; break;
    case D3DFMT_A8L8: f = {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false}; break;
    case D3DFMT_DXT1: f = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true}; break;
    // The premultiplied variants are stored alike; the picture data decides what alpha means.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: f = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true}; break;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: f = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true}; break;
    default: return false;
  }
  if (out != nullptr) *out = f;
  return true;
}

// Meaningful for compressed formats only: anything other than DXT1 gets 16.
UINT BlockBytes(D3DFORMAT format) { return format == D3DFMT_DXT1 ? 8 : 16; }

// A partly filled block still takes a whole one: a DXT1 level 10 pixels wide has (10 + 3) / 4 = 3
// blocks, a pitch of 24 bytes.
UINT LevelPitch(D3DFORMAT format, UINT width) {
  if (D3dFormatIsCompressed(format)) return ((width + 3) / 4) * BlockBytes(format);
  return width * D3dFormatBytesPerPixel(format);
}

UINT LevelRows(D3DFORMAT format, UINT height) {
  return D3dFormatIsCompressed(format) ? (height + 3) / 4 : height;
}

namespace {
std::uint32_t Expand(unsigned value, unsigned bits) {
  // Replicates the high bits into the low ones, so full scale stays full scale.
  unsigned v = value << (8 - bits);
  // For 5 bits, 0x10 is shifted to 0x80 and gains 0x80 >> 5 = 4, giving 0x84; 0x1F gives 0xF8 | 7
  // = 0xFF.
  return (v | (v >> bits)) & 0xFF;
}
std::uint16_t Read16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

// Alpha starts at 0xFF, so formats without it come out opaque, and colour starts at 0, so A8 comes
// out black. The format is examined per pixel, hence a count of 0 returns true for any format.
bool PixelsToArgb(D3DFORMAT format, const BYTE* in, UINT count, std::uint32_t* out) {
  for (UINT i = 0; i < count; ++i) {
    std::uint32_t a = 0xFF, r = 0, g = 0, b = 0;
    switch (format) {
      case D3DFMT_A8R8G8B8:
      case D3DFMT_X8R8G8B8: {
        std::uint32_t v;
        std::memcpy(&v, in + 4 * i, 4);
        out[i] = format == D3DFMT_X8R8G8B8 ? (v | 0xFF000000u) : v;
        // Already in the output layout, so this skips the packing at the end of the loop.
        continue;
      }
      case D3DFMT_R5G6B5: {
        unsigned v = Read16(in + 2 * i);
        r = Expand(v >> 11, 5); g = Expand((v >> 5) & 0x3F, 6); b = Expand(v & 0x1F, 5);
        break;
      }
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5: {
        unsigned v = Read16(in + 2 * i);
        r = Expand((v >> 10) & 0x1F, 5); g = Expand((v >> 5) & 0x1F, 5); b = Expand(v & 0x1F, 5);
        if (format == D3DFMT_A1R5G5B5) a = (v & 0x8000) ? 0xFF : 0;
        break;
      }
      case D3DFMT_A4R4G4B4:
      case D3DFMT_X4R4G4B4: {
        unsigned v = Read16(in + 2 * i);
        r = Expand((v >> 8) & 0xF, 4); g = Expand((v >> 4) & 0xF, 4); b = Expand(v & 0xF, 4);
        if (format == D3DFMT_A4R4G4B4) a = Expand(v >> 12, 4);
        break;
      }
      case D3DFMT_A8: a = in[i]; break;
      case D3DFMT_L8: r = g = b = in[i]; break;
      case D3DFMT_A8L8: r = g = b = in[2 * i]; a = in[2 * i + 1]; break;
      default: return false;
    }
    out[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  return true;
}
