// Locations: location files, entry choice, chapters, loading screens through the real event
// queue frame by frame, scene switching and shutting down in the middle of a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "support/image_files.h"
#include "support/scene_files.h"
#include "ui/interface.h"

namespace {

// Keeps the first `size` bytes of a file.
void CutFile(const std::string& path, std::size_t size) {
  std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  bytes.resize(std::min(bytes.size(), size));
  WriteFileBytes(path, bytes);
}

class Locations : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestObjectClasses();
    new Interface;  // keeps the location-shown flag and runs the loading screen's fades
    SetLocationShown(0);
    TheEventQueue = new EventQueue;
  }
  void TearDown() override {
    DeleteAllScenes();
    delete TheEventQueue;
    TheEventQueue = nullptr;
    delete TheInterface;
  }
  // One frame of the loop: the queue, then the overlay.
  void Frame(float dt) {
    TheEventQueue->Update(dt);
    TheInterface->Update(dt);
  }
  // Frames until the running fade is over; their number.
  int FramesUntilTheFadeEnds(float dt) {
    int frames = 0;
    for (; TheInterface->fadeMode != kFadeNone && frames < 1000; ++frames) Frame(dt);
    return frames;
  }
  // A scene file holding its name, an optional entry rule and one character named hero.
  void WriteScene(const std::string& path, const char* name, const char* entryCommand = nullptr) {
    SceneFileWriter w(dir.Prepare(path));
    w.Name(name);
    if (entryCommand) w.Events({{"1", entryCommand}});
    RecordingObject hero(kTagPlayer, 15);
    std::strcpy(hero.name, "chars\\hero");
    w.Object(hero).Done();
  }
  void WriteLocation(const char* name, const std::vector<std::pair<std::int16_t, std::string>>& entries) {
    WriteLocationFile(dir.Prepare(std::string("scenes\\") + name + ".loc"), entries);
  }
  // Loads a location by the direct calls and enters it.
  void LoadWhole(const char* name, const char* entrySceneName = "", std::int16_t entryIndex = 1) {
    std::int16_t progress = BeginLocationLoad(name, "", entrySceneName);
    for (int guard = 0; progress < 100 && guard < 100; ++guard) progress = LoadNextScene(name);
    FinishLocationLoad(entryIndex);
  }
  std::vector<std::string> LoadedNames() {
    std::vector<std::string> names;
    for (Scene* s : TheLoadedScenes) names.push_back(s->name);
    return names;
  }
  std::string CurrentVerb() { return TheEventQueue->current ? TheEventQueue->current->verb : ""; }

  TempDataDir dir;
};

TEST_F(Locations, AOneEntryLocationCompletesInsideBeginLocationLoad) {
  WriteScene("scenes\\solo.dk4", "Solo");
  WriteLocation("solo", {{0, "scenes\\solo.dk4"}});
  EXPECT_EQ(BeginLocationLoad("solo", "", ""), 100);
  EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Solo"});
  EXPECT_EQ(TheLocationLoadInProgress, 1);
  EXPECT_STREQ(TheLocationName, "solo");

  // Through the queue the event completes in its first update and enters the scene.
  TheEventQueue->AddEvent("location", "solo", "2");
  TheEventQueue->Update(0.01f);
  EXPECT_TRUE(TheEventQueue->pending.empty());
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "Solo");
  EXPECT_EQ(TheCurrentScene->entryIndex, 2);
  EXPECT_EQ(TheCurrentScene->entered, 1);
  EXPECT_EQ(TheLocationLoadInProgress, 0);
  EXPECT_EQ(LocationShown(), 1);
}

