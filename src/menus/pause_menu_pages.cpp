// The save and load pages of the pause menu: six slots a page with their thumbnails and typed
// descriptions, page arrows, and deleting a slot with the renumbering of the later ones.
#include "host/win32/window.h"
#include "menus/menu_drawing.h"
#include "menus/pause_menu.h"
#include "menus/save_slots.h"
#include "objects2d/object2d.h"
#include "platform/copy_text.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "state/game_state.h"
#include "ui/interface.h"

namespace {

constexpr const char* kRopeFile = "elements\\interface\\menus\\cutouts\\rope.tga";
constexpr const char* kRopeLitFile = "elements\\interface\\menus\\cutouts\\ropelit.tga";
constexpr const char* kCaretFile = "elements\\interface\\menus\\cutouts\\caret.tga";
constexpr const char* kEmptySlotFile = "elements\\interface\\menus\\cutouts\\empty.bmp";
constexpr const char* kArrowFiles[4] = {
    "elements\\interface\\menus\\cutouts\\arrowleft.tga", "elements\\interface\\menus\\cutouts\\arrowleftlit.tga",
    "elements\\interface\\menus\\cutouts\\arrowright.tga", "elements\\interface\\menus\\cutouts\\arrowrightlit.tga"};
// Indexed like kArrowFiles: a plain picture at an even index and its lit form right after it at
// the same x, so the drawing gets the lit one by adding 1.
constexpr int kArrowX[4] = {-7, -7, 746, 746};
constexpr int kArrowY = 257;

constexpr int kSlotX[3] = {50, 300, 550};
constexpr int kSlotY[2] = {125, 325};
constexpr SIZE kSlotSize = {200, 150};

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kLit = 0xFFF5FF82;

// Clearing the pointer matters: BuildSlotPage loads a rope, caret or arrow again only where its
// pointer is null.
void DeletePicture(Object2D*& picture) {
  delete picture;
  picture = nullptr;
}

}  // namespace

// slotCount is the number of games on the save page but the index of the last game on the load
// page. With 7 games it is 7 or 6, and both pages accept index 6 and refuse 7.
bool PauseMenu::HoldsGame(int index) const { return savePageOpen ? index < slotCount : index <= slotCount; }

// The opening steps both pages share. DrawSlotPage and HitTestSlotPage place the title and buttons
// by the sizes measured here into textSizes[3] to [6], so a text changed later must be measured
// again.
void PauseMenu::OpenSlotPage(const char* title) {
  active = 1;
  hover = -1;
  // On the title screen the music goes on.
  if (!listOpen && TheCurrentChapter > 0 && TheSoundSystem) TheSoundSystem->PauseAll();
  FetchMenuText(title, pageTitle);
  FetchMenuText("ok", pageFirstButton);
  FetchMenuText("cancel", pageSecondButton);
  FetchMenuText("delete", pageThirdButton);
  MeasureMenuText(kFontMenu, pageTitle, &textSizes[3]);
  MeasureMenuText(kFontMenu, pageFirstButton, &textSizes[4]);
  MeasureMenuText(kFontMenu, pageSecondButton, &textSizes[5]);
  MeasureMenuText(kFontMenu, pageThirdButton, &textSizes[6]);
}

void PauseMenu::OpenSavePage() {
  savePageOpen = 1;
  caretShown = 1;
  caretTimer = kCaretBlink;
  OpenSlotPage("savegame");
  SetRect(&previousPageArea, 0, 257, 47, 343);
  SetRect(&nextPageArea, 753, 257, 800, 343);
  // The first free slot is selected.
  const int n = CountSlots();
  // Also the zero-based index of the first free slot. With 8 games, selected becomes 2 and
  // pageStart 6: index 8, which is slot 9 on the disc.
  slotCount = static_cast<std::int16_t>(n);
  selected = static_cast<std::int16_t>(n % kSlotsPerPage);
  pageStart = static_cast<std::int16_t>(n / kSlotsPerPage * kSlotsPerPage);
  BuildSlotPage();
}

void PauseMenu::OpenLoadPage() {
  loadPageOpen = 1;
  OpenSlotPage("loadgame");
  SetRect(&previousPageArea, 0, 265, 41, 333);
  SetRect(&nextPageArea, 757, 265, 800, 333);
  // The last saved slot is selected, or none.
  const int last = CountSlots() - 1;
  // With nothing saved this is -1, so HoldsGame refuses each place, and the selection of -1 keeps
  // OK and delete from being hit.
  slotCount = static_cast<std::int16_t>(last);
  selected = static_cast<std::int16_t>(last < 0 ? -1 : last % kSlotsPerPage);
  pageStart = static_cast<std::int16_t>(last < 0 ? 0 : last / kSlotsPerPage * kSlotsPerPage);
  BuildSlotPage();
}

