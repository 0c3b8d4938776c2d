// The script verbs that act on models, doors and scene objects, run through a real queue: what
// they hand the objects and which notices complete them.
#include <gtest/gtest.h>

#include <string>

#include "gltf/gltf_builder.h"
#include "models/animated_model.h"
#include "models/door_object.h"
#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/event_queue_view.h"
#include "support/scene_files.h"

namespace {

class ModelVerbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write("dk_model.gr2", gltf::SkinnedFigure());
    for (const char* name : {"idle1", "pickuplow1", "pickuplow2", "wave", "walk"})
      Write(std::string("dk_") + name + ".gr2", gltf::FigureAnimation(name, 1.0f));
    Write("door_model.gr2", gltf::RigidProp());
    Write("door_open.gr2", gltf::PropAnimation("open"));
    Write("door_close.gr2", gltf::PropAnimation("close"));
    Write("gate_model.gr2", gltf::RigidProp());  // a door without animations
    Write("items\\Chapter1\\ringb_model.gr2", gltf::RigidProp());
    TheCurrentChapter = 1;
    CopyText(scene_.name, "scenes\\yard.dk4");
    TheCurrentScene = &scene_;
    hero_ = Add<AnimatedModel>(kTagNpc, "dk_model.gr2");
    queue_.actor = hero_;
  }
  void TearDown() override {
    scene_.objects->DeleteAll();
    TheCurrentScene = nullptr;
  }
  void Write(const std::string& path, const gltf::Asset& asset) {
    gltf::WriteFile(data_.Prepare(path), gltf::WriteGlb(asset));
  }
  template <typename T>
  T* Add(TypeTag tag, const char* name) {
    T* object = tag == kTagDoor ? static_cast<T*>(scene_.objects->CreateObject(kTagDoor, 1)) : new T;
    if (tag != kTagDoor) {
      object->typeTag = tag;
      scene_.objects->objects.push_back(object);
      ++scene_.objects->count;
    }
    object->SetName(name);
    object->Init();
    object->SetActive(1);
    return object;
  }
  // Frames of the scene and the queue until the queue is empty, at most `seconds`; the seconds run.
  float RunUntilEmpty(float seconds = 5) {
    float t = 0;
    for (; t < seconds && !queue_.pending.empty(); t += 0.05f) {
      queue_.Update(0.05f);
      scene_.Update(0.05f);
    }
    return t;
  }
  // Runs one event; whether it is still waiting after its dispatch.
  bool Waits(const char* events) {
    queue_.QueueEvents(events, nullptr, 0);
    queue_.actor = actor_;
    queue_.Update(0.01f);
    return !queue_.pending.empty();
  }

  TempDataDir data_;
  ResourceCache cache_;
  GameState state_;
  Scene scene_;
  EventQueue queue_;
  AnimatedModel* hero_ = nullptr;
  SceneObject* actor_ = nullptr;
};

TEST_F(ModelVerbsTest, AnimWaitsForTheEndAndTheFollowUpRuns) {
  actor_ = hero_;
  ASSERT_TRUE(Waits("anim pickuplow1, tag done 1"));
  EXPECT_EQ(hero_->notifyQueue, &queue_);
  const float t = RunUntilEmpty();
  EXPECT_GT(t, 0.75f);
  EXPECT_LT(t, 1.0f);  // told one blend time before the end
  EXPECT_EQ(state_.GetTag("done"), 1);
  EXPECT_STREQ(hero_->GetCurrentAnimation(), "pickuplow2");
  for (int i = 0; i < 20; ++i) scene_.Update(0.05f);
  EXPECT_STREQ(hero_->GetCurrentAnimation(), "idle1");

  // "stop" holds the last pose; the event still completes.
  ASSERT_TRUE(Waits("anim wave 1 stop"));
  RunUntilEmpty();
  for (int i = 0; i < 20; ++i) scene_.Update(0.05f);
  EXPECT_STREQ(hero_->GetCurrentAnimation(), "wave");
  EXPECT_EQ(hero_->holdLastPose, 1u);
}

TEST_F(ModelVerbsTest, AnimCompletesAtOnceWhenNoEndWillCome) {
  actor_ = hero_;
  struct Case {
    const char* events;
    bool waits;
    const char* playing;
  } cases[] = {
      {"anim dance", false, "idle1"},         // no such animation
      {"anim walk 0", false, "walk"},         // forever
      {"anim wave -3", false, "wave"},        // no whole play: the channel takes it for ever
      {"anim wave 0.5", false, "wave"},
      {"anim wave nan", false, "wave"},
      {"anima pickuplow1", false, "pickuplow1"},
      {"anim wave 2", true, "wave"},
  };
  for (const Case& c : cases) {
    hero_->PlayAnimation("idle1", 0, 0);
    EXPECT_EQ(Waits(c.events), c.waits) << c.events;
    EXPECT_STREQ(hero_->GetCurrentAnimation(), c.playing) << c.events;
    EXPECT_EQ(hero_->notifyQueue, c.waits ? &queue_ : nullptr) << c.events;
    queue_.ClearEvents();
  }
}

