// The Direct3D object: the adapter's modes, formats and capabilities, and device creation.
#include <algorithm>

#include "host/d3d8/d3d8_testing.h"
#include "host/d3d8/device_core.h"
#include "host/win32/window_internal.h"

namespace {

// Answers adapter queries from one process-wide AdapterSetup record and builds devices from it.
// The record is filled lazily: the first CurrentAdapter call stores the defaults, with the desktop
// size taken from SDL where it is available, unless SetAdapter has already supplied a setup. The
// IDirect3D8 methods hold no state of their own; they check the adapter number and pointers, then
// copy out of the record, which can also carry forced failure codes. CreateDevice combines the
// record's caps with the caller's parameters in a DeviceCore, gives it a window and GL targets,
// and hands it to the new device.
D3DCAPS8 DefaultCaps() {
  D3DCAPS8 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.AdapterOrdinal = 0;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c.MaxTextureWidth = 4096;
  c.MaxTextureHeight = 4096;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = 4096;
  c.MaxAnisotropy = 1;
  c.MaxTextureBlendStages = kD3dTextureStageCount;
  c.MaxSimultaneousTextures = 4;
  c.MaxActiveLights = 8;
  c.MaxPointSize = 64.0f;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFF;
  c.MaxStreams = 1;
  c.MaxStreamStride = 255;
  return c;
}

struct AdapterHolder {
  bool set = false;
  d3d8test::AdapterSetup setup;
};
// The function-local static is constructed on first use, so callers do not depend on the
// initialisation order of other globals.
AdapterHolder& Holder() {
  static AdapterHolder holder;
  return holder;
}

bool IsTextureFormat(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: case D3DFMT_A8: case D3DFMT_L8:
    case D3DFMT_A8L8: case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace d3d8test {

AdapterSetup DefaultAdapter() {
  AdapterSetup s;
  // These values stand when SDL video cannot start or the desktop mode cannot be read.
  s.desktopMode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
  SDL_DisplayMode mode;
  if (EnsureSdlVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    s.desktopMode.Width = static_cast<UINT>(mode.w);
    s.desktopMode.Height = static_cast<UINT>(mode.h);
    // SDL reports 0 for an unspecified refresh rate; the 60 set above is then kept.
    if (mode.refresh_rate > 0) s.desktopMode.RefreshRate = static_cast<UINT>(mode.refresh_rate);
  }
  const UINT sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
  // Gives six modes, grouped by format: indices 0 to 2 are R5G6B5 and 3 to 5 X8R8G8B8, so mode 4
  // is 800x600 in X8R8G8B8. The desktop mode is not added, so its size may be absent from the
  // list.
  for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    for (const auto& size : sizes) s.modes.push_back(D3DDISPLAYMODE{size[0], size[1], 60, f});
  s.depthFormats = {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8};
  s.caps = DefaultCaps();
  return s;
}

// Replaces the whole record and marks it set, so a call made before the first query keeps the
// defaults from being built at all.
void SetAdapter(const AdapterSetup& setup) {
  Holder().setup = setup;
  Holder().set = true;
}

// The reference points into the shared record, so a later SetAdapter changes what it shows.
const AdapterSetup& CurrentAdapter() {
  AdapterHolder& h = Holder();
  if (!h.set) {
    h.setup = DefaultAdapter();
    h.set = true;
  }
  return h.setup;
}

}  // namespace d3d8test

using d3d8test::CurrentAdapter;

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  // A wrong version returns before the adapter record is touched. The new object starts with one
  // reference, which belongs to the caller.
  if (sdkVersion != D3D_SDK_VERSION || CurrentAdapter().failCreate) return nullptr;
  return new IDirect3D8;
}

UINT IDirect3D8::GetAdapterCount() { return 1; }

HRESULT IDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  if (adapter != D3DADAPTER_DEFAULT || mode == nullptr) return D3DERR_INVALIDCALL;
  // A forced failure leaves the caller's mode unwritten.
  if (FAILED(CurrentAdapter().displayModeResult)) return CurrentAdapter().displayModeResult;
  *mode = CurrentAdapter().desktopMode;
  return D3D_OK;
}

