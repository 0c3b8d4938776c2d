// The pause menu without a device: the list file, the slide of the panel, the prompts and what
// accepting them does, and the keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/window.h"
#include "host/win32/window.h"
#include "menus/pause_menu.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/data_files.h"
#include "support/event_queue_view.h"
#include "support/scene_files.h"
#include "support/sound_loopback.h"
#include "support/user_folders.h"
#include "support/wave_files.h"
#include "platform/sound_system.h"
#include "ui/interface.h"
#include "scene/location.h"
#include "scene/scene.h"

namespace {

// Bit 30 of the data word of a key-down message is set when the key was already down, so a press
// carrying it is an auto-repeat rather than a new press.
constexpr std::uint32_t kRepeat = 1u << 30;
// The menu receives Windows virtual-key codes. Enter, 13, accepts a prompt or activates the
// hovered item.
constexpr std::uint32_t kKeyEnter = 13;

// The main queue, the interface and an empty current scene.
struct MenuWorld {
  // The interface is not kept here: the destructor finds it again through TheInterface, which its
  // constructor has to set. The queue exists before the interface and the scene pointer is set
  // last.
  MenuWorld() {
    TheEventQueue = new EventQueue;
    new Interface;
    TheCurrentScene = &scene;
  }
  // Tears down in the reverse order of need: the interface goes while the queue still exists, and
  // the scene pointer is cleared before the scene member itself is destroyed, which happens after
  // this body.
  ~MenuWorld() {
    delete TheInterface;
    TheCurrentScene = nullptr;
    delete TheEventQueue;
    TheEventQueue = nullptr;
  }
  // Updates the queue first, so an event started in this step already affects the interface update
  // of the same step.
  void Frame(float dt) {
    TheEventQueue->Update(dt);
    TheInterface->Update(dt);
  }
  Scene scene;
};

// Copies only the first itemCount entries, so the comparisons below check the number of labels as
// well as their text.
std::vector<std::string> Items(const PauseMenu& menu) {
  std::vector<std::string> out;
  for (int i = 0; i < menu.itemCount; ++i) out.emplace_back(menu.items[i]);
  return out;
}

TEST(PauseMenuList, LabelsUntilAShortLineOrTen) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> want;
  };
  // Twelve labels are written but only the first ten are expected, because the list has room for
  // ten and the surplus lines are dropped.
  std::string twelve;
  std::vector<std::string> ten;
  for (int i = 1; i <= 12; ++i) {
    twelve += "Item " + std::to_string(i) + "\n";
    if (i <= 10) ten.push_back("Item " + std::to_string(i));
  }
  // The length that ends the list includes the newline. "Go" with its newline is 3 characters and
  // stops the reading, so Options after it is lost; "Quit" with its newline is 5 and is kept.
  const std::vector<Case> cases = {
      {"twelve lines", twelve, ten},
      {"a blank line", "Resume\n\nOptions\n", {"Resume"}},
      {"a line Go", "Resume\nGo\nOptions\n", {"Resume"}},
      {"four letters with their newline", "Resume\nQuit\n", {"Resume", "Quit"}},
      {"no newline at the end", "Resume\nOptions", {"Resume", "Options"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own data folder. The file must be written before the menu is constructed,
    // because the constructor is what reads the list.
    TempDataDir dir;
    dir.WriteText("elements\\text\\pausemenu.txt", c.file);
    PauseMenu menu;
    EXPECT_EQ(Items(menu), c.want) << c.what;
  }
  // With no list file the constructor still succeeds and registers the menu in ThePauseMenu. It
  // just has no items, and no panel picture either.
  TempDataDir dir;
  PauseMenu menu;
  EXPECT_EQ(menu.itemCount, 0);
  EXPECT_EQ(menu.panel, nullptr);
  EXPECT_EQ(ThePauseMenu, &menu);
}

TEST(PauseMenuList, TheConvertedTwinHasNoNewlinesSoFourLettersCount) {
  TempDataDir dir;
  // Here "Quit" is exactly 4 characters and still counts, while "Go" is 2 and ends the list, so
  // "Never" is not reached. Together with the plain file this puts the limit between 3 and 4.
  WriteConvertedTextFile("elements/text/pausemenu.dkt", {"Resume", "Quit", "Go", "Never"});
  PauseMenu menu;
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"Resume", "Quit"}));
}

