// Held items and clothing: models of their own, posed and drawn with the wearer.
#include <cstdio>
#include <cstring>

#include "app/device.h"
#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "scene/location.h"

// The name is a fragment to find in the stored path, in any letter case, not an exact key. Records
// that produced no models are passed over, so a file that brought none does not count as worn.
int ModelResource::HasAttachment(const char* name) {
  for (auto& attachment : attachments)
    if (attachment->modelCount != 0 && ContainsNoCase(attachment->path, name)) return 1;
  return 0;
}

void ModelResource::Attach(const char* name, std::int32_t kind) {
  if (!name || HasAttachment(name)) return;
  auto record = std::make_unique<AttachmentRecord>();
  record->kind = kind;
  // A path cut to the field would name another file: such names are refused.
  if (ContainsNoCase(name, "items") && ContainsNoCase(name, ".gr2")) {
    // A name with both "items" and ".gr2" in it is taken as a finished path. Any other is built
    // from the chapter: "hat" in chapter 2 becomes "items\Chapter2\hatb_model.gr2".
    if (CopyText(record->path, name) != std::strlen(name)) return;
  } else if (std::snprintf(record->path, sizeof record->path, "items\\Chapter%d\\%sb_model.gr2", TheCurrentChapter,
                           name) >= static_cast<int>(sizeof record->path)) {
    return;
  }
  record->file = GrannyReadEntireFile(record->path);
  if (!record->file) return;

  if (granny_file_info* info = GrannyGetFileInfo(record->file)) {
    IDirect3DDevice8* device = TheDevice;
    // While this is set, BindMesh and FindMaterialTexture work for the attachment instead of the
    // wearer, so it must be null again before the wearer's own meshes are handled.
    currentAttachment = record.get();
    ConvertBasis(info);
    // Textures come before models, because binding a mesh stores pointers into this array.
    if (info->TextureCount > 0) {
      const int count = info->TextureCount > 32767 ? 32767 : info->TextureCount;
      record->textures = new ModelTexture[count];
      record->textureCount = static_cast<std::int16_t>(count);
      for (int i = 0; i < count; ++i) MakeTexture(device, &record->textures[i], info->Textures[i]);
    }
    // BindMesh raises the size to the largest deformed mesh it meets, so counting from 0 measures
    // this attachment alone. With 3200 bytes held and 640 needed here, the buffers are made anew
    // at 3840.
    const std::int32_t heldBefore = dynamicBufferSize;
    dynamicBufferSize = 0;
    if (info->ModelCount > 0) {
      record->instances = new ModelInstanceRecord[info->ModelCount];
      record->modelCount = info->ModelCount;
      for (int i = 0; i < record->modelCount; ++i) InstantiateModel(device, &record->instances[i], info->Models[i]);
    }
    dynamicBufferSize += heldBefore;
    ReleaseDynamicBuffers();
    CreateDynamicBuffers();
    currentAttachment = nullptr;
  }
  // These sections have been copied into device buffers and textures by now. The deformable
  // vertices stay, since DrawInstance reads them for each deformed mesh it draws.
  GrannyFreeFileSection(record->file, GrannyStandardRigidVertexSection);
  GrannyFreeFileSection(record->file, GrannyStandardRigidIndexSection);
  GrannyFreeFileSection(record->file, GrannyStandardDeformableIndexSection);
  GrannyFreeFileSection(record->file, GrannyStandardTextureSection);
  attachments.push_back(std::move(record));
}

void ModelResource::Detach(const char* name) {
  // A null name takes off everything, including records without models, which the search by name
  // passes over.
  if (!name) {
    while (!attachments.empty()) {
      FreeAttachment(attachments.front().get());
      attachments.pop_front();
    }
    return;
  }
  for (auto it = attachments.begin(); it != attachments.end(); ++it) {
    if ((*it)->modelCount == 0 || !ContainsNoCase((*it)->path, name)) continue;
    FreeAttachment(it->get());
    attachments.erase(it);
    return;
  }
}

void ModelResource::FreeAttachment(AttachmentRecord* record) {
  // A record without models may still hold its file (and textures): those go too.
  if (!record) return;
  // Texture names and mesh pointers lead into the file's memory, so the file is freed last.
  for (int i = 0; i < record->textureCount; ++i)
    if (record->textures[i].texture) record->textures[i].texture->Release();
  delete[] record->textures;
  record->textures = nullptr;
  record->textureCount = 0;
  FreeInstances(record->instances, record->modelCount);
  record->instances = nullptr;
  record->modelCount = 0;
  if (record->file) GrannyFreeFile(record->file);
  record->file = nullptr;
}
