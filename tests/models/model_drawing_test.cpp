// Models posed, drawn and picked on the real device through the scene camera, with held items and
// clothing attached.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/d3d8/d3d8_testing.h"
#include "model_stage.h"
#include "models/model_object.h"
#include "platform/copy_text.h"
#include "scene/location.h"
#include "scene/scene_object.h"

namespace {

constexpr std::uint8_t kSkin[3] = {230, 180, 150};
constexpr std::uint32_t kBlack = 0xFF000000u;

class ModelDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stage_.ok()) << stage_.why();
    stage_.Write("hero_model.gr2", gltf::SkinnedFigure());
    stage_.Write("hero_walk.gr2", gltf::FigureAnimation("walk", 1.0f, true));
    ASSERT_EQ(model_.Load("hero_model.gr2"), 1);
    owner_.lighting = 0;  // texture colours as they are
    owner_.material.Ambient = {1, 1, 1, 1};  // and where lighting is forced on
    SetWorld(0, 0, 0);
  }
  void TearDown() override {
    if (animation_) GrannyFreeFile(animation_);
  }
  void SetWorld(float x, float y, float z) {
    std::memset(&owner_.worldMatrix, 0, sizeof owner_.worldMatrix);
    owner_.worldMatrix._11 = owner_.worldMatrix._22 = owner_.worldMatrix._33 = owner_.worldMatrix._44 = 1;
    owner_.worldMatrix._41 = x, owner_.worldMatrix._42 = y, owner_.worldMatrix._43 = z;
  }
  // Plays the stepped walk: from half a second on the spine stands 10 further along +X.
  void Walk(float seconds) {
    animation_ = PlayFileAnimation(model_, "hero_walk.gr2");
    model_.Animate(&owner_, seconds, owner_.worldMatrix);
  }
  // Where the posed bone of the first instance stands.
  void BonePlace(const char* name, float* out) {
    int bone = -1;
    granny_skeleton* skeleton = GrannyGetSourceSkeleton(model_.instances[0].instance);
    ASSERT_TRUE(GrannyFindBoneByName(skeleton, name, &bone));
    const float* m = GrannyGetWorldPose4x4(model_.instances[0].worldPose, bone);
    out[0] = m[12], out[1] = m[13], out[2] = m[14];
  }
  std::uint32_t At(const std::vector<std::uint32_t>& frame, const float* world) {
    const auto [x, y] = stage_.Pixel(world);
    return frame[static_cast<size_t>(y) * 800 + x];
  }
  std::vector<std::uint32_t> Draw(int asShadow = 0) {
    return stage_.Frame([&] { model_.Draw(&owner_, asShadow); });
  }

  ModelStage stage_;
  ModelResource model_;
  ModelObject owner_;
  granny_file* animation_ = nullptr;
};

TEST_F(ModelDrawingTest, SkinnedFigureIsDrawnWhereItsPosedBonesStand) {
  model_.Animate(&owner_, 0, owner_.worldMatrix);
  const float head[3] = {0, 20, 0}, hand[3] = {10, 10, 0}, between[3] = {5, 10, 0}, empty[3] = {-8, 0, 0};
  auto rest = Draw();
  for (const float* p : {head, hand, between})
    EXPECT_TRUE(Near(At(rest, p), kSkin[0], kSkin[1], kSkin[2])) << std::hex << At(rest, p);
  EXPECT_EQ(At(rest, empty), kBlack);

  // The owner's world matrix places the whole figure.
  SetWorld(-6, 0, 0);
  model_.Animate(&owner_, 0, owner_.worldMatrix);
  auto moved = Draw();
  const float movedHead[3] = {-6, 20, 0};
  EXPECT_TRUE(Near(At(moved, movedHead), kSkin[0], kSkin[1], kSkin[2]));
  EXPECT_EQ(At(moved, hand), kBlack);

  // An animation moves the bones: the spine and everything on it steps 10 along +X.
  SetWorld(0, 0, 0);
  Walk(0.75f);
  float spine[3], headNow[3];
  BonePlace("Spine", spine);
  BonePlace("Head", headNow);
  EXPECT_NEAR(spine[0], 10, 1e-3);
  auto walked = Draw();
  EXPECT_TRUE(Near(At(walked, spine), kSkin[0], kSkin[1], kSkin[2]));
  EXPECT_TRUE(Near(At(walked, headNow), kSkin[0], kSkin[1], kSkin[2]));
  EXPECT_EQ(At(walked, head), kBlack);
  // The quad weighted half to the spine and half to the hand goes where the average of the two
  // bones' skinning matrices takes its centre.
  granny_matrix_4x4* skin = GrannyGetWorldPoseComposite4x4Array(model_.instances[0].worldPose);
  int spineBone = -1, handBone = -1;
  granny_skeleton* skeleton = GrannyGetSourceSkeleton(model_.instances[0].instance);
  ASSERT_TRUE(GrannyFindBoneByName(skeleton, "Spine", &spineBone));
  ASSERT_TRUE(GrannyFindBoneByName(skeleton, "Bone28", &handBone));
  float middle[3];
  for (int c = 0; c < 3; ++c) {
    auto moved = [&](int b) { return between[0] * skin[b][0][c] + between[1] * skin[b][1][c] + skin[b][3][c]; };
    middle[c] = (moved(spineBone) + moved(handBone)) / 2;
  }
  EXPECT_TRUE(Near(At(walked, middle), kSkin[0], kSkin[1], kSkin[2]));
}

