// The cave game: the glow order drawn and stored, the doors taken right and wrong, resuming after
// a wrong door, damaged orders and a game saved in the middle of a cave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigame_world.h"
#include "minigames/cave_game.h"
#include "platform/random.h"
#include "script/event_queue.h"
#include "state/game_state.h"

namespace {

using Events = std::vector<std::string>;

// Runs the cave commands and checks the events they queue against two stored values, the order
// text "caveorder" and the progress tag "cavestatus". A start draws the order and sets the status
// to 0; a right door raises it by one, and a wrong door sets it to 99 until a resume returns it to
// 0. Crystals in the order count from 0, while glows and doors count from 1. The door helper
// empties the queue before and after its call, so each door's events are compared alone.
class CaveGameTest : public MinigameWorld {
 protected:
  std::string Order() {
    char text[256];
    TheGameState->GetState("caveorder", text);
    return text;
  }
  std::uint16_t Status() { return TheGameState->GetTag("cavestatus"); }
  // The events a door queued, dropped afterwards.
  Events Door(std::int16_t n) {
    ClearPending();
    CaveGame("door", n);
    Events e = Pending();
    ClearPending();
    return e;
  }
};

TEST_F(CaveGameTest, StartDrawsDistinctCrystalsAndQueuesTheirGlowsInOrder) {
  // A draw that repeats a crystal already in the order is skipped: 4 4 0 4 2 leaves 4 0 2. Crystal
  // 4 then glows as glow5, one higher.
  struct Case {
    std::int16_t crystals;
    std::uint32_t seed;  // its draws mod 5: 4 4 0 4 2, and 1 1 3 1 0 2
    const char* order;
    Events glows;
  } cases[] = {
      {3, 1017, "4 0 2", {"play|glow5", "play|glow1", "play|glow3"}},
      {4, 1033, "1 3 0 2", {"play|glow2", "play|glow4", "play|glow1", "play|glow3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    ClearPending();
    // A leftover 99 would make every door wrong, so a start has to overwrite it with 0.
    TheGameState->SetTag("cavestatus", 99);
    SeedRandom(c.seed);
    // Upper case here and lower case in the other tests: the command is matched without regard to
    // case.
    CaveGame("START", c.crystals);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Pending(), c.glows);
  }
}

TEST_F(CaveGameTest, OtherCrystalCountsAndCommandsDoNothing) {
  for (std::int16_t n : {-1, 0, 1, 2, 5, 6, 300}) {
    SeedRandom(7);
    CaveGame("start", n);
    // If the refused start had drawn a number, this would be the second value of the seed instead
    // of the first.
    const int next = Random();
    SeedRandom(7);
    EXPECT_EQ(next, Random()) << n;  // nothing drawn
  }
  CaveGame("leave", 3);
  CaveGame(nullptr, 3);
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(TheGameState->tags.empty());
  EXPECT_TRUE(TheGameState->states.empty());
}

TEST_F(CaveGameTest, TheRightDoorsInTurnSolveTheCave) {
  struct Case {
    const char* order;
    std::vector<std::int16_t> doors;
    const char* nextScene;
    const char* lastScene;
    const char* doneTag;
  } cases[] = {
      {"4 0 2", {5, 1, 3}, "CavernInt03", "CavernInt04", "cave1done"},
      {"1 3 0 2", {2, 4, 1, 3}, "CavernInt03b", "CavernInt05", "cave2done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    TheGameState->SetTag("cavestatus", 0);
    TheGameState->SetState("caveorder", c.order);
    // The last door is left out because it leads to another scene and ends the cave. After door i
    // the status is i + 1.
    for (std::size_t i = 0; i + 1 < c.doors.size(); ++i) {
      EXPECT_EQ(Door(c.doors[i]), (Events{"fade|out", std::string("scene|") + c.nextScene + "|1", "fade|in"}));
      EXPECT_EQ(Status(), i + 1);
    }
    EXPECT_EQ(TheGameState->GetTag(c.doneTag), kAbsentTag);
    EXPECT_EQ(Door(c.doors.back()), (Events{"fade|out", std::string("scene|") + c.lastScene + "|1", "fade|in"}));
    // The done tag is stored with the value 0, so its presence marks the solved cave. Code that
    // tests it must compare with kAbsentTag, not with zero.
    EXPECT_EQ(TheGameState->GetTag(c.doneTag), 0);
    EXPECT_EQ(Status(), kAbsentTag);
    EXPECT_EQ(TheGameState->GetState("caveorder"), 0);
  }
}

TEST_F(CaveGameTest, AWrongDoorSendsThePlayerBackAndResumeReplaysTheOrder) {
  TheGameState->SetTag("cavestatus", 0);
  TheGameState->SetState("caveorder", "4 0 2");
  const Events back = {"fade|out", "scene|CavernInt02|2|0", "fade|in", "talk|d"};
  EXPECT_EQ(Door(5), (Events{"fade|out", "scene|CavernInt03|1", "fade|in"}));
  // At status 1 the second value of the order counts, crystal 0, whose door is 1, so door 3 is
  // wrong.
  EXPECT_EQ(Door(3), back);  // the second crystal was 1
  EXPECT_EQ(Status(), 99);
  // Door 1 would have been right before the mistake, but status 99 refuses it.
  EXPECT_EQ(Door(1), back);  // after a wrong door every door is wrong
  EXPECT_EQ(Order(), "4 0 2");

  CaveGame("resume", 0);
  EXPECT_EQ(Status(), 0);
  EXPECT_EQ(Pending(), (Events{"play|glow5", "play|glow1", "play|glow3"}));
  Door(5);
  Door(1);
  Door(3);
  EXPECT_EQ(TheGameState->GetTag("cave1done"), 0);

  // The four-crystal cave sends back to its own first scene.
  TheGameState->SetTag("cavestatus", 0);
  TheGameState->SetState("caveorder", "1 3 0 2");
  // The length of the order selects the cave: three crystals lead back to CavernInt02, four to
  // CavernInt04. The right first door here would have been 2.
  EXPECT_EQ(Door(1), (Events{"fade|out", "scene|CavernInt04|2|0", "fade|in", "talk|d"}));
}

TEST_F(CaveGameTest, WithoutAStoredOrderEveryDoorIsWrongAndResumeGlowsNothing) {
  EXPECT_EQ(Door(1), (Events{"fade|out", "scene|CavernInt02|2|0", "fade|in", "talk|d"}));
  EXPECT_EQ(Status(), 99);
  CaveGame("resume", 0);
  EXPECT_TRUE(Pending().empty());
  // Even with no order to replay, a resume clears the 99.
  EXPECT_EQ(Status(), 0);
}

TEST_F(CaveGameTest, OrdersAreReadFromTheEndOneDigitEveryTwoCharacters) {
  // Reading steps back two characters from the last one: "402" gives 2, then 4, then runs out and
  // stores -1 in front. Characters are not checked to be digits, so 'a' becomes 49. Short texts
  // still count as three crystals.
  struct Case {
    const char* text;
    int count;
    int values[4];
  } cases[] = {
      {"4 0 2", 3, {4, 0, 2}},     {"1 3 0 2", 4, {1, 3, 0, 2}}, {"402", 3, {-1, 4, 2}},
      {"", 3, {-1, -1, -1}},       {"7", 3, {-1, -1, 7}},        {"12345678", 4, {2, 4, 6, 8}},
      {"a b c", 3, {'a' - '0', 'b' - '0', 'c' - '0'}},
  };
  for (const Case& c : cases) {
    // The 9s show up any slot that the reader should have set to -1 but left alone.
    int values[4] = {9, 9, 9, 9};
    EXPECT_EQ(ReadCaveOrder(c.text, values), c.count) << c.text;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(values[i], c.values[i]) << c.text << " " << i;
  }
  // A damaged order's missing value is no door.
  TheGameState->SetTag("cavestatus", 0);
  TheGameState->SetState("caveorder", "2");
  // "2" reads as -1, -1, 2. Door 0 less one is also -1, so a plain comparison would accept it as
  // the first door.
  EXPECT_EQ(Door(0).back(), "talk|d");
}

TEST_F(CaveGameTest, TheVerbRunsACaveAndASavedGameCarriesItsProgress) {
  SeedRandom(1017);
  TheEventQueue->QueueEvents("cave start 3", nullptr, 0);
  TheEventQueue->Update(0.01f);
  EXPECT_EQ(Pending(), (Events{"play|glow5", "play|glow1", "play|glow3"}));  // "cave" is done
  ClearPending();
  Door(5);
  SaveAndRestore();
  EXPECT_EQ(Status(), 1);
  // Door 1 is right only if both the status 1 and the order 4 0 2 came through the save.
  EXPECT_EQ(Door(1), (Events{"fade|out", "scene|CavernInt03|1", "fade|in"}));
}

}  // namespace
