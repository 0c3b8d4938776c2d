// The options page of the pause menu: music and sound volume sliders, captions and graphics
// switches. Volumes apply at once; the switches and the stored settings when the page closes.
#include <algorithm>
#include <span>

#include "app/settings.h"
#include "app/window.h"
#include "menus/pause_menu.h"
#include "objects2d/object2d.h"
#include "platform/copy_text.h"
#include "platform/sound_system.h"
#include "ui/interface.h"

namespace {

// The knob's place on its bar; a settings file may hold any number, the bar shows 0 to 10.
int KnobOffset(int level) { return std::clamp(level, 0, 10) * 24; }

// Indexed by OptionPicture, so the two orders must stay in step.
constexpr const char* kOptionPictureFiles[3] = {"elements\\interface\\menus\\cutouts\\options2.tga",
                                                "elements\\interface\\menus\\cutouts\\sliderbar.tga",
                                                "elements\\interface\\menus\\cutouts\\slider.tga"};
constexpr const char* kLabelKeys[4] = {"options1", "options2", "options3", "options4"};
constexpr const char* kTestSounds[2] = {"sounds\\musictest.wav", "sounds\\soundtest.wav"};
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kLit = 0xFFF5FF82;
// Centre x of the value-0 and value-1 captions; drawing and hit testing subtract half the text
// width.
constexpr int kChoiceX[2] = {525, 675};

enum OptionPicture { kChoiceBox = 0, kSliderBar = 1, kSliderKnob = 2 };

void Fetch(const char* key, char* out) {
  if (TheInterface) TheInterface->GetText(key, out);
}

// Into a field shorter than the text table's values; a missing key keeps the field as it was.
void FetchShort(const char* key, std::span<char> out) {
  // Fetch passes no buffer size, so the lookup goes into a full-size buffer before the text
  // reaches a 32 or 64 character field.
  char text[kMenuTextSize];
  CopyText(text, out.data());
  Fetch(key, text);
  CopyText(out, text);
}

// The size is zeroed first, so the layout still has defined numbers when there is no interface.
void Measure(const char* text, SIZE* out) {
  *out = {0, 0};
  if (TheInterface) TheInterface->MeasureText(kFontMenu, text, out);
}

void Text(int x, int y, std::uint32_t colour, const char* text) {
  if (TheInterface) {
    TheInterface->DrawText(kFontMenu, static_cast<float>(x), static_cast<float>(y), colour, text, kTextOutline);
  }
}

// Both edges count as inside: a width of 100 at left 50 accepts x from 50 to 150.
bool Inside(int x, int y, int left, int top, SIZE size) {
  return x >= left && x <= left + size.cx && y >= top && y <= top + size.cy;
}

void Place(Object2D* picture, int x, int y) {
  picture->position[0] = static_cast<float>(x);
  picture->position[1] = static_cast<float>(y);
}

}  // namespace

// Leaves listOpen alone, because CloseOptionsPage reads it to decide whether the menu stays
// active. The switches are edited in optionValues until the page closes, while the sliders write
// through to their settings.
void PauseMenu::OpenOptionsPage() {
  active = 1;
  hover = -1;
  optionsPageOpen = 1;
  draggedSlider = -1;
  Fetch("options", pageTitle);
  Fetch("done", pageFirstButton);
  Measure(pageTitle, &textSizes[3]);
  Measure(pageFirstButton, &textSizes[4]);
  // Copied unclamped: a stored 15 draws at level 10 but remains 15 until the slider is set.
  optionValues[0] = MusicSetting;
  optionValues[1] = SoundSetting;
  optionValues[2] = CaptionsSetting;
  optionValues[3] = GraphicsSetting;
  optionKinds[0] = kOptionSlider;
  optionKinds[1] = kOptionSlider;
  optionKinds[2] = kOptionOnOff;
  optionKinds[3] = kOptionLowHigh;
  // Only options 2 and 3 need value texts; the slider branches never read theirs.
  FetchShort("off", optionValueTexts[2][0]);
  FetchShort("on", optionValueTexts[2][1]);
  FetchShort("low", optionValueTexts[3][0]);
  FetchShort("high", optionValueTexts[3][1]);
  // The sizes are needed for more than centring: OptionRows spaces the rows by the label heights.
  for (int k = 0; k < 4; ++k) {
    FetchShort(kLabelKeys[k], optionLabels[k]);
    Measure(optionLabels[k], &optionLabelSizes[k]);
  }
  // Frees pictures left from an earlier opening before their pointers are overwritten.
  DeleteOptionPictures();
  for (int i = 0; i < 3; ++i) {
    // A picture that cannot be loaded stays as an inactive object: neither drawn nor hit.
    Object2D* picture = new Object2D;
    if (picture->SetName(kOptionPictureFiles[i])) {
      picture->visible = 1;
      picture->active = 1;
      picture->alphaBlend = 1;
    } else {
      picture->active = 0;
    }
    picture->position[2] = 0;
    optionPictures[i] = picture;
  }
}

