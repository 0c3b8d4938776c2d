// The save and load pages without a device: the slots found on opening, choosing, saving over,
// deleting with the renumbering of the later slots, the keys and the verb that open the pages,
// and what a failed save or a file that cannot move leaves behind. The slot files are written by
// the real save code into a private working folder and documents folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/window.h"
#include "host/win32/files.h"
#include "host/win32/shell.h"
#include "menus/pause_menu.h"
#include "menus/slot_pages_fixture.h"
#include "platform/copy_text.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "state/save_game_file.h"
#include "state/save_paths.h"
#include "support/event_queue_view.h"
#include "support/scene_files.h"
#include "support/user_folders.h"
#include "ui/interface.h"

namespace fs = std::filesystem;

namespace {

using slotpages::kKeyEnter;
using slotpages::Point;
using slotpages::ReadBytes;
using slotpages::SlotPages;
using slotpages::SlotPoint;

// The virtual-key code of F3. As a character it would be a small r, so the save page must not take
// it for typed text.
constexpr std::uint32_t kKeyF3Code = 114;

TEST_F(SlotPages, OpeningSelectsTheFirstFreeSlotToSaveAndTheLastSavedToLoad) {
  struct Case {
    const char* what;
    std::vector<int> slots;
    std::int16_t saveCount, saveSelected, saveStart;
    std::int16_t loadCount, loadSelected, loadStart;
    std::vector<int> listed;  // the games of the slots from 1, after the count
  };
  const std::vector<Case> cases = {
      {"none", {}, 0, 0, 0, -1, -1, 0, {}},
      {"slots 1 to 6", {1, 2, 3, 4, 5, 6}, 6, 0, 6, 5, 5, 0, {1, 2, 3, 4, 5, 6}},
      {"slots 1, 2 and 4: the count closes the gap", {1, 2, 4}, 3, 3, 0, 2, 2, 0, {1, 2, 4}},
      {"slots 1 to 8", {1, 2, 3, 4, 5, 6, 7, 8}, 8, 2, 6, 7, 1, 6, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path() / "saved");
    fs::create_directories(dir.path() / "saved");
    for (int k : c.slots) SaveSlot(k);

    menu->OpenSavePage();
    EXPECT_TRUE(PauseMenuActive());
    EXPECT_STREQ(menu->pageTitle, "Save game");
    EXPECT_EQ(menu->slotCount, c.saveCount);
    EXPECT_EQ(menu->selected, c.saveSelected);
    EXPECT_EQ(menu->pageStart, c.saveStart);
    for (int p = 0; p < kSlotsPerPage; ++p) {
      const std::size_t index = static_cast<std::size_t>(c.saveStart + p);
      const std::string want = index < c.listed.size() ? "GAME " + std::to_string(c.listed[index]) : "";
      EXPECT_EQ(menu->descriptions[p], want) << p;
    }
    // The previous-page arrow is there on a second page only; the save page's areas are wider.
    EXPECT_EQ(menu->HitTestSlotPage(46, 300), c.saveStart > 0 ? kSlotHitPrevious : -1);
    EXPECT_EQ(menu->HitTestSlotPage(47, 300), -1);
    Key(kKeyEscape);
    EXPECT_FALSE(PauseMenuActive());

    menu->OpenLoadPage();
    EXPECT_STREQ(menu->pageTitle, "Load game");
    EXPECT_EQ(menu->slotCount, c.loadCount);
    EXPECT_EQ(menu->selected, c.loadSelected);
    EXPECT_EQ(menu->pageStart, c.loadStart);
    // No next page after the last save; the load page's arrow areas are narrower.
    EXPECT_EQ(menu->HitTestSlotPage(760, 300), -1);
    EXPECT_EQ(menu->HitTestSlotPage(40, 300), c.loadStart > 0 ? kSlotHitPrevious : -1);
    EXPECT_EQ(menu->HitTestSlotPage(42, 300), -1);
    Key(kKeyEscape);
    EXPECT_FALSE(PauseMenuActive());
  }
}

TEST_F(SlotPages, OnlyTheSavePageReachesTheEmptySlotsAfterTheLastSave) {
  SaveSlots({1, 2});
  menu->OpenLoadPage();
  // Without fonts the buttons are 0 x 0 points; the places after the last save are dead.
  EXPECT_EQ(menu->HitTestSlotPage(150, 200), kSlotHitFirst + 0);
  EXPECT_EQ(menu->HitTestSlotPage(250, 275), kSlotHitFirst + 0);  // edges included
  EXPECT_EQ(menu->HitTestSlotPage(400, 200), kSlotHitFirst + 1);
  // Place 2 is the first one after the last save, and the load page has nothing to offer there.
  EXPECT_EQ(menu->HitTestSlotPage(650, 200), -1);
  Click(SlotPoint(0));
  // A click on a dead place must leave the earlier selection alone, and below the mouse over one
  // must not give a hover either.
  Click(SlotPoint(4));
  EXPECT_EQ(menu->selected, 0);
  MouseX = 650;
  MouseY = 200;
  menu->Update(0.01f);
  EXPECT_EQ(menu->hover, -1);
  Key(kKeyEscape);

  menu->OpenSavePage();
  // The same kind of place is alive here, since a new game may be put anywhere on the save page.
  EXPECT_EQ(menu->HitTestSlotPage(650, 400), kSlotHitFirst + 5);
  Click(SlotPoint(5));
  EXPECT_EQ(menu->selected, 5);
}

TEST_F(SlotPages, TheArrowsTurnThePagesAndReadTheDescriptionsAgain) {
  SaveSlots({1, 2, 3, 4, 5, 6, 7, 8});
  menu->OpenLoadPage();
  ASSERT_EQ(menu->pageStart, 6);
  Click(Point(20, 300));
  EXPECT_EQ(menu->pageStart, 0);
  // Turning back selects the last place of the earlier page and turning forward the first of the
  // later one, so the selection moves on to the neighbouring slot.
  EXPECT_EQ(menu->selected, 5);
  EXPECT_STREQ(menu->descriptions[0], "GAME 1");
  Click(Point(780, 300));
  EXPECT_EQ(menu->pageStart, 6);
  EXPECT_EQ(menu->selected, 0);
  EXPECT_STREQ(menu->descriptions[1], "GAME 8");
  // Place 2 held "GAME 3" on the page before. It must be cleared, because slot 9 does not exist.
  EXPECT_STREQ(menu->descriptions[2], "");
}

TEST_F(SlotPages, ASaveBeyondTheFirstFreeSlotGoesThereWithTheTypedDescription) {
  SaveSlots({1, 2});
  // Saving replaces the queue, so this wait must be gone from the events at the end.
  TheEventQueue->AddEvent("wait", "9");
  menu->OpenSavePage();
  // Place 5 would be slot 6. The game goes to slot 3 instead, which keeps the numbering free of
  // gaps; the count of slots stops at the first one.
  Click(SlotPoint(5));
  for (char c : std::string("NEW 6")) Key(static_cast<std::uint32_t>(c));
  EXPECT_STREQ(menu->descriptions[5], "NEW 6");
  // Set just before the save, so finding 3 in the file shows that the current state was written.
  TheGameState->SetTag("game", 3);
  Key(kKeyEnter);
  EXPECT_EQ(menu->promptType, kPromptNone);
  EXPECT_FALSE(PauseMenuActive());
  // Counts from 0, so 2 is slot3, and the capture that follows uses it to name the thumbnail.
  EXPECT_EQ(menu->pendingSlot, 2);
  EXPECT_EQ(GameIn(3), 3);
  char description[32] = "";
  GameState::ReadSaveDescription("saved\\slot3.dk4", description);
  EXPECT_STREQ(description, "NEW 6");
  EXPECT_FALSE(fs::exists(Saved("slot6.dk4")));
  // The thumbnail follows once the next frame has been shown, the overlay hidden until then.
  EXPECT_EQ(Events(), (std::vector<std::string>{"wait|.01", "capture"}));
  EXPECT_EQ(TheInterface->overlayHidden, 1);
  EXPECT_EQ(TheInterface->message, kMessageSave);
  EXPECT_FLOAT_EQ(TheInterface->messageTimer, kMessageSeconds);
}

TEST_F(SlotPages, SavingOverASlotAsksFirst) {
  SaveSlots({1, 2});
  struct Case {
    const char* what;
    bool doubleClick;
  };
  for (const Case& c : {Case{"ok", false}, Case{"double click", true}}) {
    SCOPED_TRACE(c.what);
    menu->OpenSavePage();
    if (c.doubleClick) {
      // A double click on a used slot does what selecting it and pressing Enter does, including
      // the question.
      DoubleClick(SlotPoint(0));
    } else {
      Click(SlotPoint(0));
      Key(kKeyEnter);
    }
    EXPECT_EQ(menu->promptType, kPromptYesNo);
    EXPECT_EQ(menu->promptId, 2);
    EXPECT_STREQ(menu->promptText, "Overwrite?");
    // Its second button returns to the page; Escape closes the prompt only.
    Key(kKeyEscape);
    EXPECT_EQ(menu->promptType, kPromptNone);
    EXPECT_TRUE(menu->savePageOpen);
    // With the prompt gone the second Escape reaches the page and closes it, and the menu with it,
    // since no list lies underneath.
    Key(kKeyEscape);
    EXPECT_FALSE(menu->savePageOpen);
    EXPECT_FALSE(PauseMenuActive());
  }
  // Both ways were cancelled, so the old game must still be in the slot.
  EXPECT_EQ(GameIn(1), 1);

  // The stored description is edited, and the first button saves over the slot.
  menu->OpenSavePage();
  Click(SlotPoint(0));
  EXPECT_STREQ(menu->descriptions[0], "GAME 1");
  // Typing continues at the end of the stored description: the backspace takes the 1 and the X
  // replaces it.
  Key(8);
  Key('X');
  Key(kKeyEnter);
  // Changed while the question is open. Finding 9 in the slot shows that the game is written when
  // the prompt is accepted, not when it is asked.
  TheGameState->SetTag("game", 9);
  Key(kKeyEnter);
  EXPECT_EQ(menu->promptType, kPromptNone);
  EXPECT_FALSE(PauseMenuActive());
  EXPECT_EQ(GameIn(1), 9);
  char description[32] = "";
  GameState::ReadSaveDescription("saved\\slot1.dk4", description);
  EXPECT_STREQ(description, "GAME X");
}

TEST_F(SlotPages, DeletingASlotMovesTheLaterGamesAndThumbnailsDown) {
  SaveSlots({1, 2, 3, 4});
  menu->OpenLoadPage();
  Click(SlotPoint(1));
  Click(Point(400, 600 - 10));  // the delete button, a point without fonts
  EXPECT_EQ(menu->promptId, 5);
  EXPECT_STREQ(menu->promptText, "Delete it?");
  // Until the prompt is accepted nothing has moved.
  EXPECT_EQ(GameIn(2), 2);
  Key(kKeyEnter);
  EXPECT_EQ(menu->promptType, kPromptNone);
  EXPECT_TRUE(menu->loadPageOpen);
  EXPECT_EQ(GameIn(1), 1);
  EXPECT_EQ(GameIn(2), 3);
  EXPECT_EQ(GameIn(3), 4);
  // Slots 3 and 4 each moved down by one, so the last name must be free. Left behind, it would
  // show the same game twice.
  EXPECT_EQ(GameIn(4), -1);
  EXPECT_EQ(ReadBytes(Saved("slot2.bmp")), "thumb 3");
  EXPECT_EQ(ReadBytes(Saved("slot3.bmp")), "thumb 4");
  EXPECT_FALSE(fs::exists(Saved("slot4.bmp")));
  EXPECT_EQ(menu->slotCount, 2);
  // The selection keeps its place, which now holds the game that followed the deleted one.
  EXPECT_EQ(menu->selected, 1);
  EXPECT_STREQ(menu->descriptions[1], "GAME 3");
  EXPECT_STREQ(menu->descriptions[3], "");
}

TEST_F(SlotPages, TheSelectionAfterADeleteStaysOnASavedSlot) {
  struct Case {
    const char* what;
    int saves;
    bool savePage;
    std::int16_t pageStart, selected;  // chosen before the delete
    std::int16_t wantStart, wantSelected, wantCount;
    int wantSaves;
  };
  // On the load page a selection left past the last save steps back, from place 0 of the second
  // page to place 5 of the first, or to -1 when nothing is left. On the save page it can stay,
  // since an empty place is valid there.
  const std::vector<Case> cases = {
      {"the only save", 1, false, 0, 0, 0, -1, -1, 0},
      {"the last save, first on its page", 7, false, 6, 0, 0, 5, 5, 6},
      {"the last save on the first page", 3, false, 0, 2, 0, 1, 1, 2},
      {"the first free slot on the save page", 2, true, 0, 2, 0, 2, 2, 2},
      {"a saved slot on the save page", 3, true, 0, 0, 0, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path() / "saved");
    fs::create_directories(dir.path() / "saved");
    for (int k = 1; k <= c.saves; ++k) SaveSlot(k);
    if (c.savePage) {
      menu->OpenSavePage();
    } else {
      menu->OpenLoadPage();
    }
    // The page and selection are set directly to reach states that opening alone does not give,
    // such as a selection away from the default place.
    menu->pageStart = c.pageStart;
    menu->selected = c.selected;
    menu->OnSlotPageClick(kSlotHitDelete, 0);
    // On an empty place delete does not ask, and an Enter would then save a game there, so it is
    // pressed only when a prompt is open.
    if (menu->promptType != kPromptNone) Key(kKeyEnter);
    EXPECT_EQ(menu->pageStart, c.wantStart);
    EXPECT_EQ(menu->selected, c.wantSelected);
    EXPECT_EQ(menu->slotCount, c.wantCount);
    int saves = 0;
    while (GameIn(saves + 1) != -1) ++saves;
    EXPECT_EQ(saves, c.wantSaves);
    // Without a selection the ok and delete buttons do not react.
    if (c.wantSelected == -1) {
      EXPECT_EQ(menu->HitTestSlotPage(250, 590), -1);
      Key(kKeyEnter);
      EXPECT_TRUE(menu->loadPageOpen);
    }
    Key(kKeyEscape);
  }
}

TEST_F(SlotPages, ASlotThatCannotMoveStopsTheRenumberingAndKeepsEveryGame) {
  // Slot 3 lies in the documents folder, where slot 2's name is taken by a folder.
  SaveSlots({1, 2});
  // The slots are searched in both folders, so the run from 1 to 4 has no gap although slot 3 lies
  // elsewhere.
  SaveSlot(3, Documents());
  SaveSlot(4);
  // The folder inside keeps slot2.dk4 from being empty, so it can be neither replaced by a file
  // nor removed as an empty folder.
  fs::create_directories(Documents() / "slot2.dk4" / "in use");
  menu->OpenLoadPage();
  ASSERT_EQ(menu->slotCount, 3);
  menu->selected = 0;
  // With 1 as its second argument delete acts at once; with 0, as in the test before, it asks
  // first.
  menu->OnSlotPageClick(kSlotHitDelete, 1);
  EXPECT_EQ(GameIn(1), 2);
  EXPECT_EQ(GameIn(3), 3);
  // Slot 2's game has moved to slot 1 before slot 3 gets stuck. If the renumbering went on, slot 4
  // would be moved over slot 3 and that game would be lost.
  EXPECT_EQ(GameIn(4), 4);
  EXPECT_TRUE(fs::exists(Documents() / "slot3.dk4"));
  EXPECT_TRUE(fs::exists(Documents() / "slot2.dk4" / "in use"));
  EXPECT_EQ(ReadBytes(Saved("slot1.bmp")), "thumb 2");
  // A thumbnail must stay with its game, so where the game did not move the picture may not move
  // either.
  EXPECT_EQ(ReadBytes(Documents() / "slot3.bmp"), "thumb 3");
  EXPECT_EQ(ReadBytes(Saved("slot4.bmp")), "thumb 4");
}

TEST_F(SlotPages, AFailedSaveShowsNoMessageAndKeepsTheOldGameAndThumbnail) {
  SaveSlots({1});
  // Neither folder can take the new file: its temporary name is a folder in both.
  fs::create_directories(Saved("slot1.dk4.tmp"));
  fs::create_directories(Documents() / "slot1.dk4.tmp");
  struct Case {
    const char* what;
    bool fromTheList;
  };
  // From the game screen the save is tried at once, from the list at the end of the slide-out.
  // Both paths must treat the failure alike.
  for (const Case& c : {Case{"from the game screen", false}, Case{"from the pause list", true}}) {
    SCOPED_TRACE(c.what);
    if (c.fromTheList) OpenList();
    // A successful save would replace this event, so its survival shows that no capture was
    // queued.
    TheEventQueue->AddEvent("wait", "9");
    menu->OpenSavePage();
    Click(SlotPoint(0));
    TheGameState->SetTag("game", 7);
    Key(kKeyEnter);
    // The first Enter opens the overwrite question and this one accepts it, which is where the
    // write is attempted.
    Key(kKeyEnter);  // yes, over it
    while (menu->slidePhase) menu->Update(1);
    EXPECT_FALSE(PauseMenuActive());
    EXPECT_EQ(TheInterface->message, kMessageNone);
    EXPECT_EQ(TheInterface->overlayHidden, 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"wait|9"}));
    // The running game holds 7 by now, so 1 means that the old file is still whole.
    EXPECT_EQ(GameIn(1), 1);
    EXPECT_EQ(ReadBytes(Saved("slot1.bmp")), "thumb 1");
    TheEventQueue->ClearEvents();
  }
}

