// Walking character records, scene entry, clothes and idle scripts.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "characters/walking_character.h"
#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "script/condition.h"
#include "script/event_queue.h"
#include "state/game_state.h"

namespace {

// At the default rate of 1000 the walk in of 100 takes about two thirds of a second.
constexpr float kEntryWalk = 100;
constexpr float kFollowerEntryWalk = 50;

}  // namespace

// The name field of a state holds 64 bytes.
void WearingStateName(char (&out)[64], const char* objectName) {
  // "wearing " takes 8 characters and the end mark 1, which leaves 55 for the name: 56 bytes with
  // its own end mark.
  char part[56];
  CopyText(part, objectName);
  std::snprintf(out, sizeof out, "wearing %s", part);
}

// The constructor and destructor stand here, where event_queue.h is included, because a unique_ptr
// needs the complete EventQueue to delete it and the header just declares the class.
WalkingCharacter::WalkingCharacter() = default;

WalkingCharacter::~WalkingCharacter() {
  entryPoints.clear();
  ClearIdleScripts();
  idleQueue.reset();
}

// The order of adding matters: the first script whose condition holds is the one that plays.
void WalkingCharacter::AddIdleScript(const char* condition, const char* script) {
  IdleScript& idle = idleScripts.emplace_back();
  CopyText(idle.condition, condition);
  CopyText(idle.script, script);
}

void WalkingCharacter::ClearIdleScripts() { idleScripts.clear(); }

// Position is written before rotation, the reverse of their order in EntryPoint. Load reads them
// the same way, so both must change together.
void WalkingCharacter::Save(std::FILE* file) {
  AnimatedModel::Save(file);
  ChunkWriter chunk(file, kChunkWalk);
  for (const EntryPoint& entry : entryPoints) {
    WriteI16(file, entry.id);
    for (float value : entry.position) WriteF32(file, value);
    for (float value : entry.rotation) WriteF32(file, value);
    // Called once per entry, not per value, since Load uses the count in the chunk as the number
    // of entries.
    chunk.Field();
  }
  chunk.Finish();
}

void WalkingCharacter::Load(std::FILE* file) {
  AnimatedModel::Load(file);
  // Taken before the entries are read, so home is the place in the record and not the entry point.
  std::memcpy(homePosition, position, sizeof homePosition);
  std::memcpy(homeRotation, rotation, sizeof homeRotation);
  const long start = std::ftell(file);
  std::uint32_t tag = 0;
  std::uint16_t count = 0;
  if (!ReadU32(file, &tag) || tag != kChunkWalk) {
    // A record without this chunk is accepted: going back leaves the tag for whatever reads next.
    std::fseek(file, start, SEEK_SET);
    return;
  }
  if (!ReadU16(file, &count)) return;
  for (std::uint16_t i = 0; i < count; ++i) {
    EntryPoint entry;
    // After one failed read the rest are skipped, and the half-read entry is dropped. Entries read
    // before it are kept.
    bool whole = ReadI16(file, &entry.id);
    for (float& value : entry.position) whole = whole && ReadF32(file, &value);
    for (float& value : entry.rotation) whole = whole && ReadF32(file, &value);
    if (!whole) return;
    entryPoints.push_back(entry);
    // The entry the scene is being read for places the character at once.
    if (TheSceneBeingLoaded && entry.id == TheSceneBeingLoaded->entryIndex) {
      std::memcpy(position, entry.position, sizeof position);
      std::memcpy(rotation, entry.rotation, sizeof rotation);
    }
  }
}

void WalkingCharacter::PlaceAtEntry(std::int16_t entryId) {
  if (entryId == -1) return;
  const EntryPoint* chosen = nullptr;
  for (const EntryPoint& entry : entryPoints) {
    if (entry.id == entryId) {
      chosen = &entry;
      break;
    }
  }
  // An unknown id falls back to the first entry point. A character without entry points stays
  // where it is.
  if (!chosen && !entryPoints.empty() && TheCurrentScene && TheCurrentScene->entryIndex != -1)
    chosen = &entryPoints.front();
  if (!chosen) return;
  std::memcpy(position, chosen->position, sizeof position);
  std::memcpy(rotation, chosen->rotation, sizeof rotation);
}

