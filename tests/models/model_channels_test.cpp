// The animation channels of a model resource driven through Animate: easing on the main channel,
// end notices to the owner, the overlay, the talk loop, texture flip-books and morph sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gltf/gltf_builder.h"
#include "host/granny/granny_instance.h"
#include "models/animated_model.h"
#include "models/model_resource.h"
#include "script/event_queue.h"
#include "support/scene_files.h"

namespace {

// An owner that writes down the end notices instead of acting on them.
class ListeningModel : public AnimatedModel {
 public:
  ListeningModel() { typeTag = kTagNpc; }
  void OnAnimationFinished(const char* animation, int isFlipbook) override {
    heard.push_back({animation, isFlipbook});
  }
  struct Notice {
    std::string name;
    int isFlipbook;
  };
  std::vector<Notice> heard;
};

class ModelChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write("hero_model.gr2", gltf::SkinnedFigure());
    for (const char* name : {"walk", "sneak", "pickuplow1", "talk", "blink1"})
      Write(std::string("hero_") + name + ".gr2", gltf::FigureAnimation(name, 1.0f));
    data_.WriteText("hero_shine.txt", "name shine\nreplace figure_skin\nframes 3\nspeed 0.1\n");
    ASSERT_EQ(model_.Load("hero_model.gr2"), 1);
    world_ = owner_.worldMatrix;
  }
  void Write(const std::string& path, const gltf::Asset& asset) {
    gltf::WriteFile(data_.Prepare(path), gltf::WriteGlb(asset));
  }
  void Run(float seconds, float dt = 0.05f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) model_.Animate(&owner_, dt, world_);
  }
  std::vector<granny_control*>& Controls() { return model_.instances[0].instance->controls; }

  TempDataDir data_;
  ModelResource model_;
  ListeningModel owner_;
  D3DMATRIX world_;
};

TEST_F(ModelChannelsTest, PlayingTheMainChannelAgainEasesTheOldControlOut) {
  ASSERT_EQ(model_.PlayMain("walk", "", 0), 1);
  granny_control* first = model_.mainChannel.control;
  ASSERT_NE(first, nullptr);
  Run(0.5f);
  ASSERT_EQ(model_.PlayMain("walk", "", 0), 1);
  granny_control* second = model_.mainChannel.control;
  EXPECT_NE(second, first);
  EXPECT_EQ(model_.animations.size(), 1u);  // the file was read once
  ASSERT_EQ(Controls().size(), 2u);
  EXPECT_TRUE(first->hasCompletion);
  EXPECT_FLOAT_EQ(first->completionClock, model_.clock + model_.blendTime);
  Run(0.2f);
  ASSERT_EQ(Controls().size(), 1u);  // freed by the library's clean-up once faded
  EXPECT_EQ(Controls()[0], second);
  Run(5);
  EXPECT_TRUE(owner_.heard.empty());  // looping animations never end
}

TEST_F(ModelChannelsTest, AFiniteAnimationReportsWithinOneBlendTimeOfItsEnd) {
  struct Case {
    const char* name;
    const char* reported;
    double loops;
    float blend;
    float firstAfter, firstBy;  // the clock of the first notice lies in (after, by]
    const char* heardName;
  } cases[] = {
      {"pickuplow1", "", 1, 0.15f, 0.8f, 0.9f, "pickuplow1"},
      {"pickuplow1", "", 1.7, 0.15f, 0.8f, 0.9f, "pickuplow1"},  // whole plays
      {"pickuplow1", "", 2, 0.15f, 1.8f, 1.9f, "pickuplow1"},
      {"pickuplow1", "", 1, 0.3f, 0.6f, 0.7f, "pickuplow1"},
      {"sneak", "walk", 1, 0.15f, 0.8f, 0.9f, "walk"},  // a substitute reports the name asked for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(c.loops));
    ModelResource model;
    ASSERT_EQ(model.Load("hero_model.gr2"), 1);
    model.blendTime = c.blend;
    owner_.heard.clear();
    ASSERT_EQ(model.PlayMain(c.name, c.reported, c.loops), 1);
    EXPECT_STREQ(model.mainChannel.name, c.heardName);
    float firstClock = -1;
    while (model.clock < 3) {
      model.Animate(&owner_, 0.1f, world_);
      if (firstClock < 0 && !owner_.heard.empty()) firstClock = model.clock;
    }
    EXPECT_GT(firstClock, c.firstAfter);
    EXPECT_LE(firstClock, c.firstBy + 1e-4f);
    ASSERT_FALSE(owner_.heard.empty());
    EXPECT_EQ(owner_.heard[0].name, c.heardName);
    EXPECT_EQ(owner_.heard[0].isFlipbook, 0);
    EXPECT_GT(owner_.heard.size(), 5u);  // told every update until something else plays
  }
}

