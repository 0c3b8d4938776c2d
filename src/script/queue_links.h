// What the event queue asks of the subsystems that perform its events: the follow-ups of completed
// events, the per-frame polls and the characters. They live here, apart from the queue, so that
// the queue itself knows nothing of scenes, locations, movies or characters.
#pragma once

#include "script/event_queue.h"

// The character the queue's character verbs act on: the current scene's player character.
SceneObject* QueueDefaultActor();

// Follow-ups of EventDone, run before the event is removed.
void FinishLocationEvent(EventQueue& queue, const EventRecord& event);
void FinishMovieEvent(EventQueue& queue);
void FinishSceneEvent(EventQueue& queue);

// The main queue ran empty: idle scripts of a non-player owner or actor resume.
void ResumeIdleScripts(EventQueue& queue);

// Per-frame work of a running "location" or "movie" event.
void PollLocationEvent(EventQueue& queue);
void PollMovieEvent(EventQueue& queue);

void SwitchActorToRun(EventQueue& queue);
void DestroyMoviePlayer(MoviePlayer* movie);