TEST_F(Locations, TheEntrySceneComesFromTheEntryNameOrTheLastDefaultFlag) {
  WriteScene("scenes\\a.dk4", "A");
  WriteScene("scenes\\b.dk4", "B");
  WriteScene("scenes\\c.dk4", "C");
  WriteLocation("abc", {{1, "scenes\\a.dk4"}, {0, "scenes\\b.dk4"}, {1, "scenes\\c.dk4"}});
  WriteLocation("none", {{0, "scenes\\a.dk4"}, {0, "scenes\\b.dk4"}, {0, "scenes\\c.dk4"}});
  struct Case {
    const char* location;
    const char* entryName;
    const char* want;
  };
  for (Case c : {Case{"abc", "", "C"}, Case{"abc", "b", "B"}, Case{"abc", "B.DK4", "B"}, Case{"none", "zzz", "A"},
                 Case{"none", "", "A"}, Case{"abc", "zzz", "A"}}) {
    LoadWhole(c.location, c.entryName, 4);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_NE(TheCurrentScene, nullptr);
    EXPECT_STREQ(TheCurrentScene->name, c.want) << c.location << " / " << c.entryName;
    EXPECT_EQ(TheCurrentScene->entryIndex, 4);
  }
}

TEST_F(Locations, AStarBeforeAPathIsNotPartOfTheFileNameButOfTheEntryTest) {
  WriteScene("scenes\\x.dk4", "X");
  WriteScene("scenes\\y.dk4", "Y");
  WriteLocation("star", {{0, "scenes\\y.dk4"}, {0, "*scenes\\x.dk4"}});
  LoadWhole("star", "*scenes");
  EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Y", "X"}));
  EXPECT_STREQ(TheCurrentScene->name, "X");
}

