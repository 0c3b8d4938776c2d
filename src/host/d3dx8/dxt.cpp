/*
 * Expands one compressed block into 16 pixels. DecodeColour builds a four-entry palette from two
 * 16-bit endpoints and looks up a 2-bit index per pixel; for formats other than DXT1,
 * DecodeDxtBlock then replaces the alpha from the block's first 8 bytes.
 */
#include "host/d3dx8/dxt.h"

namespace {

DWORD Rgb565ToArgb(DWORD c) {
  const DWORD r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  // High bits are repeated in the low ones so that full scale stays full: 31 becomes 248 | 7 =
  // 255.
  return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// The weights must add up to div, or a channel could spill into the next.
DWORD Mix(DWORD a, DWORD b, unsigned wa, unsigned wb, unsigned div) {
  DWORD r = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const DWORD ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    r |= ((ca * wa + cb * wb) / div) << shift;
  }
  return r | 0xFF000000u;
}

void DecodeColour(const BYTE* b, bool dxt1, DWORD out[16]) {
  const DWORD c0 = b[0] | (b[1] << 8), c1 = b[2] | (b[3] << 8);
  DWORD palette[4];
  palette[0] = Rgb565ToArgb(c0);
  palette[1] = Rgb565ToArgb(c1);
  // In DXT1 the order of the endpoints selects the mode; other formats use four colours
  // regardless.
  if (c0 > c1 || !dxt1) {
    palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
    palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
  } else {
    palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
    palette[3] = 0;  // transparent black
  }
  const DWORD bits = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<DWORD>(b[7]) << 24);
  for (int i = 0; i < 16; ++i) out[i] = palette[(bits >> (2 * i)) & 3];
}

}  // namespace

void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, DWORD out[16]) {
  if (format == D3DFMT_DXT1) {
    DecodeColour(block, true, out);
    return;
  }
  DecodeColour(block + 8, false, out);
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    for (int i = 0; i < 16; ++i) {
      // The low nibble comes first, and 15 * 17 = 255.
      const DWORD a = (block[i / 2] >> ((i & 1) * 4)) & 15;
      out[i] = (out[i] & 0xFFFFFF) | ((a * 17) << 24);
    }
    return;
  }
  const DWORD a0 = block[0], a1 = block[1];
  DWORD alpha[8] = {a0, a1};
  if (a0 > a1) {
    // With a0 = 255 and a1 = 0, alpha[2] is 6 * 255 / 7 = 218.
    for (int i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    alpha[6] = 0;
    alpha[7] = 255;
  }
  unsigned long long bits = 0;
  // The 3-bit indices cross byte boundaries, so all 48 bits are joined first.
  for (int i = 0; i < 6; ++i) bits |= static_cast<unsigned long long>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0xFFFFFF) | (alpha[(bits >> (3 * i)) & 7] << 24);
}
