// Full-screen movies.
#include "platform/sound_system.h"
#include "script/verbs.h"

void VerbMovie(EventQueue& queue, const EventRecord& event) {
  if (TheSoundSystem) TheSoundSystem->StopLoops(1);  // a movie stops every scene loop
  CompleteAtOnce(queue, event);  // no player yet
}