// A model of a scene not shown is not updated: an animation or expression of it would never end.
TEST_F(ModelVerbsTest, AnActorOfASceneNotShownIsNotWaitedFor) {
  actor_ = hero_;
  hero_->SetActive(0);
  for (const char* events : {"anim wave 2", "morph happy"}) {
    EXPECT_FALSE(Waits(events)) << events;
    EXPECT_EQ(hero_->notifyQueue, nullptr) << events;
  }
  hero_->SetActive(1);
  EXPECT_TRUE(Waits("anim wave 2"));
}

TEST_F(ModelVerbsTest, PoseAttachmentsAndShadow) {
  actor_ = hero_;
  const float clock = hero_->Model()->clock;
  EXPECT_FALSE(Waits("animate 0.5"));
  EXPECT_FLOAT_EQ(hero_->Model()->clock, clock + 0.5f);
  EXPECT_FALSE(Waits("animate nan"));  // no time that is no number
  EXPECT_FLOAT_EQ(hero_->Model()->clock, clock + 0.5f);
  EXPECT_FALSE(Waits("attach ring"));
  EXPECT_EQ(hero_->HasAttachment("ring"), 1);
  EXPECT_EQ(hero_->Model()->attachments.front()->kind, kAttachHeldItem);
  EXPECT_FALSE(Waits("detach ring"));
  EXPECT_EQ(hero_->HasAttachment("ring"), 0);
  EXPECT_FALSE(Waits("hideshadow"));
  EXPECT_EQ(hero_->showShadow, 0u);
  EXPECT_FALSE(Waits("showshadow"));
  EXPECT_EQ(hero_->showShadow, 1u);
}

TEST_F(ModelVerbsTest, MorphWaitsForTheExpressionToHoldAndToRunBack) {
  actor_ = hero_;
  EXPECT_FALSE(Waits("morph none"));  // nothing to run back
  ASSERT_TRUE(Waits("morph happy, tag held 1"));
  const float t = RunUntilEmpty();
  EXPECT_EQ(state_.GetTag("held"), 1);
  EXPECT_NEAR(t, 0.5f, 0.06f);  // nine steps to the last frame, one a frame, then the tag
  EXPECT_EQ(hero_->Model()->morphRunning, 1u);
  ASSERT_TRUE(Waits("morph none"));
  RunUntilEmpty();
  EXPECT_EQ(hero_->Model()->morphRunning, 0u);
}

TEST_F(ModelVerbsTest, ActorVerbsWithoutAnActorCompleteAtOnce) {
  for (const char* events : {"anim wave", "anima wave", "animate 1", "attach ring", "detach ring", "hideshadow",
                             "showshadow", "morph happy"}) {
    actor_ = nullptr;
    EXPECT_FALSE(Waits(events)) << events;
    // An actor that is no model counts as none.
    SceneObject picture;
    actor_ = &picture;
    EXPECT_FALSE(Waits(events)) << events;
    queue_.actor = nullptr;
  }
  EXPECT_EQ(hero_->showShadow, 1u);
}

TEST_F(ModelVerbsTest, SetcharChoosesTheActorByModelName) {
  AnimatedModel* second = Add<AnimatedModel>(kTagNpc, "dk_model.gr2");
  Add<AnimatedModel>(kTagNpc, "gorvin_model.gr2");
  struct Case {
    const char* events;
    SceneObject* actor;
  } cases[] = {
      {"setchar dk", hero_}, {"setchar DK 2", second}, {"setchar dk 3", nullptr}, {"setchar orlisa", nullptr},
  };
  for (const Case& c : cases) {
    queue_.QueueEvents(c.events, nullptr, 0);
    queue_.actor = hero_;
    queue_.Update(0.01f);
    EXPECT_TRUE(queue_.pending.empty()) << c.events;
    EXPECT_EQ(queue_.actor, c.actor) << c.events;
  }
  // Without a scene the actor stays.
  TheCurrentScene = nullptr;
  queue_.QueueEvents("setchar gorvin", nullptr, 0);
  queue_.actor = hero_;
  queue_.Update(0.01f);
  EXPECT_EQ(queue_.actor, hero_);
  TheCurrentScene = &scene_;
}

TEST_F(ModelVerbsTest, DoorsOpenAndCloseForTheirEvents) {
  DoorObject* door = Add<DoorObject>(kTagDoor, "door_model.gr2");
  actor_ = hero_;
  ASSERT_TRUE(Waits("open door stayopen, tag opened 1"));
  EXPECT_EQ(door->stayOpen, 1u);
  RunUntilEmpty();
  EXPECT_EQ(state_.GetTag("opened"), 1);
  EXPECT_EQ(door->IsOpen(), 1);

  ASSERT_TRUE(Waits("close door, tag closed 1"));
  RunUntilEmpty();
  EXPECT_EQ(state_.GetTag("closed"), 1);
  EXPECT_EQ(door->IsOpen(), 0);

  // "opena" leaves a stay-open flag set before; "open" without the word clears it.
  EXPECT_FALSE(Waits("opena door"));
  EXPECT_EQ(door->stayOpen, 1u);
  EXPECT_EQ(door->notifyQueue, nullptr);
  for (int i = 0; i < 30; ++i) scene_.Update(0.05f);
  EXPECT_EQ(door->IsOpen(), 1);  // recorded all the same
  ASSERT_TRUE(Waits("open hatch"));  // no door of that name: the scene's first
  EXPECT_EQ(door->stayOpen, 0u);
  RunUntilEmpty();
}

