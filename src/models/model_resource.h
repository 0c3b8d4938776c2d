// One loaded model file turned into device objects: its textures, one instance per model of the
// file with a world pose, and per mesh an index buffer and either a static vertex buffer (rigid
// meshes) or a deformer that skins into one of the shared dynamic buffers at every draw. It also
// carries held items and clothing attached onto its skeleton, and the animation state.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "host/d3d8/d3d8.h"
#include "host/granny/granny.h"

class ModelObject;
class SceneObject;

// A texture of the model file: its file name as the file stores it (the text lives in the file's
// main section, which stays loaded) and the device texture, or none.
struct ModelTexture {
  const char* fileName = "";
  IDirect3DTexture8* texture = nullptr;
};

struct MeshRecord {
  granny_mesh* mesh = nullptr;
  granny_mesh_binding* binding = nullptr;
  granny_mesh_deformer* deformer = nullptr;       // deformable meshes only
  IDirect3DIndexBuffer8* indexBuffer = nullptr;   // none when the mesh has no indices
  IDirect3DVertexBuffer8* vertexBuffer = nullptr; // rigid meshes only
  std::int32_t materialCount = 0;
  ModelTexture** materialTextures = nullptr;      // one per material binding, each may be none
  std::int16_t morphFrame = 0;
  std::int16_t morphTargetCount = 0;
};

struct ModelInstanceRecord {
  granny_model_instance* instance = nullptr;
  granny_world_pose* worldPose = nullptr;
  std::int32_t meshCount = 0;
  MeshRecord* meshes = nullptr;
};

struct FlipbookRecord {
  char frameName[64] = "";
  char replacedTexture[64] = "";
  std::int16_t frameCount = 0;
  float secondsPerFrame = 0;
};

struct AnimationRecord {
  granny_control* control = nullptr;
  granny_file* file = nullptr;  // none for a flip-book
  granny_animation* animation = nullptr;
  char name[64] = "";
  FlipbookRecord* flipbook = nullptr;  // owned by the record in the animation list
};

constexpr std::int32_t kAttachHeldItem = 0;
constexpr std::int32_t kAttachClothing = 1;

struct AttachmentRecord {
  char path[256] = "";
  std::int32_t kind = kAttachHeldItem;
  std::int16_t textureCount = 0;
  ModelTexture* textures = nullptr;
  granny_file* file = nullptr;
  std::int32_t modelCount = 0;  // 0: the file had no file information; never drawn or found
  ModelInstanceRecord* instances = nullptr;
};

class ModelResource {
 public:
  ModelResource();
  ModelResource(const ModelResource&) = delete;
  ModelResource& operator=(const ModelResource&) = delete;
  virtual ~ModelResource();

  // 1 when the file was read and carries file information. A missing file is logged unless it is
  // a shadow model (those are optional).
  int Load(const char* path);
  void ConvertBasis(granny_file_info* info);
  void MakeTexture(IDirect3DDevice8* device, ModelTexture* out, granny_texture* texture);
  void InstantiateModel(IDirect3DDevice8* device, ModelInstanceRecord* out, granny_model* model);
  void BindMesh(IDirect3DDevice8* device, MeshRecord* out, granny_mesh* mesh, granny_model_instance* instance);
  ModelTexture* FindMaterialTexture(granny_material* material);
  // The first own texture whose file name contains the text, ignoring case.
  ModelTexture* FindTexture(const char* text);

  // The dynamic vertex buffers do not survive a device reset: released before it, made again after.
  // Both are safe to repeat.
  virtual void ReleaseDynamicBuffers();
  virtual void CreateDynamicBuffers();

  // The per-frame update: clock, morph sequence, pose of every instance and attachment, the end
  // tests of the channels (notices go to the owner when it is an animated model), completed
  // controls and the flip-book.
  void Animate(SceneObject* owner, float dt, const D3DMATRIX& world);
  // Draws over everything drawn before (the depth buffer is cleared) through the current scene's
  // camera. The owner's texture override, when not empty, replaces every material texture.
  void Draw(ModelObject* owner, int asShadow);
  void DrawInInventory(ModelObject* owner);
  void DrawInstance(IDirect3DDevice8* device, ModelInstanceRecord& instance, ModelObject* owner);
  // x, y: window pixels from the top left; tested against the bone boxes through the scene camera.
  int HitTest(std::int16_t x, std::int16_t y);

