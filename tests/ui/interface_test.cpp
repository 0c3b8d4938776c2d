// The interface without a device: its text table, the input lock, clicks, fades, letterbox slides,
// hot keys, refusals and the condition keywords it answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/window.h"
#include "objects2d/object2d.h"
#include "scene/location.h"
#include "script/condition.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/data_files.h"
#include "support/event_queue_view.h"
#include "ui/interface.h"
#include "ui_fixture.h"

namespace {

// Feeds the interface mouse, key and time input and reads the outcome from its fields. A typical
// test makes a TempDataDir and then an InterfaceWorld, which sets up the globals TheInterface and
// TheEventQueue; world.Add places clickable targets in the scene. Input goes through the On...
// handlers and time through Update or world.Frame, while scripts run on an event queue whose
// remaining events are read back as "verb|argument" text. The interface and the queue affect each
// other: a locked queue blocks the player, and a finished fade or slide releases the queue waiting
// for it. The text table is read when an Interface is constructed, so its file has to be written
// first.
constexpr RECT kDoorRect = {100, 100, 200, 200};

// Five of the seven lines become entries: a line without "=" still counts, while "ab" is too short
// and ends the reading, so "after" is never stored. Keys are found whatever their case, and a
// value stops at a second "=", so "yes=Da=ignored" gives "Da".
TEST(InterfaceTexts, KeysAndValuesUntilTheFirstShortLine) {
  TempDataDir dir;
  // Both are longer than an entry can hold: the key is cut to 31 characters and the value to 255,
  // which with its terminator exactly fills the 256-byte buffer used below.
  const std::string longKey(40, 'k'), longValue(300, 'v');
  dir.WriteText("elements\\text\\interface.txt",
                "bold=3\nLoading=Loading\nyes=Da=ignored\nnovalue\n" + longKey + "=" + longValue +
                    "\r\nab\nafter=never read\n");
  Interface ui;
  ASSERT_EQ(ui.texts.size(), 5u);
  struct Case {
    std::string key;
    std::string want;
  };
  for (const Case& c : {Case{"LOADING", "Loading"}, Case{"yes", "Da"}, Case{"bold", "3"}, Case{"novalue", ""},
                        Case{longKey.substr(0, 31), std::string(255, 'v')}, Case{"after", "keep"},
                        Case{"missing", "keep"}}) {
    // The preset word shows whether GetText wrote anything: for a key that is not in the table the
    // buffer must keep what it held.
    char out[256] = "keep";
    ui.GetText(c.key.c_str(), out);
    EXPECT_EQ(out, c.want) << c.key;
  }
}

TEST(InterfaceTexts, TheConvertedTwinIsPreferredAndAMissingTableStaysEmpty) {
  {
    // The inner block ends the first folder and its interface before the second folder is made, so
    // the two cases cannot see each other's files.
    TempDataDir dir;
    Interface ui;
    EXPECT_TRUE(ui.texts.empty());
    char out[256] = "";
    ui.GetText("loading", out);
    EXPECT_STREQ(out, "");
  }
  TempDataDir dir;
  dir.WriteText("elements\\text\\interface.txt", "quit=plain\n");
  // Both tables would yield exactly one entry, because the four-character line ends the converted
  // one before "save". Only the text "converted" tells which of the two was read.
  WriteConvertedTextFile("elements/text/interface.dkt", {"quit=converted", "four", "save=unread"});
  Interface ui;
  ASSERT_EQ(ui.texts.size(), 1u);
  char out[256] = "";
  ui.GetText("quit", out);
  EXPECT_STREQ(out, "converted");
}

// Each case switches on one blocking state by itself, so a check dropped from CanInteract fails
// under its own name.
TEST(InputLock, EveryStateThatBlocksThePlayer) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  EXPECT_EQ(ui.CanInteract(), 1);
  struct Case {
    const char* what;
    std::function<void()> set;
  };
  const std::vector<Case> cases = {
      {"fade", [&] { ui.StartFade(kFadeFromBlack, 8, 0.01f); }},
      {"loading", [&] { ui.SetLoadingPercent(0); }},
      {"queue lock", [&] { TheEventQueue->inputLocked = 1; }},
      {"pending message", [&] { ui.message = kMessageLoad; }},
      {"message showing", [&] { ui.messageTimer = 1; }},
      {"letterbox", [&] { ui.SetLetterbox(kLetterboxOn, nullptr); }},
  };
  // The shared reset puts all six states back to idle after every case. The second CanInteract
  // check proves that nothing is left over which could make the next case pass for the wrong
  // reason.
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(ui.CanInteract(), 0) << c.what;
    ui.fadeMode = kFadeNone;
    // Idle is -1, not 0: a percentage of 0 already counts as loading and blocks the player.
    ui.loadingPercent = -1;
    TheEventQueue->inputLocked = 0;
    ui.message = kMessageNone;
    ui.messageTimer = 0;
    ui.letterboxMode = kLetterboxOff;
    EXPECT_EQ(ui.CanInteract(), 1) << c.what;
  }
}

