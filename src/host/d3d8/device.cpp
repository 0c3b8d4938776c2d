// The device: its GL context and targets, scenes, clearing, presenting and resetting.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/d3d8/pipeline.h"
#include "host/win32/window_internal.h"

namespace {

// Storage is allocated with null pixels, so the contents are undefined until something clears or
// writes them. Both filters are set because GL's default minifying filter expects mipmaps, which
// this texture does not have. The 2D texture binding is left at 0.
GLuint MakeColorTexture(int width, int height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  return name;
}

// A frame is drawn into the window itself when the window shows it unscaled, has the depth and
// stencil bits of the back target, lacks only the alpha that the back-buffer format lacks too,
// and can be read back; otherwise into the back target, which Present copies into the window.
void ChooseDrawTarget(DeviceCore& core) {
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(core.window, &dw, &dh);
  const Uint32 flags = SDL_GetWindowFlags(core.window);
  const bool shown = (flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
  const bool noAlpha = core.params.BackBufferFormat == D3DFMT_X8R8G8B8;
  // Any failed condition sends the frame to the back target: a 640 x 480 back buffer in a 1280 x
  // 960 drawable, for instance, fails the size test. The windowPixels pointer is tested first
  // because it is dereferenced at the end.
  const bool intoWindow = core.windowPixels && core.windowHasDepthStencil && noAlpha && shown && dw == core.width &&
                          dh == core.height && core.windowPixels->Viewable();
  core.drawFbo = intoWindow ? 0 : core.backFbo;
  // The window and the back target have separate depth buffers, so what is known about one says
  // nothing about the other. On a switch the record is dropped, and the next depth clear covers
  // its full area. Without this, DepthToClear could skip pixels that hold old depth.
  if (intoWindow != core.depthInWindow) {
    core.depthInWindow = intoWindow;
    NoteDepthUnknown(core);
  }
}

// glClear obeys the scissor box and the write masks, so all of them are opened first; otherwise a
// mask left by earlier drawing would keep old pixels. Depth becomes 1.0 everywhere, and noting
// that lets later depth-only clears to 1.0 stay small.
void ClearBackToBlack(DeviceCore& core) {
  BindDrawTarget(core);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  NoteDepthCleared(core, RECT{0, 0, core.width, core.height}, 1.0f);
}

}  // namespace

// Creates the context, loads the GL functions and builds the targets. On false, whatever was
// already made stays in the core, and DeviceCore's destructor frees it.
bool CreateGlTargets(DeviceCore& core) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  core.context = SDL_GL_CreateContext(core.window);
  if (core.context == nullptr) {
    std::fprintf(stderr, "dk4: no OpenGL context: %s\n", SDL_GetError());
    return false;
  }
  if (SDL_GL_MakeCurrent(core.window, core.context) != 0 || !Gl().Load()) return false;
  // The attributes above are only requests, so the bits actually granted are read back. This has
  // to happen while the window's framebuffer is still bound, because MakeTargets binds others,
  // whose bits would be reported instead.
  GLint depth = 0, stencil = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  core.windowHasDepthStencil = depth >= 24 && stencil >= 8;
  core.windowPixels = WindowPixels::Attach(core.window);
  SDL_GL_SetSwapInterval(core.params.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0);
  // Rows are tightly packed in both directions, with no padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return MakeTargets(core);
}

// Needs a current context, loaded functions and no existing targets, since the names in the core
// are overwritten. It leaves the draw target chosen and cleared. On false, the names made so far
// remain in the core for DestroyTargets.
bool MakeTargets(DeviceCore& core) {
  GlFunctions& gl = Gl();
  core.backColor = MakeColorTexture(core.width, core.height);
  gl.GenRenderbuffers(1, &core.backDepth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, core.backDepth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, core.width, core.height);
  gl.GenFramebuffers(1, &core.backFbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, core.backFbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, core.backColor, 0);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, core.backDepth);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;

  // The second target of the flip: the presented image stays in it while the next frame is drawn
  // into the other one. Both share the depth buffer.
  core.frontColor = MakeColorTexture(core.width, core.height);
  gl.GenFramebuffers(1, &core.frontFbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, core.frontFbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, core.frontColor, 0);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, core.backDepth);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  // The front target is still bound here, so this blackens the image that ReadPresented finds
  // there before a frame has been presented. Depth is left to ClearBackToBlack below.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ChooseDrawTarget(core);
  ClearBackToBlack(core);
  return true;
}

