#include "scene/location.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/log.h"
#include "app/main_loop.h"
#include "host/granny/clock.h"
#include "host/win32/files.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "ui/interface.h"
#include "ui/inventory.h"

std::list<Scene*> TheLoadedScenes;
Scene* TheCurrentScene = nullptr;
Scene* TheSceneBeingLoaded = nullptr;
char TheLocationName[32] = "";
int TheLocationLoadInProgress = 0;
std::int16_t TheCurrentChapter = 0;
char LocationEntrySceneName[64] = "";
std::int16_t NextLocationEntry = 0;
std::int16_t LocationEntryCount = 0;
Scene* LocationEntryScene = nullptr;
granny_system_clock LocationLoadStartClock = {};

int LocationShown() { return TheInterface && TheInterface->locationShown ? 1 : 0; }

void SetLocationShown(int shown) {
  if (TheInterface) TheInterface->locationShown = shown;
}

namespace {

// An entry is a 16-bit default flag and 256 bytes of path. The entries follow a 16-bit count, so
// entry 3 starts at 2 + 258 * 3 = 776.
constexpr long kEntrySize = 258;

void LowerCase(char* text) {
  // tolower is undefined for negative values, which a plain char above 127 can be.
  for (; *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

// The location file by the name given, else "scenes\<name>.loc".
std::FILE* OpenLocationFile(const char* name) {
  if (std::FILE* file = DataFileOpen(name, "rb")) return file;
  char path[300];
  std::snprintf(path, sizeof path, "scenes\\%s.loc", name);
  return DataFileOpen(path, "rb");
}

// The scene file of the entry being read, while its reading spreads over frames; no list holds it.
Scene* sceneInProgress = nullptr;
char sceneInProgressPath[256] = "";
bool sceneInProgressIsDefault = false;

void DropSceneInProgress() {
  delete sceneInProgress;
  sceneInProgress = nullptr;
}

std::int16_t Progress() {
  if (LocationEntryCount <= 0) return 100;
  return static_cast<std::int16_t>(NextLocationEntry * 100 / LocationEntryCount);
}

// Starts on entry NextLocationEntry: an inventory layout is read at once, a scene file is begun.
// False when the location file does not open.
bool BeginEntry(const char* name) {
  std::FILE* file = OpenLocationFile(name);
  if (!file) return false;
  std::int16_t isDefault = 0;
  char path[256] = "";
  if (std::fseek(file, 2 + kEntrySize * NextLocationEntry, SEEK_SET) == 0) {
    ReadI16(file, &isDefault);
    ReadText(file, path, sizeof path);
  }
  std::fclose(file);
  LowerCase(path);
  if (std::strstr(path, "nventory")) {
    if (TheInventory) TheInventory->LoadLayout(path);
    return true;
  }
  sceneInProgress = new Scene;
  CopyText(sceneInProgressPath, path);
  sceneInProgressIsDefault = isDefault != 0;
  sceneInProgress->BeginLoad(path[0] == '*' ? path + 1 : path);
  return true;
}

// Reads on in the scene in progress; once it is read to its end it joins the location (listed
// whatever its file held) and true comes back.
bool ReadSceneInProgress(float seconds) {
  TheSceneBeingLoaded = sceneInProgress;
  const bool read = sceneInProgress->ContinueLoad(seconds);
  TheSceneBeingLoaded = nullptr;
  if (!read) return false;
  Scene* scene = sceneInProgress;
  sceneInProgress = nullptr;
  if (LocationEntrySceneName[0] ? std::strstr(sceneInProgressPath, LocationEntrySceneName) != nullptr
                                : sceneInProgressIsDefault)
    LocationEntryScene = scene;
  TheLoadedScenes.push_back(scene);
  return true;
}

// The loading screen of the load in progress; no list holds it, and a scene switch or a movie
// during the load may take it off the screen.
Scene* loadingScreenScene = nullptr;

void DropLoadingScreen() {
  if (!loadingScreenScene) return;
  if (TheCurrentScene == loadingScreenScene) {
    loadingScreenScene->Deactivate();
    TheCurrentScene = nullptr;
  }
  delete loadingScreenScene;
  loadingScreenScene = nullptr;
}

void DeleteLoadedScenes() {
  while (!TheLoadedScenes.empty()) {
    Scene* scene = TheLoadedScenes.front();
    // The scene leaves the list and the globals before it is deleted, so nothing its destructor
    // reaches can find it there.
    TheLoadedScenes.pop_front();
    if (scene == TheCurrentScene) TheCurrentScene = nullptr;
    if (scene == LocationEntryScene) LocationEntryScene = nullptr;
    delete scene;
  }
}

// The loading-screen scene of a location, with its fallback; null when neither file reads.
Scene* LoadLoadingScreen(const char* name, const char* loadingScreen) {
  char path[300];
  std::snprintf(path, sizeof path, "elements\\interface\\loading\\%s.dk4",
                loadingScreen && loadingScreen[0] ? loadingScreen : name);
  Scene* scene = new Scene;
  if (scene->Load(path) || scene->Load("elements\\interface\\loading\\loading01.dk4")) return scene;
  delete scene;
  return nullptr;
}

// The location file's entry count, 0 when it does not open. The entries end where the file does
// (a cut last entry still counts): a damaged count would otherwise load one empty scene a frame
// for every entry the file lacks.
std::int16_t CountLocationEntries(const char* name) {
  std::FILE* file = OpenLocationFile(name);
  if (!file) return 0;
  std::int16_t count = 0;
  ReadI16(file, &count);
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    const long body = size > 2 ? size - 2 : 0;
    const long held = body / kEntrySize + (body % kEntrySize != 0);
    if (count > held) count = static_cast<std::int16_t>(held);
  }
  std::fclose(file);
  return count;
}

// What a scene shows or does when entered: nothing at all leaves the screen black.
bool HoldsNothing(const Scene* scene) {
  return !scene || ((!scene->objects || scene->objects->objects.empty()) && scene->eventRules.empty());
}

}  // namespace

bool LocationExists(const char* name) { return CountLocationEntries(name ? name : "") > 0; }

void ReportUnshownLocation(const char* name, const char* why) {
  TellOnce("The location \"%s\" cannot be shown: %s.", name, why);
}

std::int16_t BeginLocationLoad(const char* name, const char* loadingScreen, const char* entrySceneName) {
  if (!name) name = "";
  CopyText(TheLocationName, name);
  GrannyGetSystemSeconds(&LocationLoadStartClock);
  TheLocationLoadInProgress = 1;

  if (TheCurrentScene) TheCurrentScene->Deactivate();
  DeleteLoadedScenes();
  DropSceneInProgress();  // of an earlier load that never finished
  DropLoadingScreen();
  TheCurrentScene = nullptr;

  const bool shown = LocationShown();
  if (shown) {
    loadingScreenScene = LoadLoadingScreen(name, loadingScreen);
    TheCurrentScene = loadingScreenScene;
    if (TheCurrentScene) TheCurrentScene->Activate();
  }

  NextLocationEntry = 0;
  LocationEntryCount = 0;
  LocationEntryScene = nullptr;
  CopyText(LocationEntrySceneName, entrySceneName);
  LowerCase(LocationEntrySceneName);

  const std::int16_t previousChapter = TheCurrentChapter;
  TheCurrentChapter = 0;
  for (std::int16_t i = 1; i <= 9; ++i) {
    char chapter[16];
    std::snprintf(chapter, sizeof chapter, "Chapter%d", i);
    if (ContainsNoCase(name, chapter)) {
      TheCurrentChapter = i;
      if (i != previousChapter && TheInterface) TheInterface->ClearDialogues();
    }
  }

  LocationEntryCount = CountLocationEntries(name);
  if (LocationEntryCount <= 0) {
    LocationEntryCount = 0;
    return 100;
  }
  if (LocationEntryCount == 1) return LoadNextScene(name);
  // The loading screen fades in from black.
  if (shown && TheInterface) TheInterface->StartFade(kFadeFromBlack, 8, 0.01f);
  return 0;
}

std::int16_t LoadNextScene(const char* name, float readSeconds) {
  if (sceneInProgress || BeginEntry(name)) {
    const bool read = !sceneInProgress || ReadSceneInProgress(readSeconds);
    GrannyGetSystemSeconds(&FrameClock);  // the time spent reading is no frame time
    if (!read) return Progress();
  }
  ++NextLocationEntry;
  const std::int16_t progress = Progress();
  if (progress >= 100) {
    granny_system_clock now;
    GrannyGetSystemSeconds(&now);
    Log("Load took %g seconds", static_cast<double>(GrannyGetSecondsElapsed(&LocationLoadStartClock, &now)));
  }
  return progress;
}

void FinishLocationLoad(std::int16_t entryIndex) {
  TheLocationLoadInProgress = 0;
  DropLoadingScreen();
  TheCurrentScene = LocationEntryScene ? LocationEntryScene
                    : TheLoadedScenes.empty() ? nullptr
                                              : TheLoadedScenes.front();
  if (HoldsNothing(TheCurrentScene))
    ReportUnshownLocation(TheLocationName, TheCurrentScene ? "its entry scene file is missing or damaged"
                                                           : "it names no scene");
  if (!TheCurrentScene) return;
  TheCurrentScene->entryIndex = entryIndex;
  TheCurrentScene->entered = 1;
  TheCurrentScene->Activate();
}

void SwitchScene(const char* namePart, std::int16_t entryIndex, std::int16_t entered) {
  for (Scene* scene : TheLoadedScenes) {
    // The first match in file order is taken; without a match the current scene stays active and
    // nothing changes.
    if (!ContainsNoCase(scene->name, namePart)) continue;
    if (TheCurrentScene) TheCurrentScene->Deactivate();
    TheCurrentScene = scene;
    scene->entryIndex = entryIndex;
    scene->entered = entered;
    scene->Activate();
    return;
  }
}

void ResetScenesAfterRestore() {
  for (Scene* scene : TheLoadedScenes) scene->ResetObjectsAfterRestore();
}

void DeleteAllScenes() {
  delete TheSceneBeingLoaded;
  TheSceneBeingLoaded = nullptr;
  DropSceneInProgress();
  DropLoadingScreen();
  DeleteLoadedScenes();
  TheCurrentScene = nullptr;
  LocationEntryScene = nullptr;
  TheLocationLoadInProgress = 0;
}