// A complete menu on real game objects in a temporary data folder. The tests drive it through its
// handlers and read the outcome from its fields and from the events still waiting in the queue,
// most of which are not run.
class PauseMenuFlow : public ::testing::Test {
 protected:
  // The order matters: the text files first, because the constructors read them, then the queue,
  // interface and scene, then the game state, and the menu last.
  void SetUp() override {
    dir.WriteText("elements\\text\\pausemenu.txt", "Resume\nOptions\nSave\nLoad\nQuit\n");
    dir.WriteText("elements\\text\\interface.txt",
                  "yes=Da\nno=Net\nok=Ok\ncancel=Otmena\nquit=Quit now?\ncode=Code?\npassword=Accepted\n"
                  "invalid=Wrong code\n");
    // The script of a new game. Its one line comes back as the event "tag|started|1" wherever a
    // test starts a game.
    dir.WriteText("scripts\\chap1start.txt", "tag started 1\n");
    // Opening the menu writes a save into this folder, so it has to exist before the first Open.
    std::filesystem::create_directories(dir.path() / "saved");
    world = std::make_unique<MenuWorld>();
    new GameState;
    menu = new PauseMenu;
  }
  // Reverse of SetUp. The menu goes first, while the game state, interface and queue it works with
  // are still alive.
  void TearDown() override {
    delete menu;
    delete TheGameState;
    world.reset();
  }
  // Frames of dt until the slide ends; the number of frames it took.
  int SlideToTheEnd(float dt) {
    int frames = 0;
    // The cap turns a slide that does not end into a failed check instead of a hanging test. With
    // no slide running the loop is skipped and the result is 0.
    while (menu->slidePhase != 0 && frames < 10000) {
      menu->Update(dt);
      ++frames;
    }
    return frames;
  }
  // The default data of 0 has the repeat bit clear, so it stands for a fresh press.
  void Key(std::uint32_t key, std::uint32_t data = 0) { menu->OnKeyDown(key, data); }
  std::vector<std::string> Events() const { return PendingEvents(*TheEventQueue); }

  ScopedUserFolders folders;
  TempDataDir dir;
  std::unique_ptr<MenuWorld> world;
  // A plain pointer, since the menu must be deleted at a set point in TearDown, ahead of the game
  // state.
  PauseMenu* menu = nullptr;
};

TEST_F(PauseMenuFlow, TheListSlidesInAndOutAtSevenHundredPixelsASecond) {
  EXPECT_FALSE(PauseMenuActive());
  // Opening starts phase 1, the slide in. The offset is the distance still to go and counts down
  // from 454 to 0.
  menu->Open();
  EXPECT_TRUE(PauseMenuActive());
  EXPECT_EQ(menu->slidePhase, 1);
  EXPECT_EQ(menu->slideOffset, 454);
  // Fractions of a pixel are carried: 0.7 pixels moves nothing, the next 0.7 one whole pixel.
  menu->Update(0.001f);
  EXPECT_EQ(menu->slideOffset, 454);
  // 0.7 + 0.7 = 1.4 pixels: one whole pixel is taken off the offset and 0.4 stays in the remainder
  // for the next frame.
  menu->Update(0.001f);
  EXPECT_EQ(menu->slideOffset, 453);
  EXPECT_NEAR(menu->slideRemainder, 0.4f, 1e-4);
  // 0.1 s is 70 pixels, and 70.4 with the remainder. 453 - 70 = 383.
  menu->Update(0.1f);
  EXPECT_EQ(menu->slideOffset, 383);
  // Keys and presses are ignored while sliding.
  Key(kKeyEscape);
  // An accepted press would have stored its position, here x = 0, so the -1 below proves that this
  // one was dropped.
  menu->OnMouseDown(0, 0);
  EXPECT_EQ(menu->slidePhase, 1);
  EXPECT_EQ(menu->lastClickX, -1);
  // 383 pixels at 10 ms a frame (7 pixels): 55 frames to reach 0 or below.
  EXPECT_EQ(SlideToTheEnd(0.01f), 55);
  // 55 frames of 7 pixels make 385, more than the 383 that were left. The overshoot is cut off, so
  // the offset rests at exactly 0.
  EXPECT_EQ(menu->slideOffset, 0);
  EXPECT_TRUE(menu->listOpen);

  Key(kKeyEscape);
  // Phase 2 slides out and the offset counts up from 0: after half a second it is 350. The menu
  // remains active until the slide has ended.
  EXPECT_EQ(menu->slidePhase, 2);
  menu->Update(0.5f);
  EXPECT_EQ(menu->slideOffset, 350);
  EXPECT_TRUE(PauseMenuActive());
  // Another 350 pixels would reach 700, beyond 454. That ends the slide, sets the offset back to 0
  // and closes the list.
  menu->Update(0.5f);
  EXPECT_EQ(menu->slidePhase, 0);
  EXPECT_EQ(menu->slideOffset, 0);
  EXPECT_FALSE(menu->listOpen);
  EXPECT_FALSE(PauseMenuActive());
}

