/*
 * Plays a numbered run of picture files as frames. LoadFrames fills the frame list, and showing a
 * frame means pointing the inherited image at that frame's record, so the base class draws it
 * unchanged. During a run Update counts frameTimer down and calls AdvanceFrame, which steps
 * currentFrame, deals with sound, pauses and both ends of the sequence, and may hand over to
 * Finish. The list holds the cache references and image merely borrows one, so both have to be
 * cleared together.
 */
#include "objects2d/animation2d.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include <strings.h>

#include "platform/copy_text.h"
#include "platform/names.h"
#include "platform/resource_cache.h"
#include "platform/sound_system.h"
#include "scene/record_io.h"
#include "script/event_queue.h"
#include "state/game_state.h"

namespace {

constexpr ChunkTag kChunkAnimation = MakeTag("2DSP");
constexpr int kLastFrameNumber = 99;

}  // namespace

SceneObject* CreateAnimation2D() { return new Animation2D; }

Animation2D::Animation2D() {
  typeTag = kTagAnimation2D;
  Reset();
}

Animation2D::~Animation2D() { ReleaseFrames(); }

int Animation2D::IsAbstract() { return 0; }

int Animation2D::SetImage(const char* file) { return LoadFrames(file); }

void Animation2D::ReleaseImage() { ReleaseFrames(); }

void Animation2D::ReleaseFrames() {
  if (TheResourceCache)
    for (FrameRecord& frame : frames) TheResourceCache->ReleaseImage(frame.image);
  frames.clear();
  frameCount = 0;
  // The frames held the references: the picture layer has none of its own to give back.
  image = nullptr;
  // The qualified name matters: a virtual call would land in this class's ReleaseImage and recurse
  // without end. With image already null, just the surface and the quad buffer are left to free.
  Object2D::ReleaseImage();
}

int Animation2D::LoadFrames(const char* file) {
  // Named again: the frames of the first name go back first.
  if (TheResourceCache)
    for (FrameRecord& frame : frames) TheResourceCache->ReleaseImage(frame.image);
  frames.clear();
  image = nullptr;
  frameCount = 0;
  if (!TheResourceCache || !file) return 0;

  char current[256];
  CopyText(current, file);
  const std::size_t length = std::strlen(current);
  // The two characters in front of a four-character ending number the frames; a name too short
  // to hold them is a single frame.
  const bool numbered = length >= 6;
  int number = 0;
  // For door05.tga the length is 10, so characters 4 and 5 give "05" and the next file is
  // door06.tga.
  if (numbered) {
    const char digits[3] = {current[length - 6], current[length - 5], 0};
    number = std::atoi(digits);
  }
  for (;;) {
    ImageRecord* record = TheResourceCache->AcquireImage(current);
    const bool first = frameCount == 0;
    // A record without tiles still has to be filled. The first frame sets the object's size and
    // later frames are cut to that size. The first file that fails to load ends the sequence, and
    // its record goes back because no frame holds it.
    if (record->tileCount == 0) {
      if (!LoadTiles(record, current, first ? 1 : 0)) {
        TheResourceCache->ReleaseImage(record);
        break;
      }
    } else if (first) {
      ReadImageSize(current);
    }
    if (first) image = record;
    frames.push_back({record, frameCount});
    ++frameCount;
    if (!numbered || ++number > kLastFrameNumber) break;
    char digits[12];
    std::snprintf(digits, sizeof digits, "%02d", number);
    current[length - 6] = digits[0];
    current[length - 5] = digits[1];
  }
  return frameCount > 0 ? 1 : 0;
}

float Animation2D::FramePeriod() const {
  // No rate: the period is endless and the animation never steps.
  if (framesPerSecond == 0.0f) return std::numeric_limits<float>::infinity();
  return 1.0f / framesPerSecond;
}

void Animation2D::StateKey(char (&key)[64]) const { FileNamePart(key, name); }

// When no frame has the index, image stays as it is. Finish relies on this: it clears image and
// sets -1, and the picture remains hidden.
void Animation2D::ShowCurrentFrame() {
  for (const FrameRecord& frame : frames)
    if (frame.index == currentFrame) {
      image = frame.image;
      return;
    }
}

