// The save and load pages on a real device: thumbnails captured after saves made on the page,
// drawn with the descriptions, ropes and caret where they belong, and an old thumbnail that
// survives a capture that cannot be written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/device.h"
#include "app/window.h"
#include "host/d3d8/d3d8_testing.h"
#include "menus/pause_menu.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/d3d8_device.h"
#include "support/image_files.h"
#include "support/interface_files.h"
#include "support/scene_files.h"
#include "support/user_folders.h"
#include "ui/interface.h"

namespace fs = std::filesystem;

namespace {

// The colours are all different, so a single pixel read back tells which picture or text drew it.
constexpr std::uint32_t kBackground = 0xFF404040;
constexpr std::uint32_t kEmptyColour = 0xFF808080;
constexpr std::uint32_t kRopeColour = 0xFF8B5A2B;
constexpr std::uint32_t kRopeLitColour = 0xFFFFD700;
constexpr std::uint32_t kCaretColour = 0xFF00FFFF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kLit = 0xFFF5FF82;
// One colour for each saved game: the screen shows it while the thumbnail is captured, and it must
// come back from that slot.
constexpr std::uint32_t kScreens[3] = {0xFFC00000, 0xFF00A000, 0xFF0000C0};
// Left edges of the three columns and, below, top edges of the two rows. A thumbnail is 200 x 150,
// which leaves 50 pixels between neighbours both ways.
constexpr int kSlotX[3] = {50, 300, 550};
constexpr int kSlotY[2] = {125, 325};

// Draws the real menu to the back buffer of a test device and checks single pixels or counts of
// one colour. The pictures are flat colours, so no reference images are needed.
class SlotPagesDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // Skipping leaves SetUp here, but TearDown still runs, so it has to cope with objects that
    // were not created.
    if (!OpenTestDevice(&device, &why)) GTEST_SKIP() << why;
    TheDevice = device.device;
    new ResourceCache;
    const std::string cutouts = "elements\\interface\\menus\\cutouts\\";
    // The mask drops the alpha byte, since the bitmap is written from red, green and blue only.
    ASSERT_TRUE(WriteFlatBmp(dir.Prepare(cutouts + "empty.bmp"), 200, 150, kEmptyColour & 0xFFFFFF));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare(cutouts + "rope.tga"), 230, 4, kRopeColour));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare(cutouts + "ropelit.tga"), 260, 4, kRopeLitColour));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare(cutouts + "caret.tga"), 4, 20, kCaretColour));
    dir.WriteText("elements\\text\\interface.txt",
                  "ok=Ok\ncancel=Cancel\ndelete=Delete\nsavegame=Save game\nloadgame=Load game\n");
    fs::create_directories(dir.path() / "saved");
    TheEventQueue = new EventQueue;
    new Interface;
    new GameState;
    TheCurrentScene = &scene;
    menu = new PauseMenu;
  }
  // Objects that may use the device go before it is closed. The deletes accept null pointers, and
  // the device is closed only if it was opened.
  void TearDown() override {
    delete menu;
    TheCurrentScene = nullptr;
    delete TheGameState;
    delete TheInterface;
    delete TheEventQueue;
    TheEventQueue = nullptr;
    delete TheResourceCache;
    TheResourceCache = nullptr;
    TheDevice = nullptr;
    if (device.device) CloseTestDevice(&device);
  }
  // Shows a frame of one colour, as the game presents its frames.
  void Present(std::uint32_t colour) {
    device.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    ASSERT_EQ(device.device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  }
  // Saves into the save page's first free slot with a typed description; the screen shows
  // `colour` when the queued capture runs.
  void SaveOnThePage(const std::string& description, std::uint32_t colour) {
    menu->OpenSavePage();
    for (char c : description) menu->OnKeyDown(static_cast<std::uint32_t>(c), 0);
    menu->OnKeyDown(13, 0);
    ASSERT_FALSE(PauseMenuActive());
    // The save has queued a short wait and the capture. The colour must be on the screen before
    // the queue runs, because the capture takes what is shown then.
    Present(colour);
    // Ten steps of 0.02 s are plenty for a wait of 0.01 s. The busy flag is tested too, since an
    // event can still be running when none is pending.
    for (int i = 0; i < 10 && (TheEventQueue->busy || !TheEventQueue->pending.empty()); ++i) TheEventQueue->Update(0.02f);
    EXPECT_EQ(TheInterface->overlayHidden, 0);
  }
  d3d8test::Image Draw() {
    IDirect3DDevice8* d = device.device;
    // The known background makes untouched areas recognisable, and shows how far the page's shade
    // darkens them.
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    d->BeginScene();
    menu->Draw();
    d->EndScene();
    return d3d8test::ReadBackBuffer(d);
  }
  // Forces the alpha byte to 255 so a pixel can be compared with the constants whatever alpha the
  // back buffer holds.
  static std::uint32_t Rgb(const d3d8test::Image& image, int x, int y) { return image.At(x, y) | 0xFF000000; }
  // The pixels of a colour in a rectangle, and the mean of their x.
  static int Count(const d3d8test::Image& image, int left, int top, int right, int bottom, std::uint32_t colour,
                   double* meanX = nullptr) {
    int n = 0;
    double sum = 0;
    // The right and bottom edges are exclusive, so a rectangle from 0, 0 to 800, 600 covers the
    // screen exactly.
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (Rgb(image, x, y) != colour) continue;
        ++n;
        sum += x;
      }
    }
    // With no matching pixel there is no mean, and -1 lies outside the screen.
    if (meanX) *meanX = n ? sum / n : -1;
    return n;
  }

  ScopedUserFolders folders;
  TempDataDir dir;
  TestDevice device;
  Scene scene;
  PauseMenu* menu = nullptr;
};

