/*
 * Moves rectangles of pixels between memory described by a format and pitch and a locked surface,
 * and writes a picture out as a bitmap file. LoadIntoSurface validates both rectangles and then
 * picks the cheapest way that fits: stored blocks, plain row copies, row-by-row conversion, or a
 * full decode into a picture that may be resampled. The helpers rely on that validation and repeat
 * little of it, so the order of the tests matters. Every lock taken is released before returning,
 * and the source memory must stay valid and apart from the destination throughout.
 */
#include "host/d3dx8/surface_pixels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/d3d8/d3d8.h"
#include "host/d3dx8/dxt.h"
#include "host/d3dx8/image.h"
#include "host/win32/files.h"

// right and bottom are exclusive, so 0, 0, 64, 64 fits a 64 x 64 surface, while an empty or
// reversed rectangle is refused. Together the first four tests make right and bottom positive, so
// the casts to UINT cannot turn a negative value into a large one.
bool RectInside(const RECT& r, UINT width, UINT height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && static_cast<UINT>(r.right) <= width &&
         static_cast<UINT>(r.bottom) <= height;
}

bool ReadRegion(const PixelSource& source, const RECT& rect, ArgbPicture& out) {
  if (!RectInside(rect, source.width, source.height)) return false;
  out.width = static_cast<UINT>(rect.right - rect.left);
  out.height = static_cast<UINT>(rect.bottom - rect.top);
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  if (D3dFormatIsCompressed(source.format)) {
    const UINT blockBytes = DxtBlockBytes(source.format);
    // Visits each block the rectangle touches; the -1 keeps an exclusive edge from adding a block.
    // Columns 5 to 9 run from block 1 to (9 - 1) / 4 = 2, that is columns 4 to 11, and the test
    // inside keeps 5 to 8.
    for (LONG by = rect.top / 4; by <= (rect.bottom - 1) / 4; ++by)
      for (LONG bx = rect.left / 4; bx <= (rect.right - 1) / 4; ++bx) {
        DWORD block[16];
        // For block formats the pitch spans a row of blocks, so it is multiplied by the block row
        // and not by the pixel row.
        DecodeDxtBlock(source.format, source.bits + static_cast<size_t>(by) * source.pitch + bx * blockBytes, block);
        for (int i = 0; i < 16; ++i) {
          // The 16 pixels come row by row: i = 6 is column 2 of row 1 in the block.
          const LONG x = bx * 4 + i % 4, y = by * 4 + i / 4;
          if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
            out.pixels[static_cast<size_t>(y - rect.top) * out.width + (x - rect.left)] = block[i];
        }
      }
    return true;
  }
  const UINT bpp = D3dFormatBytesPerPixel(source.format);
  // By now out already has its new size and is filled with zeros, so its contents mean nothing
  // when this returns false.
  if (!CanConvertPixels(source.format)) return false;
  for (UINT y = 0; y < out.height; ++y)
    ReadArgbRow(source.format, source.bits + static_cast<size_t>(rect.top + y) * source.pitch + rect.left * bpp,
                out.width, &out.pixels[static_cast<size_t>(y) * out.width]);
  return true;
}

namespace {

// Block-compressed pixels copied as stored: same format, same size, block-aligned corners.
bool CopyBlocks(const PixelSource& src, const RECT& sr, const D3DLOCKED_RECT& locked, D3DFORMAT format,
                const RECT& dr, UINT destWidth, UINT destHeight) {
  // A right or bottom edge may fall inside a block only where it is also the edge of the surface,
  // since the rest of that block holds no pixels. In a width of 10, columns 8 to 10 pass and
  // columns 4 to 6 do not.
  auto aligned = [](const RECT& r, UINT w, UINT h) {
    return r.left % 4 == 0 && r.top % 4 == 0 && (r.right % 4 == 0 || static_cast<UINT>(r.right) == w) &&
           (r.bottom % 4 == 0 || static_cast<UINT>(r.bottom) == h);
  };
  if (!aligned(sr, src.width, src.height) || !aligned(dr, destWidth, destHeight)) return false;
  const UINT blockBytes = DxtBlockBytes(format);
  // Rounds up so that a partial block at the edge is copied whole: 2 pixels across still take 1
  // block. Using the source size for both sides relies on the caller having checked that the sizes
  // match.
  const UINT across = (static_cast<UINT>(sr.right - sr.left) + 3) / 4;
  const UINT down = (static_cast<UINT>(sr.bottom - sr.top) + 3) / 4;
  for (UINT row = 0; row < down; ++row)
    std::memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(dr.top / 4 + row) * locked.Pitch +
                    (dr.left / 4) * blockBytes,
                src.bits + static_cast<size_t>(sr.top / 4 + row) * src.pitch + (sr.left / 4) * blockBytes,
                static_cast<size_t>(across) * blockBytes);
  return true;
}