void PauseMenu::DeleteOptionPictures() {
  for (Object2D*& picture : optionPictures) {
    delete picture;
    picture = nullptr;
  }
}

void PauseMenu::OptionRows(int* rows) {
  const int titleHeight = textSizes[3].cy;
  // With a title height of 40 the first row is 300 - 140 - 80 = 80; labels 30 high then give rows
  // at 80, 200, 320 and 440. Each gap depends on the label above it.
  rows[0] = 300 - (7 * titleHeight) / 2 - (4 * titleHeight) / 2;
  for (int k = 0; k < 3; ++k) rows[k + 1] = rows[k] + 4 * optionLabelSizes[k].cy;
}

void PauseMenu::DrawOptionsPage() {
  Text((800 - textSizes[3].cx) / 2, 30, kWhite, pageTitle);
  Text(400 - textSizes[4].cx / 2, 600 - textSizes[4].cy - 10, hover == 0 ? kLit : kWhite, pageFirstButton);
  int rows[4];
  OptionRows(rows);
  Object2D* box = optionPictures[kChoiceBox];
  Object2D* bar = optionPictures[kSliderBar];
  Object2D* knob = optionPictures[kSliderKnob];
  for (int k = 0; k < 4; ++k) {
    const int y = rows[k];
    Text(200 - optionLabelSizes[k].cx / 2, y, kWhite, optionLabels[k]);
    if (optionKinds[k] == kOptionSlider) {
      if (bar && knob) {
        Place(bar, 600 - bar->width / 2, y + 5);
        // Reads the bar's position, so the bar must be placed first. A bar 320 wide starts at 440,
        // which puts the knob at 472 for level 0 and 712 for level 10.
        Place(knob, static_cast<int>(bar->position[0]) + 32 + KnobOffset(optionValues[k]), y - 5);
        if (bar->active) bar->Render();
        if (knob->active) knob->Render();
      }
      continue;
    }
    for (int v = 0; v < 2; ++v) {
      SIZE size;
      Measure(optionValueTexts[k][v], &size);
      // The box is drawn before the caption so that the text lies on top. A stored value other
      // than 0 or 1 marks neither choice.
      if (v == optionValues[k] && box && box->active) {
        Place(box, kChoiceX[v] - box->width / 2, y - 30);
        box->Render();
      }
      Text(kChoiceX[v] - size.cx / 2, y, hover == 2 * k + 1 + v ? kLit : kWhite, optionValueTexts[k][v]);
    }
  }
}

