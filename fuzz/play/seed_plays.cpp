/*
 * Plays scripted walks through the game and keeps each as bytes that can be played again.
 * RecordSeedPlays gives each play a Recorder, which starts the game from a seed; each action
 * becomes a step that Do appends to the bytes and performs at once, with the checks run around its
 * frames. The plays read the global game state to decide what to do next and how long to wait, but
 * the bytes hold just the resulting steps. After a first failure the later steps do nothing, so
 * many plays drop the results of single actions. The finished bytes are written to a file, played
 * again and compared by coverage.
 */
#include "play/seed_plays.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "host/granny/camera.h"
#include "menus/pause_menu.h"
#include "minigames/guitar_game.h"
#include "platform/names.h"
#include "play/game_checks.h"
#include "play/game_session.h"
#include "play/play_run.h"
#include "play/screen_points.h"
#include "play/step_words.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"
#include "ui/inventory.h"

namespace fs = std::filesystem;

namespace {

bool InScene(const char* name) { return TheCurrentScene && strcasecmp(TheCurrentScene->name, name) == 0; }
bool Tag(const char* name) { return TheGameState && TheGameState->GetTag(name) != kAbsentTag; }

// Looks at the scene's own dialogue and at those the interface hosts, as either may be speaking.
bool Talking() {
  if (TheCurrentScene && TheCurrentScene->dialogue && TheCurrentScene->dialogue->IsBusy()) return true;
  if (TheInterface)
    for (Dialogue* d : TheInterface->hostedDialogues)
      if (d->IsBusy()) return true;
  return false;
}

// Gives the scene's dialogue only once its box has stopped sliding. A moving box counts as none,
// so callers wait with Until before they aim at an option.
Dialogue* ChoiceBox() {
  if (TheCurrentScene && TheCurrentScene->dialogue && TheCurrentScene->dialogue->choiceBoxOpen &&
      TheCurrentScene->dialogue->slideState == kSlideStill)
    return TheCurrentScene->dialogue;
  return nullptr;
}

// Plays steps on the running game and keeps the bytes that play them again.
class Recorder {
 public:
  // The bytes start as a run with the seed and no steps. A text from BeginGame means that the game
  // did not start; ok() is then false and Do returns at once. `names` is kept by reference and
  // must outlive the recorder.
  Recorder(const GameNames& names, std::uint32_t seed, bool trace)
      : names_(names), bytes_(RunBytes(seed, {})), trace_(trace) {
    ResetSteps();
    failed_ = !BeginGame(seed).empty();
    checks_.Begin();
  }

