/*
 * Sets up the scene and camera that model tests draw through, and builds small glTF assets for
 * them. Pixel projects through the same scene camera that the constructor prepares, so a test can
 * find where a world point lands in a picture returned by Frame.
 */
#include "model_stage.h"

#include <cstdlib>

#include "host/granny/granny.h"
#include "scene/location.h"

ModelStage::ModelStage() {
  TheCurrentScene = &scene;
  granny_camera& camera = scene.camera.camera;
  GrannyInitializeDefaultCamera(&camera);
  camera.Position[0] = 10;
  camera.Position[1] = 10;
  camera.Position[2] = 80;
  GrannySetCameraAspectRatios(&camera, 1.33f, 800, 600, 800, 600);
  // The matrices come last because they are derived from the position and aspect ratios set above.
  GrannyBuildCameraMatrices(&camera);
  scene.camera.ambient[0] = scene.camera.ambient[1] = scene.camera.ambient[2] = 1;
}

// The scene is a member, so the global pointer must not outlive it.
ModelStage::~ModelStage() { TheCurrentScene = nullptr; }

void ModelStage::Write(const std::string& dataPath, const gltf::Asset& asset) const {
  WriteBytes(dataPath, gltf::WriteGlb(asset));
}

void ModelStage::WriteBytes(const std::string& dataPath, const std::vector<std::uint8_t>& bytes) const {
  gltf::WriteFile(data_.Prepare(dataPath), bytes);
}

std::pair<int, int> ModelStage::Pixel(const float* world) const {
  float window[3];
  GrannyWorldSpaceToWindowSpace(&scene.camera.camera, 800, 600, world, window);
  // Window y counts up from the bottom, while picture rows count down: y 0 becomes row 599.
  return {static_cast<int>(window[0]), static_cast<int>(599 - window[1])};
}

std::vector<std::uint32_t> ModelStage::Frame(const std::function<void()>& draw) { return pictures_.Frame(draw); }

namespace {

gltf::Primitive Quad(std::array<std::uint8_t, 4> joints) {
  gltf::Primitive p;
  float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (auto& c : corner) {
    gltf::Vertex v;
    v.position = {c[0], c[1], 0};
    // V runs downwards, so the top corners at y 1 get 0 and the bottom ones at y -1 get 1.
    v.uv = {(c[0] + 1) / 2, (1 - c[1]) / 2};
    v.joints = joints;
    p.vertices.push_back(v);
  }
  p.indices = {0, 1, 2, 0, 2, 3};
  p.material = 0;
  return p;
}

}  // namespace

gltf::Asset HeadCloth(const std::string& texture, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  gltf::Asset a = gltf::SkinnedFigure();
  a.images = {{texture, gltf::SolidPng(2, 2, r, g, b)}};
  gltf::Primitive p = Quad({3, 0, 0, 0});
  p.skinned = true;
  // Moves the quad from y -1..1 to 19..21.
  for (auto& v : p.vertices) v.position[1] += 20;  // the head's rest place
  a.meshes = {{"cloth", {p}, {}}};
  return a;
}

granny_file* PlayFileAnimation(ModelResource& model, const std::string& dataPath) {
  granny_file* file = GrannyReadEntireFile(dataPath.c_str());
  granny_file_info* info = file ? GrannyGetFileInfo(file) : nullptr;
  // The file is returned even when nothing can be played; null means it could not be read.
  if (!info || info->AnimationCount < 1 || model.instanceCount < 1) return file;
  GrannyPlayControlledAnimation(0, info->Animations[0], model.instances[0].instance);
  return file;
}

bool Near(std::uint32_t pixel, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // With 220 expected, 208 to 232 pass; alpha is ignored.
  auto close = [](int a, int b) { return std::abs(a - b) <= 12; };
  return close((pixel >> 16) & 0xFF, r) && close((pixel >> 8) & 0xFF, g) && close(pixel & 0xFF, b);
}
