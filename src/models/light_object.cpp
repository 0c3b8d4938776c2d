/*
 * Keeps one Direct3D light record and mirrors it to the device slot lightIndex. SetActive sends
 * the whole record before enabling it when the scene is entered; TurnOn, TurnOff and the blink
 * timer in Update then change only the enable state. Load and Save walk the same fields in the
 * same order, so a field added to one must be added to the other at the same place.
 */
#include "models/light_object.h"

#include "app/device.h"
#include "scene/record_io.h"
#include "scene/type_tag.h"

namespace {

void EnableOnDevice(std::uint16_t index, bool on) {
  if (TheDevice) TheDevice->LightEnable(index, on ? TRUE : FALSE);
}

void SendToDevice(std::uint16_t index, const D3DLIGHT8& light) {
  if (TheDevice) TheDevice->SetLight(index, &light);
}

}  // namespace

SceneObject* CreateLightObject() { return new LightObject; }

LightObject::LightObject() {
  typeTag = kTagLight;
  saveFlags = kSavePosition;
  light = {};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {-1, -1, -100};
  light.Range = 1000;
  light.Falloff = 1;
  light.Theta = 0.5f;
  light.Phi = 1;
}

// The device holds the enable state by index, so without this the light would go on shining after
// its object is gone.
LightObject::~LightObject() { EnableOnDevice(lightIndex, false); }

void LightObject::Render() {}

int LightObject::HitTest(std::int16_t, std::int16_t) { return 0; }

void LightObject::TurnOn() {
  lit = 1;
  EnableOnDevice(lightIndex, true);
}

void LightObject::TurnOff() {
  lit = 0;
  EnableOnDevice(lightIndex, false);
}

void LightObject::ApplyToDevice(int on) {
  if (on) {
    SendToDevice(lightIndex, light);
    // lit is untouched by the other branch, so a call with 0 and then 1 brings back a light that
    // was on and leaves a dark one dark.
    EnableOnDevice(lightIndex, lit >= 1);
  } else {
    EnableOnDevice(lightIndex, false);
  }
}

void LightObject::SetActive(int on) {
  SceneObject::SetActive(on);
  if (!active) {
    EnableOnDevice(lightIndex, false);
    lit = 0;
    return;
  }
  // With every attenuation term 0 the device's light would divide by zero: point lights get a gentle
  // fall-off, spot lights a constant term.
  if (light.Type == D3DLIGHT_POINT && light.Attenuation1 == 0) light.Attenuation1 = 0.0015f;
  if (light.Type == D3DLIGHT_SPOT && light.Attenuation0 == 0) light.Attenuation0 = 1.0f;
  SendToDevice(lightIndex, light);
  // A hidden or switched-off light is still sent, so a later TurnOn only has to enable it.
  lit = turnedOn && visible ? 1 : 0;
  EnableOnDevice(lightIndex, lit != 0);
}

// Blinking runs whether or not the light is switched on; one toggle per update at most.
void LightObject::Update(float dt) {
  if (toggleTimer <= 0) return;
  toggleTimer -= dt;
  if (toggleTimer > 0) return;
  if (lit < 1)
    TurnOn();
  else
    TurnOff();
  // The overshoot is dropped: with a period of 0.5 and updates of 0.3 the light toggles on every
  // second update, 0.6 seconds apart.
  toggleTimer = toggleSeconds;
}

void LightObject::Load(std::FILE* file) {
  std::int16_t count = 0;
  ReadI16(file, &count);
  RecordFieldCounter field(count);
  // The comma discards the result of ReadF32, so only field.Next() can end the chain.
  auto f32 = [&](float* value) { return field.Next() && (ReadF32(file, value), true); };
  auto colour = [&](D3DCOLORVALUE* c) { return f32(&c->r) && f32(&c->g) && f32(&c->b); };
  auto vector = [&](D3DVECTOR* v) { return f32(&v->x) && f32(&v->y) && f32(&v->z); };
  // Wrapped in a lambda so that a return leaves the field list early while the blink timer and the
  // position below are still set.
  [&] {
    std::uint16_t type = static_cast<std::uint16_t>(light.Type);
    if (!field.Next()) return;
    if (ReadU16(file, &type)) light.Type = static_cast<D3DLIGHTTYPE>(type);
    if (!vector(&light.Position) || !vector(&light.Direction)) return;
    if (!colour(&light.Diffuse) || !colour(&light.Ambient) || !colour(&light.Specular)) return;
    if (!f32(&light.Range) || !f32(&light.Attenuation0) || !f32(&light.Attenuation1) || !f32(&light.Attenuation2))
      return;
    if (!f32(&light.Theta) || !f32(&light.Phi)) return;
    if (!field.Next()) return;
    ReadU32(file, &turnedOn);
    f32(&toggleSeconds);
  }();
  toggleTimer = toggleSeconds;
  position[0] = light.Position.x;
  position[1] = light.Position.y;
  position[2] = light.Position.z;
}

void LightObject::Save(std::FILE* file) {
  // One Field call goes with each value, 24 in all. Alpha of the three colours is neither written
  // nor read back.
  ChunkWriter chunk(file, kTagLight);
  auto f32 = [&](float value) { WriteF32(file, value), chunk.Field(); };
  auto colour = [&](const D3DCOLORVALUE& c) { f32(c.r), f32(c.g), f32(c.b); };
  auto vector = [&](const D3DVECTOR& v) { f32(v.x), f32(v.y), f32(v.z); };
  WriteU16(file, static_cast<std::uint16_t>(light.Type & 0xFFFF));
  chunk.Field();
  vector(light.Position);
  vector(light.Direction);
  colour(light.Diffuse);
  colour(light.Ambient);
  colour(light.Specular);
  f32(light.Range);
  f32(light.Attenuation0);
  f32(light.Attenuation1);
  f32(light.Attenuation2);
  f32(light.Theta);
  f32(light.Phi);
  WriteU32(file, turnedOn);
  chunk.Field();
  f32(toggleSeconds);
  chunk.Finish();
}