TEST_F(SlotPagesDraw, ThreeSavesShowTheirThumbnailsAndDescriptionsUnderTheirRopes) {
  ASSERT_NE(TheInterface->fonts[kFontPrompt], nullptr);
  // The save page opens on the first free slot, so the three saves fill slots 1 to 3 in order.
  for (int k = 0; k < 3; ++k) SaveOnThePage("GAME " + std::to_string(k + 1), kScreens[k]);
  for (int k = 1; k <= 3; ++k) {
    const RgbaPicture thumbnail = ReadWithConvert((dir.path() / "saved" / ("slot" + std::to_string(k) + ".bmp")).string());
    ASSERT_EQ(thumbnail.width, 200) << k;
    EXPECT_EQ(thumbnail.height, 150) << k;
    EXPECT_EQ(thumbnail.Argb(100, 75), kScreens[k - 1]) << k;
  }

  menu->OpenLoadPage();
  ASSERT_EQ(menu->selected, 2);
  const d3d8test::Image image = Draw();
  const std::uint32_t shaded = Rgb(image, 2, 100);  // the background under the page's shade
  EXPECT_LT(shaded & 0xFF, kBackground & 0xFF);
  SIZE title;
  TheInterface->MeasureText(kFontMenu, "Load game", &title);
  // The title is centred on a screen 800 wide. Glyph shapes depend on the font, so the check asks
  // for some white pixels, not an exact count.
  EXPECT_GT(Count(image, (800 - title.cx) / 2, 30, (800 + title.cx) / 2 + 1, 30 + title.cy, kWhite), 20);
  for (int p = 0; p < kSlotsPerPage; ++p) {
    SCOPED_TRACE(p);
    // Places run along the rows: place 4 is column 1 of row 1, at (300, 325).
    const int x = kSlotX[p % 3], y = kSlotY[p / 3];
    EXPECT_EQ(Rgb(image, x + 100, y + 75), p < 3 ? kScreens[p] : kEmptyColour);
    // One pixel inside the corner, to show that the picture fills the slot up to its edge and not
    // just around the centre.
    EXPECT_EQ(Rgb(image, x + 1, y + 1), p < 3 ? kScreens[p] : kEmptyColour);
    // The selected slot's lit rope hangs higher and wider than the others' ropes.
    const bool lit = p == 2;
    // Centred over a slot 200 wide, the rope of 260 starts 30 pixels to the left of it and the
    // rope of 230 only 15. So x - 28 can meet just the lit rope, and the second point tells them
    // apart by height as well.
    EXPECT_EQ(Rgb(image, x - 28, y - 17), lit ? kRopeLitColour : shaded);
    EXPECT_EQ(Rgb(image, x - 13, y - 9), lit ? shaded : kRopeColour);
    // The description is centred below the thumbnail.
    SIZE text;
    // Only the height is used, to bound the area below the thumbnail where white is counted.
    TheInterface->MeasureText(kFontPrompt, "GAME 1", &text);
    double meanX = 0;
    const int white = Count(image, x - 10, y + 150, x + 210, y + 155 + text.cy + 2, kWhite, &meanX);
    if (p < 3) {
      EXPECT_GT(white, 20);
      EXPECT_NEAR(meanX, x + 100, 8);
    } else {
      EXPECT_EQ(white, 0);
    }
  }
  EXPECT_EQ(Count(image, 0, 0, 800, 600, kCaretColour), 0);  // no caret on the load page

  // On the save page the caret stands in the middle of the empty selected slot.
  menu->OnKeyDown(kKeyEscape, 0);
  menu->OpenSavePage();
  // Place 3 is the first of the second row, at (50, 325).
  ASSERT_EQ(menu->selected, 3);
  const d3d8test::Image save = Draw();
  EXPECT_EQ(Rgb(save, 50 + 98 + 1, 325 + 154 + 10), kCaretColour);
  // The caret picture is 4 x 20, so 80 pixels mean that one whole caret is drawn and no second one
  // anywhere.
  EXPECT_EQ(Count(save, 0, 0, 800, 600, kCaretColour), 4 * 20);
}

