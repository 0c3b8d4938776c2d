// Picture files decoded into one neutral form that the texture and surface code copies from.
// Each decoder reads a whole file held in memory and fails cleanly on damaged or truncated input.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "host/d3dx8/d3dx8_tex.h"

// Pixel bytes that a decoder writes in full: allocating them leaves them unset.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) {}
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using ImageBytes = std::vector<BYTE, UnsetAllocator<BYTE>>;

struct DecodedImage {
  UINT width = 0;
  UINT height = 0;
  // A8R8G8B8 when the file carries alpha, X8R8G8B8 (alpha bytes 0xFF) when not, or DXT1 to DXT5
  // blocks as stored in a DDS file.
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
  UINT mipLevels = 1;
  // One entry per level, level i being max(1, width >> i) x max(1, height >> i), rows packed
  // without padding (rows of 4 x 4 blocks for DXT).
  std::vector<ImageBytes> levels;
  // When set by the caller, a 32-bit picture's only level is written here instead (width x
  // height x 4 bytes, rows packed) and levels stays empty; DDS files always fill levels.
  BYTE* into = nullptr;
};

// Where a decoder writes the 32-bit pixels of level 0: the caller's buffer, or a new level, whose
// bytes it must then write every one of.
inline BYTE* NewLevel0(DecodedImage& out) {
  if (out.into) return out.into;
  out.levels.assign(1, ImageBytes(static_cast<size_t>(out.width) * out.height * 4));
  return out.levels[0].data();
}

// With headerOnly the decoder fills in the size, formats and level count and decodes no pixels.
using ImageDecoder = bool (*)(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly);

bool DecodeBmp(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly);
bool DecodeTga(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly);
bool DecodePng(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly);
bool DecodeJpeg(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly);
bool DecodeDds(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly);
bool DecodePpm(const BYTE* data, size_t size, DecodedImage& out, bool headerOnly);

// Picks the decoder by the file's content (the signature, TGA last since it has none).
bool DecodeImage(const void* data, size_t size, DecodedImage& out, bool headerOnly);

// Larger pictures are refused: no texture of the game comes near, and a damaged header must not
// make us allocate gigabytes.
constexpr UINT kMaxImageSide = 8192;

inline bool ImageSizeAcceptable(UINT width, UINT height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// Byte count of one level of a decoded picture.
size_t ImageLevelSize(D3DFORMAT format, UINT width, UINT height);

// Pixels of the 32-bit formats are stored as little-endian 0xAARRGGBB words (bytes B, G, R, A).
inline void StoreArgb(BYTE* p, DWORD argb) { std::memcpy(p, &argb, 4); }
inline DWORD LoadArgb(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

// The bytes of a data file (backslashes and any letter case, see host/win32/files.h).
bool ReadWholeDataFile(const char* path, std::vector<BYTE>& bytes);
