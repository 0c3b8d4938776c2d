/*
 * Watches the mouse over a screen area. Update compares the present hit with `hovering` and acts
 * only when the two differ: on entry it shows the linked object and starts the hover sound, on
 * leaving it undoes both. Play answers with the click sound, and Save and Load keep the names and
 * the loop setting.
 */
#include "objects2d/hotspot.h"

#include <algorithm>
#include <cmath>

#include "app/window.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "scene/scene.h"

namespace {

constexpr ChunkTag kChunkHotspot = MakeTag("HOTS");

// A mouse coordinate truncated toward zero, kept within the range of a screen coordinate.
std::int16_t MouseCoordinate(float value) {
  // NaN is the one value unequal to itself. It and values out of range must be dealt with before
  // the cast, which is undefined for them: 412.9 gives 412, 40000 gives 32767.
  if (!(value == value)) return 0;
  return static_cast<std::int16_t>(std::clamp(std::trunc(value), -32768.0f, 32767.0f));
}

}  // namespace

SceneObject* CreateHotspot() { return new Hotspot; }

Hotspot::Hotspot() {
  typeTag = kTagHotspot;
  position[0] = 400;
  position[1] = 300;
  position[2] = 5000;
}

Hotspot::~Hotspot() = default;

int Hotspot::IsAbstract() { return 0; }

int Hotspot::SetImage(const char*) { return 0; }

// The object is looked up by name at each change, so one that is missing is simply passed over.
void Hotspot::ShowLinked(bool show) {
  if (!linkedObject[0] || !TheCurrentScene) return;
  SceneObject* linked = TheCurrentScene->FindObject(linkedObject, 1, 0);
  if (!linked) return;
  if (show) linked->Show();
  else linked->Hide();
}

void Hotspot::Update(float dt) {
  Object2D::Update(dt);
  const int inside = ContainsPoint(MouseCoordinate(MouseX), MouseCoordinate(MouseY));
  if (inside && !hovering) {
    hovering = 1;
    ShowLinked(true);
    if (hoverSound[0] && TheSoundSystem) TheSoundSystem->Play(hoverSound, static_cast<int>(hoverSoundLoop), -1, nullptr);
  } else if (!inside && hovering) {
    hovering = 0;
    ShowLinked(false);
    if (hoverSound[0] && TheSoundSystem) TheSoundSystem->Stop(hoverSound);
  }
}

void Hotspot::Play() {
  if (!TheSoundSystem) return;
  // `hovering` stays set, so the hover sound does not start again until the mouse has left and
  // come back.
  if (hoverSound[0]) TheSoundSystem->Stop(hoverSound);
  if (clickSound[0]) TheSoundSystem->Play(clickSound, 0, -1, nullptr);
}

void Hotspot::Save(std::FILE* file) {
  Object2D::Save(file);
  ChunkWriter chunk(file, kChunkHotspot);
  WriteText(file, linkedObject, sizeof linkedObject);
  chunk.Field();
  WriteText(file, hoverSound, sizeof hoverSound);
  chunk.Field();
  WriteText(file, clickSound, sizeof clickSound);
  chunk.Field();
  WriteU32(file, hoverSoundLoop);
  chunk.Field();
  chunk.Finish();
}

// Fields come in the order Save writes them; one that Next does not offer keeps its present value.
void Hotspot::Load(std::FILE* file) {
  Object2D::Load(file);
  ChunkReader chunk;
  if (!chunk.Open(file, kChunkHotspot)) return;
  if (chunk.Next()) ReadText(file, linkedObject, sizeof linkedObject);
  if (chunk.Next()) ReadText(file, hoverSound, sizeof hoverSound);
  if (chunk.Next()) ReadText(file, clickSound, sizeof clickSound);
  if (chunk.Next()) ReadU32(file, &hoverSoundLoop);
}
