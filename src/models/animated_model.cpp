/*
 * Turns script requests and two random timers into animation on the model resource, which holds
 * the channels. Update counts down to blinks, played on the overlay, and to idle variations, which
 * take the same path as a script's request: PlayAnimation applies substitutions, adds a layer
 * variant and picks the sound. The resource calls OnAnimationFinished near the end, and that
 * starts a follow-up or an idle, so a finite animation normally leads back to standing. Init has
 * to run first, because the timers stay still while the counts it finds are zero.
 */
#include "models/animated_model.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "platform/random.h"
#include "platform/sound_system.h"
#include "scene/record_io.h"
#include "script/condition.h"
#include "script/event_queue.h"
#include "ui/interface.h"

namespace {

constexpr int kMaxNumbered = 10;  // idle1..idle10, blink1..blink10

// Null counts as the empty string, so two nulls match.
bool Is(const char* a, const char* b) { return ::strcasecmp(a ? a : "", b ? b : "") == 0; }

// What a finished animation goes on with, when it is not the idle.
const char* FollowUp(const char* animation) {
  // No second half appears in the first column, so a chain is one step long: pickuplow1 leads to
  // pickuplow2, and the end of that finds no row and goes to an idle.
  static constexpr const char* kFollowUps[][2] = {
      {"pickuplow1", "pickuplow2"}, {"pickupmed1", "pickupmed2"}, {"pickuphigh1", "pickuphigh2"},
      {"doorl1", "doorl2"},         {"doorr1", "doorr2"},         {"doorb1", "doorb2"},
  };
  for (const auto& row : kFollowUps)
    if (Is(animation, row[0])) return row[1];
  return nullptr;
}

struct ExpressionRange {
  const char* name;
  std::int16_t first, last;
};

// Morph frames, both ends included. The first row also serves as the fallback for unknown names in
// SetExpression, so moving it changes that fallback.
constexpr ExpressionRange kExpressions[] = {
    {"pirate", 1, 10},       {"angry", 11, 20},    {"ponder", 21, 30},  {"gasp", 31, 40},
    {"happy", 41, 50},       {"concerned", 51, 60}, {"worried", 61, 70}, {"notfunny", 71, 80},
    {"scaredsmile", 81, 90}, {"stinky", 91, 99},   {"old", 101, 109},
};

bool IsSound(const char* replacement) { return ContainsNoCase(replacement, ".wav"); }

}  // namespace

// The tag is tested before the cast, so a new class derived from AnimatedModel gets no end notices
// from the resource until its tag is listed here.
AnimatedModel* AsAnimatedModel(SceneObject* object) {
  if (!object) return nullptr;
  switch (object->typeTag) {
    case kTagDoor:
    case kTagItem:
    case kTagInventoryItem:
    case kTagNpc:
    case kTagPlayer:
      return dynamic_cast<AnimatedModel*>(object);
    default:
      return nullptr;
  }
}

AnimatedModel::AnimatedModel() {
  idleTimer = RandomInterval(idleMinimum, idleMaximum);
  blinkTimer = RandomInterval(blinkMinimum, blinkMaximum);
}

AnimatedModel::~AnimatedModel() { ClearSubstitutions(); }

void AnimatedModel::ClearSubstitutions() { substitutions.clear(); }

// Another verb at the head of the queue leaves the registration in place. The pointer is cleared
// before EventDone, so a queue registered during that call is not wiped afterwards.
void AnimatedModel::ReportDone(const char* verb) {
  if (!notifyQueue || !notifyQueue->current || !Is(notifyQueue->current->verb, verb)) return;
  EventQueue* queue = notifyQueue;
  notifyQueue = nullptr;
  queue->EventDone(verb);
}

int AnimatedModel::HasAnimation(const char* animation) {
  ModelResource* model = Model();
  return model ? model->HasAnimation(animation) : 0;
}

int AnimatedModel::PreloadAnimation(const char* animation) {
  ModelResource* model = Model();
  return model ? model->LoadAnimation(animation) : 0;
}

const char* AnimatedModel::GetCurrentAnimation() {
  ModelResource* model = Model();
  return model ? model->mainChannel.name : "";
}

int AnimatedModel::IsTalking() {
  ModelResource* model = Model();
  return model ? model->IsTalking() : 0;
}

