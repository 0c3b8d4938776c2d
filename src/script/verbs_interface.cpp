// Screen fades and letterbox bars.
#include <strings.h>

#include "script/verbs.h"
#include "ui/interface.h"

void VerbFade(EventQueue& queue, const EventRecord& event) {
  if (!TheInterface) {
    CompleteAtOnce(queue, event);
    return;
  }
  TheInterface->StartFade(strcasecmp(event.arg1, "in") == 0 ? kFadeFromBlack : kFadeToBlack, 8, 0.01f);
  // The end of a fade is told to the main queue only.
  if (&queue != TheEventQueue) CompleteAtOnce(queue, event);
}

void VerbLetterbox(EventQueue& queue, const EventRecord& event) {
  if (TheInterface) {
    if (strcasecmp(event.arg1, "start") == 0 || strcasecmp(event.arg1, "end") == 0) {
      const bool in = strcasecmp(event.arg1, "start") == 0;
      TheInterface->SetLetterbox(in ? kLetterboxSlidingIn : kLetterboxSlidingOut, &queue);
      return;  // the slide's end tells this queue "letterbox"
    }
    if (strcasecmp(event.arg1, "on") == 0) TheInterface->SetLetterbox(kLetterboxOn, nullptr);
    if (strcasecmp(event.arg1, "off") == 0) TheInterface->SetLetterbox(kLetterboxOff, nullptr);
  }
  CompleteAtOnce(queue, event);
}
