// The save-slot thumbnail: the screen as last presented, shrunk to 200 x 150.
#include <cstdio>

#include "app/device.h"
#include "host/d3d8/d3d8.h"
#include "host/d3dx8/d3dx8_tex.h"
#include "host/win32/files.h"
#include "menus/pause_menu.h"
#include "state/save_paths.h"
#include "ui/interface.h"

void PauseMenu::CaptureSlotThumbnail() {
  IDirect3DSurface8* screen = nullptr;
  IDirect3DSurface8* thumbnail = nullptr;
  if (TheDevice && SUCCEEDED(TheDevice->CreateImageSurface(800, 600, D3DFMT_A8R8G8B8, &screen)) &&
      SUCCEEDED(TheDevice->GetFrontBuffer(screen)) &&
      SUCCEEDED(TheDevice->CreateImageSurface(200, 150, D3DFMT_A8R8G8B8, &thumbnail)) &&
      SUCCEEDED(D3DXLoadSurfaceFromSurface(thumbnail, nullptr, nullptr, screen, nullptr, nullptr, D3DX_DEFAULT, 0))) {
    char name[16];
    std::snprintf(name, sizeof name, "slot%d", pendingSlot + 1);
    char path[kSavePathSize], temp[kSavePathSize + 4];
    WritableSavePath(path, temp, name, "bmp");
    // Written beside the old thumbnail and renamed over it, so a failed write keeps the old one.
    const bool written = SUCCEEDED(D3DXSaveSurfaceToFileA(temp, D3DXIFF_BMP, thumbnail, nullptr, nullptr)) &&
                         DataFileRename(temp, path) == 0;
    if (!written) DataFileRemove(temp);
  }
  if (thumbnail) thumbnail->Release();
  if (screen) screen->Release();
  if (TheInterface) TheInterface->overlayHidden = 0;
}
