// One device light placed in a scene: sent and enabled when its scene is entered, switchable by
// script and optionally blinking. It draws nothing and is never picked.
#pragma once

#include <cstdint>
#include <cstdio>

#include "scene/scene_object.h"

class LightObject : public SceneObject {
 public:
  LightObject();
  ~LightObject() override;

  void Render() override;
  void Update(float dt) override;
  int HitTest(std::int16_t x, std::int16_t y) override;
  void Save(std::FILE* file) override;
  void Load(std::FILE* file) override;
  void SetActive(int on) override;

  void TurnOn();
  void TurnOff();
  // Sends the light and its last state to the device, or switches it off there; lit is kept.
  void ApplyToDevice(int on);

  D3DLIGHT8 light;
  std::uint32_t turnedOn = 1;  // lit when its scene becomes current
  float toggleSeconds = 0;     // blinking period; 0 never blinks
  float toggleTimer = 0;       // seconds to the next blink
  std::int16_t lit = 0;        // the state last given to the device
};

SceneObject* CreateLightObject();