// List order decides between rules for the same animation. The condition is evaluated last, after
// the kind of replacement and the name have matched.
const AnimationSubstitution* AnimatedModel::FindRule(const char* animation, bool sound) {
  for (const auto& rule : substitutions)
    if (IsSound(rule->replacement) == sound && Is(rule->animation, animation) && EvalCondition(rule->condition))
      return rule.get();
  return nullptr;
}

// Without a matching rule, out is left untouched, so callers fill it with the plain name first.
// With the default empty span this is a mere yes or no question, as StartTalking uses it.
int AnimatedModel::FindSubstitution(const char* animation, std::span<char> out) {
  const AnimationSubstitution* rule = FindRule(animation, false);
  if (!rule) return 0;
  if (!out.empty()) CopyText(out, rule->replacement);
  return 1;
}

// How many of pattern 1, 2, ... load, stopping at the first missing.
int AnimatedModel::CountAnimations(const char* pattern) {
  int count = 0;
  for (int i = 1; i <= kMaxNumbered; ++i) {
    char animation[16];
    std::snprintf(animation, sizeof animation, pattern, i);
    // A gap ends the count: with idle1, idle2 and idle4 the result is 2. Counting also loads what
    // it finds.
    if (!PreloadAnimation(animation)) break;
    ++count;
  }
  return count;
}

// The preloads are more than a saving of time: the resource's StartTalk and PlayOverlay look among
// loaded animations and do not load any themselves.
void AnimatedModel::Init() {
  for (const char* animation : {"talk", "walk", "run", "rotate"}) PreloadAnimation(animation);
  idleCount = static_cast<std::int16_t>(CountAnimations("idle%d"));
  idleTimer = RandomInterval(idleMinimum, idleMaximum);
  if (PreloadAnimation("idle1b")) {
    hasLayerVariants = 1;
    for (const char* animation : {"walkb", "runb", "rotateb"}) PreloadAnimation(animation);
  }
  talkingIdleCount = static_cast<std::int16_t>(CountAnimations("idlet%d"));
  blinkCount = static_cast<std::int16_t>(CountAnimations("blink%d"));
  blinkTimer = RandomInterval(blinkMinimum, blinkMaximum);
}

// The timers run whether or not the object is shown.
void AnimatedModel::Update(float dt) {
  if (blinkCount != 0) {
    blinkTimer -= dt;
    if (blinkTimer <= 0) {
      // Drawn again before Blink, which may refuse; a refused blink waits a whole new interval
      // instead of being retried on the next update.
      blinkTimer = RandomInterval(blinkMinimum, blinkMaximum);
      Blink();
    }
  }
  if (idleCount != 0 || talkingIdleCount != 0) {
    idleTimer -= dt;
    if (idleTimer <= 0) {
      idleTimer = RandomInterval(idleMinimum, idleMaximum);
      PlayRandomIdle();
    }
  }
  ModelObject::Update(dt);
}

void AnimatedModel::Blink() {
  ModelResource* model = Model();
  if (!model || model->OverlayBusy()) return;
  const char* current = model->mainChannel.name;
  // These are the reported names, so an idle1 that a substitution replaced still blinks.
  if (!Is(current, "idle1") && !Is(current, "idlet1") && !Is(current, "walk") && !Is(current, "run")) return;
  // 0 is blink1 once, 1 is blink1 twice and 2 is blink2 once. A model with a single blink turns 2
  // into 0.
  int kind = Random() % 3;
  if (kind == 2 && blinkCount == 1) kind = 0;
  char animation[64];
  CopyText(animation, kind == 2 ? "blink2" : "blink1");
  FindSubstitution(animation, animation);
  model->PlayOverlay(animation, static_cast<std::int16_t>(kind == 1 ? 2 : 1));
}

// The last idle the model has takes the rest of the hundred; one it lacks is never shown.
void AnimatedModel::PlayRandomIdle() {
  const int r = Random() % 100;
  const char* current = GetCurrentAnimation();
  const char* stem;
  int count;
  // While any dialogue is busy, a model standing in idle1 falls through to the return and shows no
  // variation.
  if (Is(current, "idle1") && !(TheInterface && TheInterface->AnyDialogueBusy())) {
    stem = "idle";
    count = idleCount;
  } else if (Is(current, "idlet1")) {
    stem = "idlet";
    count = talkingIdleCount;
  } else {
    return;
  }
  int below = 0;
  for (int k = 0; k < 3; ++k) {
    const int weight = idleWeights[k], number = k + 2;
    // With weights 50, 30 and 20 the running totals are 50, 80 and 100, so r = 65 fails the first
    // and picks number 3. If the count is 2, number 2 is taken at once whatever r is. A weight of
    // 0 skips its number, and numbers above 4 are not reached.
    below += weight;
    if (weight > 0 && (r < below || count == number)) {
      char animation[16];
      std::snprintf(animation, sizeof animation, "%s%d", stem, number);
      PlayAnimation(animation, 1, 0);
      return;
    }
  }
}

