// Doors and items in scenes on the real device: their records in scene files, doors opening and
// closing with their open tags and sounds, items in the bar's projection with their spin, and a
// door drawn over its shadow through the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/settings.h"
#include "model_stage.h"
#include "models/door_object.h"
#include "models/item_object.h"
#include "objects2d/object2d.h"
#include "platform/copy_text.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "script/condition.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/scene_files.h"
#include "support/sound_loopback.h"
#include "support/wave_files.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A quad of 2 x 2 units that scales into a square of the shadow's colour, half transparent.
gltf::Asset ShadowQuad(float size, float z) {
  gltf::Asset shadow = QuadItem("shadow.png", 0, 0, 200);
  std::vector<std::uint8_t> half;
  for (int i = 0; i < 4; ++i) half.insert(half.end(), {0, 0, 200, 128});
  shadow.images[0].png = gltf::EncodePng(2, 2, half);
  shadow.nodes[0].scale = {size / 2, size / 2, 1};
  shadow.nodes[0].translation = {0, 0, z};
  return shadow;
}

class DoorItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stage_.ok()) << stage_.why();
    stage_.Write("door_model.gr2", gltf::RigidProp());
    stage_.Write("door_open.gr2", gltf::PropAnimation("open"));
    stage_.Write("door_close.gr2", gltf::PropAnimation("close"));
    stage_.Write("items\\Chapter1\\keyb_model.gr2", QuadItem("key.png", 0, 220, 0));
    CopyText(stage_.scene.name, "scenes\\hall.dk4");
  }
  // A door placed in the stage's scene, entered.
  DoorObject& AddDoor(const char* name = "door_model.gr2") {
    auto* door = static_cast<DoorObject*>(stage_.scene.objects->CreateObject(kTagDoor, 1));
    door->SetName(name);
    door->Init();
    door->lighting = 0;
    door->SetActive(1);
    return *door;
  }
  void Run(SceneObject& object, float seconds, float dt = 0.05f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) object.Update(dt);
  }
  // The lid's place in the posed door.
  std::vector<float> Lid(DoorObject& door) {
    ModelResource* model = door.Model();
    int bone = -1;
    EXPECT_TRUE(GrannyFindBoneByName(GrannyGetSourceSkeleton(model->instances[0].instance), "lid", &bone));
    const float* m = GrannyGetWorldPose4x4(model->instances[0].worldPose, bone);
    return std::vector<float>(m, m + 16);
  }
  static bool Same(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::fabs(a[i] - b[i]) > 1e-4f) return false;
    return true;
  }
  std::uint32_t At(const std::vector<std::uint32_t>& frame, const float* world) {
    const auto [x, y] = stage_.Pixel(world);
    return frame[static_cast<size_t>(y) * 800 + x];
  }

  ModelStage stage_;
  GameState state_;
};

