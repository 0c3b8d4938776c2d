/*
 * Runs the pause overlay as a set of layers: the sliding list, the save, load and options pages,
 * and the prompts, which get the input before the rest. Open saves the game, pauses the sounds and
 * starts the slide; while that runs, Update only moves the panel and clicks and keys are dropped.
 * Afterwards Update keeps the hover code of the layer in front, and the input handlers act on that
 * same layer. Close merely starts the slide-out, and its last step drops the active flag and runs
 * a pending save or load. Work that must outlast the menu, such as fades and location changes,
 * goes to the event queue.
 */
#include "menus/pause_menu.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/window.h"
#include "characters/walking_character.h"
#include "menus/menu_drawing.h"
#include "objects2d/object2d.h"
#include "platform/copy_text.h"
#include "platform/sound_system.h"
#include "platform/text_file.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"

// Set by the constructor and cleared by the destructor, so the menu constructed last is the one
// found here.
PauseMenu* ThePauseMenu = nullptr;

namespace {

constexpr const char* kPanelFile = "elements\\interface\\menus\\cutouts\\menu01.tga";
constexpr const char* kPromptBoxFile = "elements\\interface\\menus\\cutouts\\menu02.tga";
constexpr const char* kCaretFile = "elements\\interface\\menus\\cutouts\\caret.tga";
constexpr const char* kListFile = "elements\\text\\pausemenu.txt";
constexpr const char* kOverSound = "sounds\\over.wav";
constexpr const char* kClickSound = "sounds\\click.wav";
constexpr const char* kFirstCodeWord = "zebuloth";
constexpr const char* kSecondCodeWord = "duveruri";

constexpr int kPanelX = 218;
// The rest position; Draw adds slideOffset, so at the start of the slide-in the panel's top is at
// 146 + 454 = 600, just below the image.
constexpr int kPanelY = 146;
constexpr std::uint32_t kTextColour = 0xFFFFFFFF;
constexpr std::uint32_t kHoverColour = 0xFFF5FF82;
constexpr std::uint32_t kDimmedColour = 0xFF808080;

constexpr std::uint32_t kKeyRepeated = 1u << 30;
constexpr std::uint32_t kKeyBackspace = 8;
constexpr std::uint32_t kKeyEnter = 13;
constexpr std::uint32_t kKeySpace = 32;
constexpr std::uint32_t kKeyDelete = 46;
constexpr std::uint32_t kKeyEscapeCode = 27;
constexpr std::uint32_t kKeyF3Code = 114;

// Limits in pixels of the prompt font, not in characters; TypeKey takes back a letter that makes
// the text wider.
constexpr int kPromptTextLimit = 225;
constexpr int kDescriptionLimit = 200;
// With the terminating zero this fills the 32 bytes of both editLine and a slot description.
constexpr int kTypedMax = 31;

void QueueEvent(const char* verb, const char* word = nullptr) {
  if (TheEventQueue) TheEventQueue->AddEvent(verb, word);
}

void ClearEvents() {
  if (TheEventQueue) TheEventQueue->ClearEvents();
}

}  // namespace

PauseMenu::PauseMenu() {
  ThePauseMenu = this;
  panel = LoadMenuPicture(kPanelFile);
  promptBox = LoadMenuPicture(kPromptBoxFile);
  if (promptBox) {
    // The box never moves, so it is centred once here and Draw renders it without a position.
    promptBox->position[0] = static_cast<float>((800 - promptBox->width) / 2);
    promptBox->position[1] = static_cast<float>((600 - promptBox->height) / 2);
  }
  char path[kMaxPathText + 1];
  CopyText(path, kListFile);
  if (TextFile* file = OpenTextFile(path)) {
    // The position of a line in the file becomes the index that ActivateItem switches on, so
    // reordering the file changes what the entries do.
    while (itemCount < kMenuItemMax) {
      char* item = items[itemCount];
      // A short line (a plain file's keeps its newline) ends the list.
      if (!ReadTextLine(item, kMenuItemSize, file) || std::strlen(item) <= 3) {
        item[0] = '\0';
        break;
      }
      const std::size_t length = std::strlen(item);
      // Cut before measuring, so that the newline is not part of the width used for centring. The
      // length is at least 4 here, so the index cannot fall below zero.
      if (item[length - 1] == '\n') item[length - 1] = '\0';
      // Measured only this once: the interface must exist before the menu does, or the item keeps
      // a size of 0 x 0.
      MeasureMenuText(kFontMenu, item, &itemSizes[itemCount]);
      ++itemCount;
    }
    CloseTextFile(file);
  }
}

