// The building steps of a model load, used again for every attachment.
#include <algorithm>
#include <cstring>

#include "app/log.h"
#include "host/d3dx8/d3dx8.h"
#include "models/model_resource.h"

namespace {

// Three floats of position, three of normal and two of texture coordinates: 12 + 12 + 8 bytes.
constexpr int kVertexBytes = 32;

// On false the format is left unset, so the caller must give up before using it. The two 16-bit
// kinds share DXT1, whose blocks can carry one-bit alpha themselves.
bool S3tcFormat(int subFormat, D3DFORMAT* format) {
  switch (subFormat) {
    case GrannyS3TCBGR565:
    case GrannyS3TCBGRA5551: *format = D3DFMT_DXT1; return true;
    case GrannyS3TCBGRA8888MappedAlpha: *format = D3DFMT_DXT2; return true;
    case GrannyS3TCBGRA8888InterpolatedAlpha: *format = D3DFMT_DXT4; return true;
    default: return false;
  }
}

// Stored blocks go in as they are, never past the end of the level.
void FillS3tc(IDirect3DTexture8* texture, const granny_texture_image& image) {
  for (int level = 0; level < image.MIPLevelCount; ++level) {
    const granny_texture_mip_level& mip = image.MIPLevels[level];
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    // A level without a description means the texture has no more levels, which ends the loop. A
    // failed lock costs just that one level.
    if (FAILED(texture->GetLevelDesc(static_cast<UINT>(level), &desc))) break;
    if (FAILED(texture->LockRect(static_cast<UINT>(level), &locked, nullptr, 0))) continue;
    // The smaller of the two sizes is copied: a 64x64 DXT1 level holds 16 x 16 blocks of 8 bytes,
    // 2048 in all, so 4096 stored bytes would be cut to 2048.
    if (mip.PixelBytes && mip.PixelByteCount > 0)
      std::memcpy(locked.pBits, mip.PixelBytes, std::min<std::size_t>(static_cast<std::size_t>(mip.PixelByteCount), desc.Size));
    texture->UnlockRect(static_cast<UINT>(level));
  }
}

void FillColours(IDirect3DTexture8* texture, const granny_texture* source, int levels) {
  for (int level = 0; level < levels; ++level) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(static_cast<UINT>(level), &locked, nullptr, 0))) continue;
    // Sides halve per level but stop at 1: a 64x16 image at level 5 is 2x1, where the shift alone
    // would give a height of 0.
    const int width = std::max(1, source->Width >> level), height = std::max(1, source->Height >> level);
    GrannyCopyTextureImage(source, 0, level, GrannyBGRA8888PixelFormat, width, height, locked.Pitch, locked.pBits);
    texture->UnlockRect(static_cast<UINT>(level));
    // This rebuilds the smaller levels from the one just copied. The next pass then overwrites its
    // own level with the stored image, so stored levels win and filtering fills just those below
    // the last one copied.
    D3DXFilterTexture(texture, nullptr, static_cast<UINT>(level), D3DX_DEFAULT);
  }
}

}  // namespace

// Leaves a usable record whatever happens: the name is set first and the texture stays null on any
// failure. A material can therefore still find its entry by name and get a null texture from it.
// The name is borrowed from the loaded file, which must outlive the record.
void ModelResource::MakeTexture(IDirect3DDevice8* device, ModelTexture* out, granny_texture* texture) {
  out->fileName = texture && texture->FromFileName ? texture->FromFileName : "";
  out->texture = nullptr;
  if (!texture || texture->TextureType != GrannyColorMapTextureType || texture->ImageCount != 1 ||
      !texture->Images) {
    Log("This app only works with single-image ColorMapTextureType textures");
    return;
  }
  if (!device || texture->Width <= 0 || texture->Height <= 0) return;
  const granny_texture_image& image = texture->Images[0];
  const int levels = std::max(image.MIPLevelCount, 0);
  if (texture->Encoding == GrannyS3TCTextureEncoding) {
    D3DFORMAT format;
    if (!S3tcFormat(texture->SubFormat, &format)) return;
    if (FAILED(device->CreateTexture(static_cast<UINT>(texture->Width), static_cast<UINT>(texture->Height),
                                     static_cast<UINT>(levels), 0, format, D3DPOOL_MANAGED, &out->texture))) {
      out->texture = nullptr;
      return;
    }
    FillS3tc(out->texture, image);
    return;
  }
  if (levels == 0 ||  // a level count of 0 would ask for a whole chain the file does not hold
      FAILED(D3DXCreateTexture(device, static_cast<UINT>(texture->Width), static_cast<UINT>(texture->Height),
                               static_cast<UINT>(levels), 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &out->texture))) {
    Log("CreateTexture failed");
    out->texture = nullptr;
    return;
  }
  // The texture may have fewer levels than were asked for, as a 4x4 image has no more than three
  // (4, 2, 1), so the smaller count bounds the filling.
  FillColours(out->texture, texture, std::min<int>(levels, static_cast<int>(out->texture->GetLevelCount())));
}

