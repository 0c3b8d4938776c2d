// Loading pixels into surfaces and textures: from decoded picture files or from other surfaces,
// with format conversion, colour keys and scaling.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/d3d8/d3d8.h"
#include "host/d3dx8/d3dx8_tex.h"
#include "host/d3dx8/dxt.h"
#include "host/d3dx8/image.h"
#include "host/d3dx8/pixel_convert.h"
#include "host/d3dx8/surface_pixels.h"
#include "host/win32/files.h"

namespace {

// Counts levels until both dimensions have shifted down to 0, so the longer side decides: 256 x 64
// gives 9 levels, the last being 1 x 1.
UINT FullChain(UINT width, UINT height) {
  UINT levels = 1;
  while ((width >> levels) || (height >> levels)) ++levels;
  return levels;
}

// Serves for level counts as well as widths and heights.
bool DefaultSize(UINT v) { return v == 0 || v == D3DX_DEFAULT; }

// The result points into the image's own level data, so the image must outlive it, and level must
// be one the image stores. For a compressed format the pitch is the size of a row of 4 x 4 blocks:
// a width of 10 takes 3 blocks. Sizes stop at 1, as the small end of a chain does when one side
// runs out first.
PixelSource SourceOf(const DecodedImage& image, UINT level) {
  const UINT w = std::max(1u, image.width >> level), h = std::max(1u, image.height >> level);
  const UINT pitch = D3dFormatIsCompressed(image.format) ? ((w + 3) / 4) * DxtBlockBytes(image.format)
                                                          : w * D3dFormatBytesPerPixel(image.format);
  return {image.format, image.levels[level].data(), pitch, w, h};
}

void FillInfo(const DecodedImage& image, D3DXIMAGE_INFO* info) {
  if (!info) return;
  info->Width = image.width;
  info->Height = image.height;
  info->Depth = 1;
  info->MipLevels = image.mipLevels;
  info->Format = image.format;
  info->ResourceType = D3DRTYPE_TEXTURE;
  info->ImageFileFormat = image.fileFormat;
}

// The type is asked before the downcast because a base texture may also be a cube or volume
// texture, for which the cast would be invalid.
IDirect3DTexture8* AsTexture(IDirect3DBaseTexture8* texture) {
  if (!texture || texture->GetType() != D3DRTYPE_TEXTURE) return nullptr;
  return static_cast<IDirect3DTexture8*>(texture);
}

// A picture that fills the surface in the surface's own 32-bit format is decoded straight into
// it, without a copy in between; a damaged one leaves the surface cleared. False, with nothing
// changed, when the picture does not fit that way (DDS files keep their own levels).
bool DecodeIntoSurface(IDirect3DSurface8* dest, LPCVOID data, UINT size, DecodedImage& image, HRESULT& result) {
  // The first decoding supplies the format and size that are compared with the surface, so the
  // surface is locked only when they agree. result is set only when the function returns true; the
  // caller must not read it otherwise.
  D3DSURFACE_DESC desc;
  if (!DecodeImage(data, size, image, true) || image.fileFormat == D3DXIFF_DDS || FAILED(dest->GetDesc(&desc)) ||
      image.format != desc.Format || D3dFormatBytesPerPixel(desc.Format) != 4 || image.width != desc.Width ||
      image.height != desc.Height)
    return false;
  D3DLOCKED_RECT locked;
  // The decoder fills the surface whole, or it is cleared: what it held does not matter.
  if (FAILED(dest->LockRect(&locked, nullptr, D3DLOCK_DISCARD))) return false;
  const size_t rowBytes = static_cast<size_t>(desc.Width) * 4;
  // The decoder is handed a bare pointer and no pitch, so the rows have to lie back to back. A
  // surface with padded rows goes the ordinary way through LoadIntoSurface.
  if (static_cast<size_t>(locked.Pitch) != rowBytes) {
    dest->UnlockRect();
    return false;
  }
  image.into = static_cast<BYTE*>(locked.pBits);
  const bool ok = DecodeImage(data, size, image, false);
  // The pointer is valid only while the surface is locked, so it is dropped before the unlock.
  image.into = nullptr;
  // Clears any rows written before the decoding failed.
  if (!ok) std::memset(locked.pBits, 0, rowBytes * desc.Height);
  dest->UnlockRect();
  result = ok ? D3D_OK : D3DXERR_INVALIDDATA;
  return true;
}

}  // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (DefaultSize(width)) width = 256;
  if (DefaultSize(height)) height = 256;
  // Has to follow the two size defaults, since the chain is counted from the final sizes. Width,
  // height and levels all given as 0 make a 256 x 256 texture with 9 levels.
  if (DefaultSize(mipLevels)) mipLevels = FullChain(width, height);
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
  return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface8* dest, const PALETTEENTRY*, const RECT* destRect,
                                        LPCVOID data, UINT size, const RECT* srcRect, DWORD filter,
                                        D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
  if (!dest || !data || size == 0) return D3DERR_INVALIDCALL;
  DecodedImage image;
  HRESULT decoded;
  // The direct way handles only a whole picture into a whole surface without a colour key, as it
  // has no step that could crop or replace pixels. The filter plays no part there because the
  // sizes are equal.
  if (!destRect && !srcRect && colorKey == 0 && DecodeIntoSurface(dest, data, size, image, decoded)) {
    if (SUCCEEDED(decoded)) FillInfo(image, srcInfo);
    return decoded;
  }
  if (!DecodeImage(data, size, image, false)) return D3DXERR_INVALIDDATA;
  // Filled before the pixels are loaded, so the caller gets the picture's details even when
  // LoadIntoSurface then refuses the rectangles or the format.
  FillInfo(image, srcInfo);
  return LoadIntoSurface(dest, destRect, SourceOf(image, 0), srcRect, filter, colorKey);
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, const PALETTEENTRY*, const RECT* destRect,
                                   IDirect3DSurface8* src, const PALETTEENTRY*, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey) {
  if (!dest || !src) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  if (FAILED(src->GetDesc(&desc))) return D3DERR_INVALIDCALL;
  if (src == dest) {
    // Reading and writing one surface under a single lock: work from a copy of the source.
    ArgbPicture copy;
    D3DLOCKED_RECT locked;
    if (FAILED(src->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    const PixelSource whole{desc.Format, static_cast<const BYTE*>(locked.pBits), static_cast<UINT>(locked.Pitch),
                            desc.Width, desc.Height};
    const RECT all{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    const bool ok = ReadRegion(whole, all, copy);
    // The read lock ends here, before LoadIntoSurface locks the same surface for writing. The copy
    // covers the whole surface, so srcRect keeps its meaning.
    src->UnlockRect();
    if (!ok) return D3DERR_INVALIDCALL;
    // LoadIntoSurface takes its source as bytes with a pitch, so the words are laid out again as
    // A8R8G8B8 rows of Width * 4 bytes.
    std::vector<BYTE> bytes(copy.pixels.size() * 4);
    for (size_t i = 0; i < copy.pixels.size(); ++i) StoreArgb(&bytes[4 * i], copy.pixels[i]);
    return LoadIntoSurface(dest, destRect, {D3DFMT_A8R8G8B8, bytes.data(), desc.Width * 4, desc.Width, desc.Height},
                           srcRect, filter, colorKey);
  }
  D3DLOCKED_RECT locked;
  if (FAILED(src->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  const PixelSource source{desc.Format, static_cast<const BYTE*>(locked.pBits), static_cast<UINT>(locked.Pitch),
                           desc.Width, desc.Height};
  // The source stays locked until this returns, because the PixelSource points straight into its
  // memory.
  const HRESULT hr = LoadIntoSurface(dest, destRect, source, srcRect, filter, colorKey);
  src->UnlockRect();
  return hr;
}

HRESULT D3DXFilterTexture(IDirect3DBaseTexture8* base, const PALETTEENTRY*, UINT srcLevel, DWORD filter) {
  IDirect3DTexture8* texture = AsTexture(base);
  if (!texture) return D3DERR_INVALIDCALL;
  if (srcLevel == D3DX_DEFAULT) srcLevel = 0;
  // Resolved here because LoadIntoSurface has a default of its own, triangle with dithering.
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_BOX;
  const UINT levels = texture->GetLevelCount();
  if (srcLevel >= levels) return D3DERR_INVALIDCALL;
  HRESULT result = D3D_OK;
  // Each level is made from the one just above it, so the order must run downwards: level 2 reads
  // what the previous round wrote into level 1. When srcLevel is the last level the loop does not
  // run and the call succeeds.
  for (UINT i = srcLevel + 1; i < levels; ++i) {
    // Starting from null lets the releases below run whichever of the two calls failed.
    IDirect3DSurface8 *upper = nullptr, *lower = nullptr;
    HRESULT hr = texture->GetSurfaceLevel(i - 1, &upper);
    if (SUCCEEDED(hr)) hr = texture->GetSurfaceLevel(i, &lower);
    if (SUCCEEDED(hr)) hr = D3DXLoadSurfaceFromSurface(lower, nullptr, nullptr, upper, nullptr, nullptr, filter, 0);
    if (lower) lower->Release();
    if (upper) upper->Release();
    // A failing level does not stop the rest; the code returned is that of the last failure.
    if (FAILED(hr)) result = hr;
  }
  return result;
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, LPCSTR file, UINT width, UINT height, UINT mipLevels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                     D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                     IDirect3DTexture8** texture) {
  if (!device || !file || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  std::vector<BYTE> bytes;
  if (!ReadWholeDataFile(file, bytes)) return D3DERR_NOTFOUND;
  DecodedImage image;
  if (!DecodeImage(bytes.data(), bytes.size(), image, false)) return D3DXERR_INVALIDDATA;
  bytes.clear();

  if (DefaultSize(width)) width = image.width;
  if (DefaultSize(height)) height = image.height;
  if (format == D3DFMT_UNKNOWN) format = image.format;
  if (DefaultSize(mipLevels)) mipLevels = FullChain(width, height);
  // Held in a local until it is filled, so the caller's pointer stays null on each failure path.
  IDirect3DTexture8* created = nullptr;
  HRESULT hr = device->CreateTexture(width, height, mipLevels, usage, format, pool, &created);
  if (FAILED(hr)) return hr;

  // The file's own levels where it stores them at the texture's sizes; the rest filtered down.
  const bool ownLevels = width == image.width && height == image.height;
  const UINT levels = created->GetLevelCount();
  UINT loaded = 0;
  // Level 0 always comes from the file, scaled if need be. Further levels are taken only at
  // unchanged size, where level i of the file and of the texture measure the same. A 256 x 256
  // file with 3 levels loads 0 to 2 into a 9-level texture.
  for (UINT i = 0; i < levels && (i == 0 || (ownLevels && i < image.mipLevels)); ++i) {
    IDirect3DSurface8* surface = nullptr;
    hr = created->GetSurfaceLevel(i, &surface);
    if (SUCCEEDED(hr)) {
      // The filter applies to level 0 alone, the only one whose size can differ here; the later
      // levels need no scaling.
      hr = LoadIntoSurface(surface, nullptr, SourceOf(image, i), nullptr, i == 0 ? filter : D3DX_FILTER_NONE, colorKey);
      surface->Release();
    }
    if (FAILED(hr)) {
      created->Release();
      return hr;
    }
    loaded = i + 1;
  }
  // Filtering starts from the last level loaded: with 3 loaded out of 9, level 2 is the source and
  // levels 3 to 8 are made.
  if (loaded < levels) D3DXFilterTexture(created, nullptr, loaded - 1, mipFilter);
  // Reports the file's own size, format and level count, which can differ from those of the
  // texture created.
  FillInfo(image, srcInfo);
  *texture = created;
  return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface8* surface,
                               const PALETTEENTRY*, const RECT* srcRect) {
  if (!file || !surface || format != D3DXIFF_BMP) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  if (FAILED(surface->GetDesc(&desc))) return D3DERR_INVALIDCALL;
  RECT rect{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  if (srcRect) rect = *srcRect;
  // Checked before the lock, so a bad rectangle needs no unlock on its way out.
  if (!RectInside(rect, desc.Width, desc.Height)) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked;
  if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  ArgbPicture picture;
  const bool ok = ReadRegion({desc.Format, static_cast<const BYTE*>(locked.pBits), static_cast<UINT>(locked.Pitch),
                              desc.Width, desc.Height},
                             rect, picture);
  // The picture holds its own copy of the pixels by now, so the surface is not kept locked during
  // the file write.
  surface->UnlockRect();
  if (!ok) return D3DERR_INVALIDCALL;
  return WriteBmp24(file, picture) ? D3D_OK : E_FAIL;
}
