// The chopper game: the flight set up, jellyfish spawned from the one generator within their
// ranges, a crash faded into a flight ten seconds earlier, the leaving for the next location, a
// flight resumed from a saved game, and scenes without the flyer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/window.h"
#include "characters/npc_character.h"
#include "characters/walking_character.h"
#include "minigame_world.h"
#include "minigames/chopper_game.h"
#include "objects2d/object2d.h"
#include "objects2d/particle_system.h"
#include "platform/copy_text.h"
#include "platform/random.h"
#include "script/event_queue.h"
#include "state/game_state.h"

namespace {

using Events = std::vector<std::string>;

// Scene with the flyer, five hidden jellyfish, the smoke and the bar, found by the game through
// their names. The tests set the flyer's fields by hand to stand for a moment of the flight, give
// a command and compare fields, tags and pending events.
class ChopperGameTest : public MinigameWorld {
 protected:
  void SetUp() override {
    MinigameWorld::SetUp();
    flyer = Add<NpcCharacter>("zebuloth_model.gr2");
    // The smoke is expected five units above the flyer: 45 for this height, and 5 once a reset has
    // brought the flyer to 0.
    flyer->position[1] = 40;
    // A spawned jellyfish is expected at this same depth.
    flyer->position[2] = -200;
    for (int i = 0; i < 5; ++i) {
      jellyfish.push_back(Add<NpcCharacter>("jellyfish_model.gr2"));
      // Hidden means free to spawn; a visible jellyfish is passed over.
      jellyfish.back()->visible = 0;
    }
    smoke = Add<ParticleSystem>("smoke");
    bar = Add<Object2D>("bar");
  }
  // The tag holds whole seconds of flight, so 25.4 s reads as 25, and kAbsentTag means no flight.
  std::uint16_t Status() { return TheGameState->GetTag("chopperstatus"); }
  // ScreenPoint's y and MouseY run in opposite directions over 600 rows, hence 599 minus the
  // value.
  void ExpectCursorOnFlyer() {
    float sx, sy;
    flyer->ScreenPoint(&sx, &sy);
    EXPECT_FLOAT_EQ(MouseX, sx);
    EXPECT_FLOAT_EQ(MouseY, 599 - sy);
  }

