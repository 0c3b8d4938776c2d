// Characters that follow the player on his scripted walks and characters that chase him.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "characters/walking_character.h"
#include "walking_stage.h"

namespace {

float GroundDistance(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

bool Moving(const WalkingCharacter& c) { return c.state != kWalkIdle; }

class Following : public ::testing::Test {
 protected:
  void SetUp() override {
    stage.WriteFigure("hero");
    stage.WriteFigure("friend");
    hero = stage.AddPlayer("hero", 10, 32, 90);
  }
  NpcCharacter* Follower(int cellX, int cellY) {
    NpcCharacter* npc = stage.AddNpc("friend", cellX, cellY, 90);
    npc->followsPlayer = 1;
    return npc;
  }
  WalkStage stage;
  PlayerCharacter* hero = nullptr;
};

TEST(FollowingRange, AFollowerSetsOffOnlyWhenFarFromThePlayerAndFartherFromHisGoal) {
  struct Case {
    const char* what;
    int x, y;
    bool follows;
  } cases[] = {
      {"300 behind", 4, 32, true},
      {"within 200", 7, 32, false},
      {"far, but nearer the goal", 22, 40, false},
  };
  for (const Case& c : cases) {
    WalkStage stage;
    stage.WriteFigure("hero");
    stage.WriteFigure("friend");
    PlayerCharacter* player = stage.AddPlayer("hero", 10, 32, 90);
    NpcCharacter* npc = stage.AddNpc("friend", c.x, c.y, 90);
    npc->followsPlayer = 1;
    ASSERT_EQ(player->WalkTo(30, 32, 1, nullptr), 1);
    EXPECT_EQ(player->leadsFollowers, 1u);
    stage.Run(0.05f);
    EXPECT_EQ(Moving(*npc), c.follows) << c.what;
    if (c.follows) {
      EXPECT_EQ(npc->lastGoal[0], 30) << c.what;
      EXPECT_EQ(npc->lastGoal[1], 32) << c.what;
    }
  }
}

// Entering a scene puts the follower beside the player: the marks of each would cover the other's
// cell, where his path starts, and no walk of either could start.
TEST_F(Following, ThePlayerAndHisFollowerWalkFromBesideEachOther) {
  struct Case {
    const char* what;
    int dx, dy;
  };
  for (const Case& c : {Case{"beside", 1, 0}, Case{"diagonal", -1, 1}, Case{"in front", 0, -1}}) {
    NpcCharacter* npc = Follower(10 + c.dx, 32 + c.dy);
    EXPECT_EQ(hero->WalkTo(30, 20, 0, nullptr), 1) << c.what << ": a click on the floor";
    hero->Stop();
    npc->followsPlayer = 0;
    EXPECT_EQ(npc->WalkTo(30, 40, 1, nullptr), 1) << c.what;
    npc->Stop();
    npc->visible = 0;
  }
}

TEST_F(Following, TheFollowersLastSegmentEndsShortOfTheLeadersGoal) {
  NpcCharacter* npc = Follower(4, 32);
  ASSERT_EQ(hero->WalkTo(30, 32, 1, nullptr), 1);
  stage.RunUntil([&] { return !Moving(*hero) && !Moving(*npc); }, 30);
  // It walked on after the leader had arrived.
  float goal[3];
  stage.CellCentre(30, 32, goal);
  EXPECT_NEAR(GroundDistance(hero->position, goal), 0, 0.2f);
  EXPECT_NEAR(GroundDistance(npc->position, goal), 125, 1.0f);
}

// The player stands in the way two cells short of the goal: the path round him ends in a segment
// too short to stop 125 short on. A follower (the player walking to that goal) and a walk to an
// object there stop where the path first comes within 125 of the goal, not on a cell beside it.
TEST(StoppingShort, AWalkThatComesNearItsGoalBeforeTheLastSegmentStopsThere) {
  for (const bool toObject : {false, true}) {
    WalkStage stage;
    stage.WriteFigure("hero");
    stage.WriteFigure("friend");
    PlayerCharacter* hero = stage.AddPlayer("hero", 10, 32, 90);
    NpcCharacter* npc = stage.AddNpc("friend", 4, 32, 90);
    if (toObject) {
      stage.WriteFigure("post");
      stage.AddNpc("post", 12, 32, 90);
      ASSERT_EQ(npc->WalkToObject("post"), 1);
    } else {
      npc->followsPlayer = 1;
      ASSERT_EQ(hero->WalkTo(12, 32, 1, nullptr), 1);
    }
    stage.RunUntil([&] { return !Moving(*hero) && !Moving(*npc); }, 30);
    float goal[3];
    stage.CellCentre(12, 32, goal);
    EXPECT_GE(GroundDistance(npc->position, goal), 124) << (toObject ? "to the object" : "following");
    EXPECT_LE(GroundDistance(npc->position, goal), 136) << (toObject ? "to the object" : "following");
  }
}

TEST_F(Following, FollowersKeepUpRunStopForClickWalksAndPlanAgainForNewGoals) {
  NpcCharacter* npc = Follower(4, 32);
  ASSERT_EQ(hero->WalkTo(30, 32, 1, nullptr), 1);
  stage.Run(0.05f);
  ASSERT_TRUE(Moving(*npc));

  hero->SwitchToRun();
  stage.Run(0.02f);
  EXPECT_TRUE(npc->state == kRunning || npc->state == kTurnThenRun);
  EXPECT_EQ(npc->moveRate, 2000);

  // A new scripted goal: the follower stops, then plans for it.
  ASSERT_EQ(hero->WalkTo(30, 40, 1, nullptr), 1);
  stage.scene.Update(0.01f);
  EXPECT_FALSE(Moving(*npc));
  stage.scene.Update(0.01f);
  EXPECT_TRUE(Moving(*npc));
  EXPECT_EQ(npc->lastGoal[1], 40);

  // A click walk leads nobody: a walking follower stops and stays.
  ASSERT_EQ(hero->WalkTo(30, 20, 0, nullptr), 1);
  EXPECT_EQ(hero->leadsFollowers, 0u);
  stage.Run(0.5f);
  EXPECT_FALSE(Moving(*npc));

}

TEST_F(Following, AChaserPlansEveryHalfSecondThroughOtherCharactersUntilItIsClose) {
  // A corridor one cell wide with somebody standing in it.
  stage.Block(5, 0, 25, 31);
  stage.Block(5, 33, 25, 63);
  hero->position[0] += 1000;  // cell (30, 32)
  stage.WriteFigure("guard");
  NpcCharacter* guard = stage.AddNpc("guard", 15, 32);
  NpcCharacter* robot = stage.AddNpc("friend", 2, 32, 90);
  EXPECT_EQ(robot->WalkTo(30, 32, 1, nullptr), 0) << "the guard blocks an ordinary walk";
  (void)guard;

  robot->chasesPlayer = 1;
  stage.Run(0.45f);
  EXPECT_FALSE(Moving(*robot)) << "not before half a second";
  stage.Run(0.1f);
  ASSERT_TRUE(Moving(*robot));
  EXPECT_EQ(robot->lastGoal[0], 30);
  robot->SwitchToRun();
  EXPECT_EQ(robot->state, kWalking) << "a chaser keeps its pace";

  // The player moves on: the chaser takes his new cell at its next planning.
  hero->position[2] -= 50;  // cell (30, 33)
  stage.Run(0.4f);
  EXPECT_EQ(robot->lastGoal[1], 32);
  stage.Run(0.2f);
  EXPECT_EQ(robot->lastGoal[1], 33);

  // Within 20 units of the player it plans no more.
  robot->Stop();
  std::memcpy(robot->position, hero->position, sizeof robot->position);
  robot->position[0] -= 15;
  stage.Run(1.2f);
  EXPECT_FALSE(Moving(*robot));
}

}  // namespace
