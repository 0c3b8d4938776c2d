#include "play/game_steps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "host/win32/window.h"
#include "menus/pause_menu.h"
#include "objects2d/animation2d.h"
#include "platform/names.h"
#include "play/game_session.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "script/event_queue.h"
#include "script/verbs.h"
#include "ui/interface.h"
#include "ui/inventory.h"

namespace {

// The first byte of a step picks its kind; the wider a kind's range, the more often it comes.
struct KindRange {
  StepKind kind;
  std::uint8_t first;
};
constexpr KindRange kKindRanges[] = {
    {kStepFrames, 0},        {kStepMove, 70},        {kStepClick, 95},         {kStepButton, 130},
    {kStepDrag, 140},        {kStepWheel, 145},      {kStepKey, 150},          {kStepEvent, 180},
    {kStepSaveSlot, 225},    {kStepLoadSlot, 232},   {kStepQuickSave, 238},    {kStepQuickLoad, 242},
    {kStepQuitToTitle, 246}, {kStepContinue, 249},   {kStepRoundTrip, 252},
};

StepKind KindOf(std::uint8_t byte) {
  StepKind kind = kStepFrames;
  for (const KindRange& range : kKindRanges)
    if (byte >= range.first) kind = range.kind;
  return kind;
}

std::uint8_t FirstByteOf(StepKind kind) {
  for (const KindRange& range : kKindRanges)
    if (range.kind == kind) return range.first;
  return 0;
}

// The keys the game answers: the hot keys (twice, so they come more often), letters and digits.
constexpr std::uint32_t kHotKeys[] = {VK_ESCAPE, 'P', 'S', 'L', 'I', 'H', VK_F1, VK_F2, VK_F3, VK_F12,
                                      VK_RETURN, VK_BACK, VK_DELETE, VK_SPACE};
constexpr int kHotKeyCount = static_cast<int>(std::size(kHotKeys));
constexpr int kKeyCount = 2 * kHotKeyCount + 26 + 10;

std::uint32_t VirtualKey(std::uint8_t index) {
  int i = index % kKeyCount;
  if (i < 2 * kHotKeyCount) return kHotKeys[i % kHotKeyCount];
  i -= 2 * kHotKeyCount;
  return i < 26 ? static_cast<std::uint32_t>('A' + i) : static_cast<std::uint32_t>('0' + i - 26);
}

// What fits each word of a verb: alternatives separated by "|", each a kind letter (below) or
// "w:" and fixed words separated by "/".
//   O object  M model  S scene  L location  X loading screen  A animation  I item  D dialogue
//   U sound  V movie  C script  G light  K text key  T tag  Y conversation code  F scene file
//   W any word  N number
struct VerbWords {
  const char* verb;
  const char* words[4];
};
constexpr VerbWords kVerbWords[] = {
    {"anim", {"A", "N", "w:stop"}},
    {"anima", {"A", "N", "w:stop"}},
    {"animate", {"N"}},
    {"attach", {"I"}},
    {"cave", {"w:start/resume/door", "N"}},
    {"chaser", {"w:start/capture/reset/pickup/resume/door/leave/load", "N"}},
    {"chopper", {"w:start/leave/load/die/reset/spawn", "N"}},
    {"close", {"O", "N"}},
    {"detach", {"I"}},
    {"fade", {"w:in/out"}},
    {"guitar", {"w:start/load/string", "N"}},
    {"hide", {"O|w:this", "N"}},
    {"insert", {"I"}},
    {"letterbox", {"w:start/end/on/off"}},
    {"light", {"W", "G", "w:on/off"}},
    {"location", {"L", "N", "X", "F|S"}},
    {"maze", {"w:start/leave/load", "N"}},
    {"morph", {"W"}},
    {"movie", {"V"}},
    {"musica", {"U"}},
    {"open", {"O", "w:stayopen/1/2"}},
    {"opena", {"O", "w:stayopen/1/2"}},
    {"play", {"O"}},
    {"playa", {"O"}},
    {"remove", {"I"}},
    {"removestate", {"T|w:wearing", "M"}},
    {"removetag", {"T"}},
    {"replace", {"I"}},
    {"retalk", {"Y"}},
    {"rotate", {"N|M|w:camera/home"}},
    {"rotatea", {"N|M|w:camera/home"}},
    {"run", {"O|N", "N"}},
    {"scene", {"S", "N", "N"}},
    {"setchar", {"M|O", "N"}},
    {"show", {"O", "N"}},
    {"sound", {"U", "w:loop"}},
    {"sounda", {"U", "w:loop"}},
    {"stop", {"U"}},
    {"tag", {"T", "N"}},
    {"take", {"I"}},
    {"talk", {"Y", "D"}},
    {"talka", {"Y", "D"}},
    {"use", {"I"}},
    {"wait", {"N"}},
    {"walk", {"O|N", "N"}},
    {"walka", {"O|N", "N"}},
    {"wear", {"I"}},
    {"yesno", {"K", "N"}},
    {"script", {"C"}},
};

constexpr const char* kNumbers[] = {"0",  "1",  "2",   "3",  "4",   "5",  "6",  "9",  "10", "-1", "99", "65535",
                                    "0.5", "2.5", "90", "180", "20", "40", "12", "8", "100", "65", "34"};

// Pending events a step adds no more to: the queue's length stays the game's own doing.
constexpr std::size_t kMaxPushedEvents = 64;

NameKind KindOfLetter(char c) {
  switch (c) {
    case 'O': return kNameObject;
    case 'M': return kNameModel;
    case 'S': return kNameScene;
    case 'L': return kNameLocation;
    case 'X': return kNameLoadingScreen;
    case 'A': return kNameAnimation;
    case 'I': return kNameItem;
    case 'D': return kNameDialogue;
    case 'U': return kNameSound;
    case 'V': return kNameMovie;
    case 'C': return kNameScript;
    case 'G': return kNameLight;
    case 'K': return kNameTextKey;
    case 'T': return kNameTag;
    case 'Y': return kNameTalkCode;
    case 'F': return kNameSceneFile;
    default: return kNameWord;
  }
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

const char* WordSpec(const char* verb, int slot) {
  for (const VerbWords& row : kVerbWords)
    if (std::strcmp(row.verb, verb) == 0) return row.words[slot];
  return nullptr;
}

std::string Pick(const std::vector<std::string>& list, unsigned index) {
  return list.empty() ? std::string() : list[index % list.size()];
}

std::string NaturalWord(const char* spec, unsigned index, const GameNames& names) {
  if (!spec || !spec[0]) return "";
  const std::vector<std::string_view> choices = Split(spec, '|');
  const std::string_view choice = choices[index % choices.size()];
  index /= static_cast<unsigned>(choices.size());
  if (choice.starts_with("w:")) {
    const std::vector<std::string_view> fixed = Split(choice.substr(2), '/');
    return std::string(fixed[index % fixed.size()]);
  }
  if (choice == "N") return kNumbers[index % std::size(kNumbers)];
  return Pick(names[KindOfLetter(choice[0])], index);
}

// A name as a damaged script or a slip of the keyboard would give it.
std::string Garble(std::string word, unsigned how) {
  switch (how % 16) {
    case 0: return word.substr(0, word.size() / 2);
    case 1:
      for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return word;
    case 2: return std::string(word.rbegin(), word.rend());
    case 3: return word + word;
    case 4: return word + std::string(80, 'x');
    case 5: return word + " " + word;
    case 6: return word + ",tag " + word + " 1";
    case 7: return "%s%n%x";
    case 8: return word.empty() ? word : word.substr(1);
    case 9: return "-" + word;
    case 10: return word + "999999999";
    case 11: return "1e30";
    case 12: return "nan";
    case 13: return word + "\\..\\..\\x";
    case 14: return "*" + word;
    default: return "";
  }
}

std::string WordText(const StepWord& w, const char* verb, int slot, const GameNames& names) {
  const char* spec = WordSpec(verb, slot);
  if (w.source < kWordNumber) return NaturalWord(spec, w.index, names);
  if (w.source < kWordAnyKind) return kNumbers[w.index % std::size(kNumbers)];
  if (w.source < kWordGarbled) {
    const auto kind = static_cast<NameKind>(w.index % kNameKindCount);
    return Pick(names[kind], w.index / kNameKindCount);
  }
  if (w.source < kWordEmpty) {
    std::string base = NaturalWord(spec && spec[0] ? spec : "W", w.index & 0x0FFF, names);
    return Garble(std::move(base), w.index >> 12);
  }
  return "";
}

void AddCentroids(std::vector<ScreenPoint>& out, const char* layer, const std::function<int(int, int)>& hit) {
  struct Sum {
    long x = 0, y = 0, n = 0;
  };
  std::map<int, Sum> sums;
  for (int y = 0; y < 600; y += 6)
    for (int x = 0; x < 800; x += 6)
      if (const int code = hit(x, y); code >= 0) {
        Sum& s = sums[code];
        s.x += x, s.y += y, ++s.n;
      }
  for (const auto& [code, s] : sums)
    out.push_back({static_cast<int>(s.x / s.n), static_cast<int>(s.y / s.n), std::string(layer) + " " + std::to_string(code)});
}

void AddMenuPoints(std::vector<ScreenPoint>& out) {
  PauseMenu& m = *ThePauseMenu;
  if (m.promptType != kPromptNone) {
    AddCentroids(out, "prompt", [&](int x, int y) { return m.HitTestPrompt(x, y); });
  } else if (m.savePageOpen || m.loadPageOpen) {
    AddCentroids(out, "slot page", [&](int x, int y) { return m.HitTestSlotPage(x, y); });
  } else if (m.optionsPageOpen) {
    AddCentroids(out, "options", [&](int x, int y) { return m.HitTestOptionsPage(x, y); });
  } else if (m.listOpen) {
    AddCentroids(out, "pause list", [&](int x, int y) { return m.HitTestItem(x, y); });
  }
}

void AddChoicePoints(std::vector<ScreenPoint>& out, Dialogue* d) {
  if (!d || !d->choiceBoxOpen) return;
  for (int y = 600 - d->BoxHeight() + 6; y < 600; y += 12) out.push_back({100, y, std::string("choice in ") + d->name});
}

void AddRect(std::vector<ScreenPoint>& out, const RECT& r, const char* what) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int x = std::clamp(static_cast<int>((r.left + r.right) / 2), 0, 799);
  const int y = std::clamp(static_cast<int>((r.top + r.bottom) / 2), 0, 599);
  char part[256];
  FileNamePart(part, what);
  out.push_back({x, y, part});
}

bool IsPicture(const SceneObject* o) {
  return o->typeTag == kTagObject2D || o->typeTag == kTagAnimation2D || o->typeTag == kTagVideo;
}

// The open bar's items, where its own hit test finds them.
void AddBarPoints(std::vector<ScreenPoint>& out) {
  std::vector<InventorySlot*> slots;
  for (const auto& slot : TheInventory->slots) slots.push_back(slot.get());
  std::vector<ScreenPoint> found;
  AddCentroids(found, "", [&](int x, int y) -> int {
    InventorySlot* at = TheInventory->SlotAt(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    return at ? static_cast<int>(std::find(slots.begin(), slots.end(), at) - slots.begin()) : -1;
  });
  for (ScreenPoint& p : found) {
    p.what = slots[std::atoi(p.what.c_str())]->name;
    out.push_back(p);
  }
}

// A character is picked by its bones: the middle of where a line up from its feet hits it.
void AddCharacter(std::vector<ScreenPoint>& out, WalkingCharacter* c) {
  float sx = 0, sy = 0;
  c->ScreenPoint(&sx, &sy);
  if (!(sx >= 0 && sx < 800 && sy >= 0 && sy < 600)) return;
  const int x = static_cast<int>(sx), feet = 599 - static_cast<int>(sy);
  int low = -1, high = -1;
  for (int y = feet; y >= 0 && y > feet - 400; y -= 6)
    if (c->HitTest(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y))) {
      if (low < 0) low = y;
      high = y;
    }
  if (low < 0) return;
  char part[256];
  FileNamePart(part, c->name);
  out.push_back({x, (low + high) / 2, part});
}

}  // namespace

