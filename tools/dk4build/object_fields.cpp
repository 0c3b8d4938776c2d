/*
 * Copies the JSON description of one object onto an already created SceneObject. SetObjectFields
 * fills the fields common to all objects, then uses the type tag to pick the helper for the
 * concrete class. For most fields a missing key leaves the object's present value alone, but a few
 * switches are reset to a fixed default, as noted where it happens. Lists of rules, wear and
 * entries are appended to what the object already holds.
 */
#include "dk4build/object_fields.h"

#include <memory>

#include "characters/walking_character.h"
#include "models/animated_model.h"
#include "models/light_object.h"
#include "objects2d/animation2d.h"
#include "objects2d/hotspot.h"
#include "objects2d/object2d.h"
#include "objects2d/particle_system.h"
#include "platform/copy_text.h"
#include "scene/scene_object.h"

namespace {

// A missing key leaves all three values as they were; a present one must hold three numbers.
void Vec3(const Json& source, const char* key, float* out) {
  if (!source.contains(key)) return;
  for (int i = 0; i < 3; ++i) out[i] = source[key][i].get<float>();
}

// Taking the array by reference keeps its size N in the type, which a plain char pointer would
// lose.
template <size_t N>
void Text(const Json& source, const char* key, char (&out)[N]) {
  if (source.contains(key)) CopyText(out, source[key].get<std::string>().c_str());
}

// T is deduced from the field, so the JSON number is converted to the field's own type.
template <typename T>
void Number(const Json& source, const char* key, T& out) {
  if (source.contains(key)) out = source[key].get<T>();
}

// The 'SPRT' fields of screen pictures: "scroll": {"mode": 0..4, "speed"}, "filter": 0..2.
void SetPictureFields(Object2D& o, const Json& s) {
  if (s.contains("scroll")) {
    // A "scroll" object without "mode" sets the mode to 0, whereas a missing "speed" keeps the
    // current speed.
    o.scrollMode = static_cast<std::int16_t>(s["scroll"].value("mode", 0));
    o.scrollSpeed = s["scroll"].value("speed", o.scrollSpeed);
  }
  o.filter = static_cast<std::int16_t>(s.value("filter", static_cast<int>(o.filter)));
}

// "flipbook": {"flags": [names of the playback flags], "fps", "interval", "loops", "increment",
// "startFrame", "soundDirection"}; the frame sound is "ambientSound" at "soundFrame".
void SetFlipbookFields(BuildContext& ctx, Animation2D& o, const Json& s) {
  static const struct {
    const char* name;
    std::uint32_t flag;
  } kFlags[] = {{"PlayWhenClicked", PlayWhenClicked},     {"PlayContinuously", PlayContinuously},
                {"PlayAtInterval", PlayAtInterval},       {"PlayIncrementally", PlayIncrementally},
                {"StartOff", StartOff},                   {"LoopAnimation", LoopAnimation},
                {"ReverseWhenDone", ReverseWhenDone},     {"OnlyPlayOnce", OnlyPlayOnce},
                {"HideWhenDone", HideWhenDone},           {"StayOnLastFrame", StayOnLastFrame}};
  const Json f = s.value("flipbook", Json::object());
  if (f.contains("flags")) {
    // A "flags" list replaces the present flags instead of adding to them: ["StartOff",
    // "LoopAnimation"] leaves exactly those two bits set, and an empty list clears them all.
    // Without the key the flags stay untouched.
    o.playFlags = 0;
    for (const auto& name : f["flags"]) {
      bool known = false;
      for (const auto& k : kFlags)
        if (name.get<std::string>() == k.name) o.playFlags |= k.flag, known = true;
      // The object's name is already filled in at this point, because SetObjectFields copies it
      // before it calls the helpers.
      if (!known) ctx.Error(std::string(o.name) + ": no flip-book flag " + name.get<std::string>());
    }
  }
  Number(f, "fps", o.framesPerSecond);
  Number(f, "interval", o.playInterval);
  Number(f, "loops", o.loopCount);
  Number(f, "increment", o.framesPerIncrement);
  Number(f, "startFrame", o.startFrame);
  Number(f, "soundDirection", o.soundDirection);
}

// "linked": the name part of the object shown on hover, "hoverSound", "clickSound", "hoverLoop".
void SetHotspotFields(Hotspot& o, const Json& s) {
  Text(s, "linked", o.linkedObject);
  Text(s, "hoverSound", o.hoverSound);
  Text(s, "clickSound", o.clickSound);
  Number(s, "hoverLoop", o.hoverSoundLoop);
}

// "particles": {"colour": [r, g, b], "velocity": [x, y, z], "density", "interval", "intensity",
// "radius", "bounce", "maxBounces", "size", "lifespan", "scatter": bool, "cycle": [on, off]
// seconds, "screenSpace": bool}.
void SetParticleFields(ParticleSystem& o, const Json& s) {
  // Without "particles" an empty object stands in, so the reads below need no separate test and
  // find no keys.
  const Json p = s.value("particles", Json::object());
  if (p.contains("colour"))
    for (int i = 0; i < 3; ++i) o.colour[i] = p["colour"][i].get<float>();
  Vec3(p, "velocity", o.velocity);
  Number(p, "density", o.density);
  Number(p, "interval", o.emissionInterval);
  Number(p, "intensity", o.intensity);
  Number(p, "radius", o.baseRadius);
  Number(p, "bounce", o.bounceFactor);
  Number(p, "maxBounces", o.maxBounces);
  Number(p, "size", o.particleSize);
  Number(p, "lifespan", o.lifespan);
  // Only true changes the kind; false or a missing key leaves it as it was.
  if (p.value("scatter", false)) o.kind = kParticleScatter;
  // The presence of the key is what turns cycling on: [2, 0.5] means 2 seconds on and half a
  // second off.
  if (p.contains("cycle")) {
    o.cycle = 1;
    o.onTime = p["cycle"][0].get<float>();
    o.offTime = p["cycle"][1].get<float>();
  }
  // Unlike the numbers above, this is written each time, so a missing key means 0.
  o.screenSpace = p.value("screenSpace", false) ? 1 : 0;
}

// "light": {"type": "point" | "spot" | "directional", "position", "direction", "diffuse",
// "ambient", "specular" (r, g, b), "range", "attenuation": [a0, a1, a2], "theta", "phi",
// "on": bool, "blink": seconds between toggles}.
void SetLightFields(LightObject& o, const Json& s) {
  const Json l = s.value("light", Json::object());
  const std::string type = l.value("type", std::string("point"));
  // Any other word, or none, gives a point light.
  o.light.Type = type == "spot" ? D3DLIGHT_SPOT : type == "directional" ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
  auto vec = [&](const char* key, D3DVECTOR& v) {
    if (l.contains(key)) v = D3DVECTOR{l[key][0].get<float>(), l[key][1].get<float>(), l[key][2].get<float>()};
  };
  auto colour = [&](const char* key, D3DCOLORVALUE& c) {
    // Only r, g and b are written; the alpha component keeps its value.
    if (l.contains(key)) c.r = l[key][0].get<float>(), c.g = l[key][1].get<float>(), c.b = l[key][2].get<float>();
  };
  vec("position", o.light.Position);
  vec("direction", o.light.Direction);
  colour("diffuse", o.light.Diffuse);
  colour("ambient", o.light.Ambient);
  colour("specular", o.light.Specular);
  Number(l, "range", o.light.Range);
  if (l.contains("attenuation")) {
    o.light.Attenuation0 = l["attenuation"][0].get<float>();
    o.light.Attenuation1 = l["attenuation"][1].get<float>();
    o.light.Attenuation2 = l["attenuation"][2].get<float>();
  }
  Number(l, "theta", o.light.Theta);
  Number(l, "phi", o.light.Phi);
  // A missing "on" turns the light on, whatever the object held before.
  o.turnedOn = l.value("on", true) ? 1 : 0;
  Number(l, "blink", o.toggleSeconds);
}

// Models: "shadow": bool, "wear": [[condition, "wear part" | "attach item"]], "substitutions":
// [[condition, animation, replacement]]; characters also "entries": [[id, [x, y, z], [rotation
// x, y, z]]], "follows": bool and "idle": [[condition, script]] (scripts only of other characters).
void SetModelFields(SceneObject& o, const Json& s) {
  // This is the default branch of the type switch, so objects that are not models arrive here too
  // and leave at the null test.
  auto* model = AsAnimatedModel(&o);
  if (!model) return;
  model->showShadow = s.value("shadow", model->showShadow != 0) ? 1 : 0;
  for (const auto& pair : s.value("wear", Json::array())) {
    auto p = std::make_unique<ModelStringPair>();
    CopyText(p->first, pair[0].get<std::string>().c_str());
    CopyText(p->second, pair[1].get<std::string>().c_str());
    // The list takes over ownership of the pair, so p is empty afterwards. The same holds for the
    // substitutions below.
    model->stringPairs.push_back(std::move(p));
  }
  for (const auto& rule : s.value("substitutions", Json::array())) {
    auto r = std::make_unique<AnimationSubstitution>();
    CopyText(r->condition, rule[0].get<std::string>().c_str());
    CopyText(r->animation, rule[1].get<std::string>().c_str());
    CopyText(r->replacement, rule[2].get<std::string>().c_str());
    model->substitutions.push_back(std::move(r));
  }
  // Plain models are finished here; entries, following and idle scripts exist only on walking
  // characters.
  auto* character = AsWalkingCharacter(&o);
  if (!character) return;
  for (const auto& entry : s.value("entries", Json::array())) {
    EntryPoint e;
    e.id = static_cast<std::int16_t>(entry[0].get<int>());
    for (int i = 0; i < 3; ++i) e.position[i] = entry[1][i].get<float>();
    // The rotation is optional: [3, [1, 0, 2]] has two elements, so the entry point keeps the
    // rotation it was constructed with.
    if (entry.size() > 2)
      for (int i = 0; i < 3; ++i) e.rotation[i] = entry[2][i].get<float>();
    character->entryPoints.push_back(e);
  }
  // A missing "follows" clears the flag, unlike "shadow" above, which keeps the model's own
  // setting.
  character->followsPlayer = s.value("follows", false) ? 1 : 0;
  for (const auto& script : s.value("idle", Json::array()))
    character->AddIdleScript(script[0].get<std::string>().c_str(), script[1].get<std::string>().c_str());
}

}  // namespace