std::int16_t PauseMenu::HitTestOptionsPage(int x, int y) {
  // Must use the same position as the button in DrawOptionsPage.
  if (Inside(x, y, 400 - textSizes[4].cx / 2, 600 - textSizes[4].cy - 10, textSizes[4])) return 0;
  int rows[4];
  OptionRows(rows);
  Object2D* bar = optionPictures[kSliderBar];
  Object2D* knob = optionPictures[kSliderKnob];
  for (int k = 0; k < 4; ++k) {
    const int row = rows[k];
    if (optionKinds[k] == kOptionSlider) {
      if (!bar || !knob) continue;
      // Placed again here so that the test follows the current level and not the last drawn frame.
      Place(bar, 600 - bar->width / 2, row + 5);
      Place(knob, static_cast<int>(bar->position[0]) + 32 + KnobOffset(optionValues[k]), row - 5);
      const auto px = static_cast<std::int16_t>(x), py = static_cast<std::int16_t>(y);
      // The knob lies over the bar and is tested first; otherwise a press on it would count as a
      // bar click and start no drag.
      if (knob->HitTest(px, py)) return static_cast<std::int16_t>(2 * k + 1);
      if (bar->HitTest(px, py)) return static_cast<std::int16_t>(2 * k + 2);
      continue;
    }
    for (int v = 0; v < 2; ++v) {
      SIZE size;
      Measure(optionValueTexts[k][v], &size);
      if (Inside(x, y, kChoiceX[v] - size.cx / 2, row, size)) return static_cast<std::int16_t>(2 * k + 1 + v);
    }
  }
  return -1;
}

int PauseMenu::SliderLevelAt(int x) {
  const Object2D* bar = optionPictures[kSliderBar];
  const Object2D* knob = optionPictures[kSliderKnob];
  // The centre of the knob at level 0 plus half a 24 pixel step, so x rounds to the nearest level.
  // With a bar 320 and a knob 40 wide this is 504: x up to 504 gives 0, 505 to 528 gives 1, and
  // beyond 720 gives 10.
  int x0 = 600 - (bar ? bar->width : 0) / 2 + 32 + (knob ? knob->width : 0) / 2 + 12;
  if (x <= x0) return 0;
  for (int level = 1; level <= 9; ++level) {
    x0 += 24;
    if (x0 >= x) return level;
  }
  return 10;
}

void PauseMenu::SetSliderLevel(int option, int level) {
  // No range check on level: SliderLevelAt already yields 0 to 10.
  if (option < 0 || option > 1 || optionValues[option] == level) return;
  optionValues[option] = level;
  if (option == 0) {
    MusicSetting = level;
  } else {
    SoundSetting = level;
  }
}

void PauseMenu::PlayTestSound(int option) {
  if (!TheSoundSystem || option < 0 || option > 1) return;
  // The new volume has to be applied before the sample plays, or the sample would not demonstrate
  // it.
  TheSoundSystem->ApplyVolumes();
  TheSoundSystem->Stop(kTestSounds[option]);
  TheSoundSystem->Play(kTestSounds[option], 0, -1, nullptr);
}

void PauseMenu::OnOptionsClick(std::int16_t code) {
  if (code == 0) {
    CloseOptionsPage();
    return;
  }
  if (code < 1 || code > 8) return;
  // Codes 1 and 2 give option 0, 3 and 4 option 1, 5 and 6 option 2, 7 and 8 option 3.
  const int k = (code - 1) / 2;
  if (optionKinds[k] != kOptionSlider) {
    // Flips whichever caption was hit, and leaves 0 or 1 even if the stored setting held another
    // number.
    optionValues[k] = !optionValues[k];
    return;
  }
  SetSliderLevel(k, SliderLevelAt(static_cast<int>(MouseX)));
  // A bar click is complete at once and plays the sample; a knob press marks the slider as dragged
  // instead.
  if (code == 2 * k + 2) {
    PlayTestSound(k);
  } else {
    draggedSlider = static_cast<std::int16_t>(k);
  }
}

void PauseMenu::CloseOptionsPage() {
  if (TheSoundSystem) TheSoundSystem->ApplyVolumes();
  // Opened from the pause list, the page returns to it; opened alone, it ends the menu.
  if (!listOpen) active = 0;
  optionsPageOpen = 0;
  draggedSlider = -1;
  // The switches reach their settings only here, so this must precede SaveSettings.
  CaptionsSetting = optionValues[2];
  GraphicsSetting = optionValues[3];
  SaveSettings();
  DeleteOptionPictures();
}
