// The guitar game: notes falling and swaying, their glows on the strings, plucks, misses, the
// amplifier levels up to the win, the frame update and the verb, and a game restored mid-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/main_loop.h"
#include "dialogue/dialogue.h"
#include "minigame_world.h"
#include "minigames/guitar_game.h"
#include "models/model_object.h"
#include "objects2d/object2d.h"
#include "platform/random.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/data_files.h"
#include "support/wave_files.h"
#include "ui/interface.h"

namespace {

// Used to build object names such as notered2. The order differs from the command's numbering
// below: blue is first here but is string 3 there.
constexpr const char* kColours[] = {"blue", "red", "yellow", "teal", "green", "purple"};
// The "string" command's numbers.
constexpr const char* kStringOfNumber[] = {"teal", "red", "purple", "blue", "green", "yellow"};
// A band across the whole width, shared by all six strings. A note's sideways place therefore
// never matters, and only its height decides when it is on its string.
constexpr RECT kStringZone = {0, 300, 800, 320};
constexpr int kNoteHeight = 20;

// Scene with the pictures, strings, glows and amplifiers the game looks up by name. Tests advance
// it with GuitarUpdate in steps of their own choosing and watch the global slots, hit count, level
// and state. The helpers wait for a note to glow before plucking, since a pluck scores only then.
class GuitarGameTest : public MinigameWorld {
 protected:
  void SetUp() override {
    MinigameWorld::SetUp();
    for (const char* colour : kColours) {
      // Three pictures for each of six colours make eighteen, the most notes that can fall at
      // once.
      for (int i = 1; i <= 3; ++i) {
        auto* note = Add<Object2D>(("note" + std::string(colour) + std::to_string(i)).c_str(), true);
        note->width = 30;
        note->height = kNoteHeight;
      }
      auto* string = Add<ModelObject>(("string" + std::string(colour) + "_model.gr2").c_str());
      string->screenRect = kStringZone;
    }
    for (int i = 1; i <= 6; ++i) Add<Object2D>(("noteglow" + std::to_string(i)).c_str(), true);
    for (int level = 0; level <= 10; ++level) {
      char name[16];
      // Two digits, so level 3 is amp03 and level 10 is amp10.
      std::snprintf(name, sizeof name, "amp%02d", level);
      Add<Object2D>(name, true);
    }
    WriteFileBytes("sounds/badnote.wav", WaveBytes(1, 16, 22050, 22050, 8000));
    // The winning game runs this script; its one command shows up as the last event after the
    // fiftieth hit.
    WriteFileBytes("scripts/endgame.txt", "tag ended 1\r\n");
  }
  void TearDown() override {
    // The state is global and would otherwise carry a running game into the next test.
    GuitarState = kGuitarOff;
    MinigameWorld::TearDown();
  }

