// Start-up creates the global objects, queues the first events and removes what saves cut short
// by a kill left; shutdown deletes the objects all, also in the middle of a location load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/settings.h"
#include "app/startup.h"
#include "characters/path_planner.h"
#include "host/win32/files_testing.h"
#include "menus/pause_menu.h"
#include "platform/resource_cache.h"
#include "platform/sound_system.h"
#include "scene/caption_overrides.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/event_queue_view.h"
#include "support/scene_files.h"
#include "support/user_folders.h"
#include "ui/interface.h"

namespace fs = std::filesystem;

namespace {

using Events = std::vector<std::string>;

void ExpectNoGlobals() {
  EXPECT_EQ(TheResourceCache, nullptr);
  EXPECT_EQ(TheInterface, nullptr);
  EXPECT_EQ(ThePathPlanner, nullptr);
  EXPECT_EQ(ThePauseMenu, nullptr);
  EXPECT_EQ(TheEventQueue, nullptr);
  EXPECT_EQ(TheGameState, nullptr);
  EXPECT_EQ(TheSoundSystem, nullptr);
  EXPECT_EQ(TheCurrentScene, nullptr);
  EXPECT_EQ(TheSceneBeingLoaded, nullptr);
  EXPECT_TRUE(TheLoadedScenes.empty());
  EXPECT_TRUE(TheCaptionOverrides.empty());
}

// One frame of the parts that run the start events: the overlay (its fades) and the main queue.
void Frame(float dt) {
  TheInterface->Update(dt);
  TheEventQueue->Update(dt);
}

}  // namespace

TEST(StartUp, CreatesTheGlobalsAndQueuesTheStartEventsInOrder) {
  ScopedUserFolders folders;
  TempDataDir dir;
  dir.WriteText("scenes\\scenes.txt", "old door=new door\n");
  const fs::path key = RegistryKeyFile(folders, "Software\\Kolvane\\Dekkel 4\\Settings");
  fs::create_directories(key.parent_path());
  std::ofstream(key) << "\"Music\"=dword:00000003\n";
  ::setenv("ALSOFT_DRIVERS", "null", 1);
  std::strcpy(TheLocationName, "old");

  ASSERT_EQ(AppStartUp(nullptr, ""), 1);
  EXPECT_NE(TheResourceCache, nullptr);
  EXPECT_NE(TheInterface, nullptr);
  ASSERT_NE(ThePathPlanner, nullptr);
  EXPECT_EQ(ThePathPlanner->moveCount, 8) << "initialised";
  EXPECT_NE(ThePauseMenu, nullptr);
  EXPECT_NE(TheGameState, nullptr);
  EXPECT_NE(TheSoundSystem, nullptr);
  EXPECT_STREQ(TheLocationName, "");
  EXPECT_EQ(LocationShown(), 0) << "the first location loads without a loading screen";
  EXPECT_EQ(TheCaptionOverrides.size(), 1u);
  EXPECT_EQ(MusicSetting, 3);
  EXPECT_EQ(SoundSetting, 7);
  ASSERT_NE(TheEventQueue, nullptr);
  EXPECT_EQ(PendingEvents(*TheEventQueue),
            (Events{"movie|VELTRANO-K", "movie|TALVIK", "movie|kolvane", "movie|intro", "movie|pellum",
                    "movie|braxmovies", "movie|brax", "movie|dk4legal", "location|menus", "fade|in"}));

  AppShutdown(nullptr);
  ExpectNoGlobals();
}

TEST(StartUp, WithoutSoundTheGameRunsSilent) {
  ScopedUserFolders folders;
  TempDataDir dir;
  ::setenv("DK4_AUDIO", "none", 1);
  ASSERT_EQ(AppStartUp(nullptr, ""), 1);
  EXPECT_EQ(TheSoundSystem, nullptr);
  ASSERT_NE(TheEventQueue, nullptr);
  // The start events run regardless: the movies and the location are missing, so they end at once.
  for (int frame = 0; frame < 200 && !TheEventQueue->pending.empty(); ++frame) Frame(0.02f);
  EXPECT_TRUE(TheEventQueue->pending.empty());
  AppShutdown(nullptr);
  ExpectNoGlobals();
}

TEST(StartUp, ShutdownInTheMiddleOfALocationLoadDeletesEverythingOnce) {
  ScopedUserFolders folders;
  TempDataDir dir;
  RegisterTestObjectClasses();
  for (const char* name : {"a", "b", "c"}) {
    SceneFileWriter w(dir.Prepare(std::string("scenes\\") + name + ".dk4"));
    RecordingObject hero(kTagPlayer, 15);
    std::strcpy(hero.name, "chars\\hero");
    w.Name(name).Object(hero).Done();
  }
  SceneFileWriter(dir.Prepare("elements\\interface\\loading\\loading01.dk4")).Name("Loading").Done();
  WriteLocationFile(dir.Prepare("scenes\\three.loc"), {{0, "scenes\\a.dk4"}, {0, "scenes\\b.dk4"}, {0, "scenes\\c.dk4"}});
  ::setenv("DK4_AUDIO", "none", 1);
  ASSERT_EQ(AppStartUp(nullptr, ""), 1);
  TheEventQueue->ClearEvents();
  SetLocationShown(1);  // behind the loading screen, which no scene list holds
  TheEventQueue->AddEvent("location", "three");
  // The loading screen fades in, then the scene files load one a frame: stop after the first.
  for (int frame = 0; frame < 200 && TheLoadedScenes.empty(); ++frame) Frame(0.01f);
  ASSERT_EQ(TheLocationLoadInProgress, 1);
  ASSERT_EQ(TheLoadedScenes.size(), 1u);
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "Loading");

  // Anything deleted twice or left behind shows in the sanitizer build.
  AppShutdown(nullptr);
  ExpectNoGlobals();
  EXPECT_EQ(TheLocationLoadInProgress, 0);
}

TEST(StartUp, RemovesTheTemporaryFilesOfSavesThatAKillCutShortAndKeepsTheGames) {
  ScopedUserFolders folders;
  TempDataDir dir;
  ::setenv("DK4_AUDIO", "none", 1);
  fs::create_directories(dir.path() / "saved");
  Scene scene;
  std::strcpy(scene.name, "hall");
  TheCurrentScene = &scene;
  {
    GameState state;
    for (const char* slot : {"quick", "last", "slot1", "slot2"}) ASSERT_EQ(state.SaveGame(slot, ""), 1);
    // Each saved again and a first save into slot 3, all stopped before their renames.
    filestest::SetFileChangeHook([](const char*, const char*) { return false; });
    for (const char* slot : {"quick", "last", "slot1", "slot2", "slot3"}) EXPECT_EQ(state.SaveGame(slot, ""), 0);
    filestest::SetFileChangeHook({});
  }
  TheCurrentScene = nullptr;
  ASSERT_TRUE(fs::exists(dir.path() / "saved" / "slot3.dk4.tmp"));

  ASSERT_EQ(AppStartUp(nullptr, ""), 1);
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path() / "saved")) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"last.dk4", "quick.dk4", "slot1.dk4", "slot2.dk4"}));
  AppShutdown(nullptr);
}
