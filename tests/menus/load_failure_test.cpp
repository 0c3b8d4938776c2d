// A saved game that exists but cannot be loaded (cut, garbled, empty, or of a location that
// cannot load) is refused aloud wherever it is loaded from: the load page from the title or over
// the pause list, quick load and "lastgame". The game goes on where it was, with the message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "menus/pause_menu.h"
#include "platform/copy_text.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/event_queue_view.h"
#include "support/scene_files.h"
#include "support/user_folders.h"
#include "ui/interface.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kKeyEnter = 13;

class LoadFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WriteText("elements\\text\\interface.txt", "ok=Ok\ncancel=Cancel\nloadfailed=Cannot be loaded\n");
    WriteLocationFile(dir.Prepare("scenes\\village.loc"), {{1, "scenes\\hall.dk4"}});
    fs::create_directories(dir.path() / "saved");
    CopyText(TheLocationName, "village");
    TheEventQueue = new EventQueue;
    new Interface;
    TheCurrentScene = &scene;
    new GameState;
    menu = new PauseMenu;
    ASSERT_EQ(TheGameState->SaveGame("good", ""), 1);
    std::ifstream in(dir.path() / "saved" / "good.dk4", std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  void TearDown() override {
    delete menu;
    delete TheGameState;
    delete TheInterface;
    TheCurrentScene = nullptr;
    delete TheEventQueue;
    TheEventQueue = nullptr;
  }
  void WriteSlot(const char* slot, const std::string& bytes) {
    std::ofstream(dir.path() / "saved" / (std::string(slot) + ".dk4"), std::ios::binary) << bytes;
  }
  // The running game: a tag, an event waiting in the queue, no message; and the slots' files.
  void Play(const std::string& slots) {
    for (const char* slot : {"slot1", "quick", "last"}) WriteSlot(slot, slots);
    TheGameState->loadPending = 0;
    TheGameState->SetTag("running", 1);
    TheEventQueue->ClearEvents();
    TheEventQueue->AddEvent("wait", "9");
    TheInterface->message = kMessageNone;
    TheInterface->messageTimer = 0;
  }
  void ExpectRefusedAloud() {
    EXPECT_EQ(menu->active, 0);
    EXPECT_EQ(TheInterface->message, kMessageLoadFailed);
    EXPECT_FLOAT_EQ(TheInterface->messageTimer, kMessageSeconds);
    EXPECT_EQ(PendingEvents(*TheEventQueue), std::vector<std::string>{"wait|9"});
    EXPECT_EQ(TheGameState->GetTag("running"), 1);
    EXPECT_EQ(TheGameState->loadPending, 0);
  }

  ScopedUserFolders folders;
  TempDataDir dir;
  Scene scene;
  PauseMenu* menu = nullptr;
  std::string good;
};

TEST_F(LoadFailure, ASavedGameThatCannotBeLoadedSaysSoAndThePlayerStaysWhereHeWas) {
  std::string elsewhere = good;
  elsewhere.replace(4 + 32 + 4, 7, "nowhere");  // the location's name
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut", good.substr(0, good.size() / 2)},
      {"garbled", std::string(good.size(), 'x')},
      {"empty", ""},
      {"of a location that cannot load", elsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      SCOPED_TRACE("the load page on its own, as on the title");
      Play(c.bytes);
      menu->OpenLoadPage();
      ASSERT_EQ(menu->selected, 0);
      menu->OnKeyDown(kKeyEnter, 0);
      ExpectRefusedAloud();
    }
    {
      SCOPED_TRACE("the load page over the pause list");
      Play(c.bytes);
      menu->Open();  // which saves the last game: the damaged one is written after it
      WriteSlot("slot1", c.bytes);
      while (menu->slidePhase) menu->Update(1);
      menu->OpenLoadPage();
      menu->OnKeyDown(kKeyEnter, 0);
      while (menu->slidePhase) menu->Update(1);
      ExpectRefusedAloud();
    }
    {
      SCOPED_TRACE("quick load");
      Play(c.bytes);
      TheInterface->OnKeyDown(kKeyF3, 0);
      ExpectRefusedAloud();
    }
    {
      SCOPED_TRACE("lastgame");
      Play(c.bytes);
      TheEventQueue->ClearEvents();
      TheEventQueue->AddEvent("lastgame");
      TheEventQueue->AddEvent("wait", "9");
      TheEventQueue->Update(0.01f);
      ExpectRefusedAloud();
    }
  }
}

// Without a saved game there is nothing to refuse: quick load and "lastgame" stay silent.
TEST_F(LoadFailure, AMissingSavedGameSaysNothing) {
  Play("");
  for (const char* slot : {"quick", "last"}) fs::remove(dir.path() / "saved" / (std::string(slot) + ".dk4"));
  TheInterface->OnKeyDown(kKeyF3, 0);
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("lastgame");
  TheEventQueue->Update(0.01f);
  EXPECT_EQ(TheInterface->message, kMessageNone);
  EXPECT_EQ(TheInterface->messageTimer, 0.0f);
}

}  // namespace
