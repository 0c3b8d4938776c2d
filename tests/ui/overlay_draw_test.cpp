// What the overlay draws, read back from a real device: the cursor at the mouse, hover captions
// and messages, the loading text, letterbox bars and fades.
#include <gtest/gtest.h>

#include <string>

#include "app/device.h"
#include "app/window.h"
#include "host/d3d8/d3d8_testing.h"
#include "menus/pause_menu.h"
#include "platform/resource_cache.h"
#include "script/event_queue.h"
#include "support/d3d8_device.h"
#include "support/interface_files.h"
#include "support/scene_files.h"
#include "ui/interface.h"
#include "ui_fixture.h"

namespace {

// Colours are opaque 0xAARRGGBB values, because Rgb and Changed force the alpha byte of every
// pixel they read to FF before comparing.
constexpr std::uint32_t kBackground = 0xFF404040;
constexpr std::uint32_t kNormalCursor = 0xFFFF0000;
constexpr std::uint32_t kPointingCursor = 0xFF00FF00;
constexpr RECT kDoorRect = {100, 100, 300, 300};

// The edges start inverted so that the first matching pixel sets all four through min and max. An
// empty box keeps left at 100000 and right at -1, so check Empty before using its edges.
struct Box {
  int left = 100000, top = 100000, right = -1, bottom = -1;  // inclusive
  int count = 0;
  bool Empty() const { return count == 0; }
};

class OverlayDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // A skip returns from SetUp before anything else is made, yet TearDown still runs; that is why
    // TearDown tests device.device before closing it.
    if (!OpenTestDevice(&device, &why)) GTEST_SKIP() << why;
    TheDevice = device.device;
    new ResourceCache;
    ASSERT_TRUE(WriteFontWithFamily(dir.Prepare("fonts\\CyrillicHover.ttf"), "CyrillicHover"));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare("elements\\interface\\cursors\\cursor01.tga"), 12, 12, kNormalCursor));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare("elements\\interface\\cursors\\cursor02.tga"), 12, 12, kPointingCursor));
    dir.WriteText("elements\\text\\interface.txt",
                  "loading=Loading\nquicksave=Game saved\nloadfailed=This game cannot be loaded\n");
    world = std::make_unique<InterfaceWorld>();
    // The 12-pixel cursor then covers rows 400 to 411, clear of the rows from 500 down in which
    // the tests look for text.
    MouseX = 500;
    MouseY = 400;
  }
  void TearDown() override {
    // The world goes first, while the cache and the device it was made with still exist. The pause
    // menu is made by one test only; for the others this deletes null, which does nothing.
    world.reset();
    delete ThePauseMenu;
    delete TheResourceCache;
    TheResourceCache = nullptr;
    TheDevice = nullptr;
    if (device.device) CloseTestDevice(&device);
  }
  d3d8test::Image Draw() { return DrawInterfaceFrame(device.device, kBackground); }
  // Pixels that differ from the background in a band of rows.
  static Box Changed(const d3d8test::Image& image, int top, int bottom, std::uint32_t only = 0) {
    Box b;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t p = image.At(x, y) | 0xFF000000;
        // With `only` at zero every non-background pixel counts, otherwise just that exact colour.
        // The band leaves out its last row: 500 to 600 reads rows 500 to 599.
        if (p == kBackground || (only && p != only)) continue;
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
    }
    return b;
  }
  static std::uint32_t Rgb(const d3d8test::Image& image, int x, int y) { return image.At(x, y) | 0xFF000000; }

  TempDataDir dir;
  TestDevice device;
  std::unique_ptr<InterfaceWorld> world;
};

TEST_F(OverlayDraw, TheCursorIsDrawnAtTheMouse) {
  ASSERT_NE(TheInterface->fonts[kFontCaption], nullptr);
  const d3d8test::Image image = Draw();
  EXPECT_EQ(Rgb(image, 500, 400), kNormalCursor);
  // Twelve pixels from column 500 end at 511, so 512 and 499 must be background, and the whole
  // cursor is 12 * 12 = 144 pixels.
  EXPECT_EQ(Rgb(image, 511, 411), kNormalCursor);
  EXPECT_EQ(Rgb(image, 512, 400), kBackground);
  EXPECT_EQ(Rgb(image, 499, 400), kBackground);
  const Box cursor = Changed(image, 0, 600);
  EXPECT_EQ(cursor.count, 144);

  // The probe at (25, 35) is well inside the cursor whether 20.6 ends up as column 20 or 21.
  MouseX = 20.6f;
  MouseY = 30;
  const d3d8test::Image moved = Draw();
  EXPECT_EQ(Rgb(moved, 25, 35), kNormalCursor);
  EXPECT_EQ(Rgb(moved, 500, 400), kBackground);

  // No cursor behind the bars.
  MouseY = 300;
  EXPECT_EQ(Rgb(Draw(), 25, 305), kNormalCursor);
  TheInterface->SetLetterbox(kLetterboxOn, nullptr);
  // The pixel shows the background and not the black of a bar, so the cursor is missing here, not
  // covered.
  EXPECT_EQ(Rgb(Draw(), 25, 305), kBackground);
}

