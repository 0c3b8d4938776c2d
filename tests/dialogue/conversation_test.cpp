// Playing conversations: starting at the opening or a given topic, caption times, the choices
// that follow a topic, the end-script keywords, start and end scripts, and the progress kept in
// the game state.
#include <string>
#include <vector>

#include "conversation_fixture.h"
#include "scene/location.h"
#include "script/condition.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/scene_files.h"
#include "ui/interface.h"

namespace {

using Lines = std::vector<std::string>;

const std::string k35(35, 'x');
const std::string k19(19, 'y');

TEST_F(ConversationTest, OneTopicPlaysAtOnceEachLineForItsCaptionTime) {
  Dialogue* d = Load("short", "short", {{"a", "a", "a", "dk", k35}, {"a", "a", "b", "gorvin", k19}});
  ASSERT_EQ(d->StartAt(0, kNoId, kNoId), 1);
  EXPECT_FALSE(d->choiceBoxOpen);
  EXPECT_EQ(d->line->id, 0);
  EXPECT_FLOAT_EQ(d->captionTimer, 3.0f);
  EXPECT_EQ(d->textColour, 0xFFFFFF00u);
  for (int i = 0; i < 29; ++i) Frame(*d, 0.1f);
  EXPECT_EQ(d->line->id, 0);
  Frame(*d, 0.11f);
  ASSERT_NE(d->line, nullptr);
  EXPECT_EQ(d->line->id, 1);
  EXPECT_FLOAT_EQ(d->captionTimer, 2.0f);
  EXPECT_EQ(d->textColour, 0xFFFF8CAAu);
  EXPECT_EQ(d->highlightColour, 0xFFFF3200u);  // the first two lines set the highlight
  for (int i = 0; i < 21; ++i) Frame(*d, 0.1f);
  // The topic is finished without restart line: nothing is left to offer.
  EXPECT_FALSE(d->active);
  EXPECT_FALSE(d->IsBusy());
  EXPECT_EQ(d->Start(5), 0);
  EXPECT_EQ(d->StartAt(5, 0, 0), 0);
}

std::vector<DialogueRow> Visits() {
  return {
      {"a", "1", "a", "dk", "First visit opening"},
      {"a", "2", "a", "dk", "Later visit opening"},
      {"a", "a", "a", "dk", "Topic A line one"},
      {"a", "a", "b", "gorvin", "Topic A line two", "b"},
      {"a", "b", "a", "dk", "Topic B only when tagged", "0", "tag door 1"},
      {"a", "c", "a", "orlisa", "Topic C"},
      {"a", "3", "a", "dk", "Goodbye then"},
  };
}

TEST_F(ConversationTest, OpeningTopicsChoicesRestartsAndTheClosingTopic) {
  Dialogue* d = LoadSceneDialogue("house", Visits());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->StartAt(0, kNoId, kNoId), 1);
  EXPECT_EQ(Play(*d), (Lines{"First visit opening"}));
  // Topic B's condition does not hold: A, C and the closing topic are offered.
  ASSERT_TRUE(d->choiceBoxOpen);
  EXPECT_EQ(OptionCount(*d), 3);
  EXPECT_EQ(d->textColour, 0xFFFFFF00u);  // the first option's speaker
  Choose(*d, 0);
  EXPECT_EQ(Play(*d), (Lines{"Topic A line one", "Topic A line two"}));
  // A finished with a restart line is not offered after an ordinary topic.
  EXPECT_EQ(OptionCount(*d), 2);
  TheGameState->SetTag("door", 1);
  d->OpenChoices(0);
  EXPECT_EQ(OptionCount(*d), 3);  // B, C, closing
  Choose(*d, 2);
  EXPECT_EQ(Play(*d), (Lines{"Goodbye then"}));
  EXPECT_FALSE(d->IsBusy());

  // The next visit opens with topic 27 and offers A again, from its restart line.
  ASSERT_EQ(d->StartAt(0, kNoId, kNoId), 1);
  EXPECT_EQ(Play(*d), (Lines{"Later visit opening"}));
  EXPECT_EQ(OptionCount(*d), 4);
  Choose(*d, 0);
  EXPECT_EQ(Play(*d), (Lines{"Topic A line two"}));
}