TEST_F(DoorItemTest, SceneFilesHoldDoorsAndItemsBetweenOtherRecords) {
  Object2D before, after;
  CopyText(before.name, "elements\\sky.tga");
  CopyText(after.name, "elements\\ground.tga");
  DoorObject door;
  door.SetName("door_model.gr2");
  door.showShadow = 1;
  door.position[0] = 12;
  door.blendTime = 0.05f;
  auto rule = std::make_unique<AnimationSubstitution>();
  CopyText(rule->animation, "open");
  CopyText(rule->replacement, "creak.wav");
  door.substitutions.push_back(std::move(rule));
  auto pair = std::make_unique<ModelStringPair>();
  CopyText(pair->first, "tag x");
  door.stringPairs.push_back(std::move(pair));
  ItemObject item;
  item.SetName("items\\Chapter1\\keyb_model.gr2");
  item.rotation[1] = 1.5f;
  auto* inBar = static_cast<ItemObject*>(CreateInventoryItem());
  std::unique_ptr<SceneObject> owned(inBar);
  inBar->SetName("items\\Chapter1\\keyb_model.gr2");
  // A door whose model is missing is read like any other, and so is what follows it.
  DoorObject lost;
  lost.SetName("gone_model.gr2");
  SceneObject* written[] = {&before, &door, &item, &lost, inBar, &after};
  {
    SceneFileWriter w(stage_.data().Prepare("scenes\\hall.dk4"));
    w.Name("scenes\\hall.dk4");
    for (SceneObject* object : written) w.Object(*object);
    w.Done();
  }
  ASSERT_EQ(stage_.scene.Load("scenes\\hall.dk4"), 1);
  ASSERT_EQ(stage_.scene.objects->count, 6u);
  const TypeTag tags[] = {kTagObject2D, kTagDoor, kTagItem, kTagDoor, kTagInventoryItem, kTagObject2D};
  int i = 0;
  for (SceneObject* object : stage_.scene.objects->objects) {
    EXPECT_EQ(object->typeTag, tags[i]) << i;
    EXPECT_EQ(RecordBytes(*object), RecordBytes(*written[i])) << i;
    ++i;
  }
  auto it = stage_.scene.objects->objects.begin();
  auto* loadedDoor = dynamic_cast<DoorObject*>(*++it);
  ASSERT_NE(loadedDoor, nullptr);
  EXPECT_EQ(loadedDoor->showShadow, 1u);
  EXPECT_FLOAT_EQ(loadedDoor->blendTime, 0.05f);
  ASSERT_EQ(loadedDoor->substitutions.size(), 1u);
  auto* loadedItem = dynamic_cast<ItemObject*>(*++it);
  ASSERT_NE(loadedItem, nullptr);
  EXPECT_EQ(loadedItem->inInventory, 0u);
  auto* loadedLost = dynamic_cast<DoorObject*>(*++it);
  ASSERT_NE(loadedLost, nullptr);
  EXPECT_EQ(loadedLost->Model()->instanceCount, 0);
  auto* loadedBar = dynamic_cast<ItemObject*>(*++it);
  ASSERT_NE(loadedBar, nullptr);
  EXPECT_EQ(loadedBar->inInventory, 1u);
  EXPECT_STREQ((*++it)->name, "elements\\ground.tga");

  // The scene goes on around the model that is missing.
  stage_.scene.Activate();
  stage_.scene.Update(0.02f);
  stage_.Frame([&] { stage_.scene.Render(); });
  stage_.scene.Deactivate();
}

TEST_F(DoorItemTest, ADoorLeftOpenShowsOpenOnEveryEntry) {
  DoorObject& door = AddDoor();
  const std::vector<float> closed = Lid(door);
  EXPECT_EQ(door.IsOpen(), 0);
  EXPECT_EQ(door.IsAnimating(), 0);
  ASSERT_EQ(door.PlayAnimation("open", 1, 0), 1);
  door.stayOpen = 1;
  EXPECT_EQ(door.IsAnimating(), 1);
  Run(door, 1.2f);
  EXPECT_EQ(door.IsOpen(), 1);
  EXPECT_EQ(state_.GetTag("door_model.gr2 hall.dk4"), 1);
  const std::vector<float> open = Lid(door);
  EXPECT_FALSE(Same(open, closed));

  // Leave and come back: still open, in the same pose.
  door.SetActive(0);
  door.SetActive(1);
  EXPECT_TRUE(Same(Lid(door), open));
  // The location loaded anew: a fresh door plays "open" and is shown five seconds into it.
  stage_.scene.objects->DeleteAll();
  DoorObject& again = AddDoor();
  EXPECT_TRUE(Same(Lid(again), open));
  EXPECT_EQ(EvalCondition("open door"), 1);
  EXPECT_EQ(EvalCondition("open gate"), 1);  // no such door: the scene's first
  EXPECT_EQ(EvalCondition("open door 2"), 1);

  // Closing removes the tag and frees the control: the door rests closed.
  ASSERT_EQ(again.PlayAnimation("close", 1, 0), 1);
  Run(again, 1.2f);
  EXPECT_EQ(again.IsOpen(), 0);
  EXPECT_EQ(again.IsAnimating(), 0);
  EXPECT_EQ(EvalCondition("open door"), 0);
  EXPECT_TRUE(Same(Lid(again), closed));
}

