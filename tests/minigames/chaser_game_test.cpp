// The chaser game: the chase set up, pickups counted until the tenth opens the exit door, the
// door chosen by the status, a capture played through to everyone put back, leaving, a chase
// resumed from a saved game, and scenes without the robot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/window.h"
#include "characters/npc_character.h"
#include "characters/player_character.h"
#include "gltf/gltf_builder.h"
#include "minigame_world.h"
#include "minigames/chaser_game.h"
#include "models/door_object.h"
#include "models/item_object.h"
#include "platform/resource_cache.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"

namespace {

using Events = std::vector<std::string>;

// Sets only the id and the ground position; the remaining fields, height included, stay as
// EntryPoint itself leaves them.
EntryPoint Entry(std::int16_t id, float x, float z) {
  EntryPoint entry;
  entry.id = id;
  entry.position[0] = x;
  entry.position[2] = z;
  return entry;
}

// Scene with a hero, a robot, ten items and two doors. The tests either call ChaserGame directly
// or send script text through the event queue, then read the outcome from tags, object fields and
// the events left pending.
class ChaserGameTest : public MinigameWorld {
 protected:
  // The model and animation files must be on disk before the second half runs, because Model()
  // calls Init on objects named after those files.
  void SetUp() override {
    MinigameWorld::SetUp();
    for (const char* stem : {"hero", "robotdk"}) {
      gltf::WriteFile(dir_.Prepare(std::string(stem) + "_model.gr2"), gltf::WriteGlb(gltf::SkinnedFigure()));
      for (const char* animation : {"idle1", "run", "walk"})
        gltf::WriteFile(dir_.Prepare(std::string(stem) + "_" + animation + ".gr2"),
                        gltf::WriteGlb(gltf::FigureAnimation(animation)));
    }
    for (const char* stem : {"door", "gate"}) {
      gltf::WriteFile(dir_.Prepare(std::string(stem) + "_model.gr2"), gltf::WriteGlb(gltf::RigidProp()));
      gltf::WriteFile(dir_.Prepare(std::string(stem) + "_open.gr2"), gltf::WriteGlb(gltf::PropAnimation("open")));
    }

    hero = Model<PlayerCharacter>("hero_model.gr2");
    // Hero and robot both get an entry point with id 3 but at opposite corners, so a test that
    // starts the chase with 3 can tell which of them was put back where.
    hero->entryPoints.push_back(Entry(3, 100, 100));
    robot = Model<NpcCharacter>("robotdk_model.gr2");
    robot->entryPoints.push_back(Entry(3, -100, -100));
    // The names run from patty1 to patty10; tags of the same names mark the items already taken.
    for (int i = 1; i <= 10; ++i) items.push_back(Add<ItemObject>(("patty" + std::to_string(i)).c_str()));
    doors = {Model<DoorObject>("door_model.gr2"), Model<DoorObject>("gate_model.gr2")};
    // The doors differ in x because the exit is chosen by comparing that coordinate: at first
    // doors[0] has the smaller x and doors[1] the larger.
    doors[0]->position[0] = -100;
    doors[1]->position[0] = 200;
  }
  // A model object of the scene with its model loaded.
  template <typename T>
  T* Model(const char* name) {
    // The name has to be set before Init. The fixture keeps plain pointers and never deletes the
    // object itself.
    T* object = new T;
    object->SetName(name);
    object->Init();
    Place(object, name, false);
    return object;
  }
  std::uint16_t Tag(const char* name) { return TheGameState->GetTag(name); }
  // The frame update until the main queue is empty.
  void RunQueue() {
    // The limit is 2000 frames of 0.01 s, twenty seconds of game time, so a queue that never
    // drains fails the test instead of hanging it.
    for (int i = 0; i < 2000 && !TheEventQueue->pending.empty(); ++i) FrameUpdate(0.01f);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(TheEventQueue->pending.empty()) << Pending().front();
  }
  bool AllSpinningAndShown() {
    for (ItemObject* item : items)
      if (!item->spinning || !item->visible) return false;
    return true;
  }

