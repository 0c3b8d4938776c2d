// Surfaces: image surfaces and texture levels in memory, the back buffer on the GL target.
#include <cstring>

#include "host/d3d8/device_core.h"
#include "host/d3d8/pixel_formats.h"

namespace {
// Keeps the pixels of image surfaces and texture levels in a memory block that callers lock, and
// copies rectangles between such blocks or onto the frame being drawn. A back buffer surface owns
// no block, so it can be neither locked nor used as a copy source. Texture levels and the back
// buffer hand their reference counting on to the texture or the device. Writing to a texture level
// marks its texture dirty, which makes the next BindForDrawing upload it again.
constexpr UINT kMaxSurfaceSide = 8192;

bool KnownFormat(D3DFORMAT f) { return D3dFormatBytesPerPixel(f) != 0 || D3dFormatIsCompressed(f); }
}  // namespace

// Only image surfaces register with the device as tracked resources; a level is reached through
// its texture, which registers itself.
IDirect3DSurface8::IDirect3DSurface8(IDirect3DDevice8* device, Kind kind, UINT width, UINT height, D3DFORMAT format,
                                     D3DPOOL pool, IDirect3DTexture8* owner, UINT level)
    : IDirect3DResource8(device, pool, kind == Kind::Image),
      kind_(kind), width_(width), height_(height), format_(format), owner_(owner), level_(level) {
  if (kind != Kind::BackBuffer) {
    pitch_ = LevelPitch(format, width);
    size_ = static_cast<size_t>(pitch_) * LevelRows(format, height);
    // The new block is left unfilled; bits() zeroes it on first use. A failed allocation throws,
    // which NewOrNull turns into null.
    bits_.reset(new BYTE[size_]);
  }
}

BYTE* IDirect3DSurface8::bits() {
  // Zeroing waits until somebody needs the pixels, so a surface that is first locked whole with
  // discard never pays for it. Reach the block through here, not through bits_, or unset memory
  // may be read.
  if (!cleared_ && bits_) std::memset(bits_.get(), 0, size_);
  cleared_ = true;
  return bits_.get();
}

IDirect3DSurface8::~IDirect3DSurface8() = default;

ULONG IDirect3DSurface8::AddRef() {
  // A level has no count of its own: holding one keeps the whole texture alive, and releasing the
  // last reference through a level frees the texture with all its levels.
  if (kind_ == Kind::TextureLevel) return owner_->AddRef();
  if (kind_ == Kind::BackBuffer) return device_ != nullptr ? device_->AddRef() : 1;
  return IUnknown::AddRef();
}

ULONG IDirect3DSurface8::Release() {
  if (kind_ == Kind::TextureLevel) return owner_->Release();
  if (kind_ == Kind::BackBuffer) return device_ != nullptr ? device_->Release() : 1;
  return IUnknown::Release();
}

HRESULT IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = kind_ == Kind::BackBuffer ? D3DUSAGE_RENDERTARGET : 0;
  desc->Pool = pool_;
  desc->Size = static_cast<UINT>(size_);
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = width_;
  desc->Height = height_;
  return D3D_OK;
}

HRESULT IDirect3DSurface8::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (locked == nullptr || kind_ == Kind::BackBuffer || locked_) return D3DERR_INVALIDCALL;
  size_t offset = 0;
  if (rect != nullptr) {
    // Empty and inverted rectangles are refused along with those that leave the surface. The signs
    // are tested before the casts to unsigned.
    if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
        static_cast<UINT>(rect->right) > width_ || static_cast<UINT>(rect->bottom) > height_)
      return D3DERR_INVALIDCALL;
    if (D3dFormatIsCompressed(format_)) {
      if ((rect->left | rect->top) & 3) return D3DERR_INVALIDCALL;  // whole blocks only
      // Pitch here spans a row of blocks, so pixel coordinates are divided by 4. With 16-byte
      // blocks, left 8 and top 4 give one pitch plus 32 bytes.
      offset = static_cast<size_t>(rect->top / 4) * pitch_ + static_cast<size_t>(rect->left / 4) * BlockBytes(format_);
    } else {
      offset = static_cast<size_t>(rect->top) * pitch_ + static_cast<size_t>(rect->left) * D3dFormatBytesPerPixel(format_);
    }
  }
  // Has to come before the bits() call below, which would otherwise zero the block first. A
  // partial lock keeps the zeroing, since pixels outside the rectangle would stay unset.
  if (rect == nullptr && (flags & D3DLOCK_DISCARD)) cleared_ = true;  // its writer fills it whole
  locked->Pitch = static_cast<INT>(pitch_);
  locked->pBits = bits() + offset;
  locked_ = true;
  // A read-only lock leaves the GL copy current, so it causes no upload.
  if (owner_ != nullptr && (flags & D3DLOCK_READONLY) == 0) owner_->MarkDirty();
  return D3D_OK;
}