TEST_F(Locations, InventoryEntriesCountForProgressButAreNoScenes) {
  WriteScene("scenes\\a.dk4", "A");
  WriteScene("scenes\\b.dk4", "B");
  WriteLocation("inv", {{0, "scenes\\a.dk4"}, {0, "elements\\INVENTORY\\layout.dk4"}, {0, "scenes\\b.dk4"}});
  EXPECT_EQ(BeginLocationLoad("inv", "", ""), 0);
  EXPECT_EQ(LoadNextScene("inv"), 33);
  EXPECT_EQ(LoadNextScene("inv"), 66);
  EXPECT_EQ(LoadNextScene("inv"), 100);
  EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(Locations, MissingFilesGiveEmptyScenesOrAnEmptyLocation) {
  WriteLocation("holes", {{0, "scenes\\gone.dk4"}, {1, "scenes\\also_gone.dk4"}});
  LoadWhole("holes");
  EXPECT_EQ(TheLoadedScenes.size(), 2u);
  EXPECT_EQ(TheCurrentScene, TheLoadedScenes.back());

  EXPECT_EQ(BeginLocationLoad("nowhere", "", ""), 100);
  EXPECT_TRUE(TheLoadedScenes.empty());
  FinishLocationLoad(1);
  EXPECT_EQ(TheCurrentScene, nullptr);
}

// A damaged entry count larger than the file: the entries end with the file (a cut last entry
// still counts), instead of one empty scene a frame for every entry the file lacks.
TEST_F(Locations, EntriesEndWhereTheFileEnds) {
  WriteScene("scenes\\a.dk4", "A");
  WriteScene("scenes\\b.dk4", "B");
  struct Case {
    const char* what;
    std::int16_t count;
    size_t keep;  // bytes of the file kept
    std::vector<int> progress;
    size_t scenes;
  } cases[] = {
      {"two entries of 8260", 8260, 2 + 2 * 258, {50, 100}, 2},
      {"a cut third entry", 3, 2 + 2 * 258 + 6, {33, 66, 100}, 3},
      {"no entry at all", 5, 2, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.Prepare("scenes\\cut.loc");
    WriteLocationFile(file, {{0, "scenes\\a.dk4"}, {0, "scenes\\b.dk4"}, {0, "scenes\\c.dk4"}});
    std::vector<std::uint8_t> bytes = ReadFileBytes(file);
    bytes.resize(c.keep);
    bytes[0] = static_cast<std::uint8_t>(c.count & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(c.count >> 8);
    WriteFileBytes(file, bytes);
    std::vector<int> progress;
    for (int p = BeginLocationLoad("cut", "", ""); p < 100 && progress.size() < 10;) progress.push_back(p = LoadNextScene("cut"));
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(TheLoadedScenes.size(), c.scenes);
  }
}

TEST_F(Locations, AFolderNamedAsTheLocationIsNoLocationFile) {
  WriteScene("scenes\\a.dk4", "A");
  for (const char* name : {".", "scenes"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(BeginLocationLoad(name, "", ""), 100);
    EXPECT_TRUE(TheLoadedScenes.empty());
  }
}

TEST_F(Locations, TheLocationFileOpensByItsOwnNameFirst) {
  WriteScene("scenes\\a.dk4", "A");
  WriteLocationFile(dir.Prepare("maps\\direct.loc"), {{0, "scenes\\a.dk4"}});
  EXPECT_EQ(BeginLocationLoad("maps\\direct.loc", "", ""), 100);
  EXPECT_EQ(LoadedNames(), std::vector<std::string>{"A"});
}

TEST_F(Locations, ChapterNumbersComeFromTheLocationName) {
  struct Case {
    const char* name;
    std::int16_t chapter;
  };
  for (Case c : {Case{"Chapter3Pier", 3}, Case{"town", 0}, Case{"CHAPTER9end", 9}, Case{"chapter1chapter2", 2},
                 Case{"chapter0", 0}}) {
    BeginLocationLoad(c.name, "", "");
    EXPECT_EQ(TheCurrentChapter, c.chapter) << c.name;
  }
}

TEST_F(Locations, LocationNamesAreCutToTheirField) {
  const std::string name(50, 'n');
  BeginLocationLoad(name.c_str(), "", "");
  EXPECT_EQ(std::strlen(TheLocationName), 31u);
}

TEST_F(Locations, TheFirstLocationLoadsWithoutALoadingScreenAndLaterOnesBehindOne) {
  WriteScene("scenes\\a.dk4", "A", "wait 1");
  WriteScene("scenes\\b.dk4", "B");
  WriteScene("scenes\\c.dk4", "C");
  WriteScene("elements\\interface\\loading\\second.dk4", "Loading second");
  WriteLocation("first", {{0, "scenes\\a.dk4"}, {0, "scenes\\b.dk4"}, {0, "scenes\\c.dk4"}});
  WriteLocation("second", {{0, "scenes\\b.dk4"}, {1, "scenes\\c.dk4"}});
  const float dt = 0.005f;

  // First location: one scene file per frame, nothing on screen, completion 0.01 s after the last.
  TheEventQueue->AddEvent("location", "first");
  std::vector<std::size_t> loaded;
  for (int frame = 0; frame < 5; ++frame) {
    TheEventQueue->Update(dt);
    loaded.push_back(TheLoadedScenes.size());
    EXPECT_EQ(TheCurrentScene, nullptr) << "frame " << frame;
  }
  EXPECT_EQ(loaded, (std::vector<std::size_t>{0, 1, 2, 3, 3}));
  EXPECT_EQ(CurrentVerb(), "location");
  TheEventQueue->Update(dt);  // the 0.01 s timer runs out
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "A");
  EXPECT_EQ(TheCurrentScene->entryIndex, 0);
  // Entering the scene queued its entry command.
  ASSERT_EQ(TheEventQueue->pending.size(), 1u);
  EXPECT_STREQ(TheEventQueue->pending.front().verb, "wait");
  TheEventQueue->ClearEvents();

  // Second location: its loading screen is current while the scenes load, then 0.75 s pass.
  // The loading screen fades in from black first (32 ticks of 0.01 s), and nothing loads meanwhile.
  TheEventQueue->AddEvent("location", "second", "3");
  Frame(dt);
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "Loading second");
  EXPECT_EQ(TheInterface->fadeMode, kFadeFromBlack);
  EXPECT_EQ(FramesUntilTheFadeEnds(0.01f), 32);
  EXPECT_TRUE(TheLoadedScenes.empty());
  Frame(dt);
  EXPECT_EQ(TheInterface->loadingPercent, 50);
  Frame(dt);
  EXPECT_EQ(TheLoadedScenes.size(), 2u);
  EXPECT_FLOAT_EQ(TheEventQueue->timer, 0.75f);
  EXPECT_EQ(TheInterface->fadeMode, kFadeToBlack);
  for (int frame = 0; frame < 2; ++frame) {
    Frame(0.3f);
    EXPECT_STREQ(TheCurrentScene->name, "Loading second");
  }
  Frame(0.3f);
  EXPECT_EQ(TheInterface->loadingPercent, -1);
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "C");
  EXPECT_EQ(TheCurrentScene->entryIndex, 3);
  EXPECT_TRUE(TheEventQueue->pending.empty());
}

// Through the queue a scene file is read for about 5 ms of processor time a frame, never stopping
// inside a record, and joins the location once read to its end: the location comes out as it does
// read in one go.
TEST_F(Locations, ALargeSceneFileIsReadOverSeveralFrames) {
  WriteScene("scenes\\a.dk4", "A");
  {
    SceneFileWriter w(dir.Prepare("scenes\\big.dk4"));
    w.Name("Big");
    for (int i = 0; i < 6; ++i) {
      RecordingObject thing(kTagTestModel, 15, true);
      std::snprintf(thing.name, sizeof thing.name, "thing%d", i);
      thing.layer[0] = i;
      w.Object(thing);
    }
    w.Done();
  }
  WriteScene("scenes\\c.dk4", "C");
  WriteLocation("slow", {{0, "scenes\\a.dk4"}, {1, "scenes\\big.dk4"}, {0, "scenes\\c.dk4"}});
  auto objects = [] {
    std::vector<std::string> names;
    for (SceneObject* object : TheCurrentScene->objects->objects)
      names.push_back(std::string(object->name) + " " + std::to_string(static_cast<RecordingObject*>(object)->layer[0]));
    return names;
  };
  LoadWhole("slow");
  ASSERT_STREQ(TheCurrentScene->name, "Big");
  const std::vector<std::string> whole = objects();
  ASSERT_EQ(whole.size(), 6u);

  // Every record takes 3 ms: a frame reads two of them.
  RecordingObject::loadSeconds = 0.003;
  TheEventQueue->AddEvent("location", "slow");
  std::vector<int> loads;
  std::vector<std::size_t> listed;
  std::vector<std::int16_t> percent;
  for (int frame = 0; frame < 7; ++frame) {
    const int before = RecordingObject::loads;
    Frame(0.005f);
    EXPECT_EQ(TheSceneBeingLoaded, nullptr) << "frame " << frame;
    loads.push_back(RecordingObject::loads - before);
    listed.push_back(TheLoadedScenes.size());
    percent.push_back(TheInterface->loadingPercent);
  }
  RecordingObject::loadSeconds = 0;
  EXPECT_EQ(loads, (std::vector<int>{0, 1, 2, 2, 2, 0, 1}));
  EXPECT_EQ(listed, (std::vector<std::size_t>{0, 1, 1, 1, 1, 2, 3}));
  EXPECT_EQ(percent, (std::vector<std::int16_t>{0, 33, 33, 33, 33, 66, 100}));
  Frame(0.005f);
  Frame(0.005f);
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "Big");
  EXPECT_EQ(objects(), whole);
  EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"A", "Big", "C"}));
}