// The message lasts more than 2 seconds and at most 2.5: it is still there after the first Update
// and gone after the second.
TEST(InputLock, AShowingMessageEndsByItselfOrAtTheNextClick) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  // The door lies under every click made below. If a click got past the message, its script would
  // appear in the queue.
  world.Add("door", kDoorRect, "wait 1", "Door");
  ui.message = kMessageQuickSave;
  ui.messageTimer = kMessageSeconds;
  ui.Update(2.0f);
  EXPECT_EQ(ui.message, kMessageQuickSave);
  ui.Update(0.5f);
  EXPECT_EQ(ui.message, kMessageNone);
  EXPECT_EQ(ui.messageTimer, 0.0f);

  // A left or a right click while it shows only dismisses it.
  for (bool left : {true, false}) {
    ui.message = kMessageQuickSave;
    ui.messageTimer = 1;
    if (left)
      ui.OnLeftButtonDown(0, 150, 150);
    else
      ui.OnRightButtonDown(0);
    EXPECT_EQ(ui.message, kMessageNone);
    EXPECT_EQ(ui.messageTimer, 0.0f);
    EXPECT_EQ(world.Pending(), "");
  }
  // A pending message (timer 0) blocks clicks until the loaded game shows it.
  ui.message = kMessageLoad;
  ui.OnLeftButtonDown(0, 150, 150);
  EXPECT_EQ(world.Pending(), "");
  EXPECT_EQ(ui.message, kMessageLoad);
  ui.message = kMessageNone;
  // The same click at the same spot now runs the door's script, which shows that the message alone
  // had held it back.
  ui.OnLeftButtonDown(0, 150, 150);
  EXPECT_EQ(world.Pending(), "wait|1");
}

// A click on an object with a script replaces whatever is queued and makes that object the queue's
// owner, without playing it. An object that has no script plays its animation and leaves the queue
// as it was.
TEST(Clicks, AnObjectWithEventsReplacesTheQueueAndOneWithoutOnlyPlays) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  Target* door = world.Add("door", kDoorRect, "walk 3 4, wait 5,tag opened 1", "Door");
  Target* sign = world.Add("sign", {300, 100, 400, 200}, "", "Sign");
  // An event already waiting lets the test tell a kept queue from a replaced one.
  TheEventQueue->AddEvent("wait", "9");

  ui.OnLeftButtonDown(0, 310, 150);
  EXPECT_EQ(sign->plays, 1);
  EXPECT_EQ(world.Pending(), "wait|9");
  EXPECT_EQ(ui.lastClicked, sign);

  ui.OnLeftButtonDown(0, 150, 150);
  EXPECT_EQ(world.Pending(), "walk|3|4, wait|5, tag|opened|1");
  EXPECT_EQ(TheEventQueue->owner, door);
  EXPECT_EQ(door->plays, 0);
  EXPECT_EQ(ui.objectUnderCursor, door);
  EXPECT_EQ(ui.lastClicked, door);

  // With Ctrl the script runs without its walks.
  ui.lastClicked = nullptr;
  ui.OnLeftButtonDown(kMouseControl, 150, 150);
  EXPECT_EQ(world.Pending(), "wait|5, tag|opened|1");

  // Clicked again while its script runs: the script is not started over (the unlocked queue
  // stands for a walk in progress).
  world.Frame(0.01f);
  ASSERT_EQ(TheEventQueue->busy, 1);
  TheEventQueue->inputLocked = 0;
  // This click is made without Ctrl, so starting the script over would bring "walk|3|4" back to
  // the front of the queue.
  ui.OnLeftButtonDown(0, 150, 150);
  EXPECT_EQ(world.Pending(), "wait|5, tag|opened|1");
  EXPECT_EQ(TheEventQueue->busy, 1);

  // A click on nothing leaves the queue (and the last clicked object) alone.
  ui.OnLeftButtonDown(0, 600, 500);
  EXPECT_EQ(world.Pending(), "wait|5, tag|opened|1");
  EXPECT_EQ(ui.lastClicked, door);
  // A right press forgets the last clicked object.
  ui.OnRightButtonDown(0);
  EXPECT_EQ(ui.lastClicked, nullptr);
}

