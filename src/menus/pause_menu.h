// The menu overlay: the pause list, prompts and pages. While active it owns the frame and the input.
#pragma once

#include <cstdint>

class PauseMenu {
 public:
  // Stores itself in ThePauseMenu.
  PauseMenu();
  virtual ~PauseMenu();

  virtual void Update(float dt);
  virtual void Draw();

  // Input while active. point packs x in its low and y in its high 16 bits, both signed;
  // bit 30 of keyData is set for a key that was already down.
  virtual void OnMouseDown(std::uint32_t flags, std::uint32_t point);
  virtual void OnMouseUp(std::uint32_t flags, std::uint32_t point);
  virtual void OnKeyDown(std::uint32_t virtualKey, std::uint32_t keyData);

  std::int32_t active = 0;
};

extern PauseMenu* ThePauseMenu;

// The menu exists and owns the frame.
bool PauseMenuActive();