PauseMenu::~PauseMenu() {
  delete panel;
  delete promptBox;
  DeleteSlotPictures();
  DeleteOptionPictures();
  // Leaves the pointer alone when another menu has registered itself since.
  if (ThePauseMenu == this) ThePauseMenu = nullptr;
}

void PauseMenu::Open() {
  StopPlayerAndFollower();
  // The chase's robot double is named "robotdk" where the chase finds it.
  if (TheInterface && TheInterface->IsMinigameActive() && TheCurrentScene)
    if (WalkingCharacter* robot = AsWalkingCharacter(TheCurrentScene->FindModel("robotdk", 1))) robot->Stop();
  // Comes after the characters have been stopped and before anything in the menu can change the
  // game.
  if (TheGameState) TheGameState->SaveGame("last", "");
  if (TheSoundSystem) TheSoundSystem->PauseAll();
  active = 1;
  listOpen = 1;
  hover = -1;
  // RunPendingSlot does not clear this, so without the reset the next plain Close would repeat the
  // last save or load.
  pendingSlot = -1;
  slidePhase = 1;
  slideRemainder = 0;
  slideOffset = kSlideDistance;
}

// The menu stays active and listOpen stays set while the panel slides; FinishSlideOut clears them.
void PauseMenu::Close() {
  slidePhase = 2;
  slideRemainder = 0;
  slideOffset = 0;
  hover = -1;
}

void PauseMenu::FinishSlideOut() {
  // A prompt that is still up keeps the menu active, and ClosePrompt then ends it, since listOpen
  // is 0 by that time.
  if (promptType == kPromptNone) active = 0;
  listOpen = 0;
  if (pendingSlot != -1) RunPendingSlot();
  // Pairs with the PauseAll in Open.
  if (TheSoundSystem) TheSoundSystem->ResumeAll();
}

void PauseMenu::RunPendingSlot() {
  char slot[16];
  if (pendingOperation == 0) {
    // Slots are counted from 0 here and from 1 in the file names: pendingSlot 0 is "slot1".
    std::snprintf(slot, sizeof slot, "slot%d", pendingSlot + 1);
    // selected is a position on the page, 0 to 5, while pendingSlot counts over all pages;
    // position 1 on the second page is index 7 and "slot8".
    const char* description = selected >= 0 && selected < kSlotsPerPage ? descriptions[selected] : "";
    StopPlayerAndFollower();
    // A save that failed claims nothing: the slot keeps its old game and thumbnail. The old
    // thumbnail goes before the new game comes, so until the capture the slot shows no picture.
    if (!TheGameState || !TheGameState->SaveGame(slot, description, "bmp")) return;
    // Drops whatever was still waiting, so that nothing comes between the save and its capture.
    ClearEvents();
    if (TheInterface) TheInterface->overlayHidden = 1;
    // The thumbnail is taken from the next shown frame, without the menu and the overlay.
    QueueEvent("wait", ".01");
    QueueEvent("capture");
    if (TheInterface) {
      TheInterface->messageTimer = kMessageSeconds;
      TheInterface->message = kMessageSave;
    }
    return;
  }
  std::uint16_t message = kMessageQuickLoad;
  if (pendingSlot == -2) {
    std::snprintf(slot, sizeof slot, "quick");
  } else {
    std::snprintf(slot, sizeof slot, "slot%d", pendingSlot + 1);
    message = kMessageLoad;
  }
  // Nothing has been queued or cleared up to here, so a failed load leaves the waiting events as
  // they were.
  if (!TheGameState || !TheGameState->LoadGame(slot)) {
    // The game goes on where it was, with the message why nothing was loaded.
    if (TheGameState && TheInterface) TheInterface->ShowLoadFailure(slot);
    return;
  }
  // Shown once the game is applied; until then it holds the input.
  if (TheInterface) {
    TheInterface->message = message;
    TheInterface->messageTimer = 0;
  }
  // Events left from the running game must not act ahead of the load.
  ClearEvents();
  QueueEvent("fade", "out");
  QueueEvent("load");
}

