// Walking-character tests: a current scene with a free walk grid, the path planner, the main event
// queue and figure models with the walking animations written into a temporary data folder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/npc_character.h"
#include "characters/path_planner.h"
#include "characters/player_character.h"
#include "platform/resource_cache.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/scene_files.h"
#include "ui/interface.h"

constexpr float kDegreesPerRadian = 57.2957763671875f;

class WalkStage {
 public:
  WalkStage();
  ~WalkStage();

  // "<stem>_model.gr2" with one-second animation files; by default the ones walking needs.
  void WriteFigure(const std::string& stem, const std::vector<std::string>& animations = {"idle1", "walk", "run",
                                                                                           "rotate"});
  // A character of the scene standing at the centre of a cell, facing yaw degrees, active.
  PlayerCharacter* AddPlayer(const std::string& stem, int cellX, int cellY, float yawDegrees = 0);
  NpcCharacter* AddNpc(const std::string& stem, int cellX, int cellY, float yawDegrees = 0);
  // Names, places and activates a character made by the test; the scene owns it.
  void Place(WalkingCharacter* character, const std::string& stem, int cellX, int cellY, float yawDegrees);

  // The world centre of a cell, at height 0.
  void CellCentre(int cellX, int cellY, float* out) const;
  std::pair<int, int> CellOf(const SceneObject& object) const;
  void Block(int x0, int y0, int x1, int y1, std::uint8_t value = kCellBlocked);

  // Scene updates of dt until done() holds or the time is up; the seconds that passed.
  float RunUntil(const std::function<bool()>& done, float limit, float dt = 0.01f);
  void Run(float seconds, float dt = 0.01f);

  // The interface that takes the clicks (no device needed).
  void MakeInterface() { ui = std::make_unique<Interface>(); }
  // The camera 300 above and 1000 in front of the grid's middle, looking along -z: the cells from
  // row 33 on show in the lower half of the window.
  void LookAtFloor();
  // The window pixel (column, row from the top) of a world point.
  std::pair<short, short> Pixel(const float* world) const;
  std::pair<short, short> CellPixel(int cellX, int cellY) const;

  // The main queue runs an event of this verb that waits for the character's notice.
  void Await(const char* verb, SceneObject& character);
  bool Waiting() const { return queue.busy != 0; }

  TempDataDir data;
  std::unique_ptr<ResourceCache> cache;  // unless one exists already (a device stage's)
  GameState state;
  PathPlanner planner;
  EventQueue queue;
  Scene scene;
  std::unique_ptr<Interface> ui;
};
