// What the pause menu draws and where it takes its clicks, on a real device: the panel and its
// labels, the prompt and its buttons, the width limit of typed text, the slot thumbnail, and the
// save and load pages with their thumbnails, descriptions, ropes, caret and buttons.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/device.h"
#include "app/window.h"
#include "host/d3d8/d3d8_testing.h"
#include "host/win32/files_testing.h"
#include "menus/pause_menu.h"
#include "menus/save_slots.h"
#include "objects2d/object2d.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/d3d8_device.h"
#include "support/event_queue_view.h"
#include "support/interface_files.h"
#include "support/scene_files.h"
#include "support/user_folders.h"
#include "ui/interface.h"

namespace fs = std::filesystem;

namespace {

// The colours differ from one another so that a pixel tells what was drawn there. Their alpha must
// be FF, because Count and Rgb force it to FF before comparing.
constexpr std::uint32_t kBackground = 0xFF404040;
constexpr std::uint32_t kPanelColour = 0xFF2040A0;
constexpr std::uint32_t kBoxColour = 0xFF206020;
constexpr std::uint32_t kHover = 0xFFF5FF82;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Sets up a device, the menu's pictures and texts in a temporary data folder, and the global
// objects the menu works with. Tests move the menu on with Update, render it with Draw and judge
// the pixels. Coordinates are those of an 800 by 600 screen.
class PauseMenuDraw : public ::testing::Test {
 protected:
  // The order matters: the device and the cache come first, then the files, and last the objects
  // that take their texts and pictures from them. ResourceCache and Interface are made without
  // keeping the pointer, as they are reached through TheResourceCache and TheInterface afterwards.
  void SetUp() override {
    std::string why;
    if (!OpenTestDevice(&device, &why)) GTEST_SKIP() << why;
    TheDevice = device.device;
    new ResourceCache;
    ASSERT_TRUE(WriteFlatTga(dir.Prepare("elements\\interface\\menus\\cutouts\\menu01.tga"), 364, 308, kPanelColour));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare("elements\\interface\\menus\\cutouts\\menu02.tga"), 300, 100, kBoxColour));
    dir.WriteText("elements\\text\\pausemenu.txt", "Resume\nOptions\nSave game\nLoad game\nQuit\n");
    dir.WriteText("elements\\text\\interface.txt", "yes=Yes\nno=No\nok=Ok\ncancel=Cancel\nquit=Leave the game?\n"
                  "delete=Delete\nsavegame=Save game\nloadgame=Load game\n");
    TheEventQueue = new EventQueue;
    new Interface;
    menu = new PauseMenu;
  }
  // GoogleTest calls this after a skipped SetUp too, hence the check of the device; deleting a
  // null menu does nothing. The objects go in the reverse order of their making, and the device is
  // closed last because pictures were created on it.
  void TearDown() override {
    delete menu;
    delete TheInterface;
    delete TheEventQueue;
    TheEventQueue = nullptr;
    delete TheResourceCache;
    TheResourceCache = nullptr;
    TheDevice = nullptr;
    if (device.device) CloseTestDevice(&device);
  }
  // Draws the menu alone over a plain background and reads the back buffer. The frame is not
  // presented, so the shown screen, which the thumbnails are taken from, stays as it was.
  d3d8test::Image Draw() {
    IDirect3DDevice8* d = device.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    d->BeginScene();
    menu->Draw();
    d->EndScene();
    return d3d8test::ReadBackBuffer(d);
  }
  // The pixels of a colour in a rectangle, and the mean of their x.
  static int Count(const d3d8test::Image& image, int left, int top, int right, int bottom, std::uint32_t colour,
                   double* meanX = nullptr) {
    int n = 0;
    double sum = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if ((image.At(x, y) | 0xFF000000) != colour) continue;
        ++n;
        sum += x;
      }
    }
    // With no matching pixel the mean is -1, a column that lies outside the image.
    if (meanX) *meanX = n ? sum / n : -1;
    return n;
  }
  static int Count(const d3d8test::Image& image, int top, int bottom, std::uint32_t colour) {
    return Count(image, 0, top, image.width, bottom, colour);
  }
  static std::uint32_t Rgb(const d3d8test::Image& image, int x, int y) { return image.At(x, y) | 0xFF000000; }
  // Setting the position is not enough: the short Update that follows makes the menu work out its
  // hover again.
  void MoveMouse(int x, int y) {
    MouseX = static_cast<float>(x);
    MouseY = static_cast<float>(y);
    menu->Update(0.01f);
  }
  // Packs x into the low and y into the high 16 bits, as mouse messages do: (400, 100) becomes 100
  // * 65536 + 400 = 6554000.
  static std::uint32_t Point(int x, int y) { return static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 16; }

  ScopedUserFolders folders;
  TempDataDir dir;
  TestDevice device;
  PauseMenu* menu = nullptr;
};

