// The 2D overlay over the current scene: fonts, interface texts, the cursor, hover captions, save
// and load messages, the loading percentage, screen fades and letterbox bars. Also the receiver
// of the game-screen input and the one test of whether the player may act now (CanInteract).
#pragma once

#include <cstdint>
#include <vector>

#include "host/win32/types.h"
#include "platform/link.h"

class TextureFont;
class Object2D;
class SceneObject;
class EventQueue;
class Dialogue;

// Index into Interface::fonts.
enum InterfaceFont : std::int16_t {
  kFontCaption = 0,  // hover captions, messages, conversation captions and options
  kFontLoading = 1,
  kFontMenu = 2,
  kFontPrompt = 3,
  kFontCount = 4,
};

// Interface::message: what the message line says (by its text key).
enum InterfaceMessage : std::uint16_t {
  kMessageNone = 0,
  kMessageQuickSave = 1,  // "quicksave"
  kMessageQuickLoad = 2,  // "quickload"
  kMessageSave = 3,       // "save"
  kMessageLoad = 4,       // "load"
  kMessageLoadFailed = 5,  // "loadfailed": a saved game that exists could not be loaded
};

// Interface::DrawText styles.
constexpr std::int32_t kTextOutline = 1;
constexpr std::int32_t kTextShadow = 2;

// Interface::fadeMode.
constexpr std::int16_t kFadeNone = 0;
constexpr std::int16_t kFadeToBlack = 1;
constexpr std::int16_t kFadeFromBlack = 2;

// Interface::letterboxMode.
constexpr std::int16_t kLetterboxOff = 0;
constexpr std::int16_t kLetterboxOn = 1;
constexpr std::int16_t kLetterboxSlidingIn = 2;
constexpr std::int16_t kLetterboxSlidingOut = 3;
constexpr float kLetterboxHeight = 70.0f;

// The colour of hover captions and messages.
constexpr std::uint32_t kCaptionColour = 0xFF78B4FF;
// Seconds a save message shows.
constexpr float kMessageSeconds = 2.5f;

// Virtual-key codes of the hot keys.
constexpr std::uint32_t kKeyEscape = 27;
constexpr std::uint32_t kKeyF1 = 112;
constexpr std::uint32_t kKeyF2 = 113;
constexpr std::uint32_t kKeyF3 = 114;
constexpr std::uint32_t kKeyF12 = 123;

// Mouse-message key-state bits.
constexpr std::uint32_t kMouseLeftButton = 0x0001;
constexpr std::uint32_t kMouseRightButton = 0x0002;
constexpr std::uint32_t kMouseControl = 0x0008;

struct InterfaceText {
  char key[32] = "";
  char value[256] = "";
};

class Interface {
 public:
  // Stores itself in TheInterface; reads the texts, registers the caption font file, makes the
  // fonts on TheDevice (a font that cannot be made is left out) and the two cursors.
  Interface();
  virtual ~Interface();
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // The frame's overlay work and its drawing (virtual for the loop's routing tests).
  virtual void Update(float dt);
  virtual void Draw();
  // Before and after a device reset: every font drops and rebuilds its device objects.
  virtual void InvalidateFonts();
  virtual void RestoreFonts();

  // Text in one of the fonts at (x, y), outlined or shadowed in black first (kTextOutline,
  // kTextShadow); a font that does not exist draws nothing.
  void DrawText(std::int16_t font, float x, float y, std::uint32_t colour, const char* text, std::int32_t style);
  // The text's size in the font; 0 x 0 for a font that does not exist.
  void MeasureText(std::int16_t font, const char* text, SIZE* out);
  // The value of the first text whose key equals `key` ignoring case, into `out` (256 bytes);
  // `out` is left as it was when there is none.
  void GetText(const char* key, char* out);

