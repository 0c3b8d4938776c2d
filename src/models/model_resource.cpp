/*
 * Builds a model resource from a Granny file and takes it down again. Load reads the file, turns
 * its axes, makes the textures and then the instances that refer to them, and last the pose and
 * dynamic buffers sized for those instances. The file stays open afterwards, since texture names
 * and deformable vertices are still read from it, and the destructor frees it last. The dynamic
 * buffers can also be released and made again on their own, around a device reset.
 */
#include "models/model_resource.h"

#include <cstdio>
#include <cstring>

#include "app/device.h"
#include "app/log.h"
#include "platform/copy_text.h"
#include "platform/names.h"

namespace {

// How many buffers DrawInstance takes turns with when it skins deformable meshes.
constexpr int kDynamicBuffers = 4;

void ReleaseTextures(ModelTexture* textures, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i)
    if (textures[i].texture) textures[i].texture->Release();
  delete[] textures;
}

// What has been copied into device buffers and textures: rigid vertices and indices, deformable
// indices and texture pixels. Deformable vertices stay for the draws to skin from.
void FreeCopiedSections(granny_file* file) {
  GrannyFreeFileSection(file, GrannyStandardRigidVertexSection);
  GrannyFreeFileSection(file, GrannyStandardRigidIndexSection);
  GrannyFreeFileSection(file, GrannyStandardDeformableIndexSection);
  GrannyFreeFileSection(file, GrannyStandardTextureSection);
}

}  // namespace

bool ModelCompanionName(char* out, std::size_t size, const char* modelName, const char* suffix) {
  if (!out || size == 0) return false;
  out[0] = '\0';
  const char* last = modelName ? std::strrchr(modelName, '_') : nullptr;
  if (!last) return false;
  // The stem keeps its underscore: "knight_body" gives "knight_", 7 characters, and with
  // "walk.gr2" makes 15. The test below uses >= to leave room for the terminator, so `out` needs
  // at least 16 bytes.
  std::size_t stem = static_cast<std::size_t>(last - modelName) + 1;
  if (stem + std::strlen(suffix ? suffix : "") >= size) return false;  // a cut name would open another file
  std::snprintf(out, size, "%.*s%s", static_cast<int>(stem), modelName, suffix ? suffix : "");
  return true;
}

ModelResource::ModelResource() = default;

ModelResource::~ModelResource() {
  // A control that is still playing cannot be freed outright while model instances use it; Granny
  // frees it once the last of them lets go.
  for (granny_control* control : {mainChannel.control, layerChannel.control})
    if (control && !GrannyControlIsComplete(control)) GrannyFreeControlOnceUnused(control);
  for (auto& animation : animations) {
    if (animation->file) GrannyFreeFile(animation->file);
    // The list's record owns the flip-book. The channels are AnimationRecord values that may carry
    // the same pointer, so they must not delete it.
    delete animation->flipbook;
  }
  animations.clear();
  for (auto& attachment : attachments) FreeAttachment(attachment.get());
  attachments.clear();
  ReleaseTextures(textures, textureCount);
  textures = nullptr;
  textureCount = 0;
  FreeInstances(instances, instanceCount);
  instances = nullptr;
  instanceCount = 0;
  if (localPose) GrannyFreeLocalPose(localPose);
  if (attachmentPose) GrannyFreeLocalPose(attachmentPose);
  // Releases the device buffers only; the array that held them is deleted on the next line.
  ReleaseDynamicBuffers();
  delete[] dynamicBuffers;
  if (file) GrannyFreeFile(file);
}

void ModelResource::FreeInstances(ModelInstanceRecord* list, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    ModelInstanceRecord& instance = list[i];
    for (std::int32_t m = 0; m < instance.meshCount; ++m) {
      MeshRecord& mesh = instance.meshes[m];
      if (mesh.binding) GrannyFreeMeshBinding(mesh.binding);
      if (mesh.deformer) GrannyFreeMeshDeformer(mesh.deformer);
      if (mesh.indexBuffer) mesh.indexBuffer->Release();
      if (mesh.vertexBuffer) mesh.vertexBuffer->Release();
      // Only the array of pointers goes here; the textures they point to are owned and released
      // elsewhere.
      delete[] mesh.materialTextures;
    }
    if (instance.instance) GrannyFreeModelInstance(instance.instance);
    if (instance.worldPose) GrannyFreeWorldPose(instance.worldPose);
    delete[] instance.meshes;
  }
  delete[] list;
}