HRESULT IDirect3DSurface8::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide || !KnownFormat(format))
    return D3DERR_INVALIDCALL;
  *surface = NewOrNull<IDirect3DSurface8>(this, IDirect3DSurface8::Kind::Image, width, height, format,
                                         D3DPOOL_SYSTEMMEM, nullptr, 0u);
  return *surface != nullptr ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT IDirect3DDevice8::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                                    IDirect3DSurface8* destination, const POINT* destPoints) {
  using Kind = IDirect3DSurface8::Kind;
  // Copying within one surface is refused; memcpy below must not be given overlapping rows.
  if (source == nullptr || destination == nullptr || source == destination) return D3DERR_INVALIDCALL;
  // Rows are copied as raw bytes at per-pixel offsets, hence equal formats and no block
  // compression.
  if (source->kind() == Kind::BackBuffer || source->format() != destination->format() ||
      D3dFormatIsCompressed(source->format()))
    return D3DERR_INVALIDCALL;
  RECT whole{0, 0, static_cast<LONG>(source->width()), static_cast<LONG>(source->height())};
  // A null list or a zero count both mean one piece, the whole source; destPoints[0] still places
  // it when given.
  UINT pieces = (sourceRects == nullptr || count == 0) ? 1 : count;
  UINT bpp = D3dFormatBytesPerPixel(source->format());
  // Check every piece before copying any, so a bad call changes nothing.
  for (UINT i = 0; i < pieces; ++i) {
    const RECT& r = sourceRects != nullptr && count != 0 ? sourceRects[i] : whole;
    // Without destination points each piece keeps its source position.
    POINT at = destPoints != nullptr ? destPoints[i] : POINT{r.left, r.top};
    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top ||
        static_cast<UINT>(r.right) > source->width() || static_cast<UINT>(r.bottom) > source->height())
      return D3DERR_INVALIDCALL;
    // Summed in 64 bits so that a huge position cannot wrap: x 2147483647 plus width 16 gives
    // 2147483663, which fails the test against the destination's width.
    long long right = static_cast<long long>(at.x) + (r.right - r.left);
    long long bottom = static_cast<long long>(at.y) + (r.bottom - r.top);
    if (at.x < 0 || at.y < 0 || right > destination->width() || bottom > destination->height())
      return D3DERR_INVALIDCALL;
  }
  DeviceCore& core = *core_;
  for (UINT i = 0; i < pieces; ++i) {
    const RECT& r = sourceRects != nullptr && count != 0 ? sourceRects[i] : whole;
    POINT at = destPoints != nullptr ? destPoints[i] : POINT{r.left, r.top};
    int w = r.right - r.left, h = r.bottom - r.top;
    const BYTE* src = source->bits();
    if (destination->kind() != Kind::BackBuffer) {
      BYTE* dst = destination->bits();
      for (int y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<size_t>(at.y + y) * destination->pitch() + static_cast<size_t>(at.x) * bpp,
                    src + static_cast<size_t>(r.top + y) * source->pitch() + static_cast<size_t>(r.left) * bpp,
                    static_cast<size_t>(w) * bpp);
      if (destination->owner() != nullptr) destination->owner()->MarkDirty();
      continue;
    }
    // Onto the GL target: rows go bottom-up there.
    std::vector<std::uint32_t>& pixels = core.copyPixels;
    // The buffer belongs to the core and keeps its capacity from one copy to the next.
    pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      const BYTE* row = src + static_cast<size_t>(r.top + y) * source->pitch() + static_cast<size_t>(r.left) * bpp;
      // Rows are stored in reverse: with h = 4, source row 0 goes to row 3. All pieces share one
      // format, so a format without a conversion fails on the first piece, before anything is
      // drawn.
      if (!PixelsToArgb(source->format(), row, static_cast<UINT>(w), &pixels[static_cast<size_t>(h - 1 - y) * w]))
        return D3DERR_INVALIDCALL;
    }
    // The y position is flipped as well: in a frame 600 high, a piece 20 high at y 10 from the top
    // starts 570 rows from the bottom.
    CopyOntoDrawTarget(core, at.x, core.height - at.y - h, w, h, pixels.data());
  }
  return D3D_OK;
}
