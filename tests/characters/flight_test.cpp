// The flying mode: the button keeping the machine up, falling, going down below the limit, the
// jellyfish crossing and hitting it once, the flight's seconds with their jellyfish requests, the
// bar and the smoke, the leaving after 69 seconds, and what holds the flight still.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "host/win32/window.h"
#include "objects2d/object2d.h"
#include "objects2d/particle_system.h"
#include "platform/copy_text.h"
#include "platform/random.h"
#include "platform/sound_system.h"
#include "support/event_queue_view.h"
#include "support/sound_loopback.h"
#include "support/wave_files.h"
#include "ui/interface.h"
#include "walking_stage.h"

namespace {

using Events = std::vector<std::string>;

// The left button as the message queue has last seen it.
void LeftButton(bool down) {
  PostMessageA(nullptr, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, 0);
  MSG m;
  // The messages are taken out at once, until PeekMessageA finds none, so a press or release has
  // gone through the queue before the next scene step.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// Shared stage: a flying machine at (0, 0, -200), one second into its flight, with the smoke and
// bar objects that go with it. The tests set its fields directly and step the scene themselves.
class Flight : public ::testing::Test {
 protected:
  void SetUp() override {
    stage.WriteFigure("zebuloth", {"idle1", "fly", "fall", "hurt"});
    stage.WriteFigure("jellyfish", {"idle1", "attack"});
    flyer = stage.AddNpc("zebuloth", 32, 32);
    flyer->position[0] = 0, flyer->position[1] = 0, flyer->position[2] = -200;
    flyer->flying = 1;
    flyer->flightTime = 1;
    stage.state.SetTag("chopperstatus", 1);
    smoke = Add<ParticleSystem>("smoke");
    bar = Add<Object2D>("bar");
    ASSERT_TRUE(StartLoopbackSoundSystem());
    stage.data.WriteText("sounds/zebulothcrash.wav", WaveBytes(1, 16, 22050, 22050, 8000));
    new Interface;
  }
  void TearDown() override {
    // The button state lives outside the fixture, so it is released here; a test that ends with
    // the button held would otherwise hand it to the next one.
    LeftButton(false);
    delete TheInterface;
    delete TheSoundSystem;
  }
  template <typename T>
  T* Add(const char* name) {
    return AddToScene<T>(stage.scene, name);
  }
  // A visible jellyfish at the flyer's place moving at `speed`.
  NpcCharacter* Jellyfish(float speed, float dx = 0) {
    NpcCharacter* fish = stage.AddNpc("jellyfish", 32, 32);
    std::memcpy(fish->position, flyer->position, sizeof fish->position);
    fish->position[0] += dx;
    fish->moveRate = speed;
    return fish;
  }
  // Steps of the scene's objects, the queue standing still.
  void Fly(float seconds, float dt = 0.01f) {
    // Starting half a step in keeps float rounding from adding or dropping a step: Fly(0.05f,
    // 0.05f) compares 0.025 and 0.075 and makes exactly one, Fly(1.0f) makes 100.
    for (float t = dt / 2; t < seconds; t += dt) stage.scene.Update(dt);
  }
  // Reading leaves the events in the queue, so a second call returns them again; tests that want
  // just the new ones call ClearEvents first.
  Events Pending() { return PendingEvents(stage.queue); }

  WalkStage stage;
  NpcCharacter* flyer = nullptr;
  ParticleSystem* smoke = nullptr;
  Object2D* bar = nullptr;
};

TEST_F(Flight, TheButtonKeepsTheMachineAtSeventyFiveAndWithoutItItFallsAtFifty) {
  LeftButton(true);
  Fly(2.0f);
  EXPECT_FLOAT_EQ(flyer->position[1], 75);
  EXPECT_STREQ(flyer->GetCurrentAnimation(), "fly");
  EXPECT_EQ(smoke->emissionStopped, 0u);
  EXPECT_FLOAT_EQ(smoke->position[1], 80);

  LeftButton(false);
  Fly(1.0f);
  EXPECT_NEAR(flyer->position[1], 25, 0.01f);
  EXPECT_STREQ(flyer->GetCurrentAnimation(), "fall");
  EXPECT_EQ(smoke->emissionStopped, 1u);
  EXPECT_EQ(flyer->flightState, 0);
}

TEST_F(Flight, BelowMinusOneHundredItIsDownAtOnce) {
  flyer->position[1] = -99;
  // One draw is made here to learn which cry follows from this seed, then the seed is set again so
  // the flight repeats it. This holds as long as the flight takes the cry from its first draw, by
  // the low bit.
  SeedRandom(3);
  const char* cry = Random() & 1 ? "talka|b" : "talka|c";
  SeedRandom(3);
  // One step of 0.05 seconds falls 2.5 units, from -99 to -101.5, just past the limit.
  Fly(0.05f, 0.05f);
  EXPECT_EQ(flyer->flightState, 2);
  EXPECT_EQ(Pending(), (Events{cry, "chopper|die"}));
  // Down, it sinks to the floor of the fall and stays.
  stage.queue.ClearEvents();
  // Falling on at 50 would bring it to about -151 after this second, so the narrow range shows
  // that the floor holds it.
  Fly(1.0f);
  EXPECT_LT(flyer->position[1], -125);
  EXPECT_GT(flyer->position[1], -127);
  LeftButton(true);
  Fly(0.5f);
  EXPECT_LT(flyer->position[1], -125);
  EXPECT_EQ(flyer->flightState, 2);
  // flightTime has run from 1 to about 2.55, passing the even second 2 once, hence the single
  // request.
  EXPECT_EQ(Pending(), Events{"chopper|spawn"}) << "the seconds go on; nothing is said or ended again";
}

TEST_F(Flight, AJellyfishHitsOnceAndTheMachineFallsFaster) {
  NpcCharacter* first = Jellyfish(0);
  SeedRandom(8);
  const char* cry = Random() & 1 ? "talka|b" : "talka|c";
  SeedRandom(8);
  Fly(0.01f);
  EXPECT_EQ(flyer->flightState, 1);
  EXPECT_STREQ(first->GetCurrentAnimation(), "attack");
  EXPECT_STREQ(flyer->GetCurrentAnimation(), "hurt");
  EXPECT_TRUE(TheSoundSystem->IsPlaying("zebulothcrash"));
  EXPECT_EQ(Pending(), Events{cry});

  NpcCharacter* second = Jellyfish(0, 10);
  const float y = flyer->position[1];
  Fly(0.1f);
  EXPECT_STRNE(second->GetCurrentAnimation(), "attack");
  EXPECT_EQ(Pending(), Events{cry});
  // 10 units in 0.1 seconds is 100 a second, twice the ordinary fall.
  EXPECT_NEAR(flyer->position[1], y - 10, 0.01f);
}

TEST_F(Flight, JellyfishCrossAtTheirSpeedAndGoBeyondThreeTwentyFive) {
  flyer->position[1] = 300;  // out of their way
  LeftButton(true);
  NpcCharacter* fish = Jellyfish(150);
  fish->position[0] = 0;
  Fly(1.0f);
  EXPECT_NEAR(fish->position[0], 150, 0.01f);
  EXPECT_TRUE(fish->visible);
  Fly(1.2f);
  EXPECT_FALSE(fish->visible);
  const float x = fish->position[0];
  Fly(0.5f);
  EXPECT_EQ(fish->position[0], x) << "hidden ones stay";
}

TEST_F(Flight, EvenSecondsRequestJellyfishAndAfterSixtyNineTheMachineLeaves) {
  LeftButton(true);
  std::vector<int> spawnSeconds;
  // The 100 marks the leaving and is no count of seconds: 690 frames of 0.1 bring the clock from 1
  // to about 70 at most.
  for (int frame = 0; frame < 690 && flyer->flightTime != 100; ++frame) {
    Fly(0.1f, 0.1f);
    for (const std::string& e : Pending())
      if (e == "chopper|spawn") spawnSeconds.push_back(static_cast<int>(flyer->flightTime));
    if (flyer->flightTime != 100) {
      // The bar moves 10 units a second down from 740: at flightTime 2 it stands at 730.
      EXPECT_NEAR(bar->position[0], 740 - (flyer->flightTime - 1) * 10, 1e-3);
      EXPECT_EQ(stage.state.GetTag("chopperstatus"), static_cast<int>(flyer->flightTime));
      // Not cleared in the frame of the leaving, so the leave event is still there to be checked
      // after the loop.
      stage.queue.ClearEvents();
    }
  }
  std::vector<int> even;
  // 31 requests, the last at 62, although the flight runs on to 69.
  for (int s = 2; s <= 62; s += 2) even.push_back(s);
  EXPECT_EQ(spawnSeconds, even);
  ASSERT_EQ(flyer->flightTime, 100);
  EXPECT_EQ(stage.state.GetTag("chopperstatus"), 69);
  EXPECT_EQ(Pending(), Events{"chopper|leave"});
  EXPECT_STREQ(flyer->GetCurrentAnimation(), "fly");
  EXPECT_EQ(smoke->emissionStopped, 0u);

  // Leaving: the machine drifts left with its smoke, the jellyfish hurry off.
  NpcCharacter* fish = Jellyfish(0, 100);
  const float x = flyer->position[0], fishX = fish->position[0];
  Fly(1.0f);
  EXPECT_NEAR(flyer->position[0], x - 35, 0.01f);
  EXPECT_FLOAT_EQ(smoke->position[0], flyer->position[0] + 10);
  EXPECT_NEAR(fish->position[0], fishX + 200, 0.01f);
  EXPECT_EQ(flyer->flightTime, 100);
  EXPECT_EQ(Pending(), Events{"chopper|leave"});
}

TEST_F(Flight, AConversationOrAWaitingSavedGameHoldsTheFlight) {
  auto* conversation = new Dialogue;
  conversation->active = 1;
  TheInterface->hostedDialogues.push_back(conversation);
  Fly(1.0f);
  EXPECT_EQ(flyer->flightTime, 1);
  EXPECT_EQ(flyer->position[1], 0);
  // Hit and falling, it goes on falling through the conversation.
  flyer->flightState = 1;
  Fly(0.1f);
  EXPECT_NEAR(flyer->position[1], -10, 0.01f);

  conversation->active = 0;
  // Back to plain flight without the button, which would fall 50 units in the next second if
  // loadPending did not hold it.
  flyer->flightState = 0;
  stage.state.loadPending = 1;
  const float y = flyer->position[1];
  Fly(1.0f);
  EXPECT_EQ(flyer->position[1], y);
  stage.state.loadPending = 0;
}

}  // namespace