// The last clicked object is forgotten with its scene: a click on an object of the next scene,
// wherever it lands in memory, runs its own events instead of turning a walk into a run.
TEST(Clicks, TheLastClickedObjectGoesWithItsScene) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  world.Add("door", kDoorRect, "wait 5", "Door");
  ui.OnLeftButtonDown(0, 150, 150);
  world.Frame(0.01f);
  ASSERT_EQ(TheEventQueue->busy, 1);
  TheEventQueue->inputLocked = 0;  // the unlocked queue stands for a walk in progress

  // Deleting the scene has to clear lastClicked as well. If the pointer survived and the gate were
  // allocated at the door's old address, the click on the gate would pass for a repeat and
  // "wait|5" would stay queued.
  delete world.scene;
  world.scene = new Scene;
  TheCurrentScene = world.scene;
  EXPECT_EQ(ui.lastClicked, nullptr);
  // The gate takes the door's rectangle, so the same click point hits it and only the identity of
  // the object differs.
  world.Add("gate", kDoorRect, "wait 2", "Gate");
  ui.OnLeftButtonDown(0, 150, 150);
  EXPECT_EQ(world.Pending(), "wait|2");
}

// Unlike an ordinary object with events, a hot spot both plays and runs its script on the same
// click.
TEST(Clicks, HotSpotsPlayTooAndBlockedClicksDoNothing) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  Target* spot = world.Add("spot", kDoorRect, "wait 1", "", kTagHotspot);
  ui.OnLeftButtonDown(0, 150, 150);
  EXPECT_EQ(spot->plays, 1);
  EXPECT_EQ(world.Pending(), "wait|1");

  // Without the cleared queue and the forgotten spot, the clicks below could be ignored as repeats
  // and the blocking states would go untested.
  TheEventQueue->ClearEvents();
  ui.lastClicked = nullptr;
  // The right button held, the queue locked, a fade: nothing happens.
  ui.OnLeftButtonDown(kMouseRightButton, 150, 150);
  TheEventQueue->inputLocked = 1;
  ui.OnLeftButtonDown(0, 150, 150);
  // The lock is taken off again so that the fade is the only thing left to stop the last click.
  TheEventQueue->inputLocked = 0;
  ui.StartFade(kFadeToBlack, 8, 0.01f);
  ui.OnLeftButtonDown(0, 150, 150);
  EXPECT_EQ(world.Pending(), "");
  EXPECT_EQ(spot->plays, 1);
  EXPECT_EQ(ui.objectUnderCursor, nullptr);
}

// Update moves the cursors and picks the object. The mouse position stays fractional on its way to
// the cursor pictures, and 199.9 still lies inside a rectangle that ends at 200. Once the queue is
// locked, the next Update drops the picked object.
TEST(Hover, TheObjectUnderTheMouseIsPickedOnlyWhileThePlayerMayAct) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  Target* door = world.Add("door", kDoorRect, "wait 1", "Door");
  MouseX = 150.7f;
  MouseY = 199.9f;
  ui.Update(0.01f);
  EXPECT_EQ(ui.objectUnderCursor, door);
  EXPECT_EQ(ui.cursors[0]->position[0], 150.7f);
  EXPECT_EQ(ui.cursors[1]->position[1], 199.9f);
  TheEventQueue->inputLocked = 1;
  ui.Update(0.01f);
  EXPECT_EQ(ui.objectUnderCursor, nullptr);
}

