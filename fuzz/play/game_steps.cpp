/*
 * Translates between fuzz bytes and steps. The reader takes one byte for the kind, then as many
 * operand bytes as that kind's case asks for, so where a step starts depends on the steps before
 * it. AppendStep writes the same layout from a step, which means that a change to one switch needs
 * the matching change in the other.
 */
#include "play/game_steps.h"

#include <algorithm>
#include <iterator>

namespace {

// The first byte of a step picks its kind; the wider a kind's range, the more often it comes.
struct KindRange {
  StepKind kind;
  std::uint8_t first;
};
// Entries must rise by first byte, because KindOf keeps the last one that fits, and must start at
// 0 so that every byte has a kind. A range ends where the next begins: 95 to 129 is a click, 35 of
// the 256 values.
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

}  // namespace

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

// A step cut short by the end of the bytes is still complete: a lone byte 100 is a left click
// without Ctrl, with pick and offsets 0.
Step StepReader::Next() {
  Step s;
  s.kind = KindOf(Byte());
  switch (s.kind) {
    case kStepFrames: {
      const std::uint8_t b = Byte();
      // The low three bits choose the time, with 5 to 7 wrapping to 0 to 2, and the next four the
      // count. The byte 26 has low bits 2 and 3 above them: four frames of 0.1 seconds.
      s.frameTime = static_cast<std::uint8_t>((b & 7) % kFrameTimeCount);
      s.count = static_cast<std::uint8_t>(1 + (b >> 3) % 16);
      break;
    }
    case kStepMove: s.at = Target(); break;
    case kStepClick:
    case kStepButton: {
      s.at = Target();
      const std::uint8_t f = Byte();
      // Bits 3 and 4 hold 0 or 1 for left, 2 for right, 3 for middle. The maximum is taken as an
      // int before the cast, so 0 - 1 becomes 0 and not 255.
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
      // Values 4 to 7 fold into press and release, which thus gets five of the eight values.
      if (s.keyAction > 3) s.keyAction = 0;
      break;
    case kStepEvent: {
      s.queue = Byte();
      // Bit 1 also stays part of the queue byte; AppendStep sets it again from asString, which
      // wins if the two disagree.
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
      // Without the clamp a count of 17 would spill into the top bit, which the reader drops, and
      // read back as 1.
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
      // The table must keep the reader's order. A value not in it is written as 5, which reads
      // back as one notch up the table's start, 1.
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
