// A scene's draw order, picking and lookups over objects placed by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/granny/camera.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/scene_files.h"

namespace {

class SceneObjects : public ::testing::Test {
 protected:
  // Appends to the scene's list and raises its separate count by hand, since the two must stay in
  // step. The list deletes its objects when it is destroyed, so the returned pointer is only
  // borrowed.
  RecordingObject* Add(const char* name, TypeTag tag = kTagTestPicture, float z = 0, float depth = 0) {
    auto* o = new RecordingObject(tag, 13);
    std::strcpy(o->name, name);
    o->position[2] = z;
    o->sortDepth = depth;
    scene.objects->objects.push_back(o);
    ++scene.objects->count;
    return o;
  }
  Scene scene;
  std::vector<std::string> log;
  // The log pointer is static and shared by all recording objects, so TearDown resets it before
  // the vector it points to goes away with the fixture.
  void SetUp() override { RecordingObject::callLog = &log; }
  void TearDown() override { RecordingObject::callLog = nullptr; }
};

// The sort keys are -3 for "front", 10 for "b", "a" and "c", and 5000 for "far". The three equal
// keys must keep the order in which they were added, which a sort that is not stable would not
// promise.
TEST_F(SceneObjects, DrawsActiveVisibleObjectsByDepthKeepingFileOrderAmongEquals) {
  Add("far", kTagTestPicture, 5000);
  Add("b", kTagTestPicture, 10);
  Add("a", kTagTestPicture, 0, 10);  // its sort depth stands in for z
  Add("front", kTagTestPicture, 0, -3);
  RecordingObject* hidden = Add("hidden", kTagTestPicture, 1);
  Add("c", kTagTestPicture, 10);
  scene.Activate();
  hidden->Hide();
  // Leaves only the calls made by Render in the log. It runs two passes over the same order: every
  // "back" call comes before the first "draw" call.
  log.clear();
  scene.Render();
  const std::vector<std::string> order = {"front", "b", "a", "c", "far"};
  std::vector<std::string> want;
  for (const auto& n : order) want.push_back("back " + n);
  for (const auto& n : order) want.push_back("draw " + n);
  EXPECT_EQ(log, want);
}

// The scene is never activated here, so Update still reaches both objects while Render adds
// nothing to the log.
TEST_F(SceneObjects, InactiveObjectsAreUpdatedButNotDrawn) {
  Add("one");
  Add("two");
  scene.Update(0.5f);
  scene.Render();
  EXPECT_EQ(log, (std::vector<std::string>{"update one", "update two"}));
}

// A sort depth of 0 means that none is set, and z is used; any other tested value, negative ones
// included, replaces z. An object therefore cannot ask for depth 0 while its z is something else.
TEST_F(SceneObjects, SortDepthIsZRatherThanAZeroDepth) {
  RecordingObject* o = Add("x", kTagTestPicture, 5000);
  EXPECT_EQ(o->GetSortDepth(), 5000);
  o->sortDepth = -3;
  EXPECT_EQ(o->GetSortDepth(), -3);
}

// PickObject takes n as the number of matches to pass over. At (60, 60) without includeAll, n 0
// gives the only eligible character; n 1 runs out of characters and restarts among the rectangles,
// where "bare" (z 2) is number 0 and "spot" (z 1) is number 1.
TEST_F(SceneObjects, CharactersArePickedFirstThenRectanglesTopDown) {
  RecordingObject* spot = Add("spot", kTagTestPicture, 1);
  spot->screenRect = {0, 0, 100, 100};
  RecordingObject* bare = Add("bare picture", kTagTestPicture, 2);
  bare->screenRect = {50, 50, 150, 150};
  RecordingObject* npc = Add("npc", kTagTestPicture, 0);
  npc->character = 1, npc->hitAll = 1;
  std::strcpy(npc->defaultEvents, "talk npc");
  RecordingObject* player = Add("hero", kTagPlayer, 3);
  player->character = 1, player->hitAll = 1, player->isDefaultPlayer = 1;
  std::strcpy(player->defaultEvents, "talk hero");
  RecordingObject* mute = Add("mute", kTagTestPicture, 4);
  mute->character = 1, mute->hitAll = 1;
  scene.Activate();

  struct Case {
    std::int16_t x, y, n;
    int includeAll;
    SceneObject* want;
  };
  const Case cases[] = {
      // Without includeAll the player and characters without events are passed over.
      {60, 60, 0, 0, npc},
      // The second pass counts from 0 again, topmost rectangle first.
      {60, 60, 1, 0, spot},
      {60, 60, 2, 0, nullptr},
      {10, 10, 1, 0, nullptr},
      // With includeAll every character counts, top of the drawing order first.
      {60, 60, 0, 1, mute},
      {60, 60, 1, 1, player},
      {60, 60, 2, 1, npc},
      {60, 60, 3, 1, nullptr},
      // Right and bottom edges lie outside.
      {100, 10, 1, 0, nullptr},
      {10, 100, 1, 0, nullptr},
      {99, 99, 1, 0, spot},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scene.PickObject(c.x, c.y, c.n, c.includeAll), c.want)
        << "(" << c.x << ", " << c.y << ") n " << c.n << " includeAll " << c.includeAll;
  }
  // A character with a rectangle of its own is picked by the rectangle, not by its hit test.
  npc->screenRect = {200, 200, 300, 300};
  mute->screenRect = {200, 200, 300, 300};
  // With their rectangles elsewhere, neither npc nor mute answers here, and the topmost rectangle
  // wins. At (250, 250) mute beats npc by z 4 against 0, although it has no events: that filter
  // applies to the character pass only.
  EXPECT_EQ(scene.PickObject(60, 60, 0, 0), bare);
  EXPECT_EQ(scene.PickObject(250, 250, 0, 0), mute);
  // Hidden objects are never picked.
  bare->Hide();
  spot->Hide();
  EXPECT_EQ(scene.PickObject(60, 60, 0, 0), nullptr);
}

