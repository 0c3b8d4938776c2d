/*
 * Converts rows of pixels between packed surface formats and 32-bit words with alpha in the top
 * byte, and scales whole pictures made of such words. The general row paths look the format up in
 * one table of bit positions, so reading and writing share a single description of each layout,
 * while the plain 32-bit formats branch off before that lookup. Scaling works on words only, so a
 * caller reads its rows first, resamples, and writes the result back. No state is kept between
 * calls, and the caller supplies row buffers big enough for the count it passes.
 */
#include "host/d3dx8/pixel_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/d3dx8/d3dx8_tex.h"
#include "host/d3dx8/image.h"

namespace {

// An n-bit channel value widened to 8 bits, and an 8-bit value narrowed to n bits with rounding.
DWORD Widen(DWORD v, int bits) {
  const DWORD max = (1u << bits) - 1;
  // Adding half of max rounds to the nearest value. With 5 bits, 16 gives (4080 + 15) / 31 = 132,
  // and Narrow takes 132 back to (4092 + 127) / 255 = 16. bits must not be 0, as max would then be
  // a zero divisor.
  return (v * 255 + max / 2) / max;
}
DWORD Narrow(DWORD v, int bits) {
  const DWORD max = (1u << bits) - 1;
  return (v * max + 127) / 255;
}

// Shifts count from bit 0 of the pixel after its bytes are joined lowest first. A channel with 0
// bits is absent, and a luminance format keeps its grey value in the red fields.
struct Layout {
  D3DFORMAT format;
  UINT bytes;
  int aBits, aShift, rBits, rShift, gBits, gShift, bBits, bShift;
  bool luminance;
};

// Bits of alpha, red, green and blue and where they sit; a format with no alpha reads opaque.
constexpr Layout kLayouts[] = {
    {D3DFMT_A8R8G8B8, 4, 8, 24, 8, 16, 8, 8, 8, 0, false},
    {D3DFMT_X8R8G8B8, 4, 0, 0, 8, 16, 8, 8, 8, 0, false},
    {D3DFMT_R8G8B8, 3, 0, 0, 8, 16, 8, 8, 8, 0, false},
    {D3DFMT_R5G6B5, 2, 0, 0, 5, 11, 6, 5, 5, 0, false},
    {D3DFMT_X1R5G5B5, 2, 0, 0, 5, 10, 5, 5, 5, 0, false},
    {D3DFMT_A1R5G5B5, 2, 1, 15, 5, 10, 5, 5, 5, 0, false},
    {D3DFMT_A4R4G4B4, 2, 4, 12, 4, 8, 4, 4, 4, 0, false},
    {D3DFMT_X4R4G4B4, 2, 0, 0, 4, 8, 4, 4, 4, 0, false},
    {D3DFMT_R3G3B2, 1, 0, 0, 3, 5, 3, 2, 2, 0, false},
    {D3DFMT_A8R3G3B2, 2, 8, 8, 3, 5, 3, 2, 2, 0, false},
    {D3DFMT_A8, 1, 8, 0, 0, 0, 0, 0, 0, 0, false},
    {D3DFMT_L8, 1, 0, 0, 8, 0, 0, 0, 0, 0, true},
    {D3DFMT_A8L8, 2, 8, 8, 8, 0, 0, 0, 0, 0, true},
};

const Layout* Find(D3DFORMAT format) {
  for (const Layout& l : kLayouts)
    if (l.format == format) return &l;
  return nullptr;
}

// The test on bits keeps Widen from dividing by zero and makes an absent colour channel read as 0,
// so an A8 pixel reads as black with its own alpha.
DWORD Field(DWORD px, int bits, int shift) { return bits ? Widen((px >> shift) & ((1u << bits) - 1), bits) : 0; }

}  // namespace

bool CanConvertPixels(D3DFORMAT format) { return Find(format) != nullptr; }

