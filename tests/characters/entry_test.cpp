// Walking characters entering their scene: entry points and remembered places, the walk-in, clothes
// by chapter and by state, wear directives, idle scripts with their pause, and the 'WALK' and
// 'IDLE' chunks read from scene files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "characters/walking_character.h"
#include "gltf/gltf_builder.h"
#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "support/event_queue_view.h"
#include "walking_stage.h"

namespace {

// The same constant is used when writing and when comparing, so headings read back from a file can
// be tested for exact equality.
constexpr float kRadiansPerDegree = 0.01745329238474369f;

// Entry points are given in degrees here but hold radians. The height and the other two angles
// keep their defaults.
EntryPoint Entry(std::int16_t id, float x, float z, float yawDegrees) {
  EntryPoint e;
  e.id = id;
  e.position[0] = x;
  e.position[2] = z;
  e.rotation[1] = yawDegrees * kRadiansPerDegree;
  return e;
}

// The scene is named because remembered places are looked up by scene name. The chapter is a
// global that selects the item folder, so it is set back to 0 after each test.
class Entering : public ::testing::Test {
 protected:
  void SetUp() override {
    stage.WriteFigure("hero");
    stage.WriteFigure("friend");
    CopyText(stage.scene.name, "Hall");
    TheCurrentChapter = 1;
  }
  void TearDown() override { TheCurrentChapter = 0; }
  // A clothing or item file of the current chapter.
  void WriteItem(int chapter, const std::string& part) {
    // For chapter 3 and "cape" this gives items\Chapter3\capeb_model.gr2.
    const std::string path = "items\\Chapter" + std::to_string(chapter) + "\\" + part + "b_model.gr2";
    gltf::WriteFile(stage.data.Prepare(path), gltf::WriteGlb(gltf::SkinnedFigure()));
  }
  WalkStage stage;
};

TEST_F(Entering, EntryPointsByTheScenesEntryIndex) {
  // Index 2 finds its own point at 200. Index 7 has none and falls back to the point at 100, which
  // is both the first and the one with id 1. Index -1, or an empty list, leaves the character at
  // 5.
  struct Case {
    std::int16_t entryIndex;
    bool hasEntries;
    float x;  // where the character stands afterwards
  } cases[] = {
      {2, true, 200}, {1, true, 100}, {7, true, 100}, {-1, true, 5}, {2, false, 5},
  };
  for (const Case& c : cases) {
    stage.scene.entryIndex = c.entryIndex;
    PlayerCharacter* hero = stage.AddPlayer("hero", 32, 32);
    // Adding the player has already taken him through an entry without points. He leaves, gets his
    // place and points, and enters again to be measured.
    hero->SetActive(0);
    hero->position[0] = 5;
    if (c.hasEntries) {
      hero->entryPoints.push_back(Entry(1, 100, 0, 90));
      hero->entryPoints.push_back(Entry(2, 200, 0, 180));
    }
    hero->SetActive(1);
    EXPECT_EQ(hero->position[0], c.x) << c.entryIndex;
    EXPECT_EQ(hero->homeRotation[1], hero->rotation[1]) << c.entryIndex;
    EXPECT_EQ(hero->state, kWalkIdle) << "nobody walks in unless the scene was entered";
  }
}

TEST_F(Entering, ThePlayerWalksInAHundredAndAFollowerFiftyAfterAMoveButNotAfterARestore) {
  // Each pass has a stage of its own, so no character or waiting event of the first reaches the
  // second. Only the scene's entered flag differs.
  for (std::int16_t entered : {1, 0}) {
    WalkStage local;
    local.WriteFigure("hero");
    local.WriteFigure("friend");
    local.scene.entered = entered;
    PlayerCharacter* hero = local.AddPlayer("hero", 32, 32);
    hero->SetActive(0);
    hero->entryPoints.push_back(Entry(1, 0, 0, 90));
    auto* npc = new NpcCharacter;
    // The flag has to be set before the character is placed, because the entry itself decides how
    // far it walks in.
    npc->followsPlayer = 1;
    npc->entryPoints.push_back(Entry(1, 0, 300, 0));
    local.Place(npc, "friend", 32, 32, 0);
    hero->SetActive(1);
    // The queue is set waiting for the player's walk, so the check further down can show that the
    // end of a walk-in gives the same notice as any other walk.
    local.Await("walk", *hero);
    if (!entered) {
      EXPECT_EQ(hero->state, kWalkIdle);
      EXPECT_EQ(npc->state, kWalkIdle);
      EXPECT_STREQ(hero->GetCurrentAnimation(), "idle1");
      continue;
    }
    EXPECT_EQ(hero->state, kWalking);
    EXPECT_STREQ(hero->GetCurrentAnimation(), "walk");
    // The walk-in follows no planned path: there is no waypoint, only a heading and a distance.
    EXPECT_EQ(hero->waypointIndex, -1);
    const float took = local.RunUntil([&] { return hero->state == kWalkIdle; }, 3);
    // He covers 100 units at 150 a second, which takes 0.67 seconds.
    EXPECT_NEAR(took, 100.0f / 150, 0.011f);
    EXPECT_NEAR(hero->position[0], 100, 0.1f);  // straight along its entry heading
    EXPECT_NEAR(hero->position[2], 0, 1e-3f);
    EXPECT_STREQ(hero->GetCurrentAnimation(), "idle1");
    EXPECT_FALSE(local.Waiting()) << "the walk notice";
    EXPECT_EQ(npc->state, kWalkIdle);
    // The follower starts at z 300 with heading 0, which is +z, and goes 50 units. That takes half
    // the player's time, so it already stands when he arrives.
    EXPECT_NEAR(npc->position[2], 350, 0.1f);
  }
}

TEST_F(Entering, ARememberedPlaceOverridesTheEntryPointOfOtherCharactersOnly) {
  const float place[3] = {-400, 0, 250}, turn[3] = {0, 1, 0};
  // A place is kept under the scene's name and the model's file name. Both characters get one, so
  // the player's different place below is a rule and not a lack of data.
  stage.state.SetPosition("Hall", "friend_model.gr2", place, turn);
  stage.state.SetPosition("Hall", "hero_model.gr2", place, turn);
  auto* npc = new NpcCharacter;
  npc->entryPoints.push_back(Entry(1, 100, 0, 0));
  stage.Place(npc, "friend", 32, 32, 0);
  EXPECT_EQ(npc->position[0], -400);
  EXPECT_EQ(npc->position[2], 250);
  EXPECT_EQ(npc->rotation[1], 1);
  PlayerCharacter* hero = stage.AddPlayer("hero", 32, 32);
  EXPECT_NE(hero->position[0], -400);
}

TEST_F(Entering, ClothesByChapterByTheWearingStateAndByDirectives) {
  // Each part is written for each chapter in the table. A part that is not worn is therefore left
  // off by the rule and not because its file was absent.
  for (int chapter : {1, 3, 5}) {
    WriteItem(chapter, "clothes");
    WriteItem(chapter, "gorpants");
    WriteItem(chapter, "dkmustache");
    WriteItem(chapter, "gormustache");
    WriteItem(chapter, "cape");
    WriteItem(chapter, "sword");
  }
  stage.WriteFigure("dk");
  stage.WriteFigure("gorvin");
  struct Case {
    const char* what;
    int chapter;
    const char* figure;
    const char* wearing;  // the "wearing" state, or none
    // The parts in worn must be attached and those in bare must not be. For dk the clothes come by
    // chapter 3 and the moustache by chapter 5; a stored state replaces the chapter's choice, so
    // the cape is worn without the clothes.
    std::vector<std::string> worn, bare;
  } cases[] = {
      {"dk in chapter 1", 1, "dk", nullptr, {}, {"clothes", "dkmustache"}},
      {"dk in chapter 3", 3, "dk", nullptr, {"clothes"}, {"dkmustache"}},
      {"dk in chapter 5", 5, "dk", nullptr, {"clothes", "dkmustache"}, {}},
      {"dk with a state", 3, "dk", "cape", {"cape"}, {"clothes"}},
      {"gorvin in chapter 1", 1, "gorvin", nullptr, {}, {"gorpants"}},
      {"gorvin in chapter 3", 3, "gorvin", nullptr, {"gorpants"}, {"gormustache"}},
      {"gorvin in chapter 5", 5, "gorvin", nullptr, {"gorpants", "gormustache"}, {"clothes"}},
      {"somebody else", 5, "friend", nullptr, {}, {"clothes", "gorpants", "dkmustache"}},
  };
  for (const Case& c : cases) {
    TheCurrentChapter = static_cast<std::int16_t>(c.chapter);
    // States outlive the character they belong to and dk returns in several cases, so they are
    // cleared before each one.
    stage.state.Reset();
    const std::string model = std::string(c.figure) + "_model.gr2";
    // The state must be there before the character is added, since it is dressed while entering.
    if (c.wearing) stage.state.SetState(("wearing " + model).c_str(), c.wearing);
    NpcCharacter* npc = stage.AddNpc(c.figure, 32, 32);
    for (const std::string& part : c.worn) EXPECT_TRUE(npc->HasAttachment(part.c_str())) << c.what << " " << part;
    for (const std::string& part : c.bare) EXPECT_FALSE(npc->HasAttachment(part.c_str())) << c.what << " " << part;
    // Gone again, so the next figure of the name loads a model of its own.
    stage.scene.objects->objects.remove(npc);
    // The count is separate from the list. Both must let go of the character before it is deleted,
    // or the scene would go on using it.
    --stage.scene.objects->count;
    delete npc;
  }

  // Directives whose condition holds: "wear" as clothing, "attach" as a held item, others nothing.
  TheCurrentChapter = 1;
  auto* npc = new NpcCharacter;
  // The first condition holds, the second fails because its tag was never set, and the empty one
  // holds but its text is no known directive. The pairs are added before placing because the entry
  // applies them.
  for (auto [condition, text] : {std::pair{"1", "wear cape"}, {"tag nope 1", "attach sword"}, {"", "dance sword"}}) {
    auto pair = std::make_unique<ModelStringPair>();
    CopyText(pair->first, condition);
    CopyText(pair->second, text);
    npc->stringPairs.push_back(std::move(pair));
  }
  stage.Place(npc, "friend", 32, 32, 0);
  EXPECT_TRUE(npc->HasAttachment("cape"));
  EXPECT_FALSE(npc->HasAttachment("sword"));
  npc->stringPairs.back()->second[0] = 'x';  // "xance": still nothing
  CopyText(npc->stringPairs.front()->second, "attach sword");
  npc->ApplyWearDirectives(1);
  EXPECT_FALSE(npc->HasAttachment("cape")) << "every attachment went first";
  ASSERT_TRUE(npc->HasAttachment("sword"));
  // The kind tells an item in the hand from clothing, which HasAttachment alone cannot show.
  EXPECT_EQ(npc->Model()->attachments.front()->kind, kAttachHeldItem);
  // Ending the character's modes takes the held item away too.
  npc->ClearModes();
  EXPECT_FALSE(npc->HasAttachment("sword"));
}

TEST_F(Entering, TheFirstIdleScriptWhoseConditionHoldsRunsOnTheCharactersOwnQueue) {
  auto* npc = new NpcCharacter;
  // The first condition fails and the other two hold, so the order of adding decides: the second
  // script runs and the third is never looked for.
  npc->AddIdleScript("tag never 1", "tag wrong 1");
  npc->AddIdleScript("!tag never 1", "tag first 1,wait 0.3,tag second 1");
  npc->AddIdleScript("", "tag third 1");
  stage.Place(npc, "friend", 32, 32, 0);
  ASSERT_NE(npc->idleQueue, nullptr);
  EXPECT_EQ(npc->idleQueue->actor, npc);
  // Entering only fills the queue. No event runs before the first update, so the whole script is
  // still there.
  EXPECT_EQ(PendingEvents(*npc->idleQueue), (std::vector<std::string>{"tag|first|1", "wait|0.3", "tag|second|1"}));
  stage.Run(0.1f);
  EXPECT_EQ(stage.state.GetTag("first"), 1);

  // Paused in its wait: the character stands, and the wait starts again from its beginning.
  npc->PauseIdleScript();
  EXPECT_EQ(npc->idleScriptPaused, 1u);
  // The pause takes the queue out of its wait but keeps the events, so the script can go on later.
  EXPECT_EQ(npc->idleQueue->busy, 0);
  // One second is more than three times the wait, so the second tag would be set by now if the
  // script were still running.
  stage.Run(1);
  EXPECT_EQ(stage.state.GetTag("second"), kAbsentTag);
  npc->ResumeIdleScript();
  stage.Run(0.25f);
  // About 0.1 seconds of the wait had passed before the pause. Continued from there, it would have
  // ended after 0.2 more, so a missing tag after 0.25 shows that it began again.
  EXPECT_EQ(stage.state.GetTag("second"), kAbsentTag);
  stage.Run(0.1f);
  EXPECT_EQ(stage.state.GetTag("second"), 1);

  // "loop" queues the script again on the same queue; re-entering the scene makes a new one.
  npc->StartIdleScript();
  // The earlier script had run out, so the three events are the new round alone.
  EXPECT_EQ(PendingEvents(*npc->idleQueue).size(), 3u);
  EventQueue* before = npc->idleQueue.get();
  // Entering again deletes the old queue. The link is set by hand to show that the character drops
  // it, since a later notice would otherwise go to freed memory.
  npc->notifyQueue = before;
  npc->SetActive(0);
  npc->SetActive(1);
  // The new queue may lie at the old one's address, so comparing the two pointers would prove
  // nothing.
  EXPECT_NE(npc->idleQueue.get(), nullptr);
  EXPECT_EQ(npc->notifyQueue, nullptr) << "nothing reports to the deleted queue";
}

TEST_F(Entering, IdleScriptsWhoseConditionsAllFailGiveNoQueue) {
  auto* npc = new NpcCharacter;
  npc->AddIdleScript("tag a 1", "tag ran 1");
  npc->AddIdleScript("tag b 1", "tag ran 1");
  stage.Place(npc, "friend", 32, 32, 0);
  EXPECT_EQ(npc->idleQueue, nullptr);
  // Starting and pausing must do nothing for a character without a queue, and the pause must not
  // mark as paused a script that does not exist.
  npc->StartIdleScript();
  npc->PauseIdleScript();
  EXPECT_EQ(npc->idleQueue, nullptr);
  EXPECT_EQ(npc->idleScriptPaused, 0u);
}

TEST_F(Entering, AnIdleScriptThatReentersItsOwnSceneLeavesNothingBehind) {
  TheLoadedScenes.push_back(&stage.scene);
  auto* npc = new NpcCharacter;
  // The "scene" event runs on the very queue that re-entering replaces, so the queue must not be
  // destroyed while its own update is still using it.
  npc->AddIdleScript("", "tag turn 1,scene hall,tag after 1");
  stage.Place(npc, "friend", 32, 32, 0);
  stage.Run(0.2f);
  EXPECT_EQ(stage.state.GetTag("turn"), 1);
  ASSERT_NE(npc->idleQueue, nullptr);
  TheLoadedScenes.clear();
}

// The location drops the scene of the character whose script asked for it: the main queue loads
// it, and the character and its queue go after the scene's update, not during it.
TEST_F(Entering, AnIdleScriptThatLeavesTheLocationHandsTheLoadToTheMainQueue) {
  {
    // This character exists only to be written to the file; the one that runs the script is
    // created by the location load.
    NpcCharacter npc;
    CopyText(npc.name, "friend_model.gr2");
    npc.AddIdleScript("", "tag left 1,location away,tag after 1");
    SceneFileWriter(stage.data.Prepare("scenes\\hall.dk4")).Name("Hall").Object(npc).Done();
    SceneFileWriter(stage.data.Prepare("scenes\\yard.dk4")).Name("Yard").Done();
    SceneFileWriter(stage.data.Prepare("scenes\\gate.dk4")).Name("Gate").Done();
  }
  WriteLocationFile(stage.data.Prepare("scenes\\here.loc"), {{1, "scenes\\hall.dk4"}});
  WriteLocationFile(stage.data.Prepare("scenes\\away.loc"), {{1, "scenes\\yard.dk4"}, {0, "scenes\\gate.dk4"}});
  ASSERT_EQ(BeginLocationLoad("here", "", ""), 100);
  FinishLocationLoad(1);
  ASSERT_NE(TheCurrentScene, nullptr);
  ASSERT_STREQ(TheCurrentScene->name, "Hall");
  // The scene's update runs the idle script, and the main queue's update then carries the load
  // out. The current scene is read anew each frame because the load replaces it, and the limit of
  // 50 frames ends the loop if the load never comes.
  for (int frame = 0; frame < 50 && std::strcmp(TheLocationName, "away") != 0; ++frame) {
    TheCurrentScene->Update(0.01f);
    stage.queue.Update(0.01f);
  }
  EXPECT_EQ(stage.state.GetTag("left"), 1);
  EXPECT_STREQ(TheLocationName, "away");
  // The location's name can change while the main queue is still at work, so the queue runs on
  // until it is no longer busy before the scenes are looked at.
  for (int frame = 0; frame < 50 && stage.queue.busy; ++frame) stage.queue.Update(0.01f);
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "Yard");
  EXPECT_EQ(TheLoadedScenes.size(), 2u);
  DeleteAllScenes();
  // The current scene was among those deleted, so the global is pointed back at the stage's own
  // scene.
  TheCurrentScene = &stage.scene;
}