// An object reports to one queue: a second queue's verb that starts another action of it lets the
// queue that waited for the first go on; a verb that starts nothing leaves it waiting.
TEST_F(ModelVerbsTest, AnObjectTakenOverByAnotherQueueLetsTheFirstGoOn) {
  Add<DoorObject>(kTagDoor, "door_model.gr2");
  Add<DoorObject>(kTagDoor, "gate_model.gr2");
  actor_ = hero_;
  struct Case {
    const char* first;
    const char* second;
    bool firstGoesOn;
  };
  const Case cases[] = {
      {"open door", "close door", true},   {"open door", "opena door", true},
      {"close door", "close gate", false},  // the gate has no animation: nothing of the door changes
      {"morph happy", "anim wave", true},  {"anim wave 3", "morph happy", true},
      {"anim wave 3", "anima wave", true}, {"morph happy", "morph nobody", true},
  };
  for (const Case& c : cases) {
    queue_.ClearEvents();
    ASSERT_TRUE(Waits(c.first)) << c.first;
    EventQueue other;
    other.QueueEvents(c.second, nullptr, 0);
    other.actor = hero_;
    other.Update(0.01f);
    EXPECT_EQ(queue_.pending.empty(), c.firstGoesOn) << c.first << " then " << c.second;
    RunUntilEmpty();
    EXPECT_TRUE(queue_.pending.empty()) << c.first << " then " << c.second << " never ended";
    for (SceneObject* o : scene_.objects->objects) o->notifyQueue = nullptr;
  }
}

TEST_F(ModelVerbsTest, TheInstanceWordChoosesAmongDoorsOfTheName) {
  Write("cellardoor_model.gr2", gltf::RigidProp());
  Write("cellardoor_open.gr2", gltf::PropAnimation("open"));
  DoorObject* first = Add<DoorObject>(kTagDoor, "door_model.gr2");
  DoorObject* second = Add<DoorObject>(kTagDoor, "cellardoor_model.gr2");
  ASSERT_TRUE(Waits("open door 2, tag opened 1"));
  EXPECT_STREQ(second->GetCurrentAnimation(), "open");
  EXPECT_STRNE(first->GetCurrentAnimation(), "open");
  EXPECT_EQ(first->notifyQueue, nullptr);
  RunUntilEmpty();
  EXPECT_EQ(state_.GetTag("opened"), 1);
  EXPECT_EQ(second->IsOpen(), 0);  // not to stay open
}

TEST_F(ModelVerbsTest, DoorVerbsCompleteAtOnceWithoutADoorOrItsAnimation) {
  for (const char* events : {"open door", "opena door", "close door"}) EXPECT_FALSE(Waits(events)) << events;
  DoorObject* gate = Add<DoorObject>(kTagDoor, "gate_model.gr2");
  for (const char* events : {"open gate", "close gate"}) {
    EXPECT_FALSE(Waits(events)) << events;
    EXPECT_EQ(gate->notifyQueue, nullptr);
  }
  TheCurrentScene = nullptr;
  EXPECT_FALSE(Waits("open gate"));
  TheCurrentScene = &scene_;
}

TEST_F(ModelVerbsTest, HideAndShow) {
  AnimatedModel* ring = Add<AnimatedModel>(kTagItem, "ring_model.gr2");
  AnimatedModel* ring2 = Add<AnimatedModel>(kTagItem, "ring_model.gr2");
  AnimatedModel* thisOne = Add<AnimatedModel>(kTagItem, "this_model.gr2");
  EXPECT_FALSE(Waits("hide ring 2"));
  EXPECT_EQ(ring2->visible, 0u);
  EXPECT_EQ(ring->visible, 1u);
  EXPECT_FALSE(Waits("show ring 2"));
  EXPECT_EQ(ring2->visible, 1u);
  queue_.QueueEvents("hide this", ring, 0);  // the object whose events these are
  queue_.Update(0.01f);
  EXPECT_EQ(ring->visible, 0u);
  EXPECT_EQ(thisOne->visible, 1u);
  EXPECT_FALSE(Waits("show this"));  // no "this" form: a name
  EXPECT_EQ(ring->visible, 0u);
  EXPECT_FALSE(Waits("hide this"));  // without an owner the word is a name as well
  EXPECT_EQ(thisOne->visible, 0u);
  EXPECT_FALSE(Waits("show this"));
  EXPECT_EQ(thisOne->visible, 1u);
  EXPECT_FALSE(Waits("hide nothing"));
  EXPECT_FALSE(Waits("show nothing"));
}

}  // namespace
