/*
 * Gives a scene object a model, and where one exists a shadow model, through a record taken from
 * the resource cache. SetName gives back the old record and takes the new one, loading its models
 * if the record has none yet. Update builds the world matrix and poses both models with it, and
 * Render draws nothing until that has happened, because SetActive clears the flag that Update
 * sets. Picking, attaching and detaching pass through to the model and do nothing without one.
 * Save and Load add a chunk of their own after the base record.
 */
#include "models/model_object.h"

#include <cmath>
#include <cstring>

#include "host/d3dx8/d3dx8.h"
#include "host/granny/camera.h"
#include "host/win32/window.h"
#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "scene/scene.h"

namespace {

constexpr float kHalfPi = 1.5707963705062866f;

// Toward zero; places a damaged record puts out of range give 0.
LONG Truncate(float value) {
  // Written as a negated test so that a value that is no number fails it too and gives 0. The
  // bounds are the largest floats below 2^31 in size, which keeps the cast in range; -3.7 becomes
  // -3.
  if (!(value > -2147483520.0f && value < 2147483520.0f)) return 0;
  return static_cast<LONG>(value);
}

// Rectangle sides from files may be anything; their sums wrap rather than overflow.
LONG Wrapped(long long value) { return static_cast<LONG>(value); }

}  // namespace

ModelObject::ModelObject() {
  material.Specular = {1, 1, 1, 1};
  material.Ambient = {0.5f, 0.5f, 0.5f, 1};
  saveFlags = kSavePosition | kSaveRotation | kSaveMaterial | kSaveEvents;
}

ModelObject::~ModelObject() {
  ClearStringPairs();
  ReleaseModel();
}

// The pointer is cleared after the release, so a repeated call, such as the destructor's, can't
// give the same record back twice.
void ModelObject::ReleaseModel() {
  if (modelRecord && TheResourceCache) TheResourceCache->ReleaseModel(modelRecord);
  modelRecord = nullptr;
}

ModelResource* ModelObject::Model() const { return modelRecord ? modelRecord->model : nullptr; }
ModelResource* ModelObject::Shadow() const { return modelRecord ? modelRecord->shadow : nullptr; }

// A second naming gives the first model back before taking the new one.
int ModelObject::SetName(const char* newName) {
  SceneObject::SetName(newName);
  ReleaseModel();
  if (!TheResourceCache) return 0;
  modelRecord = TheResourceCache->AcquireModel(name);
  // A record that already carries a model is used as it is, so objects of one name share the
  // model, its clock and its attachments.
  if (modelRecord->model) return 1;
  LoadShadow(name);
  modelRecord->model = new ModelResource;
  return modelRecord->model->Load(name);
}

// A shadow is optional: if no companion name can be made or the file doesn't load, the record
// keeps none and the model is used without it.
void ModelObject::LoadShadow(const char* modelName) {
  char path[256];
  if (!modelRecord || !ModelCompanionName(path, sizeof path, modelName, "shadow.gr2")) return;
  auto* shadow = new ModelResource;
  if (!shadow->Load(path)) {
    delete shadow;
    return;
  }
  modelRecord->shadow = shadow;
}

void ModelObject::Update(float dt) {
  if (!active) return;
  // The matrix comes first, since posing writes world positions made with it.
  UpdateWorldMatrix();
  AdvancePose(dt);
  classFlag = 1;  // posed
}

void ModelObject::UpdateWorldMatrix() {
  D3DXQUATERNION turn;
  // Angles are in radians and stored as pitch, yaw, roll, while the call wants yaw first. Size is
  // applied before the turn and the turn before the place.
  D3DXQuaternionRotationYawPitchRoll(&turn, rotation[1], rotation[0], rotation[2]);
  const D3DXVECTOR3 size(scale[0], scale[1], scale[2]);
  const D3DXVECTOR3 place(position[0], position[1], position[2]);
  D3DXMATRIX world;
  D3DXMatrixTransformation(&world, nullptr, nullptr, &size, nullptr, &turn, &place);
  worldMatrix = world;
}

void ModelObject::AdvancePose(float seconds) {
  // Each model keeps its own clock, so both get the same step to stay in time with each other.
  if (ModelResource* shadow = Shadow()) shadow->Animate(this, seconds, worldMatrix);
  if (ModelResource* model = Model()) model->Animate(this, seconds, worldMatrix);
}

void ModelObject::Render() {
  if (!IsVisible() || !classFlag) return;
  // The shadow goes first: Draw clears the depth buffer, so what is drawn later lies on top.
  if (ModelResource* shadow = Shadow(); shadow && showShadow) shadow->Draw(this, 1);
  if (ModelResource* model = Model()) model->Draw(this, 0);
}

void ModelObject::SetActive(int on) {
  SceneObject::SetActive(on);
  classFlag = 0;  // not drawn until an update has posed it
}

