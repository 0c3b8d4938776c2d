// Posing, drawing and picking of a model resource and its attachments.
#include <cmath>
#include <cstdio>

#include "app/device.h"
#include "host/d3dx8/d3dx8.h"
#include "models/model_object.h"
#include "models/model_resource.h"
#include "platform/names.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "ui/inventory.h"

namespace {

// Must match vertexFormat 0x112: three floats of position, three of normal and two of texture
// coordinates make 8 floats of 4 bytes, so 32. It is both the stream stride and the factor in the
// buffer size test of DrawInstance.
constexpr UINT kVertexBytes = 32;
constexpr const char* kHandBone = "Bone28";

void SetLinearFilters(IDirect3DDevice8* device) {
  for (DWORD stage = 0; stage < 2; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  }
}

void SetBlending(IDirect3DDevice8* device, bool on) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, on ? TRUE : FALSE);
  if (!on) return;
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// Decides whether D3DRS_NORMALIZENORMALS can stay off. A scale in the world matrix changes the
// length of the normals and with it the brightness of the lighting, so anything but exactly 1, 1,
// 1 turns normalising on. No owner counts as unscaled.
bool UnitScale(const SceneObject* owner) {
  return !owner || (owner->scale[0] == 1.0f && owner->scale[1] == 1.0f && owner->scale[2] == 1.0f);
}

}  // namespace

// The clock must be set before sampling, and sampling must fill the local pose before the world
// pose is built from it. The local pose is only scratch space, overwritten by the next instance
// that uses it; instance.worldPose is the lasting result that DrawInstance and HitTest read. The
// offset is the matrix the skeleton's root is placed under, so the bones end up in world space.
void ModelResource::PoseInstance(ModelInstanceRecord& instance, granny_local_pose* pose, const float* offset) {
  granny_skeleton* skeleton = GrannyGetSourceSkeleton(instance.instance);
  if (!skeleton) return;
  const int bones = skeleton->BoneCount;
  GrannySetModelClock(instance.instance, clock);
  GrannySampleModelAnimations(instance.instance, 0, bones, pose);
  GrannyBuildWorldPose(skeleton, 0, bones, pose, offset, instance.worldPose);
}

void ModelResource::Animate(SceneObject* owner, float dt, const D3DMATRIX& world) {
  // A script may ask for any number of seconds; a clock that is no number would sample outside
  // every curve.
  if (!std::isfinite(clock + dt)) dt = 0;
  // One clock drives the model's own instances and those of its attachments, so they stay in step.
  clock += dt;
  AdvanceMorph(owner, dt);
  for (std::int32_t i = 0; i < instanceCount; ++i) PoseInstance(instances[i], localPose, &world.m[0][0]);

  for (auto& attachment : attachments) {
    // Attachments sample into a pose of their own because the hand lookup below still reads
    // localPose; sharing it would let the first attachment overwrite the wearer's bones.
    if (attachment->modelCount == 0) continue;
    // Made once; made again only when a later attachment brings a larger skeleton than it holds.
    if (attachmentPose && GrannyGetLocalPoseBoneCount(attachmentPose) < largestBoneCount) {
      GrannyFreeLocalPose(attachmentPose);
      attachmentPose = nullptr;
    }
    if (!attachmentPose) attachmentPose = GrannyNewLocalPose(largestBoneCount);
    for (std::int32_t i = 0; i < attachment->modelCount; ++i) {
      ModelInstanceRecord& item = attachment->instances[i];
      // Clothing is posed under the wearer's own world matrix. This pose serves its rigid meshes;
      // its deformable ones are skinned from the wearer's world pose in DrawInstance.
      if (attachment->kind == kAttachClothing) {
        PoseInstance(item, attachmentPose, &world.m[0][0]);
        continue;
      }
      // A held item follows the wearer's hand; a wearer without that bone holds it at its root.
      D3DMATRIX hand = world;
      granny_skeleton* wearer = instanceCount > 0 ? GrannyGetSourceSkeleton(instances[0].instance) : nullptr;
      int bone = -1;
      // On success the hand bone's world matrix replaces the copy of `world` and becomes the
      // item's root. It is computed from the local pose sampled above, so the wearer has to be
      // posed before the attachments.
      if (wearer && GrannyFindBoneByName(wearer, kHandBone, &bone))
        GrannyGetWorldMatrixFromLocalPose(wearer, bone, localPose, &world.m[0][0], &hand.m[0][0]);
      PoseInstance(item, attachmentPose, &hand.m[0][0]);
    }
  }

  // The end tests come before completed controls are freed: the channels hold plain granny_control
  // pointers, and a freed control can no longer be asked whether it has ended.
  TestAnimationEnds(owner);
  for (std::int32_t i = 0; i < instanceCount; ++i) GrannyFreeCompletedModelControls(instances[i].instance);
  if (flipbookRunning) StepFlipbook(owner, dt);
}