TEST_F(OverlayDraw, AHoverCaptionIsCentredAboveTheBottomAndTurnsTheCursor) {
  world->Add("door", kDoorRect, "wait 1", "Heavy door");
  MouseX = 150;
  MouseY = 150;
  const d3d8test::Image image = Draw();
  EXPECT_EQ(Rgb(image, 152, 152), kPointingCursor);
  SIZE size;
  TheInterface->MeasureText(kFontCaption, "Heavy door", &size);
  ASSERT_GT(size.cx, 20);
  // The cursor sits near row 150, so whatever changed from row 400 down is caption.
  const Box text = Changed(image, 400, 600);
  ASSERT_FALSE(text.Empty());
  // Outlined text, centred, ending above row 595.
  EXPECT_NEAR((text.left + text.right) / 2.0, 400, 3);
  EXPECT_LE(text.bottom, 595);
  EXPECT_GE(text.top, 595 - size.cy - 1);
  EXPECT_GT(Changed(image, 500, 600, kCaptionColour).count, 20);
  EXPECT_GT(Changed(image, 500, 600, 0xFF000000).count, 20);
}

TEST_F(OverlayDraw, CaptionAndCursorByWhatTheObjectHas) {
  struct Case {
    const char* events;
    const char* caption;
    bool text;
    std::uint32_t cursor;
  };
  int index = 0;
  // The text follows the caption alone, while the pointing cursor needs either events or a
  // caption; only an object with neither keeps the normal one.
  for (const Case& c : {Case{"wait 1", "Door", true, kPointingCursor}, Case{"wait 1", "", false, kPointingCursor},
                        Case{"", "Painting", true, kPointingCursor}, Case{"", "", false, kNormalCursor}}) {
    // Earlier objects stay in the scene, so each case gets its own place: left edges 50, 150, 250
    // and 350, each 50 wide.
    const LONG left = 50 + 100 * index++;
    world->Add("thing", {left, 100, left + 50, 150}, c.events, c.caption);
    MouseX = static_cast<float>(left + 10);
    MouseY = 110;
    const d3d8test::Image image = Draw();
    EXPECT_EQ(Changed(image, 500, 600).Empty(), !c.text) << c.caption << "/" << c.events;
    EXPECT_EQ(Rgb(image, left + 12, 112), c.cursor) << c.caption << "/" << c.events;
  }
  // Not while the player may not act.
  TheEventQueue->inputLocked = 1;
  // Column 60 is inside the first object, which has just shown both a caption and the pointing
  // cursor, so the lock alone accounts for the change.
  MouseX = 60;
  const d3d8test::Image locked = Draw();
  EXPECT_TRUE(Changed(locked, 500, 600).Empty());
  EXPECT_EQ(Rgb(locked, 62, 112), kNormalCursor);
}

TEST_F(OverlayDraw, MessagesShowWhileTheirTimerRuns) {
  for (std::uint16_t message : {kMessageQuickSave, kMessageLoadFailed}) {
    SCOPED_TRACE(message);
    TheInterface->message = message;
    TheInterface->messageTimer = kMessageSeconds;
    const Box shown = Changed(Draw(), 500, 600, kCaptionColour);
    EXPECT_GT(shown.count, 20);
    EXPECT_NEAR((shown.left + shown.right) / 2.0, 400, 3);
    // One update by the full time runs the timer out; the message number is not cleared by the
    // test.
    TheInterface->Update(kMessageSeconds);
    EXPECT_TRUE(Changed(Draw(), 500, 600).Empty());
  }
}

