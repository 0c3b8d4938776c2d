#include "script/event_queue.h"

#include <strings.h>

#include "app/log.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "scene/scene_object.h"
#include "script/queue_links.h"
#include "script/verbs.h"

EventQueue* TheEventQueue = nullptr;

namespace {

bool Is(const char* verb, const char* name) { return ::strcasecmp(verb, name) == 0; }

// Walking, running and turning leave the player's input free.
bool KeepsInputFree(const char* verb) { return Is(verb, "walk") || Is(verb, "run") || Is(verb, "rotate"); }

bool IsMove(const char* verb) {
  return ContainsNoCase(verb, "walk") || ContainsNoCase(verb, "run") || ContainsNoCase(verb, "rotate");
}

}  // namespace

EventQueue::~EventQueue() {
  ClearEvents();
  DestroyMoviePlayer(movie);
  movie = nullptr;
}

void EventQueue::QueueEvents(const char* events, SceneObject* newOwner, int skipMoves) {
  owner = newOwner;
  actor = QueueDefaultActor();
  char text[kMaxLineText + 1];
  CopyText(text, events);
  // The events are split with a cursor of their own, so the word splitting of each event and of
  // included scripts cannot disturb it.
  TokenCursor cursor(text, ",");
  const char* start;
  int length;
  while (cursor.Next(start, length)) {
    char one[kMaxLineText + 1];
    CopyText(one, start, static_cast<std::size_t>(length));
    AddEventString(one, skipMoves);
  }
}

void EventQueue::AddEventString(const char* text, int skipMoves) {
  char w[5][kEventWordSize];
  SplitWords(text, " ", w[0], w[1], w[2], w[3], w[4]);
  Log("add event: %s %s", w[0], w[1]);
  if (skipMoves && IsMove(w[0])) return;
  if (!w[0][0]) return;
  if (Is(w[0], "script")) {
    LoadScript(w[1], this);
    return;
  }
  AddEvent(w[0], w[1], w[2], w[3], w[4]);
}

void EventQueue::AddEvent(const char* verb, const char* a1, const char* a2, const char* a3, const char* a4) {
  EventRecord& e = pending.emplace_back();
  CopyText(e.verb, verb);
  CopyText(e.arg1, a1);
  CopyText(e.arg2, a2);
  CopyText(e.arg3, a3);
  CopyText(e.arg4, a4);
}

void EventQueue::ClearEvents() {
  pending.clear();
  busy = 0;
  inputLocked = 0;
  current = nullptr;
  timer = 0.0f;
  startFadeNext_ = false;
}

void EventQueue::Update(float dt) {
  if (!busy) {
    if (!pending.empty()) SpawnNextEvent();
    return;
  }
  if (!current) return;
  if (timer > 0.0f) {
    timer -= dt;
    if (timer <= 0.0f) {
      timer = 0.0f;
      char verb[kEventWordSize];
      CopyText(verb, current->verb);
      EventDone(verb);
    }
    return;
  }
  PollCurrentEvent();
}

void EventQueue::SpawnNextEvent() {
  if (pending.empty()) return;
  const bool outermost = !dispatching_;
  dispatching_ = true;
  do {
    startFadeNext_ = false;
    busy = 1;
    current = &pending.front();
    Log("SpawnNextEvent: %s %s %s %s %s", current->verb, current->arg1, current->arg2, current->arg3,
        current->arg4);
    if (!KeepsInputFree(current->verb)) inputLocked = 1;
    // The handler works on a copy: completing the event deletes the record, and some verbs clear
    // the whole queue.
    const EventRecord event = *current;
    DispatchVerb(*this, event);
    // A "fade" that became the front while the handler completed its event starts now, in the same
    // update, without nesting one dispatch inside another.
  } while (startFadeNext_ && !busy && !pending.empty());
  startFadeNext_ = false;
  if (outermost) dispatching_ = false;
}

void EventQueue::EndObjectWait() {
  if (!busy || !current) return;
  for (const char* notice : {"anim", "morph", "walk", "rotate", "open", "close", "play"})
    if (Is(current->verb, notice)) return EventDone(notice);
}

void EventQueue::EventDone(const char* verb) {
  if (!busy || !current || !verb || !Is(verb, current->verb)) return;
  Log("event done: %s current event: %s", verb, current->verb);
  if (Is(current->verb, "location"))
    FinishLocationEvent(*this, *current);
  else if (Is(current->verb, "movie"))
    FinishMovieEvent(*this);
  else if (Is(current->verb, "scene"))
    FinishSceneEvent(*this);
  if (!busy) return;  // a follow-up cleared the queue

  pending.pop_front();
  busy = 0;
  current = nullptr;
  if (!pending.empty()) {
    if (Is(pending.front().verb, "fade")) {
      if (dispatching_)
        startFadeNext_ = true;
      else
        SpawnNextEvent();
    }
    return;
  }
  inputLocked = 0;
  if (this == TheEventQueue) ResumeIdleScripts(*this);
}

void EventQueue::PollCurrentEvent() {
  if (!busy || !current) return;
  if (Is(current->verb, "location"))
    PollLocationEvent(*this);
  else if (Is(current->verb, "movie"))
    PollMovieEvent(*this);
}

void EventQueue::SkipEvent(WPARAM /*key*/, LPARAM /*keyData*/) {
  if (!busy || !current) return;
  if (Is(current->verb, "wait")) {
    timer = 0.001f;
  } else if (Is(current->verb, "movie")) {
    // The movie's name is the one it was started with.
    if (!ContainsNoCase(current->arg1, "legal")) timer = 0.001f;
  }
}

void EventQueue::RunIfWalking() {
  if (!busy || !current || !actor) return;
  if (KeepsInputFree(current->verb)) SwitchActorToRun(*this);
}
