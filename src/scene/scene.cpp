/*
 * Reads one scene file chunk by chunk into a camera, rule lists and objects, then runs the scene
 * while it is on screen. BeginLoad opens the file, ContinueLoad calls ReadChunk until the time is
 * up, and EndLoad closes the file and looks for the dialogue; loadFile_ is non-null just in
 * between. Activate needs TheCurrentScene to be this scene already, because the camera looks up
 * its remembered conversion by that scene's name. Drawing and picking share CollectDrawn, one
 * walking its order forwards and the other backwards, so picking meets the frontmost object first.
 */
#include "scene/scene.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include "app/device.h"
#include "characters/path_planner.h"
#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "host/win32/files.h"
#include "host/win32/threads.h"
#include "host/win32/window.h"
#include "minigames/guitar_game.h"
#include "models/door_object.h"
#include "models/light_object.h"
#include "objects2d/animation2d.h"
#include "objects2d/particle_system.h"
#include "platform/names.h"
#include "platform/sound_system.h"
#include "scene/record_io.h"
#include "scene/scene_object.h"
#include "scene/type_tag.h"
#include "script/condition.h"
#include "script/event_queue.h"
#include "state/game_state.h"

namespace {

// Member pointers let one reader serve both rule types. A count of zero or less reads nothing; a
// file that ends inside a rule loses that rule and keeps those before it.
template <typename Rule>
void ReadRuleList(std::FILE* file, std::vector<Rule>& rules, char (Rule::*first)[256], char (Rule::*second)[256]) {
  std::int16_t count = 0;
  if (!ReadI16(file, &count)) return;
  for (std::int16_t i = 0; i < count; ++i) {
    Rule rule;
    if (!ReadText(file, rule.*first, 256) || !ReadText(file, rule.*second, 256)) return;
    rules.push_back(rule);
  }
}

// The processor time this thread has spent: what reading costs the frame, however busy the machine.
double ThreadSeconds() {
  FILETIME creation, exit, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) return 0;
  // A FILETIME counts units of 100 nanoseconds in two 32-bit halves, so kernel and user time of
  // 20,000 units together come to 0.002 seconds.
  const auto units = [](const FILETIME& t) { return std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; };
  return static_cast<double>(units(kernel) + units(user)) * 1e-7;
}

}  // namespace

Scene::Scene() : objects(std::make_unique<SceneObjectList>()) {}

Scene::~Scene() {
  if (loadFile_) std::fclose(loadFile_);
  GuitarForgetScene(this);  // its notes may be this scene's pictures
  DeleteDialogue(dialogue);
  dialogue = nullptr;
  objects.reset();
  musicRules.clear();
  eventRules.clear();
}

int Scene::Load(const char* path) {
  if (!BeginLoad(path)) return 0;
  while (!ContinueLoad(std::numeric_limits<float>::infinity())) {
  }
  return 1;
}

int Scene::BeginLoad(const char* path) {
  if (loadFile_) std::fclose(loadFile_);
  loadFile_ = nullptr;
  objects = std::make_unique<SceneObjectList>();
  // A null path leaves loadFile_ null, so the next ContinueLoad answers 1 at once and no dialogue
  // is looked for.
  if (!path) return 1;
  std::FILE* file = DataFileOpen(path, "rb");
  if (!file) return 0;
  // Records are read a few bytes at a time: a larger buffer takes fewer reads of the file.
  std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
  loadFile_ = file;
  // Copied, because EndLoad needs the path frames later, when the caller's string may be gone.
  loadPath_ = path;
  return 1;
}

// The limit is tested after a chunk, so a call gets at least one chunk further even with a limit
// of 0. With a limit of 0.002 and chunks costing 0.0015 each, two are read and the call returns at
// 0.003.
int Scene::ContinueLoad(float seconds) {
  if (!loadFile_) return 1;
  const bool timed = seconds < std::numeric_limits<float>::infinity();
  const double start = timed ? ThreadSeconds() : 0;
  do {
    if (!ReadChunk()) {
      EndLoad();
      return 1;
    }
  } while (!timed || ThreadSeconds() - start < seconds);
  return 0;
}