// Frames of the queue and the overlay until the queue is empty; their number.
int FramesUntilEmpty(InterfaceWorld& world, EventQueue& queue, float dt) {
  // The limit of 1000 turns a queue that never empties into a wrong count instead of an endless
  // loop.
  int frames = 0;
  for (; !queue.pending.empty() && frames < 1000; ++frames) {
    // The queue runs before the interface, so an event that the interface completes is already
    // gone when the loop condition is checked in the same round.
    queue.Update(dt);
    if (&queue != TheEventQueue) TheEventQueue->Update(dt);
    TheInterface->Update(dt);
  }
  (void)world;
  return frames;
}

// The fade event stays in the main queue until the last tick. At 0.005 s a frame two frames make
// one tick, hence 64. At 0.02 s a frame still gives only one tick, hence 32 and not 16. Words are
// matched whatever their case.
TEST(FadeVerb, FadesTakeThirtyTwoTicksAndTellTheMainQueue) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  struct Case {
    const char* word;
    float dt;
    std::int16_t mode;
    int frames;  // the spawning frame and one per tick of 0.01 s (at most one a frame)
  };
  for (const Case& c : {Case{"out", 0.01f, kFadeToBlack, 32}, Case{"in", 0.01f, kFadeFromBlack, 32},
                        Case{"OUT", 0.005f, kFadeToBlack, 64}, Case{"IN", 0.02f, kFadeFromBlack, 32},
                        Case{"", 0.01f, kFadeToBlack, 32}}) {
    TheEventQueue->AddEvent("fade", c.word);
    // The first Update only starts the fade, so the alpha is still at its starting end: 0 on the
    // way to black, 255 on the way from it.
    TheEventQueue->Update(c.dt);
    EXPECT_EQ(ui.fadeMode, c.mode) << c.word;
    EXPECT_EQ(ui.fadeAlpha, c.mode == kFadeToBlack ? 0 : 255);
    EXPECT_EQ(ui.CanInteract(), 0);
    EXPECT_EQ(FramesUntilEmpty(world, *TheEventQueue, c.dt), c.frames) << c.word;
    if (c.mode == kFadeToBlack) {
      // Black it stays, and the player waits, until a fade from black.
      EXPECT_EQ(ui.fadeMode, kFadeToBlack);
      EXPECT_EQ(ui.fadeAlpha, 255);
      world.Frame(c.dt);
      EXPECT_EQ(ui.CanInteract(), 0);
    } else {
      EXPECT_EQ(ui.fadeMode, kFadeNone);
      EXPECT_EQ(ui.fadeAlpha, 0);
      EXPECT_EQ(ui.CanInteract(), 1);
    }
  }
}

// Only the main queue waits for a fade. On another queue the event completes at once while the
// fade itself still starts, and with no interface there is nothing to wait for.
TEST(FadeVerb, OtherQueuesAndAMissingInterfaceDoNotWait) {
  TempDataDir dir;
  {
    // This world has to be gone before the one without an interface is made, because both set the
    // same globals.
    InterfaceWorld world;
    EventQueue other;
    other.AddEvent("fade", "in");
    other.Update(0.01f);
    EXPECT_TRUE(other.pending.empty());
    EXPECT_EQ(TheInterface->fadeMode, kFadeFromBlack);
  }
  InterfaceWorld world(false);
  TheEventQueue->AddEvent("fade", "out");
  TheEventQueue->Update(0.01f);
  EXPECT_TRUE(TheEventQueue->pending.empty());
}

