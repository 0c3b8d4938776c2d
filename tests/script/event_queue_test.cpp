/*
 * Turns event strings and script files into queued events and runs the queue step by step.
 * QueueEvents and LoadScript split text into pending events, which the tests read back as words
 * joined by bars, such as "walk|3|4". Update starts the front event, which leaves the list at once
 * or stays until the timer or EventDone completes it. The time that passes is just what a test
 * hands to Update, so waits are exact and need no real clock. Script cases write their files into
 * a scoped data folder before they queue anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/scene_object.h"
#include "script/event_queue.h"
#include "script/verbs.h"
#include "support/data_files.h"
#include "support/event_queue_view.h"

using Events = std::vector<std::string>;

namespace {

// Uses a queue of its own, so no case sees the events of another, and never calls Update, so the
// result shows the parsing alone.
Events Queued(const char* text, int skipMoves = 0) {
  EventQueue q;
  q.QueueEvents(text, nullptr, skipMoves);
  return PendingEvents(q);
}

// Makes the front event current without dispatching it, for verbs whose performers report later.
void StartFrontByHand(EventQueue& q) {
  q.busy = 1;
  // Points into pending itself, so there must be at least one event, and the pointer is good only
  // while that event stays in the list.
  q.current = &q.pending.front();
}

}  // namespace

TEST(EventStrings, Grammar) {
  const std::string longWord(100, 'w');
  const std::string longVerb = std::string(70, 'v') + " x";
  // The whole string counts up to 255 characters: here the last word falls beyond them.
  const std::string cutString = "tag " + std::string(250, 'a') + " 5";
  // An event keeps its verb and up to four more words, so "a b c d e f g" ends after e. Each word
  // is cut to 63 characters, the verb included, and the words behind a cut one still count: 70
  // times v and then x gives 63 times v and x. Items that are empty or blank between commas give
  // no event.
  struct Case {
    std::string text;
    Events expected;
  } cases[] = {
      {"walk 3 4,,talk a", {"walk|3|4", "talk|a"}},
      {",walk 3 4,   ,talk a,", {"walk|3|4", "talk|a"}},
      {"   walk    3     4   ", {"walk|3|4"}},
      {"a b c d e f g", {"a|b|c|d|e"}},
      {"", {}},
      {",,, ,", {}},
      {"hide " + longWord, {"hide|" + std::string(63, 'w')}},
      {longVerb, {std::string(63, 'v') + "|x"}},
      {cutString, {"tag|" + std::string(63, 'a')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(Queued(c.text.c_str()), c.expected);
  }
  EXPECT_EQ(Queued(nullptr), Events{});
}

TEST(EventStrings, ScriptIsExpandedInPlaceBehindPendingEvents) {
  ScopedDataDir dir;
  // The file is written as Scripts/S.txt but asked for as "script s", so it must be found whatever
  // the case. Its blank lines add no events.
  WriteFileBytes("Scripts/S.txt", "c\n\n   \nd 1 2\n");
  EventQueue q;
  q.AddEvent("x");
  q.QueueEvents("a, script s, b", nullptr, 0);
  EXPECT_EQ(PendingEvents(q), (Events{"x", "a", "c", "d|1|2", "b"}));
}

TEST(EventStrings, SkipMovesDropsMovesButNotThoseOfScripts) {
  ScopedDataDir dir;
  WriteFileBytes("scripts/s.txt", "walk 1 2\nsound x\n");
  // walka, Run and ROTATEA are dropped whatever their case. The walk that comes out of the script
  // stays, because skipMoves applies to the text handed in and not to the lines of a script.
  EXPECT_EQ(Queued("walka 3 4, talk a, Run x, ROTATEA 90, script s, sound y", 1),
            (Events{"talk|a", "walk|1|2", "sound|x", "sound|y"}));
  EXPECT_EQ(Queued("walka 3 4, talk a", 0), (Events{"walka|3|4", "talk|a"}));
}

// In a file the line end separates events and a comma does not, so "4," stays one word with its
// comma. The carriage return and repeated blanks disappear.
TEST(ScriptFiles, LinesAreWholeEventsCommasIncluded) {
  ScopedDataDir dir;
  WriteFileBytes("scripts/commas.txt", "walk 3 4, talk a\r\n  tag   x  1 \r\n");
  EventQueue q;
  LoadScript("commas", &q);
  EXPECT_EQ(PendingEvents(q), (Events{"walk|3|4,|talk|a", "tag|x|1"}));
}

// Each script line is replaced by the events of the script it names, at that very place: inner
// gives x 1, then the z of deeper, then y, and only then does outer go on with b. The empty line
// and the missing script add nothing. A converted file may include a plain text one.
TEST(ScriptFiles, ConvertedScriptIncludingAnotherInItsMiddle) {
  ScopedDataDir dir;
  WriteConvertedTextFile("scripts/outer.dkt", {"a", "script inner", "b", "", "script missing", "c"});
  WriteConvertedTextFile("scripts/inner.dkt", {"x 1", "SCRIPT deeper", "y"});
  WriteFileBytes("scripts/deeper.txt", "z\n");
  EventQueue q;
  q.QueueEvents("first, script outer, last", nullptr, 0);
  EXPECT_EQ(PendingEvents(q), (Events{"first", "a", "x|1", "z", "y", "b", "c", "last"}));
}

// A script that is still being expanded is not entered a second time, directly or through another
// one, and the rest of its lines still follow: self gives a and b, while ping and pong give p and
// q.
TEST(ScriptFiles, SelfInclusionEnds) {
  ScopedDataDir dir;
  WriteFileBytes("scripts/self.txt", "a\nscript self\nb\n");
  WriteFileBytes("scripts/ping.txt", "p\nscript PONG\n");
  WriteFileBytes("scripts/pong.txt", "q\nscript ping\n");
  // A chain deeper than the bound: n0 includes n1, ... each adding one event.
  for (int i = 0; i < 40; ++i)
    WriteFileBytes("scripts/n" + std::to_string(i) + ".txt",
                   "e" + std::to_string(i) + "\nscript n" + std::to_string(i + 1) + "\n");
  EventQueue q;
  LoadScript("self", &q);
  EXPECT_EQ(PendingEvents(q), (Events{"a", "b"}));
  // Loading adds to what is pending, so the list is emptied before each new load.
  q.ClearEvents();
  LoadScript("ping", &q);
  EXPECT_EQ(PendingEvents(q), (Events{"p", "q"}));
  q.ClearEvents();
  LoadScript("n0", &q);
  // Each file adds one event, so the number of events is the number of files entered. The 40 files
  // must outnumber the bound, or the chain would end by itself and show nothing about it.
  EXPECT_EQ(q.pending.size(), static_cast<std::size_t>(kMaxScriptNesting));
  q.ClearEvents();
  LoadScript("nothing", &q);
  EXPECT_TRUE(q.pending.empty());
}

// lock and unlock complete at once, yet the next event waits for the next Update: three events
// need three calls.
TEST(EventQueue, OneEventStartsPerUpdate) {
  EventQueue q;
  q.QueueEvents("lock, unlock, lock", nullptr, 0);
  q.Update(0.1f);
  EXPECT_EQ(PendingEvents(q), (Events{"unlock", "lock"}));
  EXPECT_EQ(q.busy, 0);
  q.Update(0.1f);
  q.Update(0.1f);
  EXPECT_TRUE(q.pending.empty());
  q.Update(0.1f);  // idle and empty: nothing
  EXPECT_EQ(q.busy, 0);
}

TEST(EventQueue, InputLockRules) {
  // The trailing "wait 10" keeps the queue from running empty, which would release the lock and
  // hide what the verb did. With one update only the first event has started.
  struct Case {
    const char* events;
    int updates;
    int locked;
  } cases[] = {
      {"walk 3 4, wait 10", 1, 0},
      {"WALK 3 4, wait 10", 1, 0},
      {"Run x, wait 10", 1, 0},
      {"rotate 90, wait 10", 1, 0},
      {"walka 3 4, wait 10", 1, 1},
      {"rotatea 90, wait 10", 1, 1},
      {"frobnicate, wait 10", 1, 1},
      {"lock, walk 3 4, wait 10", 2, 1},  // a walk leaves a set lock set
      {"lock, unlock, wait 10", 2, 0},
      {"lock, wait 0.5", 4, 0},            // ends when the queue runs empty
      {"wait 10", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    EventQueue q;
    q.QueueEvents(c.events, nullptr, 0);
    // For "lock, wait 0.5" the first update runs lock, the second starts the wait without taking
    // time off, the third leaves 0.1 and the fourth ends it. The queue is then empty, and the lock
    // goes with it.
    for (int i = 0; i < c.updates; ++i) q.Update(0.4f);
    EXPECT_EQ(q.inputLocked, c.locked);
  }
  EventQueue q;
  q.QueueEvents("lock, wait 10", nullptr, 0);
  q.Update(0.1f);
  q.Update(0.1f);
  ASSERT_EQ(q.inputLocked, 1);
  q.ClearEvents();
  EXPECT_EQ(q.inputLocked, 0);
}

TEST(EventQueue, EventDoneMatchesOnlyTheCurrentVerb) {
  EventQueue q;
  q.EventDone("anima");  // idle: nothing
  q.AddEvent("anima", "wave");
  q.AddEvent("talk", "a");
  q.EventDone("anima");
  EXPECT_EQ(q.pending.size(), 2u);
  StartFrontByHand(q);
  // None of these equals the running verb: a shorter and a longer word, the verb of the next
  // event, an empty one and one with a trailing blank. Only case is ignored, as "ANIMA" shows
  // below.
  for (const char* stray : {"anim", "animate", "talk", "", "anima "}) q.EventDone(stray);
  EXPECT_EQ(q.pending.size(), 2u);
  q.EventDone(nullptr);
  q.EventDone("ANIMA");
  EXPECT_EQ(PendingEvents(q), (Events{"talk|a"}));
  EXPECT_EQ(q.busy, 0);
  EXPECT_EQ(q.current, nullptr);
  // talk is at the front now but no Update has started it, so its completion is not accepted.
  q.EventDone("talk");  // not started yet
  EXPECT_EQ(q.pending.size(), 1u);
}

// A fade does not wait for the next Update, and a chain of fades runs through in one: "lock, fade,
// FADE out, lock" leaves just the last lock. Any other verb, such as tag here, stays pending.
TEST(EventQueue, FadeStartsInTheSameUpdateAsTheCompletionBeforeIt) {
  struct Case {
    const char* events;
    Events afterFirstCompletion;
  } cases[] = {
      {"lock, fade in, lock", {"lock"}},
      {"lock, fade, FADE out, lock", {"lock"}},
      {"lock, tag a 1, lock", {"tag|a|1", "lock"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    EventQueue q;
    q.QueueEvents(c.events, nullptr, 0);
    q.Update(0.1f);
    EXPECT_EQ(PendingEvents(q), c.afterFirstCompletion);
  }
  // The same when the timer completes the event before the fade.
  EventQueue q;
  q.QueueEvents("wait 0.5, fade, lock", nullptr, 0);
  q.Update(0.1f);
  // Takes the wait from 0.5 to 0.2, so all three events are still there. The next 0.3 ends it and
  // runs the fade in the same call.
  q.Update(0.3f);
  EXPECT_EQ(q.pending.size(), 3u);
  q.Update(0.3f);
  EXPECT_EQ(PendingEvents(q), (Events{"lock"}));
  EXPECT_EQ(q.busy, 0);
}

TEST(EventQueue, WaitTimes) {
  struct Case {
    const char* seconds;
    bool waits;
  } cases[] = {{"1.5", true}, {"0", false}, {"-2", false}, {"abc", false}, {"", false}, {"nan", false}, {"0.001", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EventQueue q;
    q.AddEvent("wait", c.seconds);
    // No time passes here, so an event that is gone was completed by being started. Zero, negative
    // and unreadable times, nan included, do not wait.
    q.Update(0.0f);
    EXPECT_EQ(q.busy, c.waits ? 1 : 0);
    EXPECT_EQ(q.pending.empty(), !c.waits);
  }
  EventQueue q;
  q.QueueEvents("wait 1, lock", nullptr, 0);
  q.Update(5.0f);  // starts the wait; no time is taken off in this update
  EXPECT_FLOAT_EQ(q.timer, 1.0f);
  q.Update(0.6f);
  EXPECT_EQ(q.busy, 1);
  q.Update(0.4f);  // reaches exactly 0: done
  EXPECT_EQ(PendingEvents(q), (Events{"lock"}));
  EXPECT_EQ(q.busy, 0);
  EXPECT_EQ(q.timer, 0.0f);
}

TEST(EventQueue, KeyPressEndsAWaitOrASkippableMovieAtTheNextUpdate) {
  EventQueue q;
  q.SkipEvent(0, 0);  // idle: nothing
  EXPECT_EQ(q.timer, 0.0f);
  q.QueueEvents("wait 100, lock", nullptr, 0);
  q.Update(0.0f);
  q.SkipEvent('A', 0);
  // The key press does not remove the event itself. It cuts the timer to 0.001, and the next
  // Update, here with 0.016, completes the wait in the usual way.
  EXPECT_FLOAT_EQ(q.timer, 0.001f);
  q.Update(0.016f);
  EXPECT_EQ(PendingEvents(q), (Events{"lock"}));

  struct Case {
    const char* movie;
    float timer;
  } cases[] = {{"dk4legal", 0.0f}, {"DK4LEGAL", 0.0f}, {"intro", 0.001f}};
  // "dk4legal" cannot be skipped in either case of letters: its timer stays 0, and Update then
  // leaves the movie running. A timer of 0 thus means that nothing is being counted down.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movie);
    EventQueue m;
    m.AddEvent("movie", c.movie);
    StartFrontByHand(m);
    m.SkipEvent(' ', 0);
    EXPECT_FLOAT_EQ(m.timer, c.timer);
    m.Update(0.016f);
    EXPECT_EQ(m.pending.empty(), c.timer > 0.0f);
  }
  EventQueue other;
  other.AddEvent("talk", "a");
  StartFrontByHand(other);
  other.SkipEvent(' ', 0);
  EXPECT_EQ(other.timer, 0.0f);
}

TEST(EventQueue, ClearEventsKeepsOwnerActorAndMovie) {
  SceneObject ownerObject, actorObject;
  SceneObject* owner = &ownerObject;
  SceneObject* actor = &actorObject;
  EventQueue q;
  q.QueueEvents("wait 5, lock", owner, 0);
  // Set after QueueEvents, because that call sets the actor too.
  q.actor = actor;
  q.Update(0.0f);
  ASSERT_EQ(q.busy, 1);
  q.ClearEvents();
  EXPECT_TRUE(q.pending.empty());
  EXPECT_EQ(q.busy, 0);
  EXPECT_EQ(q.inputLocked, 0);
  EXPECT_EQ(q.current, nullptr);
  EXPECT_EQ(q.timer, 0.0f);
  EXPECT_EQ(q.owner, owner);
  EXPECT_EQ(q.actor, actor);
  q.actor = nullptr;
  q.owner = nullptr;
  q.Update(1.0f);  // nothing left to run
  EXPECT_EQ(q.busy, 0);
}

// The queue has one owner for all its events, so the second call's null also replaces the owner of
// the "lock" still waiting.
TEST(EventQueue, QueueEventsSetsTheOwnerForPendingEventsToo) {
  SceneObject first;
  EventQueue q;
  q.QueueEvents("lock", &first, 0);
  q.QueueEvents("unlock", nullptr, 0);
  EXPECT_EQ(q.owner, nullptr);
  EXPECT_EQ(q.actor, nullptr);  // no current scene, so no player character
  EXPECT_EQ(q.pending.size(), 2u);
}

TEST(EventQueue, ConstructionDoesNotStoreTheMainQueue) {
  EventQueue q;
  EXPECT_EQ(TheEventQueue, nullptr);
  EXPECT_EQ(q.busy, 0);
  EXPECT_EQ(q.movie, nullptr);
}

TEST(Verbs, EveryVerbHasAHandlerAndUnknownVerbsCompleteAtOnce) {
  const char* verbs[] = {
      "anim", "anima", "animate", "attach", "capture", "cave", "chaser", "chopper", "close", "convert",
      "detach", "fade", "guitar", "hide", "hideshadow", "initload", "initoptions", "insert", "juncture",
      "lastgame", "letterbox", "light", "load", "location", "lock", "loop", "mainloop", "maze", "morph",
      "movie", "musica", "newgame", "open", "opena", "play", "playa", "quit", "remove", "removestate",
      "removetag", "replace", "reset", "retalk", "rotate", "rotatea", "run", "savelast", "savepos", "scene",
      "setchar", "show", "showshadow", "sound", "sounda", "stop", "tag", "take", "talk", "talka", "terminate",
      "unlock", "update", "updatemusic", "use", "wait", "walk", "walka", "wear", "yesno"};
  // Keeps a verb from dropping out of the list unnoticed, since the loop can only check what is
  // listed.
  EXPECT_EQ(std::size(verbs), 69u);
  for (const char* v : verbs) {
    EXPECT_NE(FindVerbHandler(v), nullptr) << v;
    std::string upper = v;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(FindVerbHandler(upper.c_str()), FindVerbHandler(v)) << v;
  }
  // "script" has no handler because it is replaced by the lines of its file while events are
  // queued.
  for (const char* unknown : {"script", "walks", "", "xyzzy"}) EXPECT_EQ(FindVerbHandler(unknown), nullptr) << unknown;
  EventQueue q;
  q.AddEvent("xyzzy", "1");
  q.AddEvent("");
  q.Update(0.0f);
  q.Update(0.0f);
  EXPECT_TRUE(q.pending.empty());
  EXPECT_EQ(q.inputLocked, 0);
}
