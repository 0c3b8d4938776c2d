/*
 * Loads and draws menu pictures, and passes menu text and sounds on to the interface and the sound
 * system. The text and sound calls look up their global object each time and do nothing while it
 * is null. A loaded picture belongs to the caller, who must delete it.
 */
#include "menus/menu_drawing.h"

#include "objects2d/object2d.h"
#include "platform/sound_system.h"
#include "ui/interface.h"

Object2D* LoadMenuPicture(const char* file) {
  Object2D* picture = new Object2D;
  if (!picture->SetName(file)) {
    delete picture;
    return nullptr;
  }
  picture->visible = 1;
  picture->active = 1;
  picture->alphaBlend = 1;
  return picture;
}

void DrawMenuPicture(Object2D* picture, int x, int y) {
  if (!picture) return;
  picture->position[0] = static_cast<float>(x);
  picture->position[1] = static_cast<float>(y);
  picture->Render();
}

void PlayMenuSound(const char* name) {
  if (TheSoundSystem) TheSoundSystem->Play(name, 0, -1, nullptr);
}

void MeasureMenuText(std::int16_t font, const char* text, SIZE* out) {
  *out = {0, 0};
  if (TheInterface) TheInterface->MeasureText(font, text, out);
}

void DrawMenuText(std::int16_t font, int x, int y, std::uint32_t colour, const char* text) {
  if (TheInterface) {
    TheInterface->DrawText(font, static_cast<float>(x), static_cast<float>(y), colour, text, kTextOutline);
  }
}

void FetchMenuText(const char* key, char* out) {
  if (TheInterface) TheInterface->GetText(key, out);
}

bool InsideText(int x, int y, int left, int top, SIZE size) {
  // A text 100 wide at left 350 is hit from x 350 to 450; a 0 x 0 size is still hit at its own
  // corner.
  return x >= left && x <= left + size.cx && y >= top && y <= top + size.cy;
}
