// Windows bitmaps: core and info headers (versions 1 to 5), 1/4/8-bit palettes, 16/24/32-bit
// pixels with default or explicit channel masks, bottom-up or top-down rows, and run-length
// encoded 4- and 8-bit bitmaps.
#include <bit>
#include <cstdint>

#include "host/d3dx8/byte_reader.h"
#include "host/d3dx8/image.h"

namespace {

constexpr DWORD kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Expands the masked field of a pixel to 8 bits.
struct Channel {
  DWORD mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Channel(DWORD m = 0) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    bits = std::countr_one(m >> shift);
    if (bits > 8) {  // keep the top 8 bits of wide fields
      shift += bits - 8;
      bits = 8;
    }
  }
  BYTE Get(DWORD px) const {
    if (!mask) return 0;
    DWORD v = (px >> shift) & ((1u << bits) - 1);
    // Replicate the high bits into the low ones: 5-bit 31 becomes 255.
    DWORD r = 0;
    for (int filled = 0; filled < 8; filled += bits) r = (r << bits) | v;
    return static_cast<BYTE>(r >> (((8 + bits - 1) / bits) * bits - 8));
  }
};

// Run-length pixels (bottom row first): a count and an index (two alternating nibbles for
// 4-bit), or an escape: 0 ends the row, 1 the bitmap, 2 moves by (dx, dy), n >= 3 gives n literal
// indices padded to a 16-bit boundary. Pixels never written take palette entry 0. Running out of
// data before every row was reached means a damaged file.
bool DecodeRle(const BYTE* data, size_t size, int bpp, const DWORD* palette, DecodedImage& out) {
  BYTE* dst = NewLevel0(out);
  for (size_t i = 0; i < static_cast<size_t>(out.width) * out.height; ++i) StoreArgb(dst + 4 * i, palette[0]);
  ByteReader in(data, size);
  UINT x = 0, row = 0;  // row counts from the bottom
  auto put = [&](unsigned index) {
    if (x < out.width && row < out.height)
      StoreArgb(dst + (static_cast<size_t>(out.height - 1 - row) * out.width + x) * 4, palette[index & 0xFF]);
    ++x;
  };
  while (row < out.height) {
    const BYTE count = in.U8();
    const BYTE value = in.U8();
    if (!in.ok) return false;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) put(bpp == 8 ? value : (i % 2 ? value & 15 : value >> 4));
      continue;
    }
    switch (value) {
      case 0:
        x = 0;
        ++row;
        break;
      case 1:
        return true;
      case 2: {
        const BYTE dx = in.U8(), dy = in.U8();
        if (!in.ok) return false;
        x += dx;
        row += dy;
        break;
      }
      default: {
        const size_t bytes = bpp == 8 ? value : (value + 1u) / 2;
        const BYTE* literal = in.Take(bytes + (bytes & 1));
        if (!literal) return false;
        for (unsigned i = 0; i < value; ++i)
          put(bpp == 8 ? literal[i] : (i % 2 ? literal[i / 2] & 15 : literal[i / 2] >> 4));
        break;
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeBmp(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly) {
  ByteReader in(data, size);
  if (in.U8() != 'B' || in.U8() != 'M') return false;
  in.Skip(8);
  const DWORD pixelOffset = in.U32();
  const DWORD headerSize = in.U32();
  if (!in.ok) return false;

  LONG width, height;
  WORD bpp;
  DWORD compression = kBiRgb, colorsUsed = 0;
  DWORD masks[4] = {};
  size_t paletteEntrySize = 4;
  if (headerSize == 12) {
    width = in.U16();
    height = static_cast<SHORT>(in.U16());
    in.Skip(2);
    bpp = in.U16();
    paletteEntrySize = 3;
  } else if (headerSize >= 40 && headerSize <= 124) {
    width = static_cast<LONG>(in.U32());
    height = static_cast<LONG>(in.U32());
    in.Skip(2);
    bpp = in.U16();
    compression = in.U32();
    in.Skip(12);
    colorsUsed = in.U32();
    in.Skip(4);
    const int headerMasks = headerSize >= 56 ? 4 : headerSize >= 52 ? 3 : 0;
    for (int i = 0; i < headerMasks; ++i) masks[i] = in.U32();
    in.Seek(14 + headerSize);
    if (headerSize == 40 && (compression == kBiBitfields || compression == kBiAlphaBitfields)) {
      const int n = compression == kBiAlphaBitfields ? 4 : 3;
      for (int i = 0; i < n; ++i) masks[i] = in.U32();
    }
  } else {
    return false;
  }
  if (!in.ok) return false;

  if (height == INT32_MIN) return false;
  const bool topDown = height < 0;
  const LONG absHeight = topDown ? -height : height;
  if (width <= 0 || absHeight <= 0 || !ImageSizeAcceptable(static_cast<UINT>(width), static_cast<UINT>(absHeight)))
    return false;
  const bool masked = compression == kBiBitfields || compression == kBiAlphaBitfields;
  const bool rle = (compression == kBiRle8 && bpp == 8) || (compression == kBiRle4 && bpp == 4);
  if (compression != kBiRgb && !masked && !rle) return false;
  if (rle && topDown) return false;  // run-length bitmaps are always stored bottom-up
  switch (bpp) {
    case 1: case 4: case 8:
      if (masked) return false;
      break;
    case 16:
      if (!masked) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
      break;
    case 24:
      if (masked) return false;
      masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF, masks[3] = 0;
      break;
    case 32:
      // Plain 32-bit rows carry an unused fourth byte.
      if (!masked) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF, masks[3] = 0;
      break;
    default:
      return false;
  }
  if (bpp > 8 && !masks[0] && !masks[1] && !masks[2]) return false;

  out.width = static_cast<UINT>(width);
  out.height = static_cast<UINT>(absHeight);
  out.fileFormat = D3DXIFF_BMP;
  out.mipLevels = 1;
  out.format = bpp > 8 && masks[3] ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  if (headerOnly) return true;

  DWORD palette[256] = {};
  if (bpp <= 8) {
    const DWORD maxColors = 1u << bpp;
    const DWORD count = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
    for (DWORD i = 0; i < count; ++i) {
      const BYTE* e = in.Take(paletteEntrySize);
      if (!e) return false;
      palette[i] = 0xFF000000u | (static_cast<DWORD>(e[2]) << 16) | (static_cast<DWORD>(e[1]) << 8) | e[0];
    }
  }
  const Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);

  if (rle) {
    if (pixelOffset > size) return false;
    return DecodeRle(data + pixelOffset, size - pixelOffset, bpp, palette, out);
  }

  const size_t rowBytes = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  if (pixelOffset > size || rowBytes * out.height > size - pixelOffset) return false;
  BYTE* dst = NewLevel0(out);
  // Bytes B, G, R (and A or an unused byte) in their usual places are copied without masking.
  const bool byteChannels = (bpp == 24 || bpp == 32) && masks[0] == 0xFF0000 && masks[1] == 0x00FF00 &&
                            masks[2] == 0x0000FF && (masks[3] == 0 || masks[3] == 0xFF000000u);
  for (UINT y = 0; y < out.height; ++y) {
    const BYTE* row = data + pixelOffset + rowBytes * (topDown ? y : out.height - 1 - y);
    BYTE* d = dst + static_cast<size_t>(y) * out.width * 4;
    if (byteChannels && bpp == 32 && masks[3]) {
      std::memcpy(d, row, static_cast<size_t>(out.width) * 4);
      continue;
    }
    if (byteChannels) {
      const size_t step = bpp / 8;
      for (UINT x = 0; x < out.width; ++x, row += step, d += 4) d[0] = row[0], d[1] = row[1], d[2] = row[2], d[3] = 0xFF;
      continue;
    }
    for (UINT x = 0; x < out.width; ++x) {
      DWORD px;
      switch (bpp) {
        case 1: StoreArgb(d + 4 * x, palette[(row[x >> 3] >> (7 - (x & 7))) & 1]); continue;
        case 4: StoreArgb(d + 4 * x, palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]); continue;
        case 8: StoreArgb(d + 4 * x, palette[row[x]]); continue;
        case 16: px = row[2 * x] | (row[2 * x + 1] << 8); break;
        case 24: px = row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<DWORD>(row[3 * x + 2]) << 16); break;
        default:
          px = row[4 * x] | (row[4 * x + 1] << 8) | (static_cast<DWORD>(row[4 * x + 2]) << 16) |
               (static_cast<DWORD>(row[4 * x + 3]) << 24);
          break;
      }
      const DWORD alpha = a.mask ? a.Get(px) : 0xFF;
      StoreArgb(d + 4 * x, (alpha << 24) | (static_cast<DWORD>(r.Get(px)) << 16) |
                               (static_cast<DWORD>(g.Get(px)) << 8) | b.Get(px));
    }
  }
  return true;
}