// The 32-bit formats the pictures and tiles use, without the general path's per-channel work
// (8-bit channels widen and narrow to themselves; X formats read and write their unused byte
// as 0xFF).
bool ReadArgbRow(D3DFORMAT format, const BYTE* in, UINT count, DWORD* out) {
  if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
    std::memcpy(out, in, size_t(count) * 4);
    if (format == D3DFMT_X8R8G8B8)
      for (UINT i = 0; i < count; ++i) out[i] |= 0xFF000000u;
    return true;
  }
  const Layout* l = Find(format);
  // Nothing is written to out for a format outside the table, so a caller that does not look at
  // the result has to ask CanConvertPixels first.
  if (!l) return false;
  for (UINT i = 0; i < count; ++i, in += l->bytes) {
    DWORD px = 0;
    // Joining single bytes works for every pixel size in the table and at any alignment. The
    // R5G6B5 bytes 00 F8 become 0xF800, whose red field of 31 widens to 255, giving the word
    // 0xFFFF0000.
    for (UINT b = 0; b < l->bytes; ++b) px |= static_cast<DWORD>(in[b]) << (8 * b);
    const DWORD a = l->aBits ? Field(px, l->aBits, l->aShift) : 0xFF;
    DWORD r = Field(px, l->rBits, l->rShift), g, b;
    if (l->luminance) {
      g = b = r;
    } else {
      g = Field(px, l->gBits, l->gShift);
      b = Field(px, l->bBits, l->bShift);
    }
    out[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  return true;
}

bool WriteArgbRow(D3DFORMAT format, const DWORD* in, UINT count, BYTE* out) {
  if (format == D3DFMT_A8R8G8B8) {
    std::memcpy(out, in, size_t(count) * 4);
    return true;
  }
  if (format == D3DFMT_X8R8G8B8) {
    for (UINT i = 0; i < count; ++i, out += 4) {
      const DWORD px = in[i] | 0xFF000000u;
      std::memcpy(out, &px, 4);
    }
    return true;
  }
  const Layout* l = Find(format);
  if (!l) return false;
  for (UINT i = 0; i < count; ++i, out += l->bytes) {
    const DWORD a = in[i] >> 24, r = (in[i] >> 16) & 0xFF, g = (in[i] >> 8) & 0xFF, b = in[i] & 0xFF;
    DWORD px = 0;
    if (l->aBits) px |= Narrow(a, l->aBits) << l->aShift;
    // The weights add up to 1000 and the 500 rounds, so a grey pixel keeps its value: 200 in all
    // three channels gives 200500 / 1000 = 200.
    if (l->luminance) {
      // Rec. 601 luma, as the library's grey conversion.
      px |= Narrow((r * 299 + g * 587 + b * 114 + 500) / 1000, l->rBits) << l->rShift;
    } else {
      if (l->rBits) px |= Narrow(r, l->rBits) << l->rShift;
      if (l->gBits) px |= Narrow(g, l->gBits) << l->gShift;
      if (l->bBits) px |= Narrow(b, l->bBits) << l->bShift;
    }
    // Unused bits of X formats are written as ones, as the library does.
    if (!l->aBits && l->bytes == 4) px |= 0xFF000000u;
    for (UINT k = 0; k < l->bytes; ++k) out[k] = static_cast<BYTE>(px >> (8 * k));
  }
  return true;
}

namespace {

// Four pixels at a time: the row copy is as fast as a plain one.
void SetOpaqueRow(const BYTE* in, UINT count, BYTE* out) {
  using Four = std::uint32_t __attribute__((vector_size(16)));
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Four v;
    // Going through memcpy puts no alignment demand on either row.
    std::memcpy(&v, in + 4 * i, sizeof v);
    v |= 0xFF000000u;
    std::memcpy(out + 4 * i, &v, sizeof v);
  }
  // Takes the up to three pixels left over: with a count of 7 the loop above handles pixels 0 to 3
  // and this one 4 to 6.
  for (; i < count; ++i) StoreArgb(out + 4 * i, LoadArgb(in + 4 * i) | 0xFF000000u);
}

}  // namespace

void CopyArgbRow(D3DFORMAT from, const BYTE* in, UINT count, D3DFORMAT to, BYTE* out) {
  // An X format on either side forces the top byte to 0xFF; only A8R8G8B8 to itself keeps its
  // alpha. Both formats must satisfy IsArgb32, because the row is taken as 4 bytes a pixel without
  // a further check.
  if (from != D3DFMT_X8R8G8B8 && to != D3DFMT_X8R8G8B8) {
    std::memcpy(out, in, size_t(count) * 4);
    return;
  }
  SetOpaqueRow(in, count, out);
}

