// A model object that moves by itself and for scripts: random idle variations and blinks, a
// talking idle while a line is spoken, named animations with their sound, follow-ups and end
// notice, facial expressions, and scene-data substitutions of animations and their sounds. The
// base of doors, items and the walking characters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <span>

#include "models/model_object.h"

constexpr ChunkTag kChunkAnimated = MakeTag("ANIM");

// When the condition holds, `replacement` plays instead of `animation`; a replacement naming a
// ".wav" file replaces the animation's sound instead.
struct AnimationSubstitution {
  char condition[256] = "";
  char animation[64] = "";
  char replacement[64] = "";
};

class AnimatedModel : public ModelObject {
 public:
  AnimatedModel();
  ~AnimatedModel() override;

  void Update(float dt) override;
  void Save(std::FILE* file) override;
  // Ends with Init, whether or not the chunk was there.
  void Load(std::FILE* file) override;
  void SetActive(int on) override;
  void Init() override;
  int IsCharacter() override;

  // Slot 25: a finite main-channel animation has at most one blend time left (told every update
  // until something else plays), or a flip-book on the main channel ended (isFlipbook 1).
  virtual void OnAnimationFinished(const char* animation, int isFlipbook);

  // Loops 0 plays forever. 1 when the animation was taken; then a finite one reports its end.
  int PlayAnimation(const char* animation, double loops, std::uint32_t holdLastPose);
  void StartTalking();
  void StopTalking();
  // "none" runs the current expression back; other names start one (unknown ones as "pirate").
  int SetExpression(const char* expression);
  void OnExpressionFinished();
  void Blink();
  void PlayRandomIdle();

  int HasAnimation(const char* animation);
  int PreloadAnimation(const char* animation);
  // The name the main channel reports; empty without a model.
  const char* GetCurrentAnimation();
  int IsTalking();
  // The replacement of the first animation substitution for `animation` whose condition holds.
  int FindSubstitution(const char* animation, std::span<char> out = {});
  void ClearSubstitutions();

  std::list<std::unique_ptr<AnimationSubstitution>> substitutions;
  float blendTime = 0.15f;
  std::int16_t blinkCount = 0;
  std::int16_t idleCount = 0;
  std::int16_t talkingIdleCount = 0;
  float blinkMinimum = 5, blinkMaximum = 8;
  float idleMinimum = 8, idleMaximum = 12;
  std::int16_t idleWeights[3] = {50, 30, 20};  // of the second, third and fourth idle
  float blinkTimer = 0;
  float idleTimer = 0;
  std::uint32_t holdLastPose = 0;
  std::uint32_t hasLayerVariants = 0;

 protected:
  // The notice to the notify queue when its current event is `verb`; the queue is then forgotten.
  void ReportDone(const char* verb);

 private:
  // The first substitution for `animation` whose condition holds and whose replacement is (or is
  // not) a sound.
  const AnimationSubstitution* FindRule(const char* animation, bool sound);
  int CountAnimations(const char* pattern);
  void PlayAnimationSound(const char* requested, const char* played, bool nameFromPlayed, double loops);
};

// The object as an animated model when its class is one (doors, items and characters), else none.
AnimatedModel* AsAnimatedModel(SceneObject* object);