// The modes are cleared both on entering and on leaving. On entering the order counts: the entry
// point first, then home, then any position the game state holds.
void WalkingCharacter::SetActive(int on) {
  AnimatedModel::SetActive(on);
  chasesPlayer = 0;
  chaseTimer = 0;
  mouseSteering = 0;
  inTriggerRect = 0;
  flying = 0;
  flightTime = 0;
  flightState = 0;
  if (!on) return;

  Scene* scene = TheCurrentScene;
  PlaceAtEntry(scene ? scene->entryIndex : -1);
  AnchorRect();
  // Copied before the saved position is applied, so TurnToward("home") faces the way of the entry
  // point and not a direction saved later.
  std::memcpy(homeRotation, rotation, sizeof homeRotation);
  if (typeTag == kTagNpc && scene && TheGameState) {
    char sceneName[64], objectName[64];
    FileNamePart(sceneName, scene->name);
    FileNamePart(objectName, name);
    TheGameState->GetPosition(sceneName, objectName, position, rotation);
  }
  DressForEntry();
  ApplyWearDirectives(0);

  // Cleared so that the end of the walk in goes to EndWalk; a leftover flag would make
  // NextWaypoint plan toward an old goal.
  pathContinues = 0;
  if (scene && scene->entered && (isDefaultPlayer || followsPlayer) && HasModel()) {
    // In through the way the scene was entered: straight ahead, without waypoints.
    PlayLooping("walk");
    // A follower walks in half as far as the player.
    remainingDistance = followsPlayer ? kFollowerEntryWalk : kEntryWalk;
    state = kWalking;
    turnRate = 1000;
    stepAccumulator = 0;
    leadsFollowers = 0;
  } else {
    state = kWalkIdle;
    PlayLooping("idle1");
  }
  moveRate = MoveSpeed();
  // No waypoints, so WalkStep does not steer and the walk ends when its distance is used up.
  waypointIndex = -1;
  StartIdleQueue();
  AdvancePose(0.25f);
}

void WalkingCharacter::Wear(const char* part) {
  if (!HasAttachment(part)) Attach(part, kAttachClothing);
}

// What the game state says the character wears, else what the chapter gives it.
void WalkingCharacter::DressForEntry() {
  char key[64];
  WearingStateName(key, name);
  char part[256] = "";
  // A remembered garment takes the place of the chapter's default, so the two are not put on
  // together.
  if (TheGameState && TheGameState->GetState(key, part)) {
    Wear(part);
  } else if (TheCurrentChapter >= 2) {
    if (ContainsNoCase(name, "dk"))
      Wear("clothes");
    else if (ContainsNoCase(name, "gorvin"))
      Wear("gorpants");
  }
  // Stands apart from the choice above: in these chapters it applies whatever the game state says.
  if (TheCurrentChapter == 5 || TheCurrentChapter == 6) {
    if (ContainsNoCase(name, "dk")) Wear("dkmustache");
    if (ContainsNoCase(name, "gorvin")) Wear("gormustache");
  }
}

// Each pair holds a condition and a directive such as "wear hat", split into verb and part. Other
// verbs are ignored, and a part already attached is skipped. SetActive passes 0, which keeps what
// DressForEntry has just put on.
void WalkingCharacter::ApplyWearDirectives(int detachAllFirst) {
  if (detachAllFirst) Detach(nullptr);
  for (const auto& pair : stringPairs) {
    if (!EvalCondition(pair->first)) continue;
    char verb[256], part[256];
    SplitWords(pair->second, " ", verb, part);
    if (HasAttachment(part)) continue;
    if (::strcasecmp(verb, "wear") == 0)
      Attach(part, kAttachClothing);
    else if (::strcasecmp(verb, "attach") == 0)
      Attach(part, kAttachHeldItem);
  }
}

void WalkingCharacter::DeleteIdleQueue() {
  if (!idleQueue) return;
  // A queue that replaced itself (a "scene" event of its own script) goes once its update is over.
  if (updatingIdleQueue_)
    retiredQueue_ = std::move(idleQueue);
  else
    idleQueue.reset();
}

// Builds a new queue for the first script whose condition holds. When none does, the character is
// left without a queue, and StartIdleScript then does nothing.
void WalkingCharacter::StartIdleQueue() {
  DeleteIdleQueue();
  for (const IdleScript& idle : idleScripts) {
    if (!EvalCondition(idle.condition)) continue;
    idleQueue = std::make_unique<EventQueue>();
    idleQueue->QueueEvents(idle.script, nullptr, 0);
    idleQueue->actor = this;
    return;
  }
}

// Chooses again by the present conditions, but adds the events to the existing queue instead of
// replacing it.
void WalkingCharacter::StartIdleScript() {
  if (!idleQueue) return;
  for (const IdleScript& idle : idleScripts) {
    if (!EvalCondition(idle.condition)) continue;
    idleQueue->QueueEvents(idle.script, nullptr, 0);
    idleQueue->actor = this;
    return;
  }
}

// The interrupted event starts again from its beginning once the script resumes.
void WalkingCharacter::PauseIdleScript() {
  // A second pause returns here and so does not stop a walk begun since the first.
  if (!idleQueue || idleScriptPaused) return;
  idleScriptPaused = 1;
  idleQueue->busy = 0;
  Stop();
}

// Clearing the flag is enough, as Update tests it before running the queue.
void WalkingCharacter::ResumeIdleScript() { idleScriptPaused = 0; }

// Leaves chasesPlayer as it is; SetActive is where that is cleared.
void WalkingCharacter::ClearModes() {
  Detach(nullptr);
  flying = 0;
  mouseSteering = 0;
}