int AnimatedModel::PlayAnimation(const char* animation, double loops, std::uint32_t holdLast) {
  ModelResource* model = Model();
  if (!model) return 0;
  // While this is set, OnAnimationFinished starts neither a follow-up nor an idle.
  holdLastPose = holdLast;
  // Read before PlayMain, which fills in the channel's name.
  const bool neverPlayed = model->mainChannel.name[0] == '\0';

  char played[64];
  char reported[64] = "";
  CopyText(played, animation);
  const bool substituted = FindSubstitution(animation, played) != 0;
  // The channel goes on reporting the requested name. If "sit" replaces "idle1", the model sits
  // but GetCurrentAnimation still says "idle1", which blinking, idling and talking all test for.
  if (substituted) CopyText(reported, animation);
  int result = model->PlayMain(played, reported, loops);
  // A script's animation cut short by this one ends for the script too: no end of its own comes.
  if (result) ReportDone("anim");

  if (hasLayerVariants) {
    // One byte longer than played, so that 63 characters, the added "b" and the terminator fit.
    char layer[sizeof played + 1];
    std::snprintf(layer, sizeof layer, "%sb", played);
    CopyText(played, layer);
    // From here the result speaks for the layer: "walk" asks for "walkb", and a layer already
    // playing it leaves 0, so its sound is not started again. If there is no such variant,
    // "idle1b" takes the layer unless it is there already.
    result = 0;
    if (!Is(model->layerChannel.name, played)) {
      result = model->PlayLayer(played, 0);
      if (!result && !Is(model->layerChannel.name, "idle1b")) {
        model->PlayLayer("idle1b", 0);
        result = 1;
        CopyText(played, "idle1b");
      }
    }
  }

  if (result && IsVisible()) PlayAnimationSound(animation, played, substituted || hasLayerVariants, loops);
  if (neverPlayed) AdvancePose(0.25f);
  return result;
}

// The sound of an animation is a companion file named after the animation played; a sound
// substitution names a file of its own. The current one is kept in the ambient sound fields.
void AnimatedModel::PlayAnimationSound(const char* requested, const char* played, bool nameFromPlayed, double loops) {
  // The old sound has to be stopped first, because its name is overwritten below.
  if (TheSoundSystem && ambientSound[0]) TheSoundSystem->Stop(ambientSound);
  char suffix[80];
  std::snprintf(suffix, sizeof suffix, "%s.wav", nameFromPlayed ? played : requested);
  if (!ModelCompanionName(ambientSound, sizeof ambientSound, name, suffix)) return;
  // Looked up by the requested name, not by the animation that replaced it, and it takes the place
  // of the whole file name.
  if (const AnimationSubstitution* rule = FindRule(requested, true)) CopyText(ambientSound, rule->replacement);
  ambientSoundMode = loops == 0 ? 1 : 0;
  if (!TheSoundSystem || TheSoundSystem->IsPlaying(ambientSound)) return;
  // A sound that did not start leaves no name behind, so later stops have nothing to act on.
  if (!TheSoundSystem->Play(ambientSound, static_cast<int>(ambientSoundMode), -1, nullptr)) ambientSound[0] = '\0';
}

void AnimatedModel::OnAnimationFinished(const char* animation, int isFlipbook) {
  // Starts the wait afresh, so a random idle does not come right after another animation.
  idleTimer = RandomInterval(idleMinimum, idleMaximum);
  if (!hasLayerVariants && TheSoundSystem && ambientSound[0]) TheSoundSystem->Stop(ambientSound);
  if (!holdLastPose && !isFlipbook) {
    // The name is the channel's own text, which playing the next animation overwrites.
    char finished[64];
    CopyText(finished, animation);
    if (const char* next = FollowUp(finished))
      PlayAnimation(next, 1, 0);
    else if (IsTalking() && HasAnimation("idlet1"))
      PlayAnimation("idlet1", 0, 0);
    else
      PlayAnimation("idle1", 0, 0);
  }
  // Needed when nothing followed, as with a held pose or a flip-book. Where a next animation was
  // taken, PlayAnimation has already reported and cleared the queue.
  ReportDone("anim");
}

