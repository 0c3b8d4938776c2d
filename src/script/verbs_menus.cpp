// Menus.
#include <cstdlib>

#include "menus/pause_menu.h"
#include "script/verbs.h"

// Without a pause menu the menu verbs do nothing, yet still complete, so the script goes on.
void VerbCapture(EventQueue& queue, const EventRecord& event) {
  if (ThePauseMenu) ThePauseMenu->CaptureSlotThumbnail();
  CompleteAtOnce(queue, event);
}

void VerbInitload(EventQueue& queue, const EventRecord& event) {
  if (ThePauseMenu) ThePauseMenu->OpenLoadPage();
  CompleteAtOnce(queue, event);
}

void VerbInitoptions(EventQueue& queue, const EventRecord& event) {
  if (ThePauseMenu) ThePauseMenu->OpenOptionsPage();
  CompleteAtOnce(queue, event);
}

// The event completes without waiting for the answer. A second word that is empty or no number
// gives prompt id 0.
void VerbYesno(EventQueue& queue, const EventRecord& event) {
  if (ThePauseMenu) ThePauseMenu->ShowYesNoPrompt(event.arg1, static_cast<MenuPromptId>(std::atoi(event.arg2)));
  CompleteAtOnce(queue, event);
}
