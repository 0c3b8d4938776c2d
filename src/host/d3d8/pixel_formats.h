// How each surface format is laid out in memory and handed to OpenGL.
#pragma once

#include <cstdint>

#include "host/d3d8/d3d8types.h"

struct GlFormat {
  unsigned internalFormat = 0;
  unsigned format = 0;  // for uncompressed uploads
  unsigned type = 0;
  bool compressed = false;
};

// False for formats surfaces cannot hold.
bool GlFormatOf(D3DFORMAT format, GlFormat* out);
// Bytes of one block (4 x 4 pixels) of a block-compressed format.
UINT BlockBytes(D3DFORMAT format);
// Row pitch and number of rows (block rows for compressed formats) of a level.
UINT LevelPitch(D3DFORMAT format, UINT width);
UINT LevelRows(D3DFORMAT format, UINT height);
// Converts `count` pixels of an uncompressed format to A8R8G8B8; false when the format has no conversion.
bool PixelsToArgb(D3DFORMAT format, const BYTE* in, UINT count, std::uint32_t* out);