// Unscaled: the rectangles' common top-left part converted row by row, the rest of the
// destination rectangle transparent black.
HRESULT CopyRows(IDirect3DSurface8* dest, const RECT& dr, const PixelSource& source, const RECT& sr,
                 D3DCOLOR colorKey, D3DFORMAT format, DWORD wholeFlags) {
  // Only the source format is checked here; LoadIntoSurface has already made sure that the
  // destination format can be written.
  if (!CanConvertPixels(source.format)) return D3DERR_INVALIDCALL;
  const UINT w = static_cast<UINT>(dr.right - dr.left), h = static_cast<UINT>(dr.bottom - dr.top);
  const UINT copyW = std::min<UINT>(w, static_cast<UINT>(sr.right - sr.left));
  const UINT copyH = std::min<UINT>(h, static_cast<UINT>(sr.bottom - sr.top));
  const UINT srcBpp = D3dFormatBytesPerPixel(source.format), bpp = D3dFormatBytesPerPixel(format);
  D3DLOCKED_RECT locked;
  if (FAILED(dest->LockRect(&locked, nullptr, wholeFlags))) return D3DERR_INVALIDCALL;
  auto destRow = [&](UINT y) {
    return static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(dr.top + y) * locked.Pitch + dr.left * bpp;
  };
  auto sourceRow = [&](UINT y) { return source.bits + static_cast<size_t>(sr.top + y) * source.pitch + sr.left * srcBpp; };
  if (colorKey == 0 && IsArgb32(source.format) && IsArgb32(format)) {
    // Between the two 32-bit formats nothing needs widening: rows are copied straight.
    const DWORD clear = format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;  // transparent black, written
    for (UINT y = 0; y < h; ++y) {
      BYTE* out = destRow(y);
      UINT x = 0;
      if (y < copyH) {
        CopyArgbRow(source.format, sourceRow(y), copyW, format, out);
        x = copyW;
      }
      // memset repeats a single byte, which suits 0 but not 0xFF000000, so the opaque clear value
      // is stored pixel by pixel.
      if (clear == 0)
        std::memset(out + 4 * x, 0, 4 * static_cast<size_t>(w - x));
      else
        for (; x < w; ++x) std::memcpy(out + 4 * x, &clear, 4);
    }
    dest->UnlockRect();
    return D3D_OK;
  }
  // Starts as zeros, and reading fills only the first copyW words, so the pixels to the right of
  // the copied part stay transparent black in every row.
  std::vector<DWORD> row(w, 0);
  for (UINT y = 0; y < h; ++y) {
    if (y < copyH) {
      ReadArgbRow(source.format, sourceRow(y), copyW, row.data());
      // The key is compared with the whole word, alpha included: 0xFF00FF00 matches opaque green
      // but not a half-transparent one. Formats without alpha read as 0xFF, so their key needs
      // that top byte.
      if (colorKey != 0)
        for (UINT x = 0; x < copyW; ++x)
          if (row[x] == colorKey) row[x] = 0;
    } else if (y == copyH) {
      // One clearing is enough, as no later row reads into the buffer again.
      std::fill(row.begin(), row.end(), 0);
    }
    WriteArgbRow(format, row.data(), w, destRow(y));
  }
  dest->UnlockRect();
  return D3D_OK;
}

}  // namespace

