// An overlay and a pause menu that write down every call the loop and the window procedure make.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "menus/pause_menu.h"
#include "ui/interface.h"

using CallLog = std::vector<std::string>;

class RecordingInterface : public Interface {
 public:
  explicit RecordingInterface(CallLog& log) : log_(log) {}

  void Update(float dt) override;
  void Draw() override { log_.push_back("I.Draw"); }
  // The real fonts must let go of the device for its reset.
  void InvalidateFonts() override {
    log_.push_back("I.InvalidateFonts");
    Interface::InvalidateFonts();
  }
  void RestoreFonts() override {
    log_.push_back("I.RestoreFonts");
    Interface::RestoreFonts();
  }
  void OnLeftButtonDown(std::uint32_t keyFlags, std::int16_t x, std::int16_t y) override;
  void OnLeftButtonUp(std::int16_t x, std::int16_t y) override;
  void OnRightButtonDown(std::uint32_t keyFlags) override;
  void OnRightButtonUp() override { log_.push_back("I.RightUp"); }
  void OnMiddleButtonDown() override { log_.push_back("I.MiddleDown"); }
  void OnWheelUp() override { log_.push_back("I.WheelUp"); }
  void OnWheelDown() override { log_.push_back("I.WheelDown"); }
  void OnKeyDown(std::uint32_t virtualKey, std::uint32_t keyData) override;
  void OnKeyUp(std::uint32_t virtualKey) override;

  std::vector<float> updates;          // every dt handed to Update
  std::function<void()> onUpdate;      // runs inside Update when set

 private:
  CallLog& log_;
};

class RecordingPauseMenu : public PauseMenu {
 public:
  explicit RecordingPauseMenu(CallLog& log) : log_(log) {}

  void Update(float dt) override;
  void Draw() override { log_.push_back("P.Draw"); }
  void OnMouseDown(std::uint32_t flags, std::uint32_t point) override;
  void OnMouseUp(std::uint32_t flags, std::uint32_t point) override;
  void OnKeyDown(std::uint32_t virtualKey, std::uint32_t keyData) override;

 private:
  CallLog& log_;
};