std::vector<ScreenPoint> ScreenPoints() {
  std::vector<ScreenPoint> out;
  if (ThePauseMenu && PauseMenuActive()) {
    AddMenuPoints(out);
    return out;
  }
  if (TheCurrentScene) AddChoicePoints(out, TheCurrentScene->dialogue);
  if (TheInterface)
    for (Dialogue* d : TheInterface->hostedDialogues) AddChoicePoints(out, d);
  if (TheInventory && TheInventory->open) AddBarPoints(out);
  if (TheCurrentScene)
    for (SceneObject* o : TheCurrentScene->objects->objects) {
      if (!o->active || !o->visible) continue;
      if (o->IsCharacter() && IsRectEmpty(&o->screenRect)) {
        AddCharacter(out, static_cast<WalkingCharacter*>(o));
      } else if (IsPicture(o) && IsRectEmpty(&o->screenRect)) {
        // A picture is hit where it is drawn.
        const RECT drawn = {TruncateToLong(o->position[0]), TruncateToLong(o->position[1]),
                            TruncateToLong(o->position[0] + o->width * o->scale[0]),
                            TruncateToLong(o->position[1] + o->height * o->scale[1])};
        AddRect(out, drawn, o->name);
      } else {
        AddRect(out, o->screenRect, o->name);
      }
    }
  return out;
}

