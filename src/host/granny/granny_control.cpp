// Controls and the sampling of every control of a model instance into a local pose.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "host/granny/granny_instance.h"

namespace {

// Completion overrides the ramp, so a complete control weighs nothing even halfway through an
// ease. The two range tests also keep the division below from seeing a zero length ramp. Easing 0
// to 1 over clocks 2 to 4, clock 2.5 gives u = 0.25 and a weight of about 0.156.
float ControlWeight(const granny_control& c) {
  if (c.hasCompletion && c.clock >= c.completionClock) return 0.0f;
  if (c.clock <= c.easeStart) return c.fromWeight;
  if (c.clock >= c.easeEnd) return c.toWeight;
  float u = (c.clock - c.easeStart) / (c.easeEnd - c.easeStart);
  float s = u * u * (3.0f - 2.0f * u);  // eases in and out smoothly
  return c.fromWeight + (c.toWeight - c.fromWeight) * s;
}

// Time within the animation: loops wrap, the last loop holds its final frame.
float AnimationTime(const granny_control& c) {
  float d = c.animation->Duration;
  float t = c.clock - c.startClock;
  // The negated tests also catch NaN, and an animation without length stays at its first frame
  // instead of reaching fmod with a zero divisor.
  if (!(t > 0) || !(d > 0)) return 0.0f;
  // Without this, fmod would snap the end back to frame 0. With Duration 2, three loops and a
  // start at 10, clock 13 gives 1, while clock 16 and later give 2.
  if (c.loopCount > 0 && double(t) >= double(c.loopCount) * d) return d;
  return std::fmod(t, d);
}

// A cubic spline stores three value sets per knot: in tangent, value, out tangent. Knot 2 of a
// three-float curve is therefore set 7, at float 21.
const float* Value(const granny_curve& c, int k) {
  int set = c.Interpolation == GrannyCurveCubicSpline ? 3 * k + 1 : k;
  return c.Controls + size_t(set) * size_t(c.Dimension);
}

// Writes Dimension floats, or nothing when the curve has no keys, so the caller must fill out with
// a fallback first. Times outside the knots hold the nearest end value.
void SampleCurve(const granny_curve& c, float t, float* out) {
  int n = c.KnotCount, dim = c.Dimension;
  if (n <= 0 || !c.Knots || !c.Controls) return;
  if (n == 1 || t <= c.Knots[0]) {
    std::memcpy(out, Value(c, 0), sizeof(float) * size_t(dim));
    return;
  }
  if (t >= c.Knots[n - 1]) {
    std::memcpy(out, Value(c, n - 1), sizeof(float) * size_t(dim));
    return;
  }
  // Relies on ascending knots. The early returns leave k between 0 and n - 2, so k + 1 is in
  // range. For knots 0, 1, 3 and t = 1, k is 1 and u is 0.
  int k = int(std::upper_bound(c.Knots, c.Knots + n, t) - c.Knots) - 1;
  float t0 = c.Knots[k], t1 = c.Knots[k + 1];
  float span = t1 - t0;
  float u = span > 0 ? (t - t0) / span : 0.0f;
  const float* a = Value(c, k);
  const float* b = Value(c, k + 1);
  switch (c.Interpolation) {
    case GrannyCurveStep: std::memcpy(out, a, sizeof(float) * size_t(dim)); return;
    case GrannyCurveCubicSpline: {
      const float* outTangent = a + dim;
      const float* inTangent = b - dim;
      float u2 = u * u, u3 = u2 * u;
      // Hermite weights. The tangents are slopes per unit of time, hence their extra factor of
      // span below.
      float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
      for (int i = 0; i < dim; ++i)
        out[i] = h00 * a[i] + h10 * span * outTangent[i] + h01 * b[i] + h11 * span * inTangent[i];
      // Four floats are taken to be a quaternion, and blending by component does not keep its unit
      // length.
      if (dim == 4) granny::NormalizeQuat(out);
      return;
    }
    default:
      if (dim == 4) {
        granny::Slerp(a, b, u, out);
      } else {
        for (int i = 0; i < dim; ++i) out[i] = a[i] + (b[i] - a[i]) * u;
      }
  }
}

struct Accumulator {
  float position[3] = {0, 0, 0};
  float orientation[4] = {0, 0, 0, 0};
  float scaleShear[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  float total = 0;
  bool started = false;

  void Add(const float* p, const float* q, const float* s, float w) {
    float sign = 1.0f;
    // q and -q are the same rotation, so each later quaternion is flipped to the side of the
    // running sum. Otherwise two equal rotations of opposite sign at weight 0.5 would cancel to
    // zero.
    if (started) {
      float d = q[0] * orientation[0] + q[1] * orientation[1] + q[2] * orientation[2] + q[3] * orientation[3];
      if (d < 0) sign = -1.0f;
    }
    started = true;
    for (int i = 0; i < 3; ++i) position[i] += w * p[i];
    for (int i = 0; i < 4; ++i) orientation[i] += sign * w * q[i];
    for (int i = 0; i < 9; ++i) scaleShear[i] += w * s[i];
    total += w;
  }
};

// Must run before the control is deleted, or the instance would keep a dangling pointer.
void Unlink(granny_control* control) {
  if (!control->instance) return;
  auto& list = control->instance->controls;
  list.erase(std::remove(list.begin(), list.end(), control), list.end());
  control->instance = nullptr;
}

}  // namespace

granny_control* GrannyPlayControlledAnimation(float startTime, const granny_animation* animation,
                                              granny_model_instance* instance) {
  if (!animation || !instance || !instance->model || !instance->model->Skeleton) return nullptr;
  auto* c = new granny_control;
  c->instance = instance;
  c->animation = animation;
  c->startClock = c->clock = c->easeStart = c->easeEnd = startTime;
  const granny_skeleton* skel = instance->model->Skeleton;
  const granny_track_group* group = animation->TrackGroupCount > 0 ? animation->TrackGroups[0] : nullptr;
  // Names are matched once here, so sampling needs only an index per bone. -1 marks a bone without
  // a track; among tracks of the same name the first wins.
  c->trackOfBone.assign(size_t(skel->BoneCount), -1);
  for (int b = 0; group && b < skel->BoneCount; ++b)
    for (int t = 0; t < group->TransformTrackCount; ++t)
      if (granny::EqualNoCase(group->TransformTracks[t].Name, skel->Bones[b].Name)) {
        c->trackOfBone[size_t(b)] = t;
        break;
      }
  instance->controls.push_back(c);
  return c;
}

void GrannySetControlLoopCount(granny_control* control, int loopCount) {
  if (control) control->loopCount = std::max(loopCount, 0);
}

int GrannyGetControlLoopCount(const granny_control* control) { return control ? control->loopCount : 0; }

float GrannyGetControlDurationLeft(const granny_control* control) {
  if (!control) return 0.0f;
  if (control->loopCount == 0) return FLT_MAX;
  // Start 10, three loops of 2 seconds and clock 13 leave 3 seconds. Easing and a set completion
  // time play no part.
  double end = double(control->startClock) + double(control->loopCount) * control->animation->Duration;
  double left = end - control->clock;
  return left > 0 ? float(left) : 0.0f;
}

void GrannyEaseControlIn(granny_control* control, float duration, bool fromCurrent) {
  if (!control) return;
  // Read before the ramp fields change, since ControlWeight computes from them.
  control->fromWeight = fromCurrent ? ControlWeight(*control) : 0.0f;
  control->toWeight = 1.0f;
  control->easeStart = control->clock;
  control->easeEnd = control->clock + std::max(duration, 0.0f);
}

float GrannyEaseControlOut(granny_control* control, float duration) {
  if (!control) return 0.0f;
  control->fromWeight = ControlWeight(*control);
  control->toWeight = 0.0f;
  control->easeStart = control->clock;
  control->easeEnd = control->clock + std::max(duration, 0.0f);
  // Reaching weight 0 does not complete the control; the returned clock can be passed to
  // GrannyCompleteControlAt for that.
  return control->easeEnd;
}

void GrannyCompleteControlAt(granny_control* control, float atSeconds) {
  if (!control) return;
  control->hasCompletion = true;
  control->completionClock = atSeconds;
}

bool GrannyControlIsComplete(const granny_control* control) {
  return control && control->hasCompletion && control->clock >= control->completionClock;
}

void GrannyFreeControl(granny_control* control) {
  if (!control) return;
  Unlink(control);
  delete control;
}

void GrannyFreeControlOnceUnused(granny_control* control) {
  if (!control) return;
  control->freeOnceUnused = true;
  // A control that is already complete is deleted here, so the caller must not use the pointer
  // after this call.
  if (GrannyControlIsComplete(control)) GrannyFreeControl(control);
}

void GrannyFreeCompletedModelControls(granny_model_instance* instance) {
  if (!instance) return;
  // Gathered first because GrannyFreeControl erases from the controls list, which would break a
  // loop running over it. The list is scratch space shared with GrannySetModelClock.
  std::vector<granny_control*>& done = instance->finished;
  done.clear();
  for (granny_control* c : instance->controls)
    if (GrannyControlIsComplete(c)) done.push_back(c);
  for (granny_control* c : done) GrannyFreeControl(c);
}

void GrannySetModelClock(granny_model_instance* instance, float newClock) {
  if (!instance) return;
  std::vector<granny_control*>& done = instance->finished;
  done.clear();
  for (granny_control* c : instance->controls) {
    // The clock moves before the completion test, so a control is freed in the same call that
    // brings it to its completion time.
    c->clock = newClock;
    if (c->freeOnceUnused && GrannyControlIsComplete(c)) done.push_back(c);
  }
  for (granny_control* c : done) GrannyFreeControl(c);
}

void GrannySampleModelAnimations(granny_model_instance* instance, int firstBone, int boneCount,
                                 granny_local_pose* result) {
  if (!instance || !result || !instance->model || !instance->model->Skeleton || firstBone < 0) return;
  const granny_skeleton* skel = instance->model->Skeleton;
  // Limits the range to bones that both the skeleton and the pose have; a negative count yields an
  // empty range.
  int end = std::min({firstBone + std::max(boneCount, 0), skel->BoneCount, int(result->transforms.size())});
  std::vector<granny::SampledControl>& active = instance->sampled;
  active.clear();
  for (const granny_control* c : instance->controls) {
    float w = ControlWeight(*c);
    // Weight and time are worked out once per control, not once per bone.
    if (w <= 0 || c->animation->TrackGroupCount <= 0) continue;
    active.push_back({c, c->animation->TrackGroups[0], w, AnimationTime(*c)});
  }
  for (int b = firstBone; b < end; ++b) {
    const granny_transform& rest = skel->Bones[b].LocalTransform;
    Accumulator acc;
    for (const granny::SampledControl& a : active) {
      int t = a.control->trackOfBone[size_t(b)];
      if (t < 0) continue;
      const granny_transform_track& track = a.group->TransformTracks[t];
      // Starting from the rest transform lets a track with an empty curve keep the rest value for
      // that part.
      granny_transform s = rest;
      SampleCurve(track.PositionCurve, a.time, s.Position);
      SampleCurve(track.OrientationCurve, a.time, s.Orientation);
      SampleCurve(track.ScaleShearCurve, a.time, &s.ScaleShear[0][0]);
      acc.Add(s.Position, s.Orientation, &s.ScaleShear[0][0], a.weight);
    }
    granny_transform& out = result->transforms[size_t(b)];
    if (acc.total <= 0) {
      out = rest;
      continue;
    }
    // Weights short of one are made up by the rest pose.
    if (acc.total < 1.0f) acc.Add(rest.Position, rest.Orientation, &rest.ScaleShear[0][0], 1.0f - acc.total);
    // Weights above one are averaged: two controls at full weight count half each. A lone control
    // at 0.25 was topped up with 0.75 of the rest pose, so its total is already 1.
    float inv = 1.0f / acc.total;
    out.Flags = GrannyHasPosition | GrannyHasOrientation | GrannyHasScaleShear;
    for (int i = 0; i < 3; ++i) out.Position[i] = acc.position[i] * inv;
    // Not scaled by inv, as normalizing removes the length anyway.
    std::memcpy(out.Orientation, acc.orientation, sizeof out.Orientation);
    granny::NormalizeQuat(out.Orientation);
    for (int i = 0; i < 9; ++i) (&out.ScaleShear[0][0])[i] = acc.scaleShear[i] * inv;
  }
}