// No length is read with the tag: each reader must stop exactly at the end of its body, or the
// next tag is taken from the wrong place. A file that ends without kChunkDone counts as finished
// too.
bool Scene::ReadChunk() {
  std::uint32_t tag = 0;
  if (!ReadU32(loadFile_, &tag) || tag == kChunkDone) return false;
  if (tag == kChunkSceneName) {
    ReadText(loadFile_, name, sizeof name);
  } else if (tag == kChunkCamera) {
    camera.Load(loadFile_);
  } else if (tag == kChunkMusic) {
    ReadRuleList(loadFile_, musicRules, &MusicRule::condition, &MusicRule::file);
  } else if (tag == kChunkEvents) {
    ReadRuleList(loadFile_, eventRules, &SceneEventRule::condition, &SceneEventRule::command);
  } else if (SceneObject* object = objects->CreateObject(tag, 1)) {
    object->Load(loadFile_);
  }
  return true;
}

void Scene::EndLoad() {
  std::fclose(loadFile_);
  loadFile_ = nullptr;
  // The dialogue file is named after the scene file; a scene without one has no dialogue.
  if (!dialogue) {
    dialogue = new Dialogue;
    if (!dialogue->Load(loadPath_.c_str())) {
      DeleteDialogue(dialogue);
      dialogue = nullptr;
    }
  }
}

void Scene::Activate() {
  camera.SetActive(1);
  for (SceneObject* object : objects->objects) object->SetActive(1);
  UpdateMusic();
  // A saved game waiting to be applied puts the characters in place itself.
  if (TheGameState && TheGameState->loadPending) return;
  RunEntryEvent();
}

// Loops are left playing: the next scene's Activate calls UpdateMusic, which decides what stops.
void Scene::Deactivate() {
  camera.SetActive(0);
  for (SceneObject* object : objects->objects) object->SetActive(0);
  if (dialogue) dialogue->SceneLeft();
}

// File order is priority: the search ends at the first rule that holds, even when there is no
// queue to take its command. With conditions false, true, true, only the second rule's command is
// queued.
void Scene::RunEntryEvent() {
  for (const SceneEventRule& rule : eventRules) {
    if (EvalCondition(rule.condition)) {
      if (TheEventQueue) TheEventQueue->QueueEvents(rule.command, nullptr, 0);
      return;
    }
  }
}

void Scene::Update(float dt) {
  for (SceneObject* object : objects->objects) object->Update(dt);
}

// The strict comparison keeps equal depths in order and also lets the loop end: with <= two equal
// neighbours would swap for ever. Depths 5, 3, 3 become 3, 3, 5 in one pass, and a second pass
// without a swap stops it.
void Scene::SortByDepth(SceneObject** list, int count) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i + 1 < count; ++i) {
      if (list[i + 1]->GetSortDepth() < list[i]->GetSortDepth()) {
        SceneObject* t = list[i];
        list[i] = list[i + 1];
        list[i + 1] = t;
        swapped = true;
      }
    }
  }
}

int Scene::CollectDrawn(SceneObject** out) {
  int n = 0;
  for (SceneObject* object : objects->objects) {
    // The callers' arrays hold MaxObjectsPerScene entries. The cut falls in list order, before
    // sorting, so later objects are left out whatever their depth.
    if (n >= static_cast<int>(MaxObjectsPerScene)) break;
    if (object->active && object->visible) out[n++] = object;
  }
  SortByDepth(out, n);
  return n;
}

void Scene::Render() {
  SceneObject* drawn[MaxObjectsPerScene];
  const int n = CollectDrawn(drawn);
  for (int i = 0; i < n; ++i) drawn[i]->RenderBackground();
  for (int i = 0; i < n; ++i) {
    // Objects hide one another by drawing order alone.
    if (TheDevice) TheDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    drawn[i]->Render();
  }
}