// Builds the playing instance, a world pose of its own and the mesh records. The bone count also
// raises largestBoneCount, by which Animate sizes the local pose shared among attachments.
void ModelResource::InstantiateModel(IDirect3DDevice8* device, ModelInstanceRecord* out, granny_model* model) {
  const int bones = model && model->Skeleton ? model->Skeleton->BoneCount : 0;
  largestBoneCount = std::max(largestBoneCount, bones);
  out->instance = GrannyInstantiateModel(model);
  out->worldPose = GrannyNewWorldPose(bones);
  const int meshes = model && out->instance ? std::max(model->MeshBindingCount, 0) : 0;
  if (meshes == 0) return;
  out->meshes = new MeshRecord[meshes];
  out->meshCount = meshes;
  for (int i = 0; i < meshes; ++i) BindMesh(device, &out->meshes[i], model->MeshBindings[i].Mesh, out->instance);
}

// Prepares a mesh for one of two ways of drawing. A rigid mesh gets a vertex buffer filled once
// and moved by a matrix; any other gets a deformer and is written into a shared dynamic buffer at
// each draw. DrawInstance tells them apart by whether vertexBuffer is set.
void ModelResource::BindMesh(IDirect3DDevice8* device, MeshRecord* out, granny_mesh* mesh,
                             granny_model_instance* instance) {
  out->morphFrame = 0;
  out->morphTargetCount = 0;
  out->mesh = mesh;
  if (!mesh) return;
  granny_skeleton* skeleton = GrannyGetSourceSkeleton(instance);
  // A binding normally maps a mesh onto its own skeleton. For clothing the target is the skeleton
  // of the wearer's first instance, so the bone indices of the binding count the wearer's bones
  // and must be used with the wearer's pose.
  granny_skeleton* onto = skeleton;
  if (currentAttachment && currentAttachment->kind == kAttachClothing && instanceCount > 0 && instances[0].instance)
    onto = GrannyGetSourceSkeleton(instances[0].instance);  // clothing follows the wearer's bones
  out->binding = GrannyNewMeshBinding(mesh, skeleton, onto);

  // Indices take two bytes each, so 300 of them need a 600-byte buffer. If the buffer can't be
  // made the pointer stays null, and DrawInstance passes the mesh over.
  const int indices = GrannyGetMeshIndexCount(mesh);
  if (indices > 0 && device &&
      SUCCEEDED(device->CreateIndexBuffer(static_cast<UINT>(indices) * 2, D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING,
                                          D3DFMT_INDEX16, D3DPOOL_MANAGED, &out->indexBuffer))) {
    BYTE* bytes = nullptr;
    if (SUCCEEDED(out->indexBuffer->Lock(0, 0, &bytes, 0))) {
      GrannyCopyMeshIndices(mesh, 2, bytes);
      out->indexBuffer->Unlock();
    }
  } else {
    out->indexBuffer = nullptr;
  }

  // The size is that of the converted vertices, not of the file's own layout: 100 vertices take
  // 3200 bytes.
  const int bytes = kVertexBytes * GrannyGetMeshVertexCount(mesh);
  if (GrannyMeshIsRigid(mesh)) {
    if (bytes > 0 && device &&
        SUCCEEDED(device->CreateVertexBuffer(static_cast<UINT>(bytes), D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING,
                                             vertexFormat, D3DPOOL_MANAGED, &out->vertexBuffer))) {
      BYTE* vertices = nullptr;
      if (SUCCEEDED(out->vertexBuffer->Lock(0, 0, &vertices, 0))) {
        // The vertices are converted to the layout that the buffer's stride and format describe,
        // whatever the file stored.
        GrannyCopyMeshVertices(mesh, GrannyPNT332VertexType, vertices);
        out->vertexBuffer->Unlock();
      }
    } else {
      out->vertexBuffer = nullptr;
    }
  } else {
    // The maximum is enough, not the sum, because a dynamic buffer is refilled for one mesh at a
    // time. Meshes of 100 and 250 vertices need 8000 bytes, not 11200.
    dynamicBufferSize = std::max(dynamicBufferSize, bytes);
    // Without a deformer the mesh keeps its record but is not drawn. Positions and normals are
    // both deformed, so lighting follows the pose.
    out->deformer = GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh), GrannyPNT332VertexType, GrannyDeformPositionNormal);
    if (!out->deformer)
      Log("Granny didn't find a matching deformer for the vertex format used by mesh %s", mesh->Name ? mesh->Name : "");
    // The count is held in 16 bits, so it is clamped before it is narrowed.
    out->morphTargetCount = static_cast<std::int16_t>(std::clamp(GrannyGetMeshMorphTargetCount(mesh), 0, 32767));
  }

  const int materials = std::max(mesh->MaterialBindingCount, 0);
  if (materials == 0) return;
  // There is one entry per material binding, in the same order, because triangle groups pick their
  // texture by that index. A null entry means that no texture matched.
  out->materialTextures = new ModelTexture*[materials];
  out->materialCount = materials;
  for (int i = 0; i < materials; ++i) out->materialTextures[i] = FindMaterialTexture(mesh->MaterialBindings[i].Material);
}

// The one exact name comparison: a material's texture is the model texture of the very same name.
ModelTexture* ModelResource::FindMaterialTexture(granny_material* material) {
  granny_texture* texture = GrannyGetMaterialTextureByType(material, GrannyDiffuseColorTexture);
  if (!texture || !texture->FromFileName) return nullptr;
  // An attachment's materials are looked up among its own textures alone, so an equal name in the
  // wearer's file can't be taken by mistake.
  ModelTexture* list = currentAttachment ? currentAttachment->textures : textures;
  const int count = currentAttachment ? currentAttachment->textureCount : textureCount;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(list[i].fileName, texture->FromFileName) == 0) return &list[i];
  return nullptr;
}
