// The builder's models load into the game's model resources on a real device: the figure with its
// hand bone, shadow, expression frames and every animation the game plays by name, clothes that
// attach to it, a door with its two animations, items, a jellyfish with its skins, and the flying
// boat, worn with its passengers or standing empty.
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

// Builds models from JSON recipes with the real builder, then loads the files through the game's
// own ModelResource, so the writer and the reader are checked against each other. SetUp opens a
// device and publishes it in TheDevice before a test body runs. Each body then builds into the
// working directory and loads by relative path, so a failed build ends the test before any load.
class ModelBuild : public ::testing::Test, protected DataBuilderRun {
 protected:
  void SetUp() override {
    std::string why;
    // A skip here returns from SetUp and keeps the test body from running, but TearDown still
    // runs, which is why it checks the device before closing it.
    if (!OpenTestDevice(&device_, &why)) GTEST_SKIP() << why;
    TheDevice = device_.device;
  }
  void TearDown() override {
    // Cleared before the close, so the global never points at a closed device. The models are
    // locals of the test body and are already destroyed by now.
    TheDevice = nullptr;
    if (device_.device) CloseTestDevice(&device_);
  }
  TestDevice device_;
};

TEST_F(ModelBuild, FiguresDoorsItemsAndClothesLoadWithTheirAnimations) {
  // A name ending in an underscore is a prefix for several files: "models\\man_" gives
  // man_model.gr2 and man_shadow.gr2. A name ending in .gr2 is that one file.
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
  // Fatal on failure, because the next line indexes the first mesh.
  ASSERT_GE(man.instances[0].meshCount, 1);
  // Frame 0 counts too: frames 0 to 110 make 111 targets.
  EXPECT_EQ(man.instances[0].meshes[0].morphTargetCount, 111) << "the expressions need frames 1 to 110";
  EXPECT_EQ(man.textureCount, 1);
  for (const char* name : {"idle1", "idle2", "idle3", "idle4", "idlet1", "idlet2", "blink1", "blink2", "walk", "run",
                           "rotate", "talk", "pickuplow1", "pickuplow2", "pickupmed1", "pickupmed2", "pickuphigh1",
                           "pickuphigh2", "fly", "fall", "hurt"}) {
    EXPECT_EQ(man.LoadAnimation(name), 1) << name;
    // The return value alone is not enough: the entry just added must also hold a file.
    EXPECT_NE(man.animations.back()->file, nullptr) << name << " is no animation file";
  }
  // A name that was not built must give 0, or the 1s above would prove nothing.
  EXPECT_EQ(man.LoadAnimation("dance"), 0);
  ModelResource shadow;
  EXPECT_EQ(shadow.Load("models\\man_shadow.gr2"), 1);

  // Set before Attach, since the chapter selects the items folder: 1 leads to items\\Chapter1,
  // where the coat was built.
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
  // One texture per entry in "skins", named from 1 up.
  EXPECT_EQ(jelly.textureCount, 2);
  EXPECT_NE(jelly.FindTexture("jellyskin1"), nullptr);
  EXPECT_NE(jelly.FindTexture("jellyskin2"), nullptr);
  EXPECT_EQ(jelly.LoadAnimation("attack"), 1);
  EXPECT_EQ(jelly.LoadAnimation("idle1"), 1);
  ModelResource string;
  EXPECT_EQ(string.Load("models\\stringred_model.gr2"), 1);
}

// The pilot wears the boat as clothing; each passenger sits in the colours of his own figure.
TEST_F(ModelBuild, TheFlyingBoatIsWornWithItsPassengersOrStandsEmpty) {
  const Json figures = Json::array({
      Json{{"figure", "models\\pilot_"}},
      Json{{"figure", "models\\hero_"}, {"palette", {{"shirt", "#ffff00"}}}},
      Json{{"figure", "models\\friend_"}, {"palette", {{"shirt", "#00ff00"}}}},
  });
  // Each call starts from a fresh copy of the three figures and adds both boats, so only the
  // passenger list differs. All builds share one output folder, and the loads below follow the
  // last one.
  auto build = [&](const Json& passengers) {
    Json models = figures;
    models.push_back({{"craft", "items\\Chapter2\\boatb_model.gr2"}, {"worn", true}, {"passengers", passengers}});
    models.push_back({{"craft", "models\\boat_model.gr2"}});
    return Build(Json{{"models", models}});
  };
  const BuildResult refused = build(Json::array({"models\\stranger_"}));
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.said.find("no figure models\\stranger_ to seat"), std::string::npos) << refused.said;
  // All three are known figures, so the complaint can only be about their number.
  const BuildResult crowded = build(Json::array({"models\\hero_", "models\\friend_", "models\\pilot_"}));
  EXPECT_NE(crowded.said.find("seats two passengers"), std::string::npos) << crowded.said;
  const BuildResult r = build(Json::array({"models\\hero_", "models\\friend_"}));
  ASSERT_EQ(r.status, 0) << r.said;

  ModelResource pilot;
  ASSERT_EQ(pilot.Load("models\\pilot_model.gr2"), 1);
  TheCurrentChapter = 2;
  pilot.Attach("boat", kAttachClothing);
  ASSERT_EQ(pilot.HasAttachment("boat"), 1) << "the boat did not attach from items\\Chapter2";
  const AttachmentRecord& boat = *pilot.attachments.front();
  EXPECT_EQ(boat.kind, kAttachClothing);
  // One for the boat plus one for each of the two passengers makes 3; the empty boat below has
  // just its own.
  EXPECT_EQ(boat.textureCount, 3) << "the boat's colours and each passenger's";

  ModelResource empty;
  ASSERT_EQ(empty.Load("models\\boat_model.gr2"), 1);
  EXPECT_EQ(empty.instanceCount, 1);
  EXPECT_EQ(empty.textureCount, 1);
}

}  // namespace