// Sets every state it relies on, then draws the model and, unless it is a shadow, its attachments.
// It uses the world poses left by the last Animate. A null owner is allowed: the material then
// stays as it was, and lighting is on.
void ModelResource::Draw(ModelObject* owner, int asShadow) {
  IDirect3DDevice8* device = TheDevice;
  if (!device || !TheCurrentScene) return;  // the camera belongs to the current scene
  const SceneCamera& camera = TheCurrentScene->camera;
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device->SetTransform(D3DTS_VIEW, &camera.camera.View4x4);
  device->SetTransform(D3DTS_PROJECTION, &camera.camera.Projection4x4);
  if (owner) device->SetMaterial(&owner->material);
  device->SetRenderState(D3DRS_AMBIENT, AmbientColour(camera.ambient));
  device->SetRenderState(D3DRS_LIGHTING, owner ? owner->lighting : TRUE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_NORMALIZENORMALS, UnitScale(owner) ? FALSE : TRUE);
  SetLinearFilters(device);
  SetBlending(device, (owner && owner->alphaBlend) || asShadow == 1);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);

  // currentAttachment works as a hidden argument to DrawInstance, which uses it to recognise
  // clothing. It must be null for the model's own instances and is cleared again after the loop so
  // no later draw sees a stale one.
  currentAttachment = nullptr;
  for (std::int32_t i = 0; i < instanceCount; ++i) DrawInstance(device, instances[i], owner);
  if (!asShadow) {
    for (auto& attachment : attachments) {
      currentAttachment = attachment.get();
      // Without an owner here, the texture override of the wearer does not reach held items and
      // clothing.
      for (std::int32_t i = 0; i < attachment->modelCount; ++i) DrawInstance(device, attachment->instances[i], nullptr);
    }
  }
  currentAttachment = nullptr;
}

// Items in the inventory bar are drawn flat in window units.
void ModelResource::DrawInInventory(ModelObject* owner) {
  IDirect3DDevice8* device = TheDevice;
  if (!device) return;
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  D3DXMATRIX view, projection;
  D3DXMatrixIdentity(&view);
  // The origin lies in the middle of the window: x runs from -400 to 400, y from -300 at the
  // bottom to 300 at the top. The near plane at -100 keeps parts of an item that lie somewhat in
  // front of z = 0.
  D3DXMatrixOrthoLH(&projection, 800, 600, -100, 10000);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  if (owner) device->SetMaterial(&owner->material);
  // The inventory's ambient colour wins over the scene's; with neither, the render state keeps its
  // last value.
  if (TheInventory)
    device->SetRenderState(D3DRS_AMBIENT, AmbientColour(TheInventory->ambientColour));
  else if (TheCurrentScene)
    device->SetRenderState(D3DRS_AMBIENT, AmbientColour(TheCurrentScene->camera.ambient));
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_NORMALIZENORMALS, UnitScale(owner) ? FALSE : TRUE);
  SetLinearFilters(device);
  SetBlending(device, owner && owner->alphaBlend);
  // Both sides of each triangle are drawn here, where Draw culls one.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  currentAttachment = nullptr;
  for (std::int32_t i = 0; i < instanceCount; ++i) DrawInstance(device, instances[i], nullptr);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