void Scene::RefreshAll() {
  for (SceneObject* object : objects->objects) object->Refresh();
}

// n counts from 0, starting at the front. The first pass takes characters with an empty
// screenRect, which are tested by HitTest; the player and characters without events are passed
// over there unless includeAll is set.
SceneObject* Scene::PickObject(std::int16_t x, std::int16_t y, std::int16_t n, int includeAll) {
  SceneObject* drawn[MaxObjectsPerScene];
  const int count = CollectDrawn(drawn);
  SceneObject* player = includeAll ? nullptr : GetPlayer();
  int counter = 0;
  for (int i = count - 1; i >= 0; --i) {
    SceneObject* object = drawn[i];
    if (!IsRectEmpty(&object->screenRect) || !object->IsCharacter() || !object->HitTest(x, y)) continue;
    if (!includeAll && (object == player || !object->HasEvents())) continue;
    if (counter == n) return object;
    ++counter;
  }
  // The second pass counts from 0 again and takes whatever ContainsPoint accepts; includeAll plays
  // no part in it.
  counter = 0;
  for (int i = count - 1; i >= 0; --i) {
    SceneObject* object = drawn[i];
    if (!object->ContainsPoint(x, y)) continue;
    if (counter == n) return object;
    ++counter;
  }
  return nullptr;
}

// nth counts from 1, in list order, among the objects that pass both tests; a typeTag of 0 lets
// every type through.
SceneObject* Scene::FindObject(const char* namePart, std::int16_t nth, std::uint32_t typeTag) {
  if (nth < 1) return nullptr;
  int seen = 0;
  for (SceneObject* object : objects->objects) {
    if (typeTag != 0 && object->typeTag != typeTag) continue;
    if (!ContainsNoCase(object->name, namePart)) continue;
    if (++seen == nth) return object;
  }
  return nullptr;
}

SceneObject* Scene::FindModel(const char* modelName, std::uint16_t nth) {
  char part[256];
  // "guard" looks for "guard_model", and null for a bare "_model". An nth of 0 matches nothing,
  // because seen is already 1 at the first hit.
  std::snprintf(part, sizeof part, "%s_model", modelName ? modelName : "");
  int seen = 0;
  for (SceneObject* object : objects->objects) {
    if (!ContainsNoCase(object->name, part)) continue;
    if (++seen == nth) return object;
  }
  return nullptr;
}

// Lights are told apart by defaultCaption here, not by name as in FindObject.
SceneObject* Scene::FindLight(const char* namePart) {
  for (SceneObject* object : objects->objects)
    if (object->typeTag == kTagLight && ContainsNoCase(object->defaultCaption, namePart)) return object;
  return nullptr;
}

SceneObject* Scene::GetPlayer() {
  for (SceneObject* object : objects->objects)
    if (object->typeTag == kTagPlayer && object->isDefaultPlayer) return object;
  return nullptr;
}

SceneObject* Scene::GetFollowingNpc() {
  for (SceneObject* object : objects->objects) {
    if (object->typeTag != kTagNpc) continue;
    WalkingCharacter* character = AsWalkingCharacter(object);
    if (character && (character->followsPlayer || character->chasesPlayer)) return object;
  }
  return nullptr;
}

// Gives the smallest number no light uses: with 0, 1 and 3 taken it returns 2.
std::uint16_t Scene::FirstFreeLightIndex() {
  for (std::uint16_t index = 0;; ++index) {
    bool taken = false;
    for (SceneObject* object : objects->objects) {
      if (object->typeTag == kTagLight && object->lightIndex == index) {
        taken = true;
        break;
      }
    }
    if (!taken) return index;
  }
}

// Stops the scene loops this scene no longer wants, then starts the wanted ones not yet playing.
void Scene::UpdateMusic() {
  // Unlike entry rules these do not exclude one another, so several loops can play together. The
  // IsPlaying test keeps a running loop from being started over.
  if (!TheSoundSystem) return;
  TheSoundSystem->StopLoops(0);
  for (const MusicRule& rule : musicRules)
    if (EvalCondition(rule.condition) && !TheSoundSystem->IsPlaying(rule.file)) TheSoundSystem->PlayLoop(rule.file);
}