HRESULT LoadIntoSurface(IDirect3DSurface8* dest, const RECT* destRect, const PixelSource& source, const RECT* srcRect,
                        DWORD filter, D3DCOLOR colorKey) {
  if (!dest || !source.bits) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  if (FAILED(dest->GetDesc(&desc))) return D3DERR_INVALIDCALL;
  const RECT dr = destRect ? *destRect : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  const RECT sr = srcRect ? *srcRect : RECT{0, 0, static_cast<LONG>(source.width), static_cast<LONG>(source.height)};
  // Comes before any lock or copy, and the address arithmetic further down depends on it.
  if (!RectInside(dr, desc.Width, desc.Height) || !RectInside(sr, source.width, source.height))
    return D3DERR_INVALIDCALL;
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
  const UINT w = static_cast<UINT>(dr.right - dr.left), h = static_cast<UINT>(dr.bottom - dr.top);
  const bool sameSize = w == static_cast<UINT>(sr.right - sr.left) && h == static_cast<UINT>(sr.bottom - sr.top);
  // Each way below writes every pixel of the destination rectangle: when that is the whole
  // surface, what it held before does not matter.
  const DWORD wholeFlags = w == desc.Width && h == desc.Height ? D3DLOCK_DISCARD : 0;

  if (D3dFormatIsCompressed(desc.Format)) {
    // Compressing is not offered: a block format is only ever filled from the same blocks.
    if (source.format != desc.Format || !sameSize || colorKey != 0) return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked;
    // Locked without discarding, because CopyBlocks can still refuse unaligned corners, and the
    // old blocks then remain.
    if (FAILED(dest->LockRect(&locked, nullptr, 0))) return D3DERR_INVALIDCALL;
    const bool ok = CopyBlocks(source, sr, locked, desc.Format, dr, desc.Width, desc.Height);
    dest->UnlockRect();
    return ok ? D3D_OK : D3DERR_INVALIDCALL;
  }
  if (!CanConvertPixels(desc.Format)) return D3DERR_INVALIDCALL;
  const UINT bpp = D3dFormatBytesPerPixel(desc.Format);

  // Also keeps the unused bits of X formats as stored, where the converting ways write their own.
  // Without equal sizes or with a colour key the rows cannot be taken over unchanged.
  if (source.format == desc.Format && sameSize && colorKey == 0) {
    // Nothing to convert: rows are copied as they are.
    D3DLOCKED_RECT locked;
    if (FAILED(dest->LockRect(&locked, nullptr, wholeFlags))) return D3DERR_INVALIDCALL;
    for (UINT y = 0; y < h; ++y)
      std::memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(dr.top + y) * locked.Pitch + dr.left * bpp,
                  source.bits + static_cast<size_t>(sr.top + y) * source.pitch + sr.left * bpp,
                  static_cast<size_t>(w) * bpp);
    dest->UnlockRect();
    return D3D_OK;
  }

  // Compressed sources are left out because they cannot be read one pixel row at a time. With the
  // NONE filter the sizes may differ: a larger source is cut off and a smaller one is padded.
  if (!D3dFormatIsCompressed(source.format) && (sameSize || (filter & 0xFF) == D3DX_FILTER_NONE))
    return CopyRows(dest, dr, source, sr, colorKey, desc.Format, wholeFlags);

  ArgbPicture picture;
  // Decoding comes before the lock, so a source that cannot be read leaves the destination
  // untouched.
  if (!ReadRegion(source, sr, picture)) return D3DERR_INVALIDCALL;
  // Done before resampling, while pixels still have their exact values. Keyed pixels then carry no
  // alpha and add none of the key colour to the blended edges.
  if (colorKey != 0)
    for (DWORD& px : picture.pixels)
      if (px == colorKey) px = 0;
  // After this the picture measures w x h either way, which the row index in the loop below relies
  // on.
  if (!sameSize) picture = ResamplePicture(picture, w, h, filter);

  D3DLOCKED_RECT locked;
  if (FAILED(dest->LockRect(&locked, nullptr, wholeFlags))) return D3DERR_INVALIDCALL;
  for (UINT y = 0; y < h; ++y)
    WriteArgbRow(desc.Format, &picture.pixels[static_cast<size_t>(y) * w], w,
                 static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(dr.top + y) * locked.Pitch + dr.left * bpp);
  dest->UnlockRect();
  return D3D_OK;
}

bool WriteBmp24(const char* path, const ArgbPicture& picture) {
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 gives 15 + 3 = 18, cut down to
  // 16.
  const UINT rowBytes = (picture.width * 3 + 3) & ~3u;
  const DWORD pixelBytes = rowBytes * picture.height;
  // The zeros serve as row padding and as the value of each header field not set below, among them
  // the compression field, where 0 means uncompressed.
  std::vector<BYTE> file(54 + pixelBytes, 0);
  // Stores byte by byte, lowest first, as the format asks, so fields at odd alignments such as
  // offset 2 are no problem.
  auto put16 = [&](size_t at, DWORD v) { file[at] = v & 0xFF, file[at + 1] = (v >> 8) & 0xFF; };
  auto put32 = [&](size_t at, DWORD v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  file[0] = 'B', file[1] = 'M';
  put32(2, static_cast<DWORD>(file.size()));
  // The pixels follow the 14-byte file header and the 40-byte info header.
  put32(10, 54);
  put32(14, 40);
  put32(18, picture.width);
  put32(22, picture.height);
  put16(26, 1);
  put16(28, 24);
  put32(34, pixelBytes);
  put32(38, 2835);  // 72 dots an inch
  put32(42, 2835);
  for (UINT y = 0; y < picture.height; ++y) {
    // A positive height in the header means the bottom row is stored first, so with 3 rows picture
    // row 0 goes to file row 2.
    BYTE* row = &file[54 + static_cast<size_t>(picture.height - 1 - y) * rowBytes];
    for (UINT x = 0; x < picture.width; ++x) {
      const DWORD px = picture.pixels[static_cast<size_t>(y) * picture.width + x];
      // Bytes go out in the order blue, green, red; alpha is dropped.
      row[3 * x] = px & 0xFF;
      row[3 * x + 1] = (px >> 8) & 0xFF;
      row[3 * x + 2] = (px >> 16) & 0xFF;
    }
  }
  std::FILE* f = DataFileOpen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose stands first so that it runs even after a short write. Its result counts too, since
  // buffered data may fail to reach the file only at that point.
  return std::fclose(f) == 0 && ok;
}