TEST_F(DoorItemTest, OnlyStayOpenRecordsTheDoorAndEachSceneFileHasItsOwnTag) {
  DoorObject& door = AddDoor();
  const std::vector<float> closed = Lid(door);
  door.PlayAnimation("open", 1, 0);
  Run(door, 1.2f);
  EXPECT_EQ(door.IsOpen(), 0);  // opened without "stayopen": shown closed next time
  door.SetActive(1);
  EXPECT_EQ(door.IsAnimating(), 0);
  EXPECT_TRUE(Same(Lid(door), closed));
  door.PlayAnimation("open", 1, 0);
  EXPECT_EQ(door.IsAnimating(), 1);
  door.StopAnimation();
  EXPECT_EQ(door.IsAnimating(), 0);

  state_.SetTag("door_model.gr2 hall.dk4", 1);
  CopyText(stage_.scene.name, "scenes\\cellar.dk4");
  EXPECT_EQ(door.IsOpen(), 0);  // the same door file in another scene
  CopyText(stage_.scene.name, "scenes\\hall.dk4");
  EXPECT_EQ(door.IsOpen(), 1);

  // Without the current scene's door, or any scene, the condition does not hold.
  Scene other;
  TheCurrentScene = &other;
  EXPECT_EQ(EvalCondition("open door"), 0);
  TheCurrentScene = nullptr;
  EXPECT_EQ(EvalCondition("open door"), 0);
  TheCurrentScene = &stage_.scene;
}

TEST_F(DoorItemTest, EnteringDropsAHalfPlayedAnimationOfAClosedDoorButKeepsThatOfAnOpenOne) {
  DoorObject& door = AddDoor();
  door.PlayAnimation("open", 1, 0);
  Run(door, 0.3f);
  door.SetActive(1);
  EXPECT_EQ(door.IsAnimating(), 0);

  state_.SetTag("door_model.gr2 hall.dk4", 1);
  door.PlayAnimation("open", 1, 0);
  granny_control* opening = door.Model()->mainChannel.control;
  Run(door, 0.3f);
  door.SetActive(1);
  EXPECT_EQ(door.Model()->mainChannel.control, opening);  // not replayed
}

// A saved game restored over the running one shows each door as its saved tag says, whatever it
// was playing when its scene was left: a close cut short by leaving does not end in the loaded game.
TEST_F(DoorItemTest, ARestoredGameShowsTheDoorAsSavedWithoutTheHalfPlayedAnimationOfTheGameBefore) {
  DoorObject& door = AddDoor();
  door.stayOpen = 1;
  door.PlayAnimation("open", 1, 0);
  Run(door, 1.2f);
  ASSERT_EQ(door.IsOpen(), 1);
  const std::vector<float> open = Lid(door);
  door.PlayAnimation("close", 1, 0);
  Run(door, 0.3f);
  door.SetActive(0);  // left while closing: its tag still says open, as the save does

  stage_.scene.ResetObjectsAfterRestore();
  door.SetActive(1);
  Run(door, 2.0f);
  EXPECT_EQ(door.IsOpen(), 1);
  EXPECT_TRUE(Same(Lid(door), open));
}

