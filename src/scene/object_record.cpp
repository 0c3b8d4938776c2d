// Reading and writing the scene-object layer of an object record.
#include <cstring>

#include "platform/copy_text.h"
#include "scene/caption_overrides.h"
#include "scene/record_io.h"
#include "scene/scene_object.h"

namespace {

// Reads n rule bodies of two texts each; a file that ends stops the list.
template <typename Rule, typename Fill>
void ReadRules(std::FILE* file, std::list<std::unique_ptr<Rule>>& rules, Fill fill) {
  std::int16_t n = 0;
  ReadI16(file, &n);
  for (std::int16_t i = 0; i < n; ++i) {
    char first[256], second[256];
    // A rule cut off by the end of the file is dropped, and the rules before it are kept. If the
    // count itself cannot be read, n stays 0 and the list gets nothing.
    if (!ReadText(file, first, sizeof first) || !ReadText(file, second, sizeof second)) return;
    auto rule = std::make_unique<Rule>();
    fill(*rule, first, second);
    rules.push_back(std::move(rule));
  }
}

}  // namespace

void SceneObject::Load(std::FILE* file) {
  std::int16_t count = 0;
  ReadI16(file, &count);
  // Set before the fields are read: a record that stops before its `locked` field leaves these
  // kinds locked, while one that has the field overrides this.
  if (typeTag == kTagObject2D || typeTag == kTagAnimation2D || typeTag == kTagVideo) locked = 1;

  RecordFieldCounter field(count);
  // Each reader first asks the counter whether the record has another field. The result of the
  // read itself is ignored, so only the counter stops the sequence.
  auto text = [&](char* value, std::size_t size) { return field.Next() && (ReadText(file, value, size), true); };
  auto u32 = [&](std::uint32_t* value) { return field.Next() && (ReadU32(file, value), true); };
  auto i32 = [&](std::int32_t* value) { return field.Next() && (ReadI32(file, value), true); };
  auto f32 = [&](float* value) { return field.Next() && (ReadF32(file, value), true); };
  // The alpha of a colour is not part of the record.
  auto colour = [&](D3DCOLORVALUE* c) { return f32(&c->r) && f32(&c->g) && f32(&c->b); };

  // The fields sit in a lambda so that a return skips just the remaining ones; members not reached
  // keep their values, and the steps after it still run.
  [&] {
    if (!text(name, sizeof name)) return;
    if (!text(defaultCaption, sizeof defaultCaption)) return;
    LookupCaptionOverride(defaultCaption, defaultCaptionOverride);
    if (!u32(&alphaBlend) || !u32(&lighting)) return;
    // Fields carry no names, only their order, so saveFlags must be the same here as when the
    // record was saved. A different flag would shift every later value into the wrong member.
    if (saveFlags & kSavePosition)
      if (!f32(&position[0]) || !f32(&position[1]) || !f32(&position[2])) return;
    if (saveFlags & kSaveRotation)
      if (!f32(&rotation[0]) || !f32(&rotation[1]) || !f32(&rotation[2])) return;
    if (saveFlags & kSaveMaterial) {
      if (!colour(&material.Diffuse) || !colour(&material.Ambient) || !colour(&material.Specular) ||
          !colour(&material.Emissive) || !f32(&material.Power))
        return;
    }
    if (!u32(&isDefaultPlayer)) return;
    if (!i32(&screenRect.left) || !i32(&screenRect.top) || !i32(&screenRect.right) || !i32(&screenRect.bottom))
      return;
    if (saveFlags & kSaveEvents) {
      if (!text(defaultEvents, sizeof defaultEvents)) return;
      // A whole rule list counts as one field, however many rules it holds.
      if (!field.Next()) return;
      ReadRules(file, captionRules, [](ObjectCaptionRule& rule, const char* condition, const char* caption) {
        CopyText(rule.condition, condition);
        CopyText(rule.caption, caption);
        LookupCaptionOverride(rule.caption, rule.captionOverride);
      });
      if (!field.Next()) return;
      ReadRules(file, eventRules, [](ObjectEventRule& rule, const char* condition, const char* events) {
        CopyText(rule.condition, condition);
        CopyText(rule.events, events);
      });
    }
    if (!f32(&scale[0]) || !f32(&moveSpeed)) return;
    if (!text(visibilityCondition, sizeof visibilityCondition)) return;
    if (!f32(&scale[1]) || !f32(&scale[2])) return;
    if (!u32(&reservedFlag) || !u32(&locked) || !u32(&nonEssential)) return;
    if (!text(ambientSound, sizeof ambientSound) || !u32(&ambientSoundMode)) return;
    if (!field.Next()) return;
    ReadI16(file, &soundFrame);
    f32(&sortDepth);
  }();

  loadedRect = screenRect;
  // -1 stands for "same as the first scale": 2, -1, -1 becomes 2, 2, 2.
  if (scale[1] == -1.0f) scale[1] = scale[0];
  if (scale[2] == -1.0f) scale[2] = scale[0];
  char stored[256];
  // SetName gets a copy, so its source is not the member buffer itself. The copy takes 256 bytes,
  // which `name` must therefore hold.
  std::memcpy(stored, name, sizeof stored);
  SetName(stored);
}

