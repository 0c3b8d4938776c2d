// The options page on a real device: slider levels from the mouse, dragging a knob, flipping
// the switches, and the settings stored only when the page closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/device.h"
#include "app/settings.h"
#include "app/window.h"
#include "host/d3d8/d3d8_testing.h"
#include "menus/pause_menu.h"
#include "objects2d/object2d.h"
#include "platform/resource_cache.h"
#include "script/event_queue.h"
#include "support/d3d8_device.h"
#include "support/interface_files.h"
#include "support/scene_files.h"
#include "platform/sound_system.h"
#include "support/data_files.h"
#include "support/sound_loopback.h"
#include "support/user_folders.h"
#include "support/wave_files.h"
#include "ui/interface.h"

namespace {

// Each picture the tests write is one flat colour of its own, so a single pixel read back tells
// which picture was drawn there.
constexpr std::uint32_t kBackground = 0xFF404040;
constexpr std::uint32_t kKnobColour = 0xFFC02020;
constexpr std::uint32_t kBarColour = 0xFF2020C0;
constexpr std::uint32_t kBoxColour = 0xFF20A020;

class OptionsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!OpenTestDevice(&device, &why)) GTEST_SKIP() << why;
    TheDevice = device.device;
    new ResourceCache;
    const std::string cutouts = "elements\\interface\\menus\\cutouts\\";
    ASSERT_TRUE(WriteFlatTga(dir.Prepare(cutouts + "options2.tga"), 100, 40, kBoxColour));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare(cutouts + "sliderbar.tga"), 300, 20, kBarColour));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare(cutouts + "slider.tga"), 16, 30, kKnobColour));
    dir.WriteText("elements\\text\\pausemenu.txt", "Resume\nOptions\nSave\nLoad\nQuit\n");
    dir.WriteText("elements\\text\\interface.txt",
                  "options=Options\ndone=Done\noptions1=Music\noptions2=Sound\noptions3=Captions\n"
                  "options4=Graphics\noff=Off\non=On\nlow=Low\nhigh=High\n");
    TheEventQueue = new EventQueue;
    new Interface;
    menu = new PauseMenu;
    // The settings are globals that the tests change, so each test starts from known values; level
    // 5 is the one the knob positions below are reckoned from.
    MusicSetting = 5;
    SoundSetting = 5;
    CaptionsSetting = 1;
    GraphicsSetting = 1;
  }
  void TearDown() override {
    delete menu;
    delete TheInterface;
    delete TheEventQueue;
    TheEventQueue = nullptr;
    delete TheResourceCache;
    TheResourceCache = nullptr;
    TheDevice = nullptr;
    // TearDown also runs when SetUp has skipped for want of a device, and then there is nothing to
    // close.
    if (device.device) CloseTestDevice(&device);
  }
  // The top y of row k, reckoned from the menu's own text sizes so that it does not depend on one
  // font. With every height 20 the first row is at 300 - 70 - 40 = 190 and the next ones 80 lower
  // each: 270, 350, 430.
  int Row(int k) const {
    const int t = menu->textSizes[3].cy;
    int y = 300 - (7 * t) / 2 - (4 * t) / 2;
    for (int i = 0; i < k; ++i) y += 4 * menu->optionLabelSizes[i].cy;
    return y;
  }
  // The mouse moved to (x, y), one frame, and a left press there.
  void Press(int x, int y) {
    MouseX = static_cast<float>(x);
    MouseY = static_cast<float>(y);
    menu->Update(0.01f);
    // The message carries x in the low 16 bits and y in the high ones: (455, 200) becomes 200 *
    // 65536 + 455 = 13107655.
    menu->OnMouseDown(0, static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 16);
  }
  // Clears, draws the menu alone and reads the back buffer without presenting, so a pixel the menu
  // leaves alone keeps kBackground.
  d3d8test::Image Draw() {
    IDirect3DDevice8* d = device.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    d->BeginScene();
    menu->Draw();
    d->EndScene();
    return d3d8test::ReadBackBuffer(d);
  }

  ScopedUserFolders folders;
  TempDataDir dir;
  TestDevice device;
  PauseMenu* menu = nullptr;
};

