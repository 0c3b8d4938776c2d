// Playback: sampling tracks, loop counts, easing, blending of controls, completion and freeing.
#include <cfloat>
#include <cmath>

#include "model_files.h"

namespace {

// The figure with animation files of its own: "turn" (Bone28 a quarter turn about Z over 1 s),
// "step" (turn, plus Spine stepping from x 0 to x 10 at 0.5 s), "left" and "right" (Spine held
// at x -10 and x 10 for 1 s).
class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    figure_ = GrannyReadEntireFile(files_.Write("figure.gr2", gltf::SkinnedFigure()).c_str());
    ASSERT_NE(figure_, nullptr);
    model_ = GrannyGetFileInfo(figure_)->Models[0];
    skeleton_ = model_->Skeleton;
    instance_ = GrannyInstantiateModel(model_);
    local_ = GrannyNewLocalPose(skeleton_->BoneCount);
    world_ = GrannyNewWorldPose(skeleton_->BoneCount);
    ASSERT_TRUE(GrannyFindBoneByName(skeleton_, "Bone28", &hand_));
    ASSERT_TRUE(GrannyFindBoneByName(skeleton_, "Spine", &spine_));
    ASSERT_TRUE(GrannyFindBoneByName(skeleton_, "Head", &head_));
    turn_ = Load("turn", gltf::FigureAnimation("turn"));
    step_ = Load("step", gltf::FigureAnimation("step", 1.0f, true));
    left_ = Load("left", Hold("left", -10));
    right_ = Load("right", Hold("right", 10));
  }
  void TearDown() override {
    GrannyFreeWorldPose(world_);
    GrannyFreeLocalPose(local_);
    GrannyFreeModelInstance(instance_);
    for (granny_file* f : anims_) GrannyFreeFile(f);
    GrannyFreeFile(figure_);
  }

  static gltf::Asset Hold(const std::string& name, float x) {
    gltf::Asset a = gltf::FigureAnimation(name);
    a.animations[0].channels = {{1, "translation", "LINEAR", {0, 1}, {x, 10, 0, x, 10, 0}}};
    return a;
  }

  const granny_animation* Load(const std::string& name, const gltf::Asset& asset) {
    granny_file* f = GrannyReadEntireFile(files_.Write(name + ".gr2", asset).c_str());
    EXPECT_NE(f, nullptr);
    anims_.push_back(f);
    return GrannyGetFileInfo(f)->Animations[0];
  }

  void PoseAt(float clock) {
    GrannySetModelClock(instance_, clock);
    GrannySampleModelAnimations(instance_, 0, skeleton_->BoneCount, local_);
    GrannyBuildWorldPose(skeleton_, 0, skeleton_->BoneCount, local_, nullptr, world_);
  }
  // Bone28's turn about Z in degrees.
  float HandDegrees() {
    const float* m = GrannyGetWorldPose4x4(world_, hand_);
    return std::atan2(m[1], m[0]) * 180.0f / 3.14159265f;
  }
  float SpineX() { return GrannyGetWorldPose4x4(world_, spine_)[12]; }

  ModelFiles files_;
  granny_file* figure_ = nullptr;
  std::vector<granny_file*> anims_;
  const granny_model* model_ = nullptr;
  const granny_skeleton* skeleton_ = nullptr;
  granny_model_instance* instance_ = nullptr;
  granny_local_pose* local_ = nullptr;
  granny_world_pose* world_ = nullptr;
  int hand_ = -1, spine_ = -1, head_ = -1;
  const granny_animation *turn_, *step_, *left_, *right_;
};

TEST_F(Playback, AnimationFileInformation) {
  EXPECT_STREQ(turn_->Name, "turn");
  EXPECT_FLOAT_EQ(turn_->Duration, 1.0f);
  ASSERT_EQ(turn_->TrackGroupCount, 1);
  ASSERT_EQ(turn_->TrackGroups[0]->TransformTrackCount, 1);
  EXPECT_STREQ(turn_->TrackGroups[0]->TransformTracks[0].Name, "Bone28");
}