namespace {

ScreenPoint Resolve(const StepTarget& t) {
  if (t.pick < kRawPick) {
    const std::vector<ScreenPoint> points = ScreenPoints();
    if (!points.empty()) {
      ScreenPoint p = points[t.pick % points.size()];
      p.x = std::clamp(p.x + static_cast<std::int8_t>(t.x) / 4, 0, 799);
      p.y = std::clamp(p.y + static_cast<std::int8_t>(t.y) / 4, 0, 599);
      return p;
    }
  }
  return {t.x * 800 / 256, t.y * 600 / 256, "raw"};
}

// The mouse buttons the steps hold down (MK_ flags), for the next messages' key-state word.
std::uint32_t g_buttons = 0;

LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

void Move(int x, int y, bool ctrl) { SendInput(WM_MOUSEMOVE, g_buttons | (ctrl ? MK_CONTROL : 0), Point(x, y)); }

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

void Click(int x, int y, int button = 0, bool ctrl = false) {
  Move(x, y, ctrl);
  Button(button, false, x, y, ctrl);
  Button(button, true, x, y, ctrl);
}

void Key(std::uint32_t vk, std::uint8_t action = 0) {
  constexpr LPARAM kDownData = 1, kRepeatData = 1 | 1 << 30, kUpData = static_cast<LPARAM>(0xC0000001u);
  if (action == 0 || action == 1) SendInput(WM_KEYDOWN, vk, kDownData);
  if (action == 3) SendInput(WM_KEYDOWN, vk, kRepeatData);
  if (action == 0 || action == 2) SendInput(WM_KEYUP, vk, kUpData);
}

std::string PointText(const char* what, const ScreenPoint& p) {
  return std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " (" + p.what + ")";
}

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
  std::string text = verb;
  for (const std::string& w : words)
    if (!w.empty()) text += " " + w;
  const std::string said = std::string("event on ") + QueueName(queue) + (step.asString ? " queued: " : ": ") + text;
  if (!queue || queue->pending.size() >= kMaxPushedEvents) return said + " (left out: the queue is full)";
  if (step.asString && queue == TheEventQueue) {
    queue->QueueEvents(text.c_str(), OwnerFor(step.owner), 0);
  } else if (step.asString) {
    // An idle script's or a conversation's queue keeps its own actor, as its scripts are queued.
    queue->AddEventString(text.c_str(), 0);
  } else {
    queue->AddEvent(verb, words[0].c_str(), words[1].c_str(), words[2].c_str(), words[3].c_str());
  }
  return said;
}