TEST_F(ConversationTest, OnlyTheClosingTopicLeftPlaysAtOnceAndAConversationWithoutItEnds) {
  Dialogue* d = Load("rest", "rest", {
      {"a", "a", "a", "dk", "The only ordinary topic"},
      {"a", "3", "a", "dk", "Closing line"},
      {"b", "a", "a", "dk", "First of two"},
      {"b", "b", "a", "dk", "Second of two"},
  });
  ASSERT_EQ(d->Start(0), 1);
  ASSERT_TRUE(d->choiceBoxOpen);
  Choose(*d, 0);
  EXPECT_EQ(Play(*d), (Lines{"The only ordinary topic", "Closing line"}));
  EXPECT_FALSE(d->active);
  ASSERT_EQ(d->Start(1), 1);
  Choose(*d, 1);
  EXPECT_EQ(Play(*d), (Lines{"Second of two"}));
  Choose(*d, 0);
  EXPECT_EQ(Play(*d), (Lines{"First of two"}));
  EXPECT_FALSE(d->IsBusy());
}

TEST_F(ConversationTest, JunctureLeavesTheTopicOpenAndTerminateEndsTheConversation) {
  Dialogue* d = Load("keys", "keys", {
      {"a", "a", "a", "dk", "Line A of the topic"},
      {"a", "a", "b", "dk", "Line B of the topic", "0", "0", "0", "juncture"},
      {"a", "a", "c", "dk", "Line C of the topic"},
      {"a", "a", "d", "dk", "Line D of the topic"},
      {"a", "b", "a", "dk", "Other topic line", "0", "0", "0", "terminate"},
      {"a", "b", "b", "dk", "Other topic after terminate"},
  });
  ASSERT_EQ(d->Start(0), 1);
  Choose(*d, 0);
  EXPECT_EQ(Play(*d), (Lines{"Line A of the topic", "Line B of the topic"}));
  ASSERT_TRUE(d->choiceBoxOpen);
  EXPECT_EQ(d->WasSaid("aab"), 1);
  EXPECT_EQ(d->WasSaid("aac"), 0);
  EXPECT_EQ(d->WasSaid("aa"), 0);  // not finished
  Choose(*d, 0);
  EXPECT_EQ(Play(*d), (Lines{"Line C of the topic", "Line D of the topic"}));
  EXPECT_EQ(d->WasSaid("aa"), 1);
  Choose(*d, 0);
  EXPECT_EQ(Play(*d), (Lines{"Other topic line"}));
  EXPECT_FALSE(d->active);
  Topic* b = d->FindTopic(d->FindConversation(0), 1);
  EXPECT_EQ(b->finished, 1);
  EXPECT_EQ(b->resumeLine->id, 1);
  EXPECT_EQ(d->WasSaid("zz"), 0);
}

TEST_F(ConversationTest, StartAndEndScriptsRunOnTheDialoguesQueuesAndMainloopOnTheMainOne) {
  Dialogue* d = Load("scripts", "scripts", {
      {"a", "a", "a", "dk", "Scripted line one", "0", "0", "tag started 1", "tag ended 1, wait 1"},
      {"a", "a", "b", "dk", "Scripted line two", "0", "0", "0", "mainloop, tag mainend 1"},
  });
  ASSERT_EQ(d->StartAt(0, 0, 0), 1);
  Frame(*d, 0.1f);
  EXPECT_EQ(TheGameState->GetTag("started"), 1);
  for (int i = 0; i < 20; ++i) Frame(*d, 0.1f);
  // Line one ended; its end script waits a second before line two starts.
  EXPECT_EQ(TheGameState->GetTag("ended"), 1);
  EXPECT_EQ(d->pendingAction, kPendingPlayLine);
  EXPECT_TRUE(d->IsBusy());
  for (int i = 0; i < 12; ++i) Frame(*d, 0.1f);
  EXPECT_EQ(d->pendingAction, kPendingNone);
  EXPECT_EQ(d->line->id, 1);
  // The last line's end script goes to the main queue; the conversation does not wait for it.
  for (int i = 0; i < 20; ++i) Frame(*d, 0.1f);
  EXPECT_FALSE(d->IsBusy());
  TheEventQueue->Update(0.1f);
  TheEventQueue->Update(0.1f);
  EXPECT_EQ(TheGameState->GetTag("mainend"), 1);
}

