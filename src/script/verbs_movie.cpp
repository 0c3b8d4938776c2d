// Full-screen movies.
#include "objects2d/movie_player.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/verbs.h"

void VerbMovie(EventQueue& queue, const EventRecord& event) {
  if (GiveToMainQueue(queue, event)) return;  // only its movie is shown and polled
  if (TheCurrentScene) {
    TheCurrentScene->Deactivate();
    TheCurrentScene = nullptr;  // until a later "scene" or "location" brings one back
  }
  if (TheSoundSystem) TheSoundSystem->StopLoops(1);  // a movie stops every scene loop
  delete queue.movie;
  queue.movie = new MoviePlayer();
  if (!queue.movie->Open(event.arg1)) {
    delete queue.movie;
    queue.movie = nullptr;
    CompleteAtOnce(queue, event);
  }
  // Otherwise the poll ends it after the last frame, or the timer after a key press.
}