int Scene::WantsMusic(const char* file) {
  for (const MusicRule& rule : musicRules)
    if (EvalCondition(rule.condition) && strcasecmp(rule.file, file) == 0) return 1;
  return 0;
}

void Scene::ReapplyLights(int on) {
  for (SceneObject* object : objects->objects)
    if (auto* light = object->typeTag == kTagLight ? dynamic_cast<LightObject*>(object) : nullptr)
      light->ApplyToDevice(on);
}

void Scene::ReleaseParticles() {
  for (SceneObject* object : objects->objects)
    if (auto* system = object->typeTag == kTagParticles ? dynamic_cast<ParticleSystem*>(object) : nullptr)
      system->ReleaseVertexBuffer();
}

void Scene::RestoreParticles() {
  for (SceneObject* object : objects->objects)
    if (auto* system = object->typeTag == kTagParticles ? dynamic_cast<ParticleSystem*>(object) : nullptr)
      system->CreateVertexBuffer();
}

void Scene::ResetObjectsAfterRestore() {
  for (SceneObject* object : objects->objects) {
    // The static casts rest on typeTag alone, so these two tags must never be given to objects of
    // another class.
    if (object->typeTag == kTagAnimation2D) static_cast<Animation2D*>(object)->Reset();
    // A door shows what its restored tag says when its scene is entered, not the end of an
    // animation that the game before left half-played.
    if (object->typeTag == kTagDoor) static_cast<DoorObject*>(object)->StopAnimation();
    WalkingCharacter* character = AsWalkingCharacter(object);
    if (!character) continue;
    if (character->typeTag == kTagNpc) {
      std::memcpy(character->position, character->homePosition, sizeof character->position);
      std::memcpy(character->rotation, character->homeRotation, sizeof character->rotation);
    }
    character->ClearModes();
  }
}

// exceptA is the walker whose cells stay open; exceptB is merely left unmarked. With the walker in
// cell (10, 10) and a character in (11, 10), the block covers columns 10 to 12 and rows 9 to 11,
// and all but (10, 10) are blocked.
void Scene::MarkCharactersOnGrid(SceneObject* exceptA, SceneObject* exceptB) {
  if (!ThePathPlanner) return;
  // Centre, left, right, below, above, then the corners.
  static constexpr int kBlock[9][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  // No mark covers the walker's own cells, however near the others stand (a follower beside the
  // player): the one it stands in, where its path starts, and the one the marks count it by.
  std::uint16_t own[2][2] = {{kOffGrid, kOffGrid}, {kOffGrid, kOffGrid}};
  if (exceptA) {
    camera.WorldToCell(exceptA->position[0], exceptA->position[2], &own[0][0], &own[0][1]);
    camera.WorldToCell(exceptA->position[0], exceptA->GetSortDepth(), &own[1][0], &own[1][1]);
  }
  // The comparison is between ints, so an own cell left at kOffGrid, 65535, never equals a block
  // cell of -1 at the grid's edge.
  auto isOwn = [&own](int x, int z) {
    for (const auto& cell : own)
      if (cell[0] == x && cell[1] == z) return true;
    return false;
  };
  for (SceneObject* object : objects->objects) {
    if (object->typeTag != kTagPlayer && object->typeTag != kTagNpc) continue;
    if (!object->visible || object == exceptA || object == exceptB) continue;
    std::uint16_t x = kOffGrid, z = kOffGrid;
    camera.WorldToCell(object->position[0], object->GetSortDepth(), &x, &z);
    if (x == kOffGrid || z == kOffGrid) continue;
    for (const auto& step : kBlock) {
      const int cx = x + step[0], cz = z + step[1];
      if (!isOwn(cx, cz)) ThePathPlanner->SetCell(static_cast<short>(cx), static_cast<short>(cz), kCellBlocked);
    }
  }
}