// Runs again after a page turn or a deletion. Thumbnails and descriptions are replaced each time,
// while the ropes, caret and arrows stay loaded until DeleteSlotPictures.
void PauseMenu::BuildSlotPage() {
  for (Object2D*& thumbnail : thumbnails) DeletePicture(thumbnail);
  if (!rope) rope = LoadMenuPicture(kRopeFile);
  if (!ropeLit) ropeLit = LoadMenuPicture(kRopeLitFile);
  if (!caret) caret = LoadMenuPicture(kCaretFile);
  for (int i = 0; i < 4; ++i) {
    if (arrows[i]) continue;
    arrows[i] = LoadMenuPicture(kArrowFiles[i]);
    if (arrows[i]) {
      arrows[i]->position[0] = static_cast<float>(kArrowX[i]);
      arrows[i]->position[1] = static_cast<float>(kArrowY);
    }
  }
  for (int p = 0; p < kSlotsPerPage; ++p) {
    const int number = pageStart + p + 1;
    char picture[kSavePathSize];
    // A slot behind a gap is not shown: it lies past the count.
    if (HoldsGame(pageStart + p) && SlotExists(number)) {
      char game[kSavePathSize];
      SlotFile(game, number, "dk4");
      GameState::ReadSaveDescription(game, descriptions[p]);
      SlotFile(picture, number, "bmp");
    } else {
      descriptions[p][0] = '\0';
      CopyText(picture, kEmptySlotFile);
    }
    // Without its picture the thumbnail draws nothing.
    auto* thumbnail = new Object2D;
    if (thumbnail->SetName(picture)) {
      thumbnail->visible = 1;
      thumbnail->active = 1;
      thumbnail->alphaBlend = 1;
    }
    // Stored even when SetName failed, so that the next build or DeleteSlotPictures frees it.
    thumbnails[p] = thumbnail;
  }
}

void PauseMenu::DeleteSlotPictures() {
  for (Object2D** picture : {&rope, &ropeLit, &caret}) DeletePicture(*picture);
  for (Object2D*& picture : thumbnails) DeletePicture(picture);
  for (Object2D*& picture : arrows) DeletePicture(picture);
}

// Used by both the drawing and the hit test, so a button is hit where it is seen. OK and cancel
// are centred in columns as wide as the wider of them, one ending at x 250, the other starting at
// 550. With OK 40 and cancel 100 wide, okX is 250 - 100 + 30 = 180 and cancelX is 550.
PauseMenu::SlotButtons PauseMenu::LayOutSlotButtons() const {
  const SIZE ok = textSizes[4], cancel = textSizes[5], remove = textSizes[6];
  const int widest = ok.cx > cancel.cx ? ok.cx : cancel.cx;
  SlotButtons b{};
  b.y = 600 - ok.cy - 10;
  b.okX = 250 - widest + (widest - ok.cx) / 2;
  b.cancelX = 550 + (widest - cancel.cx) / 2;
  b.deleteX = (800 - remove.cx) / 2;
  return b;
}

void PauseMenu::DrawSlotPage() {
  DrawMenuText(kFontMenu, (800 - textSizes[3].cx) / 2, 30, kWhite, pageTitle);
  const SlotButtons b = LayOutSlotButtons();
  auto colour = [this](int code) { return hover == code && promptType == kPromptNone ? kLit : kWhite; };
  DrawMenuText(kFontMenu, b.okX, b.y, colour(kSlotHitOk), pageFirstButton);
  DrawMenuText(kFontMenu, b.cancelX, b.y, colour(kSlotHitCancel), pageSecondButton);
  DrawMenuText(kFontMenu, b.deleteX, b.y, colour(kSlotHitDelete), pageThirdButton);
  for (int p = 0; p < kSlotsPerPage; ++p) {
    const int x = kSlotX[p % 3], y = kSlotY[p / 3];
    DrawMenuPicture(thumbnails[p], x, y);
    if (p == selected) {
      DrawMenuPicture(ropeLit, x - 30, y - 18);
    } else {
      DrawMenuPicture(rope, x - 15, y - 10);
    }
    SIZE size;
    MeasureMenuText(kFontPrompt, descriptions[p], &size);
    const int textX = x + (kSlotSize.cx - size.cx) / 2;
    if (descriptions[p][0]) DrawMenuText(kFontPrompt, textX, y + 155, kWhite, descriptions[p]);
    // The caret follows the description's last character, or is centred under the thumbnail when
    // there is none; that centring reads its width, hence the null test.
    if (savePageOpen && p == selected && caretShown && caret) {
      DrawMenuPicture(caret, descriptions[p][0] ? textX + size.cx : x + (kSlotSize.cx - caret->width) / 2, y + 154);
    }
  }
  if (pageStart > 0) DrawMenuPicture(arrows[hover == kSlotHitPrevious ? 1 : 0], kArrowX[0], kArrowY);
  // pageStart + 5 is the page's last index. With 6 games the load page has slotCount 5 and no next
  // arrow, while the save page has 6 and offers one, because its first free slot is on the next
  // page. HitTestSlotPage must keep the same test.
  if (pageStart + 5 < slotCount) DrawMenuPicture(arrows[hover == kSlotHitNext ? 3 : 2], kArrowX[2], kArrowY);
}

