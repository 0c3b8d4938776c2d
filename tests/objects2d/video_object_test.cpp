// Videos inside a scene: made with the ffmpeg program, opened through the video stand-in, paced by
// the manual clock and copied onto the real back buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/device.h"
#include "host/granny/clock_testing.h"
#include "objects2d/video_object.h"
#include "platform/resource_cache.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "support/picture_frames.h"
#include "support/scene_files.h"

namespace {

// A video of solid colours at 10 frames a second: `frames` frames of each colour in turn.
void MakeVideo(const std::string& path, int width, int height, const std::vector<std::string>& colours, int frames) {
  std::string inputs, links;
  for (size_t i = 0; i < colours.size(); ++i) {
    inputs += " -f lavfi -i 'color=c=" + colours[i] + ":s=" + std::to_string(width) + "x" + std::to_string(height) +
              ":r=10:d=" + std::to_string(frames / 10.0) + "'";
    links += "[" + std::to_string(i) + "]";
  }
  const std::string cmd = "ffmpeg -v error -y" + inputs + " -filter_complex '" + links +
                          "concat=n=" + std::to_string(colours.size()) + ":v=1' -c:v mpeg4 -q:v 2 -f avi '" + path +
                          "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

enum class Hue { kRed, kBlue, kOther };

Hue HueOf(std::uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  if (r > 200 && g < 40 && b < 40) return Hue::kRed;
  if (b > 200 && r < 40 && g < 40) return Hue::kBlue;
  return Hue::kOther;
}

class VideoObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stage_.ok()) << stage_.why();
    GrannyTestUseManualClock();
    BackBufferFormat = D3DFMT_X8R8G8B8;  // the test device's, as the game keeps it
  }

  std::unique_ptr<VideoObject> Video(const std::string& file, float x, float y) {
    auto video = std::make_unique<VideoObject>();
    video->position[0] = x;
    video->position[1] = y;
    video->active = 1;
    EXPECT_EQ(video->SetName(file.c_str()), 1) << file;
    return video;
  }

  // One frame of the game: the update, then the scene's first pass.
  Hue Step(VideoObject& video, int x, int y) {
    video.Update(0.1f);
    return HueOf(stage_.Frame([&] { video.RenderBackground(); })[y * 800 + x]);
  }

  PictureStage stage_;
  TempDataDir data_;
};

TEST_F(VideoObjectTest, CoversItsRectangleOfTheBackBufferAndLaterObjectsDrawOverIt) {
  MakeVideo(data_.Prepare("videos\\tv.bik"), 320, 240, {"red"}, 5);
  const std::string sign = stage_.WritePicture("sign.png", MakeOpaquePicture(20, 20));

  Scene scene;
  SceneObject* video = scene.objects->CreateObject(kTagVideo, 1);
  video->position[0] = 100, video->position[1] = 50;
  ASSERT_EQ(video->SetName("VIDEOS\\TV.BIK"), 1);
  Object2D* picture = static_cast<Object2D*>(scene.objects->CreateObject(kTagObject2D, 1));
  ASSERT_EQ(picture->SetName(sign.c_str()), 1);
  picture->position[0] = 200, picture->position[1] = 100, picture->position[2] = 1;  // drawn after the video
  for (SceneObject* object : scene.objects->objects) object->active = 1;

  const auto frame = stage_.Frame([&] { scene.Render(); });
  EXPECT_EQ(video->width, 320);
  EXPECT_EQ(video->height, 240);
  for (auto [x, y] : {std::pair{100, 50}, {419, 289}, {419, 50}, {100, 289}, {300, 200}})
    EXPECT_EQ(HueOf(frame[y * 800 + x]), Hue::kRed) << x << "," << y;
  for (auto [x, y] : {std::pair{99, 50}, {100, 49}, {420, 289}, {419, 290}})
    EXPECT_EQ(frame[y * 800 + x], 0xFF000000u) << x << "," << y;
  EXPECT_EQ(frame[100 * 800 + 200], MakeOpaquePicture(20, 20).Argb(0, 0));
  EXPECT_EQ(HueOf(frame[100 * 800 + 220]), Hue::kRed);
}

TEST_F(VideoObjectTest, PlaysInALoopPacedByTheLibraryAndStandsStillWhileInactive) {
  MakeVideo(data_.Prepare("tv.bik"), 32, 32, {"red", "blue"}, 2);  // red, red, blue, blue
  auto video = Video("tv.bik", 10, 10);
  // The first draw decodes the first frame; then one frame is due every tenth of a second.
  EXPECT_EQ(HueOf(stage_.Frame([&] { video->RenderBackground(); })[20 * 800 + 20]), Hue::kRed);
  EXPECT_EQ(video->classFlag, 1u);
  std::vector<Hue> seen;
  for (int i = 0; i < 5; ++i) {
    GrannyTestAdvanceClock(0.1);
    seen.push_back(Step(*video, 20, 20));
  }
  EXPECT_EQ(seen, (std::vector<Hue>{Hue::kRed, Hue::kBlue, Hue::kBlue, Hue::kRed, Hue::kRed}));

  // Too early: no frame is decoded, however often the game updates.
  EXPECT_EQ(Step(*video, 20, 20), Hue::kRed);
  const std::uint32_t standing = video->video->FrameNum;
  video->SetActive(0);
  for (int i = 0; i < 10; ++i) {
    GrannyTestAdvanceClock(0.1);
    video->Update(0.1f);
  }
  EXPECT_EQ(video->video->FrameNum, standing);
  video->SetActive(1);
  EXPECT_EQ(Step(*video, 20, 20), Hue::kBlue);  // goes on where it stood
}