// The bars grow by 25 in each 0.1 s and stop at 70, so the third step would reach 75 and is cut.
// The event stays in the queue that started the slide until the bars have arrived.
TEST(LetterboxVerb, BarsSlideInAndOutAndTellTheirOwnQueue) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  EventQueue scenes;  // a queue of its own, as a conversation's
  scenes.AddEvent("letterbox", "start");
  scenes.Update(0);
  EXPECT_EQ(ui.letterboxMode, kLetterboxSlidingIn);
  EXPECT_EQ(ui.CanInteract(), 0);
  std::vector<float> heights;
  // The queue itself is not updated in this loop: it is the interface's Update that completes the
  // event when the slide ends.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(scenes.pending.size(), 1u);
    ui.Update(0.1f);
    heights.push_back(ui.letterboxHeight);
  }
  EXPECT_EQ(heights, (std::vector<float>{25, 50, 70}));
  EXPECT_EQ(ui.letterboxMode, kLetterboxOn);
  EXPECT_TRUE(scenes.pending.empty());

  scenes.AddEvent("letterbox", "END");
  scenes.Update(0);
  EXPECT_EQ(ui.letterboxMode, kLetterboxSlidingOut);
  for (int frame = 0; frame < 3; ++frame) ui.Update(0.1f);
  EXPECT_EQ(ui.letterboxHeight, 0.0f);
  EXPECT_EQ(ui.letterboxMode, kLetterboxOff);
  EXPECT_TRUE(scenes.pending.empty());
  EXPECT_EQ(ui.CanInteract(), 1);

  // "end" with the bars already off completes on the first update.
  scenes.AddEvent("letterbox", "end");
  scenes.Update(0);
  ui.Update(0.001f);
  EXPECT_TRUE(scenes.pending.empty());
  EXPECT_EQ(ui.letterboxMode, kLetterboxOff);
}

// A conversation line's queue that starts the bars and goes with its location within the slide.
TEST(LetterboxVerb, AQueueDeletedMidSlideIsForgottenAndTheBarsStillSlideIn) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  auto* line = new EventQueue;
  line->AddEvent("letterbox", "start");
  line->Update(0);
  ui.Update(0.1f);
  ASSERT_EQ(ui.letterboxMode, kLetterboxSlidingIn);
  delete line;
  EXPECT_EQ(ui.letterboxQueue, nullptr);
  // One step has already brought the bars to 25. Two more reach 70, and the third checks that they
  // stay there.
  for (int frame = 0; frame < 3; ++frame) ui.Update(0.1f);
  EXPECT_EQ(ui.letterboxMode, kLetterboxOn);
  EXPECT_EQ(ui.letterboxHeight, 70.0f);
}

// Only the mode is switched here, with no slide to wait for. Turning the bars off leaves the
// height at 70, and an unknown word such as "sideways" acts like "on".
TEST(LetterboxVerb, OnOffAndOtherWordsCompleteAtOnce) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  struct Case {
    const char* word;
    std::int16_t mode;
    float height;
  };
  for (const Case& c : {Case{"on", kLetterboxOn, 70}, Case{"sideways", kLetterboxOn, 70}, Case{"OFF", kLetterboxOff, 70},
                        Case{"", kLetterboxOff, 70}}) {
    TheEventQueue->AddEvent("letterbox", c.word);
    TheEventQueue->Update(0);
    EXPECT_TRUE(TheEventQueue->pending.empty()) << c.word;
    EXPECT_EQ(ui.letterboxMode, c.mode) << c.word;
    EXPECT_EQ(ui.letterboxHeight, c.height) << c.word;
  }
}

TEST(HotKeys, TheHintKeyShowsHintObjectsWhileHeld) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  Target* hint = world.Add("hint", kDoorRect, "", "");
  std::strcpy(hint->visibilityCondition, "help");
  // The condition is written into the object after it was added, so its visibility is set by hand
  // to match a key that is not held.
  hint->visible = 0;
  struct Case {
    std::uint32_t key;
    std::int16_t chapter;
    bool shows;
  };
  // H and F1 both work, but not in chapter 0. The flag, the object's visibility and the "help"
  // condition have to agree in each case.
  for (const Case& c : {Case{'H', 1, true}, Case{kKeyF1, 3, true}, Case{'H', 0, false}}) {
    TheCurrentChapter = c.chapter;
    ui.OnKeyDown(c.key, 0);
    EXPECT_EQ(ui.hintKeyHeld, c.shows ? 1 : 0);
    EXPECT_EQ(hint->visible, c.shows ? 1u : 0u);
    EXPECT_EQ(EvalCondition("help"), c.shows ? 1 : 0);
    // Letting go of some other key must not end the hint while the hint key is still down.
    ui.OnKeyUp('X');
    EXPECT_EQ(hint->visible, c.shows ? 1u : 0u);
    ui.OnKeyUp(c.key);
    EXPECT_EQ(ui.hintKeyHeld, 0);
    EXPECT_EQ(hint->visible, 0u);
  }
  // Not while the player may not act; the release comes through all the same.
  TheCurrentChapter = 1;
  TheEventQueue->inputLocked = 1;
  ui.OnKeyDown('H', 0);
  EXPECT_EQ(ui.hintKeyHeld, 0);
  TheEventQueue->inputLocked = 0;
  ui.OnKeyDown('H', 0);
  // The lock comes between press and release here. If the release were ignored like a press, the
  // hint objects would stay visible after the key is up.
  TheEventQueue->inputLocked = 1;
  ui.OnKeyUp('H');
  EXPECT_EQ(hint->visible, 0u);
  // The chapter is a global that outlives the test, so it is put back for the tests that follow.
  TheCurrentChapter = 0;
}

