#include "script/queue_links.h"

#include <cstdlib>

#include "app/main_loop.h"
#include "characters/walking_character.h"
#include "objects2d/movie_player.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "ui/interface.h"

SceneObject* QueueDefaultActor() { return TheCurrentScene ? TheCurrentScene->GetPlayer() : nullptr; }

void FinishLocationEvent(EventQueue& queue, const EventRecord& event) {
  // Only a load the main queue began finishes here: a refused location began none (the scene on
  // screen and the queue's actor stay), and another queue's was handed to the main queue, whose
  // own load may be under way.
  if (!TheLocationLoadInProgress || (TheEventQueue && &queue != TheEventQueue)) return;
  if (TheInterface) TheInterface->SetLoadingPercent(-1);
  FinishLocationLoad(static_cast<std::int16_t>(std::atoi(event.arg2)));
  SetLocationShown(1);
  queue.actor = nullptr;
  queue.owner = nullptr;
  ResetFrameClock();  // the loading time does not count as game time
}

void FinishMovieEvent(EventQueue& queue) {
  DestroyMoviePlayer(queue.movie);
  // The queue's destructor also deletes this pointer, so it must not keep the old address.
  queue.movie = nullptr;
}

void FinishSceneEvent(EventQueue& queue) {
  // The character of the same name in the new scene takes over the character verbs.
  if (!queue.actor || !TheCurrentScene) return;
  if (SceneObject* same = TheCurrentScene->FindObject(queue.actor->name, 1, 0)) queue.actor = same;
}

void ResumeIdleScripts(EventQueue& queue) {
  // The plain pointers: a list of the links themselves would link to both objects anew.
  for (SceneObject* object : {queue.owner.get(), queue.actor.get()})
    if (WalkingCharacter* character = AsWalkingCharacter(object); character && character->typeTag == kTagNpc)
      character->ResumeIdleScript();
}

void PollLocationEvent(EventQueue& queue) {
  // Behind a loading screen, its fade finishes first.
  if (LocationShown() && TheInterface->fadeMode != kFadeNone) return;
  // A large scene file is read over several frames, so that the loading screen keeps moving.
  constexpr float kReadSecondsPerFrame = 0.005f;
  const std::int16_t progress = LoadNextScene(queue.current->arg1, kReadSecondsPerFrame);
  if (TheInterface) TheInterface->SetLoadingPercent(progress);
  if (progress < 100) return;
  if (LocationShown()) {
    TheInterface->StartFade(kFadeToBlack, 8, 0.01f);
    queue.timer = 0.75f;
  } else {
    queue.timer = 0.01f;
  }
}

void PollMovieEvent(EventQueue& queue) {
  // EventDone deletes the movie through FinishMovieEvent, so queue.movie must not be used after
  // this call.
  if (queue.movie && queue.movie->Advance()) queue.EventDone("movie");
}

void SwitchActorToRun(EventQueue& queue) {
  if (WalkingCharacter* character = AsWalkingCharacter(queue.actor)) character->SwitchToRun();
}

// The delete sits here because the queue's header only declares MoviePlayer, and deleting needs
// the full type. Null is allowed.
void DestroyMoviePlayer(MoviePlayer* movie) { delete movie; }
