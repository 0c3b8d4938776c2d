// Animation playback: controls that play an animation on a model instance, with loop counts,
// easing in and out, and completion; sampling every control of an instance into a local pose.
//
// A control's weight blends its sampled pose with the others'; what the weights leave short of
// one is filled by the rest pose, so an animation eases in from the rest pose and two controls
// cross-fade. Bones an animation has no track for keep their rest pose.
#pragma once

#include "host/granny/granny_model.h"

struct granny_control;
// Starts the animation (its first track group, bound to the instance's bones by name) at startTime
// on the model's clock, playing once at full weight. Null without animation or instance.
granny_control* GrannyPlayControlledAnimation(float startTime, const granny_animation* animation,
                                              granny_model_instance* instance);
// 0 plays forever.
void GrannySetControlLoopCount(granny_control* control, int loopCount);
int GrannyGetControlLoopCount(const granny_control* control);
// Seconds from the control's clock to the end of its last loop (0 once past it; a very large
// value for a control that loops forever).
float GrannyGetControlDurationLeft(const granny_control* control);
// Ramps the weight from 0 (or from its current value) to 1 over the given seconds from now.
void GrannyEaseControlIn(granny_control* control, float duration, bool fromCurrent);
// Ramps the weight from its current value to 0; answers the clock at which it reaches 0.
float GrannyEaseControlOut(granny_control* control, float duration);
// The control counts as complete once its clock reaches the given time.
void GrannyCompleteControlAt(granny_control* control, float atSeconds);
bool GrannyControlIsComplete(const granny_control* control);
void GrannyFreeControl(granny_control* control);
// Frees the control once it is complete (or with its instance).
void GrannyFreeControlOnceUnused(granny_control* control);
// Frees every complete control of the instance.
void GrannyFreeCompletedModelControls(granny_model_instance* instance);

// Sets the clock of every control playing on the instance.
void GrannySetModelClock(granny_model_instance* instance, float newClock);
void GrannySampleModelAnimations(granny_model_instance* instance, int firstBone, int boneCount,
                                 granny_local_pose* result);