// Scene files: the factory's classes read their chunks back as they were written.
class CharacterRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    path = data.Prepare("scenes\\room.dk4");
  }
  TempDataDir data;
  std::string path;
};

TEST_F(CharacterRecords, WalkAndIdleChunksComeBackAndTheSceneEntryPlacesAtOnce) {
  {
    NpcCharacter npc;
    CopyText(npc.name, "friend_model.gr2");
    npc.position[0] = 7;
    npc.entryPoints.push_back(Entry(1, 100, -50, 90));
    npc.entryPoints.push_back(Entry(3, 300, 50, 270));
    npc.followsPlayer = 1;
    npc.AddIdleScript("tag x 1", "wait 2,loop");
    // This script is longer than its field and comes back as 255 characters, which leaves room for
    // the terminator.
    npc.AddIdleScript("", std::string(300, 's').c_str());
    PlayerCharacter hero;
    CopyText(hero.name, "hero_model.gr2");
    hero.entryPoints.push_back(Entry(3, 10, 20, 45));
    SceneFileWriter w(path);
    w.Name("Room").Object(npc).Object(hero).Done();
  }
  // While loading, only an exact id moves a character. With 1 the player, who has only point 3,
  // stays at 0, and with 9 the other character stays at its own 7 instead of falling back to a
  // point as on a later entry.
  struct Case {
    std::int16_t entryIndex;
    float npcX, heroX;
  } cases[] = {{1, 100, 0}, {3, 300, 10}, {9, 7, 0}};
  for (const Case& c : cases) {
    Scene scene;
    scene.entryIndex = c.entryIndex;
    TheSceneBeingLoaded = &scene;
    ASSERT_EQ(scene.Load(path.c_str()), 1);
    // The global is cleared at once, because the scene it points to lasts only for this pass.
    TheSceneBeingLoaded = nullptr;
    ASSERT_EQ(scene.objects->count, 2u);
    auto* npc = AsWalkingCharacter(scene.objects->objects.front());
    auto* hero = AsWalkingCharacter(scene.objects->objects.back());
    ASSERT_TRUE(npc && hero);
    EXPECT_EQ(npc->typeTag, kTagNpc);
    EXPECT_EQ(hero->typeTag, kTagPlayer);
    EXPECT_EQ(hero->isDefaultPlayer, 1u);
    EXPECT_EQ(npc->IsAbstract(), 0);
    EXPECT_EQ(npc->position[0], c.npcX) << c.entryIndex;
    EXPECT_EQ(hero->position[0], c.heroX) << c.entryIndex;
    EXPECT_EQ(npc->homePosition[0], 7) << "home is the record's own place";
    ASSERT_EQ(npc->entryPoints.size(), 2u);
    EXPECT_EQ(npc->entryPoints.back().id, 3);
    EXPECT_EQ(npc->entryPoints.back().position[2], 50);
    EXPECT_EQ(npc->entryPoints.back().rotation[1], 270 * kRadiansPerDegree);
    EXPECT_EQ(npc->followsPlayer, 1u);
    ASSERT_EQ(npc->idleScripts.size(), 2u);
    EXPECT_STREQ(npc->idleScripts.front().script, "wait 2,loop");
    EXPECT_EQ(std::strlen(npc->idleScripts.back().script), 255u);
    EXPECT_EQ(hero->entryPoints.size(), 1u);
    EXPECT_TRUE(hero->idleScripts.empty());
  }
}

