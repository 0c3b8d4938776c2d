// Any bytes given to the png decoder fail cleanly or decode; the sanitizers watch for the rest.
#include <cstddef>
#include <cstdint>

#include "host/d3dx8/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DecodedImage image;
  DecodePng(data, size, image, false);
  return 0;
}
