/*
 * Sets up the overlay's fonts, texts and cursors, and holds the state that the frame update and
 * the input handlers share. The texts must be loaded before the fonts, because the caption font
 * takes its flags from one of them. StartFade and SetLetterbox only set the starting state; Update
 * then advances it frame by frame, and CanInteract reads it to block input meanwhile. The dialogue
 * methods serve the current scene's dialogue first, then the hosted ones, which this object owns.
 */
#include "ui/interface.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <strings.h>

#include "app/device.h"
#include "dialogue/dialogue.h"
#include "host/gdi/gdi.h"
#include "host/win32/window.h"
#include "objects2d/object2d.h"
#include "objects2d/texture_font.h"
#include "platform/copy_text.h"
#include "platform/text_file.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"

Interface* TheInterface = nullptr;

namespace {

constexpr const char* kCursorFiles[2] = {"elements\\interface\\cursors\\cursor01.tga",
                                         "elements\\interface\\cursors\\cursor02.tga"};

// The next piece of `text` between any of `delimiters`, as strtok splits it, without its shared
// state; null when none is left.
char* NextPiece(char** text, const char* delimiters) {
  // Leading delimiters are skipped, so empty pieces never come back: "a==b" splits into "a" and
  // "b".
  char* start = *text + std::strspn(*text, delimiters);
  if (!*start) {
    *text = start;
    return nullptr;
  }
  char* end = start + std::strcspn(start, delimiters);
  // Steps past the delimiter only when there is one. At the end of the line `*text` stays on the
  // terminator, and the next call returns null.
  if (*end) *end++ = '\0';
  *text = end;
  return start;
}

// Null when either device step fails. The slot in `fonts` then stays null, which the drawing,
// measuring and reset methods check.
TextureFont* MakeFont(const char* face, std::uint32_t points, std::uint32_t flags) {
  TextureFont* font = new TextureFont(face, points, flags);
  if (FAILED(font->InitDeviceObjects(TheDevice)) || FAILED(font->RestoreDeviceObjects())) {
    delete font;
    return nullptr;
  }
  return font;
}

}  // namespace

Interface::Interface() {
  TheInterface = this;
  LoadTexts();
  AddFontResourceA("fonts\\CyrillicHover.ttf");
  // Starts empty because GetText leaves it alone when the key is absent; atoi then gives 0, the
  // same flags as the Arial fonts.
  char bold[256] = "";
  GetText("bold", bold);
  fonts[kFontCaption] = MakeFont("CyrillicHover", 16, static_cast<std::uint32_t>(std::atoi(bold)));
  for (int i = kFontLoading; i < kFontCount; ++i) fonts[i] = MakeFont("Arial", 14, 0);
  CreateCursors();
}

Interface::~Interface() {
  ClearDialogues();
  for (TextureFont*& font : fonts) {
    delete font;
    font = nullptr;
  }
  for (Object2D*& cursor : cursors) {
    delete cursor;
    cursor = nullptr;
  }
  // An Interface made later may have taken the global over, and its pointer must stay.
  if (TheInterface == this) TheInterface = nullptr;
}

void Interface::LoadTexts() {
  char path[kMaxPathText + 1] = "elements\\text\\interface.txt";
  TextFile* file = OpenTextFile(path);
  if (!file) return;
  char line[512];
  // Reading stops at the first line under five characters, so entries after it are not loaded.
  while (ReadTextLine(line, sizeof line, file) && std::strlen(line) >= 5) {
    char* rest = line;
    const char* key = NextPiece(&rest, "=\r\n");
    const char* value = NextPiece(&rest, "=\r\n");
    InterfaceText& text = texts.emplace_back();
    CopyText(text.key, key);
    CopyText(text.value, value);
  }
  CloseTextFile(file);
}

void Interface::CreateCursors() {
  // The game draws its own cursor.
  SetCursor(nullptr);
  for (int i = 0; i < 2; ++i) {
    Object2D* cursor = new Object2D;
    cursor->SetName(kCursorFiles[i]);
    cursor->visible = 1;
    cursor->active = 1;
    cursor->alphaBlend = 1;
    cursors[i] = cursor;
  }
}

void Interface::InvalidateFonts() {
  for (TextureFont* font : fonts)
    if (font) font->InvalidateDeviceObjects();
}

void Interface::RestoreFonts() {
  for (TextureFont* font : fonts)
    if (font) font->RestoreDeviceObjects();
}

void Interface::DrawText(std::int16_t font, float x, float y, std::uint32_t colour, const char* text,
                         std::int32_t style) {
  if (font < 0 || font >= kFontCount || !fonts[font] || !text) return;
  TextureFont* f = fonts[font];
  constexpr std::uint32_t kBlack = 0xFF000000;
  // The black copies go first so that the coloured text lands on top. An outline at (100, 50) is
  // drawn at (99, 49), (101, 51), (99, 51) and (101, 49).
  if (style == kTextShadow) {
    f->DrawText(x - 1, y + 1, kBlack, text);
  } else if (style == kTextOutline) {
    f->DrawText(x - 1, y - 1, kBlack, text);
    f->DrawText(x + 1, y + 1, kBlack, text);
    f->DrawText(x - 1, y + 1, kBlack, text);
    f->DrawText(x + 1, y - 1, kBlack, text);
  }
  f->DrawText(x, y, colour, text);
}