TEST_F(PauseMenuDraw, ThePanelSlidesUpAndTheItemUnderTheMouseIsLit) {
  ASSERT_NE(TheInterface->fonts[kFontMenu], nullptr);
  ASSERT_EQ(menu->itemCount, 5);
  EXPECT_EQ(Count(Draw(), 0, 600, kPanelColour), 0);  // inactive: nothing
  menu->Open();
  menu->Update(0.2f);  // 140 pixels up
  d3d8test::Image sliding = Draw();
  // The panel is 308 high and rests at (600 - 308) / 2 = 146, so it has 454 pixels to rise from
  // the bottom edge. After 140 of them 314 are left and its top is at y = 460: row 461 is panel,
  // row 458 still background.
  EXPECT_EQ(Rgb(sliding, 300, 146 + 314 + 1), kPanelColour);
  EXPECT_EQ(Rgb(sliding, 300, 146 + 314 - 2), kBackground);
  while (menu->slidePhase) menu->Update(0.05f);

  const int h = menu->itemSizes[0].cy;
  // With h = 20 the list is 5 * 20 + 74 = 174 high and starts at (600 - 174) / 2 = 213. Items
  // follow one another by their height plus 25, which puts item 2 at 213 + 2 * 45 = 303.
  const int top = (600 - (5 * h + 5 + 9 + 15 * 4)) / 2;
  int itemTop = top;
  for (int i = 0; i < 2; ++i) itemTop += menu->itemSizes[i].cy + 25;
  // The mouse on item 2's rectangle, edges included.
  MoveMouse((800 - menu->itemSizes[2].cx) / 2, itemTop);
  EXPECT_EQ(menu->hover, 2);
  MoveMouse(400, itemTop + h + 1);
  EXPECT_EQ(menu->hover, -1);
  MoveMouse(400, itemTop + h / 2);
  EXPECT_EQ(menu->hover, 2);
  const d3d8test::Image image = Draw();
  // The panel is 364 wide and so starts at x = (800 - 364) / 2 = 218; this pixel lies just inside
  // its top left corner.
  EXPECT_EQ(Rgb(image, 220, 150), kPanelColour);
  EXPECT_GT(Count(image, itemTop, itemTop + h, kHover), 10);
  EXPECT_EQ(Count(image, top, top + h, kHover), 0);
  EXPECT_GT(Count(image, top, top + h, kWhite), 10);

  // The options page over the list dims it like the other layers: the page's own hover codes light
  // no item of the list that has the same number.
  menu->ActivateItem(1);
  ASSERT_EQ(menu->optionsPageOpen, 1);
  menu->hover = 2;  // the bar of the music slider
  const d3d8test::Image hovered = Draw();
  menu->hover = -1;
  // The two frames differ in the hover code alone, so a changed pixel on item 2's strip can come
  // from nothing else.
  const d3d8test::Image plain = Draw();
  int differ = 0;
  for (int y = itemTop; y < itemTop + h; ++y)
    for (int x = 330; x < 420; ++x) differ += hovered.At(x, y) != plain.At(x, y) ? 1 : 0;
  EXPECT_EQ(differ, 0) << "the options page's hover lit a list item under it";
  menu->CloseOptionsPage();

  // A prompt dims the list.
  menu->ActivateItem(4);
  const d3d8test::Image dimmed = Draw();
  EXPECT_EQ(Count(dimmed, top, top + h, kWhite), 0);
  // Dimming halves the colour: white, 0xFF, comes out as 0x80 in each channel.
  EXPECT_GT(Count(dimmed, top, top + h, 0xFF808080), 10);
}