// A conversation of the chapter goes on across a location change, whose scenes take the speaker
// with them: its queues no longer act on him.
TEST_F(ConversationTest, ItsQueuesForgetASpeakerThatALocationChangeDeleted) {
  Dialogue* d = Load("harbour", "harbour", {
      {"a", "a", "a", "gorvin", "Wait for me", "0", "0", "wait 5, anim wave", "wait 1, anim bow"},
      {"a", "a", "b", "dk", "Coming", "0", "0", "0", "0"},
  });
  auto* speaker = new SceneObject;
  AddToScene(*scene_, speaker, "chars\\gorvin_model.gr2");
  TheLoadedScenes.push_back(scene_);  // the location's scenes own it now
  scene_ = nullptr;
  WriteFileBytes("scenes/quay.scn", "");
  WriteLocationFile("scenes/quay.loc", {{1, "scenes\\quay.scn"}});
  ASSERT_EQ(d->StartAt(0, 0, 0), 1);
  for (int i = 0; i < 21; ++i) Frame(*d, 0.1f);
  ASSERT_EQ(d->pendingAction, kPendingPlayLine);  // the end script waits
  EXPECT_EQ(d->startQueue.actor, speaker);
  EXPECT_EQ(d->endQueue.actor, speaker);

  TheEventQueue->AddEvent("location", "quay");
  TheEventQueue->Update(0.1f);
  ASSERT_EQ(TheLoadedScenes.size(), 1u);
  EXPECT_EQ(d->startQueue.actor, nullptr);
  EXPECT_EQ(d->endQueue.actor, nullptr);
  Play(*d);  // the bow has no one to play it, and the conversation goes on to its end
  EXPECT_FALSE(d->IsBusy());
  DeleteAllScenes();
}

// A conversation started again while its choice box slides out after a choice (a "talk" of
// another queue) plays the topic it was started at, and the box's slide ends with the restart
// instead of choosing a topic afterwards that has no line to play.
TEST_F(ConversationTest, StartedAgainWhileItsBoxSlidesOutItPlaysTheNewTopic) {
  Dialogue* d = LoadSceneDialogue("house", Visits());
  ASSERT_EQ(d->StartAt(0, kNoId, kNoId), 1);
  Play(*d);
  ASSERT_TRUE(d->choiceBoxOpen);
  for (int n = 0; n < 100 && d->slideState != kSlideStill; ++n) Frame(*d, 0.01f);
  d->OnClick(10, static_cast<std::int16_t>(600 - d->BoxHeight() + 2), 0);
  Frame(*d, 0.01f);
  ASSERT_EQ(d->slideState, kSlideOut);
  ASSERT_EQ(d->StartAt(0, 2, kNoId), 1);
  EXPECT_EQ(Play(*d), (Lines{"Topic C"}));
  EXPECT_TRUE(!d->IsBusy() || (d->choiceBoxOpen && d->slideState == kSlideStill)) << "the conversation stands still";
}

TEST_F(ConversationTest, MissingTopicOrLineEndsAtOnce) {
  Dialogue* d = Load("gaps", "gaps", {{"a", "a", "a", "dk", "A lonely line here"}, {"a", "b", "a", "dk", "Another"}});
  ASSERT_EQ(d->StartAt(0, 7, kNoId), 1);
  EXPECT_FALSE(d->active);
  ASSERT_EQ(d->StartAt(0, 0, 9), 1);
  EXPECT_FALSE(d->active);
}

