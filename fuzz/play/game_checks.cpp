/*
 * Counts, frame by frame, how long the player has been unable to act and how long there has been
 * no current scene, and turns waits beyond the header's limits into a text. BeforeFrame notes the
 * queued movies, OnFrame compares with that number and moves the counters, and AfterStep judges
 * them, so they must run in that order. A wait that ScriptHold can explain is tallied in excused
 * and its counters start again; any other becomes a finding. An empty text stands for "nothing to
 * report" in the methods that return findings.
 */
#include "play/game_checks.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/main_loop.h"
#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "menus/pause_menu.h"
#include "objects2d/movie_player.h"
#include "platform/names.h"
#include "play/game_queues.h"
#include "play/game_session.h"
#include "play/round_trip.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"
#include "ui/inventory.h"

namespace {

// The scene's own conversation comes first, then those the interface hosts. The list is built anew
// on each call and its pointers are borrowed, so it must not be kept across a frame, in which a
// scene and its dialogue may go away.
std::vector<Dialogue*> Dialogues() {
  std::vector<Dialogue*> out;
  if (TheCurrentScene && TheCurrentScene->dialogue) out.push_back(TheCurrentScene->dialogue);
  if (TheInterface) out.insert(out.end(), TheInterface->hostedDialogues.begin(), TheInterface->hostedDialogues.end());
  return out;
}

// Empty arguments are skipped without a placeholder, so a record with only arg2 filled reads the
// same as one with only arg1 filled.
std::string EventText(const EventRecord& e) {
  std::string text = e.verb;
  for (const char* w : {e.arg1, e.arg2, e.arg3, e.arg4})
    if (w[0]) text += std::string(" ") + w;
  return text;
}

// Compares addresses and never looks inside the object, so it may be asked about a pointer whose
// object has been deleted. ObjectText depends on this: it must ask here before it reads the name.
bool InCurrentScene(const SceneObject* o) {
  if (!TheCurrentScene) return false;
  const auto& objects = TheCurrentScene->objects->objects;
  return std::find(objects.begin(), objects.end(), o) != objects.end();
}

// An actor or owner by name, where it is known to be alive: in the current scene.
std::string ObjectText(SceneObject* o) {
  if (!o) return "none";
  if (!InCurrentScene(o)) return "one not in the current scene";
  std::string text = std::string("\"") + o->name + "\"";
  if (o->IsCharacter()) {
    // The cast is unchecked and rests on IsCharacter being true just for objects built on
    // WalkingCharacter.
    const auto* c = static_cast<WalkingCharacter*>(o);
    text += " (walk state " + std::to_string(c->state) + (c->mouseSteering ? ", steered" : "") +
            (c->flying ? ", flying" : "") + (c->active ? "" : ", inactive") + (c->visible ? "" : ", hidden") + ")";
  }
  return text;
}

std::string QueueText(const EventQueue& q) {
  std::ostringstream out;
  out << q.pending.size() << " pending";
  if (q.current) out << ", running \"" << EventText(*q.current) << "\"";
  if (!q.pending.empty()) out << ", front \"" << EventText(q.pending.front()) << "\"";
  if (q.timer > 0) out << ", timer " << q.timer;
  out << ", actor " << ObjectText(q.actor) << ", owner " << ObjectText(q.owner);
  return out.str();
}

std::string LoadText() {
  std::ostringstream out;
  out << "location \"" << TheLocationName << "\"" << (TheLocationLoadInProgress ? ", loading" : "")
      << ", loaded scenes " << TheLoadedScenes.size();
  if (TheEventQueue) out << "; main queue: " << QueueText(*TheEventQueue);
  return out.str();
}

// A running "wait" or "movie" counts as something the player can end, except a movie whose first
// argument contains "legal" in any case: during that one the blocked counters go on growing.
bool RunningSkippable() {
  const EventQueue* q = TheEventQueue;
  if (!q || !q->busy || !q->current) return false;
  if (strcasecmp(q->current->verb, "wait") == 0) return true;
  return strcasecmp(q->current->verb, "movie") == 0 && !ContainsNoCase(q->current->arg1, "legal");
}

}  // namespace

// What changes while the game moves on: the main queue's events, the conversations' lines and
// queues, the fade, the loading, the message and the letterbox.
std::string ProgressMark() {
  // The addresses of the current event and line are part of the mark, so moving to another record
  // shows even if its words are the same. The queue's own timer is left out: an event that merely
  // counts down looks like standing still. The message timer is cut to whole seconds, so 2.9 and
  // 2.1 give the same mark.
  std::ostringstream out;
  if (TheEventQueue) {
    out << TheEventQueue->pending.size() << ' ' << static_cast<const void*>(TheEventQueue->current);
    if (TheEventQueue->current) out << ' ' << EventText(*TheEventQueue->current);
  }
  for (Dialogue* d : Dialogues())
    out << '|' << static_cast<const void*>(d->line) << ' ' << d->startQueue.pending.size() << ' '
        << d->endQueue.pending.size() << ' ' << d->pendingAction;
  if (TheInterface)
    out << '|' << TheInterface->fadeAlpha << ' ' << TheInterface->loadingPercent << ' ' << TheInterface->message << ' '
        << static_cast<int>(TheInterface->messageTimer) << ' ' << TheInterface->letterboxMode;
  return out.str();
}

