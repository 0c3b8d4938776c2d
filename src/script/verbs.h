// The verb dispatcher: one table maps each script verb to its handler; the handlers live in
// verbs_<group>.cpp by the subsystem that performs them. A handler either completes the event at
// once (CompleteAtOnce), or leaves it running for its performer's notice or the queue's timer.
#pragma once

#include "script/event_queue.h"

using VerbHandler = void (*)(EventQueue& queue, const EventRecord& event);

// Runs the handler of the event's verb (whole word, ignoring case); an unknown verb completes.
void DispatchVerb(EventQueue& queue, const EventRecord& event);

// The handler for `verb`, or null.
VerbHandler FindVerbHandler(const char* verb);
// The verbs of the table, in its order; null past its end.
int VerbCount();
const char* VerbName(int index);

inline void CompleteAtOnce(EventQueue& queue, const EventRecord& event) { queue.EventDone(event.verb); }

// Only the main queue polls a location load or a movie and applies a loaded game, and every other
// queue (an idle script's, a conversation's) stops with its scene when a load or a movie takes the
// scene away, often in the middle of its own update: on another queue the event is given to the
// main queue, which runs it in its place, and completes. True when it was given.
bool GiveToMainQueue(EventQueue& queue, const EventRecord& event);

// An action of the object started by this queue's verb: its notice goes to `waiter` (none when the
// verb does not wait). An object reports to one queue only, so another queue still waiting for the
// object's previous action, which this one replaces, goes on now rather than wait for ever.
void TakeOverNotice(SceneObject& object, EventQueue* waiter);
// The verb started nothing: the object keeps reporting to whoever waits for it, unless that was
// this queue.
void KeepNotice(SceneObject& object, const EventQueue& queue);

// Flow and input (verbs_flow.cpp)
void VerbJuncture(EventQueue& queue, const EventRecord& event);
void VerbLock(EventQueue& queue, const EventRecord& event);
void VerbMainloop(EventQueue& queue, const EventRecord& event);
void VerbQuit(EventQueue& queue, const EventRecord& event);
void VerbTerminate(EventQueue& queue, const EventRecord& event);
void VerbUnlock(EventQueue& queue, const EventRecord& event);
void VerbWait(EventQueue& queue, const EventRecord& event);

// Locations, scenes, the camera and lights (verbs_scene.cpp)
void VerbConvert(EventQueue& queue, const EventRecord& event);
void VerbLight(EventQueue& queue, const EventRecord& event);
void VerbLocation(EventQueue& queue, const EventRecord& event);
void VerbScene(EventQueue& queue, const EventRecord& event);
void VerbUpdate(EventQueue& queue, const EventRecord& event);
void VerbUpdatemusic(EventQueue& queue, const EventRecord& event);

// Full-screen movies (verbs_movie.cpp)
void VerbMovie(EventQueue& queue, const EventRecord& event);

// Screen fades and letterbox bars (verbs_interface.cpp)
void VerbFade(EventQueue& queue, const EventRecord& event);
void VerbLetterbox(EventQueue& queue, const EventRecord& event);

// Sounds and music (verbs_sound.cpp)
void VerbMusica(EventQueue& queue, const EventRecord& event);
void VerbSound(EventQueue& queue, const EventRecord& event);
void VerbSounda(EventQueue& queue, const EventRecord& event);
void VerbStop(EventQueue& queue, const EventRecord& event);

// Game state and saved games (verbs_state.cpp)
void VerbLastgame(EventQueue& queue, const EventRecord& event);
void VerbLoad(EventQueue& queue, const EventRecord& event);
void VerbNewgame(EventQueue& queue, const EventRecord& event);
void VerbRemovestate(EventQueue& queue, const EventRecord& event);
void VerbRemovetag(EventQueue& queue, const EventRecord& event);
void VerbReset(EventQueue& queue, const EventRecord& event);
void VerbSavelast(EventQueue& queue, const EventRecord& event);
void VerbSavepos(EventQueue& queue, const EventRecord& event);
void VerbTag(EventQueue& queue, const EventRecord& event);

// Menus (verbs_menus.cpp)
void VerbCapture(EventQueue& queue, const EventRecord& event);
void VerbInitload(EventQueue& queue, const EventRecord& event);
void VerbInitoptions(EventQueue& queue, const EventRecord& event);
void VerbYesno(EventQueue& queue, const EventRecord& event);

// Mini-games (verbs_minigames.cpp)
void VerbCave(EventQueue& queue, const EventRecord& event);
void VerbChaser(EventQueue& queue, const EventRecord& event);
void VerbChopper(EventQueue& queue, const EventRecord& event);
void VerbGuitar(EventQueue& queue, const EventRecord& event);
void VerbMaze(EventQueue& queue, const EventRecord& event);

// Scene objects and doors (verbs_objects.cpp)
void VerbClose(EventQueue& queue, const EventRecord& event);
void VerbHide(EventQueue& queue, const EventRecord& event);
void VerbOpen(EventQueue& queue, const EventRecord& event);
void VerbOpena(EventQueue& queue, const EventRecord& event);
void VerbPlay(EventQueue& queue, const EventRecord& event);
void VerbPlaya(EventQueue& queue, const EventRecord& event);
void VerbShow(EventQueue& queue, const EventRecord& event);

// The actor character (verbs_characters.cpp)
void VerbAnim(EventQueue& queue, const EventRecord& event);
void VerbAnima(EventQueue& queue, const EventRecord& event);
void VerbAnimate(EventQueue& queue, const EventRecord& event);
void VerbAttach(EventQueue& queue, const EventRecord& event);
void VerbDetach(EventQueue& queue, const EventRecord& event);
void VerbHideshadow(EventQueue& queue, const EventRecord& event);
void VerbLoop(EventQueue& queue, const EventRecord& event);
void VerbMorph(EventQueue& queue, const EventRecord& event);
void VerbRotate(EventQueue& queue, const EventRecord& event);
void VerbRotatea(EventQueue& queue, const EventRecord& event);
void VerbRun(EventQueue& queue, const EventRecord& event);
void VerbSetchar(EventQueue& queue, const EventRecord& event);
void VerbShowshadow(EventQueue& queue, const EventRecord& event);
void VerbWalk(EventQueue& queue, const EventRecord& event);
void VerbWalka(EventQueue& queue, const EventRecord& event);
void VerbWear(EventQueue& queue, const EventRecord& event);

// Inventory (verbs_inventory.cpp)
void VerbInsert(EventQueue& queue, const EventRecord& event);
void VerbRemove(EventQueue& queue, const EventRecord& event);
void VerbReplace(EventQueue& queue, const EventRecord& event);
void VerbTake(EventQueue& queue, const EventRecord& event);
void VerbUse(EventQueue& queue, const EventRecord& event);

// Conversations (verbs_dialogue.cpp)
void VerbRetalk(EventQueue& queue, const EventRecord& event);
void VerbTalk(EventQueue& queue, const EventRecord& event);
void VerbTalka(EventQueue& queue, const EventRecord& event);