TEST(HotKeys, AFreshKeyEndsAWaitAndARepeatedOneDoesNot) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  TheEventQueue->AddEvent("wait", "5");
  TheEventQueue->Update(0.01f);
  ASSERT_EQ(TheEventQueue->busy, 1);
  // Bit 30 of the key message's flags is set when the key was already down, which marks an
  // automatic repeat. It has to be tried first, because the fresh press below shortens the timer
  // for good.
  ui.OnKeyDown('X', 1u << 30);
  EXPECT_FLOAT_EQ(TheEventQueue->timer, 5.0f);
  // The wait is not removed but cut to 0.001 s, so it ends through the queue's normal update.
  ui.OnKeyDown('X', 0);
  EXPECT_FLOAT_EQ(TheEventQueue->timer, 0.001f);
  // The middle button is Escape here, which is a key press too.
  TheEventQueue->timer = 5;
  ui.OnMiddleButtonDown();
  EXPECT_FLOAT_EQ(TheEventQueue->timer, 0.001f);
}

// PlayRefusal looks for the item's own rule for the failed verb, whatever the case of the verb,
// and otherwise picks a generic line. Either way it replaces the queued events, here the "wait 9";
// for the item's own rule the test also checks that the queue is locked and has no owner.
TEST(Refusals, TheItemsOwnRefusalOrAGenericLineLocksTheQueue) {
  TempDataDir dir;
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  Target item("items\\key", {}, "", "Key");
  auto rule = std::make_unique<ObjectEventRule>();
  std::strcpy(rule->condition, "use wrong");
  std::strcpy(rule->events, "talk z keyline, wait 1");
  item.eventRules.push_back(std::move(rule));
  TheEventQueue->AddEvent("wait", "9");
  ui.PlayRefusal("USE", &item);
  EXPECT_EQ(world.Pending(), "talk|z|keyline, wait|1");
  EXPECT_EQ(TheEventQueue->inputLocked, 1);
  EXPECT_EQ(TheEventQueue->owner, nullptr);

  // An item without a refusal of its own gets a generic line of the speaking character.
  Target plain("items\\rope", {}, "", "Rope");
  struct Case {
    const char* verb;
    const char* player;  // none: no player in the scene
    std::int16_t chapter;
    const char* who;
  };
  // The speaker is found in the player's name whatever its folder, case or ending. The chapter
  // decides only when there is no player: in chapter 2 "hero" speaks as "dk", but an empty scene
  // gives "zebuloth".
  for (const Case& c : {Case{"use", "chars\\Gorvin_a", 1, "gorvin"}, Case{"combine", "chars\\ORLISA", 1, "orlisa"},
                        Case{"use", "zebuloth2", 1, "zebuloth"}, Case{"use", "chars\\hero", 2, "dk"},
                        Case{"use", nullptr, 2, "zebuloth"}, Case{"combine", nullptr, 4, "orlisa"},
                        Case{"use", nullptr, 3, "dk"}}) {
    TheCurrentChapter = c.chapter;
    Target* player = nullptr;
    if (c.player) {
      player = world.Add(c.player, {}, "", "", kTagPlayer);
      player->isDefaultPlayer = 1;
    }
    // The line is picked from seven letters, a to g for "use" and h to n for "combine", so one
    // round proves little; twenty make a letter outside the range likely to show.
    for (int round = 0; round < 20; ++round) {
      ui.PlayRefusal(c.verb, &plain);
      const std::vector<std::string> events = PendingEvents(*TheEventQueue);
      ASSERT_EQ(events.size(), 1u);
      const std::string& e = events.front();
      // The length is asserted before e[5] is read. "talk|" takes the first five characters, the
      // letter is at index 5 and the rest starts at 6.
      ASSERT_EQ(e.size(), std::string("talk|x|gamegen").size() + std::strlen(c.who)) << e;
      EXPECT_EQ(e.substr(0, 5), "talk|");
      const char first = std::strcmp(c.verb, "use") == 0 ? 'a' : 'h';
      EXPECT_GE(e[5], first) << e;
      EXPECT_LE(e[5], first + 6) << e;
      EXPECT_EQ(e.substr(6), std::string("|gamegen") + c.who);
    }
    // The player object stays in the scene, so its mark is removed; otherwise the next case would
    // still find it.
    if (player) player->isDefaultPlayer = 0;
  }
  TheCurrentChapter = 0;
}