// Where a slot of the save and load pages lies (its middle).
ScreenPoint SlotPoint(int position) {
  return {50 + 250 * (position % 3) + 100, 125 + 200 * (position / 3) + 75, "slot " + std::to_string(position + 1)};
}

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
  for (int i = 0; i < 10 && PauseMenuActive() && ThePauseMenu->slidePhase != 0; ++i) frame(0.1f, true);
  PauseMenu* m = PauseMenuActive() ? ThePauseMenu : nullptr;
  if (!m || !m->listOpen || m->promptType != kPromptNone || m->savePageOpen || m->loadPageOpen || m->optionsPageOpen)
    return "quit to the title: the pause list is not there";
  std::vector<ScreenPoint> items;
  AddCentroids(items, "item", [&](int x, int y) { return m->HitTestItem(x, y) == 4 ? 4 : -1; });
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
    std::vector<ScreenPoint> at;
    AddRect(at, o->screenRect, o->name);
    if (at.empty()) continue;
    Click(at[0].x, at[0].y);
    return PointText("continue", at[0]);
  }
  return "continue: no sign";
}

}  // namespace

int VerbCountWithScript() { return VerbCount() + 1; }

const char* StepVerbName(int index) {
  const int i = index % VerbCountWithScript();
  return i < VerbCount() ? VerbName(i) : "script";
}

