// Captions and the choice box as drawn on a real device with the caption font: word wrap, the
// caption's place with and without the letterbox, the Captions setting, and the dimmed box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/device.h"
#include "app/settings.h"
#include "dialogue/dialogue.h"
#include "host/d3d8/d3d8_testing.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "support/d3d8_device.h"
#include "support/dialogue_files.h"
#include "support/interface_files.h"
#include "support/scene_files.h"
#include "ui/interface.h"

namespace {

// The alpha byte must stay 0xFF: Changed forces every pixel it reads to opaque before comparing,
// so any other alpha would make the whole screen count as changed.
constexpr std::uint32_t kBackground = 0xFF808080;

// Starts inside out, so that the first pixel counted sets both edges through min and max. While
// count is 0, top and bottom mean nothing.
struct Rows {
  int top = 100000, bottom = -1, count = 0;
};

class CaptionDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // The skip returns from SetUp, but GoogleTest still calls TearDown, which therefore has to
    // cope with null pointers and a device that did not open.
    if (!OpenTestDevice(&device, &why)) GTEST_SKIP() << why;
    TheDevice = device.device;
    new ResourceCache;
    // The font file has to be in place before the Interface is made, as its caption font is
    // checked straight after.
    ASSERT_TRUE(WriteFontWithFamily(dir.Prepare("fonts\\CyrillicHover.ttf"), "CyrillicHover"));
    TheEventQueue = new EventQueue;
    new Interface;
    ASSERT_NE(TheInterface->fonts[kFontCaption], nullptr);
    CaptionsSetting = 1;
  }
  void TearDown() override {
    delete dialogue;
    delete TheInterface;
    delete TheEventQueue;
    TheEventQueue = nullptr;
    delete TheResourceCache;
    TheResourceCache = nullptr;
    TheDevice = nullptr;
    if (device.device) CloseTestDevice(&device);
  }
  // Call it once per test: the member keeps a single pointer for TearDown to delete, and a second
  // call would overwrite it.
  Dialogue* Load(const std::vector<DialogueRow>& rows) {
    dir.Prepare("dialogue\\talk.txt");
    std::string text = "header\n";
    for (const DialogueRow& r : rows) text += DialogueRowText(r);
    dir.WriteText("dialogue\\talk.txt", text);
    dialogue = new Dialogue;
    EXPECT_EQ(dialogue->Load("talk"), 1);
    return dialogue;
  }
  d3d8test::Image Draw() {
    IDirect3DDevice8* d = device.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    d->BeginScene();
    dialogue->Draw();
    d->EndScene();
    return d3d8test::ReadBackBuffer(d);
  }
  // With `only` at 0 any pixel unlike the background counts. Zero cannot be mistaken for a colour,
  // because the compared pixels have their alpha forced to 0xFF.
  static Rows Changed(const d3d8test::Image& image, std::uint32_t only = 0) {
    Rows r;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t p = image.At(x, y) | 0xFF000000;
        if (p == kBackground || (only && p != only)) continue;
        r.top = std::min(r.top, y);
        r.bottom = std::max(r.bottom, y);
        ++r.count;
      }
    }
    return r;
  }
  std::int32_t Width(const std::string& text) {
    SIZE size = {0, 0};
    TheInterface->MeasureText(kFontCaption, text.c_str(), &size);
    return size.cx;
  }

  TestDevice device;
  TempDataDir dir;
  Dialogue* dialogue = nullptr;
};

TEST_F(CaptionDraw, LinesWiderThanTheScreenWrap) {
  // The longest run of words that fits on one line, and one word more.
  std::string fits = "word";
  while (Width(fits + " word") <= kWrapWidth) fits += " word";
  const std::string over = fits + " word";
  // Enough letters to pass 800 pixels: an m 10 pixels wide gives 800 / 10 + 10 = 90 of them. The
  // 200 avoids a division by zero when the measured width is 0.
  const std::string giant(Width("m") > 0 ? 800 / Width("m") + 10 : 200, 'm');
  Load({{"a", "a", "a", "dk", fits}, {"a", "a", "b", "dk", over}, {"a", "a", "c", "dk", giant + " end"}});
  Topic* t = dialogue->FindTopic(dialogue->FindConversation(0), 0);
  EXPECT_EQ(dialogue->FindLine(t, 0)->wrappedLineCount, 1);
  EXPECT_EQ(dialogue->FindLine(t, 1)->wrappedLineCount, 2);
  // A first word wider than the screen leaves an empty first line.
  EXPECT_EQ(dialogue->FindLine(t, 2)->wrappedLineCount, 3);
  EXPECT_EQ(dialogue->CountWrappedLines(""), 1);
}

TEST_F(CaptionDraw, TheCaptionSitsAboveTheBottomOrInTheLowerBar) {
  Load({{"a", "a", "a", "dk", "A short caption"}});
  ASSERT_EQ(dialogue->StartAt(0, 0, 0), 1);
  const DialogueLine* l = dialogue->line;
  ASSERT_GT(l->height, 5);
  const Rows plain = Changed(Draw());
  ASSERT_GT(plain.count, 0);
  EXPECT_LE(plain.bottom, 595);
  // A caption 20 pixels high has to lie between rows 574 and 595, one row of slack included.
  EXPECT_GE(plain.top, 595 - l->height - 1);
  EXPECT_GT(Changed(Draw(), 0xFFFFFF00).count, 20);  // dk's caption colour

  TheInterface->letterboxMode = kLetterboxOn;
  // Centres the caption in the 70 rows from 530 down to the screen's end: a height of 20 gives (70
  // - 20) / 2 + 530 = 555.
  const int top = (70 - l->height) / 2 + 530;
  const Rows bar = Changed(Draw());
  EXPECT_GE(bar.top, top - 1);
  EXPECT_LE(bar.bottom, top + l->height);
  TheInterface->letterboxMode = kLetterboxOff;

  CaptionsSetting = 0;
  EXPECT_EQ(Changed(Draw()).count, 0);
}

TEST_F(CaptionDraw, TheBoxDimsItsRowsAndListsTheOptions) {
  // Two topics are needed, since a lone one would play at once without opening the box.
  Load({{"a", "a", "a", "dk", "First choice"}, {"a", "b", "a", "dk", "Second choice"}});
  ASSERT_EQ(dialogue->Start(0), 1);
  ASSERT_TRUE(dialogue->choiceBoxOpen);
  // The limit of 100 frames keeps a slide that does not end from hanging the test.
  for (int i = 0; i < 100 && dialogue->slideState != kSlideStill; ++i) dialogue->Update(0.01f);
  CaptionsSetting = 0;  // the box shows without captions
  const d3d8test::Image image = Draw();
  const int top = dialogue->boxTop;
  EXPECT_EQ(top, 600 - dialogue->BoxHeight());
  // Column 790 is near the right edge, clear of the short option texts, so it shows the bare
  // background or the bare shade.
  EXPECT_EQ(image.At(790, top - 1) | 0xFF000000, kBackground);
  // The shade quad's screen mapping may start it a pixel or two lower.
  const std::uint32_t shaded = image.At(790, top + 3) | 0xFF000000;
  EXPECT_LT(shaded & 0xFF, kBackground & 0xFF);
  EXPECT_EQ(image.At(790, 599) | 0xFF000000, shaded);
  EXPECT_GT(Changed(image, 0xFFFFFF00).count, 20);
}

}  // namespace