TEST_F(PauseMenuFlow, OneLongFrameEndsASlide) {
  // The shortest frame moves about 454.7 pixels, just past the end; the longest asks for 700
  // million. Both must land on the same resting state, in either direction.
  for (float dt : {454.0f / 700.0f + 0.001f, 5.0f, 1.0e6f}) {
    menu->Open();
    menu->Update(dt);
    EXPECT_EQ(menu->slidePhase, 0) << dt;
    EXPECT_EQ(menu->slideOffset, 0) << dt;
    menu->Close();
    menu->Update(dt);
    EXPECT_EQ(menu->slidePhase, 0) << dt;
    EXPECT_FALSE(PauseMenuActive()) << dt;
  }
}

TEST_F(PauseMenuFlow, EscapePAndTheMiddleButtonCloseTheList) {
  // The middle button arrives through the window procedure as Escape.
  struct Case {
    const char* what;
    UINT message;
    WPARAM key;
    LPARAM data;
    bool closes;
  };
  // A key repeat is told from a press by its data alone: the held Escape differs from the first
  // case only in bit 30 and must leave the list open.
  for (const Case& c : {Case{"Escape", WM_KEYDOWN, kKeyEscape, 0, true}, Case{"P", WM_KEYDOWN, 'P', 0, true},
                        Case{"middle button", WM_MBUTTONDOWN, 0, 0, true},
                        Case{"held Escape", WM_KEYDOWN, kKeyEscape, static_cast<LPARAM>(kRepeat), false},
                        Case{"other key", WM_KEYDOWN, 'Q', 0, false}}) {
    menu->Open();
    SlideToTheEnd(1);
    WindowProc(nullptr, c.message, c.key, c.data);
    EXPECT_EQ(menu->slidePhase, c.closes ? 2 : 0) << c.what;
    // Needed for the cases that left the list open, so that each pass of the loop starts from a
    // closed menu.
    menu->Close();
    SlideToTheEnd(1);
  }
}

TEST_F(PauseMenuFlow, QuittingFromTheTitleEndsTheLoop) {
  // This event is gone from the list checked below: accepting the quit prompt empties the queue
  // before adding its own two events.
  TheEventQueue->AddEvent("wait", "5");
  Key(kKeyEscape);  // not active: nothing
  EXPECT_EQ(menu->promptType, kPromptNone);
  // The first argument is a key into interface.txt, the second the id that decides what accepting
  // does. Id 0 leaves the program.
  menu->ShowYesNoPrompt("quit", 0);
  EXPECT_TRUE(PauseMenuActive());
  EXPECT_STREQ(menu->promptText, "Quit now?");
  EXPECT_STREQ(menu->firstButtonText, "Da");
  EXPECT_STREQ(menu->secondButtonText, "Net");
  Key(kKeyEnter);
  EXPECT_EQ(Events(), (std::vector<std::string>{"fade|out", "quit"}));
  EXPECT_FALSE(PauseMenuActive());
  // Now the queued events really run. At 0.05 s a frame the loop allows 5 seconds for the fade and
  // the quit event that clears IsRunning.
  IsRunning = 1;
  for (int i = 0; i < 100 && IsRunning; ++i) world->Frame(0.05f);
  EXPECT_EQ(IsRunning, 0);
}

