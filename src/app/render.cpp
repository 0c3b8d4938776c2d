/*
 * Draws one frame: a movie held by the event queue takes the whole frame; otherwise the scene, the
 * interface and the pause menu follow in that order.
 */
#include "app/render.h"

#include "menus/pause_menu.h"
#include "objects2d/movie_player.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "ui/interface.h"

void RenderFrame(IDirect3DDevice8* device) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
  // Without a begun scene, EndScene must not run.
  if (FAILED(device->BeginScene())) return;
  if (TheEventQueue && TheEventQueue->movie) {
    TheEventQueue->movie->Present();
  } else {
    if (TheCurrentScene) TheCurrentScene->Render();
    if (TheInterface) TheInterface->Draw();
    if (PauseMenuActive()) ThePauseMenu->Draw();
  }
  device->EndScene();
}
