// A real window and Direct3D device for tests that draw: an 800 x 600 windowed device made the
// way the game makes its own (needs a display: run under Xvfb with SDL_VIDEODRIVER set).
#pragma once

#include <cstdint>
#include <string>

#include "host/d3d8/d3d8.h"
#include "host/win32/window.h"

struct TestDevice {
  HWND window = nullptr;
  IDirect3D8* direct3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DPRESENT_PARAMETERS params{};
};

// Opens the window (with `proc` as its procedure, or one that passes everything to
// DefWindowProcA) and the device. The window is made once per process; later calls draw into it
// again, with the first procedure. On failure says why in `why`.
bool OpenTestDevice(TestDevice* out, std::string* why, WNDPROC proc = nullptr);
void CloseTestDevice(TestDevice* device);

// The colour of one pixel of the back buffer, A8R8G8B8.
std::uint32_t BackBufferPixel(IDirect3DDevice8* device, int x, int y);
