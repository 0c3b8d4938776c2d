// A scene object drawn as a model file: the model is shared through the resource cache, posed
// every frame from the object's position, rotation and scale, drawn over an optional shadow model
// and picked by its bones. The base of animated models, doors, items and characters; the factory
// never makes a plain one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>

#include "scene/scene_object.h"

class ModelResource;
struct ModelRecord;

constexpr ChunkTag kChunkModel = MakeTag("MODL");

// A stored (condition, directive) pair; walking characters apply them on entering a scene.
struct ModelStringPair {
  char first[256] = "";
  char second[256] = "";
};

class ModelObject : public SceneObject {
 public:
  ModelObject();
  ~ModelObject() override;

  // 1 when the model was shared from an earlier object or loaded now.
  int SetName(const char* newName) override;
  // Draws only once an update has posed the model since the last activation.
  void Render() override;
  void Update(float dt) override;
  int HitTest(std::int16_t x, std::int16_t y) override;
  void Save(std::FILE* file) override;
  void Load(std::FILE* file) override;
  void SetActive(int on) override;

  void LoadShadow(const char* modelName);
  // Poses the shadow and the model `seconds` further on.
  void AdvancePose(float seconds);
  // Scale, then rotation (yaw about y, pitch about x, roll about z), then position.
  void UpdateWorldMatrix();
  // Moves along the heading; a screen rectangle follows the new projected place.
  void MoveForward(float distance);
  // The yaw in radians that faces along `direction` on the ground plane.
  static float HeadingOf(const float* direction);

  int HasAttachment(const char* attachment);
  // Attach and Detach pose at once so the change shows in the next frame.
  void Attach(const char* attachment, std::int32_t kind);
  void Detach(const char* attachment);
  void ClearStringPairs();

  // The shared resources, or none.
  ModelResource* Model() const;
  ModelResource* Shadow() const;

  ModelRecord* modelRecord = nullptr;
  std::uint32_t showShadow = 1;
  std::list<std::unique_ptr<ModelStringPair>> stringPairs;
  char textureOverride[32] = "";  // by containment, the texture that replaces every material's

 private:
  void ReleaseModel();
};
