// Input bytes read as a sequence of bounded steps of play, and the steps performed on the running
// game: input messages through the window procedure, frames of the main loop, script events on
// the game's queues, and the player's ways of saving, loading and leaving. A step names its points
// by what is on the screen when it runs (an object, a menu button, an option of the choice box),
// so the same bytes keep meaning the same play; bytes that run out read as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "play/game_names.h"

// Frame times a frame step may take.
constexpr float kFrameTimes[] = {0.0f, 1.0f / 60.0f, 0.1f, 0.5f, 2.0f};
constexpr int kFrameTimeCount = 5;

enum StepKind : std::uint8_t {
  kStepFrames,       // frames of the main loop
  kStepMove,         // the mouse moves to a point
  kStepClick,        // moves, presses and releases a button there
  kStepButton,       // one press or one release
  kStepDrag,         // left press at one point, moves to another, release there
  kStepWheel,        // wheel notches
  kStepKey,          // a key the game answers
  kStepEvent,        // a script event on a queue of the game
  kStepSaveSlot,     // S, a slot, a description, Return (and Return again to save over it)
  kStepLoadSlot,     // L, a slot, Return
  kStepQuickSave,    // F2
  kStepQuickLoad,    // F3
  kStepQuitToTitle,  // Escape, the pause list's "Quit to the title", Return
  kStepContinue,     // the title's sign that continues the last game
  kStepRoundTrip,    // the checks save the game and load it straight back
  kStepKindCount,
};

// Where a pointer step points: one of the points the screen offers now (pick below kRawPick), a
// few pixels off it, or a point of the screen given outright.
struct StepTarget {
  std::uint8_t pick = 0;
  std::uint8_t x = 0, y = 0;  // the offset (signed, in pixels / 4) or, for a raw point, the place
};
constexpr std::uint8_t kRawPick = 200;

// One word of a script event: from the names that fit the verb's place, a number, a name of any
// kind, one of those garbled, or nothing.
struct StepWord {
  std::uint8_t source = 0;
  std::uint16_t index = 0;
};
constexpr std::uint8_t kWordNatural = 0, kWordNumber = 150, kWordAnyKind = 180, kWordGarbled = 215,
                       kWordEmpty = 240;

// The queue an event goes on, and how.
constexpr std::uint8_t kQueueMain = 0, kQueueConversation = 200, kQueueIdle = 228;

struct Step {
  StepKind kind = kStepFrames;
  std::uint8_t frameTime = 0;  // index into kFrameTimes
  std::uint8_t count = 1;      // frames: 1 to 16
  StepTarget at, to;
  std::uint8_t button = 0;     // 0 left, 1 right, 2 middle
  bool ctrl = false;
  bool release = false;        // kStepButton: a release rather than a press
  std::int8_t notches = 1;     // kStepWheel: -2 to 2; 0 is half a notch
  std::uint8_t key = 0;        // index into the key table
  std::uint8_t keyAction = 0;  // 0 press and release, 1 press, 2 release, 3 auto-repeated press
  std::uint8_t queue = kQueueMain;
  bool asString = true;        // QueueEvents with an owner (scripts expand) rather than AddEvent
  std::uint8_t owner = 0;
  std::uint8_t verb = 0;       // index into the verb table; one past its end is "script"
  StepWord words[4];
  std::uint8_t slot = 0;       // slot steps: the page position, and letters to type
};

// Reads steps from the front of the bytes.
class StepReader {
 public:
  StepReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return at_ >= size_; }
  Step Next();

 private:
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  StepTarget Target();
  StepWord Word();
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The bytes that read back as the step.
void AppendStep(const Step& step, std::vector<std::uint8_t>& out);

// Frames of a step go through this (the checks count them): RunFrame and what watches it.
using FrameRunner = std::function<void(float dt, bool paint)>;

// Performs the step on the running game (kStepRoundTrip is the checks' own and does nothing here)
// and says what it did.
std::string PerformStep(const Step& step, const GameNames& names, const FrameRunner& frame);

// For writing steps: the key table's index of a virtual key.
std::uint8_t KeyIndex(std::uint32_t vk);

// Forgets the mouse buttons the steps held down: a new game starts with none.
void ResetSteps();