void PauseMenu::Update(float dt) {
  if (slidePhase != 0) {
    // The fraction is carried over: a frame of 0.016 s gives 11.2 pixels, of which 11 are moved
    // and 0.2 waits for the next frame. Without it short frames would slow the slide.
    slideRemainder += dt * kSlideSpeed;
    if (slideRemainder < 1.0f) return;
    // Whole pixels only; a huge frame ends the slide at once (kept in int so it cannot wrap).
    const float whole = slideRemainder >= 100000.0f ? 100000.0f : static_cast<float>(static_cast<int>(slideRemainder));
    slideRemainder -= whole;
    const int step = static_cast<int>(whole);
    // Sliding in runs from 454 down to 0, sliding out from 0 up to 454. A step of 14 at the start
    // of the slide-in gives 440; a result at or past either end finishes the slide.
    const int offset = slidePhase == 1 ? slideOffset - step : slideOffset + step;
    if (offset > 0 && offset < kSlideDistance) {
      // The range test above makes the narrowing harmless, since only 1 to 453 gets here.
      slideOffset = static_cast<std::int16_t>(offset);
      return;
    }
    // Runs while slidePhase is still 2; the offset and phase are reset after it.
    if (slidePhase == 2) FinishSlideOut();
    slideOffset = 0;
    slidePhase = 0;
    return;
  }

  if (TheInterface) {
    // Both the plain and the lit cursor are moved, so that swapping them on a hover change causes
    // no jump. During a slide they stand still, as this is not reached.
    for (Object2D* cursor : TheInterface->cursors) {
      if (!cursor) continue;
      cursor->position[0] = MouseX;
      cursor->position[1] = MouseY;
    }
  }
  // While a knob is held the level follows the mouse even when it leaves the bar, and the hover
  // stays as it was.
  if (optionsPageOpen && draggedSlider != -1) {
    SetSliderLevel(draggedSlider, SliderLevelAt(static_cast<int>(MouseX)));
    return;
  }
  // Time since the last click that was not a double one; OnMouseDown sets it back to 0.
  clickTimer += dt;

  const int x = static_cast<int>(MouseX);
  const int y = static_cast<int>(MouseY);
  const std::int16_t previous = hover;
  const bool anyPage = savePageOpen || loadPageOpen || optionsPageOpen;
  // The same number means different things per layer: 1 is the second list entry, a prompt's
  // second button or a slider's knob. The prompt is asked before the pages because it can stand
  // over them.
  if (listOpen && promptType == kPromptNone && !anyPage) {
    hover = static_cast<std::int16_t>(HitTestItem(x, y));
  } else if (promptType != kPromptNone) {
    hover = static_cast<std::int16_t>(HitTestPrompt(x, y));
  } else if (savePageOpen || loadPageOpen) {
    hover = HitTestSlotPage(x, y);
  } else if (optionsPageOpen) {
    hover = HitTestOptionsPage(x, y);
  }
  // Between a slider's knob and its bar is one place to the player.
  const bool sameSlider = optionsPageOpen && !savePageOpen && !loadPageOpen && promptType == kPromptNone &&
                          ((previous == 1 && hover == 2) || (previous == 2 && hover == 1) ||
                           (previous == 3 && hover == 4) || (previous == 4 && hover == 3));
  // Sounds on entering a place, not on leaving one for empty space.
  if (hover != previous && hover != -1 && !sameSlider) PlayMenuSound(kOverSound);

  if (savePageOpen || promptType == kPromptTextEntry) {
    caretTimer -= dt;
    if (caretTimer <= 0) {
      caretTimer = kCaretBlink;
      caretShown = !caretShown;
    }
  }
}

