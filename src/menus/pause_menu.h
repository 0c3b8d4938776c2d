// The menu overlay: the pause list on its slide-in panel, the prompts (yes/no, ok, text entry),
// the save and load pages, the options page and the capture of save-slot thumbnails. While
// active it owns the frame and the input.
#pragma once

#include <cstdint>

#include "host/win32/types.h"

class Object2D;

// What accepting a prompt does (see PauseMenu::OnPromptAccepted).
using MenuPromptId = std::int16_t;

enum MenuPromptType : std::int16_t {
  kPromptNone = 0,
  kPromptYesNo = 1,
  kPromptTextEntry = 2,
  kPromptOk = 3,
};

enum OptionKind : std::int16_t { kOptionSlider = 0, kOptionOnOff = 1, kOptionLowHigh = 2 };

constexpr int kMenuItemMax = 10;
constexpr int kMenuItemSize = 64;
constexpr int kMenuTextSize = 256;
constexpr int kEditLineSize = 32;
// Panel displacement below its rest position when fully out, and the slide speed in pixels a second.
constexpr std::int16_t kSlideDistance = 454;
constexpr float kSlideSpeed = 700.0f;
constexpr float kCaretBlink = 0.33f;
constexpr float kDoubleClickSeconds = 0.25f;
constexpr int kSlotsPerPage = 6;
constexpr int kDescriptionSize = 32;

// Hit codes of the save and load pages; the slot at page position p is kSlotHitFirst + p.
enum SlotPageHit : std::int16_t {
  kSlotHitOk = 0,
  kSlotHitCancel = 1,
  kSlotHitFirst = 2,
  kSlotHitPrevious = 8,
  kSlotHitNext = 9,
  kSlotHitDelete = 10,
};

class PauseMenu {
 public:
  // Stores itself in ThePauseMenu; loads the panel, the prompt box and the list labels.
  PauseMenu();
  virtual ~PauseMenu();
  PauseMenu(const PauseMenu&) = delete;
  PauseMenu& operator=(const PauseMenu&) = delete;

  virtual void Update(float dt);
  // Draws nothing while inactive.
  virtual void Draw();

  // Input while active. point packs x in its low and y in its high 16 bits, both signed;
  // bit 30 of keyData is set for a key that was already down.
  virtual void OnMouseDown(std::uint32_t flags, std::uint32_t point);
  virtual void OnMouseUp(std::uint32_t flags, std::uint32_t point);
  virtual void OnKeyDown(std::uint32_t virtualKey, std::uint32_t keyData);

  // Opens the pause list (stops the characters, autosaves, pauses the sounds) and slides it in.
  void Open();
  // Starts the slide-out of the pause list.
  void Close();

  void ShowYesNoPrompt(const char* textKey, MenuPromptId id);
  void ShowOkPrompt(const char* textKey, MenuPromptId id);
  void ShowTextEntryPrompt(const char* textKey, MenuPromptId id);
  // The second and the first button of a prompt.
  void ClosePrompt();
  void OnPromptAccepted();

  // Writes the screen, shrunk to 200 x 150, as the pending slot's thumbnail "saved\slot%d.bmp".
  void CaptureSlotThumbnail();

  // The save and load pages: saved-game slots six to a page, numbered from 1 and counted up to
  // the first missing one, after the count has closed a gap that an interrupted deletion left. The
  // save page selects the first free slot, the load page the last saved one.
  void OpenSavePage();
  void OpenLoadPage();
  // (Re)loads the pictures and descriptions of the current page's six slots.
  void BuildSlotPage();
  void DrawSlotPage();
  // A SlotPageHit, or -1 for nothing.
  std::int16_t HitTestSlotPage(int x, int y);
  // confirmed: the overwrite or delete prompt has been accepted already.
  void OnSlotPageClick(std::int16_t code, int confirmed);
  // Closes the page and saves or loads the pending slot (at the end of the list's slide-out
  // when the list is open).
  void ConfirmSlotPage();
  // Deletes the pending slot's game and thumbnail and moves the later slots down by one number.
  void DeleteSlot();

  // The options page: two volume sliders and the captions and graphics switches.
  void OpenOptionsPage();
  void DrawOptionsPage();
  // 0 the done button; for option k, 2k + 1 its knob or value-0 choice, 2k + 2 its bar or value-1
  // choice; -1 nothing.
  std::int16_t HitTestOptionsPage(int x, int y);
  void OnOptionsClick(std::int16_t code);
  // The slider level 0..10 for a mouse x.
  int SliderLevelAt(int x);
  void SetSliderLevel(int option, int level);
  void PlayTestSound(int option);
  // Applies and stores the settings.
  void CloseOptionsPage();

