// The verbs "talk", "talka" and "retalk": reading their codes, choosing the scene's or a hosted
// dialogue, and completing with the conversation's end notice on the main queue only.
#include <cstdio>
#include <string>

#include "conversation_fixture.h"
#include "platform/random.h"
#include "scene/location.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"

namespace {

std::vector<DialogueRow> Shop() {
  return {
      {"a", "a", "a", "dk", "Topic A of the shop"},
      {"a", "b", "a", "dk", "Topic B of the shop"},
      {"a", "1", "a", "dk", "Opening of the shop"},
      {"3", "a", "a", "dk", "Numbered conversation three"},
  };
}

TEST_F(ConversationTest, TalkCodes) {
  struct Case {
    const char* verb;
    const char* code;
    bool started;   // a conversation runs after the dispatch
    bool waits;     // the event is still running
    DialogueId conversation, topic;
  };
  const Case cases[] = {
      {"talk", "ab", true, true, 0, 1},
      {"talk", "AB", true, true, 0, 1},
      {"talk", "3", true, true, 28, 0},
      {"talk", "a", true, true, 0, kTopicOpening},
      {"talka", "a5", true, false, 0, kTopicOpening},
      {"talk", "a5", false, false, 0, 0},  // topic '5' - 'A' does not exist
      {"talk", "z", false, false, 0, 0},
      {"retalk", "a", true, true, 0, kNoId},  // the choices open
      {"retalk", "d", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    Dialogue* d = LoadSceneDialogue("shop", Shop());
    TheEventQueue->AddEvent(c.verb, c.code);
    TheEventQueue->Update(0.01f);
    const std::string what = std::string(c.verb) + " " + c.code;
    EXPECT_EQ(d->active != 0, c.started) << what;
    EXPECT_EQ(TheEventQueue->busy != 0, c.waits) << what;
    if (c.started && c.topic != kNoId) {
      ASSERT_NE(d->topic, nullptr) << what;
      EXPECT_EQ(d->conversation->id, c.conversation) << what;
      EXPECT_EQ(d->topic->id, c.topic) << what;
    }
    if (c.started && c.topic == kNoId) {
      EXPECT_TRUE(d->choiceBoxOpen) << what;
    }
    TheEventQueue->ClearEvents();
  }
}

TEST_F(ConversationTest, TalkRandDrawsTheConversationFromTheGamesGenerator) {
  std::vector<DialogueRow> rows;
  for (const char* c : {"a", "b", "c", "d", "e", "f"}) {
    rows.push_back({c, "a", "a", "dk", std::string("Topic of ") + c});
    rows.push_back({c, "1", "a", "dk", std::string("Opening of ") + c});
  }
  for (std::uint32_t seed : {1u, 2u, 77u}) {
    SeedRandom(seed);
    const int expected = Random() % 6;
    SeedRandom(seed);
    Dialogue* d = LoadSceneDialogue("shop", rows);
    TheEventQueue->AddEvent("talk", "rand");
    TheEventQueue->Update(0.01f);
    ASSERT_TRUE(d->active) << seed;
    EXPECT_EQ(d->conversation->id, expected) << seed;
    TheEventQueue->ClearEvents();
  }
}

TEST_F(ConversationTest, TalkCompletesWithTheEndOfTheConversation) {
  Dialogue* d = LoadSceneDialogue("shop", Shop());
  TheEventQueue->AddEvent("talk", "d");  // missing: at once
  TheEventQueue->AddEvent("talk", "3");
  TheEventQueue->AddEvent("tag", "after", "1");
  Frame(*d, 0.01f);
  Frame(*d, 0.01f);
  ASSERT_TRUE(d->active);
  ASSERT_TRUE(TheEventQueue->busy);
  EXPECT_STREQ(TheEventQueue->current->verb, "talk");
  Play(*d);
  EXPECT_FALSE(d->IsBusy());
  Frame(*d, 0.01f);
  EXPECT_EQ(TheGameState->GetTag("after"), 1);
}

// A conversation is updated only while its scene is current. Left for another scene (by a line's
// own script, or by any other queue), it waits there, and the "talk" that started it goes on rather
// than hold the player for ever; back in its scene it plays on to its end.
TEST_F(ConversationTest, TalkGoesOnWhenTheConversationsSceneIsLeft) {
  new Interface;
  WriteFileBytes("scenes/pier.scn", "");
  struct Case {
    const char* what;
    const char* endScript;  // of the first line
    bool switchHere;        // the scene is switched by another queue while the line plays
  };
  for (const Case& c : {Case{"a line's end script", "scene pier", false}, Case{"another queue", "0", true}}) {
    Dialogue* d = LoadSceneDialogue("inn", {{"a", "a", "a", "dk", "Wait here", "0", "0", "0", c.endScript},
                                            {"a", "a", "b", "dk", "Back again"}});
    Scene* inn = scene_;
    TheLoadedScenes.push_back(inn);  // the location's scenes own them now
    scene_ = nullptr;
    auto* pier = new Scene;
    ASSERT_EQ(pier->Load("scenes\\pier.scn"), 1);
    TheLoadedScenes.push_back(pier);
    std::snprintf(inn->name, sizeof inn->name, "inn");  // empty scene files name no scene
    std::snprintf(pier->name, sizeof pier->name, "pier");
    TheEventQueue->AddEvent("talk", "aa");
    TheEventQueue->AddEvent("tag", "after", "1");
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        TheEventQueue->Update(0.1f);
        TheInterface->UpdateDialogues(0.1f);
      }
    };
    frames(1);
    ASSERT_TRUE(d->active) << c.what;
    if (c.switchHere) SwitchScene("pier", 1, 1);
    frames(40);
    EXPECT_EQ(TheCurrentScene, pier) << c.what;
    EXPECT_EQ(TheGameState->GetTag("after"), 1) << c.what;
    EXPECT_FALSE(TheEventQueue->busy) << c.what;
    EXPECT_TRUE(d->IsBusy()) << c.what;  // it waits with its scene

    SwitchScene("inn", 1, 1);
    frames(60);
    EXPECT_FALSE(d->IsBusy()) << c.what;
    EXPECT_TRUE(d->WasSaid("aab")) << c.what;
    TheEventQueue->ClearEvents();
    TheGameState->RemoveTag("after");
    DeleteAllScenes();
  }
  delete TheInterface;
}

