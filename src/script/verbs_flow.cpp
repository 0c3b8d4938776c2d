// Flow and input.
#include <cstdlib>

#include "app/main_loop.h"
#include "script/verbs.h"

void VerbJuncture(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // a marker read by conversations
}

void VerbLock(EventQueue& queue, const EventRecord& event) {
  queue.inputLocked = 1;
  CompleteAtOnce(queue, event);
}

void VerbMainloop(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // a marker read by conversations
}

void VerbQuit(EventQueue& queue, const EventRecord& event) {
  RequestQuit();  // the loop ends after this iteration
  CompleteAtOnce(queue, event);
}

void VerbTerminate(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // a marker read by conversations
}

void VerbUnlock(EventQueue& queue, const EventRecord& event) {
  queue.inputLocked = 0;
  CompleteAtOnce(queue, event);
}

void VerbWait(EventQueue& queue, const EventRecord& event) {
  const float seconds = static_cast<float>(std::atof(event.arg1));
  // No time, a negative one or no number at all (NaN included) completes at once.
  if (!(seconds > 0.0f)) {
    CompleteAtOnce(queue, event);
    return;
  }
  queue.timer = seconds;
}
