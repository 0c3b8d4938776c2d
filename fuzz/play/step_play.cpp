// Performing a step on the running game: input messages through the window procedure, frames,
// script events on the game's queues, and the player's ways of saving, loading and leaving.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "host/win32/window.h"
#include "menus/pause_menu.h"
#include "play/game_session.h"
#include "play/game_steps.h"
#include "play/screen_points.h"
#include "play/step_words.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "script/event_queue.h"
#include "ui/interface.h"

namespace {

// Pending events a step adds no more to: the queue's length stays the game's own doing.
constexpr std::size_t kMaxPushedEvents = 64;

// The keys the game answers: the hot keys (twice, so they come more often), letters and digits.
constexpr std::uint32_t kHotKeys[] = {VK_ESCAPE, 'P', 'S', 'L', 'I', 'H', VK_F1, VK_F2, VK_F3, VK_F12,
                                      VK_RETURN, VK_BACK, VK_DELETE, VK_SPACE};
constexpr int kHotKeyCount = static_cast<int>(std::size(kHotKeys));
// Fourteen hot keys twice, 26 letters and 10 digits make 64 indices. A new hot key shifts the
// letters and digits behind it, so key bytes that were already recorded would then name other
// keys.
constexpr int kKeyCount = 2 * kHotKeyCount + 26 + 10;

// Wraps the byte into three ranges: 0 to 27 hot keys, 28 to 53 letters, 54 to 63 digits. Index 30
// leaves 2 after the subtraction and gives 'C'; 54 leaves 26 and gives '0'.
std::uint32_t VirtualKey(std::uint8_t index) {
  int i = index % kKeyCount;
  if (i < 2 * kHotKeyCount) return kHotKeys[i % kHotKeyCount];
  i -= 2 * kHotKeyCount;
  return i < 26 ? static_cast<std::uint32_t>('A' + i) : static_cast<std::uint32_t>('0' + i - 26);
}

// The points are asked of the game at the moment of the call, so the same pick can land elsewhere
// once the screen has changed. Steps therefore play again alike only from the same game state.
ScreenPoint Resolve(const StepTarget& t) {
  if (t.pick < kRawPick) {
    const std::vector<ScreenPoint> points = ScreenPoints();
    if (!points.empty()) {
      ScreenPoint p = points[t.pick % points.size()];
      // The offset is read as a signed byte and quartered, which moves the point by -32 to 31
      // pixels: 200 counts as -56 and shifts by -14. The clamp keeps points near an edge on the
      // 800 by 600 screen.
      p.x = std::clamp(p.x + static_cast<std::int8_t>(t.x) / 4, 0, 799);
      p.y = std::clamp(p.y + static_cast<std::int8_t>(t.y) / 4, 0, 599);
      return p;
    }
  }
  // Also reached when the screen offers no points. 128 becomes 400 across or 300 down, and 255
  // becomes 796 or 597, so a byte stays on the screen.
  return {t.x * 800 / 256, t.y * 600 / 256, "raw"};
}

// The mouse buttons the steps hold down (MK_ flags), for the next messages' key-state word.
std::uint32_t g_buttons = 0;

LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

void Move(int x, int y, bool ctrl) { SendInput(WM_MOUSEMOVE, g_buttons | (ctrl ? MK_CONTROL : 0), Point(x, y)); }

// The button must be 0, 1 or 2, since it indexes all three tables. The flags change before the
// message goes out, so a press already carries its own flag and a release no longer does, as
// Windows reports them.
void Button(int button, bool release, int x, int y, bool ctrl) {
  static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static constexpr std::uint32_t kFlag[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
  if (release) {
    g_buttons &= ~kFlag[button];
  } else {
    g_buttons |= kFlag[button];
  }
  SendInput(release ? kUp[button] : kDown[button], g_buttons | (ctrl ? MK_CONTROL : 0), Point(x, y));
}

// Moves first, so that the pointer is at the spot before the press. The release also ends a hold
// of the same button left by an earlier step.
void Click(int x, int y, int button = 0, bool ctrl = false) {
  Move(x, y, ctrl);
  Button(button, false, x, y, ctrl);
  Button(button, true, x, y, ctrl);
}

// Action 0 is a full press, 1 only the down, 2 only the up and 3 a repeat; other values send
// nothing.
void Key(std::uint32_t vk, std::uint8_t action = 0) {
  // The low word is a repeat count of 1, bit 30 says that the key was down before, and bit 31
  // marks a release.
  constexpr LPARAM kDownData = 1, kRepeatData = 1 | 1 << 30, kUpData = static_cast<LPARAM>(0xC0000001u);
  if (action == 0 || action == 1) SendInput(WM_KEYDOWN, vk, kDownData);
  if (action == 3) SendInput(WM_KEYDOWN, vk, kRepeatData);
  if (action == 0 || action == 2) SendInput(WM_KEYUP, vk, kUpData);
}

std::string PointText(const char* what, const ScreenPoint& p) {
  return std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " (" + p.what + ")";
}

// Tests the higher range first. An idle pick takes the first character that has an idle queue; if
// there is none it falls through to the main queue, without trying the conversation's.
EventQueue* QueueFor(std::uint8_t q) {
  if (q >= kQueueIdle && TheCurrentScene) {
    for (SceneObject* o : TheCurrentScene->objects->objects)
      if (o->IsCharacter())
        if (auto* c = static_cast<WalkingCharacter*>(o); c->idleQueue) return c->idleQueue.get();
  } else if (q >= kQueueConversation && TheCurrentScene && TheCurrentScene->dialogue &&
             TheCurrentScene->dialogue->active) {
    // A conversation's queues hold its lines' scripts while it runs.
    return q & 1 ? &TheCurrentScene->dialogue->endQueue : &TheCurrentScene->dialogue->startQueue;
  }
  return TheEventQueue;
}

const char* QueueName(const EventQueue* queue) {
  if (queue == TheEventQueue) return "main";
  if (TheCurrentScene && TheCurrentScene->dialogue) {
    if (queue == &TheCurrentScene->dialogue->startQueue) return "conversation start";
    if (queue == &TheCurrentScene->dialogue->endQueue) return "conversation end";
  }
  return "idle";
}

// Picks divisible by 5 give no owner, so events without one stay common. The others wrap over the
// scene's objects: 7 among 3 objects is the one at index 1.
SceneObject* OwnerFor(std::uint8_t pick) {
  if (!TheCurrentScene || pick % 5 == 0) return nullptr;
  const auto& objects = TheCurrentScene->objects->objects;
  if (objects.empty()) return nullptr;
  auto it = objects.begin();
  std::advance(it, pick % objects.size());
  return *it;
}

std::string PushEvent(const Step& step, const GameNames& names) {
  const char* verb = StepVerbName(step.verb);
  std::string words[4];
  for (int i = 0; i < 4; ++i) words[i] = WordText(step.words[i], verb, i, names);
  EventQueue* queue = QueueFor(step.queue);
  // Empty words are skipped, so later ones close up: an empty first word and "5" as the second
  // give the verb followed by "5".
  std::string text = verb;
  for (const std::string& w : words)
    if (!w.empty()) text += " " + w;
  const std::string said = std::string("event on ") + QueueName(queue) + (step.asString ? " queued: " : ": ") + text;
  // The text is built before this test, so the trace still names an event that was left out.
  if (!queue || queue->pending.size() >= kMaxPushedEvents) return said + " (left out: the queue is full)";
  if (step.asString && queue == TheEventQueue) {
    queue->QueueEvents(text.c_str(), OwnerFor(step.owner), 0);
  } else if (step.asString) {
    // An idle script's or a conversation's queue keeps its own actor, as its scripts are queued.
    queue->AddEventString(text.c_str(), 0);
  } else {
    // Here each word keeps its own place, empty or not, and a garbled word with a space or comma
    // stays one argument; the string forms above hand it over inside the line.
    queue->AddEvent(verb, words[0].c_str(), words[1].c_str(), words[2].c_str(), words[3].c_str());
  }
  return said;
}

// Where a slot of the save and load pages lies (its middle).
ScreenPoint SlotPoint(int position) {
  // Three columns and two rows for positions 0 to 5. Position 4 is column 1, row 1, so its middle
  // is 400,400 and its name "slot 5".
  return {50 + 250 * (position % 3) + 100, 125 + 200 * (position / 3) + 75, "slot " + std::to_string(position + 1)};
}

// One byte decides everything: its remainder by 6 the slot, bits 3 and 4 how many letters are
// typed, the top three bits the first letter. 85 means position 1 and two letters, C and D.
std::string SaveSlot(std::uint8_t slot) {
  Key('S');
  if (!PauseMenuActive() || !ThePauseMenu->savePageOpen) return "save: the page did not open";
  const ScreenPoint p = SlotPoint(slot % 6);
  Click(p.x, p.y);
  for (int i = 0; i < (slot >> 3 & 3); ++i) Key('A' + (slot >> 5) + i);
  Key(VK_RETURN);
  // Saving over a slot asks first.
  if (PauseMenuActive() && ThePauseMenu->promptType == kPromptYesNo) Key(VK_RETURN);
  return "save into " + p.what;
}

// The returned text tells what was tried; whether the slot held a game is not looked at.
std::string LoadSlot(std::uint8_t slot) {
  Key('L');
  if (!PauseMenuActive() || !ThePauseMenu->loadPageOpen) return "load: the page did not open";
  const ScreenPoint p = SlotPoint(slot % 6);
  Click(p.x, p.y);
  Key(VK_RETURN);
  return "load from " + p.what;
}

std::string QuitToTitle(const FrameRunner& frame) {
  if (!PauseMenuActive()) {
    if (TheCurrentChapter < 1) return "quit to the title: no chapter runs";
    Key(VK_ESCAPE);
  }
  // The menu may still be sliding, so up to ten frames of 0.1 s run until it rests. The limit
  // keeps a menu that never settles from holding the step forever.
  for (int i = 0; i < 10 && PauseMenuActive() && ThePauseMenu->slidePhase != 0; ++i) frame(0.1f, true);
  // Read again after the frames, since they may have closed the menu. An open page, list or prompt
  // also ends the step here, before a click could land on it.
  PauseMenu* m = PauseMenuActive() ? ThePauseMenu : nullptr;
  if (!m || !m->listOpen || m->promptType != kPromptNone || m->savePageOpen || m->loadPageOpen || m->optionsPageOpen)
    return "quit to the title: the pause list is not there";
  std::vector<ScreenPoint> items;
  // Finds the item by asking the menu's own hit test rather than by fixed coordinates; everything
  // but item 4 is turned into -1.
  AddHitPoints(items, "item", [&](int x, int y) { return m->HitTestItem(x, y) == 4 ? 4 : -1; });
  if (items.empty()) return "quit to the title: no such item";
  Click(items[0].x, items[0].y);
  if (PauseMenuActive() && ThePauseMenu->promptType == kPromptYesNo) Key(VK_RETURN);
  return "quit to the title";
}

std::string Continue() {
  if (!TheCurrentScene || PauseMenuActive()) return "continue: no sign";
  for (SceneObject* o : TheCurrentScene->objects->objects) {
    char events[256] = "";
    if (!o->active || !o->visible || !o->GetEvents(events, 0) || !std::strstr(events, "lastgame")) continue;
    const RECT& r = o->screenRect;
    if (r.right <= r.left || r.bottom <= r.top) continue;
    const ScreenPoint sign{static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2), o->name};
    // Returns right after the click and never steps the loop on, because the click may change the
    // very list being walked.
    Click(sign.x, sign.y);
    return PointText("continue", sign);
  }
  return "continue: no sign";
}

}  // namespace