TEST_F(SceneObjects, EmptyRectanglesContainNothing) {
  RecordingObject* o = Add("flat");
  o->SetActive(1);
  for (RECT r : {RECT{0, 0, 0, 10}, RECT{0, 0, 10, 0}, RECT{10, 10, 5, 20}}) {
    o->screenRect = r;
    EXPECT_FALSE(o->ContainsPoint(0, 0));
  }
  o->screenRect = {0, 0, 10, 10};
  EXPECT_TRUE(o->ContainsPoint(0, 0));
  // The same point in the same rectangle stops counting once the object is inactive.
  o->SetActive(0);
  EXPECT_FALSE(o->ContainsPoint(0, 0));
}

TEST_F(SceneObjects, AnchoringKeepsTheRectangleAtItsOffsetFromTheProjectedPosition) {
  RecordingObject* o = Add("statue", kTagTestModel);
  o->position[0] = 100;
  o->loadedRect = {300, 200, 400, 350};
  // A rectangle unlike the loaded one, so that the 300 and 350 expected below can only come from
  // AnchorRect copying loadedRect.
  o->screenRect = {0, 0, 1, 1};
  // AnchorRect takes no scene argument and projects through the current scene's camera, so the
  // global must be set for the call.
  TheCurrentScene = &scene;
  o->AnchorRect();
  TheCurrentScene = nullptr;
  float window[3];
  GrannyWorldSpaceToWindowSpace(&scene.camera.camera, 800, 600, o->position, window);
  EXPECT_EQ(o->screenRect.left, 300);
  EXPECT_EQ(o->screenRect.bottom, 350);
  EXPECT_EQ(o->anchorOffset.x, static_cast<LONG>(window[0] - 300));
  // Window rows count upward and screen rows downward, hence 599 - y on a 600-row screen. With the
  // projected row near 300 and the rectangle's top at 200, the offset is about 100.
  EXPECT_EQ(o->anchorOffset.y, static_cast<LONG>(599 - window[1] - 200));
  // Right of the screen centre, where the rectangle starts, and rows counted downward.
  EXPECT_GT(window[0], 400);
  EXPECT_NEAR(599 - window[1], 300, 2);
}

// The name matches on any part, ignoring case, and tag 0 accepts every type. The ordinal counts
// only objects that pass both tests: "backdoor" is second by name but first once the tag is given.
// An empty name matches the first object.
TEST_F(SceneObjects, FindObjectCountsMatchesFromOneAndFiltersByTag) {
  RecordingObject* d1 = Add("Front_DOOR");
  Add("window");
  RecordingObject* d2 = Add("backdoor", kTagTestModel);
  EXPECT_EQ(scene.FindObject("door", 1, 0), d1);
  EXPECT_EQ(scene.FindObject("door", 2, 0), d2);
  EXPECT_EQ(scene.FindObject("door", 3, 0), nullptr);
  EXPECT_EQ(scene.FindObject("door", 0, 0), nullptr);
  EXPECT_EQ(scene.FindObject("door", -1, 0), nullptr);
  EXPECT_EQ(scene.FindObject("door", 1, kTagTestModel), d2);
  EXPECT_EQ(scene.FindObject("", 1, 0), d1);
}