TEST_F(SlotPages, FThreeLoadsTheQuickSaveFromEitherPage) {
  SaveSlots({1});
  menu->OpenLoadPage();
  Key(kKeyF3Code);  // no quick save: nothing
  EXPECT_TRUE(menu->loadPageOpen);
  Key(kKeyEscape);
  TheGameState->SetTag("game", 5);
  ASSERT_EQ(TheGameState->SaveGame("quick", ""), 1);
  // The running game is moved away from the saved value, so reading 5 later can only come from the
  // quick save.
  TheGameState->SetTag("game", 0);
  struct Case {
    const char* what;
    bool savePage, fromTheList;
  };
  for (const Case& c : {Case{"save page", true, false}, Case{"load page", false, false},
                        Case{"save page over the list", true, true}}) {
    SCOPED_TRACE(c.what);
    // A load leaves its traces in the game state, the message and the queue. They are cleared so
    // each case proves its own load.
    TheGameState->loadPending = 0;
    TheInterface->message = kMessageNone;
    TheEventQueue->ClearEvents();
    if (c.fromTheList) OpenList();
    if (c.savePage) {
      menu->OpenSavePage();
    } else {
      menu->OpenLoadPage();
    }
    // Not while the overwrite prompt is open.
    menu->ShowYesNoPrompt("over", 2);
    Key(kKeyF3Code);
    EXPECT_EQ(menu->promptType, kPromptYesNo);
    menu->ClosePrompt();
    Key(kKeyF3Code);
    while (menu->slidePhase) menu->Update(1);
    EXPECT_FALSE(PauseMenuActive());
    EXPECT_EQ(TheGameState->GetTag("game"), 5);
    EXPECT_EQ(Events(), (std::vector<std::string>{"fade|out", "load"}));
    EXPECT_EQ(TheInterface->message, kMessageQuickLoad);
    // One save exists, so the save page has slot 2 selected. The key must load and not save into
    // it.
    EXPECT_FALSE(fs::exists(Saved("slot2.dk4")));
  }
}