TEST_F(PauseMenuFlow, QuitFromTheListReturnsToTheTitle) {
  TheGameState->SetTag("chapter", 2);
  TheInterface->locationShown = 1;
  menu->Open();
  SlideToTheEnd(0.05f);
  // The hovered item is what Enter activates. It is set by hand with no Update in between, because
  // Update works it out again from the mouse position.
  menu->hover = 4;
  Key(kKeyEnter);
  EXPECT_EQ(menu->promptType, kPromptYesNo);
  EXPECT_EQ(menu->promptId, 1);
  // Escape closes the prompt only; the list stays.
  Key(kKeyEscape);
  EXPECT_EQ(menu->promptType, kPromptNone);
  EXPECT_EQ(menu->slidePhase, 0);
  EXPECT_TRUE(PauseMenuActive());
  menu->ActivateItem(4);
  // Id 1 drops the game in progress at once: the chapter tag is gone before any queued event has
  // run, and the list begins to slide out.
  menu->OnPromptAccepted();
  EXPECT_EQ(Events(), (std::vector<std::string>{"fade|out", "location|menus", "fade|in"}));
  EXPECT_EQ(TheGameState->GetTag("chapter"), kAbsentTag);
  EXPECT_EQ(TheInterface->locationShown, 0);
  EXPECT_EQ(menu->slidePhase, 2);
  SlideToTheEnd(0.05f);
  EXPECT_FALSE(PauseMenuActive());
}