bool PlayerCanAct() {
  if (PauseMenuActive()) return true;
  if (TheInterface && TheInterface->CanInteract()) return true;
  // An open choice box is enough by itself, even where CanInteract has just said no.
  for (Dialogue* d : Dialogues())
    if (d->choiceBoxOpen) return true;
  return RunningSkippable();
}

// Reasons are collected, not ranked, so several can appear in one text. The location and main
// queue close it even when no reason applies, which keeps the text useful for a wait with no
// obvious holder.
std::string InputHolder() {
  std::ostringstream out;
  if (!TheInterface) return "no interface";
  Interface& i = *TheInterface;
  if (i.fadeMode != kFadeNone) out << "a fade (mode " << i.fadeMode << ", alpha " << i.fadeAlpha << "); ";
  if (i.loadingPercent != -1) out << "the loading screen at " << i.loadingPercent << "%; ";
  if (TheEventQueue && TheEventQueue->inputLocked) out << "the main queue's script (" << QueueText(*TheEventQueue) << "); ";
  for (Dialogue* d : Dialogues())
    if (d->IsBusy())
      out << "the conversation \"" << d->name << "\" (line \"" << (d->line ? d->line->text : "") << "\", start queue "
          << QueueText(d->startQueue) << ", end queue " << QueueText(d->endQueue) << "); ";
  if (i.message != kMessageNone || i.messageTimer > 0)
    out << "the message " << i.message << " with " << i.messageTimer << " s left; ";
  if (i.letterboxMode != kLetterboxOff) out << "the letterbox (mode " << i.letterboxMode << "); ";
  out << LoadText();
  return out.str();
}

// The first match wins, and its wording is the key under which excused counts it, so changing a
// text starts a separate tally. A black screen qualifies only when the fade has reached alpha 255,
// its timer has run out and no location is loading; a fade still under way is no excuse. For
// "anim", an arg2 of "6" qualifies and "5" does not; text that is no number reads as 0.
std::string GameChecks::ScriptHold() const {
  if (!TheInterface) return "";
  if (TheInterface->letterboxMode == kLetterboxOn) return "a letterbox left on by a script";
  if (TheInterface->fadeMode == kFadeToBlack && TheInterface->fadeAlpha >= 255 && TheInterface->fadeTimer <= 0 &&
      !TheLocationLoadInProgress)
    return "the screen left black by a fade";
  if (!TheCurrentScene && sceneLeftByMovie_) return "no scene after a movie";
  // "anim" with many loops waits as long as they take.
  if (const EventQueue* q = TheEventQueue; q && q->current && strcasecmp(q->current->verb, "anim") == 0 &&
                                            std::atof(q->current->arg2) > 5)
    return "a script that waits for many loops of an animation";
  return "";
}

// Leaves excused alone, so its tallies add up over several games. hadScene_ takes the present
// state, so a game that begins without a scene is not mistaken for one that has just lost it.
void GameChecks::Begin() {
  blockedFrames_ = stalledFrames_ = 0;
  blockedSeconds_ = stalledSeconds_ = 0;
  mark_.clear();
  noSceneFrames_ = 0;
  noSceneSeconds_ = 0;
  sceneLeftByMovie_ = false;
  hadScene_ = TheCurrentScene != nullptr;
}

// The "movie" events the queues hold. One may start and end within a frame, behind events that
// complete at once, so a movie that left the scene shows as one fewer after the frame.
int GameChecks::MoviesQueued() const {
  int count = 0;
  ForEachQueue(true, [&count](const EventQueue& q) {
    for (const EventRecord& e : q.pending) count += strcasecmp(e.verb, "movie") == 0;
  });
  return count;
}

void GameChecks::BeforeFrame() { moviesBefore_ = MoviesQueued(); }

// Frames and seconds are counted side by side because AfterStep wants both limits passed: a few
// very long frames, or many very short ones, are not enough. With 0.5 s frames, a stall needs 601
// frames to exceed 300 s; with 5 s frames it needs 101, although 300 s are reached at the 60th.
void GameChecks::OnFrame(float dt) {
  // Time stands still for the world while the pause menu is open.
  const double world = PauseMenuActive() ? 0.0 : dt;
  if (PlayerCanAct()) {
    blockedFrames_ = stalledFrames_ = 0;
    blockedSeconds_ = stalledSeconds_ = 0;
  } else if (dt > 0) {
    ++blockedFrames_;
    blockedSeconds_ += world;
    // Progress restarts only the stalled pair. The blocked pair runs on until the player can act,
    // which is how a game that stays busy without end meets the larger limits.
    if (std::string mark = ProgressMark(); mark != mark_) {
      mark_ = std::move(mark);
      stalledFrames_ = 0;
      stalledSeconds_ = 0;
    } else {
      ++stalledFrames_;
      stalledSeconds_ += world;
    }
  }
  const bool hasScene = TheCurrentScene != nullptr;
  // Decided once, in the frame the scene disappears, and kept until a scene is lost again. The
  // flag can therefore still be set while a new scene is present, and ScriptHold tests for the
  // missing scene as well.
  if (hadScene_ && !hasScene)
    sceneLeftByMovie_ = MoviesQueued() < moviesBefore_ || (TheEventQueue && TheEventQueue->movie);
  hadScene_ = hasScene;
  if (hasScene) {
    noSceneFrames_ = 0;
    noSceneSeconds_ = 0;
  } else if (dt > 0) {
    // A paused game can add frames here but no seconds, so an open pause menu alone never carries
    // this wait past its time limit.
    ++noSceneFrames_;
    noSceneSeconds_ += world;
  }
}