TEST_F(ConversationTest, ProgressIsKeptInTheGameStateForSceneDialoguesOnly) {
  const std::vector<DialogueRow> rows = {{"a", "a", "a", "dk", "Said once and remembered", "0"},
                                         {"a", "b", "a", "dk", "Never chosen here"}};
  Dialogue* d = LoadSceneDialogue("yard", rows);
  ASSERT_EQ(d->StartAt(0, 0, kNoId), 1);
  Play(*d);
  std::uint16_t state = 0;
  std::uint32_t lineKey = 0;
  ASSERT_EQ(TheGameState->GetTalkRecord("yard.scn", 0, 0, &state, &lineKey), 1);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(lineKey, 0xFFFFFFFFu);
  EXPECT_EQ(EvalCondition("talk aa"), 1);

  // The scene loads again: nothing counts as said until the conversation starts.
  d = LoadSceneDialogue("yard", rows);
  EXPECT_EQ(EvalCondition("talk aa"), 0);
  ASSERT_EQ(d->Start(0), 1);
  EXPECT_EQ(EvalCondition("talk aa"), 1);
  EXPECT_EQ(OptionCount(*d), 1);  // only B

  // A hosted dialogue keeps its progress in memory only; one topic plays from its start each time.
  Dialogue* hosted = Load("gamegendk", "gamegendk", {{"a", "a", "a", "dk", "Hosted generic line"}});
  hosted->hosted = 1;
  const std::size_t records = TheGameState->talkRecords.size();
  for (int visit = 0; visit < 2; ++visit) {
    ASSERT_EQ(hosted->StartAt(0, kNoId, kNoId), 1);
    EXPECT_EQ(Play(*hosted), (Lines{"Hosted generic line"}));
  }
  EXPECT_EQ(TheGameState->talkRecords.size(), records);
  EXPECT_EQ(hosted->WasSaid("aa"), 1);
}

TEST_F(ConversationTest, SkipClickEndsTheSpokenLineAndPlainClicksDoNothing) {
  Dialogue* d = Load("skip", "skip", {{"a", "a", "a", "dk", "Long line to be skipped by a click"},
                                      {"a", "a", "b", "dk", "Next line", "0", "0", "0", "tag skipped 1"}});
  ASSERT_EQ(d->StartAt(0, 0, 0), 1);
  d->OnClick(400, 580, 0);
  EXPECT_EQ(d->line->id, 0);
  d->OnClick(400, 580, 1);
  EXPECT_EQ(d->line->id, 1);
  // The end script of a skipped line still runs; clicks wait for it.
  d->OnClick(400, 580, 1);
  EXPECT_EQ(d->pendingAction, kPendingOpenChoices);
  d->OnClick(400, 580, 1);
  Frame(*d, 0.1f);
  EXPECT_EQ(TheGameState->GetTag("skipped"), 1);
  EXPECT_FALSE(d->IsBusy());
}

}  // namespace

namespace {

// A line's script without "mainloop" runs on a queue that goes with its scene (or, for a hosted
// dialogue, with its chapter) once the location drops it: the main queue loads the location.
TEST_F(ConversationTest, ALocationFromALinesScriptIsLoadedByTheMainQueue) {
  new Interface;
  WriteFileBytes("scenes/quay.scn", "");
  WriteFileBytes("scenes/pier.scn", "");
  WriteLocationFile("scenes/chapter3harbour.loc", {{0, "scenes\\quay.scn"}, {1, "scenes\\pier.scn"}});
  struct Case {
    const char* what;
    DialogueRow line;
    bool hosted;
  };
  const char* go = "location chapter3harbour";
  for (const Case& c : {Case{"end script", {"a", "a", "a", "dk", "Off", "0", "0", "0", go}, false},
                        Case{"start script", {"a", "a", "a", "dk", "Off", "0", "0", go, "0"}, false},
                        Case{"hosted, another chapter", {"a", "a", "a", "dk", "Off", "0", "0", "0", go}, true}}) {
    SetLocationShown(0);
    TheCurrentChapter = 2;
    Dialogue* d = LoadSceneDialogue("inn", {c.line});
    TheLoadedScenes.push_back(scene_);  // the location's scenes own it now
    scene_ = nullptr;
    if (c.hosted) {
      WriteDialogueFile("gamegendk", {c.line});
      d = TheInterface->GetOrLoadDialogue("gamegendk");
      ASSERT_NE(d, nullptr);
    }
    ASSERT_EQ(d->StartAt(0, 0, 0), 1) << c.what;
    for (int frame = 0; frame < 100; ++frame) {
      TheEventQueue->Update(0.05f);
      TheInterface->UpdateDialogues(0.05f);
    }
    EXPECT_EQ(TheLoadedScenes.size(), 2u) << c.what;
    EXPECT_EQ(TheCurrentScene, TheLoadedScenes.empty() ? nullptr : TheLoadedScenes.back()) << c.what;
    EXPECT_EQ(TheLocationLoadInProgress, 0) << c.what;
    TheEventQueue->ClearEvents();
    TheInterface->ClearDialogues();
    DeleteAllScenes();
  }
  delete TheInterface;
}

}  // namespace