TEST_F(ModelDrawingTest, DynamicBuffersAreTakenInRotationAndAMissingOneDrawsNothing) {
  model_.Animate(&owner_, 0, owner_.worldMatrix);
  for (int i = 0; i < 5; ++i) Draw();
  EXPECT_EQ(model_.nextDynamicBuffer, 5);
  model_.ReleaseDynamicBuffers();
  d3d8test::ResetDrawCallCount(stage_.device());
  const float head[3] = {0, 20, 0};
  EXPECT_EQ(At(Draw(), head), kBlack);
  EXPECT_EQ(d3d8test::DrawCallCount(stage_.device()), 0);
  model_.CreateDynamicBuffers();
  EXPECT_TRUE(Near(At(Draw(), head), kSkin[0], kSkin[1], kSkin[2]));
}

TEST_F(ModelDrawingTest, ShadowBlendsByAlphaAndLeavesAttachmentsOut) {
  gltf::Asset faint = gltf::SkinnedFigure();
  std::vector<std::uint8_t> half;
  for (int i = 0; i < 4; ++i) half.insert(half.end(), {200, 200, 200, 128});
  faint.images[0].png = gltf::EncodePng(2, 2, half);
  stage_.Write("ghost_shadow.gr2", faint);
  ModelResource shadow;
  ASSERT_EQ(shadow.Load("ghost_shadow.gr2"), 1);
  stage_.Write("items\\Chapter1\\ringb_model.gr2", QuadItem("ring.png", 0, 220, 0));
  TheCurrentChapter = 1;
  shadow.Attach("ring", 0);
  shadow.Animate(&owner_, 0, owner_.worldMatrix);
  const float head[3] = {0, 20, 0}, hand[3] = {10, 10, 0};
  auto asShadow = stage_.Frame([&] { shadow.Draw(&owner_, 1); });
  EXPECT_TRUE(Near(At(asShadow, head), 100, 100, 100)) << std::hex << At(asShadow, head);
  EXPECT_TRUE(Near(At(asShadow, hand), 100, 100, 100)) << std::hex << At(asShadow, hand);  // no ring
  auto plain = stage_.Frame([&] { shadow.Draw(&owner_, 0); });
  EXPECT_TRUE(Near(At(plain, head), 200, 200, 200)) << std::hex << At(plain, head);
  EXPECT_TRUE(Near(At(plain, hand), 0, 220, 0));
  owner_.alphaBlend = 1;
  auto blended = stage_.Frame([&] { shadow.Draw(&owner_, 0); });
  EXPECT_TRUE(Near(At(blended, head), 100, 100, 100));
}

TEST_F(ModelDrawingTest, RunningMorphDrawsTheMeshesMorphFrame) {
  model_.Animate(&owner_, 0, owner_.worldMatrix);
  const float aboveHead[3] = {0, 21.5f, 0};  // above the head quad, inside its smile
  EXPECT_EQ(At(Draw(), aboveHead), kBlack);
  model_.morphRunning = 1;
  model_.instances[0].meshes[0].morphFrame = 0;  // "smile": the head 1 higher
  EXPECT_TRUE(Near(At(Draw(), aboveHead), kSkin[0], kSkin[1], kSkin[2]));
  model_.instances[0].meshes[0].morphFrame = 1;  // "frown"
  EXPECT_EQ(At(Draw(), aboveHead), kBlack);
}

TEST_F(ModelDrawingTest, InventoryDrawingIsFlatInWindowUnits) {
  SetWorld(100, 50, 0);
  model_.Animate(&owner_, 0, owner_.worldMatrix);
  auto frame = stage_.Frame([&] { model_.DrawInInventory(&owner_); });
  // The head at (100, 70) stands 100 right of and 70 above the window's centre.
  EXPECT_TRUE(Near(frame[230 * 800 + 500], kSkin[0], kSkin[1], kSkin[2])) << std::hex << frame[230 * 800 + 500];
  EXPECT_EQ(frame[300 * 800 + 400], kBlack);
  DWORD lighting = 0;
  stage_.device()->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
}

