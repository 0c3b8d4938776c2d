// A queue of scripted events that runs one at a time. An event completes at once inside the verb
// dispatcher, when its performer calls EventDone with the verb's name, or when the queue's timer
// runs out.
#pragma once

#include <list>

#include "host/win32/types.h"
#include "platform/link.h"
#include "script/event_record.h"

class SceneObject;
class MoviePlayer;

// Deleting a queue sets every link to it to none, so no performer notifies a queue that is gone.
class EventQueue : public Linkable {
 public:
  EventQueue() = default;
  virtual ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Sets the owner and the actor (the current scene's player character), then appends every event
  // of a comma-separated event string; with skipMoves, walking, running and turning events are
  // left out (not those of included scripts).
  void QueueEvents(const char* events, SceneObject* newOwner, int skipMoves);
  // Appends one event's text: "script name" is expanded here, an empty event is dropped.
  void AddEventString(const char* text, int skipMoves);
  // Appends one event; a null word is stored empty, long words are cut.
  void AddEvent(const char* verb, const char* a1 = nullptr, const char* a2 = nullptr, const char* a3 = nullptr,
                const char* a4 = nullptr);
  // Drops every event, the running one included; owner, actor and movie stay.
  void ClearEvents();

  void Update(float dt);
  void SpawnNextEvent();
  // The completion notice: ignored unless an event runs and `verb` is its verb (ignoring case).
  void EventDone(const char* verb);
  // The object that the running event waits for will send no notice (its action was cut short or
  // taken over, or its scene was left): an event of a verb that waits for an object completes now.
  void EndObjectWait();
  void PollCurrentEvent();
  // A key press: ends a running "wait", or a running "movie" unless its name contains "legal".
  void SkipEvent(WPARAM key, LPARAM keyData);
  // A second click on the target of the walk in progress makes the actor run.
  void RunIfWalking();

  int busy = 0;
  int inputLocked = 0;
  EventRecord* current = nullptr;  // the front of `pending` while busy
  std::list<EventRecord> pending;
  float timer = 0.0f;
  Link<SceneObject> owner;  // none once the object is deleted
  Link<SceneObject> actor;
  MoviePlayer* movie = nullptr;  // owned

 private:
  bool dispatching_ = false;     // inside SpawnNextEvent's dispatch
  bool startFadeNext_ = false;   // a "fade" became the front during that dispatch
};

// The main queue; stored by start-up (the constructor does not store it).
extern EventQueue* TheEventQueue;

// Appends the events of "scripts\<name>.txt" (or its converted twin) to `queue`; lines starting
// with "script" include that script in place. Nothing when the file does not open; a script
// already being read, or nesting deeper than kMaxScriptNesting, is refused.
void LoadScript(const char* name, EventQueue* queue);
constexpr int kMaxScriptNesting = 16;
