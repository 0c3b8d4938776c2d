// Model objects in a scene on the real device: the shared model and its shadow, the world matrix,
// posing before drawing, picking, moving forward, headings, attachments and the 'MODL' chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "host/d3d8/d3d8_testing.h"
#include "model_stage.h"
#include "models/model_object.h"
#include "platform/copy_text.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "support/scene_files.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class ModelObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stage_.ok()) << stage_.why();
    stage_.Write("hero_model.gr2", gltf::SkinnedFigure());
  }
  // A shown, active object named after a model file.
  ModelObject& Shown(ModelObject& object, const char* name) {
    object.SetName(name);
    object.lighting = 0;
    object.SetActive(1);
    return object;
  }
  std::uint32_t At(const std::vector<std::uint32_t>& frame, const float* world) {
    const auto [x, y] = stage_.Pixel(world);
    return frame[static_cast<size_t>(y) * 800 + x];
  }

  ModelStage stage_;
};

TEST_F(ModelObjectTest, ObjectsOfOneNameShareTheModelAndItsShadow) {
  stage_.Write("hero_shadow.gr2", gltf::SkinnedFigure());
  ModelObject a, b;
  EXPECT_EQ(a.SetName("hero_model.gr2"), 1);
  ASSERT_NE(a.Model(), nullptr);
  ASSERT_NE(a.Shadow(), nullptr);
  EXPECT_STREQ(a.Shadow()->path, "hero_shadow.gr2");
  EXPECT_EQ(b.SetName("HERO_MODEL.gr2"), 1);
  EXPECT_EQ(b.Model(), a.Model());
  EXPECT_EQ(a.modelRecord->refs, 2);

  // Naming an object again gives its first model back.
  EXPECT_EQ(b.SetName("other_model.gr2"), 0);
  EXPECT_EQ(a.modelRecord->refs, 1);
  // A missing file leaves an empty model that the next object of that name shares.
  ModelObject c;
  EXPECT_EQ(c.SetName("other_model.gr2"), 1);
  EXPECT_EQ(c.Model(), b.Model());
  EXPECT_EQ(c.Model()->instanceCount, 0);
  EXPECT_EQ(c.Shadow(), nullptr);
  // Without "_" no shadow is looked for.
  stage_.Write("plain.gr2", gltf::SkinnedFigure());
  ModelObject d;
  EXPECT_EQ(d.SetName("plain.gr2"), 1);
  EXPECT_EQ(d.Shadow(), nullptr);
}

TEST_F(ModelObjectTest, WorldMatrixScalesThenTurnsThenMoves) {
  ModelObject object;
  object.active = 1;
  object.scale[1] = 2;
  object.rotation[1] = kPi / 2;
  object.position[0] = 5, object.position[1] = 6, object.position[2] = 7;
  object.Update(0);
  const D3DMATRIX& m = object.worldMatrix;
  const float expected[4][3] = {{0, 0, -1}, {0, 2, 0}, {1, 0, 0}, {5, 6, 7}};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) EXPECT_NEAR(m.m[row][col], expected[row][col], 1e-6) << row << col;
  // An inactive object is not updated.
  ModelObject idle;
  idle.position[0] = 5;
  idle.Update(0);
  EXPECT_EQ(idle.worldMatrix._41, 0);
}

TEST_F(ModelObjectTest, AnObjectIsDrawnOnlyOnceAnUpdateHasPosedIt) {
  ModelObject hero;
  Shown(hero, "hero_model.gr2");
  const float head[3] = {0, 20, 0};
  d3d8test::ResetDrawCallCount(stage_.device());
  auto frame = stage_.Frame([&] { hero.Render(); });
  EXPECT_EQ(d3d8test::DrawCallCount(stage_.device()), 0);
  hero.Update(0.01f);
  frame = stage_.Frame([&] { hero.Render(); });
  EXPECT_TRUE(Near(At(frame, head), 230, 180, 150)) << std::hex << At(frame, head);
  // Activated again (a scene entered anew), it waits for its next update.
  hero.SetActive(1);
  d3d8test::ResetDrawCallCount(stage_.device());
  stage_.Frame([&] { hero.Render(); });
  EXPECT_EQ(d3d8test::DrawCallCount(stage_.device()), 0);
  // Hidden objects draw nothing.
  hero.Update(0.01f);
  hero.Hide();
  stage_.Frame([&] { hero.Render(); });
  EXPECT_EQ(d3d8test::DrawCallCount(stage_.device()), 0);
}