  // -1 hides the loading text.
  void SetLoadingPercent(std::int16_t percent);
  // kFadeToBlack or kFadeFromBlack; `step` alpha every `interval` seconds. TheEventQueue is told
  // "fade" when it ends; a fade to black stays black.
  void StartFade(std::int16_t mode, std::int16_t step, float interval);
  // Letterbox mode; the slides tell `queue` "letterbox" when they end.
  void SetLetterbox(std::int16_t mode, EventQueue* queue);
  // A black quad of that alpha over the whole screen (no rect) or over a screen rectangle.
  void DrawShadeQuad(std::int16_t alpha, const RECT* rect);

  // Whether the player may act now: no fade, no load, no input lock, no conversation running,
  // no message showing or pending, no letterbox.
  int CanInteract();
  int IsCursorVisible();

  // Conversations not owned by a scene, loaded by name for the verb "talk".
  Dialogue* GetOrLoadDialogue(const char* name);
  void ClearDialogues();
  void UpdateDialogues(float dt);
  void DrawDialogues();
  int AnyDialogueBusy();
  int DialogueClick(std::int16_t x, std::int16_t y, std::int32_t skip);

  // Game-screen input, routed here by the window procedure; x and y are client pixels.
  virtual void OnLeftButtonDown(std::uint32_t keyFlags, std::int16_t x, std::int16_t y);
  virtual void OnLeftButtonUp(std::int16_t x, std::int16_t y);
  virtual void OnRightButtonDown(std::uint32_t keyFlags);
  virtual void OnRightButtonUp();
  virtual void OnMiddleButtonDown();
  // One call per wheel notch.
  virtual void OnWheelUp();
  virtual void OnWheelDown();
  virtual void OnKeyDown(std::uint32_t virtualKey, std::uint32_t keyData);
  virtual void OnKeyUp(std::uint32_t virtualKey);

  void CloseInventory();
  void QuickSave();
  void QuickLoad();
  // After a refused load of the slot: when its file exists (it is damaged or of a location that
  // cannot be loaded), the message that says so, shown as long as the saved message; a missing
  // one says nothing.
  void ShowLoadFailure(const char* slot);
  // The player's reply when an item cannot be used ("use") or combined: the item's own refusal
  // events, else a generic line; queued on TheEventQueue, which is then locked.
  void PlayRefusal(const char* verb, SceneObject* item);
  int IsMinigameActive();
  int IsCharacterOffWalkArea();

  // The caption while an item is dragged; whether there is one.
  int BuildUseCaption(char* out);

  TextureFont* fonts[kFontCount] = {};
  std::int16_t loadingPercent = -1;
  std::int32_t locationShown = 1;
  std::int32_t overlayHidden = 0;
  std::int32_t hintKeyHeld = 0;
  std::int16_t fadeMode = kFadeNone;
  std::int16_t fadeAlpha = 0;
  std::int16_t fadeStep = 0;
  float fadeInterval = 0;
  float fadeTimer = 0;
  SceneObject* objectUnderCursor = nullptr;
  SceneObject* lastClicked = nullptr;
  SceneObject* itemInUse = nullptr;
  Object2D* cursors[2] = {};  // normal, over something
  float messageTimer = 0;
  std::uint16_t message = kMessageNone;
  std::vector<InterfaceText> texts;
  std::int16_t letterboxMode = kLetterboxOff;
  float letterboxHeight = 0;
  Link<EventQueue> letterboxQueue;
  std::vector<Dialogue*> hostedDialogues;  // owned

 private:
  void LoadTexts();
  void CreateCursors();
  void FadeTick(float dt);
  void LetterboxSlide(float dt);
  void DrawLoadingText();
  // The hover caption; whether the pointing cursor is to be drawn.
  bool DrawHoverCaption();
  void DrawMessage();
  void DrawCentredCaption(const char* text);
  void WalkToFloor(std::int16_t x, std::int16_t y);
  void ClickObject(SceneObject* object, std::uint32_t keyFlags);
};

extern Interface* TheInterface;