TEST_F(PauseMenuFlow, PromptsActByTheirIds) {
  struct Case {
    MenuPromptId id;
    std::vector<std::string> events;
  };
  // The id alone selects the action, so an Ok prompt can stand in for other kinds. Id 7 queues the
  // start script from SetUp, and an id without an action just closes the prompt.
  for (const Case& c : {Case{4, {"tag|qcipnloipo", "update"}}, Case{6, {"tag|duveruri", "update"}},
                        Case{7, {"reset", "tag|started|1"}}, Case{99, {}}}) {
    TheEventQueue->ClearEvents();
    // These ids append to the queue, unlike the two quit prompts, so the wait must still be at its
    // head afterwards.
    TheEventQueue->AddEvent("wait", "1");
    menu->ShowOkPrompt("ok", c.id);
    menu->OnPromptAccepted();
    std::vector<std::string> want = {"wait|1"};
    want.insert(want.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(Events(), want) << c.id;
    EXPECT_FALSE(PauseMenuActive()) << c.id;
  }
}

TEST_F(PauseMenuFlow, TheCodePromptTakesTypedWordsIgnoringCase) {
  // Capital letters, digits and the space have the same value as their virtual-key codes, so the
  // characters can be passed as keys. Small letters could not.
  auto type = [&](const char* word) {
    for (const char* p = word; *p; ++p) Key(static_cast<std::uint32_t>(*p));
  };
  menu->ShowTextEntryPrompt("code", 3);
  EXPECT_EQ(menu->promptType, kPromptTextEntry);
  type("ZEBULOTX");
  Key(8);  // backspace
  type("H");
  EXPECT_STREQ(menu->editLine, "ZEBULOTH");
  Key(kKeyEnter);
  // A known word does not act yet. It replaces the text prompt with an Ok prompt whose id carries
  // the action, and the events are queued when that one is accepted.
  EXPECT_EQ(menu->promptType, kPromptOk);
  EXPECT_EQ(menu->promptId, 4);
  EXPECT_STREQ(menu->promptText, "Accepted");
  EXPECT_TRUE(Events().empty());
  Key(kKeyEnter);
  EXPECT_EQ(Events(), (std::vector<std::string>{"tag|qcipnloipo", "update"}));
  EXPECT_FALSE(PauseMenuActive());

  menu->ShowTextEntryPrompt("code", 3);
  type("WRONG 1");
  Key(kKeyEnter);
  // A wrong word keeps the prompt open under a new text and empties the line, so the next word can
  // be typed without opening it again.
  EXPECT_EQ(menu->promptType, kPromptTextEntry);
  EXPECT_STREQ(menu->promptText, "Wrong code");
  EXPECT_STREQ(menu->editLine, "");
  type("DUVERURI");
  Key(kKeyEnter);
  EXPECT_EQ(menu->promptId, 6);
}

TEST_F(PauseMenuFlow, TypingStopsAtThirtyOneCharactersAndIgnoresRepeatsAndOtherKeys) {
  menu->ShowTextEntryPrompt("code", 3);
  Key('A');
  Key('A', kRepeat);
  Key(0xBA);  // a punctuation key
  Key(96);    // the keypad's 0
  Key(' ');
  Key('7');
  EXPECT_STREQ(menu->editLine, "A 7");
  // Three characters are already there, so 28 of the 40 are taken and the other 12 are dropped at
  // the limit of 31.
  for (int i = 0; i < 40; ++i) Key('B');
  EXPECT_EQ(std::strlen(menu->editLine), 31u);
  Key(46);  // delete
  EXPECT_EQ(std::strlen(menu->editLine), 30u);
  // Ten more backspaces than characters: on an empty line the key must do nothing.
  for (int i = 0; i < 40; ++i) Key(8);
  EXPECT_STREQ(menu->editLine, "");
}

TEST_F(PauseMenuFlow, ThePromptVerbAndTheHotKeysOpenTheMenu) {
  TheEventQueue->AddEvent("yesno", "quit", "7");
  // Runs the event at the head of the queue directly, without waiting for an Update.
  TheEventQueue->SpawnNextEvent();
  EXPECT_EQ(menu->promptType, kPromptYesNo);
  EXPECT_EQ(menu->promptId, 7);
  menu->ClosePrompt();
  EXPECT_FALSE(PauseMenuActive());

  struct Case {
    const char* what;
    std::int16_t chapter;
    std::uint32_t key;
    std::int16_t promptType;
    std::int32_t listOpen;
  };
  for (const Case& c : {Case{"Escape on the title", 0, kKeyEscape, kPromptYesNo, 0},
                        Case{"Escape in play", 1, kKeyEscape, kPromptNone, 1},
                        Case{"P in play", 2, 'P', kPromptNone, 1}, Case{"P on the title", 0, 'P', kPromptNone, 0},
                        Case{"F12", 1, kKeyF12, kPromptTextEntry, 0}}) {
    // Chapter 0 stands for the title. There Escape asks about quitting instead of opening the
    // list, and P does nothing.
    TheCurrentChapter = c.chapter;
    WindowProc(nullptr, WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(menu->promptType, c.promptType) << c.what;
    EXPECT_EQ(menu->listOpen, c.listOpen) << c.what;
    EXPECT_EQ(PauseMenuActive(), c.promptType != kPromptNone || c.listOpen) << c.what;
    menu->ClosePrompt();
    menu->Close();
    SlideToTheEnd(1);
  }
  // The chapter is a global that TearDown leaves alone, so a value left here would leak into later
  // tests.
  TheCurrentChapter = 0;
}

TEST_F(PauseMenuFlow, DoubleClicksCountFromTheFirstPress) {
  menu->ShowYesNoPrompt("quit", 99);
  // Mouse positions arrive as in a Windows message: x in the low 16 bits, y in the high 16, here
  // (5, 7).
  const std::uint32_t point = 5 | (7u << 16);
  menu->OnMouseDown(0, point);
  EXPECT_EQ(menu->doubleClick, 0);
  menu->Update(0.2f);
  menu->OnMouseDown(0, point);
  EXPECT_EQ(menu->doubleClick, 1);
  menu->Update(0.1f);
  // This press is 0.1 s after the second but 0.3 s after the first, and it does not count as a
  // double click. The next one is soon enough but one pixel away, which rules it out too.
  menu->OnMouseDown(0, point);
  EXPECT_EQ(menu->doubleClick, 0);
  menu->Update(0.1f);
  menu->OnMouseDown(0, 6 | (7u << 16));
  EXPECT_EQ(menu->doubleClick, 0);
  EXPECT_EQ(menu->lastClickX, 6);
}

}  // namespace

namespace {

TEST_F(PauseMenuFlow, OpeningSavesTheLastGameAndTheEndOfTheSlideRunsThePendingSlot) {
  menu->Open();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "saved" / "last.dk4"));
  SlideToTheEnd(1);

  // A pending save: the slot file, then a thumbnail capture behind a short wait.
  std::snprintf(menu->descriptions[1], sizeof menu->descriptions[1], "BY THE RIVER");
  // The description saved is the one at the selected place of the page, while the file name comes
  // from pendingSlot, which counts from 0: 4 is slot5.
  menu->selected = 1;
  menu->pendingSlot = 4;
  // Operation 0 saves and 1 loads. Both wait for the end of the slide-out, and both replace what
  // was queued.
  menu->pendingOperation = 0;
  TheEventQueue->AddEvent("wait", "9");
  menu->Close();
  SlideToTheEnd(1);
  EXPECT_FALSE(PauseMenuActive());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "saved" / "slot5.dk4"));
  char description[32] = "";
  EXPECT_EQ(GameState::ReadSaveDescription("saved\\slot5.dk4", description), 1);
  EXPECT_STREQ(description, "BY THE RIVER");
  EXPECT_EQ(Events(), (std::vector<std::string>{"wait|.01", "capture"}));
  EXPECT_EQ(TheInterface->overlayHidden, 1);
  EXPECT_EQ(TheInterface->message, kMessageSave);
  EXPECT_FLOAT_EQ(TheInterface->messageTimer, 2.5f);

  struct Case {
    const char* what;
    std::int16_t slot;
    std::vector<std::string> events;
    std::uint16_t message;
  };
  ASSERT_EQ(TheGameState->SaveGame("quick", ""), 1);
  // Slot -2 means the quick save. A slot without a file leaves the queue and the message
  // untouched, which is why the wait survives there.
  for (const Case& c : {Case{"missing slot", 7, {"wait|9"}, kMessageNone},
                        Case{"saved slot", 4, {"fade|out", "load"}, kMessageLoad},
                        Case{"quick save", -2, {"fade|out", "load"}, kMessageQuickLoad}}) {
    TheEventQueue->ClearEvents();
    TheEventQueue->AddEvent("wait", "9");
    TheInterface->message = kMessageNone;
    TheGameState->loadPending = 0;
    menu->Open();
    SlideToTheEnd(1);
    menu->pendingSlot = c.slot;
    menu->pendingOperation = 1;
    menu->Close();
    SlideToTheEnd(1);
    EXPECT_EQ(Events(), c.events) << c.what;
    EXPECT_EQ(TheInterface->message, c.message) << c.what;
  }
}

