/*
 * Opens a window once per process and builds a Direct3D 8 device on it for each call, filling the
 * caller's TestDevice step by step. OpenTestDevice runs the window step first, because the device
 * needs a window handle, and stops at the first failure with the reason in why. CloseTestDevice
 * undoes the device step alone, so the window stays for the next call.
 */
#include "support/d3d8_device.h"

#include <cstdlib>

#include "host/d3d8/d3d8_testing.h"

namespace {
bool OpenWindow(TestDevice* out, std::string* why, WNDPROC proc);
bool OpenDevice(TestDevice* out, std::string* why);

LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

bool OpenTestDevice(TestDevice* out, std::string* why, WNDPROC proc) {
  // There is one window per process; a second device (benchmark runs) draws into the same one.
  static HWND window = nullptr;
  if (window != nullptr) {
    out->window = window;
  } else if (!OpenWindow(out, why, proc)) {
    return false;
  }
  // Remembered only after success, so a failed first call leaves it null and the next call tries
  // again.
  window = out->window;
  return OpenDevice(out, why);
}

namespace {
bool OpenWindow(TestDevice* out, std::string* why, WNDPROC proc) {
  setenv("DK4_WINDOWED", "1", 1);
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  wc.lpfnWndProc = proc != nullptr ? proc : DefaultProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TestClass";
  RegisterClassA(&wc);
  // CreateWindowExA takes the outer size, so borders and caption are added to keep 800 x 600 for
  // drawing. With a frame of 4 and a caption of 20 it asks for 808 x 628.
  int frame = GetSystemMetrics(SM_CYFRAME);
  out->window = CreateWindowExA(WS_EX_TOPMOST, "TestClass", "test", WS_VISIBLE | WS_SYSMENU, CW_USEDEFAULT,
                                CW_USEDEFAULT, 800 + 2 * frame, 600 + GetSystemMetrics(SM_CYCAPTION) + 2 * frame,
                                nullptr, nullptr, wc.hInstance, nullptr);
  if (out->window == nullptr) {
    *why = "no window (is a display there?)";
    return false;
  }
  return true;
}

bool OpenDevice(TestDevice* out, std::string* why) {
  out->direct3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (out->direct3d == nullptr) {
    *why = "Direct3DCreate8 failed";
    return false;
  }
  D3DPRESENT_PARAMETERS& p = out->params;
  p = D3DPRESENT_PARAMETERS{};
  p.BackBufferWidth = 800;
  p.BackBufferHeight = 600;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 2;
  p.SwapEffect = D3DSWAPEFFECT_FLIP;
  p.hDeviceWindow = out->window;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  // If this fails, direct3d stays set in out, and CloseTestDevice can still release it.
  HRESULT hr = out->direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, out->window,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &out->device);
  if (FAILED(hr)) {
    *why = "CreateDevice failed";
    return false;
  }
  return true;
}
}  // namespace

void CloseTestDevice(TestDevice* device) {
  // The device goes before the interface that made it. Both pointers are then cleared, so a second
  // call does nothing.
  if (device->device != nullptr) device->device->Release();
  if (device->direct3d != nullptr) device->direct3d->Release();
  device->device = nullptr;
  device->direct3d = nullptr;
}

std::uint32_t BackBufferPixel(IDirect3DDevice8* device, int x, int y) {
  return d3d8test::ReadBackBuffer(device).At(x, y);
}