  void DrawItems();
  // The index of the list item under the point, or -1.
  int HitTestItem(int x, int y);
  void ActivateItem(int index);
  void DrawPrompt();
  // 0 first button, 1 second button, -1 none.
  int HitTestPrompt(int x, int y);

  std::int32_t active = 0;
  char items[kMenuItemMax][kMenuItemSize] = {};
  SIZE itemSizes[kMenuItemMax] = {};
  std::int16_t itemCount = 0;
  std::int16_t hover = -1;
  std::int32_t listOpen = 0;
  MenuPromptId promptId = 0;
  std::int16_t promptType = kPromptNone;
  char promptText[kMenuTextSize] = {};
  char firstButtonText[kMenuTextSize] = {};
  char secondButtonText[kMenuTextSize] = {};
  // 0 prompt text, 1 and 2 its buttons (prompt font); 3 page title, 4 to 6 page buttons (menu font).
  SIZE textSizes[7] = {};
  std::int16_t slidePhase = 0;  // 0 idle, 1 sliding in, 2 sliding out
  float slideRemainder = 0;
  std::int16_t slideOffset = 0;
  std::int32_t savePageOpen = 0;
  std::int32_t loadPageOpen = 0;
  std::int16_t selected = -1;
  std::int16_t pendingSlot = -1;  // 0-based slot, -1 none, -2 the quick save
  std::int16_t pendingOperation = 0;  // 0 save, 1 load
  std::int16_t slotCount = 0;  // save page: the first free slot's index; load page: the last saved one's
  std::int16_t pageStart = 0;  // index of the page's first slot, a multiple of 6
  char descriptions[kSlotsPerPage][kDescriptionSize] = {};
  Object2D* thumbnails[kSlotsPerPage] = {};  // owned
  Object2D* rope = nullptr;                   // owned
  Object2D* ropeLit = nullptr;                // owned
  Object2D* arrows[4] = {};  // owned: left, left lit, right, right lit
  RECT previousPageArea = {};
  RECT nextPageArea = {};
  Object2D* panel = nullptr;      // owned
  Object2D* promptBox = nullptr;  // owned
  Object2D* caret = nullptr;      // owned
  std::int32_t caretShown = 0;
  float caretTimer = kCaretBlink;
  char pageTitle[kMenuTextSize] = {};
  char pageFirstButton[kMenuTextSize] = {};
  char pageSecondButton[kMenuTextSize] = {};
  char pageThirdButton[kMenuTextSize] = {};
  std::int16_t optionKinds[4] = {};  // kOptionSlider, kOptionOnOff, kOptionLowHigh
  char optionLabels[4][64] = {};
  char optionValueTexts[4][2][32] = {};  // the texts of value 0 and value 1
  SIZE optionLabelSizes[4] = {};
  std::int32_t optionValues[4] = {};  // music 0..10, sound 0..10, captions 0/1, graphics 0/1
  Object2D* optionPictures[3] = {};  // owned: choice box, slider bar, slider knob
  std::int32_t optionsPageOpen = 0;
  std::int16_t draggedSlider = -1;
  char editLine[kEditLineSize] = {};
  std::int16_t lastClickX = -1;
  std::int16_t lastClickY = -1;
  float clickTimer = 0;
  std::int32_t doubleClick = 0;

 private:
  void ShowPrompt(const char* textKey, MenuPromptId id, std::int16_t type, const char* first, const char* second);
  void FinishSlideOut();
  // Saves or loads the pending slot now; a save is followed by the thumbnail capture.
  void RunPendingSlot();
  void OpenSlotPage(const char* title);
  // Whether the slot index holds a saved game on the open page.
  bool HoldsGame(int index) const;
  void DeleteSlotPictures();
  // The drawn positions of the page's ok, cancel and delete buttons.
  struct SlotButtons {
    int y, okX, cancelX, deleteX;
  };
  SlotButtons LayOutSlotButtons() const;
  void TypeKey(std::uint32_t key, char* text, int limit);
  // The positions of the prompt's texts as drawn.
  struct PromptLayout {
    int textX, textY, editY, buttonY, firstX, secondX;
  };
  PromptLayout LayOutPrompt();
  void DeleteOptionPictures();
  // The y of each options row.
  void OptionRows(int* rows);
};

extern PauseMenu* ThePauseMenu;

// The menu exists and owns the frame.
bool PauseMenuActive();