std::string GameChecks::AfterStep() {
  if (!GameRunning()) return "";
  std::ostringstream out;
  // Exactly kMaxQueueLength events still pass; 257 are reported.
  if (TheEventQueue && TheEventQueue->pending.size() > kMaxQueueLength)
    out << "the main queue holds " << TheEventQueue->pending.size() << " events: " << QueueText(*TheEventQueue);
  for (Dialogue* d : Dialogues())
    for (const EventQueue* q : {&d->startQueue, &d->endQueue})
      if (q->pending.size() > kMaxQueueLength)
        out << "a queue of the conversation \"" << d->name << "\" holds " << q->pending.size() << " events";
  if (TheCurrentScene && !TheLocationLoadInProgress &&
      std::find(TheLoadedScenes.begin(), TheLoadedScenes.end(), TheCurrentScene) == TheLoadedScenes.end())
    out << "the current scene \"" << TheCurrentScene->name << "\" is none of the location's loaded scenes";
  const std::string hold = ScriptHold();
  if (noSceneFrames_ > kNoSceneFrames && noSceneSeconds_ > kNoSceneSeconds) {
    if (!hold.empty()) {
      // Only this wait's counters restart, so a hold that lasts is counted again each time the
      // limits are passed. The tally gives such periods, not separate holds.
      ++excused[hold];
      noSceneFrames_ = 0;
      noSceneSeconds_ = 0;
    } else {
      out << "no current scene for " << noSceneFrames_ << " frames (" << noSceneSeconds_ << " s): " << LoadText();
    }
  }
  const bool stalled = stalledFrames_ > kStuckFrames && stalledSeconds_ > kStuckSeconds;
  // Either limit pair suffices: 300 s with nothing moving, or 1800 s of activity that never lets
  // the player act. The hold was worked out before both checks, so one cause may excuse both in
  // the same call.
  if (stalled || (blockedFrames_ > kBusyFrames && blockedSeconds_ > kBusySeconds)) {
    if (!hold.empty()) {
      ++excused[hold];
      blockedFrames_ = stalledFrames_ = 0;
      blockedSeconds_ = stalledSeconds_ = 0;
    } else {
      out << "the player has not been able to act for " << blockedFrames_ << " frames (" << blockedSeconds_ << " s)";
      if (stalled) out << ", and nothing moved on for the last " << stalledSeconds_ << " s";
      out << ": held by " << InputHolder();
    }
  }
  return out.str();
}

// A game that cannot be saved now gives the same empty text as a good comparison, so an empty
// result does not prove that a save was made. The null tests stand first because the later
// conditions read through those pointers.
std::string GameChecks::RoundTrip() {
  if (!GameRunning() || !TheGameState || !TheCurrentScene || TheLocationLoadInProgress || PauseMenuActive() ||
      TheGameState->loadPending || (TheEventQueue && TheEventQueue->movie) ||
      std::find(TheLoadedScenes.begin(), TheLoadedScenes.end(), TheCurrentScene) == TheLoadedScenes.end())
    return "";
  return SaveAndLoadBack();
}

// At most 800 frames of 0.5 s, or 400 s: enough for a fresh stall to pass its 300 s limit, but not
// for the 1800 s busy limit unless earlier waiting is carried in. The runner must call BeforeFrame
// and OnFrame itself, or AfterStep sees no time pass.
std::string GameChecks::Settle(const FrameRunner& frame) {
  constexpr int kSettleFrames = 800;
  constexpr float kSettleFrameTime = 0.5f;
  for (int i = 0; i < kSettleFrames && GameRunning(); ++i) {
    // A scene left by a movie is accepted as settled too; RoundTrip then returns empty for want of
    // a scene.
    if (PlayerCanAct() && (TheCurrentScene || sceneLeftByMovie_) && !TheLocationLoadInProgress) break;
    // Held on purpose with nothing left running: no frame changes that.
    if (std::string hold = ScriptHold(); !hold.empty() && TheEventQueue && TheEventQueue->pending.empty()) {
      // Ends without a round trip, and counts the hold at once instead of waiting for AfterStep's
      // limits.
      ++excused[hold];
      return "";
    }
    frame(kSettleFrameTime, i % 8 == 7);
    if (std::string finding = AfterStep(); !finding.empty()) return finding;
  }
  return RoundTrip();
}
