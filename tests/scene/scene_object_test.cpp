// Caption and event rule selection, and visibility with conditions, graphics setting and activity.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "scene/scene_object.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/scene_files.h"

namespace {

// "demo" never holds and "!demo" always does; "!use ..." holds (no item is in use) and still
// names the word use.
constexpr const char* kFalse = "demo";
constexpr const char* kTrue = "!demo";

// Rules are tried in the order of these calls. An empty override_ leaves caption to be shown, and
// a non-empty one is shown instead of it. strcpy checks no length, so the strings must fit the
// rule's arrays.
void AddCaption(SceneObject& o, const char* condition, const char* caption, const char* override_ = "") {
  auto rule = std::make_unique<ObjectCaptionRule>();
  std::strcpy(rule->condition, condition);
  std::strcpy(rule->caption, caption);
  std::strcpy(rule->captionOverride, override_);
  o.captionRules.push_back(std::move(rule));
}

// Ownership of the rule passes to the object's vector with the move, so rule is empty afterwards.
void AddEvents(SceneObject& o, const char* condition, const char* events) {
  auto rule = std::make_unique<ObjectEventRule>();
  std::strcpy(rule->condition, condition);
  std::strcpy(rule->events, events);
  o.eventRules.push_back(std::move(rule));
}

TEST(RuleSelection, CaptionsTakeTheFirstHoldingRuleThenTheDefault) {
  RecordingObject o(kTagTestPicture, 13);
  std::strcpy(o.defaultCaption, "Lamp");
  char out[256] = "stale";
  o.GetCaption(out, 0);
  EXPECT_STREQ(out, "Lamp");
  std::strcpy(o.defaultCaptionOverride, "Brass lamp");
  o.GetCaption(out, 0);
  EXPECT_STREQ(out, "Brass lamp");
  AddCaption(o, kFalse, "never");
  AddCaption(o, kTrue, "first holding", "shown instead");
  AddCaption(o, kTrue, "second holding");
  o.GetCaption(out, 0);
  EXPECT_STREQ(out, "shown instead");
  // With useOnly only rules naming use count, and nothing falls back to the default.
  o.GetCaption(out, 1);
  // Neither holding rule contains the word use, so both are passed over. The buffer still held
  // "shown instead" before the call, so the empty text shows that finding nothing clears it.
  EXPECT_STREQ(out, "");
  AddCaption(o, "!use hammer", "use caption");
  o.GetCaption(out, 1);
  EXPECT_STREQ(out, "use caption");
}

// Here a condition is matched rather than evaluated: its first word against the verb and its
// second, if there is one, against the name of the other object. The result is 1 with a caption,
// or 0 with an empty text.
TEST(RuleSelection, UseCaptionsReadConditionsAsVerbAndObjectPatterns) {
  RecordingObject o(kTagTestPicture, 13);
  AddCaption(o, "give hammer", "Give the hammer");
  AddCaption(o, "give", "Give it", "Hand it over");
  AddCaption(o, "combine", "Combine");
  RecordingObject hammer(kTagTestModel, 15), rope(kTagTestModel, 15);
  // "hammer" must fit this name although the case differs and other text surrounds the word.
  std::strcpy(hammer.name, "items\\Hammer_model");
  std::strcpy(rope.name, "items\\rope_model");
  struct Case {
    const char* verb;
    SceneObject* other;
    int found;
    const char* caption;
  };
  // Both give rules fit the hammer, and the one added first wins. For the rope only the plain
  // "give" fits, so its override is shown.
  const Case cases[] = {
      {"give", nullptr, 1, "Hand it over"},  // the two-word rule needs another object
      {"give", &hammer, 1, "Give the hammer"},
      {"give", &rope, 1, "Hand it over"},
      {"combine", &rope, 1, "Combine"},
      {"use", &hammer, 0, ""},
  };
  for (const Case& c : cases) {
    char out[256] = "stale";
    EXPECT_EQ(o.GetUseCaption(c.verb, out, c.other), c.found) << c.verb;
    EXPECT_STREQ(out, c.caption) << c.verb;
  }
}

TEST(RuleSelection, EventsWithAndWithoutUseOnly) {
  RecordingObject o(kTagTestPicture, 13);
  char out[256] = "stale";
  // A result of 1 does not promise anything to run: without rules and default the normal lookup
  // still returns 1, with an empty text. The use-only lookup returns 0 when no rule serves it.
  EXPECT_EQ(o.GetEvents(out, 0), 1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(o.GetEvents(out, 1), 0);
  std::strcpy(o.defaultEvents, "walk 3 4");
  AddEvents(o, kFalse, "never");
  AddEvents(o, kTrue, "talk a");
  // A holding rule without the word use serves clicks only.
  EXPECT_EQ(o.GetEvents(out, 1), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(o.GetEvents(out, 0), 1);
  EXPECT_STREQ(out, "talk a");
  AddEvents(o, "!use key", "open door");
  EXPECT_EQ(o.GetEvents(out, 1), 1);
  EXPECT_STREQ(out, "open door");
  o.eventRules.clear();
  EXPECT_EQ(o.GetEvents(out, 0), 1);
  EXPECT_STREQ(out, "walk 3 4");
}

// The first condition contains "demo", which never holds, yet its rule is found, so the condition
// is only searched for words. For give, the rule with the word wrong is returned and not the plain
// one behind it.
TEST(RuleSelection, WrongEventsNameTheVerbAndWrongWithoutEvaluation) {
  RecordingObject o(kTagTestPicture, 13);
  AddEvents(o, "use wrong demo", "script nope");
  AddEvents(o, "give wrong", "script nogive");
  AddEvents(o, "give", "script give");
  char out[256] = "stale";
  EXPECT_EQ(o.GetWrongEvents("use", out), 1);
  EXPECT_STREQ(out, "script nope");
  EXPECT_EQ(o.GetWrongEvents("give", out), 1);
  EXPECT_STREQ(out, "script nogive");
  EXPECT_EQ(o.GetWrongEvents("combine", out), 0);
  EXPECT_STREQ(out, "");
}

// The result is 1 when there is a default text or at least one rule that is not about use.
// Conditions are not evaluated: "tag x" counts although nothing here sets that tag.
TEST(RuleSelection, HasEventsUnlessEveryRuleIsAUseRule) {
  struct Case {
    const char* defaultEvents;
    std::vector<const char*> conditions;
    int want;
  };
  const Case cases[] = {
      {"", {}, 0},
      {"walk 1 1", {}, 1},
      {"", {"tag gotkey"}, 1},
      {"", {"use key"}, 0},
      {"", {"use key", "USE rope"}, 0},
      {"", {"use key", "tag x"}, 1},
      {"talk a", {"use key"}, 1},
  };
  for (const Case& c : cases) {
    RecordingObject o(kTagTestPicture, 13);
    std::strcpy(o.defaultEvents, c.defaultEvents);
    for (const char* condition : c.conditions) AddEvents(o, condition, "x");
    EXPECT_EQ(o.HasEvents(), c.want) << c.defaultEvents << " / " << c.conditions.size() << " rules";
  }
}

// visible is the object's own flag, while IsVisible also needs the object to be active. A new
// object has the flag set but is inactive, so it does not count as visible.
TEST(Visibility, ObjectsAreVisibleOnlyWhileActive) {
  RecordingObject o(kTagTestPicture, 13);
  EXPECT_EQ(o.visible, 1u);
  EXPECT_EQ(o.IsVisible(), 0);
  o.SetActive(1);
  EXPECT_EQ(o.IsVisible(), 1);
  o.Hide();
  o.SetActive(0);
  o.SetActive(1);
  EXPECT_EQ(o.IsVisible(), 1);  // entering again shows an object without a condition
  o.SetActive(0);
  EXPECT_EQ(o.visible, 1u);
  EXPECT_EQ(o.IsVisible(), 0);
}

// What a script waits for of an object ends with its scene: nothing updates the object after.
TEST(Visibility, LeavingTheSceneEndsTheEventThatWaitsForTheObject) {
  for (const char* verb : {"play", "walk", "anim", "open"}) {
    RecordingObject o(kTagTestPicture, 13);
    o.SetActive(1);
    EventQueue queue;
    queue.AddEvent(verb);
    queue.busy = 1;
    // Together with busy this is the state of a started event. The pointer is taken after AddEvent
    // because front() needs a non-empty container.
    queue.current = &queue.pending.front();
    o.notifyQueue = &queue;
    o.SetActive(0);
    EXPECT_EQ(queue.busy, 0) << verb;
    EXPECT_TRUE(queue.pending.empty()) << verb;
    // The queue is declared after the object and so is destroyed first; a pointer kept here would
    // outlive it.
    EXPECT_EQ(o.notifyQueue, nullptr) << verb;
  }
  // An event of a verb that waits for no object is left alone.
  RecordingObject o(kTagTestPicture, 13);
  o.SetActive(1);
  EventQueue queue;
  queue.AddEvent("talk", "a");
  queue.busy = 1;
  queue.current = &queue.pending.front();
  o.notifyQueue = &queue;
  o.SetActive(0);
  EXPECT_EQ(queue.busy, 1);
}

TEST(Visibility, NonEssentialObjectsHideUnderTheLowGraphicsSetting) {
  for (int setting : {0, 1}) {
    GraphicsSetting = setting;
    RecordingObject o(kTagTestPicture, 13);
    o.nonEssential = 1;
    o.SetActive(1);
    EXPECT_EQ(o.visible, 1u);
    // The setting doubles as the expected result: 0 hides the object and 1 shows it, while the
    // visible flag stays 1 in both cases.
    EXPECT_EQ(o.IsVisible(), setting) << "graphics " << setting;
  }
  // The setting is global and would carry over into later tests, so it is put back whatever the
  // loop used last.
  GraphicsSetting = 1;
}

TEST(Visibility, ConditionsAreEvaluatedOnEntryAndOnRefreshOnly) {
  RecordingObject o(kTagTestPicture, 13);
  std::strcpy(o.visibilityCondition, kFalse);
  o.SetActive(1);
  EXPECT_EQ(o.IsVisible(), 0);
  std::strcpy(o.visibilityCondition, kTrue);
  EXPECT_EQ(o.IsVisible(), 0);  // nothing re-evaluates by itself
  o.Refresh();
  EXPECT_EQ(o.IsVisible(), 1);
  std::strcpy(o.visibilityCondition, kFalse);
  // Show wins over the condition, which is false by now, but only until the next entry evaluates
  // it again.
  o.Show();
  EXPECT_EQ(o.IsVisible(), 1);
  o.SetActive(0);
  o.SetActive(1);
  EXPECT_EQ(o.IsVisible(), 0);
}

TEST(Visibility, AConditionOnTheGameStateHoldsFromTheNextEntryOrUpdate) {
  // Constructing the state is enough for tag conditions to see it, since it stores itself in
  // TheGameState.
  GameState state;
  RecordingObject o(kTagTestPicture, 13);
  std::strcpy(o.visibilityCondition, "tag lamplit");
  o.SetActive(1);
  EXPECT_EQ(o.IsVisible(), 0);
  state.SetTag("lamplit", 1);
  EXPECT_EQ(o.IsVisible(), 0);
  o.Refresh();  // the script verb "update"
  EXPECT_EQ(o.IsVisible(), 1);
  state.RemoveTag("lamplit");
  o.SetActive(0);
  o.SetActive(1);
  EXPECT_EQ(o.IsVisible(), 0);
}

TEST(SceneObjectBase, NamesAreCutToTheField) {
  RecordingObject o(kTagTestPicture, 13);
  const std::string longName(400, 'n');
  // The qualified call runs the base class's version even if RecordingObject overrides it. Of the
  // 400 characters 255 remain.
  EXPECT_EQ(o.SceneObject::SetName(longName.c_str()), 0);
  EXPECT_EQ(std::strlen(o.name), 255u);
  EXPECT_TRUE(o.IsAbstract() == 0);
  std::strcpy(o.name, "chars\\HOBBARD.TGA");
  EXPECT_EQ(o.SceneObject::IsCharacter(), 1);
}

TEST(SceneObjectBase, AnchoringNeedsALoadedRectangleAndACurrentScene) {
  RecordingObject o(kTagTestModel, 15);
  o.screenRect = {1, 2, 3, 4};
  o.AnchorRect();
  EXPECT_EQ(o.screenRect.right, 3);
  // The rectangle is loaded now, so the missing scene is the one thing left to stop the anchoring.
  // Had it gone through, screenRect.left could not be relied on to stay 1.
  o.loadedRect = {10, 20, 110, 220};
  o.AnchorRect();  // no current scene: nothing is recorded
  EXPECT_EQ(o.screenRect.left, 1);
  EXPECT_EQ(o.anchorOffset.x, 0);
}

}  // namespace