  // As a fixture member it is constructed before SetUp runs, so it already exists when the models
  // are loaded.
  ResourceCache cache_;
  PlayerCharacter* hero = nullptr;
  NpcCharacter* robot = nullptr;
  std::vector<ItemObject*> items;
  std::vector<DoorObject*> doors;
};

TEST_F(ChaserGameTest, StartSetsTheRobotChasingAndTheHeroSteeringAmongSpinningItems) {
  // One item is hidden beforehand, so the later check proves that starting shows the items again.
  items[4]->visible = 0;
  TheEventQueue->QueueEvents("chaser start 3", nullptr, 0);
  TheEventQueue->Update(0.01f);
  EXPECT_TRUE(TheEventQueue->pending.empty());
  EXPECT_EQ(Tag("chasestatus"), 3);
  EXPECT_EQ(Tag("chasecount"), 0);
  EXPECT_EQ(robot->chasesPlayer, 1u);
  EXPECT_EQ(robot->chaseTimer, 0);
  EXPECT_EQ(hero->mouseSteering, 1u);
  EXPECT_TRUE(AllSpinningAndShown());
  float sx, sy;
  hero->ScreenPoint(&sx, &sy);
  EXPECT_FLOAT_EQ(MouseX, sx);
  // The two y axes run in opposite directions over a height of 600: a ScreenPoint y of 100 belongs
  // to a MouseY of 499.
  EXPECT_FLOAT_EQ(MouseY, 599 - sy);
}

TEST_F(ChaserGameTest, TheTenthPickupOpensTheExitDoorThatTheStatusChooses) {
  ChaserGame("pickup", 0);
  EXPECT_EQ(Tag("chasecount"), 0) << "an absent count counts from -1";
  ChaserGame("start", 1);
  // Starting has set the count back to 0, so the earlier pickup does not matter: nine more give 9
  // and queue nothing yet.
  for (int i = 1; i <= 9; ++i) ChaserGame("pickup", 0);
  EXPECT_EQ(Tag("chasecount"), 9);
  EXPECT_TRUE(Pending().empty());
  ChaserGame("pickup", 0);
  EXPECT_EQ(Tag("chasecount"), 10);
  EXPECT_EQ(Pending(), Events{"chaser|door"});

  // Status 1 opens the door with the larger x, the other statuses the one with the smaller. With
  // -100 and 200, status 1 gives the second door and 0 or 7 the first; with the positions swapped,
  // status 1 gives the first. At equal x, status 1 takes the first door and status 2 the second.
  struct Case {
    std::uint16_t status;
    float x1, x2;
    int opened;  // 0 the first door, 1 the second
  } cases[] = {{1, -100, 200, 1}, {0, -100, 200, 0}, {7, -100, 200, 0},
               {1, 200, -100, 0}, {1, 50, 50, 0},    {2, 50, 50, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.x1 << " " << c.x2);
    for (DoorObject* door : doors) {
      // Each case begins with both doors still and a queue set on them, so that the animation and
      // the cleared notifyQueue found below can only come from this case's command.
      door->StopAnimation();
      door->notifyQueue = TheEventQueue;
    }
    doors[0]->position[0] = c.x1;
    doors[1]->position[0] = c.x2;
    TheGameState->SetTag("chasestatus", c.status);
    ChaserGame("door", 0);
    EXPECT_EQ(doors[c.opened]->IsAnimating(), 1);
    EXPECT_EQ(doors[1 - c.opened]->IsAnimating(), 0);
    EXPECT_EQ(doors[c.opened]->notifyQueue, nullptr);
  }
}

TEST_F(ChaserGameTest, WithOneDoorThatOneOpensAndWithNoneNothing) {
  doors[0]->typeTag = 0;  // no longer a door
  // With two doors, status 0 would choose the first for its smaller x; as that one no longer
  // counts, the other opens although it stands further right.
  TheGameState->SetTag("chasestatus", 0);
  ChaserGame("door", 0);
  EXPECT_EQ(doors[1]->IsAnimating(), 1);
  // Stopped again so that the last check would notice a newly started animation.
  doors[1]->StopAnimation();
  doors[1]->typeTag = 0;
  ChaserGame("door", 0);
  EXPECT_EQ(doors[1]->IsAnimating(), 0);
}

TEST_F(ChaserGameTest, ACaptureSpeaksFadesAndPutsEveryoneBack) {
  ChaserGame("start", 3);
  // Four items are taken the way play leaves them: hidden, tagged and counted. The reset has to
  // undo all three.
  for (int i = 0; i < 4; ++i) {
    items[i]->Hide();
    TheGameState->SetTag(("patty" + std::to_string(i + 1)).c_str(), 1);
    ChaserGame("pickup", 0);
  }
  // Both stand away from their entry points, otherwise the positions checked after the queue has
  // run would prove nothing.
  hero->position[0] = robot->position[0] = 500;
  doors[0]->PlayAnimation("open", 1, 0);
  ClearPending();

  // The capture ends the chase and the steering at once. Putting everyone back is only queued,
  // between the two fades, so that it happens while the picture is faded out.
  ChaserGame("capture", 0);
  EXPECT_EQ(robot->chasesPlayer, 0u);
  EXPECT_EQ(robot->state, kWalkIdle);
  EXPECT_EQ(hero->mouseSteering, 0u);
  EXPECT_EQ(hero->state, kWalkIdle);
  EXPECT_STREQ(hero->GetCurrentAnimation(), "idle1");
  EXPECT_EQ(Pending(), (Events{"talk|d", "fade|out", "chaser|reset", "fade|in", "talk|e", "chaser|resume"}));

  RunQueue();
  EXPECT_EQ(hero->position[0], 100);
  EXPECT_EQ(hero->position[2], 100);
  EXPECT_EQ(robot->position[0], -100);
  EXPECT_EQ(robot->position[2], -100);
  EXPECT_EQ(Tag("chasecount"), 0);
  EXPECT_EQ(Tag("patty1"), kAbsentTag);
  EXPECT_EQ(Tag("patty4"), kAbsentTag);
  EXPECT_TRUE(AllSpinningAndShown());
  EXPECT_EQ(doors[0]->IsAnimating(), 0);
  // Resumed: the chase goes on.
  EXPECT_EQ(robot->chasesPlayer, 1u);
  EXPECT_EQ(hero->mouseSteering, 1u);
  // The status outlives the capture, unlike the count and the item tags, so the chase resumes with
  // the number it was started with.
  EXPECT_EQ(Tag("chasestatus"), 3);
}

TEST_F(ChaserGameTest, LeaveEndsTheChaseAndForgetsIt) {
  ChaserGame("start", 2);
  TheGameState->SetTag("patty7", 1);
  ChaserGame("pickup", 0);
  ChaserGame("leave", 0);
  EXPECT_EQ(robot->chasesPlayer, 0u);
  EXPECT_EQ(hero->mouseSteering, 0u);
  for (const char* tag : {"chasestatus", "chasecount", "patty7"}) EXPECT_EQ(Tag(tag), kAbsentTag) << tag;
  for (ItemObject* item : items) EXPECT_EQ(item->spinning, 0u);
  // With the status tag gone, a restored game has nothing to resume from.
  SaveAndRestore();
  EXPECT_EQ(robot->chasesPlayer, 0u);
  EXPECT_EQ(hero->mouseSteering, 0u);
}

TEST_F(ChaserGameTest, AChaseSavedMidWayResumesAndAFullCountOpensTheDoorAgain) {
  for (int count : {4, 10}) {
    SCOPED_TRACE(count);
    ChaserGame("start", 1);
    for (int i = 0; i < count; ++i) ChaserGame("pickup", 0);
    // Drops the door event that the tenth pickup queued, so one found after the restore must come
    // from resuming with a full count.
    ClearPending();
    SaveAndRestore();
    EXPECT_EQ(robot->chasesPlayer, 1u);
    EXPECT_EQ(hero->mouseSteering, 1u);
    for (ItemObject* item : items) EXPECT_EQ(item->spinning, 1u);
    // The queue is searched rather than compared whole, so other events do not affect the result.
    const Events pending = Pending();
    const bool door = std::find(pending.begin(), pending.end(), "chaser|door") != pending.end();
    EXPECT_EQ(door, count == 10);
  }
}

// A loaded game puts the characters back to their places, then the player's pose, then resumes
// the mini-games, and only then the follower's pose: the robot chases again, so it is the
// follower whose saved pose it takes.
TEST_F(ChaserGameTest, AChaseSavedWithTheRobotMidRunComesBackWithTheRobotWhereItWas) {
  ChaserGame("start", 1);
  const std::vector<float> robotAt = {-350, 0, 120}, heroAt = {200, 0, -80};
  const float robotYaw = 1.25f;
  std::copy(robotAt.begin(), robotAt.end(), robot->position);
  std::copy(heroAt.begin(), heroAt.end(), hero->position);
  robot->rotation[1] = robotYaw;
  // If the robot stood at its home position, merely being put back there would pass for a restored
  // pose.
  ASSERT_NE(robotAt, std::vector<float>(robot->homePosition, robot->homePosition + 3));
  ClearPending();
  SaveAndRestore();
  EXPECT_EQ(robot->chasesPlayer, 1u);
  EXPECT_EQ(std::vector<float>(robot->position, robot->position + 3), robotAt);
  EXPECT_EQ(robot->rotation[1], robotYaw);
  EXPECT_EQ(std::vector<float>(hero->position, hero->position + 3), heroAt);
}

TEST_F(ChaserGameTest, WithoutTheRobotNothingHappens) {
  // An empty name hides the robot from searches by name, while the object itself stays in the
  // scene.
  robot->name[0] = 0;
  ChaserGame("start", 1);
  EXPECT_EQ(Tag("chasestatus"), kAbsentTag);
  EXPECT_EQ(hero->mouseSteering, 0u);
  // With the robot present, the same pickup on an absent count would give 0; here the tag must
  // stay absent.
  ChaserGame("pickup", 0);
  EXPECT_EQ(Tag("chasecount"), kAbsentTag);
}

}  // namespace
