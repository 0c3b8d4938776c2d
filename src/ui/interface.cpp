#include "ui/interface.h"

Interface* TheInterface = nullptr;

Interface::Interface() { TheInterface = this; }

Interface::~Interface() {
  if (TheInterface == this) TheInterface = nullptr;
}

void Interface::Update(float) {}
void Interface::Draw() {}
void Interface::InvalidateFonts() {}
void Interface::RestoreFonts() {}

void Interface::OnLeftButtonDown(std::uint32_t, std::int16_t, std::int16_t) {}
void Interface::OnLeftButtonUp(std::int16_t, std::int16_t) {}
void Interface::OnRightButtonDown(std::uint32_t) {}
void Interface::OnRightButtonUp() {}
void Interface::OnMiddleButtonDown() {}
void Interface::OnWheelUp() {}
void Interface::OnWheelDown() {}
void Interface::OnKeyDown(std::uint32_t, std::uint32_t) {}
void Interface::OnKeyUp(std::uint32_t) {}