StepTarget StepReader::Target() {
  StepTarget t;
  t.pick = Byte();
  t.x = Byte();
  t.y = Byte();
  return t;
}

StepWord StepReader::Word() {
  StepWord w;
  w.source = Byte();
  w.index = static_cast<std::uint16_t>(Byte() | Byte() << 8);
  return w;
}

Step StepReader::Next() {
  Step s;
  s.kind = KindOf(Byte());
  switch (s.kind) {
    case kStepFrames: {
      const std::uint8_t b = Byte();
      s.frameTime = static_cast<std::uint8_t>((b & 7) % kFrameTimeCount);
      s.count = static_cast<std::uint8_t>(1 + (b >> 3) % 16);
      break;
    }
    case kStepMove: s.at = Target(); break;
    case kStepClick:
    case kStepButton: {
      s.at = Target();
      const std::uint8_t f = Byte();
      s.button = static_cast<std::uint8_t>(std::max(0, (f >> 3) % 4 - 1));  // left twice as often
      s.ctrl = (f & 7) == 7;
      s.release = (f & 0x80) != 0;
      break;
    }
    case kStepDrag:
      s.at = Target();
      s.to = Target();
      s.ctrl = (Byte() & 7) == 7;
      break;
    case kStepWheel: {
      constexpr std::int8_t kNotches[] = {1, -1, 2, -2, 0};
      s.notches = kNotches[Byte() % 5];
      break;
    }
    case kStepKey:
      s.key = Byte();
      s.keyAction = static_cast<std::uint8_t>(Byte() % 8);
      if (s.keyAction > 3) s.keyAction = 0;
      break;
    case kStepEvent: {
      s.queue = Byte();
      s.asString = (s.queue & 2) == 0;
      s.owner = Byte();
      s.verb = Byte();
      for (StepWord& w : s.words) w = Word();
      break;
    }
    case kStepSaveSlot:
    case kStepLoadSlot: s.slot = Byte(); break;
    default: break;
  }
  return s;
}

