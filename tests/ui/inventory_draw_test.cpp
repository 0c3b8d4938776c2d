// What the bar draws, read back from the device: items in their frames under the bar's own light and
// ambient colour, the empty bar's one frame, the take over its backdrop and the item on the cursor.
#include <gtest/gtest.h>

#include "app/device.h"
#include "app/window.h"
#include "inventory_stage.h"
#include "models/light_object.h"

namespace {

constexpr ItemColour kBlack = {0, 0, 0};
constexpr ItemColour kGreen = {0, 255, 0};
constexpr ItemColour kFrame = {0x20, 0x30, 0x40};
constexpr ItemColour kBackdrop = {0x60, 0x60, 0x00};

class InventoryDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stage.ok()) << stage.why();
    // Bar items are white, lit green by the bar's light; a red light of the scene must not reach them.
    stage.light.light.Diffuse = {0, 1, 0, 0};
    auto* red = new LightObject;
    red->light.Type = D3DLIGHT_DIRECTIONAL;
    red->light.Direction = {0, 0, -1};
    red->light.Diffuse = {1, 0, 0, 0};
    stage.world->scene->objects->objects.push_back(red);
    ++stage.world->scene->objects->count;
    red->SetActive(1);
    stage.world->scene->camera.ambient[0] = 1;  // the scene's ambient colour is not the bar's
    MouseX = 700;
    MouseY = 500;
  }
  Inventory& bar() { return *stage.inventory; }
  void Insert(std::initializer_list<const char*> names) {
    for (const char* name : names) bar().AddItem(name, 0);
    bar().Relayout();
  }
  static std::uint32_t At(const d3d8test::Image& image, int x, int y) { return image.At(x, y) | 0xFF000000; }

  InventoryStage stage;
};

TEST_F(InventoryDraw, TheOpenBarShowsItsItemsInTheirFramesLitOnlyByItsOwnLight) {
  stage.LoadBar({"key", "rope", "lamp"});
  Insert({"key", "rope", "lamp"});
  bar().Toggle();
  const d3d8test::Image image = stage.Draw();
  for (int x : {216, 336, 456}) {
    EXPECT_TRUE(NearRgb(At(image, x + 68, 64), kGreen)) << x << " " << std::hex << At(image, x + 68, 64);
    EXPECT_TRUE(NearRgb(At(image, x + 4 + 34 - 3, 64), kFrame)) << x;  // just left of the item
    EXPECT_TRUE(NearRgb(At(image, x + 2, 2), kFrame)) << x;
  }
  EXPECT_TRUE(NearRgb(At(image, 212, 64), kBlack));
  EXPECT_TRUE(NearRgb(At(image, 586, 64), kBlack));
  EXPECT_TRUE(NearRgb(At(image, 400, 140), kBlack));
  // The scene's light is on again afterwards, and the bar's off.
  BOOL enabled = FALSE;
  TheDevice->GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);
  TheDevice->GetLightEnable(kBarLightIndex, &enabled);
  EXPECT_FALSE(enabled);

  // Closed, the bar draws nothing.
  bar().Toggle();
  const d3d8test::Image closed = stage.Draw();
  EXPECT_TRUE(NearRgb(At(closed, 400, 64), kBlack));
  EXPECT_TRUE(NearRgb(At(closed, 218, 2), kBlack));
}

TEST_F(InventoryDraw, BarItemsTakeTheLayoutsAmbientColour) {
  stage.light.light.Diffuse = {0, 0, 0, 0};
  auto key = stage.BarItem("key");
  key->material.Ambient = {1, 1, 1, 1};
  auto frame = InventoryStage::Frame();
  const float blue[3] = {0, 0, 1};
  stage.WriteLayout("scenes\\blue_inventory.dk4", {key.get(), frame.get()}, blue);
  bar().LoadLayout("scenes\\blue_inventory.dk4");
  Insert({"key"});
  bar().Toggle();
  const d3d8test::Image image = stage.Draw();
  EXPECT_TRUE(NearRgb(At(image, 400, 64), {0, 0, 255})) << std::hex << At(image, 400, 64);
}

TEST_F(InventoryDraw, AnEmptyOpenBarShowsOneFrameCentred) {
  stage.LoadBar({"key"});
  bar().Toggle();
  const d3d8test::Image image = stage.Draw();
  EXPECT_TRUE(NearRgb(At(image, 336, 64), kFrame));
  EXPECT_TRUE(NearRgb(At(image, 463, 127), kFrame));
  EXPECT_TRUE(NearRgb(At(image, 335, 64), kBlack));
  EXPECT_TRUE(NearRgb(At(image, 464, 64), kBlack));
  EXPECT_TRUE(NearRgb(At(image, 400, 128), kBlack));
}

TEST_F(InventoryDraw, ATakenItemArrivesOverTheBackdropAndAHeldOneRidesOnTheCursor) {
  stage.LoadBar({"key", "rope"});
  Insert({"rope"});
  bar().AddItem("key", 1);
  const d3d8test::Image taking = stage.Draw();
  EXPECT_TRUE(NearRgb(At(taking, 400, 300), kGreen)) << std::hex << At(taking, 400, 300);
  EXPECT_TRUE(NearRgb(At(taking, 310, 300), kBackdrop));
  EXPECT_TRUE(NearRgb(At(taking, 299, 300), kBlack));
  EXPECT_TRUE(NearRgb(At(taking, 400, 64), kBlack));  // the bar stays closed

  bar().FinishTakeOrReturn();
  bar().Toggle();
  ASSERT_NE(bar().OnBarPress(460, 64, 0), nullptr);  // the key, second of two
  const d3d8test::Image held = stage.Draw();
  EXPECT_TRUE(NearRgb(At(held, 700, 500), kGreen)) << std::hex << At(held, 700, 500);
  EXPECT_TRUE(NearRgb(At(held, 460, 64), kFrame));  // its frame keeps the place
  EXPECT_TRUE(NearRgb(At(held, 340, 64), kGreen));  // the rope
}

}  // namespace