UINT IDirect3D8::GetAdapterModeCount(UINT adapter) {
  // The return type has no room for an error code, so an unknown adapter simply has no modes.
  if (adapter != D3DADAPTER_DEFAULT) return 0;
  return static_cast<UINT>(CurrentAdapter().modes.size());
}

HRESULT IDirect3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) {
  if (adapter != D3DADAPTER_DEFAULT || out == nullptr || mode >= CurrentAdapter().modes.size())
    return D3DERR_INVALIDCALL;
  *out = CurrentAdapter().modes[mode];
  return D3D_OK;
}

HRESULT IDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE /*deviceType*/, D3DFORMAT /*adapterFormat*/,
                                      DWORD usage, D3DRESOURCETYPE /*resourceType*/, D3DFORMAT checkFormat) {
  if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  // Depth-stencil usage is tested first and decides alone, even if the render target bit is set
  // too. Without either bit the format is judged as a texture: R5G6B5 passes there but is refused
  // as a render target.
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    const auto& formats = CurrentAdapter().depthFormats;
    return std::find(formats.begin(), formats.end(), checkFormat) != formats.end() ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  if (usage & D3DUSAGE_RENDERTARGET)
    return (checkFormat == D3DFMT_A8R8G8B8 || checkFormat == D3DFMT_X8R8G8B8) ? D3D_OK : D3DERR_NOTAVAILABLE;
  return IsTextureFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE /*deviceType*/, D3DCAPS8* caps) {
  if (adapter != D3DADAPTER_DEFAULT || caps == nullptr) return D3DERR_INVALIDCALL;
  *caps = CurrentAdapter().caps;
  return D3D_OK;
}

HRESULT IDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE /*deviceType*/, HWND focusWindow, DWORD /*behaviorFlags*/,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
  // Cleared before any check, so every failure below leaves the caller with a null device.
  if (device != nullptr) *device = nullptr;
  if (adapter != D3DADAPTER_DEFAULT || parameters == nullptr || device == nullptr) return D3DERR_INVALIDCALL;
  if (FAILED(CurrentAdapter().createDeviceResult)) return CurrentAdapter().createDeviceResult;
  // Owned by the unique_ptr until the device takes it over; each early return destroys it.
  auto core = std::make_unique<DeviceCore>();
  core->params = *parameters;
  // Width and height fall back separately, so 800 by 0 becomes 800 by kImageHeight. The copy in
  // params keeps the caller's zeros.
  core->width = parameters->BackBufferWidth != 0 ? static_cast<int>(parameters->BackBufferWidth) : kImageWidth;
  core->height = parameters->BackBufferHeight != 0 ? static_cast<int>(parameters->BackBufferHeight) : kImageHeight;
  core->caps = CurrentAdapter().caps;
  // The presentation window takes precedence; the focus window is used only when none is given.
  HWND window = parameters->hDeviceWindow != nullptr ? parameters->hDeviceWindow : focusWindow;
  core->window = SdlWindowOf(window);
  if (core->window == nullptr) {
    // No window of ours: draw into a hidden one (tools and tests that only need the device).
    if (!EnsureSdlVideo()) return D3DERR_NOTAVAILABLE;
    core->window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, core->width, core->height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (core->window == nullptr) return D3DERR_NOTAVAILABLE;
    // Set only for the window created here, which tells it apart from one that belongs to the
    // caller.
    core->ownsWindow = true;
  }
  // Comes last because the core's size and window must be filled in by this point.
  if (!CreateGlTargets(*core)) return D3DERR_NOTAVAILABLE;
  *device = new IDirect3DDevice8(this, std::move(core));
  return D3D_OK;
}