// Expects a fresh resource, because it writes over the file, texture and instance pointers without
// freeing earlier ones. When the file has no file information the answer is 0, yet the file stays
// held until the destructor.
int ModelResource::Load(const char* fileName) {
  granny_file* read = GrannyReadEntireFile(fileName);
  if (!read) {
    if (!ContainsNoCase(fileName, "shadow")) Log("Unable to load file %s", fileName ? fileName : "");
    return 0;
  }
  file = read;
  CopyText(path, fileName);
  missingAnimations.clear();
  int answer = 0;
  granny_file_info* info = GrannyGetFileInfo(file);
  if (!info) {
    Log("Unable to access file data in %s", path);
  } else {
    // Has to precede the copying into device buffers, or the vertices would go there with the
    // file's old axes.
    ConvertBasis(info);
    IDirect3DDevice8* device = TheDevice;
    if (info->TextureCount > 0) {
      // Textures come before instances because meshes keep pointers to ModelTexture entries. The
      // array is made at its final size and so never moves under them.
      textures = new ModelTexture[info->TextureCount];
      textureCount = info->TextureCount;
      for (int i = 0; i < textureCount; ++i) MakeTexture(device, &textures[i], info->Textures[i]);
    }
    if (info->ModelCount > 0) {
      instances = new ModelInstanceRecord[info->ModelCount];
      instanceCount = info->ModelCount;
      for (int i = 0; i < instanceCount; ++i) InstantiateModel(device, &instances[i], info->Models[i]);
    }
    // One pose large enough for the biggest skeleton serves all instances in turn, so it has to
    // wait until every model has been instantiated.
    localPose = GrannyNewLocalPose(largestBoneCount);
    answer = 1;
    if (dynamicBufferSize != 0) {
      dynamicBufferCount = kDynamicBuffers;
      // The trailing parentheses set all entries to null, which CreateDynamicBuffers takes to mean
      // not made yet.
      dynamicBuffers = new IDirect3DVertexBuffer8*[kDynamicBuffers]();
      CreateDynamicBuffers();
    }
  }
  // Nothing may read these sections after this point, so it follows the making of textures and
  // instances.
  FreeCopiedSections(file);
  return answer;
}

// Axes only: the file keeps its own units and origin.
void ModelResource::ConvertBasis(granny_file_info* info) {
  if (!info || !info->ArtToolInfo) return;
  const granny_art_tool_info* tool = info->ArtToolInfo;
  const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, back[3] = {0, 0, 1};
  float affine[3], linear[9], inverseLinear[9];
  // The file's own units and origin are passed as the target, so scale and position come out
  // unchanged and only the axes turn: x right, y up, z back. A file without art tool information
  // is left as it is.
  if (GrannyComputeBasisConversion(info, tool->UnitsPerMeter, tool->Origin, right, up, back, affine, linear,
                                   inverseLinear))
    GrannyTransformFile(info, affine, linear, inverseLinear, 0);
}

ModelTexture* ModelResource::FindTexture(const char* text) {
  for (std::int32_t i = 0; i < textureCount; ++i)
    if (ContainsNoCase(textures[i].fileName, text)) return &textures[i];
  return nullptr;
}

// The array and its count stay, and each entry becomes null, so a second call does nothing and
// CreateDynamicBuffers knows which to make.
void ModelResource::ReleaseDynamicBuffers() {
  if (!dynamicBuffers) return;
  for (std::int32_t i = 0; i < dynamicBufferCount; ++i) {
    if (dynamicBuffers[i]) dynamicBuffers[i]->Release();
    dynamicBuffers[i] = nullptr;
  }
}

void ModelResource::CreateDynamicBuffers() {
  if (!dynamicBuffers || !TheDevice || dynamicBufferSize <= 0) return;
  for (std::int32_t i = 0; i < dynamicBufferCount; ++i) {
    if (dynamicBuffers[i]) continue;  // a second restore keeps what the first made
    // Buffers in the default pool must be released before a device reset. One that fails stays
    // null, and DrawInstance skips the mesh whose turn falls on it.
    if (FAILED(TheDevice->CreateVertexBuffer(static_cast<UINT>(dynamicBufferSize),
                                             D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING, vertexFormat,
                                             D3DPOOL_DEFAULT, &dynamicBuffers[i]))) {
      Log("create vertex buffer failed");
      dynamicBuffers[i] = nullptr;
    }
  }
}
