// PNG through libpng's row reader, set up as its simplified reader sets itself up for 8-bit BGRA
// (the same transforms, so every picture comes out as it always has), each row read straight
// into its place in the picture.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "host/d3dx8/image.h"

namespace {

struct PngSource {
  const BYTE* data;
  size_t size;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t need) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (!source || source->size < need) png_error(png, "read beyond end of data");
  std::memcpy(out, source->data, need);
  source->data += need;
  source->size -= need;
}

[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// Frees what libpng holds however the reading ends.
struct PngReader {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// RGBA to BGRA in place.
void SwapRedAndBlue(BYTE* row, UINT count) {
  using Four = std::uint32_t __attribute__((vector_size(16)));
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Four v;
    std::memcpy(&v, row + 4 * i, sizeof v);
    v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    std::memcpy(row + 4 * i, &v, sizeof v);
  }
  for (; i < count; ++i) std::swap(row[4 * i], row[4 * i + 2]);
}

#ifdef PNG_HANDLE_AS_UNKNOWN_SUPPORTED
// What the simplified reader still handles of the chunks it otherwise skips.
const png_byte kChunksToProcess[] = {98, 75, 71, 68, '\0', 99, 72, 82, 77, '\0', 103, 65, 77, 65, '\0',
#ifdef PNG_READ_iCCP_SUPPORTED
                                     105, 67, 67, 80, '\0',
#endif
                                     115, 66, 73, 84, '\0', 115, 82, 71, 66, '\0'};
#endif

// The whole read; any error of libpng comes back here as false. Nothing with a destructor lives
// in this frame, which libpng's errors leave by a long jump, so the caller holds the scratch row.
bool Read(png_structp png, png_infop info, PngSource& source, DecodedImage& out, bool headerOnly,
          std::vector<BYTE>& scratch) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &source, ReadFromMemory);
  png_set_benign_errors(png, 1);
  png_read_info(png, info);
  const UINT width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (!ImageSizeAcceptable(width, height)) return false;
  const int colorType = png_get_color_type(png, info);
  int transparent = 0;
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, nullptr, &transparent, nullptr);
  // The alpha flag is also set by a transparent-colour chunk.
  const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || transparent > 0;
  out.width = width;
  out.height = height;
  out.fileFormat = D3DXIFF_PNG;
  out.mipLevels = 1;
  out.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  if (headerOnly) return true;

  png_set_expand(png);
  if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  // Sixteen-bit samples are linear unless the file says otherwise, eight-bit ones sRGB.
  const bool sixteen = png_get_bit_depth(png, info) == 16;
  png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, sixteen ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
  if (sixteen) png_set_scale_16(png);
  if (!alpha) png_set_add_alpha(png, 255, PNG_FILLER_AFTER);
  png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  // The rows of a picture read in one pass get their red and blue swapped here, four pixels at a
  // time, while they are fresh in the cache; libpng swaps those of the other ones.
  const bool oneByOne = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
  if (!oneByOne) png_set_bgr(png);
#ifdef PNG_HANDLE_AS_UNKNOWN_SUPPORTED
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kChunksToProcess,
                              static_cast<int>(sizeof kChunksToProcess / 5));
#endif
  // Every byte of the image data is under a chunk CRC, which refuses any damage to it, so the
  // check value of the compressed stream inside it adds nothing but a pass over the pixels.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return false;

  BYTE* const pixels = NewLevel0(out);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  if (oneByOne) {
    for (UINT y = 0; y < height; ++y) {
      png_read_row(png, pixels + y * rowBytes, nullptr);
      SwapRedAndBlue(pixels + y * rowBytes, width);
    }
    return true;
  }
  if (!sixteen) {
    while (--passes >= 0)
      for (UINT y = 0; y < height; ++y) png_read_row(png, pixels + y * rowBytes, nullptr);
    return true;
  }
  // libpng has been known to write rows of interlaced sixteen-bit pictures past their eight-bit
  // size: they go through a row with room for sixteen bits, which carries the earlier passes.
  scratch.resize(rowBytes * 2);
  for (int pass = 0; pass < passes; ++pass)
    for (UINT y = 0; y < height; ++y) {
      BYTE* row = pixels + y * rowBytes;
      std::memcpy(scratch.data(), row, rowBytes);
      png_read_row(png, scratch.data(), nullptr);
      std::memcpy(row, scratch.data(), rowBytes);
    }
  return true;
}

}  // namespace

bool DecodePng(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  PngReader reader;
  if (!reader.info) return false;
  PngSource source{data, size};
  std::vector<BYTE> scratch;
  if (Read(reader.png, reader.info, source, out, headerOnly, scratch)) return true;
  out.levels.clear();
  return false;
}
