// Hot spots in a current scene: the hover test against the mouse, the linked object shown and
// hidden, the hover and click sounds on the loopback device, and the stored record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/settings.h"
#include "app/window.h"
#include "objects2d/hotspot.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object_list.h"
#include "state/game_state.h"
#include "support/data_files.h"
#include "support/sound_loopback.h"
#include "support/wave_files.h"

namespace {

class HotspotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("sounds/hum.wav", WaveBytes(1, 16, 22050, 2205, 8192));
    WriteFileBytes("sounds/click.wav", WaveBytes(1, 16, 22050, 2205, 8192));
    glow_ = static_cast<Object2D*>(Add(new Object2D, "glow_lamp"));
    spot_ = static_cast<Hotspot*>(Add(new Hotspot, "lamp spot"));
    spot_->screenRect = {100, 100, 200, 150};
    std::strcpy(spot_->linkedObject, "glow");
    std::strcpy(spot_->hoverSound, "sounds\\hum.wav");
    std::strcpy(spot_->clickSound, "sounds\\click.wav");
    scene_.Activate();
    TheCurrentScene = &scene_;
    glow_->Hide();
  }
  void TearDown() override {
    TheCurrentScene = nullptr;
    delete TheSoundSystem;
  }

  void StartSound() {
    UseLoopbackAudio();
    SoundSetting = 10;
    auto* sound = new SoundSystem;
    ASSERT_EQ(sound->Init(nullptr), 0);
  }

  SceneObject* Add(SceneObject* object, const char* name) {
    object->SetName(name);
    scene_.objects->objects.push_back(object);
    ++scene_.objects->count;
    return object;
  }

  void MoveTo(float x, float y) {
    MouseX = x;
    MouseY = y;
    scene_.Update(0.02f);
  }

  // Requests queued on all channels for sounds whose name holds `part`.
  static int Requests(const char* part) {
    int n = 0;
    for (int c = 0; c < kSoundChannels; ++c)
      for (const SoundRequest& r : TheSoundSystem->Channel(c).requests)
        if (std::strstr(r.name, part)) ++n;
    return n;
  }

  ScopedDataDir data_;
  GameState state_;
  Scene scene_;
  Object2D* glow_ = nullptr;
  Hotspot* spot_ = nullptr;
};

