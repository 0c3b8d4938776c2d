// Block-compressed pixels (DXT1 to DXT5): 4 x 4 pixels a block, 8 bytes for DXT1, 16 for the others.
#pragma once

#include "host/d3d8/d3d8types.h"

// The 16 pixels of one block as A8R8G8B8, row by row. DXT2 and DXT4 store premultiplied colour
// and decode like DXT3 and DXT5.
void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, DWORD out[16]);

constexpr UINT DxtBlockBytes(D3DFORMAT format) { return format == D3DFMT_DXT1 ? 8 : 16; }