  int HasAttachment(const char* name);
  void Attach(const char* name, std::int32_t kind);
  // Without a name every attachment goes.
  void Detach(const char* name);
  void FreeAttachment(AttachmentRecord* record);

  // Animations by name: a companion file "<stem><name>.gr2", else the flip-book description
  // "<stem><name>.txt". Records stay until the resource goes.
  int HasAnimation(const char* name);
  int LoadAnimation(const char* name);
  // Loops: 0 plays forever, n plays n times (truncated). The main channel reports `reportedName`
  // at its end when one is given, else the animation's own name.
  int PlayMain(const char* name, const char* reportedName, double loops);
  int PlayLayer(const char* name, double loops);
  // Only animations loaded already; a blink does not load its file in the middle of a frame.
  void PlayOverlay(const char* name, std::int16_t loops);
  int StartTalk();
  void StopTalk();
  int IsTalking() const;
  int OverlayBusy() const;
  // Morph sequences step one frame per `step` seconds from `first` and hold at `last`; run back
  // they end at `first`. The owner hears of both.
  void StartMorph(std::int16_t first, std::int16_t last, float step);
  int ReverseMorph();
  int StepMorph();
  void StepFlipbook(SceneObject* owner, float dt);

  char path[256] = "";
  std::uint32_t vertexFormat = 0x112;  // XYZ, NORMAL, TEX1
  granny_file* file = nullptr;
  std::int32_t textureCount = 0;
  ModelTexture* textures = nullptr;
  std::int32_t instanceCount = 0;
  ModelInstanceRecord* instances = nullptr;
  std::int32_t largestBoneCount = 0;
  granny_local_pose* localPose = nullptr;
  std::int32_t dynamicBufferSize = 0;
  std::int32_t dynamicBufferCount = 0;
  std::int32_t nextDynamicBuffer = 0;
  IDirect3DVertexBuffer8** dynamicBuffers = nullptr;
  std::list<std::unique_ptr<AttachmentRecord>> attachments;
  AttachmentRecord* currentAttachment = nullptr;
  granny_local_pose* attachmentPose = nullptr;
  std::vector<float> clothingSkin;  // the wearer's bone matrices for a clothing mesh, kept between draws
  float clock = 0;
  std::list<std::unique_ptr<AnimationRecord>> animations;
  // Names whose files were missing: a finished animation asks for its missing follow-up every
  // update, which must not open files every frame. A new model file forgets them.
  std::vector<std::string> missingAnimations;
  AnimationRecord mainChannel, layerChannel, flipbookChannel;
  granny_control* overlayControl = nullptr;
  granny_control* talkControl = nullptr;
  float blendTime = 0.15f;
  float morphTimer = 0;
  float morphStep = 0.1f;
  std::uint32_t morphRunning = 0;
  std::int16_t morphFirstFrame = 0;
  std::int16_t morphLastFrame = 0;
  std::int16_t morphDirection = 0;
  std::uint32_t flipbookRunning = 0;
  float flipbookTimer = 0;
  std::int16_t flipbookFrame = 0;
  std::int16_t flipbookKind = 0;
  std::int16_t flipbookLoopsWanted = 0;
  std::int16_t flipbookLoopsDone = 0;
  std::int16_t morphSequenceFrame = 0;  // the frame every mesh shows while a sequence runs

 private:
  AnimationRecord* FindAnimation(const char* name);
  AnimationRecord* FindOrLoadAnimation(const char* name);
  void PlayOnChannel(AnimationRecord& channel, AnimationRecord& record, double loops);
  void StartFlipbook(const AnimationRecord& record, std::int16_t kind, std::int16_t loops);
  void SetMorphFrames(std::int16_t frame);
  void AdvanceMorph(SceneObject* owner, float dt);
  void TestAnimationEnds(SceneObject* owner);
  void FreeInstances(ModelInstanceRecord* instances, std::int32_t count);
  // The texture a triangle group draws with, or none to leave the stage as it is.
  IDirect3DTexture8* GroupTexture(ModelTexture* materialTexture, ModelObject* owner);
  // Samples and poses one instance into `pose` under the offset matrix.
  void PoseInstance(ModelInstanceRecord& instance, granny_local_pose* pose, const float* offset);
};

// The name of a model's companion file: the model name up to and including its last "_", then
// `suffix` (as "shadow.gr2" or "walk.gr2"). False, with `out` empty, for a name without "_".
bool ModelCompanionName(char* out, std::size_t size, const char* modelName, const char* suffix);
