// The maze game: starting and leaving the steering with its status tag, a maze resumed from a
// saved game, and scenes without a player.
#include <gtest/gtest.h>

#include "app/window.h"
#include "characters/player_character.h"
#include "minigame_world.h"
#include "minigames/maze_game.h"
#include "objects2d/object2d.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"

namespace {

class MazeGameTest : public MinigameWorld {
 protected:
  void SetUp() override {
    MinigameWorld::SetUp();
    hero = Add<PlayerCharacter>("hero_model.gr2");
    hero->position[0] = 40, hero->position[2] = -100;
    fog = Add<Object2D>("fog");
  }
  // Where the fog and the cursor belong for the hero's place.
  void ExpectOnHero() {
    float sx, sy;
    hero->ScreenPoint(&sx, &sy);
    EXPECT_FLOAT_EQ(MouseX, sx);
    EXPECT_FLOAT_EQ(MouseY, 599 - sy);
    EXPECT_FLOAT_EQ(fog->position[0], sx - 768);
    EXPECT_FLOAT_EQ(fog->position[1], 599 - sy - 768);
  }
  PlayerCharacter* hero = nullptr;
  Object2D* fog = nullptr;
};

TEST_F(MazeGameTest, StartSteersTheHeroUntilLeave) {
  TheEventQueue->QueueEvents("maze start 7", nullptr, 0);
  TheEventQueue->Update(0.01f);
  EXPECT_TRUE(TheEventQueue->pending.empty());
  EXPECT_EQ(hero->mouseSteering, 1u);
  EXPECT_EQ(TheGameState->GetTag("mazestatus"), 7);
  EXPECT_EQ(TheInterface->IsMinigameActive(), 1);
  ExpectOnHero();

  hero->state = kRunning;
  MazeGame("LEAVE", 0);
  EXPECT_EQ(hero->mouseSteering, 0u);
  EXPECT_EQ(hero->state, kWalkIdle);
  EXPECT_EQ(TheGameState->GetTag("mazestatus"), kAbsentTag);
  // A game saved now restores no maze.
  SaveAndRestore();
  EXPECT_EQ(hero->mouseSteering, 0u);
}

TEST_F(MazeGameTest, AGameSavedInTheMazeResumesSteering) {
  MazeGame("start", 2);
  hero->position[0] = -60;
  MouseX = MouseY = 0;
  SaveAndRestore();
  EXPECT_EQ(hero->mouseSteering, 1u);
  EXPECT_EQ(hero->position[0], -60);
  EXPECT_EQ(TheGameState->GetTag("mazestatus"), 2);
  ExpectOnHero();
}

TEST_F(MazeGameTest, WithoutAPlayerOrWithAnotherCommandNothingHappens) {
  MazeGame("run", 1);
  EXPECT_EQ(hero->mouseSteering, 0u);
  hero->isDefaultPlayer = 0;
  MazeGame("start", 1);
  EXPECT_EQ(hero->mouseSteering, 0u);
  EXPECT_EQ(TheGameState->GetTag("mazestatus"), kAbsentTag);
}

}  // namespace