// Gives the code that OnSlotPageClick acts on, or -1 for no hit. OK and delete answer only while a
// slot is selected.
std::int16_t PauseMenu::HitTestSlotPage(int x, int y) {
  const SlotButtons b = LayOutSlotButtons();
  if (selected != -1 && InsideText(x, y, b.okX, b.y, textSizes[4])) return kSlotHitOk;
  if (InsideText(x, y, b.cancelX, b.y, textSizes[5])) return kSlotHitCancel;
  if (selected != -1 && InsideText(x, y, b.deleteX, b.y, textSizes[6])) return kSlotHitDelete;
  for (int p = 0; p < kSlotsPerPage; ++p) {
    // The load page's empty places after the last save cannot be hit.
    if (loadPageOpen && pageStart + p > slotCount) break;
    if (InsideText(x, y, kSlotX[p % 3], kSlotY[p / 3], kSlotSize)) return static_cast<std::int16_t>(kSlotHitFirst + p);
  }
  const POINT point{x, y};
  if (pageStart > 0 && PtInRect(&previousPageArea, point)) return kSlotHitPrevious;
  if (pageStart + 5 < slotCount && PtInRect(&nextPageArea, point)) return kSlotHitNext;
  return -1;
}

// A nonzero `confirmed` skips the question before overwriting or deleting. Without it, those two
// cases show their prompt and return with the page still open and pendingSlot set.
void PauseMenu::OnSlotPageClick(std::int16_t code, int confirmed) {
  // A script's prompt of a page's id, accepted with no page open, has nothing to act on.
  if (!savePageOpen && !loadPageOpen) return;
  switch (code) {
    case kSlotHitOk:
      if (loadPageOpen && selected == -1) return;
      pendingSlot = static_cast<std::int16_t>(pageStart + selected);
      if (pendingSlot > slotCount) {
        // Past the first free slot, the save goes to the first free slot.
        pendingSlot = slotCount;
      } else if (savePageOpen && pendingSlot < slotCount && !confirmed) {
        ShowYesNoPrompt("over", 2);
        return;
      }
      ConfirmSlotPage();
      return;
    case kSlotHitCancel:
      pendingSlot = -1;
      ConfirmSlotPage();
      return;
    // Neither arrow case checks its range: HitTestSlotPage gives the code only when that page
    // exists. The selection moves to the neighbouring slot, from index 6 back to 5 or from 5 on to
    // 6.
    case kSlotHitPrevious:
      pageStart = static_cast<std::int16_t>(pageStart - kSlotsPerPage);
      selected = 5;
      BuildSlotPage();
      return;
    case kSlotHitNext:
      pageStart = static_cast<std::int16_t>(pageStart + kSlotsPerPage);
      selected = 0;
      BuildSlotPage();
      return;
    case kSlotHitDelete: {
      if (selected == -1) return;
      const int index = pageStart + selected;
      if (!HoldsGame(index)) return;
      pendingSlot = static_cast<std::int16_t>(index);
      if (!confirmed) {
        ShowYesNoPrompt("delconfirm", 5);
        return;
      }
      DeleteSlot();
      BuildSlotPage();
      return;
    }
    default:
      if (code < kSlotHitFirst || code >= kSlotHitFirst + kSlotsPerPage) return;
      selected = static_cast<std::int16_t>(code - kSlotHitFirst);
      // Passed on unconfirmed, so a double click on a used slot of the save page still asks before
      // overwriting.
      if (doubleClick) OnSlotPageClick(kSlotHitOk, 0);
      return;
  }
}

void PauseMenu::ConfirmSlotPage() {
  // Worked out before the page flags are cleared below, since it depends on savePageOpen. A
  // pendingSlot of -2 gives 1 even on the save page.
  pendingOperation = savePageOpen && pendingSlot != -2 ? 0 : 1;
  savePageOpen = 0;
  loadPageOpen = 0;
  DeleteSlotPictures();
  if (listOpen) {
    // The list slides out and the save or load runs at its end; a cancel returns to the list.
    if (pendingSlot != -1) Close();
    return;
  }
  if (pendingSlot != -1) RunPendingSlot();
  active = 0;
  // The same chapter test as in OpenSlotPage, which paused the sounds; with the list open, neither
  // function touches them.
  if (TheCurrentChapter > 0 && TheSoundSystem) TheSoundSystem->ResumeAll();
}

void PauseMenu::DeleteSlot() {
  // A game that cannot be removed keeps its slot, and nothing moves.
  if (!DeleteSlotFiles(pendingSlot + 1)) return;
  // With 7 games on the load page, deleting index 6 takes selected from 0 to -1, so the page goes
  // back from 6 to 0 and place 5 is selected. In other cases the selection stays, and the next
  // game moves into its place.
  if (pendingSlot == slotCount) {
    // The load page's last slot: the selection goes back with it.
    --selected;
    if (selected < 0) {
      if (pageStart >= 1) {
        pageStart = static_cast<std::int16_t>(pageStart - kSlotsPerPage);
        selected = 5;
      } else {
        selected = 0;
      }
    }
  }
  --slotCount;
  // Reached on the load page when its only game goes: slotCount falls from 0 to -1, and the
  // selection of 0 set just above becomes none.
  if (slotCount < 0) {
    selected = -1;
    pageStart = 0;
  }
}