TEST_F(SlotPages, TheListTheGameScreenKeysAndTheVerbOpenThePages) {
  SaveSlots({1});
  // From the list: items 2 and 3, S and L; Escape returns to the list.
  OpenList();
  struct ListCase {
    const char* what;
    int item;
    std::uint32_t key;
    bool save;
  };
  for (const ListCase& c : {ListCase{"item 2", 2, 0, true}, ListCase{"item 3", 3, 0, false},
                            ListCase{"S", -1, 'S', true}, ListCase{"L", -1, 'L', false}}) {
    SCOPED_TRACE(c.what);
    if (c.item >= 0) {
      menu->ActivateItem(c.item);
    } else {
      Key(c.key);
    }
    EXPECT_EQ(menu->savePageOpen, c.save ? 1 : 0);
    EXPECT_EQ(menu->loadPageOpen, c.save ? 0 : 1);
    EXPECT_STREQ(menu->descriptions[c.save ? 1 : 0], c.save ? "" : "GAME 1");
    Key(kKeyEscape);
    EXPECT_FALSE(menu->savePageOpen || menu->loadPageOpen);
    EXPECT_TRUE(menu->listOpen);
    EXPECT_EQ(menu->slidePhase, 0);
    EXPECT_TRUE(PauseMenuActive());
  }
  // A page chosen over the list saves at the end of the slide-out.
  Key('S');
  Key('A');
  Key(kKeyEnter);
  EXPECT_EQ(menu->slidePhase, 2);
  EXPECT_FALSE(fs::exists(Saved("slot2.dk4")));
  while (menu->slidePhase) menu->Update(1);
  EXPECT_FALSE(PauseMenuActive());
  EXPECT_TRUE(fs::exists(Saved("slot2.dk4")));
  EXPECT_EQ(TheInterface->message, kMessageSave);
  TheInterface->messageTimer = 0;
  TheInterface->message = kMessageNone;
  TheEventQueue->ClearEvents();

  // From the game screen: S not on the title, L anywhere; Escape closes the menu.
  struct KeyCase {
    const char* what;
    const char* location;
    std::uint32_t key;
    bool save, load;
  };
  for (const KeyCase& c : {KeyCase{"S in play", "Chapter1Beach", 'S', true, false},
                           KeyCase{"L in play", "Chapter1Beach", 'L', false, true},
                           KeyCase{"S on the title", "menus", 'S', false, false},
                           KeyCase{"L on the title", "menus", 'L', false, true}}) {
    SCOPED_TRACE(c.what);
    CopyText(TheLocationName, c.location);
    TheInterface->OnKeyDown(c.key, 0);
    EXPECT_EQ(menu->savePageOpen, c.save ? 1 : 0);
    EXPECT_EQ(menu->loadPageOpen, c.load ? 1 : 0);
    EXPECT_EQ(menu->listOpen, 0);
    Key(kKeyEscape);
    EXPECT_FALSE(PauseMenuActive());
  }

  // The title screen's "initload", in the location the slots were saved in.
  TheLocationName[0] = '\0';
  TheEventQueue->AddEvent("initload");
  TheEventQueue->AddEvent("wait", "9");
  TheEventQueue->SpawnNextEvent();
  EXPECT_TRUE(menu->loadPageOpen);
  EXPECT_EQ(Events(), (std::vector<std::string>{"wait|9"}));
  // Its slot loads at once.
  DoubleClick(SlotPoint(1));
  EXPECT_FALSE(PauseMenuActive());
  EXPECT_EQ(Events(), (std::vector<std::string>{"fade|out", "load"}));
  EXPECT_EQ(TheInterface->message, kMessageLoad);
  EXPECT_EQ(TheInterface->messageTimer, 0.0f);
}

TEST_F(SlotPages, AnOverwriteOrDeletePromptWithoutAPageDoesNothing) {
  SaveSlots({1, 2});
  for (MenuPromptId id : {2, 5}) {
    // The verb can open a prompt with any id, including 2 for overwriting and 5 for deleting,
    // which need a slot chosen on a page.
    TheEventQueue->AddEvent("yesno", "over", std::to_string(id).c_str());
    TheEventQueue->SpawnNextEvent();
    Key(kKeyEnter);
    // Accepting still closes the prompt. With no page open there is no slot to act on, so both
    // saved games must be unchanged.
    EXPECT_FALSE(PauseMenuActive()) << id;
    EXPECT_TRUE(Events().empty()) << id;
    EXPECT_EQ(GameIn(1), 1) << id;
    EXPECT_EQ(GameIn(2), 2) << id;
  }
}

}  // namespace
