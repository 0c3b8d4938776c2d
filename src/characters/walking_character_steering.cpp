// Mini-game steering of walking characters: running toward the mouse and sliding along walls in
// the maze and the chase, with their items, trigger hotspots and capture, and the flight past
// jellyfish.
#include <cmath>
#include <cstring>

#include "app/window.h"
#include "characters/walking_character.h"
#include "host/granny/camera.h"
#include "host/win32/window.h"
#include "objects2d/particle_system.h"
#include "platform/random.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"

// Drives a character in the mini-games, on the ground and in the air. On the ground UpdateSteering
// asks SteerToMouse for a step: it projects the mouse onto the ground, lets CheckChaserTriggers
// handle items, hotspots and capture, turns the character, and leaves the move to SlideStep, which
// tests the grid cell and shifts the fog. UpdateFlight is a separate path that steps a timed
// flight through flightTime and flightState. Both hand story events to the main event queue as
// text, and MagicTimer holds the seconds left of the pickup effect.
float MagicTimer = 0;

namespace {

constexpr float kRadians = 0.01745329238474369f;  // pi / 180
constexpr float kSteerRate = 2000;  // accumulator units a second: 300 world units
constexpr float kSteerTurnRate = 5000;
constexpr float kStandWithin = 25;
constexpr float kSlideDegrees = 15;
constexpr float kSlideLimitDegrees = 135;
constexpr float kItemReach = 50;
constexpr float kCaptureReach = 65;
constexpr int kItems = 10;
constexpr int kJellyfish = 5;
constexpr float kFogOffset = 768;
// A marker kept in flightTime rather than a time reached. UpdateFlight assigns this exact value
// and tests it with ==, which works because 100 is exact in a float.
constexpr float kLeavingFlightTime = 100;
constexpr float kLeaveAfter = 69;
constexpr float kLastSpawn = 64;
constexpr float kClimbRate = 50;
constexpr float kCeiling = 75;
constexpr float kFallRate = 50;
constexpr float kHitFallRate = 100;
// Lies lower than kDownBelow, so a fall can pass -100 and set off the events there before it stops
// near -125.
constexpr float kFallsWhileAbove = -125;
constexpr float kDownBelow = -100;
constexpr float kJellyfishLeaveX = 325;

float Distance(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A window point of a world point: x, and the row counted up from the bottom.
void WindowPoint(const float* world, float* sx, float* sy) {
  // Without a scene the point stays at 0, 0.
  float window[3] = {0, 0, 0};
  if (TheCurrentScene) GrannyWorldSpaceToWindowSpace(&TheCurrentScene->camera.camera, 800, 600, world, window);
  *sx = window[0];
  *sy = window[1];
}

// Toward zero; a point far off the window gives 0 rather than an undefined conversion.
LONG Truncate(float value) {
  // The negated test also sends NaN to 0. 2147483520 is the largest float below 2^31, so what
  // passes fits a LONG.
  if (!(value > -2147483520.0f && value < 2147483520.0f)) return 0;
  return static_cast<LONG>(value);
}

SceneObject* Find(const char* name, std::int16_t nth = 1, TypeTag tag = 0) {
  return TheCurrentScene ? TheCurrentScene->FindObject(name, nth, tag) : nullptr;
}

// Null for a missing object or one of another type, which lets Emit be called with the unchecked
// result of Find.
ParticleSystem* Particles(SceneObject* object) {
  return object && object->typeTag == kTagParticles ? dynamic_cast<ParticleSystem*>(object) : nullptr;
}

void Emit(SceneObject* object, bool on) {
  if (ParticleSystem* particles = Particles(object)) particles->emissionStopped = on ? 0 : 1;
}

void Queue(const char* events, SceneObject* owner = nullptr) {
  if (TheEventQueue) TheEventQueue->QueueEvents(events, owner, 0);
}

void PlaySound(const char* file) {
  if (TheSoundSystem) TheSoundSystem->Play(file, 0, -1, nullptr);
}

// "talka b" or "talka c" by the lowest bit of the next random value.
void Exclaim() { Queue(Random() & 1 ? "talka b" : "talka c"); }

// A busy event queue or a hidden overlay rules capture out. A message still on screen does not,
// even when CanInteract says no; CheckChaserTriggers removes that message before it queues the
// capture.
bool MayBeCaught() {
  if (TheEventQueue && TheEventQueue->busy) return false;
  if (!TheInterface) return true;
  if (TheInterface->overlayHidden) return false;
  const bool messageShowing = TheInterface->message != kMessageNone && TheInterface->messageTimer > 0;
  return TheInterface->CanInteract() || messageShowing;
}

}  // namespace

void WalkingCharacter::ScreenPoint(float* sx, float* sy) const { WindowPoint(position, sx, sy); }

void WalkingCharacter::UpdateSteering(float dt) {
  if (SteerToMouse(dt)) {
    state = kRunning;
    PlayLooping("run");
  } else {
    state = kWalkIdle;
    // Standing drops the movement built up so far, so the next run starts from zero.
    stepAccumulator = 0;
    PlayLooping("idle1");
  }
}

// Gives 1 while the character runs and 0 when it stands, which is what UpdateSteering picks the
// animation by.
int WalkingCharacter::SteerToMouse(float dt) {
  if (!TheCurrentScene) return 0;
  float point[3] = {0, 0, 0};
  TheCurrentScene->camera.ScreenToGround(static_cast<short>(Truncate(MouseX)), static_cast<short>(Truncate(MouseY)),
                                         &point[0], &point[1], &point[2]);
  // Comes before the distance test, so items, hotspots and capture work for a standing character
  // too.
  CheckChaserTriggers(dt);
  remainingDistance = Distance(position, point);
  // At exactly 25 units the character still runs. Written negated, the test also makes it stand
  // when the distance is NaN.
  if (!(remainingDistance >= kStandWithin)) {
    remainingDistance = 0;
    targetHeading = 0;
    return 0;
  }
  const float heading = HeadingToward(point);
  // The heading is in degrees, as PlanTurn gets it, while targetHeading is kept in radians.
  targetHeading = heading * kRadians;
  if (PlanTurn(heading)) {
    // Turning takes nothing from the running.
    turnRate = kSteerTurnRate;
    const float accumulated = stepAccumulator;
    TurnStep(dt);
    stepAccumulator = accumulated;
  }
  return SlideStep(dt) ? 0 : 1;
}

// Steps ahead first and tests the cell afterwards; a step onto a blocked cell is taken back and
// retried at growing angles. If no angle works, the character stays where it was.
int WalkingCharacter::SlideStep(float dt) {
  const float step = StepForward(dt, kSteerRate);
  auto onFreeCell = [this] {
    if (!TheCurrentScene) return true;
    std::uint16_t x = kOffGrid, z = kOffGrid;
    TheCurrentScene->camera.WorldToCell(position[0], position[2], &x, &z);
    return TheCurrentScene->camera.IsCellFree(static_cast<short>(x), static_cast<short>(z)) != 0;
  };
  if (onFreeCell()) {
    // Open ground ahead forgets the wall side, so the next wall is tried on both sides.
    slideSide = -1;
  } else {
    // Must come before rotation[1] changes, since the step is undone along the heading it was made
    // with.
    MoveForward(-step);
    const float yaw = rotation[1];
    // The sideways step along the wall, the side that worked last tried first.
    auto slideAt = [&](float degrees, std::int16_t side) {
      rotation[1] = yaw + degrees * kRadians;
      MoveForward(step);
      if (onFreeCell()) {
        slideSide = side;
        return true;
      }
      MoveForward(-step);
      return false;
    };
    // With slideSide at -1 the angles tried are +15, -15, +30, -30 and so on to -135, 18 at most.
    // With slideSide at 0 or 1 that one side is tried, 9 angles at most, which keeps the character
    // from swinging back and forth along a wall.
    for (float a = kSlideDegrees; a <= kSlideLimitDegrees; a += kSlideDegrees) {
      if ((slideSide == 0 || slideSide == -1) && slideAt(a, 0)) break;
      if ((slideSide == 1 || slideSide == -1) && slideAt(-a, 1)) break;
    }
    // The slide moves the character sideways but leaves it facing its target.
    rotation[1] = yaw;
  }
  UpdateFog();
  return remainingDistance <= 0 ? 1 : 0;
}

void WalkingCharacter::UpdateFog() {
  SceneObject* fog = Find("fog");
  if (!fog) return;
  float sx, sy;
  ScreenPoint(&sx, &sy);
  fog->position[0] = sx - kFogOffset;
  // The fog is placed in window pixels with rows counted down from the top, hence 599 - sy. A
  // character at sx 400, sy 299 puts it at -368, -468.
  fog->position[1] = (599 - sy) - kFogOffset;
}

void WalkingCharacter::CheckChaserTriggers(float dt) {
  SceneObject* magic = Find("magic", 1, kTagParticles);
  // Runs before the loadPending return, so a burst already showing still ends on time.
  if (MagicTimer > 0) {
    MagicTimer -= dt;
    if (MagicTimer <= 0) {
      MagicTimer = 0;
      Emit(magic, false);
    }
  }
  // Until a loaded game is applied, a pickup or trigger would act on the frozen store and a
  // trigger would clear the events that apply the game.
  if (TheGameState && TheGameState->loadPending) return;

  for (std::int16_t i = 1; i <= kItems; ++i) {
    SceneObject* item = Find("patty", i);
    // Hidden items are skipped, so one that was picked up does not count again while the character
    // stands on it.
    if (!item || !item->IsVisible() || Distance(item->position, position) > kItemReach) continue;
    PlaySound("sounds\\patty.wav");
    item->Hide();
    Queue(item->defaultEvents, item);
    Queue("chaser pickup", item);
    if (magic) {
      // The effect is moved to the item before it is shown and starts emitting.
      std::memcpy(magic->position, item->position, sizeof magic->position);
      magic->Show();
      Emit(magic, true);
    }
    MagicTimer = 1.0f;
    break;  // one item a step
  }

  float sx, sy;
  ScreenPoint(&sx, &sy);
  const auto x = static_cast<std::int16_t>(Truncate(sx));
  const auto y = static_cast<std::int16_t>(Truncate(599 - sy));
  // Hotspots are tested in window pixels against the character's projected point, not by distance
  // in the world.
  for (std::int16_t i = 1; i <= kSteeringTriggers; ++i) {
    SceneObject* hotspot = Find("", i, kTagHotspot);
    if (!hotspot || !hotspot->ContainsPoint(x, y)) continue;
    inTriggerRect = 1;  // rules with "inrect" hold while its events are chosen
    char events[256] = "";
    hotspot->GetEvents(events, 0);
    // The events are fetched before the queue is cleared, so a hotspot with nothing to run leaves
    // the current events alone. Where two hotspots overlap, the later one clears what the earlier
    // one queued.
    if (events[0] && TheEventQueue) {
      TheEventQueue->ClearEvents();
      Queue(events, hotspot);
    }
    inTriggerRect = 0;
  }

  if (!MayBeCaught()) return;
  SceneObject* robot = Find("robotdk");
  if (!robot || Distance(robot->position, position) > kCaptureReach) return;
  if (TheInterface) {
    TheInterface->message = kMessageNone;
    TheInterface->messageTimer = 0;
  }
  if (TheEventQueue) TheEventQueue->ClearEvents();
  Queue("chaser capture");
}

void WalkingCharacter::PutCursorOnCharacter() {
  float sx, sy;
  ScreenPoint(&sx, &sy);
  // Moves the game's own mouse position along with the system cursor, so the next SteerToMouse
  // aims at about the spot where the character already is.
  MouseX = sx;
  MouseY = 599 - sy;
  SetCursorPos(Truncate(MouseX), Truncate(MouseY));
}

// flightState is 0 in flight, 1 after a hit or a fall too low, and 2 once "chopper die" is queued.
// A dialogue pauses the flight in state 0, but not a fall or the departure.
void WalkingCharacter::UpdateFlight(float dt) {
  const bool leaving = flightTime == kLeavingFlightTime;
  if (TheInterface && TheInterface->AnyDialogueBusy() && flightState == 0 && !leaving) return;
  if (TheGameState && TheGameState->loadPending) return;
  SceneObject* smoke = Find("smoke");
  WalkingCharacter* jellyfish[kJellyfish] = {};
  for (int i = 0; i < kJellyfish; ++i)
    jellyfish[i] = TheCurrentScene ? AsWalkingCharacter(TheCurrentScene->FindModel("jellyfish", static_cast<std::uint16_t>(i + 1))) : nullptr;
  // Moves the visible jellyfish by one shared distance or by their own moveRate, and hides those
  // beyond x 325.
  auto moveJellyfish = [&](float distance, bool bySpeed) {
    for (WalkingCharacter* fish : jellyfish) {
      if (!fish || !fish->visible) continue;
      fish->position[0] += bySpeed ? dt * fish->moveRate : distance;
      if (fish->position[0] > kJellyfishLeaveX) fish->visible = 0;
    }
  };

  if (leaving) {
    position[0] -= 35 * dt;
    if (smoke) smoke->position[0] = position[0] + 10;
    moveJellyfish(200 * dt, false);
    return;
  }

  flightTime += dt;
  const float whole = std::trunc(flightTime);
  const auto reached = static_cast<std::int16_t>(TheGameState ? TheGameState->GetTag("chopperstatus") : kAbsentTag);
  // The tag holds the last whole second handled, so this block runs once a second: going from 3.98
  // to 4.01 stores 4, and at 4.03 the test fails.
  if (whole > reached) {
    // A restored time far beyond the flight's 69 seconds is kept to what a tag holds.
    const float stored = whole < 65535 ? whole : 65535;
    if (TheGameState) TheGameState->SetTag("chopperstatus", static_cast<std::uint16_t>(stored));
    if (flightTime > kLeaveAfter) {
      if (TheEventQueue) TheEventQueue->ClearEvents();
      Queue("chopper leave");
      flightTime = kLeavingFlightTime;
      PlayLooping("fly");
      Emit(smoke, true);
      return;
    }
    // Spawns fall on even seconds. The unrounded time is compared, so a tick at 64.01 is already
    // too late and 62 is normally the last.
    if (flightTime <= kLastSpawn && std::fmod(whole, 2.0f) == 0) Queue("chopper spawn");
  }

  // The bar moves 10 pixels a second: x is 740 at 1 second and 60 at 69.
  if (SceneObject* bar = Find("bar")) bar->position[0] = 740 - (flightTime - 1) * 10;
  if (smoke) smoke->position[1] = position[1] + 5;

  if ((GetKeyState(VK_LBUTTON) & 0x8000) && flightState == 0) {
    position[1] = std::fmin(position[1] + kClimbRate * dt, kCeiling);
    Emit(smoke, true);
    PlayLooping("fly");
  } else {
    if (position[1] >= kFallsWhileAbove) position[1] -= dt * (flightState == 0 ? kFallRate : kHitFallRate);
    // A fall without a hit passes through both tests in one update, so the exclamation and
    // "chopper die" are queued together, in that order. After a hit the exclamation came earlier
    // and only the second test applies.
    if (flightState == 0 && position[1] < kDownBelow) {
      flightState = 1;
      Exclaim();
    }
    if (flightState == 1 && position[1] < kDownBelow) {
      flightState = 2;
      Queue("chopper die");
    }
    Emit(smoke, false);
    // Left out after a hit, where it would replace the "hurt" animation.
    if (flightState == 0) PlayLooping("fall");
  }

  moveJellyfish(0, true);

  if (flightState != 0) return;
  float sx, sy;
  ScreenPoint(&sx, &sy);
  // With the machine at column 400 and row 300 from the top, its box is 375 to 420 by 240 to 300.
  // A jellyfish then hits from columns 336 to 449 and rows 226 to 354, as boxes that merely touch
  // do not intersect.
  const RECT machine = {Truncate(sx - 25), Truncate((599 - sy) - 60), Truncate(sx + 20), Truncate(599 - sy)};
  for (WalkingCharacter* fish : jellyfish) {
    if (!fish || !fish->visible) continue;
    float jx, jy;
    fish->ScreenPoint(&jx, &jy);
    const RECT box = {Truncate(jx - 30), Truncate((599 - jy) - 55), Truncate(jx + 40), Truncate((599 - jy) + 15)};
    RECT overlap;
    if (!IntersectRect(&overlap, &machine, &box)) continue;
    fish->PlayAnimation("attack", 1, 0);
    PlaySound("sounds\\zebulothcrash.wav");
    PlayAnimation("hurt", 0, 0);
    flightState = 1;
    Exclaim();
    return;  // falling, it is hit no more
  }
}
