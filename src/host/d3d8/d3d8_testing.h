// Hooks for tests and benchmarks: what the adapter reports, a device that is lost or fails to
// reset, counters, and the pixels of the back buffer and of the last presented image.
#pragma once

#include <cstdint>
#include <vector>

#include "host/d3d8/d3d8.h"

namespace d3d8test {

// What the adapter reports. Takes effect for every call made after SetAdapter; a device takes
// its capabilities when it is created (SetDeviceCaps changes those of a device made already).
struct AdapterSetup {
  D3DDISPLAYMODE desktopMode;
  std::vector<D3DDISPLAYMODE> modes;       // GetAdapterModeCount / EnumAdapterModes, in this order
  std::vector<D3DFORMAT> depthFormats;     // depth-stencil formats CheckDeviceFormat accepts
  D3DCAPS8 caps;                           // GetDeviceCaps of the adapter and of its devices
  bool failCreate = false;                 // Direct3DCreate8 answers null
  HRESULT displayModeResult = D3D_OK;      // GetAdapterDisplayMode's answer
  HRESULT createDeviceResult = D3D_OK;     // a failure here makes CreateDevice fail with it
};

// The setup of an unmodified run: the desktop mode, 640 x 480, 800 x 600 and 1024 x 768 in
// X8R8G8B8 and R5G6B5, depth D16, D24S8 and D24X8 (no D32), MaxTextureWidth 4096.
AdapterSetup DefaultAdapter();
void SetAdapter(const AdapterSetup& setup);
const AdapterSetup& CurrentAdapter();
void SetDeviceCaps(IDirect3DDevice8* device, const D3DCAPS8& caps);

// Device loss: Lost makes TestCooperativeLevel and Present answer D3DERR_DEVICELOST; Resettable
// makes TestCooperativeLevel answer D3DERR_DEVICENOTRESET until a Reset succeeds.
void MakeDeviceLost(IDirect3DDevice8* device);
void MakeDeviceResettable(IDirect3DDevice8* device);
// The next `count` calls of Reset fail (D3DERR_DEVICELOST); the device stays resettable.
void FailNextResets(IDirect3DDevice8* device, int count);
int ResetCount(IDirect3DDevice8* device);  // successful resets so far

// Draw calls (DrawPrimitive, DrawIndexedPrimitive and the UP forms) and Present calls that showed a frame.
int DrawCallCount(IDirect3DDevice8* device);
void ResetDrawCallCount(IDirect3DDevice8* device);
int PresentCount(IDirect3DDevice8* device);

// Pixels as A8R8G8B8 values, rows from the top. The presented image is the one GetFrontBuffer
// copies (empty before the first Present).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Image ReadBackBuffer(IDirect3DDevice8* device);
Image ReadPresentedImage(IDirect3DDevice8* device);

// Resources of the device not yet released (textures, buffers, image surfaces).
int LiveResourceCount(IDirect3DDevice8* device);

}  // namespace d3d8test