// Picks in rising priority: the material's texture, the flip-book frame, the owner's override. The
// flip-book applies only to a material that has a device texture and whose file name contains
// replacedTexture.
IDirect3DTexture8* ModelResource::GroupTexture(ModelTexture* materialTexture, ModelObject* owner) {
  ModelTexture* chosen = nullptr;
  if (flipbookRunning && flipbookChannel.flipbook && materialTexture && materialTexture->texture &&
      ContainsNoCase(materialTexture->fileName, flipbookChannel.flipbook->replacedTexture)) {
    char frame[80];
    // Frames count from 0 but names from 1, with at least two digits: for frameName "fire", frame
    // 0 looks for "fire01" and frame 9 for "fire10".
    std::snprintf(frame, sizeof frame, "%s%02d", flipbookChannel.flipbook->frameName, flipbookFrame + 1);
    chosen = FindTexture(frame);
  }
  // An override replaces the frame too, found or not; what is not found falls back to the material.
  if (owner && owner->textureOverride[0]) chosen = FindTexture(owner->textureOverride);
  if (!chosen) chosen = materialTexture;
  return chosen ? chosen->texture : nullptr;
}

// A rigid mesh draws from its static buffer with its bone's matrix as the world transform. A
// deformable mesh is skinned on the CPU into a dynamic buffer, which already puts its vertices in
// world space. A mesh that lacks what its path needs is skipped, and the others still draw.
void ModelResource::DrawInstance(IDirect3DDevice8* device, ModelInstanceRecord& instance, ModelObject* owner) {
  if (!device || !instance.worldPose) return;
  device->SetVertexShader(vertexFormat);
  granny_matrix_4x4* matrices = GrannyGetWorldPoseComposite4x4Array(instance.worldPose);
  const int poseBones = GrannyGetWorldPoseBoneCount(instance.worldPose);
  const bool clothing = currentAttachment && currentAttachment->kind == kAttachClothing;
  for (std::int32_t m = 0; m < instance.meshCount; ++m) {
    MeshRecord& mesh = instance.meshes[m];
    if (!mesh.indexBuffer || mesh.materialCount < 1) continue;
    const int* toBone = GrannyGetMeshBindingToBoneIndices(mesh.binding);
    const int bindings = GrannyGetMeshBindingBoneCount(mesh.binding);
    const int n = GrannyGetMeshVertexCount(mesh.mesh);
    device->SetIndices(mesh.indexBuffer, 0);
    if (mesh.vertexBuffer) {
      // A rigid mesh follows a single bone, the first of its binding. The index is checked against
      // the pose because it selects an entry of the matrix array.
      if (!toBone || bindings < 1 || toBone[0] < 0 || toBone[0] >= poseBones) continue;
      device->SetStreamSource(0, mesh.vertexBuffer, kVertexBytes);
      device->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(matrices[toBone[0]]));
    } else {
      if (!mesh.deformer || dynamicBufferCount == 0 || !dynamicBuffers) continue;
      // Buffers are taken in turn, with four of them 0, 1, 2, 3, 0 and so on, so that a mesh does
      // not overwrite vertices that the draw just before it may still be reading.
      IDirect3DVertexBuffer8* buffer = dynamicBuffers[nextDynamicBuffer % dynamicBufferCount];
      ++nextDynamicBuffer;
      // The whole mesh must fit: 1000 vertices need 32000 bytes. The product is taken in 64 bits
      // so that a large count cannot wrap and pass the test.
      if (!buffer || static_cast<long long>(n) * kVertexBytes > dynamicBufferSize) continue;
      BYTE* out = nullptr;
      if (FAILED(buffer->Lock(0, 0, &out, 0))) continue;
      if (clothing && instanceCount > 0) {
        // Granny gives the size in bytes and the vector counts floats: ten 4x4 matrices are 640
        // bytes, so 160 floats.
        clothingSkin.assign(static_cast<std::size_t>(GrannyGetMeshBinding4x4ArraySize(mesh.binding, bindings)) /
                                sizeof(float),
                            0.0f);
        GrannyBuildMeshBinding4x4Array(mesh.binding, instances[0].worldPose, 0, bindings, clothingSkin.data());
        // The matrices were built in the mesh's own binding order, so no bone index table is
        // passed. The other two calls hand over the whole pose and need toBone to find each
        // matrix.
        GrannyDeformVertices(mesh.deformer, nullptr, clothingSkin.data(), n, GrannyGetMeshVertices(mesh.mesh), out);
      } else if (morphRunning && mesh.morphTargetCount > 0) {
        GrannyDeformVertices(mesh.deformer, toBone, &matrices[0][0][0], n,
                             GrannyGetMeshMorphVertices(mesh.mesh, mesh.morphFrame), out);
      } else {
        GrannyDeformVertices(mesh.deformer, toBone, &matrices[0][0][0], n, GrannyGetMeshVertices(mesh.mesh), out);
      }
      buffer->Unlock();
      device->SetStreamSource(0, buffer, kVertexBytes);
      D3DXMATRIX identity;
      // The skinned vertices are in world space already; a leftover world matrix would move them a
      // second time.
      D3DXMatrixIdentity(&identity);
      device->SetTransform(D3DTS_WORLD, &identity);
    }
    const int groups = GrannyGetMeshTriangleGroupCount(mesh.mesh);
    const granny_tri_material_group* group = GrannyGetMeshTriangleGroups(mesh.mesh);
    for (int g = 0; g < groups && group; ++g) {
      const granny_tri_material_group& tri = group[g];
      // A group without a usable texture is still drawn, with whatever the previous group of this
      // mesh left on stage 0.
      if (tri.MaterialIndex >= 0 && tri.MaterialIndex < mesh.materialCount)
        if (IDirect3DTexture8* texture = GroupTexture(mesh.materialTextures[tri.MaterialIndex], owner))
          device->SetTexture(0, texture);
      // TriFirst counts triangles while Direct3D wants an index: TriFirst 20 with TriCount 10
      // starts at index 60 and uses indices 60 to 89.
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(n), 3u * static_cast<UINT>(tri.TriFirst),
                                   static_cast<UINT>(tri.TriCount));
    }
    // Keeps the next mesh from inheriting this one's last texture.
    device->SetTexture(0, nullptr);
  }
}