// Can run on half-built targets and more than once: each name is tested before deletion and zeroed
// afterwards. The framebuffer functions may be null when loading them failed, hence the checks.
// The context, the white texture and the game's own textures survive, which Reset relies on.
void DestroyTargets(DeviceCore& core) {
  if (core.context == nullptr) return;
  GlFunctions& gl = Gl();
  if (gl.DeleteFramebuffers != nullptr) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (core.backFbo) gl.DeleteFramebuffers(1, &core.backFbo);
    if (core.frontFbo) gl.DeleteFramebuffers(1, &core.frontFbo);
    if (core.backDepth) gl.DeleteRenderbuffers(1, &core.backDepth);
  }
  if (core.backColor) glDeleteTextures(1, &core.backColor);
  if (core.frontColor) glDeleteTextures(1, &core.frontColor);
  if (core.copyFbo && gl.DeleteFramebuffers != nullptr) gl.DeleteFramebuffers(1, &core.copyFbo);
  if (core.copyColor) glDeleteTextures(1, &core.copyColor);
  core.backFbo = core.frontFbo = core.backDepth = core.backColor = core.frontColor = 0;
  // The copy target has the size of the back buffer, so it goes too; CopyOntoDrawTarget makes a
  // new one at the new size when it next needs it.
  core.copyFbo = core.copyColor = core.drawFbo = 0;
  core.frontInWindow = false;
  NoteDepthUnknown(core);
}

void DestroyGlTargets(DeviceCore& core) {
  DestroyTargets(core);
  if (core.context != nullptr && core.whiteTexture) glDeleteTextures(1, &core.whiteTexture);
  core.whiteTexture = 0;
}

// The order matters: GL objects are deleted while their context exists, then the context, then the
// window it was made for. A window the core does not own is left open.
DeviceCore::~DeviceCore() {
  DestroyGlTargets(*this);
  if (context != nullptr) {
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
  }
  if (ownsWindow && window != nullptr) SDL_DestroyWindow(window);
}

// A drawFbo of 0 is the window's own framebuffer. GL_FRAMEBUFFER sets the read and the draw
// binding together, so functions that bind either one separately end with this call to restore
// both.
void BindDrawTarget(DeviceCore& core) { Gl().BindFramebuffer(GL_FRAMEBUFFER, core.drawFbo); }

// GL returns the bottom row first, while callers expect the top row first, so rows are copied in
// reverse: at height 480, row 0 of the result comes from row 479 of what was read.
std::vector<std::uint32_t> ReadFramebuffer(DeviceCore& core, GLuint fbo) {
  std::vector<std::uint32_t> rows(static_cast<size_t>(core.width) * core.height);
  std::vector<std::uint32_t> flipped(rows.size());
  Gl().BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadPixels(0, 0, core.width, core.height, GL_BGRA, GL_UNSIGNED_BYTE, flipped.data());
  BindDrawTarget(core);
  for (int y = 0; y < core.height; ++y)
    std::memcpy(&rows[static_cast<size_t>(y) * core.width], &flipped[static_cast<size_t>(core.height - 1 - y) * core.width],
                sizeof(std::uint32_t) * core.width);
  return rows;
}

// The rectangle is in GL coordinates: y counts from the bottom and the first row of pixels is the
// lowest. It must lie inside the back buffer's size.
void CopyOntoDrawTarget(DeviceCore& core, int x, int y, int w, int h, const std::uint32_t* pixels) {
  if (core.drawFbo != 0) {
    glBindTexture(GL_TEXTURE_2D, core.backColor);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return;
  }
  // The window's pixels cannot be written as a texture's: they pass through one of their own.
  GlFunctions& gl = Gl();
  // Made on first use and kept until DestroyTargets, so frames drawn into the back target never
  // pay for it.
  if (core.copyFbo == 0) {
    core.copyColor = MakeColorTexture(core.width, core.height);
    gl.GenFramebuffers(1, &core.copyFbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, core.copyFbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, core.copyColor, 0);
  }
  glBindTexture(GL_TEXTURE_2D, core.copyColor);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The scissor test also cuts blits, so a box left enabled would drop part of the copy.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, core.copyFbo);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.BlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  BindDrawTarget(core);
}

