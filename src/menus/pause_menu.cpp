#include "menus/pause_menu.h"

PauseMenu* ThePauseMenu = nullptr;

PauseMenu::PauseMenu() { ThePauseMenu = this; }

PauseMenu::~PauseMenu() {
  if (ThePauseMenu == this) ThePauseMenu = nullptr;
}

void PauseMenu::Update(float) {}
void PauseMenu::Draw() {}

void PauseMenu::OnMouseDown(std::uint32_t, std::uint32_t) {}
void PauseMenu::OnMouseUp(std::uint32_t, std::uint32_t) {}
void PauseMenu::OnKeyDown(std::uint32_t, std::uint32_t) {}

bool PauseMenuActive() { return ThePauseMenu && ThePauseMenu->active; }