// The texture of a triangle group: a running flip-book's frame in place of the texture it replaces,
// the owner's override over that, and the material's own texture when neither is found.
TEST_F(ModelDrawingTest, FlipBookFramesAndOverridesChooseTheGroupTexture) {
  gltf::Asset jelly = gltf::SkinnedFigure();
  jelly.images.push_back({"jellyskin2.png", gltf::SolidPng(2, 2, 40, 40, 230)});
  jelly.images.push_back({"blink01.png", gltf::SolidPng(2, 2, 230, 40, 40)});
  jelly.images.push_back({"blink02.png", gltf::SolidPng(2, 2, 40, 230, 40)});
  stage_.Write("jelly_model.gr2", jelly);
  ModelResource model;
  ASSERT_EQ(model.Load("jelly_model.gr2"), 1);
  ASSERT_EQ(model.textureCount, 4);
  model.Animate(&owner_, 0, owner_.worldMatrix);
  FlipbookRecord blink;
  std::strcpy(blink.frameName, "BLINK");
  std::strcpy(blink.replacedTexture, "figure_SKIN");
  struct Case {
    const char* what;
    std::uint32_t running;
    std::int16_t frame;
    const char* override;
    std::uint8_t rgb[3];
  } cases[] = {
      {"material", 0, 0, nullptr, {230, 180, 150}},
      {"override", 0, 0, "JellySkin2", {40, 40, 230}},
      {"unknown override", 0, 0, "marble", {230, 180, 150}},
      {"first frame", 1, 0, nullptr, {230, 40, 40}},
      {"second frame", 1, 1, nullptr, {40, 230, 40}},
      {"frame not there", 1, 7, nullptr, {230, 180, 150}},
      {"override over a frame", 1, 0, "jellyskin2", {40, 40, 230}},
  };
  const float head[3] = {0, 20, 0};
  for (const Case& c : cases) {
    model.flipbookRunning = c.running;
    model.flipbookChannel.flipbook = &blink;
    model.flipbookFrame = c.frame;
    CopyText(owner_.textureOverride, c.override);
    auto frame = stage_.Frame([&] { model.Draw(&owner_, 0); });
    EXPECT_TRUE(Near(At(frame, head), c.rgb[0], c.rgb[1], c.rgb[2])) << c.what << " " << std::hex << At(frame, head);
  }
  // Frames replace only the texture they name; without an owner there is no override.
  std::strcpy(blink.replacedTexture, "hair");
  model.flipbookFrame = 0;
  owner_.textureOverride[0] = '\0';
  auto frame = stage_.Frame([&] { model.Draw(&owner_, 0); });
  EXPECT_TRUE(Near(At(frame, head), kSkin[0], kSkin[1], kSkin[2]));
  model.flipbookRunning = 0;
  frame = stage_.Frame([&] { model.Draw(nullptr, 0); });
  EXPECT_TRUE(Near(At(frame, head), kSkin[0], kSkin[1], kSkin[2])) << std::hex << At(frame, head);
  model.flipbookChannel.flipbook = nullptr;
}

TEST_F(ModelDrawingTest, PickingTestsTheBoneBoxesThroughTheCameraRay) {
  model_.Animate(&owner_, 0, owner_.worldMatrix);
  auto pick = [&](const float* world) {
    const auto [x, y] = stage_.Pixel(world);
    return model_.HitTest(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  };
  const float head[3] = {0, 20, 0}, hand[3] = {10, 10, 0}, empty[3] = {-8, 0, 0}, gap[3] = {0, 15, 0};
  EXPECT_EQ(pick(head), 1);
  EXPECT_EQ(pick(hand), 1);
  EXPECT_EQ(pick(empty), 0);
  EXPECT_EQ(pick(gap), 0);  // between the spine's and the head's boxes
  // The boxes follow the pose.
  Walk(0.75f);
  float headNow[3];
  BonePlace("Head", headNow);
  EXPECT_EQ(pick(head), 0);
  EXPECT_EQ(pick(headNow), 1);
  // Without a current scene there is no camera to pick with.
  TheCurrentScene = nullptr;
  EXPECT_EQ(pick(headNow), 0);
}

TEST_F(ModelDrawingTest, AttachmentNamesPathsAndRepeats) {
  TheCurrentChapter = 2;
  stage_.Write("items\\Chapter2\\knifeb_model.gr2", QuadItem("knife.png", 0, 220, 0));
  stage_.Write("items\\extra\\Hat.GR2", QuadItem("hat.png", 0, 0, 220));
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"knife", "items\\Chapter2\\knifeb_model.gr2"},
      {"items\\extra\\Hat.GR2", "items\\extra\\Hat.GR2"},
  };
  for (const Case& c : cases) {
    model_.Attach(c.name, 0);
    ASSERT_FALSE(model_.attachments.empty());
    EXPECT_STREQ(model_.attachments.back()->path, c.path);
    EXPECT_EQ(model_.attachments.back()->modelCount, 1);
    EXPECT_EQ(model_.HasAttachment(c.name), 1);
  }
  model_.Attach("KNIFE", 0);  // already there, ignoring case
  model_.Attach("spoon", 0);  // no such file
  // A name too long for the path is refused rather than cut into another file's name.
  const std::string longName(240, 'k');
  stage_.Write("items\\Chapter2\\" + longName, QuadItem("k.png", 0, 220, 0));  // where the cut would end
  model_.Attach(longName.c_str(), 0);
  EXPECT_EQ(model_.attachments.size(), 2u);
  EXPECT_EQ(model_.HasAttachment("spoon"), 0);

  model_.Detach("knife");
  EXPECT_EQ(model_.HasAttachment("knife"), 0);
  EXPECT_EQ(model_.HasAttachment("hat"), 1);
  model_.Detach("knife");  // nothing left by that name
  model_.Detach(nullptr);
  EXPECT_TRUE(model_.attachments.empty());
}