TEST_F(CharacterRecords, MissingAndCutChunksKeepTheDefaultsAndTheRestOfTheFile) {
  NpcCharacter whole;
  CopyText(whole.name, "friend_model.gr2");
  whole.entryPoints.push_back(Entry(1, 100, 0, 0));
  whole.AddIdleScript("", "loop");
  whole.followsPlayer = 1;
  // The bytes of the record without its character chunks.
  std::string bare;
  {
    // A plain model is saved under the character's type tag, so the loader builds a character from
    // a record that has none of the character chunks.
    AnimatedModel model;
    model.typeTag = kTagNpc;
    CopyText(model.name, "friend_model.gr2");
    const std::string scratch = data.Prepare("scratch.bin");
    std::FILE* f = std::fopen(scratch.c_str(), "wb+");
    model.Save(f);
    // Closing the file writes out what is buffered; only then can it be read back whole.
    std::fclose(f);
    std::ifstream in(scratch, std::ios::binary);
    bare.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The third case announces 65535 entries with 28 bytes left, and the one that can be read is
  // kept. The fourth has one byte of the four-byte flag, so following stays off. In the last the
  // flag is whole and counts, though none of the nine announced scripts is there.
  struct Case {
    const char* what;
    // The texts with zero bytes are built with an explicit length, since they would otherwise end
    // at the first zero. The chunk tags are stored with their letters reversed.
    std::string after;  // the bytes following the bare record
    std::size_t entries;
    std::uint32_t follows;
  } cases[] = {
      {"no character chunks", "", 0, 0},
      {"another object follows", std::string("XOBD", 4), 0, 0},
      {"walk count beyond the file", std::string("KLAW\xff\xff\x01\x00", 8) + std::string(26, '\0'), 1, 0},
      {"idle chunk cut in its flag", std::string("KLAW\x00\x00", 6) + "ELDI\x01", 0, 0},
      {"idle count beyond the file", std::string("KLAW\x00\x00", 6) + std::string("ELDI\x01\x00\x00\x00\x09\x00", 10), 0, 1},
  };
  for (const Case& c : cases) {
    {
      SceneFileWriter w(path);
      w.Name("Room").Bytes(bare + c.after);
    }
    Scene scene;
    // A damaged chunk does not fail the load: the scene still comes up with the character in it.
    ASSERT_EQ(scene.Load(path.c_str()), 1) << c.what;
    ASSERT_GE(scene.objects->count, 1u) << c.what;
    auto* npc = AsWalkingCharacter(scene.objects->objects.front());
    ASSERT_NE(npc, nullptr) << c.what;
    EXPECT_EQ(npc->entryPoints.size(), c.entries) << c.what;
    EXPECT_EQ(npc->followsPlayer, c.follows) << c.what;
    EXPECT_TRUE(npc->idleScripts.empty()) << c.what;
  }
}

}  // namespace
