/*
 * Turns calls on the overlay and the pause menu into lines of a log that the test owns, marked
 * "I." and "P." by receiver. Both objects can write to one log, so its order is the order of the
 * calls across them. Tests compare whole lines, so a changed format here must be changed in their
 * expected texts too.
 */
#include "recorders.h"

#include <cstdio>

namespace {

// Lines longer than 127 characters are cut. The arguments pass through C varargs, so each must
// match its specifier; 16-bit coordinates widen to int and keep their sign with %d.
std::string Format(const char* format, auto... args) {
  char text[128];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

// The hook runs last, so it finds its own update already recorded.
void RecordingInterface::Update(float dt) {
  log_.push_back("I.Update");
  updates.push_back(dt);
  if (onUpdate) onUpdate();
}

void RecordingInterface::OnLeftButtonDown(std::uint32_t keyFlags, std::int16_t x, std::int16_t y) {
  log_.push_back(Format("I.LeftDown(%u,%d,%d)", keyFlags, x, y));
}

void RecordingInterface::OnLeftButtonUp(std::int16_t x, std::int16_t y) {
  log_.push_back(Format("I.LeftUp(%d,%d)", x, y));
}

void RecordingInterface::OnRightButtonDown(std::uint32_t keyFlags) {
  log_.push_back(Format("I.RightDown(%u)", keyFlags));
}

// %#x puts 0x before a nonzero value, but zero is written as plain 0.
void RecordingInterface::OnKeyDown(std::uint32_t virtualKey, std::uint32_t keyData) {
  log_.push_back(Format("I.KeyDown(%u,%#x)", virtualKey, keyData));
}

void RecordingInterface::OnKeyUp(std::uint32_t virtualKey) { log_.push_back(Format("I.KeyUp(%u)", virtualKey)); }

void RecordingPauseMenu::Update(float) { log_.push_back("P.Update"); }

void RecordingPauseMenu::OnMouseDown(std::uint32_t flags, std::uint32_t point) {
  log_.push_back(Format("P.MouseDown(%u,%#x)", flags, point));
}

void RecordingPauseMenu::OnMouseUp(std::uint32_t flags, std::uint32_t point) {
  log_.push_back(Format("P.MouseUp(%u,%#x)", flags, point));
}

void RecordingPauseMenu::OnKeyDown(std::uint32_t virtualKey, std::uint32_t keyData) {
  log_.push_back(Format("P.KeyDown(%u,%#x)", virtualKey, keyData));
}