TEST_F(SlotPagesDraw, TheButtonUnderTheMouseIsLit) {
  ASSERT_NE(TheInterface->fonts[kFontMenu], nullptr);
  SaveOnThePage("ONE", kScreens[0]);
  menu->OpenLoadPage();
  const SIZE ok = menu->textSizes[4], cancel = menu->textSizes[5], remove = menu->textSizes[6];
  // Ok and cancel share the width of the wider label, and each is centred in it. If the widest is
  // 60 and ok is 20, the ok box runs from 190 to 250 and its text starts at 210.
  const int widest = std::max(ok.cx, cancel.cx);
  const int y = 600 - ok.cy - 10;
  struct Case {
    const char* what;
    int left, width;
    std::int16_t code;
  };
  for (const Case& c : {Case{"ok", 250 - widest + (widest - ok.cx) / 2, ok.cx, kSlotHitOk},
                        Case{"cancel", 550 + (widest - cancel.cx) / 2, cancel.cx, kSlotHitCancel},
                        Case{"delete", (800 - remove.cx) / 2, remove.cx, kSlotHitDelete}}) {
    SCOPED_TRACE(c.what);
    MouseX = static_cast<float>(c.left + c.width / 2);
    MouseY = static_cast<float>(y + ok.cy / 2);
    // Update turns the mouse position into the hover code that Draw then uses to pick the lit
    // label.
    menu->Update(0.01f);
    EXPECT_EQ(menu->hover, c.code);
    const d3d8test::Image image = Draw();
    EXPECT_GT(Count(image, c.left, y, c.left + c.width + 1, y + ok.cy + 1, kLit), 10);
    EXPECT_EQ(Count(image, 0, 0, 800, y, kLit), 0);
    EXPECT_GT(Count(image, 0, y, 800, 600, kWhite), 20);  // the other two buttons
  }
}

TEST_F(SlotPagesDraw, AThumbnailThatCannotBeWrittenLeavesTheOldOne) {
  SaveOnThePage("ONE", kScreens[0]);
  const fs::path thumbnail = dir.path() / "saved" / "slot1.bmp";
  const std::vector<std::uint8_t> before = ReadFileBytes(thumbnail.string());
  // 200 x 150 pixels of 3 bytes are 90,000 bytes, so a larger file shows that a full thumbnail was
  // there to lose.
  ASSERT_GT(before.size(), 200u * 150u * 3u);
  // A full disc: files may not grow beyond a few bytes.
  Present(kScreens[2]);
  // By default this signal ends the process when a file passes its size limit. Ignored, the write
  // simply fails with an error, as it would on a full disc.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. It can be raised again up to the unchanged hard limit, and it
  // must be, because it applies to the whole process.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  menu->pendingSlot = 0;
  // The state a save leaves behind while its capture is waiting. The capture has to show the
  // overlay again even when it fails, or the interface would stay hidden.
  TheInterface->overlayHidden = 1;
  menu->CaptureSlotThumbnail();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(TheInterface->overlayHidden, 0);
  EXPECT_EQ(ReadFileBytes(thumbnail.string()), before);
  // A leftover temporary file would mean the failed write had not been tidied up.
  EXPECT_FALSE(fs::exists(thumbnail.string() + ".tmp"));
}

}  // namespace
