// The builder's models load into the game's model resources on a real device: the figure with its
// hand bone, shadow, expression frames and every animation the game plays by name, clothes that
// attach to it, a door with its two animations, items, and a jellyfish with its skins.
#include <gtest/gtest.h>

#include <string>

#include "app/device.h"
#include "host/granny/granny.h"
#include "models/model_resource.h"
#include "scene/location.h"
#include "support/d3d8_device.h"
#include "tools/data_builder.h"

namespace {

using Json = nlohmann::json;

class ModelBuild : public ::testing::Test, protected DataBuilderRun {
 protected:
  void SetUp() override {
    std::string why;
    if (!OpenTestDevice(&device_, &why)) GTEST_SKIP() << why;
    TheDevice = device_.device;
  }
  void TearDown() override {
    TheDevice = nullptr;
    if (device_.device) CloseTestDevice(&device_);
  }
  TestDevice device_;
};

TEST_F(ModelBuild, FiguresDoorsItemsAndClothesLoadWithTheirAnimations) {
  BuildResult r = Build(Json{{"models", Json::array({
      Json{{"figure", "models\\man_"}, {"palette", {{"shirt", "#ff0000"}}}},
      Json{{"door", "models\\gate_"}},
      Json{{"item", "models\\jar_model.gr2"}, {"shape", "jar"}},
      Json{{"clothing", "items\\Chapter1\\coatb_model.gr2"}, {"part", "coat"}},
      Json{{"jellyfish", "models\\jelly_"}, {"skins", Json::array({Json{{"glass", "#ff0000"}}, Json{{"glass", "#00ff00"}}})}},
      Json{{"item", "models\\stringred_model.gr2"}, {"shape", "string"}},
  })}});
  ASSERT_EQ(r.status, 0) << r.said;

  ModelResource man;
  ASSERT_EQ(man.Load("models\\man_model.gr2"), 1);
  ASSERT_EQ(man.instanceCount, 1);
  int hand = -1;
  EXPECT_TRUE(GrannyFindBoneByName(GrannyGetSourceSkeleton(man.instances[0].instance), "Bone28", &hand));
  ASSERT_GE(man.instances[0].meshCount, 1);
  EXPECT_EQ(man.instances[0].meshes[0].morphTargetCount, 111) << "the expressions need frames 1 to 110";
  EXPECT_EQ(man.textureCount, 1);
  for (const char* name : {"idle1", "idle2", "idle3", "idle4", "idlet1", "idlet2", "blink1", "blink2", "walk", "run",
                           "rotate", "talk", "pickuplow1", "pickuplow2", "pickupmed1", "pickupmed2", "pickuphigh1",
                           "pickuphigh2", "fly", "fall", "hurt"}) {
    EXPECT_EQ(man.LoadAnimation(name), 1) << name;
    EXPECT_NE(man.animations.back()->file, nullptr) << name << " is no animation file";
  }
  EXPECT_EQ(man.LoadAnimation("dance"), 0);
  ModelResource shadow;
  EXPECT_EQ(shadow.Load("models\\man_shadow.gr2"), 1);

  TheCurrentChapter = 1;
  man.Attach("coat", kAttachClothing);
  EXPECT_EQ(man.HasAttachment("coat"), 1) << "the clothes did not attach from items\\Chapter1";

  ModelResource gate;
  ASSERT_EQ(gate.Load("models\\gate_model.gr2"), 1);
  EXPECT_EQ(gate.LoadAnimation("open"), 1);
  EXPECT_EQ(gate.LoadAnimation("close"), 1);
  ModelResource jar;
  EXPECT_EQ(jar.Load("models\\jar_model.gr2"), 1);
  EXPECT_EQ(jar.instanceCount, 1);

  // The flight game turns each jellyfish into one of its skins by texture name.
  ModelResource jelly;
  ASSERT_EQ(jelly.Load("models\\jelly_model.gr2"), 1);
  EXPECT_EQ(jelly.textureCount, 2);
  EXPECT_NE(jelly.FindTexture("jellyskin1"), nullptr);
  EXPECT_NE(jelly.FindTexture("jellyskin2"), nullptr);
  EXPECT_EQ(jelly.LoadAnimation("attack"), 1);
  EXPECT_EQ(jelly.LoadAnimation("idle1"), 1);
  ModelResource string;
  EXPECT_EQ(string.Load("models\\stringred_model.gr2"), 1);
}

}  // namespace
