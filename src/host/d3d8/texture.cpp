// Textures: a memory copy of every level, uploaded to GL when the texture is next drawn.
#include <algorithm>

#include "host/d3d8/device_core.h"
#include "host/d3d8/pixel_formats.h"

namespace {
// Holds every level of a texture in memory and hands them to GL only when a draw binds the
// texture. Locks and copies work on the level surfaces and set a dirty flag; BindForDrawing makes
// the GL name on first use and sends the levels while that flag is set. The texture owns its
// levels and they share its reference count. Once detached from its device it has no GL name, and
// binding it yields 0.
UINT FullChainLength(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT side = std::max(width, height); side > 1; side >>= 1) ++levels;
  return levels;
}
}  // namespace

IDirect3DTexture8::IDirect3DTexture8(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                                     D3DFORMAT format, D3DPOOL pool)
    : IDirect3DBaseTexture8(device, pool, true), usage_(usage), format_(format) {
  try {
    for (UINT i = 0; i < levels; ++i) {
      // The shorter side stops at 1 while the longer one goes on halving: level 7 of a 256 x 64
      // texture is 2 x 1.
      UINT w = std::max<UINT>(1, width >> i), h = std::max<UINT>(1, height >> i);
      levels_.push_back(new IDirect3DSurface8(device, IDirect3DSurface8::Kind::TextureLevel, w, h, format, pool, this, i));
    }
  } catch (...) {
    // A constructor that throws never reaches its own destructor, so the levels made so far are
    // deleted here.
    for (IDirect3DSurface8* level : levels_) delete level;
    throw;
  }
}

IDirect3DTexture8::~IDirect3DTexture8() {
  // After Detach the device is null and the GL name already deleted.
  if (device_ != nullptr && glName_ != 0) glDeleteTextures(1, &glName_);
  for (IDirect3DSurface8* level : levels_) delete level;
}

void IDirect3DTexture8::Detach() {
  if (device_ != nullptr && glName_ != 0) glDeleteTextures(1, &glName_);
  glName_ = 0;
  device_ = nullptr;
  // Levels are not tracked by the device, so their pointers to it must be cleared from here.
  for (IDirect3DSurface8* level : levels_) level->device_ = nullptr;
}

DWORD IDirect3DTexture8::GetLevelCount() { return static_cast<DWORD>(levels_.size()); }

HRESULT IDirect3DTexture8::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size() || desc == nullptr) return D3DERR_INVALIDCALL;
  HRESULT hr = levels_[level]->GetDesc(desc);
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  return hr;
}

HRESULT IDirect3DTexture8::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  // The reference is taken on the texture, matching the level's Release, which is passed on to the
  // texture.
  AddRef();
  *surface = levels_[level];
  return D3D_OK;
}

HRESULT IDirect3DTexture8::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->LockRect(locked, rect, flags);
}

HRESULT IDirect3DTexture8::UnlockRect(UINT level) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->UnlockRect();
}

unsigned IDirect3DTexture8::BindForDrawing() {
  if (device_ == nullptr) return 0;
  GlFormat f;
  if (!GlFormatOf(format_, &f)) return 0;
  if (glName_ == 0) {
    glGenTextures(1, &glName_);
    glBindTexture(GL_TEXTURE_2D, glName_);
    // GL expects a chain down to 1 x 1 by default and treats a shorter one as incomplete when
    // mipmaps are sampled. Three levels set this to 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_.size()) - 1);
    // A fresh GL name has no images, so an upload is due even if the memory has not changed.
    dirty_ = true;
  } else {
    glBindTexture(GL_TEXTURE_2D, glName_);
  }
  if (dirty_) {
    // One flag covers the whole texture, so a change to a single level sends them all again.
    // Levels nobody has written go up as zeros through bits().
    for (size_t i = 0; i < levels_.size(); ++i) {
      IDirect3DSurface8* l = levels_[i];
      if (f.compressed)
        Gl().CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), f.internalFormat, static_cast<GLsizei>(l->width_),
                                  static_cast<GLsizei>(l->height_), 0, static_cast<GLsizei>(l->size()),
                                  l->bits());
      else
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(f.internalFormat),
                     static_cast<GLsizei>(l->width_), static_cast<GLsizei>(l->height_), 0, f.format, f.type,
                     l->bits());
    }
    dirty_ = false;
  }
  return glName_;
}

HRESULT IDirect3DDevice8::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture8** texture) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  const D3DCAPS8& caps = core_->caps;
  if (width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0 || !GlFormatOf(format, nullptr))
    return D3DERR_INVALIDCALL;
  UINT full = FullChainLength(width, height);
  // A count above the full chain is cut down rather than refused. 256 x 64 allows 9 levels,
  // counted from the longer side.
  if (levels == 0 || levels > full) levels = full;
  *texture = NewOrNull<IDirect3DTexture8>(this, width, height, levels, usage, format, pool);
  return *texture != nullptr ? D3D_OK : E_OUTOFMEMORY;
}