TEST_F(Locations, AMissingLoadingScreenFallsBackToTheFirstAndThenToNone) {
  WriteScene("scenes\\a.dk4", "A");
  WriteScene("scenes\\b.dk4", "B");
  WriteLocation("two", {{0, "scenes\\a.dk4"}, {0, "scenes\\b.dk4"}});
  SetLocationShown(1);
  EXPECT_EQ(BeginLocationLoad("two", "", ""), 0);
  EXPECT_EQ(TheCurrentScene, nullptr);

  WriteScene("elements\\interface\\loading\\loading01.dk4", "Default loading");
  WriteScene("elements\\interface\\loading\\custom.dk4", "Custom loading");
  EXPECT_EQ(BeginLocationLoad("two", "", ""), 0);
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "Default loading");
  EXPECT_EQ(BeginLocationLoad("two", "custom", ""), 0);
  EXPECT_STREQ(TheCurrentScene->name, "Custom loading");
  EXPECT_EQ(TheCurrentScene->objects->objects.front()->active, 1u);
}

TEST_F(Locations, SwitchingScenesDeactivatesTheOldAndEntersTheNew) {
  WriteScene("scenes\\hall.dk4", "Hall", "wait 2");
  WriteScene("scenes\\yard.dk4", "Yard");
  WriteLocation("house", {{1, "scenes\\hall.dk4"}, {0, "scenes\\yard.dk4"}});
  LoadWhole("house");
  Scene* hall = TheCurrentScene;
  Scene* yard = TheLoadedScenes.back();
  TheEventQueue->ClearEvents();

  SwitchScene("cellar", 5, 0);
  EXPECT_EQ(TheCurrentScene, hall);

  // The verb reads empty words as 1, and its follow-up finds the actor again in the new scene.
  SceneObject* oldHero = hall->objects->objects.front();
  TheEventQueue->actor = oldHero;
  TheEventQueue->AddEvent("scene", "YARD");
  TheEventQueue->Update(0.01f);
  EXPECT_EQ(TheCurrentScene, yard);
  EXPECT_EQ(yard->entryIndex, 1);
  EXPECT_EQ(yard->entered, 1);
  EXPECT_EQ(hall->objects->objects.front()->active, 0u);
  EXPECT_EQ(yard->objects->objects.front()->active, 1u);
  EXPECT_EQ(TheEventQueue->actor, yard->objects->objects.front());

  // Switching to the current scene enters it again: its entry rule runs once more.
  SwitchScene("hall", 2, 0);
  SwitchScene("hall", 3, 0);
  EXPECT_EQ(hall->entryIndex, 3);
  EXPECT_EQ(hall->entered, 0);
  EXPECT_EQ(TheEventQueue->pending.size(), 2u);
}