TEST_F(ModelObjectTest, AScaledObjectNormalisesNormals) {
  ModelObject hero;
  Shown(hero, "hero_model.gr2");
  for (float s : {1.0f, 2.0f}) {
    hero.scale[1] = s;
    hero.Update(0);
    stage_.Frame([&] { hero.Render(); });
    DWORD normalise = 0;
    stage_.device()->GetRenderState(D3DRS_NORMALIZENORMALS, &normalise);
    EXPECT_EQ(normalise, s == 1.0f ? static_cast<DWORD>(FALSE) : static_cast<DWORD>(TRUE));
  }
}

TEST_F(ModelObjectTest, PickingByBonesOrByTheSphereRule) {
  ModelObject hero;
  Shown(hero, "hero_model.gr2");
  hero.Update(0);
  auto pick = [&](ModelObject& object, const float* world) {
    const auto [x, y] = stage_.Pixel(world);
    return object.HitTest(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  };
  const float head[3] = {0, 20, 0}, empty[3] = {-8, 0, 0};
  EXPECT_EQ(pick(hero, head), 1);
  EXPECT_EQ(pick(hero, empty), 0);
  hero.Hide();
  EXPECT_EQ(pick(hero, head), 0);

  // The sphere needs no model: 35 around the point 25 above the object.
  ModelObject zebuloth;
  Shown(zebuloth, "chars\\Zebuloth_model.gr2");
  zebuloth.position[0] = -10;
  const float centre[3] = {-10, 25, 0}, inside[3] = {-10 + 30, 25, 0}, outside[3] = {-10 + 50, 25, 0};
  const float head2[3] = {-10, 20, 0};
  EXPECT_EQ(pick(zebuloth, centre), 1);
  EXPECT_EQ(pick(zebuloth, inside), 1);
  EXPECT_EQ(pick(zebuloth, outside), 0);
  EXPECT_EQ(pick(zebuloth, head2), 1);
  ModelObject nothing;
  Shown(nothing, "missing_model.gr2");
  EXPECT_EQ(pick(nothing, head), 0);
}

TEST_F(ModelObjectTest, MovingForwardFollowsTheHeadingAndCarriesTheScreenRectangle) {
  ModelObject walker;
  walker.MoveForward(10);
  EXPECT_FLOAT_EQ(walker.position[2], 10);
  EXPECT_FLOAT_EQ(walker.position[0], 0);
  walker.rotation[1] = kPi / 2;
  walker.MoveForward(10);
  EXPECT_NEAR(walker.position[0], 10, 1e-5);
  EXPECT_NEAR(walker.position[2], 10, 1e-5);

  ModelObject marker;
  marker.loadedRect = {100, 200, 140, 260};
  marker.screenRect = marker.loadedRect;
  marker.AnchorRect();
  const POINT anchor = marker.anchorOffset;
  marker.MoveForward(10);
  const auto [x, y] = stage_.Pixel(marker.position);
  EXPECT_NEAR(marker.screenRect.left, x - anchor.x, 1);
  EXPECT_NEAR(marker.screenRect.top, y - anchor.y, 1);
  EXPECT_EQ(marker.screenRect.right - marker.screenRect.left, 40);
  EXPECT_EQ(marker.screenRect.bottom - marker.screenRect.top, 60);
  EXPECT_NE(marker.screenRect.top, 200);  // it moved toward the camera, so lower on the screen
}

TEST_F(ModelObjectTest, HeadingsOnTheGroundPlane) {
  struct Case {
    float d[3];
    float yaw;
  } cases[] = {
      {{1, 0, 1}, kPi / 4}, {{-1, 0, 0}, -kPi / 2}, {{1, 0, 0}, kPi / 2}, {{-1, 0, -1}, -3 * kPi / 4},
      {{0, 0, 1}, 0},       {{-0.0f, 0, 1}, 0},     {{0, 0, -1}, kPi},   {{0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    const float yaw = ModelObject::HeadingOf(c.d);
    EXPECT_NEAR(yaw, c.yaw, 1e-6) << c.d[0] << " " << c.d[2];
    if (c.d[0] == 0 && c.d[2] == 0) continue;
    // Moving forward at that heading goes along the direction.
    ModelObject walker;
    walker.rotation[1] = yaw;
    walker.MoveForward(1);
    const float length = std::hypot(c.d[0], c.d[2]);
    EXPECT_NEAR(walker.position[0], c.d[0] / length, 1e-5);
    EXPECT_NEAR(walker.position[2], c.d[2] / length, 1e-5);
  }
}

TEST_F(ModelObjectTest, AttachingAndDetachingShowAtOnce) {
  TheCurrentChapter = 1;
  stage_.Write("items\\Chapter1\\ringb_model.gr2", QuadItem("ring.png", 0, 220, 0));
  ModelObject hero;
  Shown(hero, "hero_model.gr2");
  hero.Update(0);
  const float clock = hero.Model()->clock;
  hero.Attach("ring", 0);
  EXPECT_EQ(hero.HasAttachment("RING"), 1);
  EXPECT_FLOAT_EQ(hero.Model()->clock, clock + 0.01f);
  const float hand[3] = {10, 10, 0};
  auto frame = stage_.Frame([&] { hero.Render(); });
  EXPECT_TRUE(Near(At(frame, hand), 0, 220, 0)) << std::hex << At(frame, hand);
  hero.Detach("ring");
  EXPECT_EQ(hero.HasAttachment("ring"), 0);
  EXPECT_FLOAT_EQ(hero.Model()->clock, clock + 0.02f);
  // Without a model these do nothing.
  ModelObject bare;
  bare.Attach("ring", 0);
  EXPECT_EQ(bare.HasAttachment("ring"), 0);
  bare.Detach(nullptr);
}

// The record of a model object: the scene-object fields, then the 'MODL' chunk.
class ModelRecordTest : public ModelObjectTest {
 protected:
  // Loads the bytes after the type tag, then what follows the record.
  std::string Load(ModelObject& object, const std::string& bytes, const std::string& after = "") {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fwrite(after.data(), 1, after.size(), file);
    std::fseek(file, 4, SEEK_SET);
    object.Load(file);
    std::string rest(1 << 16, '\0');
    rest.resize(std::fread(rest.data(), 1, rest.size(), file));
    std::fclose(file);
    return rest;
  }
  static std::size_t ChunkAt(const std::string& bytes) { return bytes.find("LDOM"); }
};

TEST_F(ModelRecordTest, SavedAndLoadedAgainIsTheSameRecord) {
  ModelObject object;
  object.SetName("hero_model.gr2");
  object.showShadow = 0;
  object.position[2] = -40;
  for (const char* directive : {"wear dkarms", "attach sword"}) {
    auto pair = std::make_unique<ModelStringPair>();
    CopyText(pair->first, "tag knight");
    CopyText(pair->second, directive);
    object.stringPairs.push_back(std::move(pair));
  }
  const std::string bytes = RecordBytes(object);
  const std::size_t chunk = ChunkAt(bytes);
  ASSERT_NE(chunk, std::string::npos);
  EXPECT_EQ(bytes[chunk + 4], 2);  // field count
  EXPECT_EQ(bytes.size(), chunk + 4 + 2 + 4 + 2 + 2 * 512);

  ModelObject copy;
  EXPECT_EQ(Load(copy, bytes, "NEXT"), "NEXT");
  EXPECT_STREQ(copy.name, "hero_model.gr2");
  EXPECT_NE(copy.Model(), nullptr);
  EXPECT_EQ(copy.showShadow, 0u);
  EXPECT_EQ(copy.position[2], -40);
  ASSERT_EQ(copy.stringPairs.size(), 2u);
  EXPECT_STREQ(copy.stringPairs.back()->second, "attach sword");
  EXPECT_EQ(RecordBytes(copy), bytes);
}

TEST_F(ModelRecordTest, ShortAndMissingChunksKeepTheirDefaults) {
  ModelObject object;
  object.SetName("hero_model.gr2");
  object.showShadow = 0;
  object.stringPairs.push_back(std::make_unique<ModelStringPair>());
  std::string bytes = RecordBytes(object);
  const std::size_t chunk = ChunkAt(bytes);

  // Count 1: the shadow flag alone; the pairs stay for the next reader.
  std::string one = bytes;
  one[chunk + 4] = 1;
  ModelObject first;
  EXPECT_EQ(Load(first, one).size(), 2u + 512);
  EXPECT_EQ(first.showShadow, 0u);
  EXPECT_TRUE(first.stringPairs.empty());

  // No chunk at all: the next record's tag is left where it was.
  ModelObject bare;
  EXPECT_EQ(Load(bare, bytes.substr(0, chunk), "TRPS"), "TRPS");
  EXPECT_EQ(bare.showShadow, 1u);

  // A list that runs past the end of the file keeps the pairs read whole.
  std::string cut = bytes.substr(0, bytes.size() - 100);
  cut[chunk + 10] = 3;
  ModelObject damaged;
  Load(damaged, cut);
  EXPECT_TRUE(damaged.stringPairs.empty());
}

}  // namespace
