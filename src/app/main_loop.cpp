#include "app/main_loop.h"

#include "app/device.h"
#include "app/frame_log.h"
#include "app/log.h"
#include "app/window.h"
#include "host/win32/window.h"
#include "menus/pause_menu.h"
#include "minigames/guitar_game.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "ui/interface.h"

int IsRunning = 1;
int IsAppActive = 0;
int IsDeviceLost = 0;
granny_system_clock FrameClock{};
granny_system_clock LastFrameClock{};

void RunMainLoop() {
  GrannyGetSystemSeconds(&LastFrameClock);
  while (IsRunning) RunLoopIteration();
}

void RunLoopIteration() {
  GrannyGetSystemSeconds(&FrameClock);
  if (IsAppActive) {
    RECT client;
    GetClientRect(MainWindow, &client);
    const float dt = GrannyGetSecondsElapsed(&LastFrameClock, &FrameClock);
    FrameUpdate(dt);
    LogFrameTime(TheCurrentScene ? TheCurrentScene->name : "", dt);
  }
  // The update may have moved FrameClock on (scene loading, a clock reset): that time stays
  // out of the next frame's dt, and while inactive no time accumulates at all.
  LastFrameClock = FrameClock;
  InvalidateRect(MainWindow, nullptr, FALSE);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void FrameUpdate(float dt) {
  if (PauseMenuActive()) {
    ThePauseMenu->Update(dt);
  } else {
    if (TheCurrentScene) TheCurrentScene->Update(dt);
    if (TheEventQueue) TheEventQueue->Update(dt);
    if (TheInterface) TheInterface->Update(dt);
    if (GuitarState != kGuitarOff) GuitarUpdate(dt);
  }
  if (TheSoundSystem) TheSoundSystem->Update(dt);  // menu or not

  if (IsDeviceLost && TheDevice && TheDevice->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
    ReleaseDeviceResources();
    ResizeWindow();
    if (FAILED(TheDevice->Reset(&PresentParameters))) {
      // Stays lost: the whole step, release included, runs again next frame.
      Log("Device Reset Failed");
    } else {
      RestoreDeviceResources();
      IsDeviceLost = 0;
    }
  }
}

void RequestQuit() { IsRunning = 0; }

void ResetFrameClock() {
  GrannyGetSystemSeconds(&FrameClock);
  LastFrameClock = FrameClock;
}