TEST_F(PauseMenuDraw, PromptButtonsAreLitAndClickedWhereTheyAreDrawn) {
  ASSERT_NE(TheInterface->fonts[kFontPrompt], nullptr);
  ASSERT_NE(menu->promptBox, nullptr);
  // The box picture is 300 by 100, centred on the screen: (800 - 300) / 2 and (600 - 100) / 2 are
  // both 250.
  EXPECT_EQ(menu->promptBox->position[0], 250);
  EXPECT_EQ(menu->promptBox->position[1], 250);
  struct Case {
    int button;
    std::vector<std::string> events;
  };
  // "No" must come first. Nothing empties the queue between the cases, so the events that "Yes"
  // adds would still be pending when "No" expects none.
  for (const Case& c : {Case{1, {}}, Case{0, {"fade|out", "quit"}}}) {
    menu->ShowYesNoPrompt("quit", 0);
    const SIZE yes = menu->textSizes[1], no = menu->textSizes[2];
    const int widest = std::max(yes.cx, no.cx);
    // Both buttons sit centred in columns as wide as the wider label; the left column ends at 370
    // and the right one starts at 430. With "Yes" 40 and "No" 30 wide, the centres are 370 - 40 +
    // 20 = 350 and 430 + 5 + 15 = 450.
    const int x = c.button == 0 ? 370 - widest + (widest - yes.cx) / 2 + yes.cx / 2 : 430 + (widest - no.cx) / 2 + no.cx / 2;
    MoveMouse(x, 310 + yes.cy / 2);
    EXPECT_EQ(menu->hover, c.button);
    const d3d8test::Image image = Draw();
    EXPECT_EQ(Rgb(image, 252, 252), kBoxColour);
    // The lit button is on its side of the centre, the question above the buttons.
    int litLeft = 800;
    for (int px = 0; px < 800; ++px) {
      for (int py = 310; py < 310 + yes.cy; ++py) {
        if (Rgb(image, px, py) == kHover) litLeft = std::min(litLeft, px);
      }
    }
    EXPECT_EQ(litLeft < 400, c.button == 0);
    // The question's bottom is at y = 290, twenty pixels above the buttons' top at 310.
    EXPECT_GT(Count(image, 290 - menu->textSizes[0].cy, 290, kWhite), 20);
    menu->OnMouseDown(0, Point(x, 310 + yes.cy / 2));
    EXPECT_EQ(menu->promptType, kPromptNone);
    EXPECT_FALSE(PauseMenuActive());
    EXPECT_EQ(PendingEvents(*TheEventQueue), c.events);
  }
  // A press beside the buttons does nothing.
  menu->ShowYesNoPrompt("quit", 0);
  menu->OnMouseDown(0, Point(400, 100));
  EXPECT_EQ(menu->promptType, kPromptYesNo);
}

TEST_F(PauseMenuDraw, TypedTextStopsBeforeItIsWiderThanTheBox) {
  ASSERT_NE(TheInterface->fonts[kFontPrompt], nullptr);
  menu->ShowTextEntryPrompt("code", 3);
  for (int i = 0; i < 31; ++i) menu->OnKeyDown('W', 0);
  const std::size_t length = std::strlen(menu->editLine);
  ASSERT_GT(length, 0u);
  // Fewer letters than key presses means that some were turned away; the measurements below show
  // that the width of 225 was the reason.
  ASSERT_LT(length, 31u);
  SIZE size;
  TheInterface->MeasureText(kFontPrompt, menu->editLine, &size);
  EXPECT_LE(size.cx, 225);
  // One more letter would go over the limit, so typing stopped at the last one that fits and no
  // sooner.
  const std::string longer = std::string(menu->editLine) + "W";
  TheInterface->MeasureText(kFontPrompt, longer.c_str(), &size);
  EXPECT_GT(size.cx, 225);
}