TEST_F(Playback, SamplesAtKeysAndBetweenThem) {
  GrannyPlayControlledAnimation(0.0f, step_, instance_);
  struct Case {
    float clock, degrees, spineX;
  } cases[] = {{0.0f, 0, 0}, {0.25f, 22.5f, 0}, {0.5f, 45, 10}, {0.75f, 67.5f, 10}, {1.0f, 90, 10}};
  for (const Case& c : cases) {
    PoseAt(c.clock);
    EXPECT_NEAR(HandDegrees(), c.degrees, 1e-3f) << c.clock;  // spherical: even steps of angle
    EXPECT_NEAR(SpineX(), c.spineX, 1e-4f) << c.clock;       // step keys hold until the next
  }
  // Bones without a track keep their rest pose (and follow their parents).
  const float* head = GrannyGetWorldPose4x4(world_, head_);
  EXPECT_NEAR(head[12], 10.0f, 1e-4f);
  EXPECT_NEAR(head[13], 20.0f, 1e-4f);
  const float* root = GrannyGetWorldPose4x4(world_, 0);
  EXPECT_NEAR(root[13], 0.0f, 1e-6f);
}

TEST_F(Playback, CubicSplineKeysEaseBetweenValues) {
  gltf::Asset a = gltf::FigureAnimation("wave");
  float s = 0.70710678f;
  // Tangents of zero: the turn starts and ends slowly and passes half way at half time.
  a.animations[0].channels[0].interpolation = "CUBICSPLINE";
  a.animations[0].channels[0].values = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, s, s, 0, 0, 0, 0};
  GrannyPlayControlledAnimation(0.0f, Load("wave", a), instance_);
  PoseAt(0.5f);
  EXPECT_NEAR(HandDegrees(), 45.0f, 1e-3f);
  PoseAt(0.1f);
  EXPECT_LT(HandDegrees(), 9.0f * 0.5f);
  PoseAt(1.0f);
  EXPECT_NEAR(HandDegrees(), 90.0f, 1e-3f);
}

TEST_F(Playback, StartsAtItsStartTime) {
  GrannyPlayControlledAnimation(2.0f, turn_, instance_);
  PoseAt(1.0f);  // not started yet: its first frame
  EXPECT_NEAR(HandDegrees(), 0.0f, 1e-3f);
  PoseAt(2.5f);
  EXPECT_NEAR(HandDegrees(), 45.0f, 1e-3f);
}

TEST_F(Playback, LoopCountsAndDurationLeft) {
  granny_control* once = GrannyPlayControlledAnimation(0.0f, turn_, instance_);
  EXPECT_EQ(GrannyGetControlLoopCount(once), 1);
  GrannySetControlLoopCount(once, 2);
  EXPECT_EQ(GrannyGetControlLoopCount(once), 2);
  struct Case {
    float clock, left, degrees;
  } cases[] = {{0.5f, 1.5f, 45}, {1.5f, 0.5f, 45}, {1.75f, 0.25f, 67.5f}, {2.5f, 0.0f, 90}, {9.0f, 0.0f, 90}};
  for (const Case& c : cases) {
    PoseAt(c.clock);
    EXPECT_NEAR(GrannyGetControlDurationLeft(once), c.left, 1e-5f) << c.clock;
    EXPECT_NEAR(HandDegrees(), c.degrees, 1e-3f) << c.clock;  // the last loop holds its end
  }
  EXPECT_FALSE(GrannyControlIsComplete(once));  // a finished loop is not complete by itself
  GrannyFreeControl(once);

  granny_control* forever = GrannyPlayControlledAnimation(0.0f, turn_, instance_);
  GrannySetControlLoopCount(forever, 0);
  EXPECT_EQ(GrannyGetControlLoopCount(forever), 0);
  PoseAt(7.25f);
  EXPECT_NEAR(HandDegrees(), 22.5f, 1e-3f);
  EXPECT_GT(GrannyGetControlDurationLeft(forever), 1e30f);
}

TEST_F(Playback, EasesInFromRestAndOutToCompletion) {
  granny_control* c = GrannyPlayControlledAnimation(0.0f, right_, instance_);
  GrannySetControlLoopCount(c, 0);
  GrannyEaseControlIn(c, 0.2f, false);
  PoseAt(0.0f);
  EXPECT_NEAR(SpineX(), 0.0f, 1e-4f);
  PoseAt(0.1f);  // halfway through the ease: half its weight, half the rest pose
  EXPECT_NEAR(SpineX(), 5.0f, 1e-4f);
  PoseAt(0.05f);
  float early = SpineX();
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(early, 2.5f);  // starts gently
  PoseAt(0.3f);
  EXPECT_NEAR(SpineX(), 10.0f, 1e-4f);

  float end = GrannyEaseControlOut(c, 0.2f);
  EXPECT_FLOAT_EQ(end, 0.5f);
  GrannyCompleteControlAt(c, end);
  PoseAt(0.4f);
  EXPECT_NEAR(SpineX(), 5.0f, 1e-4f);
  EXPECT_FALSE(GrannyControlIsComplete(c));
  GrannyFreeCompletedModelControls(instance_);  // not complete yet: kept
  PoseAt(0.5f);
  EXPECT_TRUE(GrannyControlIsComplete(c));
  EXPECT_NEAR(SpineX(), 0.0f, 1e-4f);
  GrannyFreeCompletedModelControls(instance_);  // frees it
  PoseAt(0.6f);
  EXPECT_NEAR(SpineX(), 0.0f, 1e-4f);
}