TEST_F(Locations, ANewLocationDropsTheOldScenesAndAnUnfinishedLoadingScreen) {
  WriteScene("scenes\\a.dk4", "A");
  WriteScene("scenes\\b.dk4", "B");
  WriteScene("elements\\interface\\loading\\loading01.dk4", "Loading");
  WriteLocation("two", {{0, "scenes\\a.dk4"}, {0, "scenes\\b.dk4"}});
  LoadWhole("two");
  SetLocationShown(1);
  BeginLocationLoad("two", "", "");
  LoadNextScene("two");
  LoadNextScene("two", 0.0f);  // B's name read, its hero not yet
  // Begun again before it finished: the first loading screen and scenes must not leak.
  BeginLocationLoad("two", "", "");
  EXPECT_TRUE(TheLoadedScenes.empty());
  EXPECT_STREQ(TheCurrentScene->name, "Loading");
  EXPECT_EQ(LoadNextScene("two"), 50);
  EXPECT_EQ(LoadNextScene("two"), 100);
  EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(Locations, ASceneSwitchDuringALoadIsNotTakenForTheLoadingScreen) {
  WriteScene("scenes\\a.dk4", "A");
  WriteScene("scenes\\b.dk4", "B");
  WriteScene("elements\\interface\\loading\\loading01.dk4", "Loading");
  WriteLocation("two", {{0, "scenes\\a.dk4"}, {1, "scenes\\b.dk4"}});
  // Behind a loading screen, another queue switches to a scene already read.
  SetLocationShown(1);
  BeginLocationLoad("two", "", "");
  LoadNextScene("two");
  SwitchScene("A", 1, 1);  // the loading screen is no longer current
  LoadNextScene("two");
  FinishLocationLoad(1);
  ASSERT_EQ(TheLoadedScenes.size(), 2u);
  EXPECT_STREQ(TheCurrentScene->name, "B");
  // A loading screen begun while the flag was set is dropped even when the flag was cleared since.
  BeginLocationLoad("two", "", "");
  SetLocationShown(0);
  LoadNextScene("two");
  LoadNextScene("two");
  FinishLocationLoad(1);
  EXPECT_STREQ(TheCurrentScene->name, "B");
}

TEST_F(Locations, ShuttingDownInTheMiddleOfALoadDeletesEverythingOnce) {
  WriteScene("scenes\\a.dk4", "A");
  WriteScene("scenes\\b.dk4", "B");
  WriteScene("scenes\\c.dk4", "C");
  WriteScene("elements\\interface\\loading\\loading01.dk4", "Loading");
  WriteLocation("three", {{0, "scenes\\a.dk4"}, {0, "scenes\\b.dk4"}, {0, "scenes\\c.dk4"}});
  SetLocationShown(1);
  TheEventQueue->AddEvent("location", "three");
  Frame(0.01f);
  FramesUntilTheFadeEnds(0.01f);
  Frame(0.01f);
  ASSERT_EQ(TheLoadedScenes.size(), 1u);
  ASSERT_NE(TheCurrentScene, nullptr);
  DeleteAllScenes();
  EXPECT_TRUE(TheLoadedScenes.empty());
  EXPECT_EQ(TheCurrentScene, nullptr);
  EXPECT_EQ(TheSceneBeingLoaded, nullptr);
  // Shutting down again finds nothing left.
  DeleteAllScenes();
}

TEST_F(Locations, ResetAfterRestoreVisitsEveryLoadedScene) {
  WriteScene("scenes\\a.dk4", "A");
  WriteLocation("one", {{0, "scenes\\a.dk4"}});
  LoadWhole("one");
  ResetScenesAfterRestore();
  EXPECT_EQ(TheLoadedScenes.size(), 1u);
}

}  // namespace

