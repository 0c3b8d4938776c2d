// The pixel work behind the surface loaders, on plain memory and on locked surfaces.
#pragma once

#include "host/d3dx8/d3dx8_tex.h"
#include "host/d3dx8/pixel_convert.h"

// Pixels in memory in one format, rows `pitch` bytes apart (rows of blocks for DXT).
struct PixelSource {
  D3DFORMAT format;
  const BYTE* bits;
  UINT pitch;
  UINT width;
  UINT height;
};

// Whether the rectangle is non-empty and lies within width x height.
bool RectInside(const RECT& rect, UINT width, UINT height);

// The rectangle of the source as A8R8G8B8; false for a format without a conversion.
bool ReadRegion(const PixelSource& source, const RECT& rect, ArgbPicture& out);

// Copies srcRect of the source (null: all of it) into destRect of the surface (null: all of it),
// converting and scaling with the filter; the core of every loader.
HRESULT LoadIntoSurface(IDirect3DSurface8* dest, const RECT* destRect, const PixelSource& source, const RECT* srcRect,
                        DWORD filter, D3DCOLOR colorKey);

// A bottom-up 24-bit Windows bitmap at a data path.
bool WriteBmp24(const char* path, const ArgbPicture& picture);
