/*
 * Gives scene objects their default behaviour: many virtual operations do nothing or return a
 * neutral value, while the rest handle visibility, ambient sound and the choice of captions and
 * events. SetActive stores the flag and calls Refresh, which evaluates the visibility condition
 * and ends in Show or Hide; those two also start or stop the ambient sound. Captions and events
 * come from rule lists searched in order, where the first rule that fits wins. The text getters
 * write into buffers that the caller must make at least 256 bytes long.
 */
#include "scene/scene_object.h"

#include <cstring>

#include "app/settings.h"
#include "host/granny/camera.h"
#include "host/win32/window.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "scene/location.h"
#include "scene/object_sound.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "script/condition.h"
#include "ui/interface.h"

LONG TruncateToLong(float value) {
  // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
  // 2147483520 is the largest float below 2^31, so whatever passes fits a 32-bit LONG; -3.7
  // becomes -3.
  if (!(value > -2147483520.0f && value < 2147483520.0f)) return 0;
  return static_cast<LONG>(value);
}

SceneObject::SceneObject() {
  std::memset(&worldMatrix, 0, sizeof worldMatrix);
  worldMatrix._11 = worldMatrix._22 = worldMatrix._33 = worldMatrix._44 = 1;
  material.Diffuse = {1, 1, 1, 1};
  material.Ambient = {1, 1, 1, 1};
  material.Specular = {0, 0, 0, 1};
  material.Emissive = {0, 0, 0, 1};
  material.Power = 5;
}

SceneObject::~SceneObject() {
  // A later object at the same address must not count as the target of the click before.
  if (TheInterface && TheInterface->lastClicked == this) TheInterface->lastClicked = nullptr;
}

int SceneObject::SetName(const char* newName) {
  CopyText(name, newName);
  return 0;
}

void SceneObject::Render() {}
void SceneObject::RenderBackground() {}
void SceneObject::Update(float) {}
void SceneObject::Play() {}
int SceneObject::OnKey(std::uint32_t, std::uint32_t) { return 0; }
int SceneObject::HitTest(std::int16_t, std::int16_t) { return 0; }

int SceneObject::ContainsPoint(std::int16_t x, std::int16_t y) {
  if (IsRectEmpty(&screenRect) || !IsVisible()) return 0;
  // Right and bottom edges are exclusive: left 10 and right 20 accept x from 10 to 19, so
  // adjoining rectangles never share a point.
  return x >= screenRect.left && x < screenRect.right && y >= screenRect.top && y < screenRect.bottom;
}

int SceneObject::IsAbstract() { return 1; }
void SceneObject::BeginDrag(std::int16_t, std::int16_t) {}
void SceneObject::Drag(std::int16_t, std::int16_t) {}
void SceneObject::EndDrag(std::int16_t, std::int16_t) {}

void SceneObject::CopyFrom(const SceneObject& other) {
  // Copying onto itself would clear the rule lists before they are read.
  if (&other == this) return;
  std::memcpy(rotation, other.rotation, sizeof rotation);
  std::memcpy(position, other.position, sizeof position);
  material = other.material;
  sortDepth = other.sortDepth;
  std::memcpy(name, other.name, sizeof name);
  std::memcpy(defaultCaption, other.defaultCaption, sizeof defaultCaption);
  std::memcpy(defaultCaptionOverride, other.defaultCaptionOverride, sizeof defaultCaptionOverride);
  std::memcpy(defaultEvents, other.defaultEvents, sizeof defaultEvents);
  std::memcpy(visibilityCondition, other.visibilityCondition, sizeof visibilityCondition);
  captionRules.clear();
  // Each rule is cloned, since both objects own their rules and may be deleted in either order.
  // The type tag, world matrix, active and visible flags and the link to a waiting queue are not
  // copied; the target keeps its own.
  for (const auto& rule : other.captionRules) captionRules.push_back(std::make_unique<ObjectCaptionRule>(*rule));
  eventRules.clear();
  for (const auto& rule : other.eventRules) eventRules.push_back(std::make_unique<ObjectEventRule>(*rule));
  alphaBlend = other.alphaBlend;
  lighting = other.lighting;
  isDefaultPlayer = other.isDefaultPlayer;
  screenRect = other.screenRect;
  loadedRect = other.loadedRect;
  std::memcpy(scale, other.scale, sizeof scale);
  reservedFlag = other.reservedFlag;
  moveSpeed = other.moveSpeed;
  locked = other.locked;
  nonEssential = other.nonEssential;
  std::memcpy(ambientSound, other.ambientSound, sizeof ambientSound);
  ambientSoundMode = other.ambientSoundMode;
  soundFrame = other.soundFrame;
}

void SceneObject::SetActive(int on) {
  active = static_cast<std::uint32_t>(on);
  Refresh();
  // Left with its scene, the object is updated no more: what a script waits for of it ends here.
  if (!on && notifyQueue) {
    // The link is emptied before the call because ending the wait can start a following "fade" at
    // once, and the finished wait must no longer be attached to this object.
    EventQueue* queue = notifyQueue;
    notifyQueue = nullptr;
    queue->EndObjectWait();
  }
}

