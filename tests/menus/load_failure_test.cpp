// A saved game that exists but cannot be loaded (cut, garbled, empty, or of a location that
// cannot load) is refused aloud wherever it is loaded from: the load page from the title or over
// the pause list, quick load and "lastgame". The game goes on where it was, with the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/pause_menu.h"
#include "menus/slot_pages_fixture.h"
#include "state/game_state.h"
#include "support/event_queue_view.h"
#include "ui/interface.h"

namespace {

using slotpages::kKeyEnter;

class LoadFailure : public slotpages::SlotPages {
 protected:
  void SetUp() override {
    SlotPages::SetUp();
    ASSERT_EQ(TheGameState->SaveGame("good", ""), 1);
    good = slotpages::ReadBytes(Saved("good.dk4"));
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
  void WriteSlot(const char* slot, const std::string& bytes) {
    std::ofstream(Saved(std::string(slot) + ".dk4"), std::ios::binary) << bytes;
  }
  void ExpectRefusedAloud() {
    EXPECT_EQ(menu->active, 0);
    EXPECT_EQ(TheInterface->message, kMessageLoadFailed);
    EXPECT_FLOAT_EQ(TheInterface->messageTimer, kMessageSeconds);
    EXPECT_EQ(Events(), std::vector<std::string>{"wait|9"});
    EXPECT_EQ(TheGameState->GetTag("running"), 1);
    EXPECT_EQ(TheGameState->loadPending, 0);
  }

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
      OpenList();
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

// "lastgame" of any other queue (an idle script's, a conversation's, which may stop with its scene)
// is loaded by the main queue, which goes on to apply the game that the held message waits for.
TEST_F(LoadFailure, ALastGameOfAnotherQueueIsLoadedByTheMainQueue) {
  Play(good);
  TheEventQueue->ClearEvents();
  EventQueue other;
  other.AddEvent("lastgame");
  other.AddEvent("wait", "9");
  other.Update(0.01f);
  ASSERT_EQ(other.pending.size(), 1u);
  EXPECT_STREQ(other.pending.front().verb, "wait");
  TheEventQueue->Update(0.01f);
  EXPECT_EQ(Events(), (std::vector<std::string>{"fade|out", "load"}));
  EXPECT_EQ(TheGameState->loadPending, 1);
  EXPECT_EQ(TheInterface->message, kMessageLoad);
}

// Without a saved game there is nothing to refuse: quick load and "lastgame" stay silent.
TEST_F(LoadFailure, AMissingSavedGameSaysNothing) {
  Play("");
  for (const char* slot : {"quick", "last"}) slotpages::fs::remove(Saved(std::string(slot) + ".dk4"));
  TheInterface->OnKeyDown(kKeyF3, 0);
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("lastgame");
  TheEventQueue->Update(0.01f);
  EXPECT_EQ(TheInterface->message, kMessageNone);
  EXPECT_EQ(TheInterface->messageTimer, 0.0f);
}

}  // namespace