// Writes the fields in exactly the order Load reads them, with one chunk.Field() for each
// field.Next() there. A new field belongs at the end of both, so that records with a smaller count
// still load.
void SceneObject::Save(std::FILE* file) {
  ChunkWriter chunk(file, typeTag);
  // Texts take a fixed 256 bytes, so the members Load reads them into must have that size.
  auto text = [&](const char* value) { WriteText(file, value, 256), chunk.Field(); };
  auto u32 = [&](std::uint32_t value) { WriteU32(file, value), chunk.Field(); };
  auto i32 = [&](std::int32_t value) { WriteI32(file, value), chunk.Field(); };
  auto f32 = [&](float value) { WriteF32(file, value), chunk.Field(); };
  auto colour = [&](const D3DCOLORVALUE& c) { f32(c.r), f32(c.g), f32(c.b); };

  text(name);
  text(defaultCaption);
  u32(alphaBlend);
  u32(lighting);
  if (saveFlags & kSavePosition) f32(position[0]), f32(position[1]), f32(position[2]);
  if (saveFlags & kSaveRotation) f32(rotation[0]), f32(rotation[1]), f32(rotation[2]);
  if (saveFlags & kSaveMaterial) {
    // The comma operator works from left to right, which keeps the colours in the order Load
    // expects.
    colour(material.Diffuse), colour(material.Ambient), colour(material.Specular), colour(material.Emissive);
    f32(material.Power);
  }
  u32(isDefaultPlayer);
  i32(screenRect.left), i32(screenRect.top), i32(screenRect.right), i32(screenRect.bottom);
  if (saveFlags & kSaveEvents) {
    text(defaultEvents);
    WriteI16(file, static_cast<std::int16_t>(captionRules.size()));
    // The caption overrides are not written, since Load looks them up again from the captions.
    for (const auto& rule : captionRules) WriteText(file, rule->condition, 256), WriteText(file, rule->caption, 256);
    chunk.Field();
    WriteI16(file, static_cast<std::int16_t>(eventRules.size()));
    for (const auto& rule : eventRules) WriteText(file, rule->condition, 256), WriteText(file, rule->events, 256);
    chunk.Field();
  }
  f32(scale[0]);
  f32(moveSpeed);
  text(visibilityCondition);
  // Load has already replaced a -1 here, so a loaded object is saved with its actual scales.
  f32(scale[1]);
  f32(scale[2]);
  u32(reservedFlag);
  u32(locked);
  u32(nonEssential);
  text(ambientSound);
  u32(ambientSoundMode);
  WriteI16(file, soundFrame), chunk.Field();
  f32(sortDepth);
  chunk.Finish();
}
