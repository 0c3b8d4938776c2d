/*
 * Hands out shared, reference-counted records for pictures and models. Acquire finds a record or
 * appends an empty one with a count of one, and each Acquire needs a matching Release. The lists
 * hold records through unique_ptr, so pointers stay valid while other records come and go.
 * Destroying the cache frees everything whatever the counts.
 */
#include "platform/resource_cache.h"

#include <strings.h>

#include "host/d3d8/d3d8.h"
#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "scene/location.h"
#include "scene/scene.h"

ResourceCache* TheResourceCache = nullptr;

namespace {

// The tiles are raw references that erasing a record would not release, so this must run first.
void ReleaseTiles(ImageRecord& record) {
  for (int i = 0; i < record.tileCount && i < kMaxImageTiles; ++i)
    if (record.tiles[i]) {
      record.tiles[i]->Release();
      record.tiles[i] = nullptr;
    }
  record.tileCount = 0;
}

void DeleteModels(ModelRecord& record) {
  delete record.shadow;
  record.shadow = nullptr;
  delete record.model;
  record.model = nullptr;
}

// Compares addresses without reading through the pointer, so null finds nothing.
template <typename Record>
auto FindRecord(std::list<std::unique_ptr<Record>>& list, const Record* record) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == record) return it;
  return list.end();
}

// Returns the oldest match; several model records may share a name.
template <typename Record>
Record* FindByName(std::list<std::unique_ptr<Record>>& list, const char* name) {
  for (auto& r : list)
    if (::strcasecmp(r->name, name) == 0) return r.get();
  return nullptr;
}

}  // namespace

ResourceCache::ResourceCache() { TheResourceCache = this; }

ResourceCache::~ResourceCache() {
  for (auto& record : images_) ReleaseTiles(*record);
  images_.clear();
  for (auto& record : models_) DeleteModels(*record);
  models_.clear();
  if (TheResourceCache == this) TheResourceCache = nullptr;
}

ImageRecord* ResourceCache::AcquireImage(const char* name) {
  if (!name) name = "";
  if (ImageRecord* found = FindByName(images_, name)) {
    ++found->refs;
    return found;
  }
  auto record = std::make_unique<ImageRecord>();
  CopyText(record->name, name);
  record->refs = 1;
  images_.push_back(std::move(record));
  return images_.back().get();
}

void ResourceCache::ReleaseImage(ImageRecord* record) {
  auto it = FindRecord(images_, record);
  if (it == images_.end()) return;
  // With two references the count drops to one and the record stays; the next release frees it.
  if (record->refs > 1) {
    --record->refs;
    return;
  }
  ReleaseTiles(*record);
  images_.erase(it);
}

ModelRecord* ResourceCache::AcquireModel(const char* name) {
  if (!name) name = "";
  Scene* scene = TheSceneBeingLoaded ? TheSceneBeingLoaded : TheCurrentScene;
  // An own copy skips the lookup and is appended under the same name, leaving the records already
  // in use untouched.
  const bool ownCopy = scene && scene->FindObject(name, 2, 0);
  if (!ownCopy)
    if (ModelRecord* found = FindByName(models_, name)) {
      ++found->refs;
      return found;
    }
  auto record = std::make_unique<ModelRecord>();
  CopyText(record->name, name);
  record->refs = 1;
  models_.push_back(std::move(record));
  return models_.back().get();
}

void ResourceCache::ReleaseModel(ModelRecord* record) {
  auto it = FindRecord(models_, record);
  if (it == models_.end()) return;
  if (record->refs > 1) {
    --record->refs;
    return;
  }
  DeleteModels(*record);
  models_.erase(it);
}

void ResourceCache::InvalidateModels() {
  for (auto& record : models_) {
    // A record holds null pointers until its owner has loaded the model, and a shadow may be
    // absent.
    if (record->model) record->model->ReleaseDynamicBuffers();
    if (record->shadow) record->shadow->ReleaseDynamicBuffers();
  }
}

void ResourceCache::RestoreModels() {
  for (auto& record : models_) {
    if (record->model) record->model->CreateDynamicBuffers();
    if (record->shadow) record->shadow->CreateDynamicBuffers();
  }
}
