/*
 * Runs one decoder twice on the same bytes and compares the results, so the two modes check each
 * other without a known right answer.
 */
#include "support/fuzz_image.h"

void FuzzImageDecoder(ImageDecoder decode, const std::uint8_t* data, std::size_t size) {
  DecodedImage header;
  const bool headerRead = decode(data, size, header, true);
  if (!header.levels.empty()) __builtin_trap();
  DecodedImage whole;
  if (!decode(data, size, whole, false)) return;
  if (!headerRead || header.width != whole.width || header.height != whole.height || header.format != whole.format ||
      header.fileFormat != whole.fileFormat || header.mipLevels != whole.mipLevels)
    __builtin_trap();
  if (whole.levels.size() != whole.mipLevels) __builtin_trap();
  for (UINT i = 0; i < whole.mipLevels; ++i) {
    // Each level halves the size, never below 1: an 8 x 2 image has levels 8 x 2, 4 x 1, 2 x 1 and
    // 1 x 1.
    const UINT w = whole.width >> i ? whole.width >> i : 1, h = whole.height >> i ? whole.height >> i : 1;
    if (whole.levels[i].size() != ImageLevelSize(whole.format, w, h)) __builtin_trap();
  }
}
