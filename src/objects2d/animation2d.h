// A flip-book: a screen picture that shows a numbered sequence of picture files (door05.tga,
// door06.tga, ...) one after another. Its playback flags decide when a run starts, how far it goes
// and what happens at its end; a waiting script hears "play" when a run or an increment ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>

#include "objects2d/object2d.h"

struct ImageRecord;

// Playback flags.
constexpr std::uint32_t PlayWhenClicked = 0x001;
constexpr std::uint32_t PlayContinuously = 0x002;
constexpr std::uint32_t PlayAtInterval = 0x004;
constexpr std::uint32_t PlayIncrementally = 0x008;
constexpr std::uint32_t StartOff = 0x010;
constexpr std::uint32_t LoopAnimation = 0x020;
constexpr std::uint32_t ReverseWhenDone = 0x040;
constexpr std::uint32_t OnlyPlayOnce = 0x080;
constexpr std::uint32_t HideWhenDone = 0x100;
constexpr std::uint32_t StayOnLastFrame = 0x200;

// Play states.
enum : std::int16_t { kPlayStopped = 0, kPlayForward = 1, kPlayBackward = 2, kPlayFinished = 3 };

struct FrameRecord {
  ImageRecord* image = nullptr;  // one reference held
  std::int16_t index = 0;
};

class Animation2D : public Object2D {
 public:
  Animation2D();
  ~Animation2D() override;

  void Update(float dt) override;
  void Play() override;
  int IsAbstract() override;
  void CopyFrom(const SceneObject& other) override;
  void Save(std::FILE* file) override;
  void Load(std::FILE* file) override;
  void SetActive(int on) override;
  int SetImage(const char* file) override;  // loads the frames
  void ReleaseImage() override;             // gives the frames back

  // 1 when at least one frame was loaded.
  int LoadFrames(const char* file);
  void ReleaseFrames();
  void Reset();

  std::list<FrameRecord> frames;
  std::int16_t frameCount = 0;
  std::int16_t currentFrame = 0;  // -1 once a run that hides when done has finished
  float frameTimer = 0.1f;
  float intervalTimer = 5;
  std::int16_t stepCounter = 0;
  std::int16_t loopCounter = 0;
  std::uint32_t playFlags = PlayWhenClicked;
  float framesPerSecond = 10;
  float playInterval = 5;
  std::int16_t loopCount = 1;
  std::int16_t framesPerIncrement = 1;
  std::int16_t startFrame = 0;
  std::int16_t playState = kPlayStopped;
  std::int16_t resumeDirection = kPlayForward;
  std::int16_t soundDirection = 0;  // 0 both ways, 1 forward only, 2 backward only

 private:
  void StartPlaying();
  void AdvanceFrame();
  void ShowCurrentFrame();
  void Finish();
  float FramePeriod() const;
  // The key under which the game state remembers that the last frame stays shown.
  void StateKey(char (&key)[64]) const;
};

SceneObject* CreateAnimation2D();
