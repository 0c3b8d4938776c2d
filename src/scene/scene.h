// One camera view of a location, read from one scene file: its objects, camera, music rules and
// entry rules.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene_camera.h"
#include "scene/scene_object_list.h"

class SceneObject;
class Dialogue;

struct MusicRule {
  char condition[256] = "";
  char file[256] = "";
};

struct SceneEventRule {
  char condition[256] = "";
  char command[256] = "";
};

class Scene {
 public:
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  virtual ~Scene();

  // Reads a scene file (null: an empty scene). 0 when the file does not open.
  int Load(const char* path);
  // Load in parts, so that reading a large file can spread over frames: BeginLoad starts it (the
  // same answer as Load), and each ContinueLoad reads records until they have taken `seconds` of
  // this thread's processor time, never stopping inside a record; it answers 1 once the file and
  // the dialogue have been read.
  int BeginLoad(const char* path);
  int ContinueLoad(float seconds);
  void Activate();
  void Deactivate();
  void RunEntryEvent();

  void Update(float dt);
  void Render();
  void RefreshAll();

  SceneObject* PickObject(std::int16_t x, std::int16_t y, std::int16_t n, int includeAll);
  SceneObject* FindObject(const char* namePart, std::int16_t nth, std::uint32_t typeTag);
  SceneObject* FindModel(const char* modelName, std::uint16_t nth);
  SceneObject* FindLight(const char* namePart);
  SceneObject* GetPlayer();
  SceneObject* GetFollowingNpc();
  std::uint16_t FirstFreeLightIndex();

  void UpdateMusic();
  int WantsMusic(const char* file);

  void ReapplyLights(int on);
  void ReleaseParticles();
  void RestoreParticles();
  void ResetObjectsAfterRestore();
  // Blocks, in the path planner's grid, the 3 x 3 cells around every visible character but the two given.
  void MarkCharactersOnGrid(SceneObject* exceptA, SceneObject* exceptB);

  // Orders objects ascending by sort depth, keeping list order among equal depths.
  static void SortByDepth(SceneObject** objects, int count);

  char name[256] = "";
  SceneCamera camera;
  std::unique_ptr<SceneObjectList> objects;
  std::int16_t entryIndex = 1;
  std::int16_t entered = 0;
  std::vector<MusicRule> musicRules;
  std::vector<SceneEventRule> eventRules;
  Dialogue* dialogue = nullptr;  // owned; null when the scene has no dialogue file

 private:
  // The active, visible objects in draw order; returns their number.
  int CollectDrawn(SceneObject** out);
  // Reads the next chunk of the file being loaded; false at its end.
  bool ReadChunk();
  void EndLoad();

  std::FILE* loadFile_ = nullptr;  // the scene file while a load is under way
  std::string loadPath_;
};
