// The save-slot thumbnail: the screen as last presented, shrunk to 200 x 150.
#include <cstdio>

#include "app/device.h"
#include "host/d3d8/d3d8.h"
#include "host/d3dx8/d3dx8_tex.h"
#include "menus/pause_menu.h"
#include "ui/interface.h"

void PauseMenu::CaptureSlotThumbnail() {
  IDirect3DSurface8* screen = nullptr;
  IDirect3DSurface8* thumbnail = nullptr;
  if (TheDevice && SUCCEEDED(TheDevice->CreateImageSurface(800, 600, D3DFMT_A8R8G8B8, &screen)) &&
      SUCCEEDED(TheDevice->GetFrontBuffer(screen)) &&
      SUCCEEDED(TheDevice->CreateImageSurface(200, 150, D3DFMT_A8R8G8B8, &thumbnail)) &&
      SUCCEEDED(D3DXLoadSurfaceFromSurface(thumbnail, nullptr, nullptr, screen, nullptr, nullptr, D3DX_DEFAULT, 0))) {
    char path[64];
    std::snprintf(path, sizeof path, "saved\\slot%d.bmp", pendingSlot + 1);
    // The fall-back to the shared documents folder waits for the saved games' writability probe.
    D3DXSaveSurfaceToFileA(path, D3DXIFF_BMP, thumbnail, nullptr, nullptr);
  }
  if (thumbnail) thumbnail->Release();
  if (screen) screen->Release();
  if (TheInterface) TheInterface->overlayHidden = 0;
}