// Returns 1 at the first bone box the ray meets, with no search for the nearest. Only the model's
// own instances are tested, in the pose of the last Animate; attachments are not.
int ModelResource::HitTest(std::int16_t x, std::int16_t y) {
  if (!TheCurrentScene) return 0;
  float origin[3], direction[3];
  // The picking ray counts y from the bottom, so window row 0 becomes 599 and row 599 becomes 0.
  GrannyGetPickingRay(&TheCurrentScene->camera.camera, 800, 600, x, 599 - y, origin, direction);
  for (std::int32_t i = 0; i < instanceCount; ++i) {
    ModelInstanceRecord& instance = instances[i];
    if (!instance.worldPose) continue;
    const int poseBones = GrannyGetWorldPoseBoneCount(instance.worldPose);
    for (std::int32_t m = 0; m < instance.meshCount; ++m) {
      MeshRecord& mesh = instance.meshes[m];
      if (mesh.materialCount < 1 || !mesh.mesh) continue;
      const int* toBone = GrannyGetMeshBindingToBoneIndices(mesh.binding);
      const int bindings = GrannyGetMeshBindingBoneCount(mesh.binding);
      for (int k = 0; k < bindings && toBone && k < mesh.mesh->BoneBindingCount; ++k) {
        if (toBone[k] < 0 || toBone[k] >= poseBones) continue;
        // The boxes are stored in the space of their bones, so they need the plain bone matrix,
        // not the composite one that DrawInstance uses to carry vertices from the rest pose.
        const auto* bone = reinterpret_cast<const D3DMATRIX*>(GrannyGetWorldPose4x4(instance.worldPose, toBone[k]));
        const granny_bone_binding& box = mesh.mesh->BoneBindings[k];
        if (GrannyRayIntersectsBox(bone, box.OBBMin, box.OBBMax, origin, direction)) return 1;
      }
    }
  }
  return 0;
}