// "use" matches a part of the name of the item being tried, in any case, and is false while no
// item is in use.
TEST(ConditionKeywords, UseSeesTheItemBeingTried) {
  TempDataDir dir;
  InterfaceWorld world;
  Target model("items\\rusty_key", {}, "", "");
  EXPECT_EQ(EvalCondition("use key"), 0);
  TheInterface->itemInUse = &model;
  EXPECT_EQ(EvalCondition("use KEY"), 1);
  EXPECT_EQ(EvalCondition("use rope"), 0);
  // The model is destroyed before the world, being declared after it, so the interface must not
  // keep pointing at it.
  TheInterface->itemInUse = nullptr;
}

TEST(Minigames, TheGuitarTagCountsAsAMinigame) {
  TempDataDir dir;
  InterfaceWorld world;
  EXPECT_EQ(TheInterface->IsMinigameActive(), 0);
  GameState state;
  EXPECT_EQ(TheInterface->IsMinigameActive(), 0);
  // The value 0 is enough: it is the presence of the tag that counts, not what it holds.
  state.SetTag("guitarstatus", 0);
  EXPECT_EQ(TheInterface->IsMinigameActive(), 1);
}

// One of the three scenes loads per frame and the percentage is cut to a whole number, so 1 of 3
// gives 33 and 2 of 3 gives 66. The event stays queued throughout, and the limit of six frames
// only keeps a stuck load from looping.
TEST(LoadingPercent, ShownWhileALocationLoadsAndHiddenWhenItIsEntered) {
  TempDataDir dir;
  for (const char* scene : {"scenes\\a.dk4", "scenes\\b.dk4", "scenes\\c.dk4"}) {
    SceneFileWriter w(dir.Prepare(scene));
    w.Name(scene).Done();
  }
  WriteLocationFile(dir.Prepare("scenes\\three.loc"), {{0, "scenes\\a.dk4"}, {0, "scenes\\b.dk4"}, {1, "scenes\\c.dk4"}});
  InterfaceWorld world;
  Interface& ui = *TheInterface;
  ui.locationShown = 0;  // the first location after start-up
  TheCurrentScene = nullptr;
  std::vector<int> seen;
  TheEventQueue->AddEvent("location", "three");
  for (int frame = 0; frame < 6 && !TheEventQueue->pending.empty(); ++frame) {
    world.Frame(0.01f);
    seen.push_back(ui.loadingPercent);
  }
  // The loader's follow-up hides the percentage again.
  EXPECT_EQ(seen, (std::vector<int>{0, 33, 66, 100, -1}));
  EXPECT_EQ(ui.locationShown, 1);
  EXPECT_EQ(ui.fadeMode, kFadeNone);  // the location loaded without its loading screen: no fade
  // The loaded scenes are held globally and not by the test's world, so they are deleted before it
  // goes.
  DeleteAllScenes();
}

}  // namespace
