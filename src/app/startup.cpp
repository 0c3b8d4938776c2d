#include "app/startup.h"

#include <cstdlib>

#include "app/error_message.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/window.h"
#include "characters/path_planner.h"
#include "host/bink/bink.h"
#include "host/granny/granny_file.h"
#include "host/win32/file_mapping.h"
#include "host/win32/memory_status.h"
#include "menus/pause_menu.h"
#include "menus/save_slots.h"
#include "platform/random.h"
#include "platform/resource_cache.h"
#include "platform/sound_system.h"
#include "scene/caption_overrides.h"
#include "scene/location.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"
#include "ui/inventory.h"

HANDLE SingleInstanceMapping = nullptr;

namespace {

template <typename T>
void DeleteGlobal(T*& global) {
  delete global;
  global = nullptr;
}

}  // namespace

int StartupChecks() {
  // The name marks a running copy for as long as this one runs.
  SingleInstanceMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, "Dekkel Fendrill 4");
  if (SingleInstanceMapping && GetLastError() == ERROR_ALREADY_EXISTS) {
    ShowErrorMessage("error", "running");
    CloseHandle(SingleInstanceMapping);
    SingleInstanceMapping = nullptr;
    return 0;
  }
  MEMORYSTATUS memory;
  GlobalMemoryStatus(&memory);
  if (memory.dwTotalPageFile == 0 || memory.dwAvailPageFile == 0 || memory.dwTotalVirtual == 0 ||
      memory.dwAvailVirtual == 0) {
    ShowErrorMessage("error", "virtual");
    return 0;
  }
  return 1;
}

int AppStartUp(IDirect3DDevice8*, const char*) {
  Log("AppStartUp ()");
  if (!GrannyVersionsMatch_(2, 4, 0, 10)) Log("Granny version mismatch");
  new ResourceCache();
  new Interface();
  (new PathPlanner())->Init();
  TheLocationName[0] = '\0';
  LoadCaptionOverrides();
  LoadSettings();
  new PauseMenu();
  TheEventQueue = new EventQueue();
  new Inventory();
  new GameState();
  RemoveInterruptedSaves();  // what saves that a kill cut short left in the saved games' folders
  new SoundSystem();
  if (TheSoundSystem->Init(MainWindow) == 0) {
    Log("DirectSound Initialized");
    // Videos play their sound through the same DirectSound object.
    BinkSetSoundSystem(BinkOpenDirectSound, reinterpret_cast<std::uintptr_t>(TheSoundSystem->GetDirectSound()));
  } else {
    // The game runs silent.
    Log("Init DirectSound failed");
    DeleteGlobal(TheSoundSystem);
  }

  for (const char* movie : {"VELTRANO-K", "TALVIK", "kolvane", "intro", "pellum", "braxmovies", "brax", "dk4legal"})
    TheEventQueue->AddEvent("movie", movie);
  SetLocationShown(0);  // the first location loads without a loading screen
  TheEventQueue->AddEvent("location", "menus");
  TheEventQueue->AddEvent("fade", "in");

  PostMessageA(MainWindow, WM_SETCURSOR, 0, 0);  // the window hides the system cursor at once
  SeedRandom(GetTickCount());
  ClipCursorToGame();
  return 1;
}

void AppShutdown(IDirect3DDevice8*) {
  ClipCursor(nullptr);
  FreeCaptionOverrides();
  DeleteGlobal(ThePathPlanner);
  DeleteGlobal(TheEventQueue);
  DeleteGlobal(ThePauseMenu);
  DeleteGlobal(TheInterface);
  DeleteGlobal(TheInventory);
  DeleteGlobal(TheGameState);
  // A location load in progress (its scene being read and the loading screen), then every loaded
  // scene, each once.
  DeleteAllScenes();
  DeleteGlobal(TheSoundSystem);
  // After the scenes, whose objects give their pictures and models back to it.
  DeleteGlobal(TheResourceCache);
  if (SingleInstanceMapping) CloseHandle(SingleInstanceMapping);
  SingleInstanceMapping = nullptr;
}

void ClipCursorToGame() {
  RECT area;
  SetRect(&area, 2, 2, 798, 598);
  ClipCursor(&area);
}