// A "location" of no location file, of one that names no scene or of no name would drop the
// scenes on screen for none: the scene stays with the queue's actor, and the events behind run.
TEST_F(Locations, AnUnknownLocationLeavesTheSceneOnScreen) {
  WriteScene("scenes\\a.dk4", "A");
  WriteLocation("here", {{1, "scenes\\a.dk4"}});
  WriteLocation("empty", {});
  WriteLocation("cut", {{1, "scenes\\a.dk4"}});
  CutFile(dir.Prepare("scenes\\cut.loc"), 1);
  LoadWhole("here");
  Scene* shown = TheCurrentScene;
  ASSERT_NE(shown, nullptr);
  for (const char* name : {"nowhere", "empty", "cut", ""}) {
    SCOPED_TRACE(name);
    TheEventQueue->QueueEvents((std::string("location ") + name + ",wait 5").c_str(), nullptr, 0);
    SceneObject* actor = TheEventQueue->actor = shown->objects->objects.front();
    TheEventQueue->Update(0.01f);
    TheEventQueue->Update(0.01f);
    EXPECT_EQ(TheCurrentScene, shown);
    EXPECT_EQ(TheLoadedScenes.size(), 1u);
    EXPECT_STREQ(TheLocationName, "here");
    EXPECT_EQ(TheEventQueue->actor, actor);
    EXPECT_EQ(CurrentVerb(), "wait");
    TheEventQueue->ClearEvents();
  }
}