void AnimatedModel::StartTalking() {
  ModelResource* model = Model();
  if (!model) return;
  model->StartTalk();
  // Walking or another action goes on while the talk loop plays. A model whose idle1 is currently
  // substituted keeps that pose too.
  if (ContainsNoCase(GetCurrentAnimation(), "idle") && !FindSubstitution("idle1")) PlayAnimation("idlet1", 0, 0);
}

void AnimatedModel::StopTalking() {
  ModelResource* model = Model();
  if (!model) return;
  model->StopTalk();
  // Other talking idles are left to finish; OnAnimationFinished then sees that the talk is over
  // and chooses idle1.
  if (Is(GetCurrentAnimation(), "idlet1")) PlayAnimation("idle1", 0, 0);
}

int AnimatedModel::SetExpression(const char* expression) {
  ModelResource* model = Model();
  if (!model) return 0;
  if (Is(expression, "none")) return model->ReverseMorph();
  ExpressionRange range = kExpressions[0];
  for (const ExpressionRange& row : kExpressions)
    if (Is(expression, row.name)) range = row;
  // One frame per 0.01 seconds at the fastest: "pirate" goes from frame 1 to 10 in nine steps.
  model->StartMorph(range.first, range.last, 0.01f);
  return 1;
}

// Reached at both ends of an expression, on its last frame and again when "none" has run it back
// to the first.
void AnimatedModel::OnExpressionFinished() { ReportDone("morph"); }

// The player character starts its own animation.
void AnimatedModel::SetActive(int on) {
  ModelObject::SetActive(on);
  ModelResource* model = Model();
  // The resource fades with its own copy of the blend time, so it must be set before idle1 is
  // started below.
  if (model) model->blendTime = blendTime;
  if (on && !isDefaultPlayer) {
    PlayAnimation("idle1", 0, 0);
    AdvancePose(0.25f);
  }
}

int AnimatedModel::IsCharacter() {
  if (typeTag != kTagNpc && typeTag != kTagPlayer) return 0;
  return HasAnimation("talk") || HasAnimation("walk") ? 1 : 0;
}

void AnimatedModel::Save(std::FILE* file) {
  ModelObject::Save(file);
  ChunkWriter chunk(file, kChunkAnimated);
  for (float value : {blendTime, blinkMinimum, blinkMaximum, idleMinimum, idleMaximum}) WriteF32(file, value), chunk.Field();
  for (std::int16_t weight : idleWeights) WriteI16(file, weight), chunk.Field();
  // A substitution is one field made of three texts. After five floats and three weights, two
  // substitutions give a count of 10, and Load starts reading them at field 8.
  for (const auto& rule : substitutions) {
    WriteText(file, rule->condition, sizeof rule->condition);
    WriteText(file, rule->animation, sizeof rule->animation);
    WriteText(file, rule->replacement, sizeof rule->replacement);
    chunk.Field();
  }
  chunk.Finish();
}

void AnimatedModel::Load(std::FILE* file) {
  ModelObject::Load(file);
  ChunkReader chunk;
  // Inside the lambda a return ends the reading alone. Values not reached keep what they had, and
  // Init still runs, with the loaded limits for its timers.
  [&] {
    if (!chunk.Open(file, kChunkAnimated)) return;
    for (float* value : {&blendTime, &blinkMinimum, &blinkMaximum, &idleMinimum, &idleMaximum})
      if (!chunk.Next() || !ReadF32(file, value)) return;
    for (std::int16_t& weight : idleWeights)
      if (!chunk.Next() || !ReadI16(file, &weight)) return;
    // Substitutions follow as far as the count goes; a count that says "all" holds none.
    for (int field = 8; field < chunk.count(); ++field) {
      auto rule = std::make_unique<AnimationSubstitution>();
      if (!ReadText(file, rule->condition, sizeof rule->condition) ||
          !ReadText(file, rule->animation, sizeof rule->animation) ||
          !ReadText(file, rule->replacement, sizeof rule->replacement))
        return;
      // Added once all three texts are read, so a cut-off chunk leaves no half-filled rule.
      substitutions.push_back(std::move(rule));
    }
  }();
  Init();
}
