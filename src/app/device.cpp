/*
 * Brings up Direct3D for a full-screen 800 x 600 window and splits a device reset into a release
 * half and a rebuild half. CreateD3D picks the back buffer format first, because the depth format
 * is tested against it, then fills PresentParameters and creates the device from them. The
 * device's Reset belongs between ReleaseDeviceResources and RestoreDeviceResources. Both halves
 * reach the interface, the resource cache and the loaded scenes through globals, and skip the
 * first two while they are null.
 */
#include "app/device.h"

#include <climits>

#include "app/log.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "ui/interface.h"

IDirect3D8* TheDirect3D = nullptr;
IDirect3DDevice8* TheDevice = nullptr;
D3DPRESENT_PARAMETERS PresentParameters{};
D3DFORMAT BackBufferFormat = D3DFMT_A8R8G8B8;

namespace {

constexpr UINT kScreenWidth = 800;
constexpr UINT kScreenHeight = 600;

// The numerically lowest format among the adapter's 800 x 600 modes (X8R8G8B8 beats R5G6B5),
// A8R8G8B8 when it lists none.
D3DFORMAT ChooseBackBufferFormat(IDirect3D8* d3d) {
  // Starts above every format value, so the first matching mode is taken. Formats 23 and then 22
  // lower it to 23 and then 22; a repeat at another refresh rate changes nothing.
  int lowest = INT_MAX;
  D3DFORMAT chosen = D3DFMT_A8R8G8B8;
  const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode{};
    if (FAILED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode))) continue;
    if (mode.Width == kScreenWidth && mode.Height == kScreenHeight && static_cast<int>(mode.Format) < lowest) {
      lowest = static_cast<int>(mode.Format);
      chosen = mode.Format;
    }
  }
  return chosen;
}

D3DFORMAT ChooseDepthFormat(IDirect3D8* d3d, D3DFORMAT backBuffer) {
  // Asks for a 32-bit depth surface beside this back buffer format; D16 is the fallback and is not
  // queried.
  const HRESULT hr = d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, backBuffer, D3DUSAGE_DEPTHSTENCIL,
                                            D3DRTYPE_SURFACE, D3DFMT_D32);
  return SUCCEEDED(hr) ? D3DFMT_D32 : D3DFMT_D16;
}

void LogCreateDeviceFailure(HRESULT hr) {
  if (hr == D3DERR_OUTOFVIDEOMEMORY) {
    Log("CreateDevice - Out of video memory");
  } else if (hr == D3DERR_NOTAVAILABLE) {
    Log("CreateDevice - Not Available");
  } else if (hr == D3DERR_INVALIDCALL) {
    Log("CreateDevice - Invalid Call");
  } else {
    Log("CreateDevice - Other Error");
  }
  Log("CreateD3D - Device NOT Created");
}

}  // namespace

// A failure after the first step leaves TheDirect3D set, so ReleaseD3D is still needed to let it
// go.
int CreateD3D(HWND window) {
  TheDirect3D = Direct3DCreate8(D3D_SDK_VERSION);
  if (!TheDirect3D) {
    Log("Direct3DCreate8() failed");
    return 0;
  }
  D3DDISPLAYMODE desktop{};
  if (FAILED(TheDirect3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) {
    Log("GetAdapterDisplayMode() failed");
    return 0;
  }

  BackBufferFormat = ChooseBackBufferFormat(TheDirect3D);
  PresentParameters = D3DPRESENT_PARAMETERS{};
  PresentParameters.BackBufferWidth = kScreenWidth;
  PresentParameters.BackBufferHeight = kScreenHeight;
  PresentParameters.BackBufferFormat = BackBufferFormat;
  PresentParameters.BackBufferCount = 2;
  PresentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;
  PresentParameters.SwapEffect = D3DSWAPEFFECT_FLIP;
  PresentParameters.hDeviceWindow = window;
  // Full screen requires a back buffer that matches a real display mode, hence the search through
  // the adapter's modes.
  PresentParameters.Windowed = FALSE;
  PresentParameters.EnableAutoDepthStencil = TRUE;
  PresentParameters.AutoDepthStencilFormat = ChooseDepthFormat(TheDirect3D, BackBufferFormat);
  PresentParameters.Flags = 0;
  PresentParameters.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
  // Presenting does not wait for the vertical retrace.
  PresentParameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

  const HRESULT hr = TheDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &PresentParameters, &TheDevice);
  if (FAILED(hr)) {
    TheDevice = nullptr;
    LogCreateDeviceFailure(hr);
    return 0;
  }
  return 1;
}

// Clearing both pointers makes a second call, or one after a failed CreateD3D, do nothing more.
void ReleaseD3D() {
  if (TheDevice) TheDevice->Release();
  TheDevice = nullptr;
  if (TheDirect3D) TheDirect3D->Release();
  TheDirect3D = nullptr;
}

// Direct3D 8 refuses a Reset while resources in the default pool are still held, so this has to
// run first.
void ReleaseDeviceResources() {
  if (TheInterface) TheInterface->InvalidateFonts();
  if (TheResourceCache) TheResourceCache->InvalidateModels();
  for (Scene* scene : TheLoadedScenes) scene->ReleaseParticles();
}

void RestoreDeviceResources() {
  if (TheInterface) TheInterface->RestoreFonts();
  if (TheResourceCache) TheResourceCache->RestoreModels();
  for (Scene* scene : TheLoadedScenes) scene->RestoreParticles();
  // A Reset clears the device's lights, so the current scene has to set its own again.
  if (TheCurrentScene) TheCurrentScene->ReapplyLights(1);
}
