// Picture files, textures and surfaces in the utility library's terms.
#pragma once

#include "host/d3d8/d3d8types.h"

enum D3DXIMAGE_FILEFORMAT : int {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
};

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

class IDirect3DDevice8;
class IDirect3DBaseTexture8;
class IDirect3DTexture8;
class IDirect3DSurface8;
struct PALETTEENTRY;  // palettes are not used: every palette argument may be null

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

// Filters: one of the first five, optionally with flags.
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_MIRROR_U = 0x00010000;
constexpr DWORD D3DX_FILTER_MIRROR_V = 0x00020000;
constexpr DWORD D3DX_FILTER_MIRROR_W = 0x00040000;
constexpr DWORD D3DX_FILTER_MIRROR = 0x00070000;
constexpr DWORD D3DX_FILTER_DITHER = 0x00080000;

constexpr HRESULT D3DXERR_INVALIDDATA = MakeD3dResult(2905);

// Size, format and kind of a picture file (a data path) or of a picture held in memory.
HRESULT D3DXGetImageInfoFromFileA(LPCSTR file, D3DXIMAGE_INFO* info);
HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info);

// Creates a texture, filling in what is left to the library: a width or height of 0 or
// D3DX_DEFAULT becomes 256, a level count of 0 or D3DX_DEFAULT the whole chain down to 1 x 1, an
// unknown format A8R8G8B8.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);

// Decodes a picture file held in memory into the surface's rectangle (null: all of it), from the
// picture's rectangle (null: all of it), converting the format and scaling with `filter`
// (D3DX_DEFAULT: triangle). Pixels equal to colorKey (A8R8G8B8; 0 for none) become transparent black.
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
                                        LPCVOID data, UINT size, const RECT* srcRect, DWORD filter,
                                        D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);

// The same from one surface into another.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
                                   IDirect3DSurface8* src, const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                   DWORD filter, D3DCOLOR colorKey);

// A texture from a picture file (a data path). A width or height of 0 or D3DX_DEFAULT takes the
// picture's, a level count of 0 or D3DX_DEFAULT makes the whole chain, D3DFMT_UNKNOWN takes the
// picture's format. Lower levels are the file's own when it stores them, otherwise filtered down
// with mipFilter (D3DX_DEFAULT: box).
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, LPCSTR file, UINT width, UINT height, UINT mipLevels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                     D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture8** texture);

// Rebuilds every level below srcLevel (D3DX_DEFAULT: 0) from the one above it with `filter`
// (D3DX_DEFAULT: box).
HRESULT D3DXFilterTexture(IDirect3DBaseTexture8* texture, const PALETTEENTRY* palette, UINT srcLevel, DWORD filter);

// Writes the surface's rectangle (null: all of it) as a picture file; only D3DXIFF_BMP is written
// (24 bits a pixel, alpha dropped).
HRESULT D3DXSaveSurfaceToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface8* surface,
                               const PALETTEENTRY* palette, const RECT* srcRect);