TEST_F(OptionsPage, SliderLevelsByTheMouseX) {
  menu->OpenOptionsPage();
  // 600 - 300 / 2 + 32 + 16 / 2 + 12: halfway between the knob's centres at levels 0 and 1.
  const int x0 = 502;
  struct Case {
    int x, level;
  };
  // The knob's centre is at 490 + 24 * level, so the borders lie at 502, 526 and so on to 718, and
  // a border itself belongs to the lower level. Places beyond the bar's ends give 0 and 10.
  for (const Case& c : {Case{0, 0}, Case{x0, 0}, Case{x0 + 1, 1}, Case{x0 + 24, 1}, Case{x0 + 25, 2},
                        Case{x0 + 216, 9}, Case{x0 + 217, 10}, Case{5000, 10}}) {
    EXPECT_EQ(menu->SliderLevelAt(c.x), c.level) << c.x;
  }
}

TEST_F(OptionsPage, DraggingTheMusicKnobSetsTheVolumeAtOnce) {
  menu->OpenOptionsPage();
  const int row = Row(0);
  // The knob at level 5: bar x 450, + 32 + 5 x 24.
  const int knobX = 450 + 32 + 5 * 24;
  const d3d8test::Image image = Draw();
  // The knob is 16 wide, so + 8 is its centre column. The alpha byte is forced to FF because the
  // colour alone is compared.
  EXPECT_EQ(image.At(knobX + 8, row + 5) | 0xFF000000, kKnobColour);
  EXPECT_EQ(image.At(460, row + 10) | 0xFF000000, kBarColour);
  Press(knobX + 8, row + 5);
  EXPECT_EQ(menu->hover, 1);
  EXPECT_EQ(menu->draggedSlider, 0);
  MouseX = 790;
  // The drag follows the mouse in Update, with no further mouse message; 790 is past the bar's end
  // at 750, so the level stops at 10.
  menu->Update(0.01f);
  EXPECT_EQ(MusicSetting, 10);
  EXPECT_EQ(menu->hover, 1);  // no hover while dragging
  menu->OnMouseUp(0, 0);
  EXPECT_EQ(menu->draggedSlider, -1);

  // A press on the sound bar sets the level without a drag.
  Press(455, Row(1) + 10);
  EXPECT_EQ(SoundSetting, 0);
  EXPECT_EQ(menu->draggedSlider, -1);
}

// A settings file may hold any number: the knob stays on its bar, and the setting is written back
// as it was unless the player moves it.
TEST_F(OptionsPage, SettingsFarOutOfRangeKeepTheKnobOnItsBar) {
  MusicSetting = 2147483647;
  SoundSetting = -2147483647;
  menu->OpenOptionsPage();
  const d3d8test::Image image = Draw();
  // The huge value is drawn as level 10, with the knob's centre at 730, and the negative one as
  // level 0, with its centre at 490.
  EXPECT_EQ(image.At(450 + 32 + 10 * 24 + 8, Row(0) + 5) | 0xFF000000, kKnobColour);
  EXPECT_EQ(image.At(450 + 32 + 8, Row(1) + 5) | 0xFF000000, kKnobColour);
  // A hit test at a point off the controls must not write the limited level back into the setting.
  menu->HitTestOptionsPage(0, 0);
  EXPECT_EQ(MusicSetting, 2147483647);
}

