// Any bytes given to the jpeg decoder fail cleanly or decode, whole or header only, and both agree
// on what the file holds; the sanitizers watch for the rest.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzImageDecoder(DecodeJpeg, data, size);
  return 0;
}