// The plain "lamp" is not counted, so ordinal 1 is already "Lamp_Model_01".
TEST_F(SceneObjects, FindModelLooksForTheNameWithModelAppended) {
  Add("lamp");
  RecordingObject* m1 = Add("Lamp_Model_01");
  RecordingObject* m2 = Add("lamp_model_02");
  EXPECT_EQ(scene.FindModel("lamp", 1), m1);
  EXPECT_EQ(scene.FindModel("lamp", 2), m2);
  EXPECT_EQ(scene.FindModel("lamp", 3), nullptr);
  EXPECT_EQ(scene.FindModel("lamp", 0), nullptr);
}

TEST_F(SceneObjects, FindLightMatchesTheDefaultCaptionOfLightsOnly) {
  RecordingObject* other = Add("porch", kTagTestPicture);
  std::strcpy(other->defaultCaption, "porch");
  RecordingObject* first = Add("", kTagLight);
  RecordingObject* second = Add("", kTagLight);
  // The picture's caption matches but its tag does not, and both lights still have empty captions,
  // which only the empty search text finds.
  EXPECT_EQ(scene.FindLight("porch"), nullptr);
  EXPECT_EQ(scene.FindLight(""), first);
  std::strcpy(second->defaultCaption, "Porch light");
  EXPECT_EQ(scene.FindLight("porch"), second);
}

TEST_F(SceneObjects, ThePlayerIsTheFirstDefaultPlayerCharacter) {
  Add("stand-in", kTagPlayer);
  // The player tag alone is not enough; the object must also carry the isDefaultPlayer flag.
  EXPECT_EQ(scene.GetPlayer(), nullptr);
  RecordingObject* hero = Add("hero", kTagPlayer);
  hero->isDefaultPlayer = 1;
  RecordingObject* painted = Add("painted", kTagTestPicture);
  painted->isDefaultPlayer = 1;
  EXPECT_EQ(scene.GetPlayer(), hero);
}

TEST_F(SceneObjects, EnteringQueuesTheFirstHoldingEntryRuleUnlessASavedGameWaits) {
  GameState state;
  EventQueue queue;
  TheEventQueue = &queue;
  // The first condition fails because the tag was never set, and the second holds, so its two
  // events are queued. The third would hold as well but is not reached.
  scene.eventRules = {{"tag never", "wait 1"}, {"!demo", "wait 2,wait 3"}, {"", "wait 4"}};
  scene.Activate();
  ASSERT_EQ(queue.pending.size(), 2u);
  EXPECT_STREQ(queue.pending.front().arg1, "2");
  EXPECT_STREQ(queue.pending.back().arg1, "3");
  // Emptied first, so that the final check sees only what the second activation queues.
  queue.ClearEvents();
  state.loadPending = 1;
  scene.Deactivate();
  scene.Activate();
  EXPECT_TRUE(queue.pending.empty());
  TheEventQueue = nullptr;
}

TEST_F(SceneObjects, WantsMusicComparesWholeFileNamesIgnoringCase) {
  MusicRule holds, other;
  std::strcpy(holds.condition, "");
  std::strcpy(holds.file, "SOUNDS\\X.WAV");
  std::strcpy(other.condition, "");
  std::strcpy(other.file, "sounds\\x2.wav");
  // Both rules have an empty condition, which holds, so the results depend on the file name alone.
  scene.musicRules = {other};
  EXPECT_FALSE(scene.WantsMusic("sounds\\x.wav"));
  scene.musicRules.push_back(holds);
  EXPECT_TRUE(scene.WantsMusic("sounds\\x.wav"));
  EXPECT_FALSE(scene.WantsMusic("sounds\\x"));
}

TEST_F(SceneObjects, DestroyingTheListDestroysObjectsFirstToLast) {
  struct Noted : RecordingObject {
    Noted(std::vector<std::string>* out, const char* n) : RecordingObject(kTagTestPicture, 13), out(out) { std::strcpy(name, n); }
    // The base part is destroyed after this body runs, so name can still be read here.
    ~Noted() override { out->push_back(std::string("gone ") + name); }
    std::vector<std::string>* out;
  };
  // Declared outside the inner block because the destructors write to it when the list goes out of
  // scope.
  std::vector<std::string> gone;
  {
    SceneObjectList list;
    for (const char* n : {"a", "b", "c"}) list.objects.push_back(new Noted(&gone, n)), ++list.count;
  }
  EXPECT_EQ(gone, (std::vector<std::string>{"gone a", "gone b", "gone c"}));
}

}  // namespace