void SceneObject::Refresh() {
  // An empty condition shows the object. Deactivating leaves the visible flag as it was, because
  // IsVisible tests active first; only the sound has to be stopped.
  if (active) {
    if (visibilityCondition[0] && !EvalCondition(visibilityCondition))
      Hide();
    else
      Show();
  } else if (ambientSound[0] && AmbientSoundAvailable()) {
    AmbientSoundStop(ambientSound);
  }
}

int SceneObject::IsVisible() {
  if (!active) return 0;
  if (nonEssential && GraphicsSetting == 0) return 0;
  return visible ? 1 : 0;
}

void SceneObject::Reserved(int) {}

void SceneObject::Hide() {
  visible = 0;
  if (AmbientSoundAvailable() && ambientSoundMode && ambientSound[0]) AmbientSoundStop(ambientSound);
}

void SceneObject::Show() {
  visible = 1;
  if (!AmbientSoundAvailable() || !ambientSoundMode || !ambientSound[0]) return;
  // The visible flag stays 1 here, but IsVisible reports such an object as hidden under this
  // setting, so its sound stays silent too.
  if (nonEssential && GraphicsSetting == 0) return;
  // Refresh may run repeatedly while the object is shown; a sound already playing is not started
  // again.
  if (AmbientSoundPlaying(ambientSound)) return;
  AmbientSoundPlay(ambientSound, ambientSoundMode);
}

void SceneObject::Init() {}

void SceneObject::AnchorRect() {
  if (IsRectEmpty(&loadedRect)) return;
  if (!TheCurrentScene) return;
  // Starting from the loaded rectangle keeps repeated calls from building on an earlier result.
  screenRect = loadedRect;
  float window[3] = {0, 0, 0};
  GrannyWorldSpaceToWindowSpace(&TheCurrentScene->camera.camera, 800, 600, position, window);
  anchorOffset.x = TruncateToLong(window[0] - static_cast<float>(screenRect.left));
  // The projected y is flipped within 600 rows: window[1] = 100 becomes row 499, and with a top of
  // 450 the offset is 49.
  anchorOffset.y = TruncateToLong((599.0f - window[1]) - static_cast<float>(screenRect.top));
}

int SceneObject::IsCharacter() { return ContainsNoCase(name, "hobbard.tga") ? 1 : 0; }

void SceneObject::GetCaption(char* out, int useOnly) {
  out[0] = '\0';
  for (const auto& rule : captionRules) {
    if (useOnly && !ContainsNoCase(rule->condition, "use")) continue;
    if (!EvalCondition(rule->condition)) continue;
    CopyText(std::span<char>(out, 256), rule->captionOverride[0] ? rule->captionOverride : rule->caption);
    return;
  }
  // With useOnly there is no fallback, so an empty buffer tells the caller that no "use" rule
  // held.
  if (useOnly) return;
  CopyText(std::span<char>(out, 256), defaultCaptionOverride[0] ? defaultCaptionOverride : defaultCaption);
}

// Conditions are matched as text here, not evaluated. For verb "use" and another object named
// "key.tga", the condition "use key" fits: "key" occurs in the name and "use" in the condition. A
// condition without a blank fits whatever the other object is.
int SceneObject::GetUseCaption(const char* verb, char* out, SceneObject* other) {
  out[0] = '\0';
  for (const auto& rule : captionRules) {
    const char* condition = rule->condition;
    if (std::strchr(condition, ' ')) {
      if (!other) continue;
      char first[256], second[256];
      SplitWords(condition, " ", first, second);
      if (!ContainsNoCase(other->name, second)) continue;
    }
    if (!ContainsNoCase(condition, verb)) continue;
    CopyText(std::span<char>(out, 256), rule->captionOverride[0] ? rule->captionOverride : rule->caption);
    return 1;
  }
  return 0;
}

int SceneObject::GetEvents(char* out, int useOnly) {
  out[0] = '\0';
  for (const auto& rule : eventRules) {
    if (useOnly && !ContainsNoCase(rule->condition, "use")) continue;
    if (!EvalCondition(rule->condition)) continue;
    CopyText(std::span<char>(out, 256), rule->events);
    return 1;
  }
  if (useOnly) return 0;
  CopyText(std::span<char>(out, 256), defaultEvents);
  // Returns 1 even when the default string is empty, so a caller that needs events must look at
  // the text.
  return 1;
}

int SceneObject::GetWrongEvents(const char* verb, char* out) {
  out[0] = '\0';
  for (const auto& rule : eventRules) {
    if (ContainsNoCase(rule->condition, verb) && ContainsNoCase(rule->condition, "wrong")) {
      CopyText(std::span<char>(out, 256), rule->events);
      return 1;
    }
  }
  return 0;
}

// Conditions are not evaluated: a rule that does not hold at the moment still counts, unless it
// mentions "use".
int SceneObject::HasEvents() {
  if (defaultEvents[0]) return 1;
  for (const auto& rule : eventRules)
    if (!ContainsNoCase(rule->condition, "use")) return 1;
  return 0;
}

// A stored depth of exactly 0 means none was set, and the z position is used instead.
float SceneObject::GetSortDepth() { return sortDepth != 0.0f ? sortDepth : position[2]; }
