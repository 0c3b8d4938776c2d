// The image fuzz targets' one check: a decoder given any bytes, whole and in header-only mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/d3dx8/image.h"

// Decodes the bytes whole and header only. Either may fail cleanly; a whole decode must agree with
// the header-only one (size, formats, level count) and hold every level at its size, and the
// header-only mode decodes no pixels. A disagreement traps.
void FuzzImageDecoder(ImageDecoder decode, const std::uint8_t* data, std::size_t size);