// Follows frontInWindow, which Present sets according to where the last frame was drawn. An empty
// result means the window could not be read; rows are cleared on failure so that no partial image
// gets through.
std::vector<std::uint32_t> ReadPresented(DeviceCore& core) {
  if (!core.frontInWindow) return ReadFramebuffer(core, core.frontFbo);
  std::vector<std::uint32_t> rows;
  if (!core.windowPixels->Read(core.width, core.height, rows)) rows.clear();
  return rows;
}

// Holds a reference on the parent for the device's whole life; the destructor gives it back last.
// Without an automatic depth buffer, depth testing starts switched off, overriding the default
// state. Reset repeats both state steps.
IDirect3DDevice8::IDirect3DDevice8(IDirect3D8* parent, std::unique_ptr<DeviceCore> core)
    : parent_(parent), core_(std::move(core)) {
  parent_->AddRef();
  core_->self = this;
  SetDefaultStates(core_->state, core_->width, core_->height);
  if (!core_->params.EnableAutoDepthStencil) core_->state.render[D3DRS_ZENABLE] = D3DZB_FALSE;
  core_->backBuffer = new IDirect3DSurface8(this, IDirect3DSurface8::Kind::BackBuffer, core_->width, core_->height,
                                            core_->params.BackBufferFormat, D3DPOOL_DEFAULT, nullptr, 0);
}

IDirect3DDevice8::~IDirect3DDevice8() {
  DeviceCore& core = *core_;
  // A state block still being recorded holds references of its own and is not yet among the
  // finished blocks, so it is released separately.
  if (core.recording != nullptr) {
    ReleaseStateReferences(core.recording->values);
    delete core.recording;
    core.recording = nullptr;
  }
  for (auto& [token, block] : core.blocks) ReleaseStateReferences(block->values);
  core.blocks.clear();
  ReleaseStateReferences(core.state);
  // Whatever the game still holds is cut loose while the context can still free its GL objects.
  std::vector<IDirect3DResource8*> left(core.resources.begin(), core.resources.end());
  // The loop walks a copy and the set is emptied beforehand, so Detach cannot disturb the
  // iteration by changing the set.
  core.resources.clear();
  for (IDirect3DResource8* r : left) r->Detach();
  delete core.backBuffer;
  // Destroys the context, so everything that frees GL objects has to come before it.
  core_.reset();
  parent_->Release();
}

HRESULT IDirect3DDevice8::TestCooperativeLevel() {
  switch (core_->loss) {
    case LossState::Lost: return D3DERR_DEVICELOST;
    case LossState::Resettable: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
  }
}