// The BMP's width, height, bits per pixel and the colour at (x, y) counted from the top.
struct Bmp {
  int width = 0, height = 0, bits = 0;
  std::vector<unsigned char> bytes;
  // Rows are padded to a multiple of four bytes (200 pixels take 600, three pixels take 12 and not
  // 9) and stored from the bottom up, each pixel as blue, green, red. In a picture of 200 by 150,
  // (20, 75) is at 54 + 74 * 600 + 60 = 44514. The coordinates are not checked, so they must lie
  // inside the picture.
  std::uint32_t At(int x, int y) const {
    const int stride = (width * 3 + 3) & ~3;
    const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * stride + x * 3;
    return 0xFF000000u | bytes[at + 2] << 16 | bytes[at + 1] << 8 | bytes[at];
  }
};

// Fails on a file that is missing, shorter than the 54 header bytes or without the "BM" mark. The
// size and depth are passed on as they stand for the caller to compare.
bool ReadBmp(const std::filesystem::path& path, Bmp* out) {
  std::ifstream in(path, std::ios::binary);
  out->bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (out->bytes.size() < 54 || out->bytes[0] != 'B' || out->bytes[1] != 'M') return false;
  // Puts a little-endian number together byte by byte, since the header's fields are not aligned
  // for a direct read.
  auto u32 = [&](int at) {
    return static_cast<int>(out->bytes[at] | out->bytes[at + 1] << 8 | out->bytes[at + 2] << 16 | out->bytes[at + 3] << 24);
  };
  out->width = u32(18);
  out->height = u32(22);
  out->bits = out->bytes[28];
  return true;
}

