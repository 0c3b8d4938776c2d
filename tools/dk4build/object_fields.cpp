#include "dk4build/object_fields.h"

#include <memory>

#include "objects2d/object2d.h"
#include "platform/copy_text.h"
#include "scene/scene_object.h"

namespace {

void Vec3(const Json& source, const char* key, float* out) {
  if (!source.contains(key)) return;
  for (int i = 0; i < 3; ++i) out[i] = source[key][i].get<float>();
}

template <size_t N>
void Text(const Json& source, const char* key, char (&out)[N]) {
  if (source.contains(key)) CopyText(out, source[key].get<std::string>().c_str());
}

// The 'SPRT' fields of screen pictures: "scroll": {"mode": 0..4, "speed"}, "filter": 0..2.
void SetPictureFields(Object2D& o, const Json& s) {
  if (s.contains("scroll")) {
    o.scrollMode = static_cast<std::int16_t>(s["scroll"].value("mode", 0));
    o.scrollSpeed = s["scroll"].value("speed", o.scrollSpeed);
  }
  o.filter = static_cast<std::int16_t>(s.value("filter", static_cast<int>(o.filter)));
}

}  // namespace

void SetObjectFields(SceneObject& o, const Json& s) {
  // The name is stored as written; naming through SetName would load the picture or model here.
  Text(s, "name", o.name);
  Text(s, "caption", o.defaultCaption);
  Text(s, "events", o.defaultEvents);
  Text(s, "visible", o.visibilityCondition);
  Text(s, "ambientSound", o.ambientSound);
  Vec3(s, "position", o.position);
  Vec3(s, "rotation", o.rotation);
  if (s.contains("scale")) {
    if (s["scale"].is_array())
      Vec3(s, "scale", o.scale);
    else
      o.scale[0] = o.scale[1] = o.scale[2] = s["scale"].get<float>();
  }
  o.alphaBlend = s.value("alphaBlend", o.alphaBlend);
  o.lighting = s.value("lighting", o.lighting);
  o.nonEssential = s.value("nonEssential", o.nonEssential);
  o.ambientSoundMode = s.value("ambientSoundMode", o.ambientSoundMode);
  o.sortDepth = s.value("sortDepth", o.sortDepth);
  o.moveSpeed = s.value("moveSpeed", o.moveSpeed);
  o.isDefaultPlayer = s.value("defaultPlayer", o.isDefaultPlayer);
  if (s.contains("rect")) {
    const auto& r = s["rect"];
    o.screenRect = RECT{r[0].get<LONG>(), r[1].get<LONG>(), r[2].get<LONG>(), r[3].get<LONG>()};
  }
  for (const auto& rule : s.value("captions", Json::array())) {
    auto r = std::make_unique<ObjectCaptionRule>();
    CopyText(r->condition, rule[0].get<std::string>().c_str());
    CopyText(r->caption, rule[1].get<std::string>().c_str());
    o.captionRules.push_back(std::move(r));
  }
  for (const auto& rule : s.value("rules", Json::array())) {
    auto r = std::make_unique<ObjectEventRule>();
    CopyText(r->condition, rule[0].get<std::string>().c_str());
    CopyText(r->events, rule[1].get<std::string>().c_str());
    o.eventRules.push_back(std::move(r));
  }
  if (o.typeTag == kTagObject2D) SetPictureFields(static_cast<Object2D&>(o), s);
}
