// The save-slot thumbnail: the screen as last presented, shrunk to 200 x 150.
#include <cstdio>

#include "app/device.h"
#include "host/d3d8/d3d8.h"
#include "host/d3dx8/d3dx8_tex.h"
#include "host/win32/shell.h"
#include "menus/pause_menu.h"
#include "state/game_state.h"
#include "ui/interface.h"

void PauseMenu::CaptureSlotThumbnail() {
  IDirect3DSurface8* screen = nullptr;
  IDirect3DSurface8* thumbnail = nullptr;
  if (TheDevice && SUCCEEDED(TheDevice->CreateImageSurface(800, 600, D3DFMT_A8R8G8B8, &screen)) &&
      SUCCEEDED(TheDevice->GetFrontBuffer(screen)) &&
      SUCCEEDED(TheDevice->CreateImageSurface(200, 150, D3DFMT_A8R8G8B8, &thumbnail)) &&
      SUCCEEDED(D3DXLoadSurfaceFromSurface(thumbnail, nullptr, nullptr, screen, nullptr, nullptr, D3DX_DEFAULT, 0))) {
    char path[MAX_PATH + 16];
    std::snprintf(path, sizeof path, "saved\\slot%d.bmp", pendingSlot + 1);
    char folder[MAX_PATH] = "";
    bool fits = true;
    if (!GameState::ProbeWritable(path) && SHGetSpecialFolderPathA(nullptr, folder, CSIDL_COMMON_DOCUMENTS, FALSE)) {
      const int length = std::snprintf(path, sizeof path, "%s\\slot%d.bmp", folder, pendingSlot + 1);
      fits = length > 0 && static_cast<std::size_t>(length) < sizeof path;
    }
    // A cut path would name another file.
    if (fits) D3DXSaveSurfaceToFileA(path, D3DXIFF_BMP, thumbnail, nullptr, nullptr);
  }
  if (thumbnail) thumbnail->Release();
  if (screen) screen->Release();
  if (TheInterface) TheInterface->overlayHidden = 0;
}