void Interface::MeasureText(std::int16_t font, const char* text, SIZE* out) {
  out->cx = 0;
  out->cy = 0;
  if (font < 0 || font >= kFontCount || !fonts[font] || !text) return;
  // A failed measurement may have written part of the size, so it is zeroed again; callers centre
  // text by it without checking.
  if (FAILED(fonts[font]->GetTextExtent(text, out))) {
    out->cx = 0;
    out->cy = 0;
  }
}

void Interface::GetText(const char* key, char* out) {
  for (const InterfaceText& text : texts) {
    if (strcasecmp(text.key, key) == 0) {
      CopyText(std::span<char>(out, sizeof text.value), text.value);
      return;
    }
  }
}

void Interface::SetLoadingPercent(std::int16_t percent) { loadingPercent = percent; }

// `step` is a positive amount in both directions; the sign is applied here. With step 15 either
// fade needs 17 steps to cover 255. `interval` must be above zero, because FadeTick does nothing
// while the timer is at zero.
void Interface::StartFade(std::int16_t mode, std::int16_t step, float interval) {
  fadeMode = mode;
  if (mode == kFadeToBlack) {
    fadeAlpha = 0;
    fadeStep = step;
  } else {
    fadeAlpha = 255;
    fadeStep = static_cast<std::int16_t>(-step);
  }
  fadeTimer = fadeInterval = interval;
}

void Interface::SetLetterbox(std::int16_t mode, EventQueue* queue) {
  letterboxMode = mode;
  // Only a slide in restarts from zero. A slide out keeps the current height, so it continues from
  // wherever the bars stand.
  if (mode == kLetterboxSlidingIn) letterboxHeight = 0;
  if (mode == kLetterboxOn) letterboxHeight = kLetterboxHeight;
  letterboxQueue = queue;
}

int Interface::CanInteract() {
  // A finished fade to black keeps its mode, so the player stays blocked until a fade from black
  // has ended.
  if (fadeMode != kFadeNone) return 0;
  if (loadingPercent != -1) return 0;
  if (TheEventQueue && TheEventQueue->inputLocked) return 0;
  if (AnyDialogueBusy() && !IsMinigameActive()) return 0;
  // Checked apart from the timer, since a pending quick load has a message with no time left.
  if (message != kMessageNone) return 0;
  if (messageTimer > 0) return 0;
  return letterboxMode == kLetterboxOff ? 1 : 0;
}

namespace {

Dialogue* SceneDialogue() { return TheCurrentScene ? TheCurrentScene->dialogue : nullptr; }

}  // namespace

// Looser than CanInteract: a fade, a message or locked input leaves the cursor visible.
int Interface::IsCursorVisible() {
  if (loadingPercent != -1 || !TheCurrentScene) return 0;
  if (TheEventQueue && TheEventQueue->movie) return 0;
  if (letterboxMode != kLetterboxOff) return 0;
  // Hidden while the scene's choice box is steered by the wheel.
  if (Dialogue* d = SceneDialogue(); d && d->active && d->WheelHasHighlight()) return 0;
  return 1;
}

// The list keeps ownership, so the returned pointer is good only until ClearDialogues. A failed
// load stores nothing, and the next call with that name tries again.
Dialogue* Interface::GetOrLoadDialogue(const char* name) {
  if (!name) return nullptr;
  for (Dialogue* d : hostedDialogues)
    if (strcasecmp(d->name, name) == 0) return d;
  Dialogue* d = new Dialogue;
  if (!d->Load(name)) {
    delete d;
    return nullptr;
  }
  d->hosted = 1;
  hostedDialogues.push_back(d);
  return d;
}

void Interface::ClearDialogues() {
  std::vector<Dialogue*> dropped;
  // Emptied before the deletions, so that code reached from DeleteDialogue finds no list entry
  // that is already deleted.
  dropped.swap(hostedDialogues);
  for (Dialogue* d : dropped) DeleteDialogue(d);
}

void Interface::UpdateDialogues(float dt) {
  if (Dialogue* d = SceneDialogue()) d->Update(dt);
  // Indexed with the size read anew each time: should an update load another dialogue, push_back
  // could move the vector and break a range loop.
  for (std::size_t i = 0; i < hostedDialogues.size(); ++i) hostedDialogues[i]->Update(dt);
}

void Interface::DrawDialogues() {
  if (Dialogue* d = SceneDialogue(); d && d->active) d->Draw();
  for (Dialogue* d : hostedDialogues)
    if (d->active) d->Draw();
}

int Interface::AnyDialogueBusy() {
  if (Dialogue* d = SceneDialogue(); d && d->IsBusy()) return 1;
  for (Dialogue* d : hostedDialogues)
    if (d->IsBusy()) return 1;
  return 0;
}

// Only the first active dialogue gets the click. The result tells OnLeftButtonDown that the click
// was taken, though during a minigame it carries on regardless.
int Interface::DialogueClick(std::int16_t x, std::int16_t y, std::int32_t skip) {
  if (Dialogue* d = SceneDialogue(); d && d->active) {
    d->OnClick(x, y, skip);
    return 1;
  }
  for (Dialogue* d : hostedDialogues) {
    if (d->active) {
      d->OnClick(x, y, skip);
      return 1;
    }
  }
  return 0;
}
