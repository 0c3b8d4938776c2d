// Targa files: colour-mapped (1, 9), true-colour (2, 10) and grey (3, 11), plain or run-length
// encoded (packets may cross rows), any of the four origins.
#include "host/d3dx8/byte_reader.h"
#include "host/d3dx8/image.h"

namespace {

DWORD Expand5(DWORD v) { return (v << 3) | (v >> 2); }

// One stored pixel (true-colour, grey or colour-map entry) as A8R8G8B8.
DWORD ReadPixel(const BYTE* p, int bits, bool grey, bool oneBitAlpha) {
  if (grey) {
    const DWORD l = p[0];
    const DWORD a = bits == 16 ? p[1] : 0xFF;
    return (a << 24) | (l << 16) | (l << 8) | l;
  }
  switch (bits) {
    case 15:
    case 16: {
      const DWORD v = p[0] | (p[1] << 8);
      const DWORD a = oneBitAlpha && bits == 16 ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
      return (a << 24) | (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
    }
    case 24:
      return 0xFF000000u | (static_cast<DWORD>(p[2]) << 16) | (p[1] << 8) | p[0];
    default:
      return (static_cast<DWORD>(p[3]) << 24) | (static_cast<DWORD>(p[2]) << 16) | (p[1] << 8) | p[0];
  }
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

  const int pixelBits = mapped ? mapEntryBits : bits;
  const bool hasAlpha = grey ? bits == 16 : pixelBits == 32 || (pixelBits == 16 && alphaBits == 1);
  out.width = width;
  out.height = height;
  out.fileFormat = D3DXIFF_TGA;
  out.mipLevels = 1;
  out.format = hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  if (headerOnly) return in.ok;

  in.Skip(idLength);
  std::vector<DWORD> map;
  if (colorMapType == 1) {
    const size_t entryBytes = (mapEntryBits + 7) / 8;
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

  const size_t bytesPer = (bits + 7) / 8;
  const size_t count = static_cast<size_t>(width) * height;
  out.levels.assign(1, std::vector<BYTE>(count * 4));
  BYTE* dst = out.levels[0].data();
  const bool rightToLeft = descriptor & 0x10;
  const bool topToBottom = descriptor & 0x20;
  auto put = [&](size_t i, const BYTE* p) -> bool {
    DWORD argb;
    if (mapped) {
      const size_t index = bits == 8 ? p[0] : (p[0] | (p[1] << 8));
      if (index >= map.size()) return false;
      argb = map[index];
    } else {
      argb = ReadPixel(p, bits, grey, alphaBits == 1);
    }
    const size_t fileRow = i / width, fileCol = i % width;
    const size_t y = topToBottom ? fileRow : height - 1 - fileRow;
    const size_t x = rightToLeft ? width - 1 - fileCol : fileCol;
    StoreArgb(dst + (y * width + x) * 4, argb);
    return true;
  };

  size_t i = 0;
  while (i < count) {
    size_t n = 1;
    bool run = false;
    if (rle) {
      const BYTE header = in.U8();
      run = header & 0x80;
      n = (header & 0x7F) + 1u;
      if (n > count - i) n = count - i;  // a packet running past the picture's end is cut
    } else {
      n = count;
    }
    if (run) {
      const BYTE* p = in.Take(bytesPer);
      if (!p) return false;
      for (size_t k = 0; k < n; ++k)
        if (!put(i++, p)) return false;
    } else {
      const BYTE* p = in.Take(bytesPer * n);
      if (!p) return false;
      for (size_t k = 0; k < n; ++k)
        if (!put(i++, p + k * bytesPer)) return false;
    }
  }
  return in.ok;
}