TEST_F(PauseMenuDraw, TheThumbnailIsTheShownScreenShrunkToAQuarter) {
  IDirect3DDevice8* d = device.device;
  // Left half red, right half blue on the screen.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  const D3DRECT right = {400, 0, 800, 600};
  d->Clear(1, &right, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  // The capture takes what is on the screen, so the two colours have to be presented and not just
  // drawn.
  ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  dir.Prepare("saved\\slot3.bmp");
  // Slots count from 0 and their files from 1: pending slot 2 writes slot3.bmp.
  menu->pendingSlot = 2;
  // Set by hand to the state a save leaves behind while its capture waits; the capture has to
  // bring the overlay back.
  TheInterface->overlayHidden = 1;
  TheEventQueue->AddEvent("capture");
  TheEventQueue->SpawnNextEvent();
  EXPECT_EQ(TheInterface->overlayHidden, 0);
  EXPECT_TRUE(TheEventQueue->pending.empty());
  Bmp bmp;
  ASSERT_TRUE(ReadBmp(dir.path() / "saved" / "slot3.bmp", &bmp));
  EXPECT_EQ(bmp.width, 200);
  EXPECT_EQ(bmp.height, 150);
  EXPECT_EQ(bmp.bits, 24);
  // The screen shrinks by four, so x = 20 stands for column 80 and x = 180 for column 720. Both
  // are far from the seam at 100, where shrinking could mix the colours.
  EXPECT_EQ(bmp.At(20, 75), 0xFFFF0000u);
  EXPECT_EQ(bmp.At(180, 75), 0xFF0000FFu);

  // No folder to write into: the thumbnail goes to the shared documents folder instead.
  std::filesystem::remove_all(dir.path() / "saved");
  TheInterface->overlayHidden = 1;
  menu->pendingSlot = 0;
  menu->CaptureSlotThumbnail();
  EXPECT_EQ(TheInterface->overlayHidden, 0);
  // The missing folder is not made again.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "saved"));
  ASSERT_TRUE(ReadBmp(folders.data() / "dk4" / "Shared Documents" / "slot1.bmp", &bmp));
  EXPECT_EQ(bmp.width, 200);
  EXPECT_EQ(bmp.At(20, 75), 0xFFFF0000u);
}

TEST_F(PauseMenuDraw, TheCaptureReleasesItsSurfaces) {
  // The menu and the interface hold resources of their own by now, so the count is compared with
  // itself and not with zero.
  const int before = d3d8test::LiveResourceCount(device.device);
  dir.Prepare("saved\\slot0.bmp");
  menu->CaptureSlotThumbnail();
  EXPECT_EQ(d3d8test::LiveResourceCount(device.device), before);
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

constexpr std::uint32_t kEmptyColour = 0xFF808080;
constexpr std::uint32_t kRopeColour = 0xFF8B5A2B;
constexpr std::uint32_t kRopeLitColour = 0xFFFFD700;
constexpr std::uint32_t kCaretColour = 0xFF00FFFF;
constexpr std::uint32_t kScreens[3] = {0xFFC00000, 0xFF00A000, 0xFF0000C0};
// Slot p is in column p % 3 and row p / 3: slot 4 has its thumbnail's top left corner at (300,
// 325).
constexpr int kSlotX[3] = {50, 300, 550};
constexpr int kSlotY[2] = {125, 325};

// Saved games of a current scene, and the pages' pictures.
class SlotPagesDraw : public PauseMenuDraw {
 protected:
  void SetUp() override {
    PauseMenuDraw::SetUp();
    // A skip or a failed assertion in the base SetUp returns from that function alone, so it has
    // to be asked for here, or the rest would run without a device.
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string cutouts = "elements\\interface\\menus\\cutouts\\";
    ASSERT_TRUE(WriteFlatBmp(dir.Prepare(cutouts + "empty.bmp"), 200, 150, kEmptyColour & 0xFFFFFF));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare(cutouts + "rope.tga"), 230, 4, kRopeColour));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare(cutouts + "ropelit.tga"), 260, 4, kRopeLitColour));
    ASSERT_TRUE(WriteFlatTga(dir.Prepare(cutouts + "caret.tga"), 4, 20, kCaretColour));
    fs::create_directories(dir.path() / "saved");
    new GameState;
    TheCurrentScene = &scene;
  }
  void TearDown() override {
    // The scene is a member of this fixture, so the global pointer to it is cleared before the
    // fixture goes away.
    TheCurrentScene = nullptr;
    delete TheGameState;
    PauseMenuDraw::TearDown();
  }
  // Shows a frame of one colour, as the game presents its frames.
  void Present(std::uint32_t colour) {
    device.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    ASSERT_EQ(device.device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  }
  // Saves into the save page's first free slot with a typed description; the screen shows
  // `colour` when the queued capture runs.
  void SaveOnThePage(const std::string& description, std::uint32_t colour) {
    // The page selects the slot by itself, so saves made one after another fill slots 1, 2 and 3
    // in turn.
    menu->OpenSavePage();
    for (char c : description) menu->OnKeyDown(static_cast<std::uint32_t>(c), 0);
    menu->OnKeyDown(13, 0);
    ASSERT_FALSE(PauseMenuActive());
    // Presented after the page has closed and before the queue runs: the capture waits in the
    // queue and so finds this colour on the screen.
    Present(colour);
    // The limit of ten rounds turns a queue that does not finish into a failed check below instead
    // of an endless loop.
    for (int i = 0; i < 10 && (TheEventQueue->busy || !TheEventQueue->pending.empty()); ++i) TheEventQueue->Update(0.02f);
    EXPECT_EQ(TheInterface->overlayHidden, 0);
  }

  Scene scene;
};

