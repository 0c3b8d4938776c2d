// Pictures as scene files hold them: read through the factory and the record rules, drawn by the
// scene in order, and shared by name however the file spells it.
#include <gtest/gtest.h>

#include "objects2d/object2d.h"
#include "platform/resource_cache.h"
#include "scene/scene.h"
#include "support/picture_frames.h"
#include "support/scene_files.h"

namespace {

TEST(ScenePicturesTest, SceneFilePicturesLoadShareAndDraw) {
  PictureStage stage;
  ASSERT_TRUE(stage.ok()) << stage.why();
  TempDataDir data;  // the working directory: data paths are relative to it
  const RgbaPicture back = MakeOpaquePicture(800, 600);
  RgbaPicture sign = MakeOpaquePicture(100, 50);
  for (size_t i = 3; i < sign.rgba.size(); i += 4) sign.rgba[i] = (i / 4) % 100 < 50 ? 0 : 255;  // left half clear
  ASSERT_FALSE(stage.WritePicture("back.png", back).empty());
  ASSERT_FALSE(stage.WritePicture("sign.png", sign).empty());
  std::filesystem::copy_file(stage.dir() / "back.png", data.Prepare("Pictures\\Back.png"));
  std::filesystem::copy_file(stage.dir() / "sign.png", data.Prepare("Pictures\\Sign.png"));

  Object2D background, first, second;
  background.SetName("pictures\\back.png");
  first.SetName("PICTURES\\SIGN.PNG");
  first.position[0] = 300, first.position[1] = 200;
  second.SetName("pictures\\sign.png");
  second.position[0] = 500, second.position[1] = 400;
  second.scrollMode = kScrollRight;  // stored, and the origin follows the position on reading
  {
    SceneFileWriter writer(data.Prepare("scenes\\test.dk4"));
    writer.Name("test").Object(background).Object(first).Object(second).Done();
  }
  background.ReleaseImage(), first.ReleaseImage(), second.ReleaseImage();
  ASSERT_TRUE(TheResourceCache->images().empty());

  Scene scene;
  ASSERT_EQ(scene.Load("scenes\\test.dk4"), 1);
  ASSERT_EQ(scene.objects->count, 3u);
  std::vector<Object2D*> pictures;
  for (SceneObject* object : scene.objects->objects) {
    ASSERT_EQ(object->typeTag, kTagObject2D);
    pictures.push_back(static_cast<Object2D*>(object));
  }
  EXPECT_EQ(TheResourceCache->images().size(), 2u);
  EXPECT_EQ(pictures[1]->image, pictures[2]->image);  // one set of tiles for both spellings
  EXPECT_EQ(pictures[1]->image->refs, 2);
  EXPECT_EQ(pictures[2]->scrollMode, kScrollRight);
  EXPECT_FLOAT_EQ(pictures[2]->scrollOrigin[0], 500);
  EXPECT_EQ(pictures[0]->alphaBlend, 1u);  // 800 x 600 is not whole tiles

  for (Object2D* p : pictures) p->active = 1;
  pictures[2]->scrollMode = kScrollNone;
  const auto frame = stage.Frame([&] { scene.Render(); });
  EXPECT_EQ(frame[100 * 800 + 100], back.Argb(100, 100));
  EXPECT_EQ(frame[220 * 800 + 310], back.Argb(310, 220));     // the sign's clear half shows the background
  EXPECT_EQ(frame[220 * 800 + 370], sign.Argb(70, 20));       // its opaque half covers it
  EXPECT_EQ(frame[449 * 800 + 599], sign.Argb(99, 49));
  EXPECT_EQ(frame[450 * 800 + 599], back.Argb(599, 450));
}

}  // namespace
