#include "app/startup.h"

#include "app/log.h"
#include "app/window.h"
#include "host/bink/bink.h"
#include "menus/pause_menu.h"
#include "platform/resource_cache.h"
#include "platform/sound_system.h"
#include "scene/caption_overrides.h"
#include "scene/location.h"
#include "script/event_queue.h"
#include "ui/interface.h"

int StartupChecks() { return 1; }

int AppStartUp(IDirect3DDevice8*, const char*) {
  Log("AppStartUp ()");
  new ResourceCache();
  new Interface();
  LoadCaptionOverrides();
  new PauseMenu();
  TheEventQueue = new EventQueue();
  new SoundSystem();
  if (TheSoundSystem->Init(MainWindow) == 0) {
    Log("DirectSound Initialized");
    // Videos play their sound through the same DirectSound object.
    BinkSetSoundSystem(BinkOpenDirectSound, reinterpret_cast<std::uintptr_t>(TheSoundSystem->GetDirectSound()));
  } else {
    // The game runs silent.
    Log("Init DirectSound failed");
    delete TheSoundSystem;
    TheSoundSystem = nullptr;
  }
  ClipCursorToGame();
  return 1;
}

void AppShutdown(IDirect3DDevice8*) {
  ClipCursor(nullptr);
  FreeCaptionOverrides();
  delete TheEventQueue;
  TheEventQueue = nullptr;
  delete ThePauseMenu;
  ThePauseMenu = nullptr;
  delete TheInterface;
  TheInterface = nullptr;
  DeleteAllScenes();
  delete TheSoundSystem;
  TheSoundSystem = nullptr;
  // After the scenes, whose objects give their pictures and models back to it.
  delete TheResourceCache;
  TheResourceCache = nullptr;
}

void ClipCursorToGame() {
  RECT area;
  SetRect(&area, 2, 2, 798, 598);
  ClipCursor(&area);
}