// Common fields come first, then those of the concrete class. The object must already be of the
// class its typeTag names, since the tag alone decides the casts at the end.
void SetObjectFields(BuildContext& ctx, SceneObject& o, const Json& s) {
  // The name is stored as written; naming through SetName would load the picture or model here.
  Text(s, "name", o.name);
  Text(s, "caption", o.defaultCaption);
  Text(s, "events", o.defaultEvents);
  Text(s, "visible", o.visibilityCondition);
  Text(s, "ambientSound", o.ambientSound);
  Vec3(s, "position", o.position);
  Vec3(s, "rotation", o.rotation);
  // One number scales all axes alike, so 1.5 gives 1.5 three times; an array sets each axis
  // separately.
  if (s.contains("scale")) {
    if (s["scale"].is_array())
      Vec3(s, "scale", o.scale);
    else
      o.scale[0] = o.scale[1] = o.scale[2] = s["scale"].get<float>();
  }
  // In this group the field itself is the fallback, so a missing key writes back the value already
  // there.
  o.alphaBlend = s.value("alphaBlend", o.alphaBlend);
  o.lighting = s.value("lighting", o.lighting);
  o.nonEssential = s.value("nonEssential", o.nonEssential);
  o.ambientSoundMode = s.value("ambientSoundMode", o.ambientSoundMode);
  o.sortDepth = s.value("sortDepth", o.sortDepth);
  o.moveSpeed = s.value("moveSpeed", o.moveSpeed);
  o.isDefaultPlayer = s.value("defaultPlayer", o.isDefaultPlayer);
  // The value is read as int and then narrowed, so it has to fit in 16 bits.
  o.soundFrame = static_cast<std::int16_t>(s.value("soundFrame", static_cast<int>(o.soundFrame)));
  if (s.contains("rect")) {
    const auto& r = s["rect"];
    // The order is left, top, right, bottom: [10, 20, 110, 70] describes an area 100 wide and 50
    // high.
    o.screenRect = RECT{r[0].get<LONG>(), r[1].get<LONG>(), r[2].get<LONG>(), r[3].get<LONG>()};
  }
  // Rules are appended in the order of the JSON list, each owned by the object. The event rules
  // below work the same way.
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
  // The static_casts check nothing at run time, so a new case must name a class that objects with
  // that tag really have. Flip-books and hotspots are also screen pictures and therefore take the
  // picture fields as well.
  switch (o.typeTag) {
    case kTagAnimation2D:
      SetFlipbookFields(ctx, static_cast<Animation2D&>(o), s);
      SetPictureFields(static_cast<Object2D&>(o), s);
      break;
    case kTagHotspot:
      SetHotspotFields(static_cast<Hotspot&>(o), s);
      SetPictureFields(static_cast<Object2D&>(o), s);
      break;
    case kTagObject2D:
    case kTagVideo:
      SetPictureFields(static_cast<Object2D&>(o), s);
      break;
    case kTagParticles:
      SetParticleFields(static_cast<ParticleSystem&>(o), s);
      break;
    case kTagLight:
      SetLightFields(static_cast<LightObject&>(o), s);
      break;
    // Tags without a case of their own end here, and SetModelFields finds out for itself whether
    // the object is a model or a character.
    default:
      SetModelFields(o, s);
      break;
  }
}