void Animation2D::Reset() {
  currentFrame = startFrame > 0 ? startFrame : 0;
  frameTimer = FramePeriod();
  intervalTimer = playInterval;
  stepCounter = 0;
  loopCounter = 0;
  playState = kPlayStopped;
  ShowCurrentFrame();
  if (playFlags & PlayContinuously) {
    if (!(playFlags & StartOff)) {
      if (frameCount > 0) playState = kPlayForward;  // without frames there is nothing to run
    } else {
      image = nullptr;
    }
  }
}

void Animation2D::StartPlaying() {
  // Without frames a run could never reach its end: none starts.
  if (frameCount == 0) return;
  intervalTimer = playInterval;
  stepCounter = 0;
  loopCounter = 0;
  playState = (playFlags & PlayIncrementally) ? resumeDirection : static_cast<std::int16_t>(kPlayForward);
  // AdvanceFrame checks the sound only after a step, so a sound tied to the frame the run starts
  // on has to be started here.
  if (TheSoundSystem && soundFrame == currentFrame && ambientSound[0]) {
    TheSoundSystem->Stop(ambientSound);
    TheSoundSystem->Play(ambientSound, static_cast<int>(ambientSoundMode), -1, nullptr);
  }
}

void Animation2D::Play() {
  if ((playState == kPlayFinished && (playFlags & OnlyPlayOnce)) || !(playFlags & PlayWhenClicked)) return;
  // A click on a running continuous animation switches it off. Reset may set it running again, so
  // the stop has to come after it.
  if ((playFlags & PlayContinuously) && (playState == kPlayForward || playState == kPlayBackward)) {
    Reset();
    playState = kPlayStopped;
    return;
  }
  if (playState == kPlayForward) return;  // a forward run is not restarted
  if ((playFlags & StayOnLastFrame) && currentFrame == frameCount - 1) {
    currentFrame = 0;
    ShowCurrentFrame();
  }
  StartPlaying();
}

void Animation2D::Update(float dt) {
  Object2D::Update(dt);
  if (playState == kPlayForward || playState == kPlayBackward) {
    // At most one frame is stepped per call and surplus time is dropped: at 10 frames a second a
    // dt of 0.25 moves one frame and the timer restarts at 0.1.
    if (frameTimer > 0) {
      frameTimer -= dt;
      if (frameTimer <= 0) {
        frameTimer = FramePeriod();
        AdvanceFrame();
      }
    }
  } else if (playFlags & PlayAtInterval) {
    // The pause is counted only between runs, and StartPlaying refills the timer. A timer that is
    // not above zero starts nothing.
    if (intervalTimer > 0) {
      intervalTimer -= dt;
      if (intervalTimer <= 0) StartPlaying();
    }
  }
}

// AdvanceFrame calls this before it shows the frame, so the currentFrame chosen here is what
// appears. With both flags set StayOnLastFrame wins, since it overwrites the -1.
void Animation2D::Finish() {
  resumeDirection = kPlayForward;
  if (playFlags & HideWhenDone) {
    image = nullptr;
    currentFrame = -1;
  }
  if (playFlags & StayOnLastFrame) {
    currentFrame = static_cast<std::int16_t>(frameCount - 1);
    if (TheGameState) {
      char key[64];
      StateKey(key);
      TheGameState->SetState(key, "last");
    }
  }
  if (notifyQueue) {
    EventQueue* queue = notifyQueue;
    notifyQueue = nullptr;
    queue->EventDone("play");
  }
}

