// The player's character under the game screen's input: floor clicks walk and a second click runs,
// clicks on objects stop the player and his follower, the mini-game and walk-area checks; and the
// characters across saved games, restores and the pause menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "characters/walking_character.h"
#include "menus/pause_menu.h"
#include "platform/copy_text.h"
#include "scene/location.h"
#include "state/save_game_file.h"
#include "walking_stage.h"

namespace {

// A clickable screen rectangle with click events.
class Sign : public SceneObject {
 public:
  // The events go in as the object's default events and the object starts active, so a click
  // inside the rectangle queues them with nothing else set up.
  Sign(RECT rect, const char* events) {
    CopyText(name, "sign");
    CopyText(defaultEvents, events);
    screenRect = rect;
    active = 1;
  }
};

// Clicks enter through the interface as screen pixels, and the tests then read the result from the
// character's state, the main queue or a save file. The hero pointer is borrowed from the stage.
class CharacterInput : public ::testing::Test {
 protected:
  // The order matters: clicks need the interface and a camera that sees the floor, and the figure
  // files are written before any character is added under their names. The hero starts on cell
  // (32, 40) with heading 0.
  void SetUp() override {
    stage.MakeInterface();
    stage.LookAtFloor();
    stage.WriteFigure("hero");
    stage.WriteFigure("friend");
    hero = stage.AddPlayer("hero", 32, 40, 0);
  }
  void Click(std::pair<short, short> at, std::uint32_t keys = 0) { stage.ui->OnLeftButtonDown(keys, at.first, at.second); }
  // Following is just a flag on an ordinary character, so a test can end it by clearing
  // followsPlayer.
  NpcCharacter* Follower(int x, int y) {
    NpcCharacter* npc = stage.AddNpc("friend", x, y);
    npc->followsPlayer = 1;
    return npc;
  }
  // The scene, named "Hall", is the loaded scene of the location "village", with a saved folder.
  void InTheHallOfTheVillage() {
    // TheLoadedScenes receives a bare pointer to the stage's scene, so the tests that call this
    // clear the list at their end, before the stage is destroyed.
    std::filesystem::create_directories(stage.data.path() / "saved");
    CopyText(stage.scene.name, "Hall");
    CopyText(TheLocationName, "village");
    TheLoadedScenes.push_back(&stage.scene);
  }
  // A missing file reads as zero bytes and is left to the parser, whose result is returned;
  // callers assert it before they use the fields.
  bool ReadQuickSave(SaveGameFile& file) const {
    std::ifstream in(stage.data.path() / "saved" / "quick.dk4", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return ParseSaveGameFile(bytes.data(), bytes.size(), file);
  }
  Sign* AddSign(const char* events) {
    auto* sign = new Sign({10, 10, 60, 60}, events);
    // The list keeps its count apart from the vector, so both have to grow together.
    stage.scene.objects->objects.push_back(sign);
    ++stage.scene.objects->count;
    return sign;
  }

  WalkStage stage;
  PlayerCharacter* hero = nullptr;
};

TEST_F(CharacterInput, AFloorClickWalksThereAndASecondClickOnTheCellRuns) {
  stage.queue.AddEvent("tag", "left", "1");  // waiting, not started
  Click(stage.CellPixel(36, 36));
  EXPECT_NE(hero->state, kWalkIdle);
  // The goal is the cell whose pixel was clicked, so this also checks the way from cell to pixel
  // and back.
  EXPECT_EQ(hero->lastGoal[0], 36);
  EXPECT_EQ(hero->lastGoal[1], 36);
  EXPECT_EQ(hero->leadsFollowers, 0u);
  EXPECT_TRUE(stage.queue.pending.empty()) << "the walk clears the main queue";
  Click(stage.CellPixel(36, 36));
  // Either state is right: he may still have to turn towards the cell before he runs.
  EXPECT_TRUE(hero->state == kRunning || hero->state == kTurnThenRun);
  stage.RunUntil([&] { return hero->state == kWalkIdle; }, 10);
  EXPECT_EQ(stage.CellOf(*hero), std::make_pair(36, 36));

  // The character's own cell and blocked cells are no walk; the queue stays.
  stage.queue.AddEvent("tag", "left", "1");
  Click(stage.CellPixel(36, 36));
  // The corners name one cell, (34, 38). He now stands on (36, 36), so the click before this one
  // was on his own cell.
  stage.Block(34, 38, 34, 38);
  Click(stage.CellPixel(34, 38));
  EXPECT_EQ(hero->state, kWalkIdle);
  EXPECT_EQ(stage.queue.pending.size(), 1u);
}

TEST_F(CharacterInput, NoFloorWalksInAMiniGameOrOffTheWalkArea) {
  // Each flag is set alone and cleared again before the next, so either one by itself must count
  // as a mini-game and refuse the click.
  for (std::uint32_t WalkingCharacter::*mode : {&WalkingCharacter::mouseSteering, &WalkingCharacter::flying}) {
    hero->*mode = 1;
    EXPECT_EQ(stage.ui->IsMinigameActive(), 1);
    Click(stage.CellPixel(36, 36));
    EXPECT_EQ(hero->state, kWalkIdle);
    hero->*mode = 0;
  }
  EXPECT_EQ(stage.ui->IsMinigameActive(), 0);

  EXPECT_EQ(stage.ui->IsCharacterOffWalkArea(), 0);
  stage.Block(32, 40, 32, 40);
  EXPECT_EQ(stage.ui->IsCharacterOffWalkArea(), 1);
  // The clicked cell is free; the walk is refused because of the blocked cell under the player
  // himself.
  Click(stage.CellPixel(36, 36));
  EXPECT_EQ(hero->state, kWalkIdle);
  // With the player's cell free again, only the follower's cell can make the next answer 1.
  stage.Block(32, 40, 32, 40, kCellFree);
  NpcCharacter* npc = Follower(30, 40);
  stage.Block(30, 40, 30, 40, kCellRestricted);
  EXPECT_EQ(stage.ui->IsCharacterOffWalkArea(), 1) << "the follower on a restricted cell";
  // The character still stands on the restricted cell, but once he no longer follows the player
  // his place does not count.
  npc->followsPlayer = 0;
  EXPECT_EQ(stage.ui->IsCharacterOffWalkArea(), 0);
}

TEST_F(CharacterInput, AnObjectsEventsStopThePlayerAndHisFollowerAndASecondClickRuns) {
  NpcCharacter* npc = Follower(26, 40);
  ASSERT_EQ(hero->WalkTo(36, 36, 1, nullptr), 1);
  // The follower sets off only as frames run, so a short run is needed before he can be seen to
  // stop.
  stage.Run(0.05f);
  ASSERT_NE(npc->state, kWalkIdle);
  Sign* sign = AddSign("walk 40 40,tag arrived 1");
  // The point (30, 30) lies inside the sign's rectangle from 10 to 60. This first click halts both
  // characters and queues the sign's two events, but starts neither.
  Click({30, 30});
  EXPECT_EQ(hero->state, kWalkIdle);
  EXPECT_EQ(npc->state, kWalkIdle);
  EXPECT_EQ(stage.queue.owner, sign);
  EXPECT_EQ(stage.queue.pending.size(), 2u);

  // This update starts the scripted walk. It stays in the pending list until he arrives, so the
  // count is still 2 after the second click, which makes him run instead of queuing the events
  // again.
  stage.queue.Update(0.01f);
  ASSERT_NE(hero->state, kWalkIdle);
  Click({30, 30});
  EXPECT_TRUE(hero->state == kRunning || hero->state == kTurnThenRun);
  EXPECT_EQ(stage.queue.pending.size(), 2u) << "the script goes on";
}

TEST_F(CharacterInput, ASavedGameBringsThePlayerAndHisFollowerBackStandingWhereTheyWere) {
  InTheHallOfTheVillage();
  NpcCharacter* npc = Follower(26, 40);
  ASSERT_EQ(hero->WalkTo(36, 34, 1, nullptr), 1);
  stage.Run(1);
  ASSERT_NE(hero->state, kWalkIdle);
  ASSERT_NE(npc->state, kWalkIdle);
  // Both poses are copied in the middle of a walk, just before saving, so the restore must bring
  // back these places and not the start or the goal.
  float heroAt[3], heroTurn[3], npcAt[3], npcTurn[3];
  std::memcpy(heroAt, hero->position, sizeof heroAt);
  std::memcpy(heroTurn, hero->rotation, sizeof heroTurn);
  std::memcpy(npcAt, npc->position, sizeof npcAt);
  std::memcpy(npcTurn, npc->rotation, sizeof npcTurn);
  ASSERT_EQ(stage.state.SaveGame("quick", ""), 1);

  SaveGameFile file;
  ASSERT_TRUE(ReadQuickSave(file));
  ASSERT_TRUE(file.hasPlayer && file.hasFollower);
  EXPECT_EQ(std::memcmp(file.playerPosition, heroAt, sizeof heroAt), 0);
  EXPECT_EQ(std::memcmp(file.followerRotation, npcTurn, sizeof npcTurn), 0);

  // Another second carries the characters away from the saved places, and the steering flag is set
  // after the save, so the checks below can pass only if the restore really resets them.
  stage.Run(1);
  npc->mouseSteering = 1;
  ASSERT_EQ(stage.state.LoadGame("quick"), 1);
  stage.state.ApplyLoadedGame();
  for (WalkingCharacter* c : {static_cast<WalkingCharacter*>(hero), static_cast<WalkingCharacter*>(npc)}) {
    EXPECT_EQ(c->state, kWalkIdle);
    EXPECT_STREQ(c->GetCurrentAnimation(), "idle1");
    EXPECT_EQ(c->mouseSteering, 0u);
  }
  // The comparison is byte for byte: the floats must come through the file unchanged, without
  // rounding.
  EXPECT_EQ(std::memcmp(hero->position, heroAt, sizeof heroAt), 0);
  EXPECT_EQ(std::memcmp(hero->rotation, heroTurn, sizeof heroTurn), 0);
  EXPECT_EQ(std::memcmp(npc->position, npcAt, sizeof npcAt), 0);
  EXPECT_EQ(std::memcmp(npc->rotation, npcTurn, sizeof npcTurn), 0);
  stage.Run(0.5f);
  EXPECT_EQ(std::memcmp(hero->position, heroAt, sizeof heroAt), 0) << "no walk-in after a restore";
  TheLoadedScenes.clear();
}

// A saved place that is no number or lies far beyond any walk grid would leave the character
// unseen where he can never walk: it is passed over, and he stays where the scene has him.
TEST_F(CharacterInput, ASavedPlaceThatNoSceneCanHoldLeavesTheCharactersWhereTheSceneHasThem) {
  InTheHallOfTheVillage();
  NpcCharacter* npc = Follower(26, 40);
  ASSERT_EQ(stage.state.SaveGame("quick", ""), 1);
  SaveGameFile saved;
  ASSERT_TRUE(ReadQuickSave(saved));
  // Saving wrote no position records here, so one for the follower is added by hand to test that
  // path as well.
  ASSERT_EQ(saved.positions.size(), 0u);
  PositionRecord& stored = saved.positions.emplace_back();
  CopyText(stored.sceneName, "Hall");
  CopyText(stored.objectName, "friend");

  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  // The place goes into one coordinate of each position and the turn into each heading. In the
  // last case the place is 0, an ordinary number, so only the infinite turn can cause the
  // rejection.
  struct Case {
    const char* what;
    float place, turn;
  } cases[] = {{"no number", nan, 0}, {"far beyond", 1e30f, 0}, {"a turn of no end", 0, inf}};
  // A restore sends the other characters home, the follower too unless his pose is restored.
  float heroAt[3], npcAt[3];
  std::memcpy(heroAt, hero->position, sizeof heroAt);
  std::memcpy(npcAt, npc->homePosition, sizeof npcAt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so the bad values of one do not carry over into the next.
    SaveGameFile damaged = saved;
    PositionRecord& record = damaged.positions.front();
    damaged.playerPosition[0] = damaged.followerPosition[2] = record.position[0] = c.place;
    damaged.playerRotation[1] = damaged.followerRotation[1] = record.rotation[1] = c.turn;
    const std::vector<std::uint8_t> out = SerializeSaveGameFile(damaged);
    // The stream is a temporary that closes at the end of this statement, so the whole file is
    // written before LoadGame reads it.
    std::ofstream(stage.data.path() / "saved" / "quick.dk4", std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // The load itself still succeeds: the file is well formed, and only the impossible places are
    // dropped.
    ASSERT_EQ(stage.state.LoadGame("quick"), 1);
    EXPECT_EQ(stage.state.positions.size(), 0u) << "the follower's stored place is passed over too";
    stage.state.ApplyLoadedGame();
    EXPECT_EQ(std::memcmp(hero->position, heroAt, sizeof heroAt), 0);
    EXPECT_EQ(std::memcmp(npc->position, npcAt, sizeof npcAt), 0);
    EXPECT_EQ(stage.ui->IsCharacterOffWalkArea(), 0) << "the player can walk";
  }
  TheLoadedScenes.clear();
}

// The keys wait while a character walks onto the walk area from off it (in through the way the
// scene was entered); one who stands off it for good holds no menu back.
TEST_F(CharacterInput, TheMenusOpenWhileACharacterStandsOffTheWalkArea) {
  TheCurrentChapter = 1;
  stage.Block(32, 40, 32, 40);
  struct Case {
    std::uint32_t key;
    bool walking;
    bool opens;
  } cases[] = {{kKeyEscape, false, true}, {'S', false, true}, {'L', false, true}, {'P', false, true},
               {kKeyEscape, true, false}, {'L', true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + (c.walking ? " walking" : " standing"));
    // The state is set by hand and no frame runs before the key, so the interface sees exactly
    // this state. Standing on the blocked cell, Escape opens the menu; walking with distance left,
    // it does not.
    hero->state = c.walking ? kWalking : kWalkIdle;
    hero->remainingDistance = 1000;
    // A new menu for each case starts closed, so one that opened earlier cannot affect the next
    // result.
    PauseMenu menu;
    stage.ui->OnKeyDown(c.key, 0);
    EXPECT_EQ(menu.active, c.opens ? 1 : 0);
  }
  // The chapter is a global, so it is set back for the tests that follow.
  TheCurrentChapter = 0;
}

TEST_F(CharacterInput, RestoringPutsOtherCharactersHomeAndEndsEveryonesModes) {
  NpcCharacter* npc = stage.AddNpc("friend", 20, 40);
  float home[3];
  std::memcpy(home, npc->homePosition, sizeof home);
  npc->position[0] += 300;
  npc->flying = 1;
  hero->mouseSteering = 1;
  // The player is the exception: his modes end like everyone's, but he keeps his place.
  const float heroX = hero->position[0];
  stage.scene.ResetObjectsAfterRestore();
  EXPECT_EQ(std::memcmp(npc->position, home, sizeof home), 0);
  EXPECT_EQ(npc->flying, 0u);
  EXPECT_EQ(hero->mouseSteering, 0u);
  EXPECT_EQ(hero->position[0], heroX);
}

TEST_F(CharacterInput, ThePauseMenuStopsThePlayerHisFollowerAndTheRobotDouble) {
  PauseMenu menu;
  NpcCharacter* npc = Follower(26, 40);
  stage.WriteFigure("robotdk");
  // The robot does not follow the player, so he must be stopped on his own account and not as a
  // follower.
  NpcCharacter* robot = stage.AddNpc("robotdk", 20, 34);
  ASSERT_EQ(hero->WalkTo(36, 34, 1, nullptr), 1);
  ASSERT_EQ(robot->WalkTo(30, 34, 1, nullptr), 1);
  stage.Run(0.05f);
  ASSERT_NE(npc->state, kWalkIdle);
  // Steering is switched on only after the walk has begun, so the menu meets a steered player
  // whose walking state is still set and must end that too.
  hero->mouseSteering = 1;  // in the chase
  menu.Open();
  EXPECT_EQ(hero->state, kWalkIdle);
  EXPECT_EQ(npc->state, kWalkIdle);
  EXPECT_EQ(robot->state, kWalkIdle);
}

}  // namespace
