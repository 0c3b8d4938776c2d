// The flow, input and screen rows of the verb table: which complete at once and which hold the
// queue, and the scene rows acting on the current scene only.
#include <gtest/gtest.h>

#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scene_object_list.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/event_queue_view.h"

TEST(FlowVerbs, RowsCompleteAtOnceOrHoldTheQueue) {
  struct Case {
    const char* event;
    bool holds;  // still running after the update that started it
    int locked;  // the input lock afterwards (every verb here but "unlock" leaves it set)
  } cases[] = {
      {"juncture", false, 1},  {"mainloop", false, 1},  {"terminate", false, 1}, {"TERMINATE now", false, 1},
      {"lock", false, 1},      {"unlock", false, 0},    {"wait 2", true, 1},     {"Wait 0.25", true, 1},
      {"wait 0", false, 1},    {"wait -3", false, 1},   {"wait soon", false, 1}, {"wait", false, 1},
      // Without a current scene the scene rows have nothing to act on.
      {"update", false, 1},    {"updatemusic", false, 1}, {"convert", false, 1}, {"light x lamp on", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    EventQueue q;
    q.QueueEvents(c.event, nullptr, 0);
    q.AddEvent("juncture");
    q.Update(0.0f);
    EXPECT_EQ(q.busy, c.holds ? 1 : 0);
    EXPECT_EQ(PendingEvents(q).size(), c.holds ? 2u : 1u);
    EXPECT_EQ(q.inputLocked, c.locked);
  }
}

TEST(FlowVerbs, UpdateReevaluatesTheVisibilityOfTheCurrentScenesObjects) {
  GameState state;
  Scene scene;
  auto* door = new SceneObject;
  std::snprintf(door->name, sizeof door->name, "door");
  std::snprintf(door->visibilityCondition, sizeof door->visibilityCondition, "tag open 1");
  scene.objects->objects.push_back(door);
  auto* wall = new SceneObject;  // no condition: always shown
  scene.objects->objects.push_back(wall);
  door->SetActive(1);
  wall->SetActive(1);
  EXPECT_EQ(door->visible, 0u);

  EventQueue q;
  auto run = [&q](const char* events) {
    q.QueueEvents(events, nullptr, 0);
    for (int i = 0; i < 20 && !q.pending.empty(); ++i) q.Update(0.016f);
    EXPECT_TRUE(q.pending.empty()) << events;
  };
  run("tag open 1, update");  // no current scene: nothing is re-evaluated
  EXPECT_EQ(door->visible, 0u);
  TheCurrentScene = &scene;
  run("update");
  EXPECT_EQ(door->visible, 1u);
  run("tag open 0");  // a tag alone changes nothing until the next "update"
  EXPECT_EQ(door->visible, 1u);
  run("UPDATE");
  EXPECT_EQ(door->visible, 0u);
  EXPECT_EQ(wall->visible, 1u);
  run("updatemusic");  // no sound system: nothing, at once
  TheCurrentScene = nullptr;
}