TEST_F(SlotPagesDraw, ThreeSavesShowTheirThumbnailsAndDescriptionsUnderTheirRopes) {
  ASSERT_NE(TheInterface->fonts[kFontPrompt], nullptr);
  for (int k = 0; k < 3; ++k) SaveOnThePage("GAME " + std::to_string(k + 1), kScreens[k]);
  for (int k = 1; k <= 3; ++k) {
    Bmp thumbnail;
    ASSERT_TRUE(ReadBmp(dir.path() / "saved" / ("slot" + std::to_string(k) + ".bmp"), &thumbnail)) << k;
    EXPECT_EQ(thumbnail.width, 200) << k;
    EXPECT_EQ(thumbnail.height, 150) << k;
    EXPECT_EQ(thumbnail.At(100, 75), kScreens[k - 1]) << k;
  }

  menu->OpenLoadPage();
  // Indices start at 0, so this is the third slot, the last one saved.
  ASSERT_EQ(menu->selected, 2);
  const d3d8test::Image image = Draw();
  // No thumbnail or rope reaches this pixel. It serves below as the colour to expect wherever
  // nothing is drawn over the shade.
  const std::uint32_t shaded = Rgb(image, 2, 100);  // the background under the page's shade
  EXPECT_LT(shaded & 0xFF, kBackground & 0xFF);
  SIZE title;
  TheInterface->MeasureText(kFontMenu, "Load game", &title);
  EXPECT_GT(Count(image, (800 - title.cx) / 2, 30, (800 + title.cx) / 2 + 1, 30 + title.cy, kWhite), 20);
  for (int p = 0; p < kSlotsPerPage; ++p) {
    SCOPED_TRACE(p);
    const int x = kSlotX[p % 3], y = kSlotY[p / 3];
    EXPECT_EQ(Rgb(image, x + 100, y + 75), p < 3 ? kScreens[p] : kEmptyColour);
    EXPECT_EQ(Rgb(image, x + 1, y + 1), p < 3 ? kScreens[p] : kEmptyColour);
    // The selected slot's lit rope hangs higher and wider than the others' ropes.
    const bool lit = p == 2;
    // A rope is centred over its 200 pixel thumbnail. The lit one, 260 wide, sticks out 30 on each
    // side and the plain one, 230 wide, 15, so x - 28 and x - 13 are two pixels inside their left
    // ends. Each slot is probed at both places, to show that it has the one rope and lacks the
    // other.
    EXPECT_EQ(Rgb(image, x - 28, y - 17), lit ? kRopeLitColour : shaded);
    EXPECT_EQ(Rgb(image, x - 13, y - 9), lit ? shaded : kRopeColour);
    // The description is centred below the thumbnail.
    SIZE text;
    TheInterface->MeasureText(kFontPrompt, "GAME 1", &text);
    double meanX = 0;
    // The strip is ten pixels wider than the thumbnail on both sides; the mean column of the white
    // pixels tells whether the text is centred, give or take eight.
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
  ASSERT_EQ(menu->selected, 3);
  const d3d8test::Image save = Draw();
  // The caret picture is 4 wide, so centred in the first thumbnail of the second row it starts at
  // 50 + 98 = 148. The probe is one pixel in and ten down.
  EXPECT_EQ(Rgb(save, 50 + 98 + 1, 325 + 154 + 10), kCaretColour);
  // Exactly the picture's 80 pixels: the caret is drawn once, unscaled and with nothing over it.
  EXPECT_EQ(Count(save, 0, 0, 800, 600, kCaretColour), 4 * 20);
}

TEST_F(SlotPagesDraw, TheButtonUnderTheMouseIsLit) {
  ASSERT_NE(TheInterface->fonts[kFontMenu], nullptr);
  SaveOnThePage("ONE", kScreens[0]);
  menu->OpenLoadPage();
  const SIZE ok = menu->textSizes[4], cancel = menu->textSizes[5], remove = menu->textSizes[6];
  // "Ok" and "Cancel" are centred in columns of this width, one ending at x = 250 and the other
  // starting at 550. With "Ok" 30 and "Cancel" 80 wide, "Ok" starts at 250 - 80 + 25 = 195.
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
    MoveMouse(c.left + c.width / 2, y + ok.cy / 2);
    EXPECT_EQ(menu->hover, c.code);
    const d3d8test::Image image = Draw();
    EXPECT_GT(Count(image, c.left, y, c.left + c.width + 1, y + ok.cy + 1, kHover), 10);
    EXPECT_EQ(Count(image, 0, 0, 800, y, kHover), 0);
    EXPECT_GT(Count(image, 0, y, 800, 600, kWhite), 20);  // the other two buttons
  }
}

