#include "script/queue_links.h"

#include "scene/location.h"
#include "scene/scene.h"

SceneObject* QueueDefaultActor() { return TheCurrentScene ? TheCurrentScene->GetPlayer() : nullptr; }

void FinishLocationEvent(EventQueue& queue, const EventRecord& /*event*/) {
  // Interface: hide the loading percentage. Locations: enter the entry scene with the entry index
  // atoi(event.arg2). Interface: set locationShown.
  queue.actor = nullptr;
  queue.owner = nullptr;
  // Main loop: ResetFrameClock, so the loading time does not count as game time.
}

void FinishMovieEvent(EventQueue& queue) {
  DestroyMoviePlayer(queue.movie);
  queue.movie = nullptr;
}

void FinishSceneEvent(EventQueue& /*queue*/) {
  // Scenes: when an actor and a current scene exist, the new scene's object whose name contains
  // the actor's name becomes the actor; none found leaves it unchanged.
}

void ResumeIdleScripts(EventQueue& /*queue*/) {
  // Characters: owner and actor that are non-player characters ('NPCX') resume their idle scripts.
}

void PollLocationEvent(EventQueue& /*queue*/) {
  // Locations: load the next scene file, show the progress, and at 100 start the closing timer.
}

void PollMovieEvent(EventQueue& /*queue*/) {
  // Movies: EventDone("movie") once the player has shown its last frame.
}

void SwitchActorToRun(EventQueue& /*queue*/) {
  // Characters: the actor switches its walk to a run.
}

void DestroyMoviePlayer(MoviePlayer* /*movie*/) {
  // Movies: delete the player. No player can exist before the movie player does.
}