void PauseMenu::Draw() {
  if (!active) return;
  if (listOpen) {
    DrawMenuPicture(panel, kPanelX, kPanelY + slideOffset);
    DrawItems();
  }
  if (savePageOpen || loadPageOpen) {
    if (TheInterface) TheInterface->DrawShadeQuad(192, nullptr);
    DrawSlotPage();
  }
  if (promptType != kPromptNone) {
    if (promptBox) promptBox->Render();
    DrawPrompt();
  }
  if (optionsPageOpen) {
    if (TheInterface) TheInterface->DrawShadeQuad(224, nullptr);
    DrawOptionsPage();
  }
  // Drawn last, so the cursor lies over every layer.
  if (TheInterface) {
    Object2D* cursor = TheInterface->cursors[hover == -1 ? 0 : 1];
    if (cursor) cursor->Render();
  }
}

// The list block is centred vertically; items are centred and 25 pixels apart plus their height.
static int FirstItemTop(const PauseMenu& menu) {
  const int n = menu.itemCount;
  // The first item's height stands for all. Five items 20 high give 100 + 5 + 9 + 60 = 174, and
  // the first top is (600 - 174) / 2 = 213.
  const int blockHeight = n * menu.itemSizes[0].cy + n + 9 + 15 * (n - 1);
  return (600 - blockHeight) / 2;
}

void PauseMenu::DrawItems() {
  int top = FirstItemTop(*this);
  if (slidePhase != 0) top += slideOffset;
  // Any layer over the list dims it; its hover then holds the layer's own codes, not an item.
  const bool dimmed = promptType != kPromptNone || savePageOpen || loadPageOpen || optionsPageOpen;
  for (int i = 0; i < itemCount; ++i) {
    const std::uint32_t colour = dimmed ? kDimmedColour : (i == hover ? kHoverColour : kTextColour);
    DrawMenuText(kFontMenu, (800 - itemSizes[i].cx) / 2, top, colour, items[i]);
    top += itemSizes[i].cy + 25;
  }
}

// Walks the same positions as DrawItems, so the two must change together. The slide offset is left
// out because Update and OnMouseDown get here only when no slide runs.
int PauseMenu::HitTestItem(int x, int y) {
  int top = FirstItemTop(*this);
  for (int i = 0; i < itemCount; ++i) {
    if (InsideText(x, y, (800 - itemSizes[i].cx) / 2, top, itemSizes[i])) return i;
    top += itemSizes[i].cy + 25;
  }
  return -1;
}

void PauseMenu::ActivateItem(int index) {
  switch (index) {
    case 0:
      Close();
      break;
    case 1:
      OpenOptionsPage();
      break;
    case 2:
      OpenSavePage();
      break;
    case 3:
      OpenLoadPage();
      break;
    case 4:
      // Id 1 leads to the case in OnPromptAccepted that goes back to the "menus" location.
      ShowYesNoPrompt("quit", 1);
      break;
    default:
      break;
  }
}

