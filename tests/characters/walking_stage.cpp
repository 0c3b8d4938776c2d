/*
 * Gives character tests a small world of their own: it publishes its scene and event queue through
 * the globals, writes generated model and animation files, and puts characters on the walk grid.
 * RunUntil moves time on, updating the scene and then the queue in each step. WriteFigure must
 * come before a character with the same stem is added, so that the files exist when it is
 * initialised.
 */
#include "walking_stage.h"

#include "gltf/gltf_builder.h"
#include "host/granny/camera.h"
#include "scene/location.h"

WalkStage::WalkStage() {
  if (!TheResourceCache) cache = std::make_unique<ResourceCache>();
  planner.Init();
  TheEventQueue = &queue;
  TheCurrentScene = &scene;
}

// The interface goes while the globals still point here, the other members after they are cleared.
// The globals become null, not what they were before, so a stage made inside another leaves the
// outer one without them.
WalkStage::~WalkStage() {
  ui.reset();
  TheCurrentScene = nullptr;
  TheEventQueue = nullptr;
}

void WalkStage::WriteFigure(const std::string& stem, const std::vector<std::string>& animations) {
  gltf::WriteFile(data.Prepare(stem + "_model.gr2"), gltf::WriteGlb(gltf::SkinnedFigure()));
  for (const std::string& a : animations)
    gltf::WriteFile(data.Prepare(stem + "_" + a + ".gr2"), gltf::WriteGlb(gltf::FigureAnimation(a, 1.0f)));
}

void WalkStage::Place(WalkingCharacter* character, const std::string& stem, int cellX, int cellY, float yawDegrees) {
  character->SetName((stem + "_model.gr2").c_str());
  character->Init();
  CellCentre(cellX, cellY, character->position);
  character->rotation[1] = yawDegrees / kDegreesPerRadian;
  scene.objects->objects.push_back(character);
  // The count is kept beside the list by hand, so both must grow together.
  ++scene.objects->count;
  character->SetActive(1);
}

PlayerCharacter* WalkStage::AddPlayer(const std::string& stem, int cellX, int cellY, float yawDegrees) {
  auto* player = new PlayerCharacter;
  Place(player, stem, cellX, cellY, yawDegrees);
  return player;
}

NpcCharacter* WalkStage::AddNpc(const std::string& stem, int cellX, int cellY, float yawDegrees) {
  auto* npc = new NpcCharacter;
  Place(npc, stem, cellX, cellY, yawDegrees);
  return npc;
}

void WalkStage::CellCentre(int cellX, int cellY, float* out) const {
  out[1] = 0;
  scene.camera.CellToWorld(static_cast<short>(cellX), static_cast<short>(cellY), &out[0], &out[2]);
}

std::pair<int, int> WalkStage::CellOf(const SceneObject& object) const {
  std::uint16_t x, y;
  scene.camera.WorldToCell(object.position[0], object.position[2], &x, &y);
  return {x, y};
}

void WalkStage::Block(int x0, int y0, int x1, int y1, std::uint8_t value) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) scene.camera.grid.At(x, y) = value;
}

float WalkStage::RunUntil(const std::function<bool()>& done, float limit, float dt) {
  float elapsed = 0;
  // done() is asked before each step, so a condition that already holds returns 0.
  while (!done() && elapsed < limit) {
    scene.Update(dt);
    queue.Update(dt);
    elapsed += dt;
  }
  return elapsed;
}

void WalkStage::Run(float seconds, float dt) {
  // Half a step is taken off so that rounding in the sum cannot add a step: 1 s at 0.04 has the
  // limit 0.98, passed by the 25th step.
  RunUntil([] { return false; }, seconds - dt / 2, dt);
}

void WalkStage::Await(const char* verb, SceneObject& character) {
  queue.ClearEvents();
  queue.AddEvent(verb);
  queue.busy = 1;
  // Marked as running without being run, so the wait lasts until the character gives its notice.
  queue.current = &queue.pending.front();
  character.notifyQueue = &queue;
}

void WalkStage::LookAtFloor() {
  granny_camera& camera = scene.camera.camera;  // the scene camera's lens and clip planes
  camera.Position[0] = 25;
  camera.Position[1] = 300;
  camera.Position[2] = 1000;
  GrannySetCameraAspectRatios(&camera, 1.33f, 800, 600, 800, 600);
  GrannyBuildCameraMatrices(&camera);
}

std::pair<short, short> WalkStage::Pixel(const float* world) const {
  float window[3];
  GrannyWorldSpaceToWindowSpace(&scene.camera.camera, 800, 600, world, window);
  return {static_cast<short>(window[0]), static_cast<short>(599 - window[1])};
}

std::pair<short, short> WalkStage::CellPixel(int cellX, int cellY) const {
  float centre[3];
  CellCentre(cellX, cellY, centre);
  return Pixel(centre);
}