TEST_F(ModelChannelsTest, MissingAnimationsChangeNothing) {
  ASSERT_EQ(model_.PlayMain("walk", "", 0), 1);
  granny_control* walking = model_.mainChannel.control;
  EXPECT_EQ(model_.PlayMain("dance", "", 1), 0);
  EXPECT_EQ(model_.PlayLayer("dance", 0), 0);
  EXPECT_EQ(model_.mainChannel.control, walking);
  EXPECT_STREQ(model_.mainChannel.name, "walk");
  EXPECT_EQ(model_.HasAnimation("dance"), 0);
  EXPECT_EQ(model_.PlayLayer("shine", 0), 0);  // flip-books play on the main and overlay only
  // The overlay plays only what is loaded already.
  model_.PlayOverlay("blink1", 1);
  EXPECT_EQ(model_.overlayControl, nullptr);
  // A model without "_" in its name has no companion files at all.
  Write("plain.gr2", gltf::SkinnedFigure());
  ModelResource plain;
  ASSERT_EQ(plain.Load("plain.gr2"), 1);
  EXPECT_EQ(plain.LoadAnimation("walk"), 0);
  // Nor does a model that did not load.
  ModelResource missing;
  EXPECT_EQ(missing.Load("gone_model.gr2"), 0);
  EXPECT_EQ(missing.PlayMain("walk", "", 0), 0);
}

TEST_F(ModelChannelsTest, TheOverlayStartsAtFullWeightAndIsFreedAtItsEnd) {
  ASSERT_EQ(model_.LoadAnimation("blink1"), 1);
  model_.PlayOverlay("blink1", 2);
  granny_control* overlay = model_.overlayControl;
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(GrannyGetControlLoopCount(overlay), 2);
  EXPECT_EQ(overlay->toWeight, 1.0f);
  EXPECT_EQ(overlay->easeEnd, overlay->easeStart);  // no easing in
  Run(1.9f);
  EXPECT_EQ(model_.overlayControl, overlay);
  Run(0.2f);
  EXPECT_EQ(model_.overlayControl, nullptr);
  EXPECT_TRUE(Controls().empty());
  EXPECT_TRUE(owner_.heard.empty());
}

TEST_F(ModelChannelsTest, TalkRunsOnceOnTheFirstInstanceAndEasesOut) {
  EXPECT_EQ(model_.StartTalk(), 0);  // "talk" is preloaded by the owner, never loaded here
  ASSERT_EQ(model_.LoadAnimation("talk"), 1);
  ASSERT_EQ(model_.StartTalk(), 1);
  granny_control* talk = model_.talkControl;
  ASSERT_NE(talk, nullptr);
  EXPECT_EQ(GrannyGetControlLoopCount(talk), 0);
  EXPECT_EQ(model_.StartTalk(), 1);
  EXPECT_EQ(model_.talkControl, talk);
  EXPECT_EQ(Controls().size(), 1u);
  EXPECT_EQ(model_.IsTalking(), 1);
  model_.StopTalk();
  EXPECT_EQ(model_.talkControl, nullptr);
  EXPECT_TRUE(talk->hasCompletion);
  EXPECT_EQ(model_.IsTalking(), 0);
  model_.StopTalk();  // nothing left to stop
  Run(0.3f);
  EXPECT_TRUE(Controls().empty());

  // A talk flip-book runs on the shared flip-book channel until stopped.
  data_.WriteText("face_talk.txt", "name mouth\nreplace lips\nframes 2\nspeed 0.1\n");
  Write("face_model.gr2", gltf::SkinnedFigure());
  ModelResource face;
  ASSERT_EQ(face.Load("face_model.gr2"), 1);
  ASSERT_EQ(face.LoadAnimation("talk"), 1);
  EXPECT_EQ(face.StartTalk(), 0);
  EXPECT_EQ(face.flipbookRunning, 1u);
  EXPECT_EQ(face.IsTalking(), 1);
  for (int i = 0; i < 10; ++i) face.Animate(&owner_, 0.1f, world_);
  EXPECT_EQ(face.flipbookRunning, 1u);  // talk loops forever
  face.StopTalk();
  EXPECT_EQ(face.flipbookRunning, 0u);
}

