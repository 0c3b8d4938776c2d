// The overlay's frame: timers, fades and letterbox slides, the object under the cursor, and the
// drawing in its fixed order.
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "app/device.h"
#include "app/window.h"
#include "host/d3dx8/d3dx8_math.h"
#include "menus/pause_menu.h"
#include "models/item_object.h"
#include "objects2d/object2d.h"
#include "platform/copy_text.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "script/event_queue.h"
#include "ui/interface.h"
#include "ui/inventory.h"

namespace {

constexpr float kLetterboxSpeed = 250.0f;  // pixels a second
constexpr float kLoadingTextY = 525.0f;
// Captions are placed by their lower edge, so a text 20 pixels high is drawn from y 575 and a
// taller one grows upwards.
constexpr float kCaptionBottom = 595.0f;

// The layout must match D3DFVF_XYZ | D3DFVF_DIFFUSE, which DrawShadeQuad sets: three floats, then
// the 32-bit colour, with no other field between or before them.
struct ShadeVertex {
  float x, y, z;
  std::uint32_t colour;
};

}  // namespace

void Interface::Update(float dt) {
  if (messageTimer > 0) {
    messageTimer -= dt;
    if (messageTimer <= 0) {
      messageTimer = 0;
      message = kMessageNone;
    }
  }
  for (Object2D* cursor : cursors) {
    if (!cursor) continue;
    cursor->position[0] = MouseX;
    cursor->position[1] = MouseY;
  }
  // Runs before the object under the cursor is looked up. FadeTick does nothing once a fade has
  // reached full black, although the mode stays set.
  if (fadeMode != kFadeNone) FadeTick(dt);
  if (letterboxMode == kLetterboxSlidingIn || letterboxMode == kLetterboxSlidingOut) LetterboxSlide(dt);

  // An item of the open bar under the mouse comes first.
  const auto x = static_cast<std::int16_t>(MouseX), y = static_cast<std::int16_t>(MouseY);
  objectUnderCursor = TheInventory && TheInventory->open ? TheInventory->HoverItem(x, y) : nullptr;
  // An open bar with no item under the mouse does not block the scene: the pick still goes through
  // to the object behind it.
  if (!objectUnderCursor && TheCurrentScene && CanInteract()) objectUnderCursor = TheCurrentScene->PickObject(x, y, 0, 0);
  UpdateDialogues(dt);
  if (TheInventory) TheInventory->Update(dt);
}

// Takes at most one alpha step a call, and time left over after the interval is dropped, so a long
// frame does not speed the fade up. The sign of fadeStep gives the direction. With a step of 10,
// alpha 250 becomes 260 and is cut to 255.
void Interface::FadeTick(float dt) {
  if (fadeTimer <= 0) return;
  fadeTimer -= dt;
  if (fadeTimer > 0) return;
  fadeTimer = 0;
  fadeAlpha = static_cast<std::int16_t>(fadeAlpha + fadeStep);
  if (fadeAlpha <= 0) {
    fadeMode = kFadeNone;
    fadeAlpha = 0;
    if (TheEventQueue) TheEventQueue->EventDone("fade");
  } else if (fadeAlpha < 255) {
    fadeTimer = fadeInterval;
  } else {
    // A fade to black stays black until a fade from black.
    fadeAlpha = 255;
    // fadeTimer stays 0 here, so later ticks return at the top and "fade" is reported once.
    // fadeMode stays set, which keeps Draw painting the black quad.
    if (TheEventQueue) TheEventQueue->EventDone("fade");
  }
}

// Moves the bars by 25 pixels for a dt of 0.1. The height is clamped at either end, and the mode
// change there stops Update from calling again, so "letterbox" is reported once a slide.
void Interface::LetterboxSlide(float dt) {
  if (letterboxMode == kLetterboxSlidingIn) {
    letterboxHeight += dt * kLetterboxSpeed;
    if (letterboxHeight < kLetterboxHeight) return;
    letterboxHeight = kLetterboxHeight;
    letterboxMode = kLetterboxOn;
  } else {
    letterboxHeight -= dt * kLetterboxSpeed;
    if (letterboxHeight > 0) return;
    letterboxHeight = 0;
    letterboxMode = kLetterboxOff;
  }
  if (letterboxQueue) letterboxQueue->EventDone("letterbox");
}