void Animation2D::AdvanceFrame() {
  currentFrame = static_cast<std::int16_t>(playState == kPlayBackward ? currentFrame - 1 : currentFrame + 1);

  if (TheSoundSystem && soundFrame == currentFrame && ambientSound[0]) {
    if (ambientSoundMode == 0) TheSoundSystem->Stop(ambientSound);
    // The direction values 1 and 2 equal kPlayForward and kPlayBackward, so they compare directly.
    // This has to precede the increment check, which may set playState to stopped.
    if ((soundDirection == 0 || soundDirection == playState) && !TheSoundSystem->IsPlaying(ambientSound))
      TheSoundSystem->Play(ambientSound, static_cast<int>(ambientSoundMode), -1, nullptr);
  }

  if (playFlags & PlayIncrementally) {
    // With framesPerIncrement 3 the run pauses on the third step; StartPlaying zeroes the counter
    // and goes on in the direction kept here.
    ++stepCounter;
    if (stepCounter == framesPerIncrement) {
      resumeDirection = playState;
      playState = kPlayStopped;
      if (notifyQueue) {
        EventQueue* queue = notifyQueue;
        notifyQueue = nullptr;
        queue->EventDone("play");
      }
    }
  }

  // Past the end counts as the end: a start frame beyond the frames must not run on for ever.
  if (currentFrame >= frameCount) {
    // With 5 frames, stepping from 4 to 5 turns back to 3, so the last frame is not shown twice.
    // If an increment has just paused the run, the turn goes into resumeDirection so that the
    // pause holds.
    if (playFlags & ReverseWhenDone) {
      currentFrame = static_cast<std::int16_t>(frameCount - 2);
      if (playState == kPlayStopped) resumeDirection = kPlayBackward;
      else playState = kPlayBackward;
    } else {
      currentFrame = 0;
      if (!(playFlags & PlayContinuously)) {
        if (playFlags & LoopAnimation) {
          if (++loopCounter == loopCount) playState = kPlayFinished;
        } else {
          playState = kPlayFinished;
        }
      }
    }
  }

  // The near end of a backward run. Frame 0 has already been shown on the way, so a repeat goes on
  // with frame 1: five frames run 0 1 2 3 4 3 2 1 0 1.
  if (currentFrame == -1 || (currentFrame == 0 && (playFlags & PlayIncrementally))) {
    currentFrame = 0;
    if (playFlags & PlayContinuously) {
      currentFrame = 1;
      playState = kPlayForward;
    } else if (playFlags & LoopAnimation) {
      if (++loopCounter == loopCount) {
        playState = kPlayFinished;
      } else {
        currentFrame = 1;
        if (playState == kPlayStopped) resumeDirection = kPlayForward;
        else playState = kPlayForward;
      }
    } else {
      playState = kPlayFinished;
    }
  }

  if (playState == kPlayFinished) Finish();
  ShowCurrentFrame();
}

void Animation2D::SetActive(int on) {
  SceneObject::SetActive(on);
  if (!on) return;
  if (!TheGameState) return;
  char key[64];
  StateKey(key);
  char value[256];
  if (TheGameState->GetState(key, value) && strcasecmp(value, "last") == 0) {
    currentFrame = static_cast<std::int16_t>(frameCount - 1);
    ShowCurrentFrame();
  }
}

void Animation2D::CopyFrom(const SceneObject& other) {
  Object2D::CopyFrom(other);
  if (other.typeTag != kTagAnimation2D) return;
  const Animation2D& source = static_cast<const Animation2D&>(other);
  playFlags = source.playFlags;
  framesPerSecond = source.framesPerSecond;
  playInterval = source.playInterval;
  loopCount = source.loopCount;
  framesPerIncrement = source.framesPerIncrement;
  startFrame = source.startFrame;
  soundDirection = source.soundDirection;
}

void Animation2D::Save(std::FILE* file) {
  Object2D::Save(file);
  ChunkWriter chunk(file, kChunkAnimation);
  WriteU32(file, playFlags);
  chunk.Field();
  WriteF32(file, framesPerSecond);
  chunk.Field();
  WriteF32(file, playInterval);
  chunk.Field();
  WriteI16(file, loopCount);
  chunk.Field();
  WriteI16(file, framesPerIncrement);
  chunk.Field();
  WriteI16(file, startFrame);
  chunk.Field();
  WriteI16(file, soundDirection);
  chunk.Field();
  chunk.Finish();
}

void Animation2D::Load(std::FILE* file) {
  Object2D::Load(file);
  ChunkReader chunk;
  if (!chunk.Open(file, kChunkAnimation)) return;
  if (chunk.Next()) ReadU32(file, &playFlags);
  if (chunk.Next()) ReadF32(file, &framesPerSecond);
  if (chunk.Next()) ReadF32(file, &playInterval);
  if (chunk.Next()) ReadI16(file, &loopCount);
  if (chunk.Next()) ReadI16(file, &framesPerIncrement);
  if (chunk.Next()) ReadI16(file, &startFrame);
  if (chunk.Next()) ReadI16(file, &soundDirection);
  // Brings the timers and the current frame in line with the values just read; without the chunk
  // this is not reached.
  Reset();
}