  NpcCharacter* flyer = nullptr;
  std::vector<NpcCharacter*> jellyfish;
  ParticleSystem* smoke = nullptr;
  Object2D* bar = nullptr;
};

TEST_F(ChopperGameTest, StartPutsTheFlyerInTheAirWithItsSmokeAndBar) {
  TheEventQueue->QueueEvents("chopper start", nullptr, 0);
  TheEventQueue->Update(0.01f);
  EXPECT_EQ(Status(), 1);
  EXPECT_EQ(flyer->flying, 1u);
  EXPECT_EQ(flyer->flightTime, 1);
  EXPECT_EQ(smoke->position[1], 45);
  EXPECT_EQ(smoke->floorBounce, 0u);
  EXPECT_EQ(smoke->emissionStopped, 1u);
  EXPECT_EQ(bar->position[0], 740);
  ExpectCursorOnFlyer();
}

TEST_F(ChopperGameTest, ACrashFadesIntoAFlightTenSecondsEarlier) {
  ChopperGame("start", 0);
  // Ten seconds are taken off but the flight never restarts before second 1: 35.4 gives 25.4, 8
  // would give -2 and is raised to 1, and 11 lands exactly on 1.
  struct Case {
    float time, restart;
    std::uint16_t status;
  } cases[] = {{35.4f, 25.4f, 25}, {8, 1, 1}, {11, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // Each round rebuilds the crash: flyer down and low, a jellyfish out, smoke pouring. The reset
    // has to undo every one of these.
    flyer->flightTime = c.time;
    flyer->flightState = 2;
    flyer->position[1] = -130;
    jellyfish[2]->visible = 1;
    smoke->emissionStopped = 0;
    ChopperGame("reset", 0);
    EXPECT_FLOAT_EQ(flyer->flightTime, c.restart);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(flyer->flightState, 0);
    EXPECT_EQ(flyer->position[1], 0);
    EXPECT_EQ(smoke->position[1], 5);
    EXPECT_EQ(smoke->emissionStopped, 1u);
    EXPECT_FALSE(jellyfish[2]->visible);
    ExpectCursorOnFlyer();
  }

  // Down, the flight fades out, resets and fades in, flying again.
  flyer->flightState = 2;
  flyer->flightTime = 20;
  ClearPending();
  // This command only queues the sequence; the flyer's state and time change when the queued reset
  // runs between the fades.
  ChopperGame("die", 0);
  EXPECT_EQ(Pending(), (Events{"fade|out", "chopper|reset", "fade|in"}));
  for (int i = 0; i < 2000 && !TheEventQueue->pending.empty(); ++i) FrameUpdate(0.01f);
  ASSERT_TRUE(TheEventQueue->pending.empty());
  EXPECT_EQ(flyer->flightState, 0);
  // The reset takes 20 s back to 10 and the frames after it may add flying time, so the check
  // leaves a margin instead of asking for 10.
  EXPECT_LT(flyer->flightTime, 15);
}

TEST_F(ChopperGameTest, ASpawnedJellyfishStartsLeftWithADrawnHeightSkinAndSpeed) {
  // The first jellyfish is already out, so the spawn has to pick the second.
  jellyfish[0]->visible = 1;
  for (std::uint32_t seed : {1u, 77u, 4242u, 31337u}) {
    SCOPED_TRACE(seed);
    for (int i = 1; i < 5; ++i) jellyfish[i]->visible = 0;
    SeedRandom(seed);
    // Draws the expected values in the order the spawn must use: height, skin, speed. Another
    // order would give different numbers for the same seed. A remainder of 0 makes the height -250
    // and 349 makes it 99; skins run from 1 to 3 and speeds from 50 to 199.
    const int y = Random() % 350 - 250, skin = Random() % 3 + 1, speed = Random() % 150 + 50;
    SeedRandom(seed);
    // Set so that the spawn is seen to clear it.
    jellyfish[1]->classFlag = 1;
    ChopperGame("spawn", 0);
    NpcCharacter* fish = jellyfish[1];
    EXPECT_TRUE(fish->visible);
    EXPECT_FALSE(jellyfish[2]->visible) << "one at a time";
    EXPECT_EQ(fish->classFlag, 0u);
    EXPECT_EQ(fish->position[0], -325);
    EXPECT_EQ(fish->position[2], -200);
    EXPECT_EQ(fish->position[1], y);
    EXPECT_GE(y, -250);
    EXPECT_LE(y, 99);
    EXPECT_EQ(std::string(fish->textureOverride), "jellyskin" + std::to_string(skin));
    EXPECT_EQ(fish->moveRate, speed);
    EXPECT_GE(speed, 50);
    EXPECT_LE(speed, 199);
  }
  // All five out: nothing is drawn or changed.
  for (NpcCharacter* fish : jellyfish) fish->visible = 1;
  SeedRandom(9);
  // The first number after this seed must still be the next one after a spawn that finds no free
  // jellyfish, which proves that nothing was drawn.
  const int next = Random();
  SeedRandom(9);
  ChopperGame("spawn", 0);
  EXPECT_EQ(Random(), next);
}

TEST_F(ChopperGameTest, LeavingForgetsTheFlightAndMovesOnToTheNextLocation) {
  ChopperGame("start", 0);
  TheGameState->SetState("wearing zebuloth_model.gr2", "goggles");
  SeedRandom(12);
  // An odd draw picks line d, an even one line e. Seeding again makes the leaving draw the same
  // number.
  const char* line = Random() & 1 ? "talk|d" : "talk|e";
  SeedRandom(12);
  ChopperGame("leave", 0);
  EXPECT_EQ(Status(), kAbsentTag);
  EXPECT_EQ(TheGameState->GetState("wearing zebuloth_model.gr2"), 0);
  EXPECT_EQ(Pending(), (Events{line, "fade|out", "location|chapter2B|1", "fade|in"}));
}

// The outfit's state is named from the first 55 characters of the object's name, as "wear" sets
// it; a long name must not keep it past the flight, nor past "removestate wearing".
TEST_F(ChopperGameTest, TheFlyersOutfitGoesWithTheFlightWhateverTheLengthOfItsName) {
  const std::string name = "chars\\chapter2\\the_flying_machine_of_the_bay\\zebuloth_model.gr2";
  // Guards the test's own premise: a name of 55 characters or fewer would never reach the cut.
  ASSERT_GT(name.size(), 55u);
  CopyText(flyer->name, name.c_str());
  for (const char* leave : {"chopper leave", "removestate wearing zebuloth"}) {
    ChopperGame("start", 0);
    TheEventQueue->QueueEvents("setchar zebuloth, wear goggles", nullptr, 0);
    // Several updates, because the text holds two commands and both must have run before the state
    // is read.
    for (int i = 0; i < 4; ++i) TheEventQueue->Update(0.01f);
    // The buffer fits exactly: eight characters for "wearing " with its space, at most 55 of the
    // name and the terminator make 64.
    char state[64] = "";
    WearingStateName(state, flyer->name);
    // Confirms in each round that the outfit was really put on, so the 0 checked below is a
    // removal.
    ASSERT_EQ(TheGameState->GetState(state), 1) << leave;
    ClearPending();
    TheEventQueue->QueueEvents(leave, nullptr, 0);
    TheEventQueue->Update(0.01f);
    EXPECT_EQ(TheGameState->GetState(state), 0) << leave;
    ClearPending();
  }
}

TEST_F(ChopperGameTest, AFlightSavedMidWayResumesWhereItWasWithOneJellyfishAsked) {
  ChopperGame("start", 0);
  TheGameState->SetTag("chopperstatus", 40);  // as forty seconds of flight leave it
  // Deliberately not a whole number: the flight resumes from the tag, so the 0.6 s is lost and 40
  // comes back.
  flyer->flightTime = 40.6f;
  SaveAndRestore();
  EXPECT_EQ(flyer->flying, 1u);
  EXPECT_EQ(flyer->flightTime, 40);
  // The bar moves ten pixels left per second: 740 at second 1, and 39 seconds later 740 - 390 =
  // 350.
  EXPECT_EQ(bar->position[0], 350);
  EXPECT_EQ(smoke->emissionStopped, 1u);
  const Events pending = Pending();
  EXPECT_EQ(std::count(pending.begin(), pending.end(), "chopper|spawn"), 1);
  ExpectCursorOnFlyer();
}

TEST_F(ChopperGameTest, WithoutTheFlyerOrWithAnotherCommandNothingHappens) {
  ChopperGame("fly", 0);
  EXPECT_EQ(flyer->flying, 0u);
  flyer->name[0] = 0;
  ChopperGame("start", 0);
  // Resuming must do nothing either when no flyer is found, even with a status given.
  ChopperGame("load", 5);
  EXPECT_EQ(Status(), kAbsentTag);
  EXPECT_EQ(flyer->flying, 0u);
  EXPECT_TRUE(Pending().empty());
}

}  // namespace