TEST_F(VideoObjectTest, HitRectangleIsTheVideoAtItsPosition) {
  MakeVideo(data_.Prepare("tv.bik"), 320, 240, {"red"}, 2);
  auto video = Video("tv.bik", 100.7f, 50.2f);
  struct Case {
    std::int16_t x, y;
    int hit;
  } cases[] = {{100, 50, 1}, {419, 289, 1}, {420, 50, 0}, {99, 100, 0}, {200, 49, 0}, {200, 290, 0}};
  for (const Case& c : cases) EXPECT_EQ(video->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  video->visible = 0;
  EXPECT_EQ(video->HitTest(200, 100), 0);
}

TEST_F(VideoObjectTest, VideosThatCannotPlayLeaveAnObjectThatDrawsNothing) {
  data_.WriteText("broken.bik", std::string(4000, 'x'));
  MakeVideo(data_.Prepare("tv.bik"), 64, 48, {"red"}, 2);
  for (const char* file : {"missing.bik", "broken.bik"}) {
    SCOPED_TRACE(file);
    VideoObject video;
    video.active = 1;
    EXPECT_EQ(video.SetName(file), 0);
    EXPECT_EQ(video.video, nullptr);
    EXPECT_STREQ(video.name, file);
    video.Update(0.1f);
    EXPECT_EQ(stage_.Frame([&] { video.RenderBackground(); })[0], 0xFF000000u);
    EXPECT_EQ(video.HitTest(0, 0), 0);
  }
  // A frame surface the library cannot write: the size is known, the video is closed.
  const D3DFORMAT saved = BackBufferFormat;
  BackBufferFormat = D3DFMT_R8G8B8;
  VideoObject odd;
  odd.active = 1;
  EXPECT_EQ(odd.SetName("tv.bik"), 0);
  BackBufferFormat = saved;
  EXPECT_EQ(odd.video, nullptr);
  EXPECT_EQ(odd.imageSurface, nullptr);
  EXPECT_EQ(odd.width, 64);
  EXPECT_EQ(odd.HitTest(10, 10), 1);
  EXPECT_EQ(stage_.Frame([&] { odd.RenderBackground(); })[10 * 800 + 10], 0xFF000000u);
}

TEST_F(VideoObjectTest, SceneFilesGiveTheVideoBackThroughTheFactory) {
  MakeVideo(data_.Prepare("videos\\tv.bik"), 64, 48, {"red"}, 2);
  {
    auto video = Video("videos\\tv.bik", 30, 40);
    video->scrollSpeed = 7;
    std::snprintf(video->defaultCaption, sizeof video->defaultCaption, "television");
    SceneFileWriter writer(data_.Prepare("scenes\\room.dk4"));
    writer.Name("room").Object(*video).Done();
  }
  Scene scene;
  ASSERT_EQ(scene.Load("scenes\\room.dk4"), 1);
  ASSERT_EQ(scene.objects->count, 1u);
  SceneObject* object = scene.objects->objects.front();
  ASSERT_EQ(object->typeTag, kTagVideo);
  VideoObject* video = static_cast<VideoObject*>(object);
  EXPECT_EQ(video->saveFlags, 13u);
  EXPECT_EQ(video->alphaBlend, 1u);
  EXPECT_EQ(video->IsAbstract(), 0);
  EXPECT_STREQ(video->name, "videos\\tv.bik");
  EXPECT_STREQ(video->defaultCaption, "television");
  EXPECT_FLOAT_EQ(video->position[1], 40);
  EXPECT_FLOAT_EQ(video->scrollSpeed, 7);
  ASSERT_NE(video->video, nullptr);
  EXPECT_EQ(video->width, 64);
  EXPECT_EQ(TheResourceCache->images().size(), 0u);  // a video takes no picture record

  // The record holds the picture chunk of three fields and nothing of its own.
  std::FILE* f = std::tmpfile();
  video->Save(f);
  const long end = std::ftell(f);
  std::fseek(f, end - 4 - 2 - 8, SEEK_SET);
  std::uint32_t tag = 0;
  std::uint16_t count = 0;
  ReadU32(f, &tag);
  ReadU16(f, &count);
  EXPECT_EQ(tag, MakeTag("SPRT"));
  EXPECT_EQ(count, 3);
  std::fclose(f);
}

}  // namespace
