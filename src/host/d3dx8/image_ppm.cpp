// Binary portable pixmaps and greymaps (P6, P5), 8 or 16 bits per sample.
#include "host/d3dx8/image.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Four pixels at a time by one byte shuffle, on processors that have it; how many were done.
__attribute__((target("ssse3"))) size_t ShuffleRgbToBgra(const BYTE* rgb, size_t count, BYTE* out) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  size_t i = 0;
  for (; i + 6 <= count; i += 4) {  // a load takes 16 bytes, the 12 of four pixels and 4 beyond
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_or_si128(_mm_shuffle_epi8(in, order), opaque));
  }
  return i;
}

size_t ShuffledPixels(const BYTE* rgb, size_t count, BYTE* out) {
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  return shuffles ? ShuffleRgbToBgra(rgb, count, out) : 0;
}
#else
size_t ShuffledPixels(const BYTE*, size_t, BYTE*) { return 0; }
#endif

bool IsSpace(BYTE c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A decimal header field, skipping blanks and '#' comments before it.
bool ReadNumber(const BYTE* data, size_t size, size_t& pos, DWORD& value) {
  // Blanks and comments may alternate any number of times; a comment ends at its line break, which
  // the next round skips as a blank.
  while (pos < size) {
    if (IsSpace(data[pos])) {
      ++pos;
    } else if (data[pos] == '#') {
      while (pos < size && data[pos] != '\n' && data[pos] != '\r') ++pos;
    } else {
      break;
    }
  }
  // A field must start with a digit, so a sign or the end of the data fails here.
  if (pos >= size || data[pos] < '0' || data[pos] > '9') return false;
  value = 0;
  while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
    value = value * 10 + (data[pos] - '0');
    // Testing after each digit keeps the value small enough that the next multiplication by 10
    // cannot overflow 32 bits, however many digits follow.
    if (value > 0xFFFFFF) return false;
    ++pos;
  }
  return true;
}

}  // namespace

bool DecodePpm(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly) {
  if (size < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6')) return false;
  const bool grey = data[1] == '5';
  size_t pos = 2;
  DWORD width, height, maxValue;
  if (!ReadNumber(data, size, pos, width) || !ReadNumber(data, size, pos, height) ||
      !ReadNumber(data, size, pos, maxValue))
    return false;
  // Exactly one blank ends the header.
  if (pos >= size || !IsSpace(data[pos])) return false;
  ++pos;
  if (maxValue == 0 || maxValue > 65535 || !ImageSizeAcceptable(width, height)) return false;

  out.width = width;
  out.height = height;
  out.fileFormat = D3DXIFF_PPM;
  out.format = D3DFMT_X8R8G8B8;
  out.mipLevels = 1;
  if (headerOnly) return true;

  const size_t sampleBytes = maxValue > 255 ? 2 : 1;
  const size_t channels = grey ? 1 : 3;
  const size_t count = static_cast<size_t>(width) * height;
  if ((size - pos) / (sampleBytes * channels) < count) return false;
  const BYTE* p = data + pos;
  auto sample = [&]() -> DWORD {
    DWORD v = sampleBytes == 2 ? (p[0] << 8) | p[1] : p[0];
    p += sampleBytes;
    if (v > maxValue) v = maxValue;
    return (v * 255 + maxValue / 2) / maxValue;
  };
  BYTE* dst = NewLevel0(out);
  if (maxValue == 255 && grey) {
    // Samples are the bytes themselves.
    for (size_t i = 0; i < count; ++i) StoreArgb(dst + 4 * i, 0xFF000000u | p[i] * 0x010101u);
    return true;
  }
  if (maxValue == 255) {
    size_t i = ShuffledPixels(p, count, dst);
    p += 3 * i;
    // Red, green and blue loaded as one word with the next pixel's first byte, then reversed.
    for (; i + 1 < count; ++i, p += 3) StoreArgb(dst + 4 * i, 0xFF000000u | __builtin_bswap32(LoadArgb(p)) >> 8);
    if (i < count) StoreArgb(dst + 4 * i, 0xFF000000u | DWORD{p[0]} << 16 | DWORD{p[1]} << 8 | p[2]);
    return true;
  }
  for (size_t i = 0; i < count; ++i) {
    DWORD r = sample(), g = r, b = r;
    if (!grey) g = sample(), b = sample();
    StoreArgb(dst + 4 * i, 0xFF000000u | (r << 16) | (g << 8) | b);
  }
  return true;
}
