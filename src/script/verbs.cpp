/*
 * Connects the verb of a scripted event to the function that performs it. DispatchVerb looks the
 * verb up in a fixed table and calls its handler; an unknown verb is completed on the spot, since
 * otherwise the queue would stay busy with an event that nobody finishes. The other helpers settle
 * which queue an object notifies and pass events from another queue to the main one.
 */
#include "script/verbs.h"

#include <strings.h>

#include <iterator>

#include "scene/scene_object.h"

namespace {

struct VerbRow {
  const char* name;
  VerbHandler handler;
};

// Whole names are compared, so "anim" and "anima" do not clash. The search takes the first match,
// so a name must appear once; the order matters only to VerbName, whose index follows it.
constexpr VerbRow kVerbs[] = {
    {"anim", VerbAnim},
    {"anima", VerbAnima},
    {"animate", VerbAnimate},
    {"attach", VerbAttach},
    {"capture", VerbCapture},
    {"cave", VerbCave},
    {"chaser", VerbChaser},
    {"chopper", VerbChopper},
    {"close", VerbClose},
    {"convert", VerbConvert},
    {"detach", VerbDetach},
    {"fade", VerbFade},
    {"guitar", VerbGuitar},
    {"hide", VerbHide},
    {"hideshadow", VerbHideshadow},
    {"initload", VerbInitload},
    {"initoptions", VerbInitoptions},
    {"insert", VerbInsert},
    {"juncture", VerbJuncture},
    {"lastgame", VerbLastgame},
    {"letterbox", VerbLetterbox},
    {"light", VerbLight},
    {"load", VerbLoad},
    {"location", VerbLocation},
    {"lock", VerbLock},
    {"loop", VerbLoop},
    {"mainloop", VerbMainloop},
    {"maze", VerbMaze},
    {"morph", VerbMorph},
    {"movie", VerbMovie},
    {"musica", VerbMusica},
    {"newgame", VerbNewgame},
    {"open", VerbOpen},
    {"opena", VerbOpena},
    {"play", VerbPlay},
    {"playa", VerbPlaya},
    {"quit", VerbQuit},
    {"remove", VerbRemove},
    {"removestate", VerbRemovestate},
    {"removetag", VerbRemovetag},
    {"replace", VerbReplace},
    {"reset", VerbReset},
    {"retalk", VerbRetalk},
    {"rotate", VerbRotate},
    {"rotatea", VerbRotatea},
    {"run", VerbRun},
    {"savelast", VerbSavelast},
    {"savepos", VerbSavepos},
    {"scene", VerbScene},
    {"setchar", VerbSetchar},
    {"show", VerbShow},
    {"showshadow", VerbShowshadow},
    {"sound", VerbSound},
    {"sounda", VerbSounda},
    {"stop", VerbStop},
    {"tag", VerbTag},
    {"take", VerbTake},
    {"talk", VerbTalk},
    {"talka", VerbTalka},
    {"terminate", VerbTerminate},
    {"unlock", VerbUnlock},
    {"update", VerbUpdate},
    {"updatemusic", VerbUpdatemusic},
    {"use", VerbUse},
    {"wait", VerbWait},
    {"walk", VerbWalk},
    {"walka", VerbWalka},
    {"wear", VerbWear},
    {"yesno", VerbYesno},
};

}  // namespace

VerbHandler FindVerbHandler(const char* verb) {
  if (!verb) return nullptr;
  for (const VerbRow& row : kVerbs)
    if (::strcasecmp(row.name, verb) == 0) return row.handler;
  return nullptr;
}

void TakeOverNotice(SceneObject& object, EventQueue* waiter) {
  EventQueue* previous = object.notifyQueue;
  // The new waiter is stored before the previous queue is told, because ending that wait can start
  // its next event immediately. The previous queue must be told, as the notice it waits for now
  // goes elsewhere. When both are the same queue nothing is ended, or the event now being started
  // would complete too early.
  object.notifyQueue = waiter;
  if (previous && previous != waiter) previous->EndObjectWait();
}

void KeepNotice(SceneObject& object, const EventQueue& queue) {
  // Another queue's wait on the object is left alone.
  if (object.notifyQueue == &queue) object.notifyQueue = nullptr;
}

// False means the caller must perform the event itself, because this is the main queue or there is
// none. True means the event was appended behind whatever the main queue still holds and is
// finished here, so the caller must do nothing more with it.
bool GiveToMainQueue(EventQueue& queue, const EventRecord& event) {
  if (&queue == TheEventQueue || !TheEventQueue) return false;
  TheEventQueue->AddEvent(event.verb, event.arg1, event.arg2, event.arg3, event.arg4);
  CompleteAtOnce(queue, event);
  return true;
}

int VerbCount() { return static_cast<int>(std::size(kVerbs)); }

const char* VerbName(int index) { return index >= 0 && index < VerbCount() ? kVerbs[index].name : nullptr; }

void DispatchVerb(EventQueue& queue, const EventRecord& event) {
  if (VerbHandler handler = FindVerbHandler(event.verb))
    handler(queue, event);
  else
    CompleteAtOnce(queue, event);
}