TEST_F(ModelDrawingTest, HeldItemFollowsTheHandFrameByFrame) {
  TheCurrentChapter = 1;
  stage_.Write("items\\Chapter1\\swordb_model.gr2", QuadItem("sword.png", 0, 220, 0));
  model_.Attach("sword", 0);
  ASSERT_EQ(model_.attachments.size(), 1u);
  AttachmentRecord& sword = *model_.attachments.front();
  animation_ = PlayFileAnimation(model_, "hero_walk.gr2");
  for (float dt : {0.0f, 0.25f, 0.5f}) {
    model_.Animate(&owner_, dt, owner_.worldMatrix);
    int bone = -1;
    ASSERT_TRUE(GrannyFindBoneByName(GrannyGetSourceSkeleton(model_.instances[0].instance), "Bone28", &bone));
    const float* handMatrix = GrannyGetWorldPose4x4(model_.instances[0].worldPose, bone);
    const float* itemMatrix = GrannyGetWorldPose4x4(sword.instances[0].worldPose, 0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(itemMatrix[i], handMatrix[i], 1e-4) << "clock " << model_.clock;
    float hand[3];
    BonePlace("Bone28", hand);
    EXPECT_TRUE(Near(At(Draw(), hand), 0, 220, 0)) << "clock " << model_.clock;
  }
}

TEST_F(ModelDrawingTest, ClothingIsDeformedByTheWearersBones) {
  TheCurrentChapter = 1;
  stage_.Write("items\\Chapter1\\capb_model.gr2", HeadCloth("cap.png", 0, 0, 220));
  const std::int32_t before = model_.dynamicBufferSize;
  model_.Attach("cap", 1);
  ASSERT_EQ(model_.attachments.size(), 1u);
  EXPECT_EQ(model_.dynamicBufferSize, before + 32 * 4);  // the cap's quad on top of what was held
  for (int i = 0; i < model_.dynamicBufferCount; ++i) {
    ASSERT_NE(model_.dynamicBuffers[i], nullptr);
    EXPECT_EQ(model_.dynamicBuffers[i]->bytes().size(), static_cast<size_t>(before + 32 * 4));
  }

  // The cap is never animated itself; it goes where the wearer's head goes.
  Walk(0.75f);
  float head[3];
  BonePlace("Head", head);
  const float restHead[3] = {0, 20, 0};
  auto frame = Draw();
  EXPECT_TRUE(Near(At(frame, head), 0, 0, 220)) << std::hex << At(frame, head);
  EXPECT_EQ(At(frame, restHead), kBlack);
}

TEST_F(ModelDrawingTest, DeformableAttachmentOnARigidModelIsNotDrawn) {
  stage_.Write("chest_model.gr2", gltf::RigidProp());
  stage_.Write("items\\Chapter1\\capb_model.gr2", HeadCloth("cap.png", 0, 0, 220));
  TheCurrentChapter = 1;
  ModelResource chest;
  ASSERT_EQ(chest.Load("chest_model.gr2"), 1);
  chest.Attach("cap", 1);
  EXPECT_EQ(chest.dynamicBufferCount, 0);
  chest.Animate(&owner_, 0, owner_.worldMatrix);
  const float restHead[3] = {0, 20, 0};
  // The chest itself draws; the cap (which would stand above it) does not.
  auto frame = stage_.Frame([&] { chest.Draw(&owner_, 0); });
  EXPECT_FALSE(Near(At(frame, restHead), 0, 0, 220));
}

}  // namespace