int ModelObject::HitTest(std::int16_t x, std::int16_t y) {
  if (!IsVisible()) return 0;
  // Names containing this text are picked by a sphere of radius 35, centred 25 above the position,
  // in place of the bone boxes.
  if (ContainsNoCase(name, "zebuloth")) {
    if (!TheCurrentScene) return 0;
    float origin[3], direction[3];
    GrannyGetPickingRay(&TheCurrentScene->camera.camera, 800, 600, x, 599 - y, origin, direction);
    const float centre[3] = {position[0], position[1] + 25, position[2]};
    return GrannyRayIntersectsSphere(centre, 35, origin, direction) ? 1 : 0;
  }
  ModelResource* model = Model();
  return model ? model->HitTest(x, y) : 0;
}

void ModelObject::MoveForward(float distance) {
  D3DXMATRIX turn;
  D3DXMatrixRotationYawPitchRoll(&turn, rotation[1], rotation[0], rotation[2]);
  // Forward is the object's own z axis. With a yaw of a quarter turn and no pitch or roll, a
  // distance of 2 adds 2 to x.
  const D3DXVECTOR3 ahead(0, 0, distance);
  D3DXVECTOR3 step;
  D3DXVec3TransformNormal(&step, &ahead, &turn);
  position[0] += step.x;
  position[1] += step.y;
  position[2] += step.z;
  if (IsRectEmpty(&screenRect) || !TheCurrentScene) return;
  float window[3];
  GrannyWorldSpaceToWindowSpace(&TheCurrentScene->camera.camera, 800, 600, position, window);
  // The size comes from the loaded rectangle, so repeated moves can't make the screen rectangle
  // grow or shrink.
  const long long width = static_cast<long long>(loadedRect.right) - loadedRect.left;
  const long long height = static_cast<long long>(loadedRect.bottom) - loadedRect.top;
  // The anchor is the offset from the corner to the projected position: a window x of 400.7 and an
  // offset of 50 give a left side of 350.
  screenRect.left = Truncate(window[0] - static_cast<float>(anchorOffset.x));
  screenRect.top = Truncate(599.0f - window[1] - static_cast<float>(anchorOffset.y));
  screenRect.right = Wrapped(screenRect.left + width);
  screenRect.bottom = Wrapped(screenRect.top + height);
}

// Straight along z the quotient is infinite and its sign would follow the sign of a zero x; those
// headings are given directly.
float ModelObject::HeadingOf(const float* d) {
  if (d[0] == 0.0f) return d[2] < 0.0f ? 2 * kHalfPi : 0.0f;
  // Gives the yaw that makes MoveForward go along d, whose height is ignored. For x = 1, z = 1 the
  // slope is 45 degrees and the heading 90 - 45 = 45; for x = -1, z = 1 it is -90 + 45 = -45.
  const float slope = std::atan(d[2] / d[0]);
  return d[0] > 0.0f ? kHalfPi - slope : -kHalfPi - slope;
}

int ModelObject::HasAttachment(const char* attachment) {
  ModelResource* model = Model();
  return model ? model->HasAttachment(attachment) : 0;
}

void ModelObject::Attach(const char* attachment, std::int32_t kind) {
  ModelResource* model = Model();
  if (!model) return;
  model->Attach(attachment, kind);
  // A short step poses a new item at once, so it has a place before the next update. It also moves
  // the whole model's clock on by a hundredth of a second.
  AdvancePose(0.01f);
}

void ModelObject::Detach(const char* attachment) {
  ModelResource* model = Model();
  if (!model) return;
  model->Detach(attachment);
  AdvancePose(0.01f);
}

void ModelObject::ClearStringPairs() { stringPairs.clear(); }

// Load reads the fields back in this order: the shadow switch, then the count and the pairs. Text
// lengths are bounded by the same array sizes on both sides.
void ModelObject::Save(std::FILE* file) {
  SceneObject::Save(file);
  ChunkWriter chunk(file, kChunkModel);
  WriteI32(file, static_cast<std::int32_t>(showShadow));
  chunk.Field();
  WriteU16(file, static_cast<std::uint16_t>(stringPairs.size()));
  for (const auto& pair : stringPairs) {
    WriteText(file, pair->first, sizeof pair->first);
    WriteText(file, pair->second, sizeof pair->second);
  }
  chunk.Field();
  chunk.Finish();
}

// The model is loaded (at the end of the base record) before the chunk is read.
void ModelObject::Load(std::FILE* file) {
  SceneObject::Load(file);
  ChunkReader chunk;
  if (!chunk.Open(file, kChunkModel)) return;
  std::int32_t shadow = 0;
  // A switch that can't be read keeps its present value.
  if (chunk.Next() && ReadI32(file, &shadow)) showShadow = static_cast<std::uint32_t>(shadow);
  std::uint16_t count = 0;
  if (!chunk.Next() || !ReadU16(file, &count)) return;
  for (std::uint16_t i = 0; i < count; ++i) {
    auto pair = std::make_unique<ModelStringPair>();
    // A pair is added only when both texts were read, so a list cut short keeps the whole pairs
    // before the break.
    if (!ReadText(file, pair->first, sizeof pair->first) || !ReadText(file, pair->second, sizeof pair->second)) return;
    stringPairs.push_back(std::move(pair));
  }
}