void PauseMenu::ShowPrompt(const char* textKey, MenuPromptId id, std::int16_t type, const char* first,
                           const char* second) {
  // Lets a prompt appear without the pause list; ClosePrompt drops the flag again when no list is
  // open.
  active = 1;
  FetchMenuText(textKey, promptText);
  FetchMenuText(first, firstButtonText);
  MeasureMenuText(kFontPrompt, promptText, &textSizes[0]);
  MeasureMenuText(kFontPrompt, firstButtonText, &textSizes[1]);
  if (second) {
    FetchMenuText(second, secondButtonText);
    MeasureMenuText(kFontPrompt, secondButtonText, &textSizes[2]);
  }
  promptId = id;
  promptType = type;
  // A code left by the layer below would light a button: list entry 0 would show as the first
  // button.
  hover = -1;
}

void PauseMenu::ShowYesNoPrompt(const char* textKey, MenuPromptId id) {
  ShowPrompt(textKey, id, kPromptYesNo, "yes", "no");
}

void PauseMenu::ShowOkPrompt(const char* textKey, MenuPromptId id) { ShowPrompt(textKey, id, kPromptOk, "ok", nullptr); }

void PauseMenu::ShowTextEntryPrompt(const char* textKey, MenuPromptId id) {
  ShowPrompt(textKey, id, kPromptTextEntry, "ok", "cancel");
  caretShown = 1;
  caretTimer = kCaretBlink;
  editLine[0] = '\0';
  // The caret may still be there, because ClosePrompt keeps it while a save or load page is open.
  if (!caret) caret = LoadMenuPicture(kCaretFile);
}

PauseMenu::PromptLayout PauseMenu::LayOutPrompt() {
  const SIZE text = textSizes[0], first = textSizes[1], second = textSizes[2];
  // Both buttons get a column as wide as the wider text, and each is centred in its own. With
  // widths 20 and 60 in a text entry prompt, the first column is 320 to 380 and its text starts at
  // 340; the second starts at 420.
  const int widest = first.cx > second.cx ? first.cx : second.cx;
  PromptLayout l{};
  l.textX = (800 - text.cx) / 2;
  if (promptType == kPromptTextEntry) {
    l.textY = 280 - text.cy;
    l.editY = (600 - text.cy) / 2;
    l.buttonY = 320;
    l.firstX = 380 - widest + (widest - first.cx) / 2;
    l.secondX = 420 + (widest - second.cx) / 2;
  } else {
    l.textY = 290 - text.cy;
    l.buttonY = 310;
    l.firstX = promptType == kPromptOk ? (800 - first.cx) / 2 : 370 - widest + (widest - first.cx) / 2;
    l.secondX = 430 + (widest - second.cx) / 2;
  }
  return l;
}

void PauseMenu::DrawPrompt() {
  const PromptLayout l = LayOutPrompt();
  DrawMenuText(kFontPrompt, l.textX, l.textY, kTextColour, promptText);
  if (promptType == kPromptTextEntry) {
    SIZE edit{};
    // Measured at each draw, because the typed line is centred anew as it grows.
    MeasureMenuText(kFontPrompt, editLine, &edit);
    const int editX = (800 - edit.cx) / 2;
    DrawMenuText(kFontPrompt, editX, l.editY, kTextColour, editLine);
    // The caret follows the text, or is centred on x 400 while the line is empty.
    if (caret && caretShown) DrawMenuPicture(caret, editLine[0] ? editX + edit.cx : 400 - caret->width / 2, l.editY);
  }
  DrawMenuText(kFontPrompt, l.firstX, l.buttonY, hover == 0 ? kHoverColour : kTextColour, firstButtonText);
  if (promptType != kPromptOk) {
    DrawMenuText(kFontPrompt, l.secondX, l.buttonY, hover == 1 ? kHoverColour : kTextColour, secondButtonText);
  }
}

int PauseMenu::HitTestPrompt(int x, int y) {
  const PromptLayout l = LayOutPrompt();
  if (InsideText(x, y, l.firstX, l.buttonY, textSizes[1])) return 0;
  if (promptType != kPromptOk && InsideText(x, y, l.secondX, l.buttonY, textSizes[2])) return 1;
  return -1;
}