  SceneObject* Find(const char* name) { return scene_->FindObject(name, 1, 0); }
  // The object must exist, as the result of the search is used without a check.
  bool Shown(const char* name) { return Find(name)->visible != 0; }
  // A slot without a note is free, so this counts the slots in use.
  int NotesFalling() {
    int n = 0;
    for (const NoteSlot& slot : GuitarSlots) n += slot.note != nullptr;
    return n;
  }
  // The command number of a slot's string.
  int StringNumber(const NoteSlot& slot) {
    // Compares the slot's string with the models in the order of the command's numbers; the result
    // can be given straight to the "string" command, which ignores the -1 of a failed search.
    for (int n = 0; n < 6; ++n)
      if (slot.string == scene_->FindModel(("string" + std::string(kStringOfNumber[n])).c_str(), 1)) return n;
    return -1;
  }
  // Frames of 0.05 s until some note glows on its string; that slot.
  NoteSlot* NextGlowingNote() {
    // A note that glows already is returned before any time passes. The limit of 2000 frames is
    // 100 seconds of play; after that the result is null.
    for (int i = 0; i < 2000; ++i) {
      for (NoteSlot& slot : GuitarSlots)
        if (slot.glow) return &slot;
      GuitarUpdate(0.05f);
    }
    return nullptr;
  }
  // Plucks the next note to glow; the generator is seeded with `seed` just before the pluck.
  void Hit(std::uint32_t seed = 1) {
    NoteSlot* slot = NextGlowingNote();
    ASSERT_NE(slot, nullptr);
    // Seeding waits until the note glows, because notes that start in the meantime draw from the
    // same generator.
    SeedRandom(seed);
    GuitarGame("string", StringNumber(*slot));
  }
  void HitTimes(int n) {
    for (int i = 0; i < n; ++i) Hit();
  }
  bool BadNotePlays() { return TheSoundSystem->IsPlaying("badnote") != 0; }
};

TEST_F(GuitarGameTest, NotesFallFasterAndComeSoonerAtHigherLevels) {
  // Each level adds 10 pixels per second to 75 and takes 0.1 s off 1.95 s: level 5 falls at 125
  // every 1.45 s. A new game waits one second for its first note, a loaded one a quarter.
  struct Case {
    std::int16_t level;
    float firstNote, pixelsPerSecond, interval;
  } cases[] = {{0, 1.0f, 75, 1.95f}, {5, 0.25f, 125, 1.45f}, {9, 0.25f, 165, 1.05f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    if (c.level == 0) {
      GuitarGame("start", 0);
    } else {
      TheGameState->SetTag("guitarstatus", static_cast<std::uint16_t>(c.level));
      GuitarGame("load", 0);
    }
    // Five hits make a level, so loading level 5 sets the count to 25.
    EXPECT_EQ(GuitarHits, c.level * 5);
    for (NoteSlot& slot : GuitarSlots)
      if (slot.note) slot.note->visible = 0;
    // Stops 0.02 s before the first note is due; the next update ends 0.02 s after it.
    GuitarUpdate(c.firstNote - 0.02f);
    EXPECT_EQ(NotesFalling(), 0);
    GuitarUpdate(0.04f);
    ASSERT_EQ(NotesFalling(), 1);
    const NoteSlot& first = GuitarSlots[0];
    // Started just above the screen, moved by this frame already.
    EXPECT_NEAR(first.note->position[1], -kNoteHeight + c.pixelsPerSecond * 0.04f, 1e-3);
    EXPECT_GE(first.startX, 190);
    EXPECT_LE(first.startX, 499);
    const float y = first.note->position[1];
    GuitarUpdate(0.2f);
    EXPECT_NEAR(first.note->position[1] - y, c.pixelsPerSecond * 0.2f, 1e-3);
    // The sway is 25 times the sine of the note's age. After frames of 0.04 and 0.2 s the age is
    // 0.24, about 5.9 pixels to the right of the start.
    EXPECT_NEAR(first.note->position[0], first.startX + 25 * std::sin(0.24f), 1e-3);
    // Counted from the frame that started the first note, 0.2 + (interval - 0.24) is still 0.04 s
    // short of the interval; the following 0.08 s goes 0.04 s past it.
    GuitarUpdate(c.interval - 0.24f);
    EXPECT_EQ(NotesFalling(), 1);
    GuitarUpdate(0.08f);
    EXPECT_EQ(NotesFalling(), 2);
  }
}

TEST_F(GuitarGameTest, APluckHitsOnlyANoteOnItsString) {
  GuitarGame("start", 0);
  GuitarUpdate(1.0f);
  ASSERT_EQ(NotesFalling(), 1);
  NoteSlot& slot = GuitarSlots[0];
  SceneObject* note = slot.note;
  const int string = StringNumber(slot);
  ASSERT_GE(string, 0);
  EXPECT_TRUE(note->visible);

  // Above its string: nothing.
  GuitarGame("string", string);
  // The pluck came too early: it must neither take the note nor score, and the note can still be
  // hit later.
  EXPECT_EQ(slot.note, note);
  EXPECT_EQ(slot.glow, nullptr);
  EXPECT_EQ(GuitarHits, 0);

  // On its string a glow follows it; another string's pluck misses it, its own hits it.
  NoteSlot* glowing = NextGlowingNote();
  ASSERT_EQ(glowing, &slot);
  SceneObject* glow = slot.glow;
  EXPECT_STREQ(glow->name, "noteglow1");
  EXPECT_TRUE(glow->visible);
  EXPECT_EQ(glow->position[0], note->position[0]);
  EXPECT_EQ(glow->position[1], note->position[1]);
  // A neighbouring string and numbers just outside 0 to 5 must all leave the glowing note in
  // place.
  GuitarGame("string", (string + 1) % 6);
  GuitarGame("string", 6);
  GuitarGame("string", -1);
  EXPECT_EQ(slot.note, note);
  GuitarGame("string", string);
  // A hit frees the slot and hides both pictures, which makes the note's picture available again.
  EXPECT_EQ(slot.note, nullptr);
  EXPECT_FALSE(note->visible);
  EXPECT_FALSE(glow->visible);
  EXPECT_EQ(GuitarHits, 1);
  EXPECT_TRUE(Pending().empty());  // no level reached, nothing said
  EXPECT_FALSE(BadNotePlays());
}

TEST_F(GuitarGameTest, ANotePassingItsStringUnpluckedIsAMiss) {
  GuitarGame("start", 0);
  GuitarUpdate(1.0f);
  NoteSlot& slot = GuitarSlots[0];
  SceneObject* note = slot.note;
  const int string = StringNumber(slot);
  ASSERT_EQ(NextGlowingNote(), &slot);
  SceneObject* glow = slot.glow;

  // Draws the expected groan, then seeds again so that the miss draws the same number. This is
  // done once the note glows, after the draws that started it.
  SeedRandom(11);
  const int groan = Random() % 3;
  SeedRandom(11);
  while (slot.glow) GuitarUpdate(0.01f);
  EXPECT_FALSE(glow->visible);
  EXPECT_EQ(slot.note, note);  // it goes on falling
  const char* groans[] = {"talka|g", "talka|h", "talka|i"};
  EXPECT_EQ(Pending(), std::vector<std::string>{groans[groan]});
  EXPECT_TRUE(BadNotePlays());

  // The glow has gone, so plucking the right string now is too late and scores nothing.
  GuitarGame("string", string);
  EXPECT_EQ(GuitarHits, 0);
  EXPECT_EQ(slot.note, note);
  // It leaves the screen and its slot.
  while (note->position[1] <= 600) GuitarUpdate(0.1f);
  EXPECT_FALSE(note->visible);
  // Looks for the note itself rather than for an empty slot, since another note may have taken the
  // slot by now.
  EXPECT_TRUE(std::none_of(std::begin(GuitarSlots), std::end(GuitarSlots),
                           [&](const NoteSlot& s) { return s.note == note; }));
}

TEST_F(GuitarGameTest, AMissDuringAConversationOnlySoundsAndWithoutSoundOnlySpeaks) {
  auto* conversation = new Dialogue;
  conversation->active = 1;
  TheInterface->hostedDialogues.push_back(conversation);
  GuitarGame("start", 0);
  GuitarUpdate(1.0f);
  // Two misses in a row, neither of which may queue a groan while the conversation is active.
  for (int miss = 0; miss < 2; ++miss) {
    NoteSlot* slot = NextGlowingNote();
    ASSERT_NE(slot, nullptr);
    while (slot->glow) GuitarUpdate(0.01f);
  }
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(BadNotePlays());

  conversation->active = 0;
  // From here the miss has no sound system to play through, yet its groan must still be queued.
  delete TheSoundSystem;
  NoteSlot* slot = NextGlowingNote();
  ASSERT_NE(slot, nullptr);
  while (slot->glow) GuitarUpdate(0.01f);
  EXPECT_EQ(Pending().size(), 1u);
  new SoundSystem;  // for the teardown
}

TEST_F(GuitarGameTest, EveryFifthHitRaisesTheLevelAndTheFiftiethWins) {
  // Level 8 stands for 40 hits: four more bring no change, the fifth makes 45 and level 9, and
  // five after that reach 50.
  TheGameState->SetTag("guitarstatus", 8);
  GuitarGame("load", 0);
  EXPECT_TRUE(Shown("amp08"));
  HitTimes(4);
  EXPECT_TRUE(Pending().empty());
  SeedRandom(5);
  // Uses the seed that Hit(5) sets right before the pluck, so both draws pick the same one of the
  // five cheers.
  const int cheer = Random() % 5;
  Hit(5);
  EXPECT_FALSE(Shown("amp08"));
  EXPECT_TRUE(Shown("amp09"));
  EXPECT_EQ(GuitarAmp, 9);
  EXPECT_EQ(TheGameState->GetTag("guitarstatus"), 9);
  const char* cheers[] = {"talka|b", "talka|c", "talka|d", "talka|e", "talka|f"};
  EXPECT_EQ(Pending(), std::vector<std::string>{cheers[cheer]});
  ClearPending();

  HitTimes(5);
  EXPECT_EQ(GuitarHits, 50);
  EXPECT_EQ(GuitarState, kGuitarWon);
  EXPECT_FALSE(Shown("amp09"));
  EXPECT_TRUE(Shown("amp10"));
  // The win removes the tag, so there is no level left to resume from.
  EXPECT_EQ(TheGameState->GetTag("guitarstatus"), kAbsentTag);
  EXPECT_EQ(Pending(), (std::vector<std::string>{"talk|j", "tag|ended|1"}));
  ClearPending();

  // No note starts any more; the ones still falling leave without misses, and plucks score nothing.
  for (const NoteSlot& slot : GuitarSlots)
    if (slot.note) GuitarGame("string", StringNumber(slot));
  EXPECT_EQ(GuitarHits, 50);
  // Ten seconds are enough for each note to leave: even at the slowest speed, 75 pixels per
  // second, the 620 pixels from above the screen to its bottom take about 8.3 s.
  for (int i = 0; i < 200; ++i) GuitarUpdate(0.05f);
  EXPECT_EQ(NotesFalling(), 0);
  EXPECT_TRUE(Pending().empty());
  EXPECT_FALSE(BadNotePlays());
  EXPECT_EQ(TheGameState->GetTag("guitarstatus"), kAbsentTag);
}

// Plucks after the win score nothing, so they would never take the glow off a note still on its
// string: the win hides every glow.
TEST_F(GuitarGameTest, TheWinHidesTheGlowsOfNotesStillOnTheirStrings) {
  // Level 9 counts as 45 hits, so after four more the next pluck is the winning one.
  TheGameState->SetTag("guitarstatus", 9);
  GuitarGame("load", 0);
  HitTimes(4);
  NoteSlot* winning = NextGlowingNote();
  ASSERT_NE(winning, nullptr);
  // Starts a second note at once instead of waiting for its time, so that there is one without a
  // glow to work with.
  GuitarSpawnNote();
  NoteSlot* other = nullptr;
  for (NoteSlot& slot : GuitarSlots)
    if (slot.note && !slot.glow) other = &slot;
  ASSERT_NE(other, nullptr);
  // Puts the second note at the height of the winning one but on a different string, so both glow
  // together and the winning pluck cannot take it. Number 0 is teal; in that case red is used
  // instead.
  other->note->position[1] = winning->note->position[1];
  other->string = scene_->FindModel(StringNumber(*winning) == 0 ? "stringred" : "stringteal", 1);
  // A frame of no length moves nothing but still gives the note on its string a glow.
  GuitarUpdate(0);
  ASSERT_NE(other->glow, nullptr);
  GuitarGame("string", StringNumber(*winning));
  ASSERT_EQ(GuitarState, kGuitarWon);
  for (std::int16_t i = 1; i <= 6; ++i) EXPECT_FALSE(scene_->FindObject("noteglow", i, 0)->visible) << i;
  // Later frames must not bring a glow back while the remaining note falls on.
  for (int i = 0; i < 100; ++i) GuitarUpdate(0.05f);
  for (std::int16_t i = 1; i <= 6; ++i) EXPECT_FALSE(scene_->FindObject("noteglow", i, 0)->visible) << i;
}

TEST_F(GuitarGameTest, AGameSavedMidWayResumesAtItsLevel) {
  GuitarGame("start", 0);
  EXPECT_EQ(TheGameState->GetTag("guitarstatus"), 0);
  // Sixteen hits are three levels and one hit. Only the level is saved, so 15 come back and the
  // sixteenth is lost.
  HitTimes(16);
  ASSERT_EQ(GuitarAmp, 3);
  ASSERT_GT(NotesFalling(), 0);
  SaveAndRestore();
  EXPECT_EQ(GuitarState, kGuitarPlaying);
  EXPECT_EQ(GuitarAmp, 3);
  EXPECT_EQ(GuitarHits, 15);
  EXPECT_TRUE(Shown("amp03"));
  // Falling notes are not restored; the first new one comes a quarter of a second later, between
  // the two updates below.
  EXPECT_EQ(NotesFalling(), 0);
  GuitarUpdate(0.24f);
  EXPECT_EQ(NotesFalling(), 0);
  GuitarUpdate(0.02f);
  EXPECT_EQ(NotesFalling(), 1);
}

TEST_F(GuitarGameTest, ADamagedLevelResumesAWinnableGame) {
  // A level of 10 or more would start at or past the win, so it resumes at 9 with 45 hits and five
  // still to make. 40000 does not fit a signed 16-bit level, where it would be -25536, and resumes
  // at 0.
  const struct {
    std::uint16_t tag;
    std::int16_t level;
  } cases[] = {{10, 9}, {40000, 0}, {300, 9}};
  for (const auto& c : cases) {
    TheGameState->SetTag("guitarstatus", c.tag);
    GuitarGame("load", 0);
    EXPECT_EQ(GuitarAmp, c.level) << c.tag;
    EXPECT_EQ(GuitarHits, c.level * 5) << c.tag;
  }
}

TEST_F(GuitarGameTest, NotesStartOnlyFromPicturesNotShowing) {
  GuitarGame("start", 0);
  // Only one red picture is free: every note drawn is that one, whatever colours come up.
  for (const char* colour : kColours)
    for (std::int16_t i = 1; i <= 3; ++i) scene_->FindObject(("note" + std::string(colour)).c_str(), i, 0)->visible = 1;
  SceneObject* red = scene_->FindObject("notered", 2, 0);
  // Hiding the picture is what makes it free to start.
  red->visible = 0;
  GuitarSpawnNote();
  EXPECT_EQ(GuitarSlots[0].note, red);
  // The string follows the colour of the picture that was found.
  EXPECT_EQ(GuitarSlots[0].string, scene_->FindModel("stringred", 1));
  EXPECT_EQ(GuitarSlots[0].scene, scene_);
  // None free: no note and no endless drawing.
  GuitarSpawnNote();
  EXPECT_EQ(NotesFalling(), 1);
  // At most eighteen notes fall at once.
  for (NoteSlot& slot : GuitarSlots) slot = {red, nullptr, nullptr, 0, 0, scene_};
  // A picture is free again, so only the full slots can keep the next note from starting.
  red->visible = 0;
  GuitarSpawnNote();
  EXPECT_FALSE(red->visible);
}

TEST_F(GuitarGameTest, AScenewithoutStringsOrGlowsNeverGlowsNorMisses) {
  // With their names emptied, the strings can no longer be found.
  for (const char* colour : kColours) scene_->FindModel(("string" + std::string(colour)).c_str(), 1)->name[0] = 0;
  GuitarGame("start", 0);
  // Twenty seconds, long enough for notes at the first level to fall through the whole screen.
  for (int i = 0; i < 400; ++i) GuitarUpdate(0.05f);
  EXPECT_TRUE(std::all_of(std::begin(GuitarSlots), std::end(GuitarSlots), [](const NoteSlot& s) { return !s.glow; }));
  EXPECT_TRUE(Pending().empty());
  for (int n = 0; n < 6; ++n) GuitarGame("string", n);
  EXPECT_EQ(GuitarHits, 0);
}

TEST_F(GuitarGameTest, NotesOfASceneThatGoesAwayAreForgotten) {
  GuitarGame("start", 0);
  GuitarUpdate(1.0f);
  ASSERT_EQ(NotesFalling(), 1);
  DeleteAllScenes();
  // The fixture's pointer would otherwise refer to a deleted scene.
  scene_ = nullptr;
  EXPECT_EQ(NotesFalling(), 0);
  for (int i = 0; i < 100; ++i) GuitarUpdate(0.05f);  // nothing left to touch, no scene to start in
  EXPECT_EQ(NotesFalling(), 0);
}

TEST_F(GuitarGameTest, TheVerbStartsAGameTheFrameUpdatesItAndANewGameEndsIt) {
  // The capitals check that the command is recognised whatever its case.
  TheEventQueue->QueueEvents("guitar START", nullptr, 0);
  FrameUpdate(0.01f);
  EXPECT_TRUE(TheEventQueue->pending.empty());
  EXPECT_EQ(GuitarState, kGuitarPlaying);
  EXPECT_EQ(TheGameState->GetTag("guitarstatus"), 0);
  EXPECT_TRUE(TheInterface->IsMinigameActive());
  // One long frame reaches the first note's second, which shows that the frame update drives the
  // game.
  FrameUpdate(1.0f);
  EXPECT_EQ(NotesFalling(), 1);
  // An unknown command comes first and must not block the queue; the reset behind it ends the
  // game.
  TheEventQueue->QueueEvents("guitar what, reset", nullptr, 0);
  for (int i = 0; i < 3; ++i) FrameUpdate(0.01f);
  EXPECT_EQ(GuitarState, kGuitarOff);
  EXPECT_FALSE(TheInterface->IsMinigameActive());
}

}  // namespace
