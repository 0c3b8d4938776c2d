// Targa files: colour-mapped (1, 9), true-colour (2, 10) and grey (3, 11), plain or run-length
// encoded (packets may cross rows), any of the four origins.
#include <algorithm>

#include "host/d3dx8/byte_reader.h"
#include "host/d3dx8/image.h"

namespace {

DWORD Expand5(DWORD v) { return (v << 3) | (v >> 2); }

// One stored 15- or 16-bit pixel as A8R8G8B8.
DWORD Pixel16(const BYTE* p, bool withAlpha) {
  const DWORD v = p[0] | (p[1] << 8);
  const DWORD a = withAlpha ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
  return (a << 24) | (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
}

// One stored pixel (true-colour, grey or colour-map entry) as A8R8G8B8.
DWORD ReadPixel(const BYTE* p, int bits, bool grey, bool oneBitAlpha) {
  if (grey) {
    const DWORD l = p[0];
    const DWORD a = bits == 16 ? p[1] : 0xFF;
    return (a << 24) | (l << 16) | (l << 8) | l;
  }
  switch (bits) {
    case 15:
    case 16: return Pixel16(p, oneBitAlpha && bits == 16);
    case 24: return 0xFF000000u | (static_cast<DWORD>(p[2]) << 16) | (p[1] << 8) | p[0];
    default: return (static_cast<DWORD>(p[3]) << 24) | (static_cast<DWORD>(p[2]) << 16) | (p[1] << 8) | p[0];
  }
}

// Turns a span of stored pixels into A8R8G8B8 words; false on a colour-map index past the map.
struct PixelSpan {
  int bits;
  bool grey;
  bool mapped;
  bool oneBitAlpha;
  const std::vector<DWORD>* map;

  bool Convert(const BYTE* p, size_t n, BYTE* dst) const {
    if (mapped) {
      const size_t entries = map->size();
      for (size_t k = 0; k < n; ++k, dst += 4) {
        const size_t index = bits == 8 ? p[k] : (p[2 * k] | (p[2 * k + 1] << 8));
        if (index >= entries) return false;
        StoreArgb(dst, (*map)[index]);
      }
      return true;
    }
    if (!grey && bits == 32) {
      std::memcpy(dst, p, 4 * n);  // stored as B, G, R, A already
      return true;
    }
    if (!grey && bits == 24) {
      for (size_t k = 0; k < n; ++k, p += 3, dst += 4) dst[0] = p[0], dst[1] = p[1], dst[2] = p[2], dst[3] = 0xFF;
      return true;
    }
    const size_t bytes = (bits + 7) / 8;
    for (size_t k = 0; k < n; ++k, p += bytes, dst += 4) StoreArgb(dst, ReadPixel(p, bits, grey, oneBitAlpha));
    return true;
  }
};

// The fewest bytes that can hold `count` pixels: raw, or run packets of 128 pixels each.
size_t SmallestPixelData(size_t count, size_t pixelBytes, bool rle) {
  return rle ? (count + 127) / 128 * (1 + pixelBytes) : count * pixelBytes;
}

}  // namespace

bool DecodeTga(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly) {
  ByteReader in(data, size);
  const BYTE idLength = in.U8();
  const BYTE colorMapType = in.U8();
  const BYTE imageType = in.U8();
  const WORD mapFirst = in.U16();
  const WORD mapLength = in.U16();
  const BYTE mapEntryBits = in.U8();
  in.Skip(4);  // origin
  const WORD width = in.U16();
  const WORD height = in.U16();
  const BYTE bits = in.U8();
  const BYTE descriptor = in.U8();
  if (!in.ok || colorMapType > 1) return false;

  const bool rle = imageType >= 9;
  const int kind = rle ? imageType - 8 : imageType;  // 1 mapped, 2 true-colour, 3 grey
  const bool mapped = kind == 1, grey = kind == 3;
  if (kind < 1 || kind > 3) return false;
  if (mapped && (colorMapType != 1 || (bits != 8 && bits != 16))) return false;
  if (mapped && mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32) return false;
  if (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
  if (grey && bits != 8 && bits != 16) return false;
  if (!ImageSizeAcceptable(width, height)) return false;
  const int alphaBits = descriptor & 15;

  // A header that declares more pixels than the rest of the file can hold is damaged: refused
  // before anything of the declared size is allocated, here or by whoever asked for the size.
  const size_t entryBytes = (mapEntryBits + 7) / 8;
  const size_t pixelStart = 18 + size_t(idLength) + (colorMapType == 1 ? entryBytes * mapLength : 0);
  const size_t bytesPer = (bits + 7) / 8;
  const size_t count = static_cast<size_t>(width) * height;
  if (pixelStart > size || size - pixelStart < SmallestPixelData(count, bytesPer, rle)) return false;

  const int pixelBits = mapped ? mapEntryBits : bits;
  const bool hasAlpha = grey ? bits == 16 : pixelBits == 32 || (pixelBits == 16 && alphaBits == 1);
  out.width = width;
  out.height = height;
  out.fileFormat = D3DXIFF_TGA;
  out.mipLevels = 1;
  out.format = hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  if (headerOnly) return true;

  in.Skip(idLength);
  std::vector<DWORD> map;
  if (colorMapType == 1) {
    if (!mapped) {
      in.Skip(entryBytes * mapLength);  // a map beside true-colour pixels is not used
    } else {
      map.resize(static_cast<size_t>(mapFirst) + mapLength, 0);
      for (size_t i = 0; i < mapLength; ++i) {
        const BYTE* e = in.Take(entryBytes);
        if (!e) return false;
        map[mapFirst + i] = ReadPixel(e, mapEntryBits, false, alphaBits == 1);
      }
    }
  }
  if (!in.ok) return false;

  BYTE* const dst = NewLevel0(out);
  const bool topToBottom = descriptor & 0x20;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  auto row = [&](size_t fileRow) { return dst + (topToBottom ? fileRow : height - 1 - fileRow) * rowBytes; };
  const PixelSpan span{bits, grey, mapped, alphaBits == 1, &map};

  if (!rle) {
    for (size_t r = 0; r < height; ++r) {
      const BYTE* p = in.Take(bytesPer * width);
      if (!p || !span.Convert(p, width, row(r))) return false;
    }
  } else {
    // Packets are cut into pieces at row ends; one running past the picture's end is cut there.
    size_t r = 0, column = 0;
    while (r < height) {
      const BYTE header = in.U8();
      const bool run = header & 0x80;
      size_t n = std::min<size_t>((header & 0x7Fu) + 1u, count - (r * width + column));
      const BYTE* p = in.Take(run ? bytesPer : bytesPer * n);
      if (!p) return false;
      DWORD value = 0;
      if (run && !span.Convert(p, 1, reinterpret_cast<BYTE*>(&value))) return false;
      while (n > 0) {
        const size_t piece = std::min(n, size_t(width) - column);
        BYTE* at = row(r) + column * 4;
        if (run) {
          for (size_t k = 0; k < piece; ++k) std::memcpy(at + 4 * k, &value, 4);
        } else {
          if (!span.Convert(p, piece, at)) return false;
          p += piece * bytesPer;
        }
        n -= piece;
        column += piece;
        if (column == width) column = 0, ++r;
      }
    }
  }
  if (descriptor & 0x10)  // stored right to left
    for (size_t r = 0; r < height; ++r)
      for (BYTE *a = dst + r * rowBytes, *b = a + rowBytes - 4; a < b; a += 4, b -= 4) std::swap_ranges(a, a + 4, b);
  return in.ok;
}