void AppendStep(const Step& s, std::vector<std::uint8_t>& out) {
  auto target = [&](const StepTarget& t) { out.insert(out.end(), {t.pick, t.x, t.y}); };
  out.push_back(FirstByteOf(s.kind));
  switch (s.kind) {
    case kStepFrames:
      out.push_back(static_cast<std::uint8_t>(s.frameTime | (std::clamp<int>(s.count, 1, 16) - 1) << 3));
      break;
    case kStepMove: target(s.at); break;
    case kStepClick:
    case kStepButton: {
      std::uint8_t f = static_cast<std::uint8_t>(s.button == 0 ? 0 : (s.button + 1) << 3);
      if (s.ctrl) f |= 7;
      if (s.release) f |= 0x80;
      target(s.at);
      out.push_back(f);
      break;
    }
    case kStepDrag:
      target(s.at);
      target(s.to);
      out.push_back(s.ctrl ? 7 : 0);
      break;
    case kStepWheel: {
      constexpr std::int8_t kNotches[] = {1, -1, 2, -2, 0};
      out.push_back(static_cast<std::uint8_t>(std::find(std::begin(kNotches), std::end(kNotches), s.notches) -
                                              std::begin(kNotches)));
      break;
    }
    case kStepKey: out.insert(out.end(), {s.key, s.keyAction}); break;
    case kStepEvent:
      out.push_back(static_cast<std::uint8_t>((s.queue & ~2) | (s.asString ? 0 : 2)));
      out.insert(out.end(), {s.owner, s.verb});
      for (const StepWord& w : s.words)
        out.insert(out.end(), {w.source, static_cast<std::uint8_t>(w.index & 0xFF), static_cast<std::uint8_t>(w.index >> 8)});
      break;
    case kStepSaveSlot:
    case kStepLoadSlot: out.push_back(s.slot); break;
    default: break;
  }
}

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
    case kStepButton: {
      const ScreenPoint p = Resolve(s.at);
      Button(s.button, s.release, p.x, p.y, s.ctrl);
      return PointText(s.release ? "release" : "press", p) + " button " + std::to_string(s.button);
    }
    case kStepDrag: {
      const ScreenPoint from = Resolve(s.at);
      Move(from.x, from.y, s.ctrl);
      Button(0, false, from.x, from.y, s.ctrl);
      const ScreenPoint to = Resolve(s.to);
      for (int i = 1; i <= 4; ++i)
        Move(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4, s.ctrl);
      Button(0, true, to.x, to.y, s.ctrl);
      return PointText("drag from", from) + PointText(" to", to);
    }
    case kStepWheel: {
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

void ResetSteps() { g_buttons = 0; }

std::uint8_t KeyIndex(std::uint32_t vk) {
  for (int i = 0; i < kKeyCount; ++i)
    if (VirtualKey(static_cast<std::uint8_t>(i)) == vk) return static_cast<std::uint8_t>(i);
  return 0;
}

int VerbIndex(const char* verb) {
  for (int i = 0; i < VerbCountWithScript(); ++i)
    if (std::strcmp(StepVerbName(i), verb) == 0) return i;
  return -1;
}

bool EncodeWord(int verb, int slot, const std::string& word, const GameNames& names, StepWord* out) {
  if (word.empty()) {
    *out = {kWordEmpty, 0};
    return true;
  }
  const char* name = StepVerbName(verb);
  // The index of a word among the fitting names, then among the numbers, then among all names.
  std::vector<StepWord> tries;
  if (const char* spec = WordSpec(name, slot); spec && spec[0]) {
    const std::vector<std::string_view> choices = Split(spec, '|');
    for (size_t c = 0; c < choices.size(); ++c) {
      size_t count = kNameKindCount;
      if (choices[c].starts_with("w:")) {
        count = Split(choices[c].substr(2), '/').size();
      } else if (choices[c] == "N") {
        count = std::size(kNumbers);
      } else {
        count = names[KindOfLetter(choices[c][0])].size();
      }
      for (size_t i = 0; i < count; ++i)
        if (c + choices.size() * i < 0x10000)
          tries.push_back({kWordNatural, static_cast<std::uint16_t>(c + choices.size() * i)});
    }
  }
  for (size_t i = 0; i < std::size(kNumbers); ++i) tries.push_back({kWordNumber, static_cast<std::uint16_t>(i)});
  for (int kind = 0; kind < kNameKindCount; ++kind)
    for (size_t i = 0; i < names.lists[kind].size(); ++i)
      if (kind + kNameKindCount * i < 0x10000)
        tries.push_back({kWordAnyKind, static_cast<std::uint16_t>(kind + kNameKindCount * i)});
  for (const StepWord& w : tries)
    if (WordText(w, name, slot, names) == word) {
      *out = w;
      return true;
    }
  return false;
}