void PauseMenu::ClosePrompt() {
  // With a page open the prompt returns to that page, so both the caret and the active flag stay.
  if (!savePageOpen && !loadPageOpen) {
    if (!listOpen) active = 0;
    if (promptType == kPromptTextEntry) {
      delete caret;
      caret = nullptr;
    }
  }
  promptType = kPromptNone;
  hover = -1;
}

void PauseMenu::OnPromptAccepted() {
  switch (promptId) {
    case 0:
      ClearEvents();
      QueueEvent("fade", "out");
      QueueEvent("quit");
      break;
    case 1:
      // The list is still open, so ClosePrompt below keeps the menu active and the slide-out can
      // finish.
      Close();
      if (TheGameState) TheGameState->Reset();
      if (TheInterface) TheInterface->locationShown = 0;
      ClearEvents();
      QueueEvent("fade", "out");
      QueueEvent("location", "menus");
      QueueEvent("fade", "in");
      break;
    case 2:
      // The 1 tells the page that the question has been answered, so the click is carried out
      // instead of asking again.
      OnSlotPageClick(kSlotHitOk, 1);
      break;
    case 5:
      OnSlotPageClick(kSlotHitDelete, 1);
      break;
    case 3:
      // The comparison must ignore case: TypeKey stores capitals, while the words are written in
      // small letters.
      if (::strcasecmp(editLine, kFirstCodeWord) == 0) {
        ShowOkPrompt("password", 4);
      } else if (::strcasecmp(editLine, kSecondCodeWord) == 0) {
        ShowOkPrompt("password", 6);
      } else {
        // A wrong word only replaces the question and empties the line, so the player can type
        // again.
        FetchMenuText("invalid", promptText);
        MeasureMenuText(kFontPrompt, promptText, &textSizes[0]);
        editLine[0] = '\0';
      }
      return;  // the code prompt stays, or is replaced by its answer
    case 4:
      QueueEvent("tag", "qcipnloipo");
      QueueEvent("update");
      break;
    case 6:
      QueueEvent("tag", kSecondCodeWord);
      QueueEvent("update");
      break;
    case 7:
      if (TheEventQueue) {
        TheEventQueue->QueueEvents("reset", nullptr, 0);
        TheEventQueue->QueueEvents("script chap1start", nullptr, 0);
      }
      break;
    default:
      break;
  }
  ClosePrompt();
}

void PauseMenu::OnMouseDown(std::uint32_t, std::uint32_t point) {
  if (slidePhase != 0) return;
  // The casts to 16 bits keep the sign, so a low half of 0xFFFF is -1 and not 65535.
  const std::int16_t x = static_cast<std::int16_t>(point & 0xFFFF);
  const std::int16_t y = static_cast<std::int16_t>(point >> 16);
  // Needs the very same pixel within 0.25 s. A double click does not restart the timer, so a third
  // click still inside that time counts as double too.
  if (x == lastClickX && y == lastClickY && clickTimer < kDoubleClickSeconds) {
    doubleClick = 1;
  } else {
    lastClickX = x;
    lastClickY = y;
    clickTimer = 0;
    doubleClick = 0;
  }
  // The click's own point is tested, not hover, which dates from the last Update. A layer that is
  // hit nowhere swallows the click, so it cannot reach the one below.
  if (promptType != kPromptNone) {
    const int code = HitTestPrompt(x, y);
    if (code == -1) return;
    PlayMenuSound(kClickSound);
    if (code == 0) {
      OnPromptAccepted();
    } else {
      ClosePrompt();
    }
    return;
  }
  if (savePageOpen || loadPageOpen) {
    const std::int16_t code = HitTestSlotPage(x, y);
    if (code == -1) return;
    PlayMenuSound(kClickSound);
    OnSlotPageClick(code, 0);
    return;
  }
  if (optionsPageOpen) {
    const std::int16_t code = HitTestOptionsPage(x, y);
    if (code == -1) return;
    PlayMenuSound(kClickSound);
    OnOptionsClick(code);
    return;
  }
  if (listOpen) {
    const int index = HitTestItem(x, y);
    if (index == -1) return;
    PlayMenuSound(kClickSound);
    ActivateItem(index);
  }
}

