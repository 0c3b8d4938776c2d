// Rows of pixels between the uncompressed surface formats and A8R8G8B8 words, and the resampling
// of an A8R8G8B8 picture with the utility library's filters.
#pragma once

#include <vector>

#include "host/d3d8/d3d8types.h"

// False for a format without a conversion (block-compressed, depth, index and unknown formats).
bool ReadArgbRow(D3DFORMAT format, const BYTE* in, UINT count, DWORD* out);
bool WriteArgbRow(D3DFORMAT format, const DWORD* in, UINT count, BYTE* out);
bool CanConvertPixels(D3DFORMAT format);

// A8R8G8B8 or X8R8G8B8.
inline bool IsArgb32(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }
// A row from one of those two formats into one of them, as reading and writing words would give
// (an X format's unused byte reads and writes as 0xFF).
void CopyArgbRow(D3DFORMAT from, const BYTE* in, UINT count, D3DFORMAT to, BYTE* out);

// An A8R8G8B8 picture held as words, row by row.
struct ArgbPicture {
  UINT width = 0;
  UINT height = 0;
  std::vector<DWORD> pixels;
};

// `in` resampled to width x height. filter is the low byte of a D3DX_FILTER value: NONE copies
// without scaling (what falls outside the source is transparent black), POINT takes the nearest
// pixel, LINEAR interpolates between the four nearest, TRIANGLE and BOX average the covered area.
ArgbPicture ResamplePicture(const ArgbPicture& in, UINT width, UINT height, DWORD filter);