// Start-up data that gives nothing to show (the title's location or scene file cut or garbled)
// is told once on standard error instead of a black screen without a word.
TEST_F(Locations, ALocationThatShowsNothingSaysSoOnce) {
  const char* const unreadScene = "its entry scene file is missing or damaged";
  struct Case {
    const char* what;
    std::function<void(const std::string& scene, const std::string& location)> damage;
    const char* why;  // none: nothing is said
  } cases[] = {
      {"whole files", [](const std::string&, const std::string&) {}, nullptr},
      {"the scene file cut", [](const std::string& scene, const std::string&) { CutFile(scene, 6); }, unreadScene},
      {"the scene file garbled",
       [](const std::string& scene, const std::string&) {
         std::vector<std::uint8_t> bytes = ReadFileBytes(scene);
         for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7919 % 251);
         WriteFileBytes(scene, bytes);
       },
       unreadScene},
      {"the camera chunk garbled",
       [](const std::string& scene, const std::string&) {
         // Its walk-grid size sends the reader past the end of the file, over the scene's objects.
         SceneFileWriter w(scene);
         RecordingObject sign(kTagTestPicture, 0);
         w.Name("Title").Tag(MakeTag("CAMR")).Bytes(std::string(300, 'A')).Object(sign).Done();
       },
       unreadScene},
      {"the location file cut", [](const std::string&, const std::string& location) { CutFile(location, 1); },
       "no location file names a scene of it"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteAllScenes();
    const std::string name = "title" + std::to_string(++n);
    WriteScene("scenes\\" + name + ".dk4", "Title");
    WriteLocation(name.c_str(), {{1, "scenes\\" + name + ".dk4"}, {0, "scenes\\credits.dk4"}});
    c.damage(dir.Prepare("scenes\\" + name + ".dk4"), dir.Prepare("scenes\\" + name + ".loc"));
    testing::internal::CaptureStderr();
    for (int start = 0; start < 2; ++start) {
      SetLocationShown(0);
      TheEventQueue->AddEvent("location", name.c_str());
      for (int frame = 0; frame < 20 && !TheEventQueue->pending.empty(); ++frame) Frame(0.01f);
      EXPECT_TRUE(TheEventQueue->pending.empty());
    }
    const std::string said = c.why ? "The location \"" + name + "\" cannot be shown: " + c.why + ".\n" : "";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
  }
}

// "location" from another queue (a conversation line's, an idle script's) while the main queue
// loads a location is only handed on: the load under way goes on to its end, then the handed one.
TEST_F(Locations, ALocationHandedOnDuringALoadLeavesThatLoadToFinish) {
  WriteScene("scenes\\a.dk4", "A");
  WriteScene("scenes\\b.dk4", "B");
  WriteScene("scenes\\c.dk4", "C");
  WriteLocation("two", {{1, "scenes\\a.dk4"}, {0, "scenes\\b.dk4"}});
  WriteLocation("other", {{1, "scenes\\c.dk4"}});
  TheEventQueue->AddEvent("location", "two");
  Frame(0.01f);
  ASSERT_EQ(TheLocationLoadInProgress, 1);
  EventQueue line;
  line.QueueEvents("location other, wait 5", nullptr, 0);
  line.Update(0.01f);
  ASSERT_EQ(line.pending.size(), 1u);  // the handed event is done
  EXPECT_STREQ(line.pending.front().verb, "wait");
  EXPECT_EQ(TheLocationLoadInProgress, 1);
  EXPECT_EQ(TheCurrentScene, nullptr);

  for (int frame = 0; frame < 100 && TheEventQueue->pending.size() > 1; ++frame) Frame(0.01f);
  EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"A", "B"}));
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "A");
  for (int frame = 0; frame < 100 && !TheEventQueue->pending.empty(); ++frame) Frame(0.01f);
  EXPECT_EQ(LoadedNames(), std::vector<std::string>{"C"});
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "C");
}
