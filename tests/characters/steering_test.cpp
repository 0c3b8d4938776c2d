// Mini-game steering: running toward the mouse at its speed, turning without slowing, sliding
// along walls and standing in dead ends, items taken one a step with their sparkle, trigger
// hotspots and "inrect", the capture and when it may happen, the fog and the cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/window.h"
#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "host/granny/camera.h"
#include "models/item_object.h"
#include "objects2d/hotspot.h"
#include "objects2d/object2d.h"
#include "objects2d/particle_system.h"
#include "platform/copy_text.h"
#include "platform/sound_system.h"
#include "script/condition.h"
#include "support/dialogue_files.h"
#include "support/event_queue_view.h"
#include "support/sound_loopback.h"
#include "support/wave_files.h"
#include "ui/interface.h"
#include "walking_stage.h"

namespace {

// Drives the player in mouse-steering mode on a small stage and checks where he goes, what he
// queues and when he can be caught. A test places the mouse over a ground point, steps the scene,
// then reads the hero's position and state or the events left in the queue. Step updates the scene
// alone, so queued events stay there to be compared; stage.Run covers longer stretches of time.
// The interface, the sound system, the mouse position and MagicTimer are globals shared by the
// tests, so the fixture creates or resets what would carry over.
float Distance(const float* a, const float* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

using Events = std::vector<std::string>;

class Steering : public ::testing::Test {
 protected:
  // Order matters here: the camera matrices must be built before anything converts between world
  // and window points, and the hero must exist before his steering flag is set.
  void SetUp() override {
    // Straight down from high above, so every window pixel has a ground point.
    granny_camera& camera = stage.scene.camera.camera;
    camera.Position[0] = 0, camera.Position[1] = 3000, camera.Position[2] = 0;
    // Minus a quarter turn of elevation points the camera straight down.
    camera.ElevAzimRoll[0] = -1.5707963f;
    GrannyBuildCameraMatrices(&camera);
    stage.WriteFigure("hero", {"idle1", "run", "rotate"});
    hero = stage.AddPlayer("hero", 32, 32, 90);
    hero->mouseSteering = 1;
    ASSERT_TRUE(StartLoopbackSoundSystem());
    // Taking an item plays the sound "patty", so its file has to exist before the pickup test
    // runs.
    stage.data.WriteText("sounds/patty.wav", WaveBytes(1, 16, 22050, 22050, 8000));
    // The pointer is not kept because the object is reached through TheInterface, which TearDown
    // deletes.
    new Interface;
  }
  void TearDown() override {
    delete TheInterface;
    delete TheSoundSystem;
    // A sparkle still counting down would otherwise run on into the next test.
    MagicTimer = 0;
  }

  template <typename T>
  T* Add(const char* name) {
    return AddToScene<T>(stage.scene, name);
  }
  // Puts the mouse on the window pixel that shows a world point. The projection counts y from the
  // bottom and the mouse from the top, hence 599 minus y for a window 600 high.
  void MouseOver(const float* world) {
    float window[3];
    GrannyWorldSpaceToWindowSpace(&stage.scene.camera.camera, 800, 600, world, window);
    MouseX = window[0];
    MouseY = 599 - window[1];
  }
  void MouseOverCell(int x, int z) {
    float point[3];
    stage.CellCentre(x, z, point);
    MouseOver(point);
  }
  // The point is fixed when this is called and does not travel with the hero, so call it again
  // after moving him by hand.
  void MouseAhead(float dx, float dz) {
    const float point[3] = {hero->position[0] + dx, 0, hero->position[2] + dz};
    MouseOver(point);
  }
  // A hot spot round the hero's screen point with one rule.
  Hotspot* AddTrigger(const char* name, const char* condition, const char* events) {
    float sx, sy;
    hero->ScreenPoint(&sx, &sy);
    auto* trigger = Add<Hotspot>(name);
    trigger->screenRect = {static_cast<LONG>(sx) - 20, static_cast<LONG>(599 - sy) - 20, static_cast<LONG>(sx) + 20,
                           static_cast<LONG>(599 - sy) + 20};
    auto rule = std::make_unique<ObjectEventRule>();
    CopyText(rule->condition, condition);
    CopyText(rule->events, events);
    trigger->eventRules.push_back(std::move(rule));
    return trigger;
  }
  // Cells are 50 units wide. The first number grows with world x, the second grows as z falls, so
  // row 31 lies 50 units lower in z than row 30.
  std::pair<int, int> Cell() { return stage.CellOf(*hero); }
  bool OnBlockedCell() {
    const auto [x, z] = Cell();
    return !stage.scene.camera.IsCellFree(static_cast<short>(x), static_cast<short>(z));
  }
  // One steering step of the scene, without the queue running what it queued.
  void Step(float dt = 0.01f) { stage.scene.Update(dt); }
  Events Pending() { return PendingEvents(stage.queue); }

  WalkStage stage;
  PlayerCharacter* hero = nullptr;
};

TEST_F(Steering, StandsNearTheMouseAndRunsAtThreeHundredBeyondAtAnyFrameRate) {
  // 20 units is inside the 25 within which he stands still.
  MouseAhead(20, 0);
  const float start[3] = {hero->position[0], hero->position[1], hero->position[2]};
  stage.Run(0.2f);
  EXPECT_EQ(hero->state, kWalkIdle);
  EXPECT_STREQ(hero->GetCurrentAnimation(), "idle1");
  EXPECT_EQ(Distance(hero->position, start), 0);

  for (float dt : {0.01f, 0.04f}) {
    SCOPED_TRACE(dt);
    // Both frame rates start from the same spot, and the mouse is placed after the reset because
    // it is measured from the hero. In one second he covers 300 of the 900 units, so he cannot
    // arrive and stop early.
    std::memcpy(hero->position, start, sizeof start);
    MouseAhead(900, 0);  // straight ahead along +x
    stage.Run(1.0f, dt);
    EXPECT_EQ(hero->state, kRunning);
    EXPECT_STREQ(hero->GetCurrentAnimation(), "run");
    EXPECT_NEAR(Distance(hero->position, start), 300, 0.1f);
  }
  // Within 25 of the point it stops again.
  MouseAhead(10, 10);
  Step();
  EXPECT_EQ(hero->state, kWalkIdle);
  EXPECT_EQ(hero->remainingDistance, 0);
  EXPECT_STREQ(hero->GetCurrentAnimation(), "idle1");
}

// Ten steps of 0.01 s make a tenth of a second: 100 of the 180 degrees turned and 30 units run at
// 300 a second.
TEST_F(Steering, TurningAtAThousandDegreesTakesNothingFromTheRun) {
  MouseAhead(-900, 0);  // behind it
  const float yaw = hero->rotation[1] * kDegreesPerRadian;
  float covered = 0;
  for (int frame = 0; frame < 10; ++frame) {
    const float before[3] = {hero->position[0], hero->position[1], hero->position[2]};
    Step();
    // Summed frame by frame because the path bends; the straight distance from start to end would
    // be shorter than the way run.
    covered += Distance(hero->position, before);
  }
  // With the mouse directly behind, either direction of turn is right, so only the size is
  // compared.
  EXPECT_NEAR(std::fabs(hero->rotation[1] * kDegreesPerRadian - yaw), 100, 1);
  EXPECT_NEAR(covered, 30, 0.01f);
}

TEST_F(Steering, RunningIntoAWallAtAShallowAngleSlidesAlongIt) {
  stage.Block(0, 30, 63, 30);
  float start[3];
  stage.CellCentre(20, 32, start);
  std::memcpy(hero->position, start, sizeof start);
  // 20 columns across and 6 rows up give a slope of 6 in 20, about 17 degrees. Two seconds of
  // running cover at most 600 of the 1000 units across, so he is still sliding when the loop ends.
  MouseOverCell(40, 26);  // beyond the wall, 17 degrees off it
  std::set<std::int16_t> sides;
  bool slid = false;
  float contactX = 0;
  for (int frame = 0; frame < 200; ++frame) {
    Step();
    ASSERT_FALSE(OnBlockedCell()) << frame;
    // A slideSide of -1 means that no side is preferred; the first other value marks the contact
    // with the wall.
    if (hero->slideSide != -1 && !slid) {
      slid = true;
      contactX = hero->position[0];
    }
    // From the contact on, every frame's value goes into the set, -1 included, so a size of one
    // proves that the side neither flipped nor was dropped.
    if (slid) sides.insert(hero->slideSide);
  }
  ASSERT_TRUE(slid);
  EXPECT_EQ(sides.size(), 1u) << "the side that worked is kept";
  EXPECT_EQ(Cell().second, 31);
  EXPECT_GT(std::fabs(hero->position[0] - contactX), 150);
  EXPECT_EQ(hero->state, kRunning);

  // Turned away from the wall, it runs freely and prefers no side.
  float away[3];
  stage.CellCentre(Cell().first, 40, away);
  MouseOver(away);
  for (int frame = 0; frame < 50; ++frame) Step();
  EXPECT_EQ(hero->slideSide, -1);
  EXPECT_GT(Cell().second, 31);
}

// The walls leave a corridor one cell wide along row 32, closed at column 41, with the mouse
// beyond the end. From column 25 to column 40 is 750 units, 2.5 seconds of running, so the 300
// steps of the first loop are enough to arrive.
TEST_F(Steering, InADeadEndItStandsFacingTheMouse) {
  stage.Block(20, 31, 40, 31);
  stage.Block(20, 33, 40, 33);
  stage.Block(41, 31, 41, 33);
  float start[3];
  stage.CellCentre(25, 32, start);
  std::memcpy(hero->position, start, sizeof start);
  MouseOverCell(50, 32);
  for (int frame = 0; frame < 300; ++frame) {
    Step();
    ASSERT_FALSE(OnBlockedCell()) << frame;
  }
  const float stuck[3] = {hero->position[0], hero->position[1], hero->position[2]};
  for (int frame = 0; frame < 100; ++frame) {
    Step();
    ASSERT_FALSE(OnBlockedCell()) << frame;
    // Small shifts are allowed while he looks for a way on; what counts is that he makes no
    // headway and enters no blocked cell.
    EXPECT_LT(Distance(hero->position, stuck), 10) << frame;
  }
  EXPECT_EQ(Cell().first, 40);
  float mouse[3];
  stage.CellCentre(50, 32, mouse);
  EXPECT_LT(std::fabs(hero->HeadingToward(mouse) - hero->rotation[1] * kDegreesPerRadian), 2);
}

TEST_F(Steering, ItemsNearbyAreTakenOneAStepWithTheirEventsAndTheSparkle) {
  MouseAhead(0, 0);  // it stands; the steering step still looks around
  auto* magic = Add<ParticleSystem>("magic");
  // Hidden and stopped at first, so that the checks below can only pass if the pickup itself
  // starts the sparkle.
  magic->visible = 0;
  magic->emissionStopped = 1;
  ItemObject* items[2];
  for (int i = 0; i < 2; ++i) {
    items[i] = Add<ItemObject>(("patty" + std::to_string(i + 1)).c_str());
    std::memcpy(items[i]->position, hero->position, sizeof hero->position);
    // The two items lie 30 and 45 units away, both within reach at once, which shows that a single
    // step takes just one.
    items[i]->position[0] += 30 + 15 * i;
    CopyText(items[i]->defaultEvents, ("tag patty" + std::to_string(i + 1) + " 1").c_str());
  }
  Add<ItemObject>("patty3")->position[0] = hero->position[0] + 400;  // out of reach

  Step();
  EXPECT_FALSE(items[0]->visible);
  EXPECT_TRUE(items[1]->visible);
  EXPECT_EQ(Pending(), (Events{"tag|patty1|1", "chaser|pickup"}));
  EXPECT_EQ(stage.queue.owner, items[0]);
  EXPECT_TRUE(TheSoundSystem->IsPlaying("patty"));
  EXPECT_TRUE(magic->visible);
  EXPECT_EQ(magic->emissionStopped, 0u);
  EXPECT_EQ(0, std::memcmp(magic->position, items[0]->position, sizeof magic->position));
  EXPECT_FLOAT_EQ(MagicTimer, 1.0f);

  Step();
  EXPECT_FALSE(items[1]->visible);
  // A pickup adds to the queue and leaves earlier events in place, unlike a hot spot, which clears
  // it.
  EXPECT_EQ(Pending(), (Events{"tag|patty1|1", "chaser|pickup", "tag|patty2|1", "chaser|pickup"}));
  EXPECT_EQ(0, std::memcmp(magic->position, items[1]->position, sizeof magic->position));

  // The sparkle stops a second after the last pickup; nothing else is taken.
  for (int i = 0; i < 99; ++i) Step();
  EXPECT_EQ(magic->emissionStopped, 0u);
  Step(0.02f);
  EXPECT_EQ(magic->emissionStopped, 1u);
  EXPECT_EQ(MagicTimer, 0);
  EXPECT_EQ(Pending().size(), 4u);
}

TEST_F(Steering, AHotspotRunIntoChoosesItsInrectEventsAndClearsTheQueue) {
  MouseAhead(0, 0);
  Hotspot* trigger = AddTrigger("exit", "inrect", "maze leave, tag out 1");
  // This one has default events, which need no condition, so only its distant rectangle keeps them
  // out of the queue.
  auto* elsewhere = Add<Hotspot>("far");
  elsewhere->screenRect = {0, 0, 10, 10};
  CopyText(elsewhere->defaultEvents, "tag far 1");

  // A click on it outside the game gives nothing: "inrect" does not hold.
  char events[256];
  trigger->GetEvents(events, 0);
  EXPECT_STREQ(events, "");
  EXPECT_EQ(EvalCondition("inrect"), 0);

  // An event already waiting, to show that the hot spot's events replace the queue's contents.
  stage.queue.AddEvent("wait", "5");
  Step();
  EXPECT_EQ(Pending(), (Events{"maze|leave", "tag|out|1"}));
  EXPECT_EQ(stage.queue.owner, trigger);
  // The flag behind "inrect" is up only while the step asks the hot spot for its events; left up,
  // it would let a later click choose the same rule.
  EXPECT_EQ(hero->inTriggerRect, 0u);
  EXPECT_EQ(EvalCondition("inrect"), 0);
}

// A quick load where a hot spot's rule holds on the loaded state: its events would clear the
// "fade" and "load" that apply the game, and the frozen store would keep the rule holding.
TEST_F(Steering, NothingRunIntoTakesTheQueueWhileALoadedGameWaits) {
  MouseAhead(0, 0);
  AddTrigger("sea chest", "inrect, !tag opened", "tag opened 1");
  auto* item = Add<ItemObject>("patty1");
  std::memcpy(item->position, hero->position, sizeof hero->position);
  CopyText(item->defaultEvents, "tag patty1 1");

  stage.state.loadPending = 1;
  stage.queue.AddEvent("fade", "out");
  stage.queue.AddEvent("load");
  Step();
  EXPECT_EQ(Pending(), (Events{"fade|out", "load"}));
  EXPECT_TRUE(item->visible);

  stage.state.loadPending = 0;
  Step();
  // The item is taken in this step as well, but the hot spot clears the queue, so its own event is
  // the only one left.
  EXPECT_FALSE(item->visible);
  EXPECT_EQ(Pending(), (Events{"tag|opened|1"}));
}

TEST_F(Steering, TheRobotCatchesOnlyWhenThePlayerMayActOrASaveMessageShows) {
  MouseAhead(0, 0);
  SceneObject* robot = Add<NpcCharacter>("robotdk_model.gr2");
  struct Case {
    const char* what;
    float distance;
    std::function<void()> arrange;
    bool caught;
  } cases[] = {
      {"free to act", 60, [] {}, true},
      {"beyond 65", 70, [] {}, false},
      {"the quick-load message shows", 60,
       [] {
         TheInterface->message = kMessageQuickLoad;
         TheInterface->messageTimer = 2.5f;
       },
       true},
      {"a load still pending", 60,
       [] {
         TheInterface->message = kMessageLoad;
         TheInterface->messageTimer = 0;
       },
       false},
      {"the overlay hidden for a thumbnail", 60, [] { TheInterface->overlayHidden = 1; }, false},
      {"a conversation runs", 60,
       [&] {
         WriteDialogueFile("steer", {{"a", "a", "a", "dk", "Stay a while"}});
         stage.scene.dialogue = new Dialogue;
         ASSERT_EQ(stage.scene.dialogue->Load("scenes\\steer.scn"), 1);
         stage.queue.QueueEvents("talk a", nullptr, 0);
         stage.queue.Update(0.01f);
         ASSERT_TRUE(stage.queue.busy);
         ASSERT_TRUE(TheInterface->AnyDialogueBusy());
       },
       false},
  };
  // Each round resets the queue, the message and the overlay, but not the dialogue that the
  // conversation case starts. That case therefore has to stay last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage.queue.ClearEvents();
    TheInterface->message = kMessageNone;
    TheInterface->messageTimer = 0;
    TheInterface->overlayHidden = 0;
    std::memcpy(robot->position, hero->position, sizeof robot->position);
    robot->position[2] += c.distance;
    c.arrange();
    Step();
    if (c.caught) {
      EXPECT_EQ(Pending(), Events{"chaser|capture"});
      // A capture also takes down the message that was showing, as the quick-load case proves with
      // its 2.5 seconds still to run.
      EXPECT_EQ(TheInterface->message, kMessageNone);
      EXPECT_EQ(TheInterface->messageTimer, 0);
    } else {
      // Other events may be waiting here, such as those of the conversation, so the check only
      // rules out a queue holding just the capture.
      EXPECT_NE(Pending(), Events{"chaser|capture"});
    }
  }
}

TEST_F(Steering, TheFogFollowsAndTheCursorIsPutOnTheCharacter) {
  auto* fog = Add<Object2D>("fog");
  MouseAhead(600, 0);
  // He has run about 150 units by now, so a fog left at its first place would fail the comparison.
  stage.Run(0.5f);
  float sx, sy;
  hero->ScreenPoint(&sx, &sy);
  EXPECT_FLOAT_EQ(fog->position[0], sx - 768);
  EXPECT_FLOAT_EQ(fog->position[1], 599 - sy - 768);

  // Moved to the corner first, so that the cursor must really be put back.
  MouseX = MouseY = 0;
  hero->PutCursorOnCharacter();
  EXPECT_FLOAT_EQ(MouseX, sx);
  EXPECT_FLOAT_EQ(MouseY, 599 - sy);
}

// The conversation stays active throughout; only the mode flags change. Steering or flying makes a
// mini-game, and without either the conversation blocks interaction.
TEST_F(Steering, ASteeredPlayerIsAMiniGameThatAConversationDoesNotHold) {
  auto* conversation = new Dialogue;
  conversation->active = 1;
  TheInterface->hostedDialogues.push_back(conversation);
  EXPECT_EQ(TheInterface->IsMinigameActive(), 1);
  EXPECT_EQ(TheInterface->CanInteract(), 1);
  hero->mouseSteering = 0;
  EXPECT_EQ(TheInterface->IsMinigameActive(), 0);
  EXPECT_EQ(TheInterface->CanInteract(), 0);
  hero->flying = 1;
  EXPECT_EQ(TheInterface->IsMinigameActive(), 1);
}

TEST_F(Steering, ASceneEntryEndsTheModeAndWithoutAnInterfaceItStillSteers) {
  hero->SetActive(1);
  EXPECT_EQ(hero->mouseSteering, 0u);
  hero->mouseSteering = 1;
  hero->inTriggerRect = 1;
  hero->ClearModes();
  EXPECT_EQ(hero->mouseSteering, 0u);
  hero->mouseSteering = 1;
  delete TheInterface;  // without an interface nothing holds the capture back
  MouseAhead(600, 0);
  stage.Run(0.1f);
  EXPECT_EQ(hero->state, kRunning);
  // TearDown deletes TheInterface, so a fresh one takes the place of the one deleted above.
  new Interface;
}

}  // namespace