HRESULT IDirect3DDevice8::GetDeviceCaps(D3DCAPS8* caps) {
  if (caps == nullptr) return D3DERR_INVALIDCALL;
  *caps = core_->caps;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDirect3D(IDirect3D8** direct3d) {
  if (direct3d == nullptr) return D3DERR_INVALIDCALL;
  // The caller receives its own reference and must release it.
  parent_->AddRef();
  *direct3d = parent_;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::Reset(D3DPRESENT_PARAMETERS* parameters) {
  DeviceCore& core = *core_;
  if (parameters == nullptr) return D3DERR_INVALIDCALL;
  // A lost device is refused before failResets is looked at, so such a call does not use up one of
  // the requested failures.
  if (core.loss == LossState::Lost) return D3DERR_DEVICELOST;
  if (core.failResets > 0) {
    --core.failResets;
    core.loss = LossState::Resettable;
    return D3DERR_DEVICELOST;
  }
  // As on the original device, everything in the default pool must have been released first.
  for (IDirect3DResource8* r : core.resources) {
    if (r->pool() == D3DPOOL_DEFAULT) {
      core.loss = LossState::Resettable;
      return D3DERR_INVALIDCALL;
    }
  }
  // A width or height of 0 keeps the current one: 0 x 600 on a 640 x 480 device gives 640 x 600.
  int width = parameters->BackBufferWidth != 0 ? static_cast<int>(parameters->BackBufferWidth) : core.width;
  int height = parameters->BackBufferHeight != 0 ? static_cast<int>(parameters->BackBufferHeight) : core.height;
  if (width != core.width || height != core.height) {
    // New targets in the same context, so the textures' GL objects stay valid.
    DestroyTargets(core);
    core.width = width;
    core.height = height;
    if (!MakeTargets(core)) {
      core.loss = LossState::Resettable;
      return D3DERR_NOTAVAILABLE;
    }
    core.backBuffer->width_ = static_cast<UINT>(width);
    core.backBuffer->height_ = static_cast<UINT>(height);
  }
  core.params = *parameters;
  core.backBuffer->format_ = parameters->BackBufferFormat;
  // References held by the old state are released before it is overwritten; afterwards nothing
  // would remember them.
  ReleaseStateReferences(core.state);
  core.state = DeviceStates{};
  SetDefaultStates(core.state, core.width, core.height);
  if (!core.params.EnableAutoDepthStencil) core.state.render[D3DRS_ZENABLE] = D3DZB_FALSE;
  // Needed even after MakeTargets, which chose while core.params still held the old values: a
  // changed back-buffer format can move drawing between the window and the back target.
  ChooseDrawTarget(core);
  ClearBackToBlack(core);
  core.inScene = false;
  core.loss = LossState::Operational;
  ++core.resets;
  return D3D_OK;
}

// Scenes do not nest: a second BeginScene fails, as does an EndScene without a beginning. Present
// refuses to run while a scene is open, and a successful Reset closes it.
HRESULT IDirect3DDevice8::BeginScene() {
  if (core_->inScene) return D3DERR_INVALIDCALL;
  core_->inScene = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::EndScene() {
  if (!core_->inScene) return D3DERR_INVALIDCALL;
  core_->inScene = false;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  DeviceCore& core = *core_;
  if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0) return D3DERR_INVALIDCALL;
  if (count != 0 && rects == nullptr) return D3DERR_INVALIDCALL;
  BindDrawTarget(core);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    mask |= GL_COLOR_BUFFER_BIT;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour is packed as A8R8G8B8: 0xFF804000 becomes red 128/255, green 64/255, blue 0 and
    // alpha 1.
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 ((color >> 24) & 0xFF) / 255.0f);
  }
  // Clamped once, so GL and the depth record see the same value: clears to 1.5 and to 1.0 both
  // count as 1.0.
  const float depth = std::clamp(z, 0.0f, 1.0f);
  if (flags & D3DCLEAR_ZBUFFER) {
    mask |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    glClearDepth(depth);
  }
  if (flags & D3DCLEAR_STENCIL) {
    mask |= GL_STENCIL_BUFFER_BIT;
    glStencilMask(0xFF);
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
  }
  // Clears stay inside the viewport, and inside each rectangle when given.
  const D3DVIEWPORT8& vp = core.state.viewport;
  LONG vx1 = static_cast<LONG>(vp.X), vy1 = static_cast<LONG>(vp.Y);
  LONG vx2 = vx1 + static_cast<LONG>(vp.Width), vy2 = vy1 + static_cast<LONG>(vp.Height);
  glEnable(GL_SCISSOR_TEST);
  DWORD pieces = count == 0 ? 1 : count;
  for (DWORD i = 0; i < pieces; ++i) {
    LONG x1 = vx1, y1 = vy1, x2 = vx2, y2 = vy2;
    if (count != 0) {
      x1 = std::max(x1, rects[i].x1);
      y1 = std::max(y1, rects[i].y1);
      x2 = std::min(x2, rects[i].x2);
      y2 = std::min(y2, rects[i].y2);
    }
    // A rectangle outside the viewport comes out empty or inverted and is skipped. With a viewport
    // 640 wide, one from 600 to 700 is cut to 600 to 640.
    if (x2 <= x1 || y2 <= y1) continue;
    const RECT area{x1, y1, x2, y2};
    // Depth alone: only what draws have changed since it last held this value.
    const RECT touched = flags == D3DCLEAR_ZBUFFER ? DepthToClear(core, area, depth) : area;
    if (touched.right > touched.left && touched.bottom > touched.top) {
      // Rectangles count y from the top, GL from the bottom. At height 480, rows 100 to 200 give a
      // scissor box starting at 280 and 100 high.
      glScissor(touched.left, core.height - touched.bottom, touched.right - touched.left, touched.bottom - touched.top);
      glClear(mask);
    }
    // Noted even when nothing needed clearing, since the area holds the value either way. An area
    // covering the whole target empties the dirty rectangle; a smaller one with the same value
    // leaves it unchanged.
    if (flags & D3DCLEAR_ZBUFFER) NoteDepthCleared(core, area, depth);
  }
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

HRESULT IDirect3DDevice8::Present(const RECT* /*sourceRect*/, const RECT* /*destRect*/, HWND /*destWindow*/,
                                  const void* /*dirtyRegion*/) {
  DeviceCore& core = *core_;
  if (core.loss != LossState::Operational) return D3DERR_DEVICELOST;
  if (core.inScene) return D3DERR_INVALIDCALL;
  if (core.drawFbo == 0) {
    // Drawn in the window itself: the swap shows it, and the window keeps it for GetFrontBuffer.
    SDL_GL_SwapWindow(core.window);
    core.frontInWindow = true;
  } else {
    // The back target is shown scaled into the window and becomes the front one, which
    // GetFrontBuffer reads; the next frame is drawn into the other, as in a flip chain.
    GlFunctions& gl = Gl();
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(core.window, &dw, &dh);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, core.backFbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    SDL_Rect r = LetterboxRect(dw, dh, core.width, core.height);
    const bool fills = r.x == 0 && r.y == 0 && r.w == dw && r.h == dh;
    if (!fills) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    const bool sameSize = r.w == core.width && r.h == core.height;
    // The letterbox counts y from the top, so it is turned over for GL: y 100 and height 480 in a
    // window 600 high fill rows 20 to 500. Unscaled copies use nearest filtering to keep pixels
    // exact.
    gl.BlitFramebuffer(0, 0, core.width, core.height, r.x, dh - r.y - r.h, r.x + r.w, dh - r.y, GL_COLOR_BUFFER_BIT,
                       sameSize ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(core.window);
    // Framebuffers and textures swap together, so backColor stays the texture attached to backFbo.
    // The shared depth buffer does not change hands, so its record stays valid.
    std::swap(core.backFbo, core.frontFbo);
    std::swap(core.backColor, core.frontColor);
    core.frontInWindow = false;
  }
  // After the swap drawFbo still names the framebuffer that was just presented, so choosing again
  // is required before anything is drawn. It also picks up a window that was resized, hidden or
  // shown.
  ChooseDrawTarget(core);
  BindDrawTarget(core);
  core.presentedOnce = true;
  ++core.presents;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // A count of 0 is treated as 1. With 2, indices 0 and 1 are both accepted and return the same
  // surface.
  UINT count = std::max<UINT>(1, core_->params.BackBufferCount);
  if (index >= count || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  core_->backBuffer->AddRef();
  *surface = core_->backBuffer;
  return D3D_OK;
}

// The destination may be larger than the back buffer: rows advance by its pitch, and pixels beyond
// the image are left as they were.
HRESULT IDirect3DDevice8::GetFrontBuffer(IDirect3DSurface8* destination) {
  DeviceCore& core = *core_;
  if (destination == nullptr || destination->kind() == IDirect3DSurface8::Kind::BackBuffer ||
      destination->format() != D3DFMT_A8R8G8B8 || destination->width() < static_cast<UINT>(core.width) ||
      destination->height() < static_cast<UINT>(core.height))
    return D3DERR_INVALIDCALL;
  std::vector<std::uint32_t> image = ReadPresented(core);
  if (image.empty()) return D3DERR_NOTAVAILABLE;
  BYTE* bytes = destination->bits();
  for (int y = 0; y < core.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(bytes + static_cast<size_t>(y) * destination->pitch());
    // Alpha is forced to opaque: 0x00123456 is stored as 0xFF123456.
    for (int x = 0; x < core.width; ++x) row[x] = image[static_cast<size_t>(y) * core.width + x] | 0xFF000000u;
  }
  if (destination->owner() != nullptr) destination->owner()->MarkDirty();
  return D3D_OK;
}