// A door's animation dropped on entering its scene again, or stopped by the chase's reset, ends
// for the script that waits for it too.
TEST_F(DoorItemTest, ADroppedOrStoppedAnimationEndsTheEventThatWaitsForIt) {
  DoorObject& door = AddDoor();
  for (const auto& [animation, cut] :
       {std::pair<const char*, void (*)(DoorObject&)>{"close", [](DoorObject& d) { d.SetActive(1); }},
        {"open", [](DoorObject& d) { d.StopAnimation(); }}}) {
    EventQueue queue;
    queue.AddEvent(animation, "door");
    queue.busy = 1;
    queue.current = &queue.pending.front();
    ASSERT_EQ(door.PlayAnimation(animation, 1, 0), 1);
    door.notifyQueue = &queue;
    Run(door, 0.3f);
    ASSERT_EQ(queue.busy, 1);
    cut(door);
    EXPECT_EQ(door.IsAnimating(), 0) << animation;
    EXPECT_EQ(queue.busy, 0) << animation;
    EXPECT_EQ(door.notifyQueue, nullptr) << animation;
  }
}

TEST_F(DoorItemTest, TheWaitingEventCompletesAtTheEndAndTheAnimationSoundStops) {
  UseLoopbackAudio();
  SoundSetting = 10;
  SoundSystem sound;
  ASSERT_EQ(sound.Init(nullptr), 0);
  stage_.data().WriteText("door_open.wav", WaveBytes(1, 16, 22050, 22050 * 4, 8000));
  DoorObject& door = AddDoor();
  EventQueue queue;
  queue.AddEvent("open", "door");
  queue.busy = 1;
  queue.current = &queue.pending.front();
  ASSERT_EQ(door.PlayAnimation("open", 1, 0), 1);
  door.notifyQueue = &queue;
  EXPECT_EQ(sound.IsPlaying("door_open.wav"), 1);
  Run(door, 0.5f);
  EXPECT_EQ(queue.busy, 1);
  Run(door, 0.6f);
  EXPECT_EQ(queue.busy, 0);
  EXPECT_EQ(door.notifyQueue, nullptr);
  EXPECT_EQ(sound.IsPlaying("door_open.wav"), 0);  // ended with its animation
  EXPECT_STREQ(door.GetCurrentAnimation(), "open");  // no idle follows
}

TEST_F(DoorItemTest, ADoorDrawsOverItsShadowWithItsTextureOverride) {
  stage_.Write("door_shadow.gr2", ShadowQuad(100, -15));
  DoorObject& door = AddDoor();
  door.position[2] = -100;  // far enough that the shadow shows around it
  const float body[3] = {0, 0, -90}, shadowOnly[3] = {-40, 0, -115}, outside[3] = {-60, 0, -115};
  auto draw = [&] {
    stage_.scene.Update(0.02f);
    return stage_.Frame([&] { stage_.scene.Render(); });
  };
  auto frame = draw();
  EXPECT_TRUE(Near(At(frame, body), 160, 100, 40)) << std::hex << At(frame, body);
  EXPECT_EQ(At(frame, shadowOnly), 0xFF000000u);  // a door shows no shadow unless its record asks
  door.showShadow = 1;
  frame = draw();
  EXPECT_TRUE(Near(At(frame, shadowOnly), 0, 0, 100)) << std::hex << At(frame, shadowOnly);
  EXPECT_TRUE(Near(At(frame, body), 160, 100, 40)) << std::hex << At(frame, body);
  EXPECT_EQ(At(frame, outside), 0xFF000000u);
  CopyText(door.textureOverride, "BRASS");
  frame = draw();
  EXPECT_TRUE(Near(At(frame, body), 220, 200, 40)) << std::hex << At(frame, body);
  EXPECT_TRUE(Near(At(frame, shadowOnly), 0, 0, 100));  // the shadow keeps its own texture
  // Moved, the door and its shadow are drawn where the camera projects them.
  door.textureOverride[0] = '\0';
  door.position[0] = 30;
  frame = draw();
  const float moved[3] = {30, 0, -90}, left[3] = {-15, 0, -90};
  EXPECT_TRUE(Near(At(frame, moved), 160, 100, 40)) << std::hex << At(frame, moved);
  EXPECT_TRUE(Near(At(frame, left), 0, 0, 100)) << std::hex << At(frame, left);
}

