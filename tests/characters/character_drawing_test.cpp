// The player character on the real device: drawn where the camera projects his cell, and after a
// floor click drawn at the cell he walked to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "characters/walking_character.h"
#include "support/picture_frames.h"
#include "walking_stage.h"

namespace {

constexpr std::uint8_t kSkin[3] = {230, 180, 150};

bool Near(std::uint32_t pixel, const std::uint8_t* rgb) {
  auto close = [](int a, int b) { return std::abs(a - b) <= 12; };
  return close((pixel >> 16) & 0xFF, rgb[0]) && close((pixel >> 8) & 0xFF, rgb[1]) && close(pixel & 0xFF, rgb[2]);
}

class CharacterDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pictures.ok()) << pictures.why();
    stage.MakeInterface();
    stage.LookAtFloor();
    stage.WriteFigure("hero");
    hero = stage.AddPlayer("hero", 32, 40, 0);  // facing the camera
    hero->lighting = 0;                          // the texture's colours as they are
    hero->material.Ambient = {1, 1, 1, 1};
    for (float& s : hero->scale) s = 10;         // the figure's spine 100 above the floor
  }
  std::vector<std::uint32_t> Frame() {
    stage.scene.Update(0.01f);
    return pictures.Frame([&] { stage.scene.Render(); });
  }
  // The pixel of the figure's spine over a cell.
  std::uint32_t SpineOver(const std::vector<std::uint32_t>& frame, int cellX, int cellY) {
    float spine[3];
    stage.CellCentre(cellX, cellY, spine);
    spine[1] = 100;
    const auto [x, y] = stage.Pixel(spine);
    return frame[static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)];
  }

  PictureStage pictures;
  WalkStage stage;
  PlayerCharacter* hero = nullptr;
};

TEST_F(CharacterDrawing, ThePlayerStandsWhereHisCellProjectsAndWalksToTheClickedCell) {
  auto before = Frame();
  EXPECT_TRUE(Near(SpineOver(before, 32, 40), kSkin)) << std::hex << SpineOver(before, 32, 40);
  EXPECT_FALSE(Near(SpineOver(before, 32, 34), kSkin));

  const auto [x, y] = stage.CellPixel(32, 34);
  stage.ui->OnLeftButtonDown(0, x, y);
  ASSERT_NE(hero->state, kWalkIdle);
  stage.RunUntil([&] { return hero->state == kWalkIdle; }, 10);
  auto after = Frame();
  EXPECT_TRUE(Near(SpineOver(after, 32, 34), kSkin)) << std::hex << SpineOver(after, 32, 34);
  EXPECT_FALSE(Near(SpineOver(after, 32, 40), kSkin));
}

}  // namespace