void Interface::Draw() {
  if (TheInventory) TheInventory->Draw();
  DrawLoadingText();
  // The inventory and the loading text are already drawn by now, so they show even while the pause
  // menu is up or the overlay is hidden.
  if (PauseMenuActive() || overlayHidden) return;

  const bool pointing = DrawHoverCaption();
  DrawMessage();
  if (letterboxMode != kLetterboxOff) {
    const LONG h = static_cast<LONG>(letterboxHeight);
    // The -1 puts the upper edge at y 300 in DrawShadeQuad, the very top of the view; 0 would give
    // 299 and stop one unit short.
    const RECT top = {0, -1, 800, h};
    const RECT bottom = {0, 600 - h, 800, 600};
    DrawShadeQuad(255, &top);
    DrawShadeQuad(255, &bottom);
  }
  DrawDialogues();
  if (IsCursorVisible()) {
    if (Object2D* cursor = cursors[pointing ? 1 : 0]) cursor->Render();
  }
  // Drawn last so that the fade also covers the captions, the dialogues and the cursor.
  if (fadeMode != kFadeNone) DrawShadeQuad(fadeAlpha, nullptr);
}

void Interface::DrawLoadingText() {
  if (loadingPercent == -1 || !locationShown) return;
  char label[256] = "";
  GetText("loading", label);
  // The longest label, 255 characters, needs 261 bytes with " 100%" and the terminator, so it
  // fits.
  char text[300], widest[300];
  std::snprintf(text, sizeof text, "%s %d%%", label, loadingPercent);
  std::snprintf(widest, sizeof widest, "%s 100%%", label);
  // Centred by the width at 100 per cent, so that the text stands still while the number grows.
  SIZE size;
  MeasureText(kFontLoading, widest, &size);
  DrawText(kFontLoading, static_cast<float>((800 - size.cx) / 2), kLoadingTextY, 0xFFFFFFFF, text, kTextOutline);
}

// The result also picks the cursor in Draw. The caption of a dragged item comes first, then the
// object's own.
bool Interface::DrawHoverCaption() {
  if (!objectUnderCursor || !CanInteract()) return false;
  char text[256] = "";
  if (!BuildUseCaption(text)) objectUnderCursor->GetCaption(text, 0);
  // An object without a caption still counts as pointed at when it has default events.
  if (!text[0] && !objectUnderCursor->defaultEvents[0]) return false;
  DrawCentredCaption(text);
  return true;
}

void Interface::DrawMessage() {
  if (message == kMessageNone || messageTimer <= 0) return;
  // Indexed by message, so the order must follow the message values.
  static constexpr const char* kKeys[] = {"", "quicksave", "quickload", "save", "load", "loadfailed"};
  if (message >= sizeof kKeys / sizeof kKeys[0]) return;
  char text[256] = "";
  GetText(kKeys[message], text);
  DrawCentredCaption(text);
}

void Interface::DrawCentredCaption(const char* text) {
  SIZE size;
  MeasureText(kFontCaption, text, &size);
  DrawText(kFontCaption, static_cast<float>((800 - size.cx) / 2), kCaptionBottom - static_cast<float>(size.cy),
           kCaptionColour, text, kTextOutline);
}

