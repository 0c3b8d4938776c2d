// Walking character movement: turns, walks and runs along planned paths, following and chasing.
#include "characters/walking_character.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "characters/path_planner.h"
#include "models/model_resource.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"

namespace {

constexpr float kDegrees = 57.2957763671875f;      // 180 / pi in single precision
constexpr float kRadians = 0.01745329238474369f;   // pi / 180
// Rates are in accumulator units per second. A rate of 1000 gives 2000 steps a second: 150 world
// units walked, 200 degrees turned in place or 100 degrees steered.
constexpr float kStepPortion = 0.5f;               // accumulator units per step
constexpr float kWalkStep = 0.075f;                // world units per step
constexpr float kTurnStepDegrees = 0.1f;
constexpr float kSteerStepDegrees = 0.05f;
constexpr float kShortestSegment = 10;
constexpr float kStopShort = 125;                  // of a target or the leader's goal
constexpr float kSteerAhead = 100;                 // steer for the next waypoint this close
constexpr float kFollowRange = 200;
constexpr float kChaseReach = 20;
constexpr float kChaseInterval = 0.5f;

// Headings count as reached within 2 whole degrees.
bool Within(float degrees, float target) { return std::fabs(std::trunc(degrees - target)) < 2; }

// Takes off or adds a single turn, which is enough after one small step. Both 0 and 360 pass
// through unchanged.
float Wrapped(float degrees) {
  if (degrees > 360) return degrees - 360;
  if (degrees < 0) return degrees + 360;
  return degrees;
}

float Distance(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool IsRunning(std::int16_t state) { return state == kTurnThenRun || state == kRunning; }

}  // namespace

WalkingCharacter* AsWalkingCharacter(SceneObject* object) {
  // The tag is compared first, so an object of another class is turned away before the cast.
  if (!object || (object->typeTag != kTagNpc && object->typeTag != kTagPlayer)) return nullptr;
  return dynamic_cast<WalkingCharacter*>(object);
}

WalkingCharacter* CurrentPlayer() { return TheCurrentScene ? AsWalkingCharacter(TheCurrentScene->GetPlayer()) : nullptr; }

WalkingCharacter* CurrentFollower() {
  return TheCurrentScene ? AsWalkingCharacter(TheCurrentScene->GetFollowingNpc()) : nullptr;
}

void StopPlayerAndFollower() {
  if (WalkingCharacter* player = CurrentPlayer()) player->Stop();
  if (WalkingCharacter* follower = CurrentFollower()) follower->Stop();
}

// A rate of zero or NaN would never fill the step accumulator, and a walk would then never reach
// its end or send its notice.
float WalkingCharacter::MoveSpeed() const { return std::isfinite(moveSpeed) && moveSpeed > 0 ? moveSpeed : 1000; }

float WalkingCharacter::YawDegrees() const {
  const float degrees = rotation[1] * kDegrees;
  if (!std::isfinite(degrees)) return 0;
  // The step counts of PlanTurn end for any yaw within a turn of 0..360.
  if (degrees < -360 || degrees > 720) return Wrapped(std::fmod(degrees, 360.0f));
  return degrees;
}

// Callers may ask for the animation already running, for instance at each new segment of a walk;
// comparing names first keeps it from starting over.
void WalkingCharacter::PlayLooping(const char* animation) {
  if (::strcasecmp(GetCurrentAnimation(), animation) != 0) PlayAnimation(animation, 0, 0);
}

// A heading straight along z (dx exactly 0) is given directly: the quotient's infinity would take
// the sign of the zero and turn a point ahead into one behind.
float WalkingCharacter::HeadingToward(const float* point) const {
  // Height is left at zero, so the heading depends on the ground plane alone.
  const float d[3] = {point[0] - position[0], 0, point[2] - position[2]};
  const float degrees = ModelObject::HeadingOf(d) * kDegrees;
  return degrees < 0 ? degrees + 360 : degrees;
}

bool WalkingCharacter::MovesByItself() {
  return IsVisible() && !mouseSteering && !flying;
}

// Movement comes first, then the idle script, then following and chasing, so a walk started by the
// last two takes its first step in the next frame. A steered or flying character returns early and
// does none of these.
void WalkingCharacter::Update(float dt) {
  AnimatedModel::Update(dt);
  if (!IsVisible()) return;
  if (mouseSteering || flying) {
    if (mouseSteering)
      UpdateSteering(dt);
    else
      UpdateFlight(dt);
    return;
  }
  if (state == kTurnThenWalk || state == kTurnThenRun) {
    if (TurnStep(dt)) FinishTurn();
  } else if (state == kWalking || state == kRunning) {
    if (WalkStep(dt)) NextWaypoint();
  }
  if (idleQueue && !idleScriptPaused) {
    // A script event may replace the queue while its Update is still on the stack. The flag makes
    // DeleteIdleQueue park the old queue in retiredQueue_, which is released here once the call
    // has returned.
    updatingIdleQueue_ = true;
    idleQueue->Update(dt);
    updatingIdleQueue_ = false;
    retiredQueue_.reset();
  }
  if (followsPlayer) FollowPlayer();
  if (chasesPlayer) {
    chaseTimer += dt;
    // The chase plans anew at most twice a second, as every plan copies the walk grid and searches
    // it.
    if (chaseTimer > kChaseInterval) {
      chaseTimer = 0;
      ChasePlayer();
    }
  }
}

// Picks the shorter way round by counting whole-degree steps both ways. From 350 to 10, going up
// passes 360, then 1, and stops at 9 after 19 steps; going down takes 339, so the direction is 1.
// A tie turns downward. On a result of 0 turnDirection keeps its old value.
int WalkingCharacter::PlanTurn(float target) {
  if (!std::isfinite(target)) return 0;
  const float current = YawDegrees();
  if (Within(current, target)) return 0;
  auto steps = [&](float step) {
    int count = 0;
    // The cap ends the count for a target that stepping cannot meet.
    for (float h = current; !Within(h, target) && count < 1100; ++count) h = Wrapped(h + step);
    return count;
  };
  turnDirection = steps(1) < steps(-1) ? 1 : -1;
  return 1;
}

// Turns in the direction PlanTurn chose, so PlanTurn must have run for this target. Returns 1 once
// the heading is reached. A frame of 0.02 s at rate 1000 adds 20 units, which is 40 steps or 4
// degrees.
int WalkingCharacter::TurnStep(float dt) {
  const float target = targetHeading * kDegrees;
  float heading = YawDegrees();
  if (Within(heading, target)) return 1;
  stepAccumulator += dt * turnRate;
  while (stepAccumulator >= kStepPortion) {
    heading = Wrapped(heading + turnDirection * kTurnStepDegrees);
    stepAccumulator -= kStepPortion;
    if (Within(heading, target)) {
      // The last stretch of under 2 degrees is closed at once, so the turn ends exactly on the
      // target.
      rotation[1] = targetHeading;
      return 1;
    }
  }
  rotation[1] = heading * kRadians;
  return 0;
}

void WalkingCharacter::FinishTurn() {
  // Distance left means the turn was the start of a walk. TurnTo sets it to 0, so a turn for its
  // own sake ends here in idle and reports "rotate" instead.
  if (remainingDistance > 0) {
    const bool running = state == kTurnThenRun;
    state = running ? kRunning : kWalking;
    PlayLooping(running ? "run" : "walk");
    return;
  }
  state = kWalkIdle;
  PlayLooping("idle1");
  ReportDone("rotate");
}

// At rate 1000 a frame of 0.016 s adds 16 units: 32 steps, or 2.4 world units. What is below one
// step stays in the accumulator for the next frame, and so does anything unspent when the distance
// runs out, which then counts toward the next segment.
float WalkingCharacter::StepForward(float dt, float rate) {
  stepAccumulator += dt * rate;
  float step = 0;
  while (stepAccumulator >= kStepPortion && remainingDistance > 0) {
    stepAccumulator -= kStepPortion;
    remainingDistance -= kWalkStep;
    step += kWalkStep;
  }
  // The steps are summed and made as one move along the present heading.
  if (step != 0) MoveForward(step);
  return step;
}

// Returns 1 when the segment is over, upon which Update calls NextWaypoint.
int WalkingCharacter::WalkStep(float dt) {
  StepForward(dt, moveRate);
  if (remainingDistance <= 0) return 1;
  // The segment after this one could be too short to stop 125 short on: stop here.
  if (waypointIndex >= 0 && !LastSegment() && StopsShort() && GoalDistance() <= kStopShort) return 1;
  // Turning toward the next waypoint early rounds the corner. The walk in at a scene's entry has
  // waypointIndex -1 and so keeps its heading, since neither branch applies.
  if (remainingDistance <= kSteerAhead && waypointIndex > 0)
    SteerTo(dt, waypointIndex - 1);
  else if (waypointIndex >= 0)
    SteerTo(dt, waypointIndex);
  return 0;
}

// The budget of this frame only: what is not spent is dropped.
void WalkingCharacter::SteerTo(float dt, int waypoint) {
  const float target = HeadingToward(waypoints[waypoint]);
  // PlanTurn also sets the direction used below, and it answers 0 when the heading is already
  // close enough.
  if (!PlanTurn(target)) return;
  float heading = YawDegrees();
  // The accumulator belongs to StepForward during a walk, so steering counts its own units. With
  // dt 0.016 and rate 1000 it may turn 32 steps, or 1.6 degrees.
  for (float budget = dt * turnRate; budget >= kStepPortion; budget -= kStepPortion) {
    heading = Wrapped(heading + turnDirection * kSteerStepDegrees);
    if (Within(heading, target)) break;
  }
  rotation[1] = heading * kRadians;
}

// Waypoints are stored goal end first, so index 0 is the last one walked to. While pathContinues
// is set it is merely the end of one part, not the goal.
bool WalkingCharacter::LastSegment() const { return waypointIndex == 0 && !pathContinues; }

bool WalkingCharacter::StopsShort() const {
  // The scene is checked here because GoalPoint uses it unchecked; code that needs the goal's
  // distance asks StopsShort first.
  if (!(followsPlayer || walkTarget) || !TheCurrentScene) return false;
  float goal[3];
  GoalPoint(goal);
  return !TheCurrentScene->camera.IsCellRestrictedAt(goal[0], goal[2]);
}

void WalkingCharacter::GoalPoint(float* point) const {
  point[1] = 0;
  TheCurrentScene->camera.CellToWorld(pathGoal[0], pathGoal[1], &point[0], &point[2]);
}

float WalkingCharacter::GoalDistance() const {
  float goal[3];
  GoalPoint(goal);
  return Distance(position, goal);
}

// Sets up the walk to waypoints[waypointIndex], which must be a valid index. The old state decides
// between walking and running. Returns 0, with the state unchanged, when the segment is too short
// to walk; the callers then end or refuse the walk.
int WalkingCharacter::StartSegment(int turnInPlace) {
  const float* point = waypoints[waypointIndex];
  remainingDistance = Distance(position, point);
  if (!std::isfinite(remainingDistance) || remainingDistance < kShortestSegment) return 0;
  if (StopsShort()) {
    // The character stops 125 short of its goal, however the path comes near it.
    if (LastSegment()) {
      // With the goal 300 away, 175 is walked. With it 130 away, 5 would be left, which is below
      // the shortest segment of 10, so the segment is refused.
      remainingDistance -= kStopShort;
      if (remainingDistance < kShortestSegment) return 0;
    } else if (GoalDistance() < kStopShort + kShortestSegment) {
      return 0;
    }
  }
  const float heading = HeadingToward(point);
  targetHeading = heading * kRadians;
  const bool running = IsRunning(state);
  // PlanTurn stands first so that it runs in both cases. Between waypoints turnInPlace is 0: the
  // character keeps walking and SteerTo brings the heading round.
  if (PlanTurn(heading) && turnInPlace) {
    state = running ? kTurnThenRun : kTurnThenWalk;
    PlayLooping("rotate");
  } else {
    state = running ? kRunning : kWalking;
    PlayLooping(running ? "run" : "walk");
  }
  return 1;
}

// Moves on to the next waypoint, or to the next part of a long path. The state is kept, so a run
// stays a run. After an entry walk, with index -1 and no further part, this goes straight to
// EndWalk.
void WalkingCharacter::NextWaypoint() {
  if (waypointIndex > 0) {
    --waypointIndex;
    if (StartSegment(0)) return;
  } else if (pathContinues && TheCurrentScene) {
    // The next part of a long path, planned from here; the walk goes on without stopping.
    std::uint16_t x = kOffGrid, y = kOffGrid;
    TheCurrentScene->camera.WorldToCell(position[0], position[2], &x, &y);
    if (PlanPath(x, y, pathGoal[0], pathGoal[1], pathScripted) && StartSegment(0)) return;
  }
  EndWalk();
}

// Differs from Stop in sending the "walk" notice, so it serves walks that ran their course and not
// those broken off.
void WalkingCharacter::EndWalk() {
  state = kWalkIdle;
  pathContinues = 0;
  PlayLooping("idle1");
  ReportDone("walk");
}

int WalkingCharacter::PlanPath(std::uint16_t startX, std::uint16_t startY, std::int16_t goalX, std::int16_t goalY,
                               std::uint32_t scripted) {
  if (!ThePathPlanner || !TheCurrentScene) return 0;
  // The copy is renewed before anything is marked, so marks and freed cells from an earlier search
  // do not carry over.
  ThePathPlanner->CopyWalkGrid();
  if (!chasesPlayer) TheCurrentScene->MarkCharactersOnGrid(this, walkTarget);
  // Done after the characters are marked, so that a mark on the goal cell does not undo it. A
  // follower's walk leaves the goal cell as it is, even when scripted.
  if ((scripted && !followsPlayer) || chasesPlayer) ThePathPlanner->SetCell(goalX, goalY, kCellFree);
  PathPoint points[kPathPointRoom];
  const std::int32_t n = ThePathPlanner->FindPath(startX, startY, goalX, goalY, 0, points, scripted);
  // Nothing of the walk has been written yet, so a failed search leaves the current waypoints
  // usable.
  if (n <= 0) return 0;
  // The planner may answer up to 127 points, goal first, while the waypoints hold 32: a longer
  // path is walked in parts, the 32 points nearest the start first, then planned again from the
  // last of them.
  const int first = n > kWaypointRoom ? n - kWaypointRoom : 0;
  const int count = n - first;
  for (int k = 0; k < count; ++k) {
    const PathPoint& p = points[first + k];
    TheCurrentScene->camera.CellToWorld(static_cast<short>(p.x), static_cast<short>(p.y), &waypoints[k][0],
                                        &waypoints[k][2]);
    waypoints[k][1] = 0;
  }
  waypointIndex = static_cast<std::int16_t>(count - 1);
  pathContinues = first > 0 ? 1 : 0;
  pathGoal[0] = goalX;
  pathGoal[1] = goalY;
  pathScripted = scripted;
  return 1;
}

bool WalkingCharacter::HasModel() const {
  const ModelResource* model = Model();
  return model && model->instanceCount > 0;
}

// A character whose model could not be read stands where its record put it.
int WalkingCharacter::WalkTo(std::int16_t cellX, std::int16_t cellY, std::uint32_t scripted, SceneObject* target) {
  if (!TheCurrentScene || !HasModel() || !MovesByItself()) return 0;
  std::uint16_t startX = kOffGrid, startY = kOffGrid;
  TheCurrentScene->camera.WorldToCell(position[0], position[2], &startX, &startY);
  if (cellX == -1) cellX = static_cast<std::int16_t>(startX);
  if (cellY == -1) cellY = static_cast<std::int16_t>(startY);
  // Set before planning, because PlanPath and StopsShort both read it.
  walkTarget = target;
  // The same goal asked for again during a walk makes it a run without a new search. The state
  // must be tested too, since lastGoal outlives the walk. For a chaser SwitchToRun does nothing,
  // so its walk simply goes on.
  if (state != kWalkIdle && cellX == lastGoal[0] && cellY == lastGoal[1]) {
    SwitchToRun();
    return 1;
  }
  if (cellX == static_cast<std::int16_t>(startX) && cellY == static_cast<std::int16_t>(startY)) return 0;
  if (!PlanPath(startX, startY, cellX, cellY, scripted)) return 0;
  // StartSegment reads the pace from the state; idle makes the new walk start at a walk even when
  // it replaces a run.
  state = kWalkIdle;
  if (!StartSegment(1)) {
    // The old waypoints are already overwritten here, so the earlier walk cannot go on and the
    // character stands idle. No notice is sent; the caller learns of it from the 0.
    pathContinues = 0;
    PlayLooping("idle1");
    return 0;
  }
  // Followers react to scripted walks of the default player; a walk he makes otherwise clears the
  // flag, and FollowPlayer halts them.
  leadsFollowers = isDefaultPlayer && scripted ? 1 : 0;
  lastGoal[0] = cellX;
  lastGoal[1] = cellY;
  // Brings the rates back from the doubled ones a run may have left.
  moveRate = MoveSpeed();
  turnRate = 1000;
  stepAccumulator = 0;
  return 1;
}

// Passing the object as the target makes the walk stop 125 short of its cell, unless that cell is
// restricted.
int WalkingCharacter::WalkToObject(const char* name) {
  SceneObject* object = TheCurrentScene ? TheCurrentScene->FindModel(name, 1) : nullptr;
  if (!object) return 0;
  std::uint16_t x = kOffGrid, y = kOffGrid;
  TheCurrentScene->camera.WorldToCell(object->position[0], object->position[2], &x, &y);
  // Off the grid there is no cell to walk to (WalkTo would read it as the walker's own).
  if (x == kOffGrid || y == kOffGrid) return 0;
  return WalkTo(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, object);
}

void WalkingCharacter::SwitchToRun() {
  // A chaser keeps its walking pace, although ChasePlayer asks for the same goal repeatedly.
  if (chasesPlayer) return;
  if (state != kTurnThenWalk && state != kWalking) return;
  const bool walking = state == kWalking;
  state = walking ? kRunning : kTurnThenRun;
  moveRate = 2 * MoveSpeed();
  turnRate = 2000;
  // During a turn the animation stays "rotate"; FinishTurn starts "run" afterwards. An animation
  // other than "walk" is left playing.
  if (walking && ::strcasecmp(GetCurrentAnimation(), "walk") == 0) PlayAnimation("run", 0, 0);
}

// The waypoints and lastGoal stay as they were; the idle state is what keeps them from being used.
void WalkingCharacter::Stop() {
  state = kWalkIdle;
  remainingDistance = 0;
  targetHeading = 0;
  pathContinues = 0;
  PlayLooping("idle1");
}

int WalkingCharacter::TurnTo(float degrees) {
  if (!MovesByItself()) return 0;
  // Brings the angle into 0..360: 725 becomes 5, and -90 becomes 270. NaN passes both comparisons
  // and is refused by PlanTurn.
  if (degrees < 0 || degrees > 360) degrees = Wrapped(std::fmod(degrees, 360.0f));
  if (!PlanTurn(degrees)) return 0;
  turnRate = 1000;
  stepAccumulator = 0;
  remainingDistance = 0;
  // A plain turn shares the state of a turn before a walk; the zero distance tells FinishTurn them
  // apart.
  state = kTurnThenWalk;
  targetHeading = degrees * kRadians;
  PlayLooping("rotate");
  return 1;
}

int WalkingCharacter::TurnToward(const char* name) {
  if (::strcasecmp(name, "home") == 0) return TurnTo(homeRotation[1] * kDegrees);
  if (!TheCurrentScene) return 0;
  float point[3];
  if (::strcasecmp(name, "camera") == 0) {
    const float* camera = TheCurrentScene->camera.camera.Position;
    // The camera's z raised in steps of 500 until it stands at least 500 beyond the character.
    double z = camera[2];
    const double least = static_cast<double>(position[2]) + 500;
    // With the character at z 1000 and the camera at 300, 1200 is missing; that rounds up to three
    // steps, which puts the point at 1800.
    if (z < least) z += std::ceil((least - z) / 500) * 500;
    point[0] = camera[0];
    point[1] = position[1];
    point[2] = static_cast<float>(z);
  } else {
    SceneObject* object = TheCurrentScene->FindModel(name, 1);
    if (!object) return 0;
    std::memcpy(point, object->position, sizeof point);
  }
  return TurnTo(HeadingToward(point));
}

// Both tests must pass: the cell is free, and it is not restricted.
int WalkingCharacter::IsOnWalkableCell() {
  if (!TheCurrentScene) return 0;
  const SceneCamera& camera = TheCurrentScene->camera;
  std::uint16_t x = kOffGrid, y = kOffGrid;
  camera.WorldToCell(position[0], position[2], &x, &y);
  return camera.IsCellFree(static_cast<short>(x), static_cast<short>(y)) &&
                 !camera.IsCellRestrictedAt(position[0], position[2])
             ? 1
             : 0;
}

// Runs every frame. An idle follower sets out for the player's own goal, not for his position, so
// both walk toward the same cell.
void WalkingCharacter::FollowPlayer() {
  WalkingCharacter* player = CurrentPlayer();
  if (!player) return;
  if (player->state != kWalkIdle && player->leadsFollowers) {
    if (state == kWalkIdle) {
      if (Distance(position, player->position) <= kFollowRange) return;
      float goal[3] = {0, 0, 0};
      TheCurrentScene->camera.CellToWorld(player->lastGoal[0], player->lastGoal[1], &goal[0], &goal[2]);
      // A follower nearer to the goal than the player stays put, and so does one within 200 of
      // him.
      if (Distance(position, goal) > Distance(player->position, goal))
        WalkTo(player->lastGoal[0], player->lastGoal[1], 1, nullptr);
    } else if (lastGoal[0] != player->lastGoal[0] || lastGoal[1] != player->lastGoal[1]) {
      Stop();  // plans again next frame
    } else if (IsRunning(player->state) && !IsRunning(state)) {
      SwitchToRun();
    }
  } else if ((state == kWalking || state == kRunning) && !player->leadsFollowers && waypointIndex != -1) {
    Stop();  // the player walks on his own
  }
}

// Within 20 of the player no new walk is planned. If he is still in the same cell, WalkTo lets the
// present walk go on; otherwise it plans from where the chaser now stands.
void WalkingCharacter::ChasePlayer() {
  SceneObject* player = TheCurrentScene ? TheCurrentScene->GetPlayer() : nullptr;
  if (!player || Distance(position, player->position) <= kChaseReach) return;
  std::uint16_t x = kOffGrid, y = kOffGrid;
  TheCurrentScene->camera.WorldToCell(player->position[0], player->position[2], &x, &y);
  if (x == kOffGrid || y == kOffGrid) return;
  WalkTo(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, nullptr);
}