TEST_F(ModelChannelsTest, FlipbooksShowTheirFramesForTheLoopsAskedAndReportOnlyOnTheMainChannel) {
  struct Case {
    bool main;
    double loops;
    std::vector<int> shown;  // frame numbers as the draw names them (from 01)
  } cases[] = {
      {true, 2, {1, 2, 3, 1, 2, 3}},
      {false, 2, {1, 2, 3, 1, 2, 3}},
      {true, 1, {1, 2, 3}},
  };
  ASSERT_EQ(model_.LoadAnimation("shine"), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.main ? "main" : "overlay") + " x" + std::to_string(c.loops));
    owner_.heard.clear();
    if (c.main)
      ASSERT_EQ(model_.PlayMain("shine", "ignored", c.loops), 1);
    else
      model_.PlayOverlay("shine", static_cast<std::int16_t>(c.loops));
    EXPECT_EQ(model_.mainChannel.control, nullptr);  // the main channel is not touched
    std::vector<int> shown;
    // Long frames still advance one at a time: the timer is set anew, not carried over.
    for (int i = 0; i < 20 && model_.flipbookRunning; ++i) {
      shown.push_back(model_.flipbookFrame + 1);
      model_.Animate(&owner_, i == 0 ? 1.0f : 0.1f, world_);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(model_.flipbookRunning, 0u);
    if (c.main) {
      ASSERT_EQ(owner_.heard.size(), 1u);
      EXPECT_EQ(owner_.heard[0].name, "shine");
      EXPECT_EQ(owner_.heard[0].isFlipbook, 1);
    } else {
      EXPECT_TRUE(owner_.heard.empty());
    }
  }
}