// Takes window pixels with y downwards and turns them into units around the screen centre with y
// upwards: row 600 becomes -301. A null rect covers the whole view, one unit beyond each edge.
void Interface::DrawShadeQuad(std::int16_t alpha, const RECT* rect) {
  if (alpha == 0 || !TheDevice) return;
  float left = -401, right = 401, bottom = -301, top = 301;
  if (rect) {
    left = static_cast<float>(rect->left - 400);
    right = static_cast<float>(rect->right - 400);
    bottom = static_cast<float>(299 - rect->bottom);
    top = static_cast<float>(299 - rect->top);
  }
  // Black with the alpha in the top byte: 128 gives 0x80000000.
  const std::uint32_t colour = static_cast<std::uint32_t>(alpha & 0xFF) << 24;
  const ShadeVertex quad[4] = {
      {left, bottom, 0, colour}, {left, top, 0, colour}, {right, bottom, 0, colour}, {right, top, 0, colour}};

  D3DXMATRIX identity, projection;
  D3DXMatrixIdentity(&identity);
  D3DXMatrixOrthoLH(&projection, 800, 600, 0, 10000);
  TheDevice->SetTransform(D3DTS_WORLD, &identity);
  TheDevice->SetTransform(D3DTS_VIEW, &identity);
  TheDevice->SetTransform(D3DTS_PROJECTION, &projection);
  TheDevice->SetTexture(0, nullptr);
  TheDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Never culled, whatever culling the scene's last object left (particles leave clockwise).
  TheDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  TheDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  TheDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  TheDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  TheDevice->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  TheDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ShadeVertex));
  // Only the lighting is switched back; the matrices, texture, culling and blending stay as set
  // above.
  TheDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
}

namespace {

// BuildUseCaption and Join get a bare pointer, so the buffers handed to them must hold this many
// bytes, as the one in DrawHoverCaption does.
constexpr std::size_t kCaptionSize = 256;

// An item's name as captions show it.
const char* NameText(const SceneObject* item) {
  return item->defaultCaptionOverride[0] ? item->defaultCaptionOverride : item->defaultCaption;
}

void Join(char* out, const char* first, const char* second) {
  const std::string joined = std::string(first) + " " + second;
  CopyText(std::span<char>(out, kCaptionSize), joined.c_str());
}

}  // namespace

// The caption while an item is dragged: what it would do to the item or object under the mouse.
int Interface::BuildUseCaption(char* out) {
  out[0] = '\0';
  Inventory* bar = TheInventory;
  if (!bar || !bar->open || !bar->activeSlot || bar->activeSlot->state != kSlotHeld) return 0;
  SceneObject* held = bar->activeSlot->model;
  if (!held) return 0;
  if (SceneObject* target = bar->CombineTarget()) {
    target->GetUseCaption("combine", out, held);
  } else if (SceneObject* other = bar->ItemUnderMouse()) {
    if (other == held) {
      CopyText(std::span<char>(out, kCaptionSize), NameText(held));
    } else {
      char text[kCaptionSize];
      other->GetUseCaption("combine", text, nullptr);
      Join(out, NameText(held), text);
    }
  } else if (TheCurrentScene) {
    // The use rules' conditions see the item through "use".
    itemInUse = held;
    const auto x = static_cast<std::int16_t>(MouseX), y = static_cast<std::int16_t>(MouseY);
    // Goes through the objects under the mouse by index until one yields a caption or none is
    // left.
    for (std::int16_t k = 0;; ++k) {
      SceneObject* o = TheCurrentScene->PickObject(x, y, k, 1);
      if (!o) break;
      char events[kCaptionSize], text[kCaptionSize], give[kCaptionSize];
      // Only the result counts here, not the event text: an object with events for this item takes
      // the item's own "use" caption, ahead of the joined ones.
      if (o->GetEvents(events, 1)) {
        held->GetUseCaption("use", out, o);
        break;
      }
      if (o->IsCharacter() && held->GetUseCaption("give", give, nullptr)) {
        // A character needs both halves, the item's "give" text and its own "use" text; without
        // the second the next object is tried.
        if (!o->GetUseCaption("use", text, nullptr)) continue;
        Join(out, give, text);
        break;
      }
      if (o->GetUseCaption("use", text, nullptr)) {
        Join(out, NameText(held), text);
        break;
      }
    }
  }
  itemInUse = nullptr;
  return out[0] ? 1 : 0;
}