TEST_F(SlotPagesDraw, AThumbnailThatCannotBeWrittenLeavesTheOldOne) {
  SaveOnThePage("ONE", kScreens[0]);
  const fs::path thumbnail = dir.path() / "saved" / "slot1.bmp";
  const std::string before = ReadBytes(thumbnail);
  // 200 * 150 pixels of three bytes are 90000, so there is a whole picture to lose before the disc
  // "fills".
  ASSERT_GT(before.size(), 200u * 150u * 3u);
  // A full disc: files may not grow beyond a few bytes.
  Present(kScreens[2]);
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // leaves the write to fail with an error, as on a full disc.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Lowering the soft limit alone lets the process raise it again; a lowered hard limit could not
  // be undone without privileges.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  menu->pendingSlot = 0;
  TheInterface->overlayHidden = 1;
  menu->CaptureSlotThumbnail();
  // The limit holds for every file the process writes, so it is lifted before the checks, which
  // may have failures to report.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(TheInterface->overlayHidden, 0);
  // The old picture must be the same byte for byte, and the half-written temporary file must be
  // gone.
  EXPECT_EQ(ReadBytes(thumbnail), before);
  EXPECT_FALSE(fs::exists(thumbnail.string() + ".tmp"));
}

TEST_F(SlotPagesDraw, ACaptureCutShortLeavesTheNewGameWithoutAPictureAndStartUpRemovesItsFile) {
  SaveOnThePage("ONE", kScreens[0]);
  // Saved over, with the capture's rename stopped as a kill there would stop it.
  menu->OpenSavePage();
  // Selects the used slot in place of the free one that the page offers, so that the save goes
  // over the first game.
  menu->selected = 0;
  menu->OnSlotPageClick(kSlotHitOk, 1);
  ASSERT_FALSE(PauseMenuActive());
  Present(kScreens[1]);
  // Put in after the click has saved, so that the save's own file changes go through and just the
  // capture's are refused.
  filestest::SetFileChangeHook([](const char*, const char*) { return false; });
  for (int i = 0; i < 10 && (TheEventQueue->busy || !TheEventQueue->pending.empty()); ++i) TheEventQueue->Update(0.02f);
  // Taken out before RemoveInterruptedSaves, whose removal of the temporary file the hook would
  // refuse as well.
  filestest::SetFileChangeHook({});
  const fs::path saved = dir.path() / "saved";
  EXPECT_FALSE(fs::exists(saved / "slot1.bmp"));
  EXPECT_TRUE(fs::exists(saved / "slot1.bmp.tmp"));

  menu->OpenLoadPage();
  const d3d8test::Image image = Draw();
  // (150, 200) is the middle of the first slot's thumbnail, 50 + 100 and 125 + 75.
  EXPECT_EQ(Rgb(image, 150, 200), Rgb(image, 2, 100)) << "the page's shade, not the old picture";
  menu->OnKeyDown(kKeyEscape, 0);
  RemoveInterruptedSaves();
  EXPECT_FALSE(fs::exists(saved / "slot1.bmp.tmp"));
  // The clean-up takes the leftover picture file and must keep the saved game beside it.
  EXPECT_TRUE(fs::exists(saved / "slot1.dk4"));
}

}  // namespace