TEST_F(HotspotTest, HoveringShowsTheLinkedObjectAndSoundsOncePerEntry) {
  StartSound();
  struct Step {
    float x, y;
    bool inside;
  } steps[] = {
      {50, 50, false},     {100, 100, true},      // the top-left corner is inside
      {150, 120, true},    {199.9f, 149.9f, true},  // truncated toward zero
      {200, 120, false},   {150, 150, false},     // the right and bottom edges are outside
      {120, 149, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
    MoveTo(s.x, s.y);
    EXPECT_EQ(spot_->hovering, s.inside ? 1u : 0u);
    EXPECT_EQ(glow_->visible, s.inside ? 1u : 0u);
    EXPECT_EQ(Requests("hum"), s.inside ? 1 : 0);  // started once per entry, stopped on leaving
  }
  // The linked object is only touched on entering and leaving: one hidden by a script meanwhile stays hidden.
  glow_->Hide();
  MoveTo(130, 130);
  EXPECT_EQ(glow_->visible, 0u);
}

TEST_F(HotspotTest, AClickStopsTheHoverSoundAndPlaysTheClickSound) {
  StartSound();
  MoveTo(150, 120);
  ASSERT_TRUE(TheSoundSystem->IsPlaying("hum"));
  spot_->Play();
  EXPECT_FALSE(TheSoundSystem->IsPlaying("hum"));
  EXPECT_TRUE(TheSoundSystem->IsPlaying("click"));
  RenderSound(2205);
  TheSoundSystem->Update(0.01f);
  EXPECT_FALSE(TheSoundSystem->IsPlaying("click"));  // played once, no loop
}

TEST_F(HotspotTest, LoopingHoverSoundRepeatsUntilTheMouseLeaves) {
  StartSound();
  spot_->hoverSoundLoop = 1;
  MoveTo(150, 120);
  RenderSound(3 * 2205);
  TheSoundSystem->Update(0.01f);
  EXPECT_TRUE(TheSoundSystem->IsPlaying("hum"));
  MoveTo(10, 10);
  EXPECT_FALSE(TheSoundSystem->IsPlaying("hum"));
}

TEST_F(HotspotTest, OnlyAVisibleHotSpotOfTheCurrentSceneIsHot) {
  // Left scene: the hot spot is not active and does not react.
  spot_->SetActive(0);
  MoveTo(150, 120);
  EXPECT_EQ(glow_->visible, 0u);
  spot_->SetActive(1);
  MoveTo(150, 120);
  EXPECT_EQ(glow_->visible, 1u);

  // A failing visibility condition hides it when the scene refreshes; a hidden hot spot is left.
  std::strcpy(spot_->visibilityCondition, "tag lampfixed");
  spot_->Refresh();
  MoveTo(151, 121);
  EXPECT_EQ(spot_->hovering, 0u);
  EXPECT_EQ(glow_->visible, 0u);
  // An empty rectangle is never hot.
  std::strcpy(spot_->visibilityCondition, "");
  spot_->Refresh();
  spot_->screenRect = {100, 100, 100, 150};
  MoveTo(100, 120);
  EXPECT_EQ(glow_->visible, 0u);
}

TEST_F(HotspotTest, WithoutSoundOrLinkTheRestStillWorks) {
  // No sound system: the linked object is still shown and hidden; a click is silent.
  MoveTo(150, 120);
  EXPECT_EQ(glow_->visible, 1u);
  spot_->Play();
  MoveTo(0, 0);
  EXPECT_EQ(glow_->visible, 0u);

  // A link that names no object of the scene shows nothing; the sound still plays.
  StartSound();
  std::strcpy(spot_->linkedObject, "nothing");
  MoveTo(150, 120);
  EXPECT_TRUE(TheSoundSystem->IsPlaying("hum"));
  EXPECT_EQ(glow_->visible, 0u);
}

TEST_F(HotspotTest, HasNoPictureAndIsFoundByItsRectangle) {
  Hotspot fresh;
  EXPECT_FLOAT_EQ(fresh.position[0], 400);
  EXPECT_FLOAT_EQ(fresh.position[1], 300);
  EXPECT_FLOAT_EQ(fresh.position[2], 5000);
  EXPECT_EQ(fresh.SetName("lamp spot"), 0);
  EXPECT_STREQ(fresh.name, "lamp spot");
  EXPECT_EQ(fresh.quadBuffer, nullptr);
  EXPECT_EQ(fresh.width, 0);
  EXPECT_EQ(spot_->HitTest(150, 120), 0);
  EXPECT_EQ(spot_->ContainsPoint(150, 120), 1);
}

TEST_F(HotspotTest, RecordKeepsTheHotSpotChunk) {
  std::strcpy(spot_->defaultEvents, "sound lamp");
  spot_->hoverSoundLoop = 1;
  std::FILE* f = std::fopen("spot.rec", "w+b");
  ASSERT_NE(f, nullptr);
  spot_->Save(f);
  std::string bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::fseek(f, 0, SEEK_SET);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  const std::size_t chunk = bytes.find("STOH");
  ASSERT_NE(chunk, std::string::npos);
  EXPECT_EQ(bytes[chunk + 4], 4);  // four fields
  EXPECT_EQ(bytes.size(), chunk + 6 + 3 * 256 + 4);
  EXPECT_NE(bytes.find("TRPS"), std::string::npos);

  std::fseek(f, 0, SEEK_SET);
  std::uint32_t tag = 0;
  std::fread(&tag, 4, 1, f);
  std::unique_ptr<SceneObject> made(SceneObjectList().CreateObject(tag, 0));
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->typeTag, kTagHotspot);
  auto* read = static_cast<Hotspot*>(made.get());
  read->Load(f);
  std::fclose(f);
  EXPECT_STREQ(read->name, "lamp spot");
  EXPECT_STREQ(read->linkedObject, "glow");
  EXPECT_STREQ(read->hoverSound, "sounds\\hum.wav");
  EXPECT_STREQ(read->clickSound, "sounds\\click.wav");
  EXPECT_EQ(read->hoverSoundLoop, 1u);
  EXPECT_EQ(read->screenRect.right, 200);
  EXPECT_STREQ(read->defaultEvents, "sound lamp");
}

}  // namespace
