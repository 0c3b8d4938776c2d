// An animated model that moves by itself: turning in place, walking and running along paths the
// planner finds on the scene's walk grid, following or chasing the player, taking its entry point,
// clothes and idle scripts as its scene is entered. The base of the player character and of the
// other characters. Movement runs in fixed steps taken from an accumulator, so speeds do not
// depend on the frame rate.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>

#include "models/animated_model.h"

class EventQueue;

constexpr ChunkTag kChunkWalk = MakeTag("WALK");

enum WalkState : std::int16_t {
  kWalkIdle = 0,
  kTurnThenWalk = 1,
  kTurnThenRun = 2,
  kWalking = 3,
  kRunning = 4,
};

struct EntryPoint {
  std::int16_t id = 0;
  float rotation[3] = {0, 0, 0};
  float position[3] = {0, 0, 0};
};

struct IdleScript {
  char condition[256] = "";
  char script[256] = "";
};

constexpr int kWaypointRoom = 32;

class WalkingCharacter : public AnimatedModel {
 public:
  WalkingCharacter();
  ~WalkingCharacter() override;

  void Update(float dt) override;
  void Save(std::FILE* file) override;
  void Load(std::FILE* file) override;
  void SetActive(int on) override;

  // A cell of -1 is the character's own on that axis. 1 when a walk started (or a walk to the same
  // goal became a run).
  int WalkTo(std::int16_t cellX, std::int16_t cellY, std::uint32_t scripted, SceneObject* target);
  int WalkToObject(const char* name);
  void SwitchToRun();
  // Idle in "idle1"; sends no notice.
  void Stop();
  // 1 when a turn started, 0 when already facing within 2 degrees.
  int TurnTo(float degrees);
  // "home", "camera" or a model name.
  int TurnToward(const char* name);
  int IsOnWalkableCell();

  // The movement steps, in whole degrees within 0..360.
  int PlanTurn(float targetDegrees);
  int TurnStep(float dt);
  void FinishTurn();
  int WalkStep(float dt);
  void SteerTo(float dt, int waypoint);
  int StartSegment(int turnInPlace);
  // A follower, or a walk to an object, stops 125 short of its goal (unless the goal's cell is
  // restricted): the centre of the goal cell of the walk under way, and how far it is.
  bool StopsShort() const;
  void GoalPoint(float* point) const;
  float GoalDistance() const;
  bool LastSegment() const;
  void NextWaypoint();
  void FollowPlayer();
  void ChasePlayer();
  // The heading in degrees (0..360) from the character toward a ground point.
  float HeadingToward(const float* point) const;

  // Mini-game steering: running toward the mouse (1 while moving), sliding along blocked cells
  // (1 when the point is reached), the items, triggers and capture of each steering step, the
  // maze's fog, the cursor put on the character, and the flight.
  void UpdateSteering(float dt);
  int SteerToMouse(float dt);
  int SlideStep(float dt);
  void CheckChaserTriggers(float dt);
  void UpdateFog();
  void PutCursorOnCharacter();
  void UpdateFlight(float dt);
  // The window point through the current scene's camera: x, and the row counted from the bottom.
  void ScreenPoint(float* sx, float* sy) const;

  // Scene entry, clothes and idle scripts.
  void AddIdleScript(const char* condition, const char* script);
  void ClearIdleScripts();
  void PlaceAtEntry(std::int16_t entryId);
  void StartIdleScript();
  void PauseIdleScript();
  void ResumeIdleScript();
  void ClearModes();
  void ApplyWearDirectives(int detachAllFirst);
  // Attaches the part as clothing unless it is worn already.
  void Wear(const char* part);

  std::list<EntryPoint> entryPoints;
  std::int16_t lastGoal[2] = {-1, -1};
  std::int16_t state = kWalkIdle;
  std::int16_t turnDirection = 1;
  float moveRate = 1000;
  float turnRate = 1000;
  float stepAccumulator = 0;
  float targetHeading = 0;  // radians
  float remainingDistance = 0;
  float waypoints[kWaypointRoom][3] = {};
  std::int16_t waypointIndex = -1;
  float homeRotation[3] = {0, 0, 0};
  float homePosition[3] = {0, 0, 0};
  std::int16_t slideSide = -1;
  std::uint32_t inTriggerRect = 0;
  std::uint32_t followsPlayer = 0;
  std::list<IdleScript> idleScripts;
  std::unique_ptr<EventQueue> idleQueue;
  std::uint32_t idleScriptPaused = 0;
  std::uint32_t leadsFollowers = 0;
  std::uint32_t chasesPlayer = 0;
  float chaseTimer = 0;
  std::uint32_t mouseSteering = 0;
  SceneObject* walkTarget = nullptr;  // not owned
  std::uint32_t flying = 0;
  float flightTime = 0;
  std::int16_t flightState = 0;

  // A path longer than the waypoints hold is walked in parts: the goal of the whole walk, and
  // whether the walk plans again from waypoint 0 toward it.
  std::int16_t pathGoal[2] = {-1, -1};
  std::uint32_t pathScripted = 0;
  std::uint32_t pathContinues = 0;

 private:
  // Copies and marks the planner's grid, searches and fills the waypoints; 0 leaves them as they were.
  int PlanPath(std::uint16_t startX, std::uint16_t startY, std::int16_t goalX, std::int16_t goalY,
               std::uint32_t scripted);
  void EndWalk();
  // Whether the model file was read: a character without one never walks.
  bool HasModel() const;
  // Whether its update walks and turns it: not while hidden (or in a scene not shown) or steered
  // by a mini-game. Only such a character takes a walk or a turn, whose notice would otherwise
  // never come.
  bool MovesByItself();
  // The move speed, or the default one when a damaged record gave none that moves.
  float MoveSpeed() const;
  // The yaw in degrees; a damaged one far out of range is brought within 0..360, none reads 0.
  float YawDegrees() const;
  // Takes the whole steps of 0.075 that the accumulator holds after dt at `rate`, while distance
  // remains, and moves forward by them; the distance moved.
  float StepForward(float dt, float rate);
  // Starts a looping animation unless it is playing already.
  void PlayLooping(const char* animation);
  void DressForEntry();
  void StartIdleQueue();
  void DeleteIdleQueue();

  bool updatingIdleQueue_ = false;
  std::unique_ptr<EventQueue> retiredQueue_;  // replaced while its own update ran
};

// Seconds the sparkle of a taken item still shows.
extern float MagicTimer;
// The hot spots a steered player sets off by running into them: the scene's first ones.
constexpr int kSteeringTriggers = 3;

// The object as a walking character when its class is one ('NPCX', 'PCXX'), else none.
WalkingCharacter* AsWalkingCharacter(SceneObject* object);
// The current scene's player and the character following or chasing him, or none.
WalkingCharacter* CurrentPlayer();
WalkingCharacter* CurrentFollower();
// Both stand where they are (clicks on objects, the pause menu, saving).
void StopPlayerAndFollower();
// The game-state string that remembers what a character wears ("wearing <name>").
void WearingStateName(char (&out)[64], const char* objectName);