TEST_F(OverlayDraw, TheLoadingTextStandsStillAndNeedsAShownLocation) {
  TheInterface->SetLoadingPercent(5);
  const d3d8test::Image five = Draw();
  const Box at5 = Changed(five, 520, 560);
  ASSERT_FALSE(at5.Empty());
  EXPECT_GE(at5.top, 523);
  // No cursor while loading.
  EXPECT_EQ(Rgb(five, 500, 400), kBackground);
  TheInterface->SetLoadingPercent(100);
  const Box at100 = Changed(Draw(), 520, 560);
  // Only the text at 100 percent is centred. Shorter ones start at the same left edge and end
  // sooner, so the words don't shift as the number grows.
  EXPECT_EQ(at100.left, at5.left);
  EXPECT_GT(at100.right, at5.right);
  EXPECT_NEAR((at100.left + at100.right) / 2.0, 400, 3);

  // Drawn behind the pause menu too; not for the first location after start-up.
  new PauseMenu;
  ThePauseMenu->active = 1;
  EXPECT_EQ(Changed(Draw(), 520, 560).left, at5.left);
  TheInterface->locationShown = 0;
  // The whole screen is searched, so neither text nor cursor may appear.
  EXPECT_TRUE(Changed(Draw(), 0, 600).Empty());
}

TEST_F(OverlayDraw, LetterboxBarsCoverTheirHeightAtTopAndBottom) {
  TheEventQueue->inputLocked = 0;
  TheInterface->SetLetterbox(kLetterboxSlidingIn, nullptr);
  // Set after SetLetterbox, so the test's own height is the one in force. On 600 rows, 40.6 puts
  // the edges near rows 40.6 and 559.4, and the samples at 38, 43, 557 and 563 stay clear of both.
  TheInterface->letterboxHeight = 40.6f;
  d3d8test::Image image = Draw();
  // The bar edges fall on pixel centres; the rows next to them are left out here.
  for (int y : {2, 20, 38}) EXPECT_EQ(Rgb(image, 400, y), 0xFF000000u) << y;
  for (int y : {43, 300, 557}) EXPECT_EQ(Rgb(image, 400, y), kBackground) << y;
  for (int y : {563, 580, 597}) EXPECT_EQ(Rgb(image, 10, y), 0xFF000000u) << y;
  TheInterface->SetLetterbox(kLetterboxOff, nullptr);
  image = Draw();
  EXPECT_EQ(Rgb(image, 400, 0), kBackground);
  EXPECT_EQ(Rgb(image, 400, 599), kBackground);
}

TEST_F(OverlayDraw, AFadeShadesTheWholeScreenCursorIncluded) {
  TheInterface->StartFade(kFadeToBlack, 8, 0.01f);
  // Set directly, so the test need not wait for the fade to run.
  TheInterface->fadeAlpha = 255;
  d3d8test::Image image = Draw();
  EXPECT_EQ(Changed(image, 0, 600, 0xFF000000).count, 800 * 600);
  TheInterface->fadeAlpha = 128;
  image = Draw();
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}}) {
    const std::uint32_t p = image.At(x, y);
    // A shade of alpha 128 leaves 127/255 of what is beneath: 64 * 127 / 255 gives 31, with 2
    // allowed for rounding.
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x40 * 127 / 255, 2) << x << "," << y;
  }
  // The cursor is under the shade too.
  EXPECT_NEAR(static_cast<int>((image.At(505, 405) >> 16) & 0xFF), 127, 2);
}

// A scene's screen-space particles leave clockwise culling behind; the shade of a choice box,
// drawn before anything else of the overlay, is drawn all the same.
TEST_F(OverlayDraw, TheShadeIsDrawnWhateverCullingTheSceneLeft) {
  IDirect3DDevice8* d = device.device;
  for (DWORD cull : {D3DCULL_CW, D3DCULL_CCW, D3DCULL_NONE}) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    d->BeginScene();
    // Set right before the shade, with no other drawing between that could change the culling.
    d->SetRenderState(D3DRS_CULLMODE, cull);
    const RECT lower = {0, 400, 800, 600};
    TheInterface->DrawShadeQuad(255, &lower);
    d->EndScene();
    const d3d8test::Image image = d3d8test::ReadBackBuffer(d);
    // The shade covers rows 400 to 599, but two rows at each end are left out, which leaves 402 to
    // 597, or 196 full rows.
    EXPECT_EQ(Changed(image, 402, 598, 0xFF000000).count, 800 * 196) << "culling " << cull;
    EXPECT_TRUE(Changed(image, 0, 399).Empty()) << "culling " << cull;
  }
}

}  // namespace