TEST_F(OptionsPage, SwitchesFlipAndTakeEffectWhenThePageCloses) {
  menu->OpenOptionsPage();
  SIZE on;
  TheInterface->MeasureText(kFontMenu, "On", &on);
  // Clicking "On" while captions are on still flips them.
  Press(675, Row(2) + on.cy / 2);
  EXPECT_EQ(menu->optionValues[2], 0);
  Press(525, Row(3) + on.cy / 2);
  EXPECT_EQ(menu->optionValues[3], 0);
  EXPECT_EQ(CaptionsSetting, 1);
  EXPECT_EQ(GraphicsSetting, 1);
  // The choice box stands behind the value now chosen.
  const d3d8test::Image image = Draw();
  EXPECT_EQ(image.At(480, Row(2) - 28) | 0xFF000000, kBoxColour);
  EXPECT_NE(image.At(630, Row(2) - 28) | 0xFF000000, kBoxColour);

  menu->OnKeyDown(kKeyEscape, 0);
  EXPECT_EQ(menu->optionsPageOpen, 0);
  EXPECT_FALSE(PauseMenuActive());
  EXPECT_EQ(menu->optionPictures[0], nullptr);
  EXPECT_EQ(CaptionsSetting, 0);
  EXPECT_EQ(GraphicsSetting, 0);
  // The globals are set to other values first, so the checks below pass only if LoadSettings
  // brings back what closing the page stored.
  CaptionsSetting = 1;
  GraphicsSetting = 1;
  MusicSetting = 3;
  LoadSettings();
  EXPECT_EQ(CaptionsSetting, 0);
  EXPECT_EQ(GraphicsSetting, 0);
  EXPECT_EQ(MusicSetting, 5);
}

TEST_F(OptionsPage, FromTheListItReturnsToTheList) {
  menu->Open();
  while (menu->slidePhase) menu->Update(0.1f);
  menu->ActivateItem(1);
  EXPECT_EQ(menu->optionsPageOpen, 1);
  // The list takes no keys under the page.
  menu->OnKeyDown('P', 0);
  EXPECT_EQ(menu->slidePhase, 0);
  SIZE done;
  TheInterface->MeasureText(kFontMenu, "Done", &done);
  // Done's text starts its own height plus 10 above the lower edge; at height 30 that is y 560,
  // pressed in its middle at 575.
  Press(400, 600 - done.cy - 10 + done.cy / 2);
  EXPECT_EQ(menu->optionsPageOpen, 0);
  EXPECT_TRUE(PauseMenuActive());
  EXPECT_EQ(menu->listOpen, 1);

  // From the title screen's verb the menu ends with the page.
  menu->Close();
  while (menu->slidePhase) menu->Update(0.1f);
  TheEventQueue->AddEvent("initoptions");
  TheEventQueue->SpawnNextEvent();
  EXPECT_TRUE(PauseMenuActive());
  menu->OnKeyDown(kKeyEscape, 0);
  EXPECT_FALSE(PauseMenuActive());
}

}  // namespace

namespace {

TEST_F(OptionsPage, KnobAndBarAreOneHoverAndTheBarPlaysTheTestSound) {
  WriteFileBytes("sounds/over.wav", WaveBytes(1, 16, 22050, 22050, 8000));
  WriteFileBytes("sounds/soundtest.wav", WaveBytes(1, 16, 22050, 22050, 8000));
  UseLoopbackAudio();
  SoundSystem sound;
  ASSERT_EQ(sound.Init(nullptr), 0);
  menu->OpenOptionsPage();
  auto move = [&](int x, int y) {
    MouseX = static_cast<float>(x);
    MouseY = static_cast<float>(y);
    menu->Update(0.01f);
  };
  const int knobX = 450 + 32 + 5 * 24 + 8;
  move(knobX, Row(1) + 5);
  ASSERT_EQ(menu->hover, 3);
  EXPECT_TRUE(sound.IsPlaying("over"));
  // Stopped by hand, so that the next IsPlaying answers for the next move alone.
  sound.Stop("over");
  // hover goes from 3 to 4, yet knob and bar count as one target, so the sound does not start
  // again; moving to the music knob does start it.
  move(460, Row(1) + 10);
  ASSERT_EQ(menu->hover, 4);
  EXPECT_FALSE(sound.IsPlaying("over"));
  move(knobX, Row(0) + 5);
  ASSERT_EQ(menu->hover, 1);
  EXPECT_TRUE(sound.IsPlaying("over"));

  Press(460, Row(1) + 10);
  EXPECT_TRUE(sound.IsPlaying("soundtest"));
  EXPECT_EQ(SoundSetting, 0);
}

}  // namespace
