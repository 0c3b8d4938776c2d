/*
 * Sets, reads and removes the four kinds of record a GameState keeps: tags, states, positions and
 * talk records. Names match without regard to case and are cut to a fixed length first, and a set
 * puts its record at the end of its list. While loadPending is 1 the setters do nothing. The state
 * stores its address in TheGameState and clears it when destroyed, so each test keeps its own
 * state in a local scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigames/guitar_game.h"
#include "state/game_state.h"
#include "ui/inventory.h"

namespace {

// Keeps the list order and the spelling of each name, so a test can see both which record moved
// and which spelling it took.
std::vector<std::string> TagNames(const GameState& s) {
  std::vector<std::string> out;
  for (const TagRecord& r : s.tags) out.emplace_back(r.name);
  return out;
}

}  // namespace

// The inner block ends the state's life before the last check, which shows that the global pointer
// goes back to null.
TEST(GameState, StoresItselfAndStartsEmpty) {
  {
    GameState s;
    EXPECT_EQ(TheGameState, &s);
    EXPECT_TRUE(s.tags.empty() && s.states.empty() && s.positions.empty() && s.talkRecords.empty());
    EXPECT_EQ(s.loadPending, 0);
  }
  EXPECT_EQ(TheGameState, nullptr);
}

TEST(GameState, EveryListIsInTheOrderOfTheLastSet) {
  GameState s;
  s.SetTag("a", 1);
  s.SetTag("b", 2);
  s.SetTag("A", 3);
  EXPECT_EQ(TagNames(s), (std::vector<std::string>{"b", "A"}));
  EXPECT_EQ(s.GetTag("a"), 3);

  s.SetState("x", "1");
  s.SetState("y", "2");
  s.SetState("X", "3");
  ASSERT_EQ(s.states.size(), 2u);
  EXPECT_STREQ(s.states.back().value, "3");

  const float p[3] = {1, 2, 3}, r[3] = {0, 1.5f, 0};
  s.SetPosition("scene1", "hero", p, r);
  s.SetPosition("scene1", "dog", p, r);
  s.SetPosition("scene2", "hero", p, r);
  // Replaces the record of scene1 and hero, since scene and object together are the key. hero in
  // scene2 is a record of its own, so three remain and dog moves to the front.
  s.SetPosition("SCENE1", "HERO", r, p);
  ASSERT_EQ(s.positions.size(), 3u);
  EXPECT_STREQ(s.positions.front().objectName, "dog");
  EXPECT_STREQ(s.positions.back().sceneName, "SCENE1");

  s.SetTalkRecord("intro", 1, 2, 3, 4);
  s.SetTalkRecord("intro", 1, 5, 3, 4);
  // The dialogue name and the first two numbers form the key, so this replaces the first record
  // and leaves the one with 5 in front.
  s.SetTalkRecord("INTRO", 1, 2, 7, 0xFFFFFFFFu);
  ASSERT_EQ(s.talkRecords.size(), 2u);
  EXPECT_EQ(s.talkRecords.front().topicKey, 5u);
  EXPECT_EQ(s.talkRecords.back().topicState, 7);
}

TEST(GameState, GettersAndMissingRecords) {
  GameState s;
  EXPECT_EQ(s.GetTag("none"), kAbsentTag);
  char out[256] = "junk";
  EXPECT_EQ(s.GetState("none", out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(s.GetState("none"), 0);

  float p[3] = {9, 9, 9}, r[3] = {8, 8, 8};
  EXPECT_EQ(s.GetPosition("s", "o", p, r), 0);
  // A missing position leaves the caller's arrays alone, unlike a missing state, which empties the
  // buffer. Either array may be null when only the other is wanted.
  EXPECT_EQ(p[0], 9);
  EXPECT_EQ(r[2], 8);
  const float sp[3] = {1, 2, 3}, sr[3] = {4, 5, 6};
  s.SetPosition("s", "o", sp, sr);
  EXPECT_EQ(s.GetPosition("S", "O", p, nullptr), 1);
  EXPECT_EQ(p[2], 3);
  EXPECT_EQ(r[2], 8);
  EXPECT_EQ(s.GetPosition("s", "o", nullptr, r), 1);
  EXPECT_EQ(r[0], 4);

  std::uint16_t state = 99;
  std::uint32_t line = 99;
  EXPECT_EQ(s.GetTalkRecord("d", 1, 2, &state, &line), 0);
  EXPECT_EQ(state, 99);
  s.SetTalkRecord("d", 1, 2, 3, 0xFFFFFFFFu);
  EXPECT_EQ(s.GetTalkRecord("d", 2, 1, &state, &line), 0);  // keys compare exactly
  EXPECT_EQ(s.GetTalkRecord("D", 1, 2, &state, &line), 1);
  EXPECT_EQ(state, 3);
  EXPECT_EQ(line, 0xFFFFFFFFu);
}

TEST(GameState, Removing) {
  GameState s;
  s.SetTag("a", 1);
  s.SetTag("b", 2);
  s.RemoveTag("A");
  s.RemoveTag("none");
  EXPECT_EQ(TagNames(s), (std::vector<std::string>{"b"}));
  s.SetState("x", "1");
  s.RemoveState("X");
  EXPECT_EQ(s.GetState("x"), 0);
  const float v[3] = {};
  s.SetPosition("s", "o", v, v);
  s.RemovePosition("s", "other");
  EXPECT_EQ(s.positions.size(), 1u);
  s.RemovePosition("S", "o");
  EXPECT_TRUE(s.positions.empty());
  s.SetTalkRecord("d", 1, 2, 3, 4);
  s.RemoveTalkRecord("d", 1, 3);
  EXPECT_EQ(s.talkRecords.size(), 1u);
  s.RemoveTalkRecord("D", 1, 2);
  EXPECT_TRUE(s.talkRecords.empty());
}

TEST(GameState, SettersAreFrozenWhileALoadedGameWaits) {
  GameState s;
  const float v[3] = {1, 1, 1};
  s.SetTag("kept", 1);
  s.SetState("kept", "yes");
  s.loadPending = 1;
  // The freeze covers changing an existing record as well as adding a new one, and the calls are
  // dropped rather than kept for later.
  s.SetTag("kept", 2);
  s.SetTag("new", 1);
  s.SetState("kept", "no");
  s.SetPosition("s", "o", v, v);
  s.SetTalkRecord("d", 1, 1, 1, 1);
  EXPECT_EQ(s.GetTag("kept"), 1);
  EXPECT_EQ(s.GetTag("new"), kAbsentTag);
  char out[256];
  EXPECT_EQ(s.GetState("kept", out), 1);
  EXPECT_STREQ(out, "yes");
  EXPECT_TRUE(s.positions.empty());
  EXPECT_TRUE(s.talkRecords.empty());
  s.RemoveTag("kept");  // removing is not frozen
  EXPECT_EQ(s.GetTag("kept"), kAbsentTag);
  s.loadPending = 0;
  s.SetTag("new", 5);
  EXPECT_EQ(s.GetTag("new"), 5);
}

TEST(GameState, LongNamesAndValuesAreCut) {
  GameState s;
  const std::string longName(100, 'n');
  s.SetTag(longName.c_str(), 4);
  EXPECT_EQ(std::string(s.tags.front().name), std::string(63, 'n'));
  EXPECT_EQ(s.GetTag(longName.c_str()), 4);
  // The name is cut before it is looked up, so any name with the same first 63 characters finds
  // this tag.
  EXPECT_EQ(s.GetTag(std::string(63, 'N').c_str()), 4);
  s.SetTag((longName + "x").c_str(), 5);  // the same name once cut
  EXPECT_EQ(s.tags.size(), 1u);

  const std::string longValue(300, 'v');
  s.SetState("st", longValue.c_str());
  char out[256];
  s.GetState("st", out);
  EXPECT_EQ(std::string(out), std::string(255, 'v'));
  // The size of the array limits the copy: 8 places hold 7 characters and the terminator.
  char small[8];
  s.GetState("st", small);
  EXPECT_STREQ(small, "vvvvvvv");

  const std::string dialogue(40, 'd');
  s.SetTalkRecord(dialogue.c_str(), 1, 1, 1, 1);
  EXPECT_EQ(std::string(s.talkRecords.front().dialogueName), std::string(31, 'd'));
  EXPECT_EQ(s.GetTalkRecord(dialogue.c_str(), 1, 1, nullptr, nullptr), 1);
}

TEST(GameState, AbsentValueAndSettingItAgain) {
  GameState s;
  // 65535 reads the same as a tag that was never set. Setting 3 afterwards still leaves a single
  // record.
  s.SetTag("x", 65535);
  EXPECT_EQ(s.GetTag("x"), kAbsentTag);
  s.SetTag("x", 3);
  EXPECT_EQ(s.GetTag("x"), 3);
  EXPECT_EQ(s.tags.size(), 1u);
}

TEST(GameState, ResetClearsRecordsButNotThePendingLoad) {
  GameState s;
  const float v[3] = {};
  s.SetTag("a", 1);
  s.SetState("b", "c");
  s.SetPosition("s", "o", v, v);
  s.SetTalkRecord("d", 1, 1, 1, 1);
  // The waiting load is filled by hand to show that Reset leaves both its contents and loadPending
  // as they are.
  s.pendingLoad.items.push_back(SavedItem{"key", 3});
  s.loadPending = 1;
  s.Reset();
  EXPECT_EQ(s.GetTag("a"), kAbsentTag);
  EXPECT_EQ(s.GetState("b"), 0);
  EXPECT_TRUE(s.positions.empty() && s.talkRecords.empty());
  EXPECT_EQ(s.pendingLoad.items.size(), 1u);
  EXPECT_EQ(s.loadPending, 1);
}

TEST(GameState, ResetEmptiesTheInventoryBarAndSwitchesTheGuitarOff) {
  GameState s;
  Inventory bar;
  bar.AddItem("key", 0);
  bar.AddItem("rope", 0);
  bar.Relayout();
  // Reset also reaches beyond the state's own lists, and GuitarState has to return to off from
  // either of these two values.
  for (std::int16_t state : {kGuitarPlaying, kGuitarWon}) {
    GuitarState = state;
    s.Reset();
    EXPECT_TRUE(bar.slots.empty());
    EXPECT_EQ(GuitarState, kGuitarOff) << state;
  }
}