TEST_F(PauseMenuFlow, ANewGameOverALastSaveAsksFirst) {
  TheEventQueue->AddEvent("newgame");
  TheEventQueue->SpawnNextEvent();
  EXPECT_EQ(menu->promptType, kPromptNone);
  EXPECT_EQ(Events(), (std::vector<std::string>{"reset", "tag|started|1"}));
  TheEventQueue->ClearEvents();
  // Once a last game exists, the same verb only asks. Its prompt has id 7, so accepting it would
  // queue the events seen above.
  ASSERT_EQ(TheGameState->SaveGame("last", ""), 1);
  TheEventQueue->AddEvent("newgame");
  TheEventQueue->SpawnNextEvent();
  EXPECT_EQ(menu->promptType, kPromptYesNo);
  EXPECT_EQ(menu->promptId, 7);
  EXPECT_TRUE(Events().empty());
}

}  // namespace

namespace {

// The flow with a sound system on the loopback device and the menu's two sounds.
class PauseMenuSounds : public PauseMenuFlow {
 protected:
  // The base part comes first because it creates the data folder the sounds are written to. The
  // loopback must be chosen before Init opens the device.
  void SetUp() override {
    PauseMenuFlow::SetUp();
    WriteFileBytes("sounds/over.wav", WaveBytes(1, 16, 22050, 22050, 8000));
    WriteFileBytes("sounds/click.wav", WaveBytes(1, 16, 22050, 22050, 8000));
    UseLoopbackAudio();
    sound = new SoundSystem;
    ASSERT_EQ(sound->Init(nullptr), 0);
  }
  void TearDown() override {
    delete sound;
    PauseMenuFlow::TearDown();
  }
  SoundSystem* sound = nullptr;
};

TEST_F(PauseMenuSounds, HoverAndEnterPlayTheirSounds) {
  menu->Open();
  SlideToTheEnd(1);
  // No item under the mouse: Enter does nothing and nothing sounds.
  MouseX = 5;
  MouseY = 5;
  menu->Update(0.01f);
  Key(kKeyEnter);
  EXPECT_EQ(menu->listOpen, 1);
  EXPECT_EQ(menu->promptType, kPromptNone);
  EXPECT_FALSE(sound->IsPlaying("click"));
  // Without fonts every label is a 0 x 0 rectangle at its top-left corner: item 4's is (400, top).
  const int top = (600 - (5 * 0 + 5 + 9 + 15 * 4)) / 2 + 4 * 25;
  // The list is 5 + 9 + 60 = 74 pixels high without text, so it starts at (600 - 74) / 2 = 263,
  // and item 4 lies 100 lower, at 363.
  MouseX = 400;
  MouseY = static_cast<float>(top);
  menu->Update(0.01f);
  EXPECT_EQ(menu->hover, 4);
  EXPECT_TRUE(sound->IsPlaying("over"));
  Key(kKeyEnter);
  EXPECT_TRUE(sound->IsPlaying("click"));
  EXPECT_EQ(menu->promptId, 1);
}

}  // namespace
