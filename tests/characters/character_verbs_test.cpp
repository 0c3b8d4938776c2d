// The script verbs that move, turn and dress the queue's actor, start and pause idle scripts, and
// the condition keywords that ask the player character.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "characters/walking_character.h"
#include "gltf/gltf_builder.h"
#include "scene/location.h"
#include "script/condition.h"
#include "support/event_queue_view.h"
#include "walking_stage.h"

namespace {

// The verbs are driven through the main queue without an interface. The player starts at cell (10,
// 32) with heading 90, which is along +x, so a walk to (30, 32) needs no turn first.
class CharacterVerbs : public ::testing::Test {
 protected:
  void SetUp() override {
    stage.WriteFigure("hero");
    stage.WriteFigure("friend");
    hero = stage.AddPlayer("hero", 10, 32, 90);
  }
  // Queues the events with the player as actor and runs one update, which starts the first.
  void Queue(const char* events) {
    // What an earlier step left waiting is dropped, so the single update below starts the new
    // script's first event.
    stage.queue.ClearEvents();
    stage.queue.QueueEvents(events, nullptr, 0);
    stage.queue.Update(0.01f);
  }
  // An empty text stands for no current event, so a comparison fails instead of reading through
  // null.
  std::string Current() const { return stage.queue.current ? stage.queue.current->verb : ""; }
  // The limit is in seconds of stage time. Twenty cells are 1000 units, about 6.7 seconds at the
  // walking speed of 150, well within the default of 20.
  float Until(const std::function<bool()>& done, float limit = 20) { return stage.RunUntil(done, limit); }

