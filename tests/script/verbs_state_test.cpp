/*
 * Drives the script verbs that change game state (tag, removetag, removestate, reset, savepos)
 * through an EventQueue and reads the results back from a GameState on the stack. A GameState puts
 * itself in TheGameState when constructed, and the verbs reach it through that global, so a test
 * that expects an effect declares its store before it runs events. The savepos verb and the model
 * form of removestate also depend on TheCurrentScene, which the last test points at its own scene
 * and then sets back to null.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/type_tag.h"

#include "script/condition.h"
#include "script/event_queue.h"
#include "state/game_state.h"

namespace {

// Runs `events` on a fresh queue until it is empty (each of these verbs completes at once).
void RunEvents(const char* events) {
  EventQueue q;
  q.QueueEvents(events, nullptr, 0);
  // The limit of 50 updates turns a verb that never completes into a failed check that shows its
  // text, instead of an endless loop.
  for (int i = 0; i < 50 && !q.pending.empty(); ++i) q.Update(0.016f);
  EXPECT_TRUE(q.pending.empty()) << events;
}

}  // namespace

TEST(StateVerbs, TagValues) {
  GameState s;
  struct Case {
    const char* events;
    const char* tag;
    // Values are kept modulo 65536: 70000 reads back as 70000 - 65536 = 4464, and -1 becomes
    // 65535, which is kAbsentTag. A missing or non-numeric value gives 0.
    std::uint16_t value;
  } cases[] = {
      {"tag a 5", "a", 5},       {"TAG b", "b", 0},         {"tag c -1", "c", kAbsentTag},
      {"tag d 65535", "d", kAbsentTag}, {"tag e 70000", "e", 4464}, {"tag f x", "f", 0},
      {"tag g -1, tag g 3", "g", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    RunEvents(c.events);
    EXPECT_EQ(s.GetTag(c.tag), c.value);
  }
}

TEST(StateVerbs, RemovingAndResetting) {
  GameState s;
  RunEvents("tag a 1, tag b 2, removetag A, tag c 3");
  EXPECT_EQ(s.GetTag("a"), kAbsentTag);
  EXPECT_EQ(s.GetTag("b"), 2);
  s.SetState("x", "y");
  s.SetState("wearing", "z");
  RunEvents("removestate X");
  EXPECT_EQ(s.GetState("x"), 0);
  RunEvents("removestate wearing");  // no model word: the state named "wearing" itself
  EXPECT_EQ(s.GetState("wearing"), 0);
  s.SetState("wearing hero_model", "coat");
  RunEvents("removestate wearing hero");  // no current scene, so no model is found
  EXPECT_EQ(s.GetState("wearing hero_model"), 1);
  RunEvents("reset");
  EXPECT_TRUE(s.tags.empty() && s.states.empty());
  RunEvents("savepos");  // no actor and no scene: nothing
  EXPECT_TRUE(s.positions.empty());
}

TEST(StateVerbs, TagVerbWaitsWhileALoadedGameWaits) {
  GameState s;
  s.loadPending = 1;
  RunEvents("tag a 4");
  EXPECT_EQ(s.GetTag("a"), kAbsentTag);
  s.loadPending = 0;
  RunEvents("tag a 4");
  EXPECT_EQ(s.GetTag("a"), 4);
}

TEST(StateVerbs, WithoutAGameStateNothingHappens) {
  // A store left registered by an earlier test would make the run below prove nothing.
  ASSERT_EQ(TheGameState, nullptr);
  RunEvents("tag a 1, removetag a, removestate b, reset, savepos");
}

// A condition reads the tag as a signed 16-bit number: one set to 40000 tests equal to -25536.
TEST(StateVerbs, TagSetByTheVerbTestsInAConditionAsASigned16BitValue) {
  GameState s;
  RunEvents("tag high 40000, tag low 7");
  EXPECT_EQ(s.GetTag("high"), 40000);
  EXPECT_EQ(EvalCondition("tag high -25536, tag low 7"), 1);
  EXPECT_EQ(EvalCondition("tag high 40000"), 0);
}

TEST(StateVerbs, SceneAndActorRows) {
  GameState s;
  Scene scene;
  std::snprintf(scene.name, sizeof scene.name, "scenes\\chapter1\\beach.dk4");
  auto* hero = new SceneObject;
  std::snprintf(hero->name, sizeof hero->name, "models\\hero_model.gr2");
  hero->typeTag = kTagPlayer;
  hero->isDefaultPlayer = 1;
  hero->position[0] = 10;
  hero->rotation[1] = 1.5f;
  scene.objects->objects.push_back(hero);
  TheCurrentScene = &scene;

  EventQueue q;
  q.QueueEvents("savepos", nullptr, 0);
  EXPECT_EQ(q.actor, hero);  // queued events act on the scene's player character
  q.Update(0.0f);
  float p[3] = {}, r[3] = {};
  // The record is keyed by the part of both names after the last backslash, so the folders of the
  // scene and the model don't matter to the lookup.
  ASSERT_EQ(s.GetPosition("beach.dk4", "hero_model.gr2", p, r), 1);
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(r[1], 1.5f);

  char wearing[300];
  std::snprintf(wearing, sizeof wearing, "wearing %s", hero->name);
  s.SetState(wearing, "coat");
  RunEvents("removestate wearing nobody");
  EXPECT_EQ(s.GetState(wearing), 1);
  // The word matches part of the model's name without regard to case, and the state removed is the
  // one under the object's full name, path included.
  RunEvents("removestate wearing HERO");
  EXPECT_EQ(s.GetState(wearing), 0);
  // The scene lives on this test's stack, so the global must not outlive it.
  TheCurrentScene = nullptr;
}