TEST_F(ModelChannelsTest, FlipbookDescriptions) {
  const std::string longName(80, 'n');
  struct Case {
    const char* text;
    const char* frameName;
    const char* replaced;
    std::int16_t frames;
    float speed;
  } cases[] = {
      {"name eye\nreplace skin\nframes 4\nspeed 0.25\n", "eye", "skin", 4, 0.25f},
      {"FRAMES\t7\r\nSpeed 0.5\r\nNAME lid\r\n", "lid", "", 7, 0.5f},
      {"name eye\nreplace skin\n\nframes 4\nspeed 0.25\n", "eye", "skin", 0, 0},  // an empty line ends it
      {"name eye\nfr 4\nframes 4\n", "eye", "", 0, 0},                          // so does a short one
      {"colour red\nname eye\nframes 2\n", "eye", "", 2, 0},                    // unknown keys are skipped
      {"", "", "", 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string animation = "fb" + std::to_string(n++);
    data_.WriteText("hero_" + animation + ".txt", c.text);
    ASSERT_EQ(model_.LoadAnimation(animation.c_str()), 1) << c.text;
    const FlipbookRecord* flipbook = model_.animations.back()->flipbook;
    ASSERT_NE(flipbook, nullptr);
    EXPECT_STREQ(flipbook->frameName, c.frameName) << c.text;
    EXPECT_STREQ(flipbook->replacedTexture, c.replaced) << c.text;
    EXPECT_EQ(flipbook->frameCount, c.frames) << c.text;
    EXPECT_FLOAT_EQ(flipbook->secondsPerFrame, c.speed) << c.text;
    EXPECT_EQ(model_.animations.back()->file, nullptr);
  }
  data_.WriteText("hero_fblong.txt", "name " + longName + "\n");
  ASSERT_EQ(model_.LoadAnimation("fblong"), 1);
  EXPECT_EQ(std::string(model_.animations.back()->flipbook->frameName), longName.substr(0, 63));
  // An animation name longer than a record keeps is refused rather than loaded again and again.
  data_.WriteText("hero_" + longName + ".txt", "name x\n");
  EXPECT_EQ(model_.LoadAnimation(longName.c_str()), 0);
}

TEST_F(ModelChannelsTest, AFlipbookWithoutFramesStillEnds) {
  data_.WriteText("hero_empty.txt", "name nothing\nreplace skin\n");
  ASSERT_EQ(model_.PlayMain("empty", "", 1), 1);
  Run(0.2f);
  EXPECT_EQ(model_.flipbookRunning, 0u);
  ASSERT_EQ(owner_.heard.size(), 1u);
  EXPECT_EQ(owner_.heard[0].isFlipbook, 1);
}

// Every mesh of every instance shows the sequence's frame.
std::vector<int> MeshFrames(const ModelResource& model) {
  std::vector<int> frames;
  for (int i = 0; i < model.instanceCount; ++i)
    for (int m = 0; m < model.instances[i].meshCount; ++m) frames.push_back(model.instances[i].meshes[m].morphFrame);
  return frames;
}

// A queue whose current event is a "morph" that waits for the owner's notice.
void WaitForMorph(EventQueue& queue, AnimatedModel& owner) {
  queue.AddEvent("morph");
  queue.busy = 1;
  queue.current = &queue.pending.front();
  owner.notifyQueue = &queue;
}

TEST_F(ModelChannelsTest, MorphSequencesStepHoldNotifyAndRunBack) {
  ASSERT_GT(MeshFrames(model_).size(), 0u);
  EventQueue queue;
  WaitForMorph(queue, owner_);
  EXPECT_EQ(model_.ReverseMorph(), 0);  // nothing runs yet
  model_.StartMorph(1, 10, 0.01f);
  std::vector<int> seen = {model_.instances[0].meshes[0].morphFrame};
  for (int i = 0; i < 12; ++i) {
    model_.Animate(&owner_, 0.01f, world_);
    for (int frame : MeshFrames(model_)) EXPECT_EQ(frame, MeshFrames(model_)[0]);
    seen.push_back(MeshFrames(model_)[0]);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10}));
  EXPECT_EQ(model_.morphRunning, 1u);  // held on the last frame
  EXPECT_EQ(queue.busy, 0);            // and the waiting event was told
  EXPECT_EQ(owner_.notifyQueue, nullptr);

  WaitForMorph(queue, owner_);
  EXPECT_EQ(model_.ReverseMorph(), 1);
  seen.clear();
  for (int i = 0; i < 11; ++i) {
    model_.Animate(&owner_, 0.01f, world_);
    seen.push_back(MeshFrames(model_)[0]);
  }
  EXPECT_EQ(seen, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1}));
  EXPECT_EQ(model_.morphRunning, 0u);  // back on the base face
  EXPECT_EQ(queue.busy, 0);
}

TEST_F(ModelChannelsTest, MorphSequencesEndWithoutMeshesAndWhenRunBackAtOnce) {
  // A model whose file did not load has no meshes, yet its expressions end and report.
  ModelResource empty;
  EventQueue queue;
  WaitForMorph(queue, owner_);
  empty.StartMorph(1, 3, 0.01f);
  for (int i = 0; i < 3; ++i) empty.Animate(&owner_, 0.01f, world_);
  EXPECT_EQ(queue.busy, 0);
  EXPECT_EQ(empty.ReverseMorph(), 1);
  for (int i = 0; i < 3; ++i) empty.Animate(&owner_, 0.01f, world_);
  EXPECT_EQ(empty.morphRunning, 0u);

  // Run back before its first step, a sequence ends on its first frame instead of going below it.
  model_.StartMorph(11, 20, 0.01f);
  EXPECT_EQ(model_.ReverseMorph(), 1);
  model_.Animate(&owner_, 0.01f, world_);
  EXPECT_EQ(model_.morphRunning, 0u);
}

}  // namespace