void PauseMenu::OnMouseUp(std::uint32_t, std::uint32_t) {
  if (draggedSlider == -1) return;
  // Needs the slider's index, so it comes before the release below.
  PlayTestSound(draggedSlider);
  draggedSlider = -1;
}

void PauseMenu::TypeKey(std::uint32_t key, char* text, int limit) {
  std::size_t length = std::strlen(text);
  if (key == kKeyDelete || key == kKeyBackspace) {
    // On an empty text nothing is removed; the index would otherwise lie before the buffer.
    if (length) text[length - 1] = '\0';
    return;
  }
  if (length >= kTypedMax) return;
  char c;
  // Windows key codes for letters and digits equal the ASCII capitals and digits, so they are
  // stored directly. Shift plays no part, and other keys are ignored.
  if (key >= 'A' && key <= 'Z') {
    c = static_cast<char>(key);
  } else if (key >= '0' && key <= '9') {
    c = static_cast<char>(key);
  } else if (key == kKeySpace) {
    c = ' ';
  } else {
    return;
  }
  text[length] = c;
  text[length + 1] = '\0';
  SIZE size{};
  MeasureMenuText(kFontPrompt, text, &size);
  // The width is known only with the letter in place, so it is added first and taken back if the
  // text has become too wide.
  if (size.cx > limit) text[length] = '\0';
}

// Each rule sees what the rules before it left.
void PauseMenu::OnKeyDown(std::uint32_t key, std::uint32_t keyData) {
  // A held key acts once: its repeats carry bit 30 and are dropped, for typing and Backspace as
  // well.
  if ((keyData & kKeyRepeated) || slidePhase != 0) return;
  if (key == kKeyEscapeCode) {
    if (promptType != kPromptNone) {
      ClosePrompt();
    } else if (savePageOpen || loadPageOpen) {
      OnSlotPageClick(kSlotHitCancel, 0);
    } else if (optionsPageOpen) {
      CloseOptionsPage();
    } else if (listOpen) {
      Close();
    }
  }
  if (key == kKeyEnter) {
    if (promptType != kPromptNone) {
      PlayMenuSound(kClickSound);
      // Enter takes the first button wherever the mouse is.
      OnPromptAccepted();
    } else if (savePageOpen || loadPageOpen) {
      PlayMenuSound(kClickSound);
      OnSlotPageClick(kSlotHitOk, 0);
    } else if (!optionsPageOpen && listOpen && hover != -1) {
      PlayMenuSound(kClickSound);
      ActivateItem(hover);
    }
  }
  // Must stay ahead of the shortcuts below: the S that opens the save page would otherwise also be
  // typed into the selected description.
  if (savePageOpen && promptType == kPromptNone) {
    if (selected >= 0 && selected < kSlotsPerPage) TypeKey(key, descriptions[selected], kDescriptionLimit);
  } else if (promptType == kPromptTextEntry) {
    TypeKey(key, editLine, kPromptTextLimit);
  }
  // No shortcut works under a page or prompt, where the same letters are text.
  if (listOpen && promptType == kPromptNone && !savePageOpen && !loadPageOpen && !optionsPageOpen) {
    if (key == 'S') {
      OpenSavePage();
    } else if (key == 'L') {
      OpenLoadPage();
    } else if (key == 'P') {
      Close();
    }
  }
  if (key == kKeyF3Code && (savePageOpen || loadPageOpen) && promptType == kPromptNone &&
      GameState::QuickSaveExists()) {
    pendingSlot = -2;
    ConfirmSlotPage();
  }
}

// Stays true through the slide-out, since active falls only at its end, and is false when there is
// no menu.
bool PauseMenuActive() { return ThePauseMenu && ThePauseMenu->active; }
