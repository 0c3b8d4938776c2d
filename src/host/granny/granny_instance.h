// What model instances, poses and controls hold (behind the public handles).
#pragma once

#include <vector>

#include "host/granny/granny_anim.h"
#include "host/granny/granny_math.h"

struct granny_local_pose {
  std::vector<granny_transform> transforms;
};

struct granny_world_pose {
  std::vector<granny::Mat4> world;
  std::vector<granny::Mat4> composite;
};

struct granny_control {
  granny_model_instance* instance = nullptr;
  const granny_animation* animation = nullptr;
  std::vector<int> trackOfBone;  // -1: the animation does not move the bone
  float startClock = 0;
  float clock = 0;
  int loopCount = 1;
  // Weight ramp from (easeStart, fromWeight) to (easeEnd, toWeight).
  float easeStart = 0, easeEnd = 0, fromWeight = 1, toWeight = 1;
  bool hasCompletion = false;
  float completionClock = 0;
  bool freeOnceUnused = false;
};

namespace granny {
// A control that weighs in on the pose being sampled.
struct SampledControl {
  const granny_control* control;
  const granny_track_group* group;
  float weight, time;
};
}  // namespace granny

struct granny_model_instance {
  const granny_model* model = nullptr;
  std::vector<granny_control*> controls;
  // Scratch of the sampling and of freeing finished controls, kept so that a frame allocates nothing.
  std::vector<granny::SampledControl> sampled;
  std::vector<granny_control*> finished;
};
