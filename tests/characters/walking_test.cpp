// Walking characters on a scene's walk grid: walking and running at any frame rate, turning in
// place, the heading toward points straight along z, second clicks, walks to objects, short
// segments, long paths walked in parts, and the notices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "characters/walking_character.h"
#include "support/event_queue_view.h"
#include "walking_stage.h"

namespace {

constexpr float kRadiansPerDegree = 0.01745329238474369f;

float YawDegrees(const WalkingCharacter& c) { return c.rotation[1] * kDegreesPerRadian; }

float GroundDistance(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

class Walking : public ::testing::Test {
 protected:
  void SetUp() override { stage.WriteFigure("hero"); }
  WalkStage stage;
};

TEST_F(Walking, AThousandUnitsTakeTheSameTimeAtEveryFrameRate) {
  struct Case {
    float dt;
    bool run;
    float seconds;
  } cases[] = {
      {0.01f, false, 1000.0f / 150}, {0.04f, false, 1000.0f / 150},
      {0.01f, true, 1000.0f / 300},  {0.04f, true, 1000.0f / 300},
  };
  for (const Case& c : cases) {
    WalkStage stage;
    stage.WriteFigure("hero");
    PlayerCharacter* hero = stage.AddPlayer("hero", 10, 32, 90);  // facing +x, along the row
    ASSERT_EQ(hero->WalkTo(30, 32, 1, nullptr), 1);
    EXPECT_EQ(hero->state, kWalking);
    EXPECT_STREQ(hero->GetCurrentAnimation(), "walk");
    if (c.run) {
      hero->SwitchToRun();
      EXPECT_EQ(hero->state, kRunning);
      EXPECT_STREQ(hero->GetCurrentAnimation(), "run");
    }
    const float took = stage.RunUntil([&] { return hero->state == kWalkIdle; }, 20, c.dt);
    EXPECT_NEAR(took, c.seconds, c.dt + 1e-3f) << c.dt << (c.run ? " run" : " walk");
    float goal[3];
    stage.CellCentre(30, 32, goal);
    EXPECT_NEAR(GroundDistance(hero->position, goal), 0, 0.2f);
    EXPECT_STREQ(hero->GetCurrentAnimation(), "idle1");
  }
}

TEST_F(Walking, TurnsInPlaceAtTheirRateTheShorterWayAndSnapTheLastDegrees) {
  PlayerCharacter* hero = stage.AddPlayer("hero", 32, 32, 0);
  stage.Await("rotate", *hero);
  ASSERT_EQ(hero->TurnTo(90), 1);
  EXPECT_EQ(hero->state, kTurnThenWalk);
  EXPECT_STREQ(hero->GetCurrentAnimation(), "rotate");
  const float took = stage.RunUntil([&] { return hero->state == kWalkIdle; }, 2);
  EXPECT_NEAR(took, 0.44f, 0.011f);  // 200 degrees a second, done within 2 of the target
  EXPECT_EQ(hero->rotation[1], 90 * kRadiansPerDegree);
  EXPECT_STREQ(hero->GetCurrentAnimation(), "idle1");
  EXPECT_FALSE(stage.Waiting()) << "the rotate notice";

  // Within 2 degrees there is nothing to turn.
  hero->rotation[1] = 88.5f * kRadiansPerDegree;
  EXPECT_EQ(hero->TurnTo(90), 0);
  EXPECT_EQ(hero->state, kWalkIdle);

  // From 10 to 350 the turn goes down through 0.
  hero->rotation[1] = 10 * kRadiansPerDegree;
  ASSERT_EQ(hero->TurnTo(350), 1);
  EXPECT_EQ(hero->turnDirection, -1);
  stage.Run(0.03f);
  EXPECT_LT(YawDegrees(*hero), 10);
  stage.RunUntil([&] { return hero->state == kWalkIdle; }, 2);
  EXPECT_NEAR(YawDegrees(*hero), 350, 1e-3);

  // Headings outside a turn are brought into it first.
  hero->rotation[1] = 0;
  ASSERT_EQ(hero->TurnTo(-90), 1);
  EXPECT_NEAR(hero->targetHeading * kDegreesPerRadian, 270, 1e-3);
  EXPECT_EQ(hero->turnDirection, -1);
  EXPECT_EQ(hero->TurnTo(std::nanf("")), 0);
}

TEST_F(Walking, HeadingsTowardPointsStraightAlongZFaceThem) {
  PlayerCharacter* hero = stage.AddPlayer("hero", 32, 32, 0);
  struct Case {
    float dx, dz, degrees;
  } cases[] = {
      {0.0f, 100, 0}, {-0.0f, 100, 0}, {0.0f, -100, 180}, {-0.0f, -100, 180},
      {100, 0, 90},   {-100, 0, 270},  {100, 100, 45},    {-100, -100, 225},
  };
  for (const Case& c : cases) {
    const float point[3] = {hero->position[0] + c.dx, 0, hero->position[2] + c.dz};
    EXPECT_NEAR(hero->HeadingToward(point), c.degrees, 1e-3) << c.dx << " " << c.dz;
  }
  // A model straight ahead along z needs no turn; one straight behind turns half round.
  auto* ahead = new NpcCharacter;
  ahead->SetName("lamp_model.gr2");
  std::memcpy(ahead->position, hero->position, sizeof ahead->position);
  ahead->position[2] += 300;
  stage.scene.objects->objects.push_back(ahead);
  ++stage.scene.objects->count;
  EXPECT_EQ(hero->TurnToward("lamp"), 0);
  ahead->position[2] -= 600;
  ASSERT_EQ(hero->TurnToward("lamp"), 1);
  EXPECT_NEAR(hero->targetHeading * kDegreesPerRadian, 180, 1e-3);
  EXPECT_EQ(hero->TurnToward("nothing"), 0);
}

TEST_F(Walking, TurnsTowardHomeAndTheCamera) {
  PlayerCharacter* hero = stage.AddPlayer("hero", 32, 32, 0);
  hero->homeRotation[1] = 120 * kRadiansPerDegree;
  ASSERT_EQ(hero->TurnToward("HOME"), 1);
  EXPECT_NEAR(hero->targetHeading * kDegreesPerRadian, 120, 1e-3);

  // The camera point: its x, the character's height, its z raised by 500s past the character's + 500.
  struct Case {
    float cameraX, cameraZ, degrees;
  } cases[] = {
      {25, 2000, 0},       // far in front already
      {25, -3000, 0},      // behind: raised until in front
      {525, 475, 45},      // the character stands at (25, -25): exactly 500 in front and to the side
      {-475, -2025, 315},  // raised by 500s to 475
  };
  for (const Case& c : cases) {
    hero->rotation[1] = 180 * kRadiansPerDegree;
    stage.scene.camera.camera.Position[0] = c.cameraX;
    stage.scene.camera.camera.Position[2] = c.cameraZ;
    ASSERT_EQ(hero->TurnToward("camera"), 1) << c.cameraZ;
    EXPECT_NEAR(hero->targetHeading * kDegreesPerRadian, c.degrees, 1e-3) << c.cameraZ;
  }
}

TEST_F(Walking, ASecondRequestForTheSameGoalRunsAndTheOwnCellDoesNothing) {
  PlayerCharacter* hero = stage.AddPlayer("hero", 10, 32, 90);
  EXPECT_EQ(hero->WalkTo(10, 32, 0, nullptr), 0);
  EXPECT_EQ(hero->WalkTo(-1, -1, 0, nullptr), 0);
  EXPECT_EQ(hero->state, kWalkIdle);
  ASSERT_EQ(hero->WalkTo(20, 32, 0, nullptr), 1);
  EXPECT_EQ(hero->moveRate, 1000);
  EXPECT_EQ(hero->WalkTo(20, 32, 0, nullptr), 1);
  EXPECT_EQ(hero->state, kRunning);
  EXPECT_EQ(hero->moveRate, 2000);
  EXPECT_EQ(hero->turnRate, 2000);
  EXPECT_STREQ(hero->GetCurrentAnimation(), "run");
  // Another goal starts walking again.
  ASSERT_EQ(hero->WalkTo(20, 40, 0, nullptr), 1);
  EXPECT_TRUE(hero->state == kWalking || hero->state == kTurnThenWalk);
  EXPECT_EQ(hero->moveRate, 1000);
  // A turning start runs once the turn is done.
  hero->Stop();
  hero->rotation[1] = 270 * kRadiansPerDegree;
  ASSERT_EQ(hero->WalkTo(40, 32, 0, nullptr), 1);
  ASSERT_EQ(hero->state, kTurnThenWalk);
  hero->SwitchToRun();
  EXPECT_EQ(hero->state, kTurnThenRun);
  stage.RunUntil([&] { return hero->state != kTurnThenRun; }, 3);
  EXPECT_EQ(hero->state, kRunning);
  EXPECT_STREQ(hero->GetCurrentAnimation(), "run");
}

TEST_F(Walking, BlockedOrUnreachableGoalsStartNothingAndAWalkUnderWayGoesOn) {
  PlayerCharacter* hero = stage.AddPlayer("hero", 10, 32, 90);
  stage.Block(40, 0, 40, 63);  // a wall without a gap
  stage.Block(20, 20, 20, 20);
  stage.Block(5, 5, 5, 5, kCellRestricted);
  EXPECT_EQ(hero->WalkTo(50, 32, 1, nullptr), 0);
  EXPECT_EQ(hero->WalkTo(20, 20, 0, nullptr), 0);
  EXPECT_EQ(hero->WalkTo(5, 5, 0, nullptr), 0) << "restricted for a click";
  EXPECT_EQ(hero->WalkTo(30000, 5, 1, nullptr), 0);
  EXPECT_EQ(hero->state, kWalkIdle);
  ASSERT_EQ(hero->WalkTo(30, 32, 1, nullptr), 1);
  EXPECT_EQ(hero->WalkTo(50, 32, 1, nullptr), 0);
  EXPECT_EQ(hero->state, kWalking);
  EXPECT_EQ(hero->lastGoal[0], 30);
  // A scripted walk frees its goal and may cross restricted cells.
  hero->Stop();
  EXPECT_EQ(hero->WalkTo(20, 20, 1, nullptr), 1);
  hero->Stop();
  EXPECT_EQ(hero->WalkTo(5, 5, 1, nullptr), 1);
}

TEST_F(Walking, AWalkToAnObjectEndsShortOfItsCellWithTheWalkNotice) {
  PlayerCharacter* hero = stage.AddPlayer("hero", 10, 32, 90);
  NpcCharacter* chest = stage.AddNpc("chest", 30, 32);
  stage.Await("walk", *hero);
  ASSERT_EQ(hero->WalkToObject("chest"), 1);
  EXPECT_EQ(hero->walkTarget, chest);
  stage.RunUntil([&] { return hero->state == kWalkIdle; }, 20);
  EXPECT_NEAR(GroundDistance(hero->position, chest->position), 125, 0.2f);
  EXPECT_FALSE(stage.Waiting());
  EXPECT_EQ(hero->WalkToObject("nothing"), 0);
}

// A walk to an object, or a chase of a player, off the grid on an axis (cell 65535 there) has no
// goal: it is refused, not taken for the walker's own cell on that axis.
TEST_F(Walking, AnObjectOrAPlayerOffTheGridIsNoGoal) {
  stage.WriteFigure("guard");
  PlayerCharacter* hero = stage.AddPlayer("hero", 10, 32, 90);
  NpcCharacter* chest = stage.AddNpc("chest", 30, 20);
  NpcCharacter* guard = stage.AddNpc("guard", 40, 50);
  struct Case {
    const char* what;
    float dx, dz;
  };
  for (const Case& c : {Case{"x", 5000, 0}, Case{"z", 0, -5000}, Case{"both", -5000, 5000}}) {
    chest->position[0] += c.dx;
    chest->position[2] += c.dz;
    EXPECT_EQ(hero->WalkToObject("chest"), 0) << c.what;
    EXPECT_EQ(hero->state, kWalkIdle) << c.what;
    chest->position[0] -= c.dx;
    chest->position[2] -= c.dz;

    hero->position[0] += c.dx;
    hero->position[2] += c.dz;
    guard->chasesPlayer = 1;
    stage.Run(0.6f);
    EXPECT_EQ(guard->state, kWalkIdle) << c.what;
    guard->chasesPlayer = 0;
    hero->position[0] -= c.dx;
    hero->position[2] -= c.dz;
  }
  EXPECT_EQ(hero->WalkToObject("chest"), 1);
}

TEST_F(Walking, APathEndsAtTheFirstFollowingSegmentShorterThanTen) {
  PlayerCharacter* hero = stage.AddPlayer("hero", 32, 32, 90);
  const float* at = hero->position;
  const float points[3][3] = {
      {at[0] + 204, 0, at[2]},  // 4 beyond waypoint 1: refused
      {at[0] + 200, 0, at[2]},
      {at[0] + 100, 0, at[2]},
  };
  std::memcpy(hero->waypoints, points, sizeof points);
  hero->waypointIndex = 2;
  stage.Await("walk", *hero);
  ASSERT_EQ(hero->StartSegment(1), 1);
  stage.RunUntil([&] { return hero->state == kWalkIdle; }, 5);
  EXPECT_NEAR(hero->position[0], points[1][0], 0.2f);
  EXPECT_EQ(hero->waypointIndex, 0);
  EXPECT_FALSE(stage.Waiting());

  // A first segment that short starts nothing, and the character stands.
  hero->waypointIndex = 0;
  std::memcpy(hero->waypoints[0], hero->position, sizeof points[0]);
  hero->waypoints[0][0] += 9;
  EXPECT_EQ(hero->StartSegment(1), 0);
}

TEST_F(Walking, APathOfMoreThanThirtyTwoPointsIsWalkedInPartsToItsGoal) {
  // A serpentine: cells of 200 units, so the steering keeps to the turns, and walls on the odd columns with a gap at alternate ends of a three-cell band.
  stage.scene.camera.gridSpacing = 200;
  stage.Block(0, 0, 63, 28);
  stage.Block(0, 34, 63, 63);
  for (int x = 1; x < 60; x += 2) stage.Block(x, 29, x, 33);
  for (int x = 1; x < 60; x += 2) stage.scene.camera.grid.At(x, (x / 2) % 2 ? 29 : 33) = kCellFree;
  PathPoint points[kPathPointRoom];
  ThePathPlanner->grid = stage.scene.camera.grid;
  const int n = ThePathPlanner->FindPath(0, 31, 60, 31, 0, points, 1);
  ASSERT_GT(n, kWaypointRoom);

  PlayerCharacter* hero = stage.AddPlayer("hero", 0, 31, 0);
  stage.Await("walk", *hero);
  ASSERT_EQ(hero->WalkTo(60, 31, 1, nullptr), 1);
  EXPECT_EQ(hero->waypointIndex, kWaypointRoom - 1);
  EXPECT_EQ(hero->pathContinues, 1u);
  bool planned = false;  // again, from the last of the first 32
  stage.RunUntil(
      [&] {
        planned = planned || (hero->state != kWalkIdle && !hero->pathContinues);
        return hero->state == kWalkIdle;
      },
      400, 0.04f);
  EXPECT_TRUE(planned);
  EXPECT_EQ(stage.CellOf(*hero), std::make_pair(60, 31));
  EXPECT_FALSE(stage.Waiting());
}

TEST_F(Walking, StopStandsWithoutANoticeAndHiddenCharactersDoNotMove) {
  PlayerCharacter* hero = stage.AddPlayer("hero", 10, 32, 90);
  stage.Await("walk", *hero);
  ASSERT_EQ(hero->WalkTo(30, 32, 1, nullptr), 1);
  stage.Run(0.5f);
  hero->Stop();
  EXPECT_EQ(hero->state, kWalkIdle);
  EXPECT_EQ(hero->remainingDistance, 0);
  EXPECT_STREQ(hero->GetCurrentAnimation(), "idle1");
  EXPECT_TRUE(stage.Waiting());

  ASSERT_EQ(hero->WalkTo(30, 32, 1, nullptr), 1);
  hero->Hide();
  const float x = hero->position[0];
  stage.Run(0.5f);
  EXPECT_EQ(hero->position[0], x);
}

TEST_F(Walking, DamagedRecordsNeverLeaveAWalkWithoutEnd) {
  PlayerCharacter* hero = stage.AddPlayer("hero", 10, 32, 90);
  hero->moveSpeed = 0;
  ASSERT_EQ(hero->WalkTo(14, 32, 1, nullptr), 1);
  EXPECT_LT(stage.RunUntil([&] { return hero->state == kWalkIdle; }, 10), 5) << "the default speed";
  hero->rotation[1] = std::nanf("");
  EXPECT_EQ(hero->TurnTo(90), 1);
  EXPECT_LT(stage.RunUntil([&] { return hero->state == kWalkIdle; }, 10), 1);
  hero->rotation[1] = 1e30f;
  EXPECT_EQ(hero->TurnTo(90), 1);
  EXPECT_LT(stage.RunUntil([&] { return hero->state == kWalkIdle; }, 10), 2);
  hero->position[0] = std::nanf("");
  EXPECT_EQ(hero->WalkTo(20, 32, 1, nullptr), 0);
  EXPECT_EQ(hero->IsOnWalkableCell(), 0);

  // A character whose model file is missing or damaged stands, also when it would walk in.
  stage.data.WriteText("broken_model.gr2", "not a model");
  stage.scene.entered = 1;
  for (const char* stem : {"missing", "broken"}) {
    NpcCharacter* npc = stage.AddNpc(stem, 20, 20);
    npc->followsPlayer = 1;
    npc->SetActive(1);
    EXPECT_EQ(npc->state, kWalkIdle) << stem;
    EXPECT_EQ(npc->WalkTo(25, 20, 1, nullptr), 0) << stem;
    stage.Run(0.1f);
    EXPECT_EQ(stage.CellOf(*npc), std::make_pair(20, 20)) << stem;
  }
}

}  // namespace
