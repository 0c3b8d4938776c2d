// Full-screen movies.
#include "script/verbs.h"

void VerbMovie(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}
