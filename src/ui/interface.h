// The 2D overlay over the current scene and the receiver of the game-screen input.
#pragma once

#include <cstdint>

class Interface {
 public:
  // Stores itself in TheInterface.
  Interface();
  virtual ~Interface();

  virtual void Update(float dt);
  virtual void Draw();
  // Before and after a device reset: the fonts drop and rebuild their device objects.
  virtual void InvalidateFonts();
  virtual void RestoreFonts();

  // Game-screen input, routed here by the window procedure; x and y are client pixels.
  virtual void OnLeftButtonDown(std::uint32_t keyFlags, std::int16_t x, std::int16_t y);
  virtual void OnLeftButtonUp(std::int16_t x, std::int16_t y);
  virtual void OnRightButtonDown(std::uint32_t keyFlags);
  virtual void OnRightButtonUp();
  virtual void OnMiddleButtonDown();
  // One call per wheel notch.
  virtual void OnWheelUp();
  virtual void OnWheelDown();
  virtual void OnKeyDown(std::uint32_t virtualKey, std::uint32_t keyData);
  virtual void OnKeyUp(std::uint32_t virtualKey);
};

extern Interface* TheInterface;
