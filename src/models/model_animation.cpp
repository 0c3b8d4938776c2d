// The animation channels of a model resource: named animations from companion files or texture
// flip-books, the eased main and layer channels, the one-shot overlay, the talk loop, the morph
// sequences of facial expressions, and the notices to the owner.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "models/animated_model.h"
#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "platform/text_file.h"

namespace {

// One flip-book runs at a time for the whole resource, and the kind says which role it fills.
// Starting another replaces it, whatever its role.
constexpr std::int16_t kFlipbookOverlay = 0;
constexpr std::int16_t kFlipbookTalk = 1;
constexpr std::int16_t kFlipbookMain = 2;

// Loop counts are whole plays; a count a script cannot mean (not a number, out of range) is kept
// within what the controls take.
int WholeLoops(double loops) {
  // Not-a-number is the one value unequal to itself. It becomes 0, which the controls take as
  // endless.
  if (!(loops == loops)) return 0;
  if (loops >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (loops <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  // The fraction is dropped, so 2.7 gives 2 plays, while 0.5 gives 0 and therefore loops forever.
  // The range tests above must come first, since converting a double that does not fit is
  // undefined.
  return static_cast<int>(loops);
}

// Flip-book counters are 16 bits wide: 40000 loops become 32767 instead of wrapping to a negative
// number.
std::int16_t ShortLoops(double loops) {
  const int whole = WholeLoops(loops);
  if (whole > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  if (whole < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(whole);
}

granny_animation* FirstAnimation(granny_file* file) {
  granny_file_info* info = file ? GrannyGetFileInfo(file) : nullptr;
  return info && info->AnimationCount > 0 ? info->Animations[0] : nullptr;
}

// Key and value lines ("name", "replace", "frames", "speed"); a line shorter than 6 characters ends
// the description.
FlipbookRecord* ReadFlipbook(TextFile* file) {
  // The caller takes ownership. Keys that do not occur leave the record's defaults in place.
  auto* flipbook = new FlipbookRecord;
  char line[256];
  while (ReadTextLine(line, sizeof line, file) && std::strlen(line) >= 6) {
    TokenCursor words(line, " \t\r\n");
    const char* key;
    const char* value;
    int keyLength, valueLength;
    if (!words.Next(key, keyLength)) continue;
    // A key alone on its line counts as having an empty value, so a bare "frames" sets 0 frames.
    if (!words.Next(value, valueLength)) value = "", valueLength = 0;
    const std::string_view k(key, static_cast<std::size_t>(keyLength));
    // Copied because the token is a stretch of the line with a length, while atoi and atof need a
    // terminated string.
    const std::string v(value, static_cast<std::size_t>(valueLength));
    auto is = [&](const char* name) {
      // Lengths must agree as well, otherwise a key that is just the beginning of a name would
      // match it.
      return k.size() == std::strlen(name) && ::strncasecmp(k.data(), name, k.size()) == 0;
    };
    if (is("name"))
      CopyText(flipbook->frameName, v.c_str());
    else if (is("replace"))
      CopyText(flipbook->replacedTexture, v.c_str());
    else if (is("frames"))
      flipbook->frameCount = static_cast<std::int16_t>(std::atoi(v.c_str()));
    else if (is("speed"))
      flipbook->secondsPerFrame = static_cast<float>(std::atof(v.c_str()));
  }
  return flipbook;
}

// An owner that is not an animated model gets no notice, and the animation ends silently.
void NotifyAnimationFinished(SceneObject* owner, const char* name, int isFlipbook) {
  if (AnimatedModel* model = AsAnimatedModel(owner)) model->OnAnimationFinished(name, isFlipbook);
}

}  // namespace

AnimationRecord* ModelResource::FindAnimation(const char* name) {
  for (auto& record : animations)
    if (::strcasecmp(record->name, name ? name : "") == 0) return record.get();
  return nullptr;
}

int ModelResource::HasAnimation(const char* name) { return FindAnimation(name) ? 1 : 0; }

// Returns 1 when the name can be found afterwards. A Granny file is tried first, then a text file
// of the same name describing a flip-book; a name with neither is remembered, so that asking again
// does not go back to the disk.
int ModelResource::LoadAnimation(const char* name) {
  if (FindAnimation(name)) return 1;
  // A record keeps 63 characters of its name; a longer one would never be found again.
  if (!name || std::strlen(name) >= sizeof AnimationRecord::name) return 0;
  for (const std::string& missing : missingAnimations)
    if (::strcasecmp(missing.c_str(), name) == 0) return 0;
  char file[kMaxPathText + 1];
  char suffix[sizeof AnimationRecord::name + 4];
  std::snprintf(suffix, sizeof suffix, "%s.gr2", name);
  if (!ModelCompanionName(file, sizeof file, path, suffix)) return 0;
  if (granny_file* read = GrannyReadEntireFile(file)) {
    // Done once per file, since a later request for the name returns at the first test.
    ConvertBasis(GrannyGetFileInfo(read));
    auto record = std::make_unique<AnimationRecord>();
    record->file = read;
    CopyText(record->name, name);
    animations.push_back(std::move(record));
    return 1;
  }
  // Both extensions have three letters, so "gr2" is overwritten in place and the terminator stays
  // where it is.
  std::memcpy(file + std::strlen(file) - 3, "txt", 3);
  TextFile* text = OpenTextFile(file);
  if (!text) {
    missingAnimations.emplace_back(name);
    return 0;
  }
  auto record = std::make_unique<AnimationRecord>();
  record->flipbook = ReadFlipbook(text);
  CloseTextFile(text);
  CopyText(record->name, name);
  animations.push_back(std::move(record));
  return 1;
}

AnimationRecord* ModelResource::FindOrLoadAnimation(const char* name) {
  if (AnimationRecord* record = FindAnimation(name)) return record;
  if (!LoadAnimation(name)) return nullptr;
  return FindAnimation(name);
}

// The channel's old control fades out over the blend time and the library frees it once done;
// the new one plays on every instance and eases in.
void ModelResource::PlayOnChannel(AnimationRecord& channel, AnimationRecord& record, double loops) {
  // A control that has already completed is left alone. For a running one, the ease-out returns
  // the time at which the fade is over, and the control is set to complete then.
  if (channel.control && !GrannyControlIsComplete(channel.control))
    GrannyCompleteControlAt(channel.control, GrannyEaseControlOut(channel.control, blendTime));
  granny_animation* animation = FirstAnimation(record.file);
  for (std::int32_t i = 0; i < instanceCount; ++i) {
    granny_control* control = GrannyPlayControlledAnimation(clock, animation, instances[i].instance);
    record.control = control;
    record.animation = animation;
    if (!control) continue;
    GrannySetControlLoopCount(control, WholeLoops(loops));
    GrannyEaseControlIn(control, blendTime, false);
  }
  // The channel takes a copy, including the name. PlayMain can thus put a reported name on the
  // channel without renaming the record that FindAnimation searches for.
  channel = record;
}

void ModelResource::StartFlipbook(const AnimationRecord& record, std::int16_t kind, std::int16_t loops) {
  flipbookRunning = 1;
  // The first frame gets its full time before StepFlipbook moves on.
  flipbookTimer = record.flipbook->secondsPerFrame;
  flipbookFrame = 0;
  flipbookKind = kind;
  flipbookChannel = record;
  flipbookLoopsDone = 0;
  flipbookLoopsWanted = loops;
}

int ModelResource::PlayMain(const char* name, const char* reportedName, double loops) {
  AnimationRecord* record = FindOrLoadAnimation(name);
  if (!record) return 0;
  // A flip-book leaves the main channel as it is, so the previous animation keeps its control, and
  // GetCurrentAnimation goes on giving that one's name.
  if (record->flipbook) {
    StartFlipbook(*record, kFlipbookMain, ShortLoops(loops));
    return 1;
  }
  PlayOnChannel(mainChannel, *record, loops);
  if (reportedName && reportedName[0]) CopyText(mainChannel.name, reportedName);
  return 1;
}

int ModelResource::PlayLayer(const char* name, double loops) {
  AnimationRecord* record = FindOrLoadAnimation(name);
  // Flip-books cannot be layered; the 0 makes PlayAnimation fall back to "idle1b".
  if (!record || record->flipbook) return 0;
  PlayOnChannel(layerChannel, *record, loops);
  return 1;
}

void ModelResource::PlayOverlay(const char* name, std::int16_t loops) {
  // Looks among loaded animations without loading, so a name that has not been preloaded plays
  // nothing.
  AnimationRecord* record = FindAnimation(name);
  if (!record) return;
  if (record->flipbook) return StartFlipbook(*record, kFlipbookOverlay, loops);
  granny_animation* animation = FirstAnimation(record->file);
  for (std::int32_t i = 0; i < instanceCount; ++i) {
    overlayControl = GrannyPlayControlledAnimation(clock, animation, instances[i].instance);
    if (!overlayControl) continue;
    GrannySetControlLoopCount(overlayControl, loops);
    GrannyEaseControlIn(overlayControl, 0, false);  // a blink starts at full weight
  }
}

int ModelResource::StartTalk() {
  // A second start while talking keeps the running loop instead of laying another over it.
  if (talkControl) return 1;
  AnimationRecord* record = FindAnimation("talk");
  if (!record) return 0;
  if (record->flipbook) {
    StartFlipbook(*record, kFlipbookTalk, 0);
    // The flip-book is running at this point, and IsTalking recognises it by its kind, not by a
    // control.
    return 0;
  }
  if (instanceCount < 1) return 0;
  talkControl = GrannyPlayControlledAnimation(clock, FirstAnimation(record->file), instances[0].instance);
  GrannySetControlLoopCount(talkControl, 0);
  GrannyEaseControlIn(talkControl, blendTime, false);
  return 1;
}

void ModelResource::StopTalk() {
  if (talkControl) {
    GrannyCompleteControlAt(talkControl, GrannyEaseControlOut(talkControl, blendTime));
    // Forgotten at once although it is still fading out. IsTalking turns 0 immediately, and a new
    // line can start its own control during the fade.
    talkControl = nullptr;
  } else if (flipbookRunning && flipbookKind == kFlipbookTalk) {
    flipbookRunning = 0;
  }
}

int ModelResource::IsTalking() const {
  return talkControl || (flipbookRunning && flipbookKind == kFlipbookTalk) ? 1 : 0;
}

int ModelResource::OverlayBusy() const {
  return overlayControl || (flipbookRunning && flipbookKind == kFlipbookOverlay) ? 1 : 0;
}

void ModelResource::SetMorphFrames(std::int16_t frame) {
  morphSequenceFrame = frame;
  for (std::int32_t i = 0; i < instanceCount; ++i)
    for (std::int32_t m = 0; m < instances[i].meshCount; ++m) instances[i].meshes[m].morphFrame = frame;
}

// Replaces any expression under way and jumps to its first frame. The step must be above 0,
// because AdvanceMorph treats a timer of 0 as standing still.
void ModelResource::StartMorph(std::int16_t first, std::int16_t last, float step) {
  morphFirstFrame = first;
  morphLastFrame = last;
  morphStep = step;
  morphDirection = 1;
  morphTimer = step;
  morphRunning = 1;
  SetMorphFrames(first);
}

int ModelResource::ReverseMorph() {
  // An expression that has reached its last frame still counts as running, which is what lets it
  // be run back later. Once it is back at its first frame, this returns 0.
  if (!morphRunning) return 0;
  morphDirection = -1;
  morphTimer = morphStep;
  return 1;
}

// The sequence's own frame decides, so that a model without meshes ends its expressions too; a
// run back from the first frame ends there instead of stepping below it.
int ModelResource::StepMorph() {
  // "happy" climbs from 41 to 50 and rests there with the timer at 0 and morphRunning still 1.
  // Reversed, it goes down to 41, where morphRunning is cleared. Both ends return 1, the steps
  // between them 0.
  SetMorphFrames(static_cast<std::int16_t>(morphSequenceFrame + morphDirection));
  if (morphDirection < 0 && morphSequenceFrame <= morphFirstFrame) {
    morphRunning = 0;
    morphTimer = 0;
    return 1;
  }
  if (morphDirection > 0 && morphSequenceFrame >= morphLastFrame) {
    morphTimer = 0;
    return 1;
  }
  morphTimer = morphStep;
  return 0;
}

void ModelResource::AdvanceMorph(SceneObject* owner, float dt) {
  // A running expression with its timer at 0 is being held on its last frame, so nothing moves and
  // no second notice is sent.
  if (!morphRunning || !(morphTimer > 0)) return;
  morphTimer -= dt;
  if (morphTimer > 0) return;
  if (StepMorph())
    if (AnimatedModel* model = AsAnimatedModel(owner)) model->OnExpressionFinished();
}

// One frame at most per update: the timer is set again, not carried over.
void ModelResource::StepFlipbook(SceneObject* owner, float dt) {
  flipbookTimer -= dt;
  if (flipbookTimer > 0) return;
  const std::int16_t frames = flipbookChannel.flipbook ? flipbookChannel.flipbook->frameCount : 0;
  const float seconds = flipbookChannel.flipbook ? flipbookChannel.flipbook->secondsPerFrame : 0;
  // With 4 frames the shown frame goes 0, 1, 2, 3; the fourth step reaches 4 and counts one loop.
  // If 2 loops are wanted, it starts again at 0 once and stops on the second count.
  ++flipbookFrame;
  if (flipbookFrame < frames) {
    flipbookTimer = seconds;
    return;
  }
  // A description without frames still ends its loops.
  ++flipbookLoopsDone;
  if (flipbookLoopsWanted == 0 || flipbookLoopsDone != flipbookLoopsWanted) {
    flipbookFrame = 0;
    flipbookTimer = seconds;
    return;
  }
  // Cleared before the notice, so that a flip-book started in answer to it is not switched off
  // again.
  flipbookRunning = 0;
  if (flipbookKind == kFlipbookMain) NotifyAnimationFinished(owner, flipbookChannel.name, 1);
}

void ModelResource::TestAnimationEnds(SceneObject* owner) {
  granny_control* main = mainChannel.control;
  // The notice comes one blend time early, so the next animation can ease in while this one still
  // has time left to fade. With 0.15 seconds, a one-second animation is reported at about 0.85. A
  // loop count of 0 is endless and never reported.
  if (main && GrannyGetControlLoopCount(main) != 0 && GrannyGetControlDurationLeft(main) <= blendTime)
    NotifyAnimationFinished(owner, mainChannel.name, 0);
  // Overlays have no fade at the end, so they run out completely. Clearing the pointer makes
  // OverlayBusy return 0 and lets the next blink through.
  if (overlayControl && GrannyGetControlLoopCount(overlayControl) != 0 &&
      GrannyGetControlDurationLeft(overlayControl) <= 0) {
    GrannyFreeControl(overlayControl);
    overlayControl = nullptr;
  }
}