namespace {

// Coordinates outside the picture repeat its edge pixels, which lets the filters step one pixel
// over the border. The picture must not be empty, or the upper bound would be -1.
DWORD PixelAt(const ArgbPicture& in, long x, long y) {
  x = std::clamp<long>(x, 0, static_cast<long>(in.width) - 1);
  y = std::clamp<long>(y, 0, static_cast<long>(in.height) - 1);
  return in.pixels[static_cast<size_t>(y) * in.width + x];
}

// Averages with colour weighted by alpha, so transparent pixels bleed no colour into the edges.
struct Accumulator {
  double a = 0, r = 0, g = 0, b = 0, weight = 0;
  void Add(DWORD px, double w) {
    const double alpha = (px >> 24) * w;
    a += alpha;
    r += ((px >> 16) & 0xFF) * alpha;
    g += ((px >> 8) & 0xFF) * alpha;
    b += (px & 0xFF) * alpha;
    weight += w;
  }
  DWORD Result() const {
    // With no alpha collected there is no colour to recover, and the divisions by a below would
    // fail.
    if (weight <= 0 || a <= 0) return 0;
    auto channel = [](double v) { return static_cast<DWORD>(std::clamp(std::lround(v), 0L, 255L)); };
    // Alpha is divided by the total weight but colour by the summed alpha. Opaque red and fully
    // transparent green at weight 0.5 each give alpha 127.5, rounded to 128, and red 255 with
    // green 0: 0x80FF0000.
    return (channel(a / weight) << 24) | (channel(r / a) << 16) | (channel(g / a) << 8) | channel(b / a);
  }
};

}  // namespace

ArgbPicture ResamplePicture(const ArgbPicture& in, UINT width, UINT height, DWORD filter) {
  ArgbPicture out{width, height, std::vector<DWORD>(static_cast<size_t>(width) * height, 0)};
  if (in.width == 0 || in.height == 0) return out;
  filter &= 0xFF;
  // Equal sizes are copied whatever the filter, so the code below always changes at least one
  // dimension.
  if (filter == D3DX_FILTER_NONE || (width == in.width && height == in.height)) {
    const UINT w = std::min(width, in.width), h = std::min(height, in.height);
    for (UINT y = 0; y < h; ++y)
      std::memcpy(&out.pixels[static_cast<size_t>(y) * width], &in.pixels[static_cast<size_t>(y) * in.width],
                  w * sizeof(DWORD));
    return out;
  }
  const double sx = static_cast<double>(in.width) / width, sy = static_cast<double>(in.height) / height;
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) {
      DWORD& px = out.pixels[static_cast<size_t>(y) * width + x];
      if (filter == D3DX_FILTER_POINT) {
        // Samples at the centre of the destination pixel: from 4 pixels to 2, sx is 2 and the
        // columns read are 1 and 3.
        px = PixelAt(in, static_cast<long>((x + 0.5) * sx), static_cast<long>((y + 0.5) * sy));
      } else if (filter == D3DX_FILTER_LINEAR || sx < 1 || sy < 1) {
        // Enlarging, or asked for: bilinear between the four nearest source pixels.
        const double fx = (x + 0.5) * sx - 0.5, fy = (y + 0.5) * sy - 0.5;
        // floor is needed because the position can be negative: from 2 pixels to 4, x = 0 gives fx
        // = -0.25, so x0 = -1 and tx = 0.75. A plain cast would give 0. PixelAt then turns column
        // -1 into column 0.
        const long x0 = static_cast<long>(std::floor(fx)), y0 = static_cast<long>(std::floor(fy));
        const double tx = fx - x0, ty = fy - y0;
        Accumulator acc;
        acc.Add(PixelAt(in, x0, y0), (1 - tx) * (1 - ty));
        acc.Add(PixelAt(in, x0 + 1, y0), tx * (1 - ty));
        acc.Add(PixelAt(in, x0, y0 + 1), (1 - tx) * ty);
        acc.Add(PixelAt(in, x0 + 1, y0 + 1), tx * ty);
        px = acc.Result();
      } else {
        // Shrinking with a box or triangle filter: the area-weighted mean of the covered pixels.
        const double left = x * sx, right = (x + 1) * sx, top = y * sy, bottom = (y + 1) * sy;
        Accumulator acc;
        for (long yy = static_cast<long>(top); yy < static_cast<long>(std::ceil(bottom)); ++yy) {
          // The height of the source row that lies inside the covered span; wx does the same for
          // columns. From 3 pixels to 2, the first destination column covers 0 to 1.5 and so takes
          // column 0 with weight 1 and column 1 with weight 0.5.
          const double wy = std::min<double>(yy + 1, bottom) - std::max<double>(yy, top);
          for (long xx = static_cast<long>(left); xx < static_cast<long>(std::ceil(right)); ++xx) {
            const double wx = std::min<double>(xx + 1, right) - std::max<double>(xx, left);
            if (wx > 0 && wy > 0) acc.Add(PixelAt(in, xx, yy), wx * wy);
          }
        }
        px = acc.Result();
      }
    }
  return out;
}