  bool ok() const { return !failed_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  const PlayCoverage& coverage() const { return coverage_; }
  std::uint64_t frames() const { return frames_; }

  // Encodes the step, performs it and takes the first finding of the checks, if there is one, as
  // the recording's failure. The bytes are appended before the step runs, so a step that brings a
  // finding is in them.
  void Do(const Step& step) {
    if (failed_) return;
    const size_t at = bytes_.size();
    AppendStep(step, bytes_);
    // Frames of one length in a row make one step, as long as it holds them.
    if (step.kind == kStepFrames && step.count == 1 && last_ != SIZE_MAX && bytes_[last_ + 1] % 8 == step.frameTime &&
        (bytes_[last_ + 1] >> 3) + 1 < 16) {
      // The low three bits of a frames step's second byte are its frame time, the rest counts the
      // merged frames. A byte of 10 is frame time 2 with a count part of 1; one more frame makes
      // it 18. At a count part of 15 the next frame starts a new step.
      bytes_.resize(at);
      bytes_[last_ + 1] = static_cast<std::uint8_t>(bytes_[last_ + 1] + 8);
    } else {
      // Another kind of step clears the mark, so frames after a click are not added to those
      // before it, which would change the order on replay.
      last_ = step.kind == kStepFrames ? at : SIZE_MAX;
    }
    // Coverage is taken before the frame runs; the Observe after the step catches what its last
    // frame left.
    const FrameRunner frame = [&](float dt, bool paint) {
      coverage_.Observe();
      checks_.BeforeFrame();
      RunFrame(dt, paint);
      checks_.OnFrame(dt);
      ++frames_;
    };
    std::string finding;
    // The round trip belongs to the checks and gives a finding. Other steps are performed in the
    // initialiser of the second condition, so they run whether or not `trace_` is set; just the
    // printing depends on it.
    if (step.kind == kStepRoundTrip) {
      finding = checks_.RoundTrip();
    } else if (const std::string did = PerformStep(step, names_, frame); trace_ && step.kind != kStepFrames) {
      std::printf("      %s [%s, frame %llu]\n", did.c_str(), TheCurrentScene ? TheCurrentScene->name : "no scene",
                  static_cast<unsigned long long>(frames_));
    }
    coverage_.Observe();
    // A finding of the round trip is kept, and AfterStep is then not asked.
    if (finding.empty()) finding = checks_.AfterStep();
    if (!finding.empty()) {
      std::printf("    finding while recording: %s\n", finding.c_str());
      failed_ = true;
    }
  }

  // Sends single frames, so that a finding stops the run at the frame it belongs to; Do packs them
  // together in the bytes.
  void Frames(int n, float dt = 0.1f) {
    Step s;
    s.kind = kStepFrames;
    s.frameTime = FrameTimeIndex(dt);
    for (int i = 0; i < n && !failed_; ++i) Do(s);
  }

  // Frames one by one until `done` holds; false when it did not within `limit` frames.
  bool Until(const std::function<bool()>& done, int limit, float dt = 0.1f) {
    // The condition is tested before each frame and once more after the last, so a limit of 0
    // still tests it once. With the default 0.1, a limit of 200 is 20 seconds of game time.
    for (int i = 0; i < limit && !failed_; ++i) {
      if (done()) return true;
      Frames(1, dt);
    }
    return !failed_ && done();
  }

  void Pointer(StepKind kind, const StepTarget& at, int button = 0, bool ctrl = false, bool release = false) {
    Step s;
    s.kind = kind;
    s.at = at;
    s.button = static_cast<std::uint8_t>(button);
    s.ctrl = ctrl;
    s.release = release;
    Do(s);
  }

  // Scales a place to 256 parts per axis: (400, 300) becomes (128, 128), and one part is about 3
  // pixels wide and 2 high. x must stay within 0 to 798 and y within 0 to 598, as larger ones
  // round to 256, which a byte cannot hold.
  static StepTarget Raw(int x, int y) {
    return {kRawPick, static_cast<std::uint8_t>(std::lround(x * 256.0 / 800)), static_cast<std::uint8_t>(std::lround(y * 256.0 / 600))};
  }

  // The target of the first point of the screen whose description holds `part`.
  bool Find(const char* part, StepTarget* out) {
    // The target holds the index in the list, not a place, so it must be used before a frame
    // changes the screen. Indexes stop below kRawPick, the value that marks a raw place. Case is
    // ignored and the first match wins.
    const std::vector<ScreenPoint> points = ScreenPoints();
    for (size_t i = 0; i < points.size() && i < kRawPick; ++i)
      if (ContainsNoCase(points[i].what.c_str(), part)) {
        *out = {static_cast<std::uint8_t>(i), 0, 0};
        return true;
      }
    return false;
  }

  // A miss fails the whole recording and prints what was on the screen, so callers may drop the
  // result.
  bool ClickOn(const char* part) {
    StepTarget t;
    if (!Find(part, &t)) {
      std::string seen;
      for (const ScreenPoint& p : ScreenPoints()) seen += " [" + p.what + "]";
      return Fail(std::string("nothing on the screen is ") + part + "; there are" + seen);
    }
    Pointer(kStepClick, t);
    return !failed_;
  }
  void ClickAt(int x, int y, int button = 0, bool ctrl = false) { Pointer(kStepClick, Raw(x, y), button, ctrl); }
  void MoveTo(int x, int y) { Pointer(kStepMove, Raw(x, y)); }
  // Pressing and letting go are one kind of step: `release` is set when `down` is false.
  void Hold(bool down, int x, int y) { Pointer(kStepButton, Raw(x, y), 0, false, !down); }

  // Both targets are read from the same screen, so find them with no frame in between.
  void Drag(const StepTarget& from, const StepTarget& to) {
    Step s;
    s.kind = kStepDrag;
    s.at = from;
    s.to = to;
    Do(s);
  }

  void Key(std::uint32_t vk) {
    Step s;
    s.kind = kStepKey;
    s.key = KeyIndex(vk);
    Do(s);
  }

  void Simple(StepKind kind, std::uint8_t slot = 0) {
    Step s;
    s.kind = kind;
    s.slot = slot;
    Do(s);
  }

  // A script event on the main queue, as its text would be queued.
  bool Event(const std::string& text) {
    std::istringstream in(text);
    std::string verb, word;
    in >> verb;
    Step s;
    s.kind = kStepEvent;
    const int v = VerbIndex(verb.c_str());
    // An unknown verb or word fails before Do, so no half-made event gets into the bytes.
    if (v < 0) return Fail("no verb " + verb);
    s.verb = static_cast<std::uint8_t>(v);
    // An event has four words; missing ones are encoded as empty and further ones are not read.
    // "location Chapter1Beach 2 loading01 cave.dk4" fills all four, "fade in" just the first.
    for (int i = 0; i < 4; ++i) {
      // Reading at the end of the text leaves `word` as it was, so without this the last word
      // would be repeated in the empty places.
      word.clear();
      in >> word;
      if (!EncodeWord(v, i, word, names_, &s.words[i])) return Fail("the data holds no word " + word);
    }
    Do(s);
    return !failed_;
  }

  // Ends every spoken line at once with Ctrl and a click on the sky, until the player can act or a
  // choice box waits for him.
  bool SkipLines(int limit = 80) {
    // Each turn is three frames, so the default limit is 240 frames. While nobody talks but input
    // is still held, it waits without clicking. Running out fails the recording even where the
    // caller drops the result.
    for (int i = 0; i < limit && !failed_; ++i) {
      if (ChoiceBox() || (TheInterface->CanInteract() && !Talking())) return true;
      if (Talking()) ClickAt(700, 60, 0, true);
      Frames(3);
    }
    return Fail("the lines did not end: " + InputHolder());
  }

  // Chooses the option of the open choice box whose text holds `part`.
  bool Choose(const char* part) {
    if (!Until([] { return ChoiceBox() != nullptr; }, 60)) return Fail("no choice box");
    Dialogue* d = ChoiceBox();
    // The pointer goes down the box in steps of 6 pixels, with a frame after each move for the
    // highlight to follow. The box is fetched again each time because it may close during that
    // frame. Unlike Find, the comparison with the option's text minds case.
    for (int y = 600 - d->BoxHeight() + 4; y < 600 && !failed_; y += 6) {
      MoveTo(100, y);
      Frames(1);
      if (ChoiceBox() && ChoiceBox()->highlightedOption && std::strstr(ChoiceBox()->highlightedOption->text, part)) {
        ClickAt(100, y);
        return !failed_;
      }
    }
    return Fail(std::string("no option ") + part);
  }

  // Prints just the first reason, as later ones follow from it, and returns false so that it can
  // end a return expression.
  bool Fail(const std::string& why) {
    if (!failed_) std::printf("    %s\n", why.c_str());
    failed_ = true;
    return false;
  }

  void End() { EndGame(); }

 private:
  // Compares exactly, so `dt` must be written as it stands in kFrameTimes; another value falls
  // back to index 2.
  static std::uint8_t FrameTimeIndex(float dt) {
    for (int i = 0; i < kFrameTimeCount; ++i)
      if (kFrameTimes[i] == dt) return static_cast<std::uint8_t>(i);
    return 2;
  }

  const GameNames& names_;
  std::vector<std::uint8_t> bytes_;
  // Where the last frames step starts in `bytes_`, or SIZE_MAX when the last step was of another
  // kind.
  size_t last_ = SIZE_MAX;
  GameChecks checks_;
  PlayCoverage coverage_;
  std::uint64_t frames_ = 0;
  bool trace_ = false;
  // Nothing clears it: a recording that failed stays failed.
  bool failed_ = false;
};

// The title: the options, the load page and the credits open and close; a new game reaches the
// beach; the pause menu returns to the title, the last game is continued, and the Quit sign ends.
bool PlayTitle(Recorder& r) {
  // The results of the clicks are dropped here: a miss makes the following steps do nothing and
  // the next Until return false, which ends the play.
  r.ClickOn("sign 4");
  r.Frames(3);
  r.Key(VK_ESCAPE);
  r.ClickOn("sign 3");
  r.Frames(3);
  r.Key(VK_ESCAPE);
  r.ClickOn("sign 5");
  // The waits ask for the scene and for CanInteract together, so that the next click is not made
  // while input is still held.
  if (!r.Until([] { return InScene("credits") && TheInterface->CanInteract(); }, 80)) return r.Fail("no credits");
  r.ClickOn("sign 7");
  if (!r.Until([] { return InScene("title") && TheInterface->CanInteract(); }, 80)) return r.Fail("no title again");
  r.ClickOn("sign 2");
  if (!r.Until([] { return InScene("beach"); }, 200)) return r.Fail("the new game did not reach the beach");
  r.SkipLines();
  if (!r.Until([] { return TheInterface->CanInteract(); }, 60)) return r.Fail("cannot act: " + InputHolder());
  r.Simple(kStepQuitToTitle);
  if (!r.Until([] { return InScene("title") && TheInterface->CanInteract(); }, 200)) return r.Fail("no title after quitting");
  r.Simple(kStepContinue);
  if (!r.Until([] { return InScene("beach") && TheInterface->CanInteract(); }, 200)) return r.Fail("continue did not reach the beach");
  r.Simple(kStepQuitToTitle);
  if (!r.Until([] { return InScene("title") && TheInterface->CanInteract(); }, 200)) return r.Fail("no title the second time");
  r.ClickOn("sign 6");
  // By now the session itself should be over, so the wait asks GameRunning instead of a scene.
  return r.Until([] { return !GameRunning(); }, 80) || r.Fail("the Quit sign did not end the game");
}

// A jump to a scene of a location, as a chapter's start script makes it (the test scripts of the
// end-to-end runs do the same), and the frames until it is shown.
bool Arrive(Recorder& r, const std::string& location, const char* scene) {
  // Both events go on the queue in this order, with no wait between them; the scene's name then
  // tells that the jump is done.
  r.Event("location " + location);
  r.Event("fade in");
  return r.Until([scene] { return InScene(scene); }, 200) || r.Fail(std::string("no ") + scene);
}

bool Acting(Recorder& r) { return r.Until([] { return TheInterface->CanInteract(); }, 200); }

// The way in for plays that need the beach as a new game leaves it. It ends when the player can
// act, so a caller may click at once.
bool NewGame(Recorder& r) {
  r.ClickOn("sign 2");
  if (!r.Until([] { return InScene("beach"); }, 200)) return r.Fail("the new game did not reach the beach");
  r.SkipLines();
  return r.Until([] { return TheInterface->CanInteract(); }, 60) || r.Fail("the welcome did not end");
}

// The beach: Gorvin's conversation gives the task, the signpost refuses, the floor walks Dekkel,
// the shell and the brush are taken; then saved into a slot, loaded back, quick saved and loaded.
bool PlayBeach(Recorder& r) {
  if (!NewGame(r)) return false;
  r.ClickOn("gorvin_model");
  if (!r.Until([] { return Talking(); }, 80)) return r.Fail("Gorvin did not talk");
  r.SkipLines();
  if (!r.Choose("help you")) return false;
  r.SkipLines();
  if (!r.Choose("Thank you")) return false;
  r.SkipLines();
  r.Until([] { return TheInterface->CanInteract(); }, 60);
  // The tag shows that the conversation took effect; reaching the last line alone would not.
  if (!Tag("knowslens")) return r.Fail("the task was not given");
  r.ClickAt(150, 470);
  r.Frames(20);
  r.ClickOn("shell");
  r.Frames(2);
  // This wait may run out without ending the play: the brush is required below, the shell is not.
  r.Until([] { return TheInventory->HasItem("shell") && TheInterface->CanInteract(); }, 200);
  r.SkipLines();
  r.ClickOn("brush_model");
  r.Frames(2);
  r.Until([] { return TheInventory->HasItem("brush") && TheInterface->CanInteract(); }, 200);
  if (!TheInventory->HasItem("brush")) return r.Fail("the brush was not taken");
  r.Simple(kStepSaveSlot, 0);
  r.Until([] { return TheInterface->CanInteract(); }, 60);
  r.Simple(kStepLoadSlot, 0);
  r.Until([] { return TheInterface->CanInteract(); }, 120);
  // Do hands this to the checks, and what they find fails the recording. It comes after the slot
  // load, so a game that was itself loaded is tried.
  r.Simple(kStepRoundTrip);
  r.Simple(kStepQuickSave);
  r.Until([] { return TheInterface->CanInteract(); }, 60);
  r.Simple(kStepQuickLoad);
  return r.Until([] { return TheInterface->CanInteract() && TheInventory->HasItem("brush"); }, 120) ||
         r.Fail("the quick load did not bring the brush back");
}

// The sea cave and the crystal chambers: the crystals' order, the tunnels in that order, the jar.
bool PlayCave(Recorder& r) {
  if (!Arrive(r, "Chapter1Beach 2 loading01 cave.dk4", "cave") || !Acting(r)) return false;
  r.ClickOn("passage");
  if (!r.Until([] { return InScene("CavernInt02"); }, 200)) return r.Fail("the passage led nowhere");
  r.SkipLines();
  // The state must exist before it is read; the second call, with a buffer, copies its text.
  if (!r.Until([] { return TheInterface->CanInteract() && TheGameState->GetState("caveorder"); }, 300))
    return r.Fail("no crystal order");
  char order[256] = "";
  TheGameState->GetState("caveorder", order);
  static constexpr const char* kTunnels[] = {"red tunnel", "amber tunnel", "green tunnel", "blue tunnel", "violet tunnel"};
  for (const char* p = order; *p; ++p) {
    // Characters other than 0 to 4 are passed over, so separators do no harm. An order of "2 0"
    // clicks the green tunnel, then the red one.
    if (*p < '0' || *p > '4') continue;
    r.ClickOn(kTunnels[*p - '0']);
    // CanInteract may still hold from before the click. These frames let the click work first, or
    // the wait below could end at once.
    r.Frames(2);
    r.Until([] { return TheInterface->CanInteract(); }, 120);
  }
  if (!r.Until([] { return InScene("CavernInt04"); }, 60)) return r.Fail("the cave was not solved");
  r.SkipLines();
  r.Until([] { return TheInterface->CanInteract(); }, 60);
  r.ClickOn("paste_model");
  r.Frames(2);
  r.Until([] { return TheInventory->HasItem("paste") && TheInterface->CanInteract(); }, 200);
  r.ClickOn("way back");
  return r.Until([] { return InScene("cave"); }, 120) || r.Fail("the way back did not lead to the cave");
}

// The hut and the cellar maze: the lamp, the television, down the trapdoor, along the corridors to
// the chest with a quick save and load on the way, and back up the ladder.
bool PlayCellar(Recorder& r) {
  if (!Arrive(r, "Chapter1Beach 1 loading01 hut.dk4", "hut") || !Acting(r)) return false;
  r.ClickOn("oillamp");
  r.Frames(10);
  r.ClickOn("trapdoor");
  if (!r.Until([] { return InScene("cellar"); }, 120)) return r.Fail("the trapdoor did not lead down");
  r.SkipLines();
  // Screen cells (column, row) of 50 pixels where the way to the chest turns.
  static constexpr int kWay[][2] = {{1, 2}, {1, 3}, {3, 3}, {3, 1}, {7, 1}, {7, 3}, {5, 3},
                                    {5, 5}, {7, 5}, {7, 7}, {11, 7}, {11, 9}, {14, 9}};
  // Points at the middle of a cell and gives Dekkel 12 frames to get there: cell (7, 1) is the
  // point (375, 75).
  auto runTo = [&](const int* cell) {
    r.MoveTo(cell[0] * 50 + 25, cell[1] * 50 + 25);
    r.Frames(12, 0.1f);
  };
  for (const auto& cell : kWay) {
    runTo(cell);
    // The save is made at (7, 7) and loaded one turn later at (11, 7). The load puts him back at
    // the earlier cell, so the run to (11, 7) is made again before going on.
    if (cell[0] == 7 && cell[1] == 7) r.Simple(kStepQuickSave), r.Frames(30);
    if (cell[0] == 11 && cell[1] == 7) {
      r.Simple(kStepQuickLoad);
      // A load is applied later than it is asked for, so the wait also needs `loadPending` to be
      // clear; CanInteract alone could hold before it.
      r.Until([] { return TheInterface->CanInteract() && !TheGameState->loadPending; }, 120);
      runTo(cell);
    }
  }
  r.Until([] { return Tag("cellardone"); }, 30);
  r.SkipLines();
  // Walks the turns backwards. The index drops from 12 to 11 before its first use, which leaves
  // out the last cell, where he already stands.
  for (size_t i = std::size(kWay) - 1; i-- > 0;) runTo(kWay[i]);
  r.MoveTo(75, 55);
  return r.Until([] { return InScene("hut"); }, 60) || r.Fail("the ladder did not lead up");
}

// The bar: brush and polish combined, the lighthouse reached, the lens polished in the lamp room.
bool PlayLamp(Recorder& r) {
  if (!NewGame(r)) return false;
  // The items and the tag that the earlier plays earn are given by events, so this play does not
  // depend on theirs.
  r.Event("insert brush");
  r.Event("insert paste");
  r.Event("tag knowslens 1");
  r.Frames(3);
  r.Until([] { return TheInterface->CanInteract(); }, 30);
  r.ClickAt(400, 560, 1);  // the right button opens the bar
  r.Frames(5);
  StepTarget paste, brush;
  // Both are looked up with no frame in between, so the two indexes belong to one list when the
  // drag uses them.
  if (!r.Find("paste", &paste) || !r.Find("brush", &brush)) return r.Fail("the bar holds no brush and polish");
  r.Drag(paste, brush);
  r.SkipLines();
  r.Until([] { return TheInterface->CanInteract(); }, 60);
  if (!TheInventory->HasItem("brushpaste")) return r.Fail("the brush and the polish did not combine");
  r.Event("update");
  r.Frames(3);
  r.Until([] { return TheInterface->CanInteract(); }, 60);
  r.ClickOn("signpost");
  if (!r.Until([] { return InScene("lighthouse"); }, 300)) return r.Fail("the signpost did not lead to the lighthouse");
  r.SkipLines();
  r.Until([] { return TheInterface->CanInteract(); }, 100);
  r.ClickOn("tower door");
  if (!r.Until([] { return InScene("lamproom") && TheInterface->CanInteract(); }, 200)) return r.Fail("no lamp room");
  r.SkipLines();
  r.ClickAt(400, 560, 1);
  r.Frames(5);
  StepTarget item, lens;
  // The first targets are of no use here: the scene and the bar have changed, so the joined item
  // and the lens are looked up anew.
  if (!r.Find("brushpaste", &item) || !r.Find("lens_model", &lens)) return r.Fail("no brush with polish or no lens");
  r.Drag(item, lens);
  return r.Until([] { return Tag("lenslit"); }, 200) || r.Fail("the lens was not lit");
}

// The chase: Dekkel runs after the mouse to each of the ten parts ahead of the robot, and out.
bool PlayChase(Recorder& r) {
  if (!Arrive(r, "Chapter2B 1", "factory")) return false;
  r.SkipLines();
  if (!r.Until([] { return Tag("chasestatus") && TheInterface->CanInteract(); }, 100)) return r.Fail("no chase");
  // 60 rounds for ten parts leave room for misses: a part not reached in time stays untagged and
  // can be chosen again.
  for (int round = 0; round < 60 && TheGameState->GetTag("chasecount") != 10; ++round) {
    // The part still there that Dekkel reaches best ahead of the robot.
    SceneObject* player = TheCurrentScene->GetPlayer();
    SceneObject* robot = TheCurrentScene->FindModel("robotdk", 1);
    SceneObject* part = nullptr;
    std::string tag;
    float best = -1e30f;
    // Measured along the ground: the height, position[1], is left out.
    auto distance = [](const SceneObject* a, const SceneObject* b) {
      return std::hypot(a->position[0] - b->position[0], a->position[2] - b->position[2]);
    };
    // Without the player or the robot the loop has no turns, no part is chosen and the chase ends
    // below as not gathered.
    for (std::int16_t i = 1; i <= 10 && player && robot; ++i) {
      const std::string name = "patty" + std::to_string(i);
      SceneObject* p = TheCurrentScene->FindObject("patty", i, 0);
      if (!p || Tag(name.c_str())) continue;
      // Dekkel's own way weighs one and a half times. A part 300 from the robot and 100 from him
      // scores 150; one 500 and 300 away scores 50, so the first is taken though the robot is
      // nearer to it.
      const float lead = distance(robot, p) - 1.5f * distance(player, p);
      if (lead > best) best = lead, part = p, tag = name;
    }
    if (!part) break;
    float window[3] = {0, 0, 0};
    GrannyWorldSpaceToWindowSpace(&TheCurrentScene->camera.camera, 800, 600, part->position, window);
    // The window's y counts from the bottom edge, the pointer's from the top: 199 becomes 400.
    r.MoveTo(static_cast<int>(window[0]), 599 - static_cast<int>(window[1]));
    // Talk ends the wait too, because lines must be skipped before he can run on. The next round
    // then chooses afresh from where both now stand.
    r.Until([&] { return Tag(tag.c_str()) || Talking(); }, 40);
    r.SkipLines();
  }
  if (TheGameState->GetTag("chasecount") != 10) return r.Fail("the parts were not gathered");
  r.MoveTo(590, 208);
  return r.Until([] { return InScene("stage"); }, 200) || r.Fail("the open door did not lead to the concert");
}

// The flight from the lighthouse, late in the flight, held clear of the jellyfish to the island.
bool PlayFlight(Recorder& r) {
  // PlayLamp ends on this tag; it is set before the jump so that the location starts with it.
  r.Event("tag lenslit 1");
  if (!Arrive(r, "Chapter2Lighthouse 0 loading01 lighthouse", "lighthouse")) return false;
  r.SkipLines();
  r.Until([] { return TheInterface->CanInteract(); }, 100);
  r.ClickOn("flyer");
  if (!r.Until([] { return InScene("sky"); }, 120)) return r.Fail("the flyer did not take off");
  r.SkipLines();
  if (!r.Until([] { return Tag("chopperstatus"); }, 100)) return r.Fail("no flight");
  r.Event("chopper load 65");
  bool held = false;
  for (int i = 0; i < 200 && InScene("sky"); ++i) {
    SceneObject* flyer = TheCurrentScene->FindModel("zebuloth", 1);
    // The button is down while the flyer is below height 0 and up otherwise, which keeps it
    // swinging around that height. Without a flyer it is let go.
    const bool low = flyer && flyer->position[1] < 0;
    // A step is made just when the state changes, so the frames between can be merged in the
    // bytes.
    if (low != held) r.Hold(low, 400, 300), held = low;
    r.Frames(1, 0.1f);
  }
  // The loop can end with the button down, when the scene changes or the turns run out, and it
  // must not stay held afterwards.
  if (held) r.Hold(false, 400, 300);
  return r.Until([] { return InScene("factory"); }, 200) || r.Fail("the flight did not land in the store");
}

// The concert late in the game: the glowing notes plucked until the amplifier is full, the credits.
bool PlayGuitar(Recorder& r) {
  if (!Arrive(r, "Chapter2B 0 loading01 stage", "stage")) return false;
  r.SkipLines();
  r.Event("tag guitarstatus 9");
  r.Event("guitar load");
  // The strings by the number a pluck names them with.
  static constexpr const char* kStrings[] = {"stringteal", "stringred", "stringpurple", "stringblue", "stringgreen",
                                             "stringyellow"};
  for (int i = 0; i < 400 && GuitarState != kGuitarWon; ++i) {
    int plucked = -1;
    // The first glowing note that matches wins, and one string at most is plucked per frame. A
    // string named with "stringblue" gives 3 and is clicked as "string 3".
    for (const NoteSlot& slot : GuitarSlots)
      if (slot.note && slot.glow && slot.string)
        for (int n = 0; n < 6 && plucked < 0; ++n)
          if (ContainsNoCase(slot.string->name, kStrings[n])) plucked = n;
    if (plucked >= 0) {
      r.ClickOn(("string " + std::to_string(plucked)).c_str());
    }
    // Runs whether or not a string was plucked, since the notes and GuitarState move on with the
    // frames.
    r.Frames(1, 0.1f);
  }
  if (GuitarState != kGuitarWon) return r.Fail("the concert was not won");
  return r.Until([] { return InScene("credits"); }, 300) || r.Fail("no credits after the concert");
}

// `name` is both what `only` is compared with and the name of the file written. `play` returns
// true when its goal was reached.
struct SeedPlay {
  const char* name;
  bool (*play)(Recorder&);
};
constexpr SeedPlay kPlays[] = {
    {"title", PlayTitle}, {"beach", PlayBeach}, {"cave", PlayCave},     {"cellar", PlayCellar},
    {"lamp", PlayLamp},   {"chase", PlayChase}, {"flight", PlayFlight}, {"guitar", PlayGuitar},
};

}  // namespace

int RecordSeedPlays(const char* folder, const char* only, bool trace) {
  const GameNames& names = PreparePlay();
  fs::create_directories(folder);
  int failures = 0;
  std::uint32_t seed = 0;
  for (const SeedPlay& play : kPlays) {
    // Counted before the filter, so a play keeps its seed when it is run alone: "cave" has 3
    // either way.
    ++seed;
    if (only && std::strcmp(only, play.name) != 0) continue;
    std::printf("%s:\n", play.name);
    Recorder r(names, seed, trace);
    const bool reached = r.ok() && play.play(r);
    // Runs after a failed play too, because the replay below starts a game of its own.
    r.End();
    const std::vector<std::uint8_t> bytes = r.bytes();
    // Written whether or not the goal was reached; the stream is a temporary, so the file is
    // closed before the replay begins.
    std::ofstream(fs::path(folder) / play.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    // The input must play the same game again.
    PlayCoverage again;
    const PlayResult replay = PlayBytes(bytes.data(), bytes.size(), again);
    // (The end of the run may settle on: it may reach more.)
    auto within = [](const std::set<std::string>& a, const std::set<std::string>& b) {
      return std::includes(b.begin(), b.end(), a.begin(), a.end());
    };
    // The replay must have no finding, must cover what the recording covered and must run at least
    // as many frames. What was won is compared apart from what was started, as a game can start
    // again and go otherwise.
    const bool same = replay.finding.empty() && within(r.coverage().scenes, again.scenes) &&
                      within(r.coverage().gamesStarted, again.gamesStarted) &&
                      within(r.coverage().gamesWon, again.gamesWon) && again.frames >= r.frames();
    std::printf("    %s; %zu bytes, %llu frames; scenes:", reached ? "reached its goal" : "did not reach its goal",
                bytes.size(), static_cast<unsigned long long>(r.frames()));
    for (const std::string& s : r.coverage().scenes) std::printf(" %s", s.c_str());
    std::printf("\n    played again: %s", same ? "the same" : ("different: " + replay.finding).c_str());
    if (!same) {
      std::printf(" %llu frames; scenes:", static_cast<unsigned long long>(again.frames));
      for (const std::string& s : again.scenes) std::printf(" %s", s.c_str());
      std::printf("; won:");
      for (const std::string& s : again.gamesWon) std::printf(" %s", s.c_str());
      std::printf("; started:");
      for (const std::string& s : again.gamesStarted) std::printf(" %s", s.c_str());
      std::printf(" (recorded:");
      for (const std::string& s : r.coverage().gamesStarted) std::printf(" %s", s.c_str());
      std::printf(";");
      for (const std::string& s : r.coverage().gamesWon) std::printf(" %s", s.c_str());
      std::printf(")");
    }
    std::printf("\n");
    // A play that fails in both ways counts once. The result is 1 however many failed, and 0 when
    // `only` matches no name, as nothing was run.
    if (!reached || !same) ++failures;
  }
  return failures ? 1 : 0;
}
