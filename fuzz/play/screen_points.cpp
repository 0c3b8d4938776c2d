/*
 * Finds the points mostly by asking the game's own hit tests on a coarse grid; scene objects that
 * have a rectangle give its middle instead. ScreenPoints builds a new list on each call from the
 * global menu, scene, interface and inventory. An active pause menu ends the list early; otherwise
 * choice boxes come first, then the open bar, then the scene's objects. An index into the list
 * therefore fits just the state it was built from.
 */
#include "play/screen_points.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "host/win32/window.h"
#include "menus/pause_menu.h"
#include "platform/names.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "ui/interface.h"
#include "ui/inventory.h"

void AddHitPoints(std::vector<ScreenPoint>& out, const char* layer, const std::function<int(int, int)>& hit) {
  struct Sum {
    long x = 0, y = 0, n = 0;
  };
  std::map<int, Sum> sums;
  // The grid asks 134 by 100 points, so an area narrower than 6 pixels can fall between them and
  // get no point.
  for (int y = 0; y < 600; y += 6)
    for (int x = 0; x < 800; x += 6)
      if (const int code = hit(x, y); code >= 0) {
        Sum& s = sums[code];
        s.x += x, s.y += y, ++s.n;
      }
  // The map gives the answers in rising order, whichever was met first on the screen. An entry is
  // made by a hit, so n is at least 1 here. Hits at x 60, 66 and 72 give 66.
  for (const auto& [code, s] : sums)
    out.push_back({static_cast<int>(s.x / s.n), static_cast<int>(s.y / s.n), std::string(layer) + " " + std::to_string(code)});
}

namespace {

void AddMenuPoints(std::vector<ScreenPoint>& out) {
  PauseMenu& m = *ThePauseMenu;
  // The prompt is asked first: while one is up, the page or list under it adds no points.
  if (m.promptType != kPromptNone) {
    AddHitPoints(out, "prompt", [&](int x, int y) { return m.HitTestPrompt(x, y); });
  } else if (m.savePageOpen || m.loadPageOpen) {
    AddHitPoints(out, "slot page", [&](int x, int y) { return m.HitTestSlotPage(x, y); });
  } else if (m.optionsPageOpen) {
    AddHitPoints(out, "options", [&](int x, int y) { return m.HitTestOptionsPage(x, y); });
  } else if (m.listOpen) {
    AddHitPoints(out, "pause list", [&](int x, int y) { return m.HitTestItem(x, y); });
  }
}

void AddChoicePoints(std::vector<ScreenPoint>& out, Dialogue* d) {
  if (!d || !d->choiceBoxOpen) return;
  // A box 60 pixels high gives y 546, 558, 570, 582 and 594. The rows are not matched to options,
  // so one option may get several points.
  for (int y = 600 - d->BoxHeight() + 6; y < 600; y += 12) out.push_back({100, y, std::string("choice in ") + d->name});
}

void AddRect(std::vector<ScreenPoint>& out, const RECT& r, const char* what) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The clamp keeps the point on the screen: a rectangle from x 700 to 1100 has its middle at 900
  // and is named at 799.
  const int x = std::clamp(static_cast<int>((r.left + r.right) / 2), 0, 799);
  const int y = std::clamp(static_cast<int>((r.top + r.bottom) / 2), 0, 599);
  char part[256];
  FileNamePart(part, what);
  out.push_back({x, y, part});
}

bool IsPicture(const SceneObject* o) {
  return o->typeTag == kTagObject2D || o->typeTag == kTagAnimation2D || o->typeTag == kTagVideo;
}

// The open bar's items, where its own hit test finds them.
void AddBarPoints(std::vector<ScreenPoint>& out) {
  std::vector<InventorySlot*> slots;
  for (const auto& slot : TheInventory->slots) slots.push_back(slot.get());
  std::vector<ScreenPoint> found;
  // The answer is the slot's index in `slots`. With the empty layer it comes back as text like "
  // 3", which atoi reads past the space, and the slot's name then replaces it.
  AddHitPoints(found, "", [&](int x, int y) -> int {
    InventorySlot* at = TheInventory->SlotAt(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    return at ? static_cast<int>(std::find(slots.begin(), slots.end(), at) - slots.begin()) : -1;
  });
  for (ScreenPoint& p : found) {
    p.what = slots[std::atoi(p.what.c_str())]->name;
    out.push_back(p);
  }
}

// A character is picked by its bones: the middle of where a line up from its feet hits it.
void AddCharacter(std::vector<ScreenPoint>& out, WalkingCharacter* c) {
  float sx = 0, sy = 0;
  c->ScreenPoint(&sx, &sy);
  // Written as a negated range, so that a NaN is turned away too.
  if (!(sx >= 0 && sx < 800 && sy >= 0 && sy < 600)) return;
  // `sy` counts up from the bottom edge while the hit test counts down from the top: 100 becomes
  // 499.
  const int x = static_cast<int>(sx), feet = 599 - static_cast<int>(sy);
  int low = -1, high = -1;
  // The scan climbs less than 400 pixels. A miss between two hits does not end it, so `low` and
  // `high` are the outermost hits.
  for (int y = feet; y >= 0 && y > feet - 400; y -= 6)
    if (c->HitTest(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y))) {
      if (low < 0) low = y;
      high = y;
    }
  if (low < 0) return;
  char part[256];
  FileNamePart(part, c->name);
  out.push_back({x, (low + high) / 2, part});
}

}  // namespace

std::vector<ScreenPoint> ScreenPoints() {
  std::vector<ScreenPoint> out;
  if (ThePauseMenu && PauseMenuActive()) {
    AddMenuPoints(out);
    return out;
  }
  if (TheCurrentScene) AddChoicePoints(out, TheCurrentScene->dialogue);
  if (TheInterface)
    for (Dialogue* d : TheInterface->hostedDialogues) AddChoicePoints(out, d);
  if (TheInventory && TheInventory->open) AddBarPoints(out);
  if (TheCurrentScene)
    for (SceneObject* o : TheCurrentScene->objects->objects) {
      if (!o->active || !o->visible) continue;
      // IsCharacter is what makes the cast below valid. A character whose rectangle is filled in
      // is named by that rectangle like other objects.
      if (o->IsCharacter() && IsRectEmpty(&o->screenRect)) {
        AddCharacter(out, static_cast<WalkingCharacter*>(o));
      } else if (IsPicture(o) && IsRectEmpty(&o->screenRect)) {
        // A picture is hit where it is drawn.
        const RECT drawn = {TruncateToLong(o->position[0]), TruncateToLong(o->position[1]),
                            TruncateToLong(o->position[0] + o->width * o->scale[0]),
                            TruncateToLong(o->position[1] + o->height * o->scale[1])};
        AddRect(out, drawn, o->name);
      } else {
        AddRect(out, o->screenRect, o->name);
      }
    }
  return out;
}
