// The "convert" verb on a scene's camera, remembered across loads of the scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/location.h"
#include "scene/scene.h"
#include "scene/type_tag.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/camera_body.h"
#include "support/scene_files.h"

namespace {

// Writes a scene file whose camera grid has one restricted cell in view and one blocked cell out
// of view, loads it, and runs the convert verb through an event queue. The tests then read the
// grid and the game-state tag to see which restrictions were lifted and whether a reload lifts
// them again. TheCurrentScene is a plain pointer to a scene the test owns, so each test ends by
// clearing it while that scene still exists.
constexpr int kFileRestrictedX = 32, kFileRestrictedZ = 31;  // in view of the camera below
constexpr int kOffScreenX = 0, kOffScreenZ = 0;

void WriteHall(const std::string& path) {
  CameraBody body;
  // From height 900, a pitch of -0.7 meets the floor 900 / tan(0.7), about 1068, ahead of z 1100,
  // so the view centres close to the middle of the grid.
  body.position[1] = 900;
  body.position[2] = 1100;
  body.elevAzimRoll[0] = -0.7f;
  body.cells.assign(4096, 0);
  // Cells are stored with x as the major index, so this is entry 32 * 64 + 31 = 2079.
  body.cells[kFileRestrictedX * 64 + kFileRestrictedZ] = 2;
  body.cells[kOffScreenX * 64 + kOffScreenZ] = 1;
  std::vector<std::uint8_t> bytes = CameraBodyBytes(body);
  SceneFileWriter w(path);
  w.Name("scenes\\chapter1\\Hall.dk4").Tag(MakeTag("CAMR")).Bytes(std::string(bytes.begin(), bytes.end())).Done();
}

void RunEvents(const char* events) {
  EventQueue q;
  q.QueueEvents(events, nullptr, 0);
  // The cap of 50 updates turns a command that stays pending into a failed expectation instead of
  // a hang.
  for (int i = 0; i < 50 && !q.pending.empty(); ++i) q.Update(0.016f);
  EXPECT_TRUE(q.pending.empty()) << events;
}

std::unique_ptr<Scene> Enter(const char* path) {
  auto scene = std::make_unique<Scene>();
  EXPECT_EQ(scene->Load(path), 1);
  TheCurrentScene = scene.get();
  scene->Activate();
  return scene;
}

TEST(SceneCameraConversion, ConvertIsRememberedAndReappliedWhenTheSceneComesBack) {
  RegisterTestObjectClasses();
  TempDataDir dir;
  WriteHall(dir.Prepare("scenes\\chapter1\\hall.dk4"));
  GameState state;

  std::unique_ptr<Scene> hall = Enter("scenes\\chapter1\\hall.dk4");
  // Refers into the scene, so it dangles once hall is reset; later checks go through hall again.
  WalkGrid& grid = hall->camera.grid;
  EXPECT_EQ(grid.At(kFileRestrictedX, kFileRestrictedZ), kCellRestricted);
  EXPECT_EQ(grid.At(kOffScreenX, kOffScreenZ), kCellRestricted) << "blocked and off screen";
  EXPECT_EQ(state.GetTag("convert Hall.dk4"), kAbsentTag);

  RunEvents("convert");
  EXPECT_EQ(grid.At(kFileRestrictedX, kFileRestrictedZ), kCellFree);
  EXPECT_EQ(grid.At(kOffScreenX, kOffScreenZ), kCellRestricted) << "off screen stays restricted";
  EXPECT_EQ(state.GetTag("convert Hall.dk4"), 1) << "tagged by the file-name part of the scene's name";
  // The verb leaves the flag at 1, while the conversion from the tag after the reload below leaves
  // it at 0.
  EXPECT_EQ(hall->camera.firstActivation, 1);

  // Leaving the location drops the scene; loading it again reads the file's restrictions afresh.
  hall->Deactivate();
  TheCurrentScene = nullptr;
  hall.reset();
  hall = Enter("scenes\\chapter1\\hall.dk4");
  EXPECT_EQ(hall->camera.grid.At(kFileRestrictedX, kFileRestrictedZ), kCellFree) << "converted from the tag";
  EXPECT_EQ(hall->camera.grid.At(kOffScreenX, kOffScreenZ), kCellRestricted);
  EXPECT_EQ(hall->camera.firstActivation, 0);

  // Without the tag the file's restriction holds.
  state.SetTag("convert Hall.dk4", 0);
  hall->Deactivate();
  hall.reset();
  hall = Enter("scenes\\chapter1\\hall.dk4");
  EXPECT_EQ(hall->camera.grid.At(kFileRestrictedX, kFileRestrictedZ), kCellRestricted);
  TheCurrentScene = nullptr;
}

TEST(SceneCameraConversion, ConvertWithoutSceneOrGameStateCompletes) {
  RunEvents("convert");  // no current scene: nothing to do
  TempDataDir dir;
  WriteHall(dir.Prepare("scenes\\hall.dk4"));
  std::unique_ptr<Scene> hall = Enter("scenes\\hall.dk4");
  RunEvents("convert");  // no game state: the grid converts, nothing is remembered
  EXPECT_EQ(hall->camera.grid.At(kFileRestrictedX, kFileRestrictedZ), kCellFree);
  TheCurrentScene = nullptr;
}

}  // namespace