TEST_F(DoorItemTest, BarItemsDrawFlatAroundTheirPlaceAndArePickedByASquare) {
  auto* item = static_cast<ItemObject*>(CreateInventoryItem());
  std::unique_ptr<SceneObject> owned(item);
  item->SetName("items\\Chapter1\\keyb_model.gr2");
  item->position[0] = -120;
  item->scale[0] = item->scale[1] = item->scale[2] = 20;  // a square of 40 pixels
  item->lighting = 0;
  item->material.Ambient = {1, 1, 1, 1};
  item->SetActive(1);
  item->Update(0.01f);
  auto frame = stage_.Frame([&] { item->Render(); });
  EXPECT_TRUE(Near(frame[300 * 800 + 280], 0, 220, 0)) << std::hex << frame[300 * 800 + 280];
  EXPECT_TRUE(Near(frame[281 * 800 + 261], 0, 220, 0));
  EXPECT_EQ(frame[300 * 800 + 250], 0xFF000000u);
  EXPECT_EQ(frame[300 * 800 + 400], 0xFF000000u);

  struct Case {
    std::int16_t x, y;
    int hit;
  } cases[] = {{230, 250, 1}, {329, 349, 1}, {280, 300, 1}, {229, 300, 0}, {330, 300, 0}, {280, 249, 0}, {280, 350, 0}};
  for (const Case& c : cases) EXPECT_EQ(item->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  // Without a model the square still picks; hidden, nothing does.
  ItemObject bare;
  bare.inInventory = 1;
  bare.active = 1;
  bare.position[1] = 100;
  EXPECT_EQ(bare.HitTest(400, 200), 1);
  EXPECT_EQ(bare.HitTest(400, 300), 0);
  bare.Hide();
  EXPECT_EQ(bare.HitTest(400, 200), 0);
  // Out-of-range places pick nothing rather than wrap into the window.
  bare.Show();
  bare.position[0] = 1e20f;
  EXPECT_EQ(bare.HitTest(400, 200), 0);
}

TEST_F(DoorItemTest, TheSpinTurnsAtLeastADegreeAFrameAndStoppingRestoresTheRotation) {
  ItemObject item;
  item.rotation[0] = 0.1f, item.rotation[1] = 6.0f, item.rotation[2] = -0.2f;
  item.Update(0.02f);
  EXPECT_FLOAT_EQ(item.rotation[1], 6.0f);  // not spinning
  item.SetSpinning(1);
  struct Case {
    float dt, degrees;
  } cases[] = {{0.02f, 4}, {0.001f, 1}, {0.004f, 1}, {0.1f, 20}};
  for (const Case& c : cases) {
    const float before = item.rotation[1];
    item.Update(c.dt);
    float turned = (item.rotation[1] - before) * 180 / kPi;
    if (turned < 0) turned += 360;  // past a whole turn
    EXPECT_NEAR(turned, c.degrees, 1e-3) << c.dt;
    EXPECT_LE(item.rotation[1], 2 * kPi);
  }
  item.SetSpinning(1);  // already spinning: the saved rotation stays
  item.SetSpinning(0);
  EXPECT_EQ(item.rotation[0], 0.1f);
  EXPECT_EQ(item.rotation[1], 6.0f);
  EXPECT_EQ(item.rotation[2], -0.2f);
}

TEST_F(DoorItemTest, SceneItemsShowOnRefreshUnlessTheirConditionHidesThem) {
  ItemObject item;
  item.active = 1;
  item.Hide();
  item.Refresh();
  EXPECT_EQ(item.visible, 1u);
  CopyText(item.visibilityCondition, "tag found");
  item.Refresh();
  EXPECT_EQ(item.visible, 0u);
  state_.SetTag("found", 1);
  item.Refresh();
  EXPECT_EQ(item.visible, 1u);
}

}  // namespace