// Carries out one step and returns its text for the trace. Only the frames step and the quit to
// the title run frames; the other steps just deliver input or queue events.
std::string PerformStep(const Step& s, const GameNames& names, const FrameRunner& frame) {
  switch (s.kind) {
    case kStepFrames: {
      const float dt = kFrameTimes[s.frameTime % kFrameTimeCount];
      for (int i = 0; i < s.count; ++i) frame(dt, i + 1 == s.count);
      char text[64];
      std::snprintf(text, sizeof text, "%d frames of %g s", s.count, static_cast<double>(dt));
      return text;
    }
    case kStepMove: {
      const ScreenPoint p = Resolve(s.at);
      Move(p.x, p.y, s.ctrl);
      return PointText("move to", p);
    }
    case kStepClick: {
      const ScreenPoint p = Resolve(s.at);
      Click(p.x, p.y, s.button, s.ctrl);
      static constexpr const char* kNames[] = {"click", "right click", "middle click"};
      return PointText(s.ctrl ? "ctrl+click" : kNames[s.button], p);
    }
    // A press leaves its flag in g_buttons, so later steps move and click with the button held
    // until one releases it.
    case kStepButton: {
      const ScreenPoint p = Resolve(s.at);
      Button(s.button, s.release, p.x, p.y, s.ctrl);
      return PointText(s.release ? "release" : "press", p) + " button " + std::to_string(s.button);
    }
    case kStepDrag: {
      const ScreenPoint from = Resolve(s.at);
      Move(from.x, from.y, s.ctrl);
      Button(0, false, from.x, from.y, s.ctrl);
      // Resolved only after the press, so the target is chosen among the points the game offers
      // with the button down.
      const ScreenPoint to = Resolve(s.to);
      // Four even moves give the game a path to follow, not one jump: from 100 to 200 they pass
      // 125, 150, 175 and 200.
      for (int i = 1; i <= 4; ++i)
        Move(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4, s.ctrl);
      Button(0, true, to.x, to.y, s.ctrl);
      return PointText("drag from", from) + PointText(" to", to);
    }
    case kStepWheel: {
      // A full notch is 120; zero notches stand for half a notch, so that the step still sends a
      // movement.
      const int delta = s.notches == 0 ? 60 : s.notches * 120;
      SendInput(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(g_buttons), static_cast<WORD>(delta)),
                Point(400, 300));
      return "wheel " + std::to_string(delta);
    }
    case kStepKey: {
      const std::uint32_t vk = VirtualKey(s.key);
      static constexpr const char* kActions[] = {"key", "key down", "key up", "key repeat"};
      Key(vk, s.keyAction);
      return std::string(kActions[s.keyAction % 4]) + " " + std::to_string(vk);
    }
    case kStepEvent: return PushEvent(s, names);
    case kStepSaveSlot: return SaveSlot(s.slot);
    case kStepLoadSlot: return LoadSlot(s.slot);
    case kStepQuickSave: Key(VK_F2); return "quick save (F2)";
    case kStepQuickLoad: Key(VK_F3); return "quick load (F3)";
    case kStepQuitToTitle: return QuitToTitle(frame);
    case kStepContinue: return Continue();
    default: return "";
  }
}

// The held buttons outlive a single game in this process. Without this before a new play, a press
// left open by the last one would enter its messages and the play would not repeat.
void ResetSteps() { g_buttons = 0; }

// Inverse of VirtualKey, giving the lowest index: 'S' is 2, though 16 and 46 also read as 'S'. A
// key outside the table gives 0, the index of VK_ESCAPE.
std::uint8_t KeyIndex(std::uint32_t vk) {
  for (int i = 0; i < kKeyCount; ++i)
    if (VirtualKey(static_cast<std::uint8_t>(i)) == vk) return static_cast<std::uint8_t>(i);
  return 0;
}