  WalkStage stage;
  PlayerCharacter* hero = nullptr;
};

TEST_F(CharacterVerbs, WalkWaitsForTheArrivalAndWalkaGoesOnAtOnce) {
  Queue("walk 30 32");
  EXPECT_EQ(Current(), "walk");
  EXPECT_EQ(stage.queue.inputLocked, 0) << "walking leaves the player's input free";
  // This link is how the arrival reaches the queue and completes the event. With "walka" it stays
  // null, so nothing waits for the walk.
  EXPECT_EQ(hero->notifyQueue, &stage.queue);
  Until([&] { return !stage.Waiting(); });
  EXPECT_EQ(hero->state, kWalkIdle);
  EXPECT_EQ(stage.CellOf(*hero), std::make_pair(30, 32));

  Queue("walka 10 32,tag next 1");
  EXPECT_NE(hero->state, kWalkIdle);
  EXPECT_EQ(hero->notifyQueue, nullptr);
  stage.Run(0.05f);
  EXPECT_EQ(stage.state.GetTag("next"), 1) << "the event after walka ran while the walk goes on";
  EXPECT_NE(hero->state, kWalkIdle);
}

TEST_F(CharacterVerbs, WalkTargetsByNameByCellAndNothingToWalkTo) {
  NpcCharacter* chest = stage.AddNpc("friend", 30, 32);
  Queue("walk friend");
  EXPECT_EQ(hero->walkTarget, chest);
  Until([&] { return !stage.Waiting(); });
  // A walk to a character stops 125 units short of it, where a walk to a cell ends on the cell
  // itself.
  EXPECT_NEAR(std::hypot(hero->position[0] - chest->position[0], hero->position[2] - chest->position[2]), 125, 0.5f);

  Queue("walk 12");  // one number: the cell (12, 0)
  EXPECT_EQ(hero->lastGoal[0], 12);
  EXPECT_EQ(hero->lastGoal[1], 0);
  // The walk to (12, 0) would otherwise still be going when the cases below expect him to stand.
  hero->Stop();

  // No walk can begin from these. The verb must then complete at once, or the queue would wait for
  // an arrival that never comes.
  for (const char* events : {"walk nobody", "walk -1 -1", "run nobody", "walka nobody", "walk 99 99"}) {
    Queue(events);
    EXPECT_FALSE(stage.Waiting()) << events;
    EXPECT_EQ(hero->state, kWalkIdle) << events;
  }
}

TEST_F(CharacterVerbs, RunBecomesAWalkThatRunsAndASecondClickKeepsIt) {
  Queue("run 30 32");
  // The event's verb is changed to "walk", so code that looks for a walk in progress finds a run
  // too.
  EXPECT_EQ(Current(), "walk");
  // The goal lies straight ahead, so there is no turning state before the run.
  EXPECT_EQ(hero->state, kRunning);
  EXPECT_EQ(hero->moveRate, 2000);
  stage.queue.RunIfWalking();
  EXPECT_EQ(hero->state, kRunning);
  const float took = Until([&] { return !stage.Waiting(); });
  // Twenty cells of 50 units are 1000, and at 300 a second that takes 3.33 seconds.
  EXPECT_NEAR(took, 1000.0f / 300, 0.03f);

  // A walk made a run by the second click on its target.
  Queue("walk 10 32");
  // He now stands at (30, 32) facing +x and the goal is behind him, so he turns first. The second
  // click then changes only what follows the turn.
  EXPECT_EQ(hero->state, kTurnThenWalk);
  stage.queue.RunIfWalking();
  EXPECT_EQ(hero->state, kTurnThenRun);
}

TEST_F(CharacterVerbs, RotateByDegreesTowardNamesOrAtOnce) {
  struct Case {
    const char* events;
    bool waits;
    float degrees;  // the heading afterwards
  } cases[] = {
      {"rotate 180", true, 180}, {"rotate 0", true, 0},       {"rotate -90", true, 270},
      {"rotate home", true, 0},  {"rotate nobody", false, 90}, {"rotate 91", false, 90},
  };
  for (const Case& c : cases) {
    // Each case starts from heading 90, so an end at 90 means that no turn was made. A request for
    // -90 ends at 270, since the heading is kept within one full circle.
    hero->rotation[1] = 90 / kDegreesPerRadian;
    // Home differs from the starting heading, so "rotate home" has a real turn to make.
    hero->homeRotation[1] = 0;
    Queue(c.events);
    // For "rotate 91" this is the telling check: the heading test allows 2 degrees and could not
    // tell 90 from 91, but a turn of one degree is not started at all.
    EXPECT_EQ(stage.Waiting(), c.waits) << c.events;
    EXPECT_EQ(stage.queue.inputLocked, 0) << c.events;
    Until([&] { return !stage.Waiting(); }, 3);
    EXPECT_EQ(hero->state, kWalkIdle) << c.events;
    EXPECT_NEAR(hero->rotation[1] * kDegreesPerRadian, c.degrees, 2) << c.events;
  }
  // "rotatea" turns on while the next event runs; it locks the input like any other verb.
  Queue("rotatea 270,wait 5");
  stage.Run(0.02f);
  EXPECT_EQ(Current(), "wait");
  // A turn on the spot uses the same state as the turn before a walk.
  EXPECT_EQ(hero->state, kTurnThenWalk);
  EXPECT_EQ(stage.queue.inputLocked, 1);
  // "rotate camera" faces the camera's side of the character.
  hero->rotation[1] = 0;
  // Heading 0 looks along +z and 90 along +x. The camera is 500 toward -x and 500 toward +z, which
  // is -45 degrees, or 315.
  stage.scene.camera.camera.Position[0] = hero->position[0] - 500;
  stage.scene.camera.camera.Position[2] = hero->position[2] + 500;
  Queue("rotate camera");
  Until([&] { return !stage.Waiting(); }, 3);
  EXPECT_NEAR(hero->rotation[1] * kDegreesPerRadian, 315, 2);
}

TEST_F(CharacterVerbs, WearRemembersThePartAndTakesTheOutfitOff) {
  // The chapter is still 0 here, and the part's name is extended to form the file name: "cape" is
  // read from items\Chapter0\capeb_model.gr2.
  for (const char* part : {"clothes", "dkhero", "cape"})
    gltf::WriteFile(stage.data.Prepare(std::string("items\\Chapter0\\") + part + "b_model.gr2"),
                    gltf::WriteGlb(gltf::SkinnedFigure()));
  hero->Attach("clothes", 1);
  hero->Attach("dkhero", 1);
  EXPECT_EQ(EvalCondition("wearing clothes"), 1);
  Queue("wear cape");
  EXPECT_FALSE(stage.Waiting());
  EXPECT_FALSE(hero->HasAttachment("clothes"));
  EXPECT_FALSE(hero->HasAttachment("dkhero"));
  EXPECT_TRUE(hero->HasAttachment("cape"));
  char worn[256] = "";
  // The state's key is "wearing " followed by the model's file name, and its value is the part.
  ASSERT_EQ(stage.state.GetState("wearing hero_model.gr2", worn), 1);
  EXPECT_STREQ(worn, "cape");
  EXPECT_EQ(EvalCondition("wearing cape"), 1);
  EXPECT_EQ(EvalCondition("wearing clothes"), 0);

  // The next entry dresses it from the state, until the state goes.
  hero->Detach(nullptr);
  hero->SetActive(0);
  hero->SetActive(1);
  EXPECT_TRUE(hero->HasAttachment("cape"));
}

TEST_F(CharacterVerbs, InrectAsksThePlayersFlag) {
  EXPECT_EQ(EvalCondition("inrect"), 0);
  hero->inTriggerRect = 1;
  EXPECT_EQ(EvalCondition("inrect"), 1);
  // Without a current scene there is no player to ask, and both conditions must come out as 0. The
  // global is put back afterwards for the rest of the fixture.
  TheCurrentScene = nullptr;
  EXPECT_EQ(EvalCondition("inrect"), 0);
  EXPECT_EQ(EvalCondition("wearing x"), 0);
  TheCurrentScene = &stage.scene;
}

TEST_F(CharacterVerbs, VerbsWithoutAWalkingActorCompleteAtOnce) {
  for (const char* verb : {"walk 30 32", "walka 30 32", "run 30 32", "rotate 180", "rotatea 180", "wear cape", "loop"}) {
    stage.queue.ClearEvents();
    stage.queue.QueueEvents(verb, nullptr, 0);
    // The actor is removed after queuing, because queuing makes the player the actor. The Queue
    // helper cannot be used here: its update would run the verb with him.
    stage.queue.actor = nullptr;
    stage.queue.Update(0.01f);
    EXPECT_FALSE(stage.Waiting()) << verb;
    EXPECT_TRUE(stage.queue.pending.empty()) << verb;
  }
  EXPECT_EQ(hero->state, kWalkIdle);
}

// A character that its update does not move (steered or flown by a mini-game, hidden, or left in a
// scene that is not current) takes no walk or turn: the verbs complete at once rather than wait for
// ever for a notice that no frame would send.
TEST_F(CharacterVerbs, CharactersThatDoNotMoveTakeNoWalkOrTurn) {
  struct Case {
    const char* state;
    std::function<void()> enter, leave;
  };
  const Case cases[] = {
      {"steered", [&] { hero->mouseSteering = 1; }, [&] { hero->mouseSteering = 0; }},
      {"flying", [&] { hero->flying = 1; }, [&] { hero->flying = 0; }},
      {"hidden", [&] { hero->Hide(); }, [&] { hero->Show(); }},
      {"in a scene not shown", [&] { hero->SetActive(0); }, [&] { hero->SetActive(1); }},
  };
  for (const Case& c : cases) {
    c.enter();
    for (const char* events : {"walk 30 32", "run 30 32", "walk friend", "rotate 180", "rotate camera"}) {
      stage.AddNpc("friend", 30, 40);
      Queue(events);
      stage.Run(0.05f);
      EXPECT_FALSE(stage.Waiting()) << events << " on a character " << c.state;
      EXPECT_EQ(hero->notifyQueue, nullptr) << events << " on a character " << c.state;
    }
    c.leave();
  }
  // Shown, active and on foot again, it walks.
  Queue("walk 30 32");
  EXPECT_TRUE(stage.Waiting());
}

// A walk or turn another queue starts takes the character over: the queue that waited for its
// first walk goes on; a walk that does not start leaves the first one going.
TEST_F(CharacterVerbs, AWalkTakenOverByAnotherQueueLetsTheFirstGoOn) {
  for (const auto& [second, firstGoesOn] :
       {std::pair{"walk 20 40", true}, std::pair{"walka 20 40", true}, std::pair{"rotate 180", true},
        std::pair{"walk 99 99", false}, std::pair{"walk nobody", false}}) {
    hero->Stop();
    stage.CellCentre(10, 32, hero->position);
    Queue("walk 30 32");
    ASSERT_TRUE(stage.Waiting());
    EventQueue other;
    other.QueueEvents(second, nullptr, 0);
    other.Update(0.01f);
    EXPECT_EQ(!stage.Waiting(), firstGoesOn) << second;
    Until([&] { return !stage.Waiting() && hero->state == kWalkIdle; });
    EXPECT_FALSE(stage.Waiting()) << second << ": the first walk never ended";
    hero->notifyQueue = nullptr;
  }
}

// The steering plays its own run and idle: a script's animation of a steered character ends at
// the next frame for its script too.
TEST_F(CharacterVerbs, AnAnimationOfASteeredCharacterEndsForItsScript) {
  stage.WriteFigure("dancer", {"idle1", "walk", "run", "rotate", "wave"});
  NpcCharacter* dancer = stage.AddNpc("dancer", 12, 32, 90);
  dancer->mouseSteering = 1;
  Queue("setchar dancer,anim wave 3");
  stage.queue.Update(0.01f);
  ASSERT_EQ(Current(), "anim");
  stage.Run(0.1f);
  EXPECT_FALSE(stage.Waiting());
}

class IdleVerbs : public CharacterVerbs {
 protected:
  void SetUp() override {
    CharacterVerbs::SetUp();
    npc = new NpcCharacter;
    // The script is added before the character is placed, since entering the scene is what chooses
    // and starts an idle script.
    npc->AddIdleScript("", "tag idled 1,wait 0.5,tag waited 1");
    stage.Place(npc, "friend", 20, 40, 0);
  }
  NpcCharacter* npc = nullptr;
};

TEST_F(IdleVerbs, SetcharPausesTheIdleScriptAndTheEmptyMainQueueResumesIt) {
  // After 0.2 seconds the first tag is set and the script is inside its wait of 0.5.
  stage.Run(0.2f);
  ASSERT_EQ(stage.state.GetTag("idled"), 1);
  Queue("setchar friend,walk 25 40,wait 1");
  // The update inside Queue carried out "setchar"; this one starts the walk with the new actor.
  stage.queue.Update(0.01f);
  EXPECT_EQ(stage.queue.actor, npc);
  EXPECT_EQ(npc->idleScriptPaused, 1u);
  EXPECT_EQ(Current(), "walk");
  EXPECT_EQ(npc->notifyQueue, &stage.queue);
  Until([&] { return Current() == "wait"; }, 5);
  EXPECT_EQ(stage.CellOf(*npc), std::make_pair(25, 40));
  // Five cells are 250 units, more than a second and a half of walking. An idle script that was
  // not paused would have finished its wait by now.
  EXPECT_EQ(stage.state.GetTag("waited"), kAbsentTag);
  Until([&] { return stage.queue.pending.empty(); }, 3);
  EXPECT_EQ(npc->idleScriptPaused, 0u);
  // The interrupted wait runs whole again.
  stage.Run(0.4f);
  // About 0.2 seconds of the wait had passed before the pause. Had it gone on from there, these
  // 0.4 would have brought it past 0.5 and set the tag.
  EXPECT_EQ(stage.state.GetTag("waited"), kAbsentTag);
  stage.Run(0.2f);
  EXPECT_EQ(stage.state.GetTag("waited"), 1);
}

TEST_F(IdleVerbs, ATalkWithTheCharacterPausesItsIdleScriptUntilTheMainQueueEmpties) {
  stage.Run(0.2f);
  stage.queue.ClearEvents();
  // The character is passed as the owner of the events, and this is what ties the talk to its idle
  // script; the same kind of script without an owner pauses nothing below.
  stage.queue.QueueEvents("talk a,wait 0.3", npc, 0);  // its own click events
  stage.queue.Update(0.01f);
  EXPECT_EQ(npc->idleScriptPaused, 1u);
  stage.Run(0.2f);
  EXPECT_EQ(npc->idleScriptPaused, 1u);
  // Together with the 0.2 above this passes the wait of 0.3, so the main queue is empty and the
  // idle script resumes.
  stage.Run(0.2f);
  EXPECT_EQ(npc->idleScriptPaused, 0u);

  // Events of something else leave the idle script alone.
  stage.queue.QueueEvents("talk a,wait 1", nullptr, 0);
  stage.queue.Update(0.01f);
  EXPECT_EQ(npc->idleScriptPaused, 0u);
}

TEST_F(IdleVerbs, LoopQueuesTheScriptAgainOnTheCharactersOwnQueue) {
  npc->ClearIdleScripts();
  npc->AddIdleScript("", "tag count 1,loop");
  // The character has already entered with its old script, so it must leave and enter again to
  // take up the new one.
  npc->SetActive(0);
  npc->SetActive(1);
  stage.Run(0.2f);
  EXPECT_EQ(stage.state.GetTag("count"), 1);
  // The tag is 1 after one pass or after many. Only events still waiting show the repetition,
  // since a script without "loop" would have run out.
  EXPECT_FALSE(npc->idleQueue->pending.empty()) << "looping";
  // "loop" on the main queue for the player, who has no idle scripts, does nothing.
  Queue("loop");
  EXPECT_FALSE(stage.Waiting());
  EXPECT_EQ(hero->idleQueue, nullptr);
}

}  // namespace