TEST_F(Playback, EaseInFromCurrentWeight) {
  granny_control* c = GrannyPlayControlledAnimation(0.0f, right_, instance_);
  GrannySetControlLoopCount(c, 0);
  GrannySetModelClock(instance_, 0.1f);
  GrannyEaseControlOut(c, 0.2f);  // from 1 at 0.1 toward 0 at 0.3
  GrannySetModelClock(instance_, 0.2f);
  GrannyEaseControlIn(c, 0.2f, true);  // back up from one half
  PoseAt(0.2f);
  EXPECT_NEAR(SpineX(), 5.0f, 1e-4f);
  PoseAt(0.4f);
  EXPECT_NEAR(SpineX(), 10.0f, 1e-4f);
}

TEST_F(Playback, TwoControlsCrossFade) {
  granny_control* a = GrannyPlayControlledAnimation(0.0f, left_, instance_);
  GrannySetControlLoopCount(a, 0);
  PoseAt(1.0f);
  EXPECT_NEAR(SpineX(), -10.0f, 1e-4f);
  GrannyCompleteControlAt(a, GrannyEaseControlOut(a, 0.2f));
  granny_control* b = GrannyPlayControlledAnimation(1.0f, right_, instance_);
  GrannySetControlLoopCount(b, 0);
  GrannyEaseControlIn(b, 0.2f, false);
  PoseAt(1.1f);  // equal weights
  EXPECT_NEAR(SpineX(), 0.0f, 1e-4f);
  PoseAt(1.05f);  // a still dominates, and the weights sum to one
  float x = SpineX();
  EXPECT_LT(x, -5.0f);
  EXPECT_GT(x, -10.0f);
  PoseAt(1.2f);
  EXPECT_NEAR(SpineX(), 10.0f, 1e-4f);
  GrannyFreeCompletedModelControls(instance_);
  PoseAt(1.3f);
  EXPECT_NEAR(SpineX(), 10.0f, 1e-4f);
  GrannyFreeControl(b);
  PoseAt(1.4f);
  EXPECT_NEAR(SpineX(), 0.0f, 1e-4f);  // nothing plays: the rest pose
}

TEST_F(Playback, ControlsOnDifferentBonesCombine) {
  GrannyPlayControlledAnimation(0.0f, turn_, instance_);
  GrannyPlayControlledAnimation(0.0f, right_, instance_);
  PoseAt(0.5f);
  EXPECT_NEAR(HandDegrees(), 45.0f, 1e-3f);
  // Where both weigh in on Spine (turn has no Spine track, right does) only right moves it.
  EXPECT_NEAR(SpineX(), 10.0f, 1e-4f);
}

TEST_F(Playback, FreeOnceUnusedWaitsForCompletion) {
  granny_control* c = GrannyPlayControlledAnimation(0.0f, right_, instance_);
  GrannyFreeControlOnceUnused(c);
  PoseAt(0.5f);
  EXPECT_NEAR(SpineX(), 10.0f, 1e-4f);  // still playing
  GrannyCompleteControlAt(c, 0.6f);
  PoseAt(0.7f);  // complete: freed by the clock update
  EXPECT_NEAR(SpineX(), 0.0f, 1e-4f);
  // Controls still playing go with their instance (checked for leaks by the sanitizer build).
  GrannyPlayControlledAnimation(0.0f, turn_, instance_);
}

TEST_F(Playback, NothingToPlay) {
  EXPECT_EQ(GrannyPlayControlledAnimation(0.0f, nullptr, instance_), nullptr);
  EXPECT_EQ(GrannyPlayControlledAnimation(0.0f, turn_, nullptr), nullptr);
  EXPECT_FALSE(GrannyControlIsComplete(nullptr));
  GrannyFreeControl(nullptr);
  GrannyFreeCompletedModelControls(nullptr);
}

}  // namespace