TEST_F(ConversationTest, OtherQueuesAndHostedDialogues) {
  Dialogue* d = LoadSceneDialogue("shop", Shop());
  // On a queue of its own the conversation starts and the event completes at once.
  EventQueue other;
  other.AddEvent("talk", "3");
  other.Update(0.01f);
  EXPECT_TRUE(d->active);
  EXPECT_FALSE(other.busy);
  d->active = 0;

  // A dialogue word names a hosted dialogue; none without the interface or without its file.
  WriteDialogueFile("gamegendk", {{"b", "a", "a", "dk", "Hosted reply line"}});
  TheEventQueue->AddEvent("talk", "b", "gamegendk");
  TheEventQueue->Update(0.01f);
  EXPECT_FALSE(TheEventQueue->busy);
  new Interface;
  TheEventQueue->AddEvent("talk", "b", "nofile");
  TheEventQueue->Update(0.01f);
  EXPECT_FALSE(TheEventQueue->busy);
  EXPECT_TRUE(TheInterface->hostedDialogues.empty());

  TheEventQueue->AddEvent("talk", "b", "GameGenDK");
  TheEventQueue->Update(0.01f);
  ASSERT_EQ(TheInterface->hostedDialogues.size(), 1u);
  Dialogue* hosted = TheInterface->hostedDialogues.front();
  EXPECT_TRUE(hosted->hosted);
  EXPECT_TRUE(hosted->active);
  EXPECT_TRUE(TheEventQueue->busy);
  EXPECT_TRUE(TheInterface->AnyDialogueBusy());
  EXPECT_FALSE(TheInterface->CanInteract());
  for (int i = 0; i < 30 && TheEventQueue->busy; ++i) {
    TheEventQueue->Update(0.1f);
    TheInterface->UpdateDialogues(0.1f);
  }
  EXPECT_FALSE(TheEventQueue->busy);
  EXPECT_FALSE(TheInterface->AnyDialogueBusy());
  // The same name finds the loaded one; a new chapter drops them all.
  EXPECT_EQ(TheInterface->GetOrLoadDialogue("gamegendk"), hosted);
  TheInterface->ClearDialogues();
  EXPECT_TRUE(TheInterface->hostedDialogues.empty());
  delete TheInterface;
}

}  // namespace
