// The shared cache of pictures and 3D models: objects that name the same file share one record,
// with a reference count. Filling a new record (tiling a picture, loading a model) is the job of
// the object that asked for it.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

class IDirect3DTexture8;
class ModelResource;

// A picture cut into 256 x 256 tiles, at most 16 of them.
constexpr int kMaxImageTiles = 16;

struct ImageRecord {
  char name[256] = "";
  IDirect3DTexture8* tiles[kMaxImageTiles] = {};
  std::uint16_t tileCount = 0;  // tiles filled; 0 means the picture still has to be loaded
  std::uint16_t tilesAcross = 0;
  std::uint16_t tilesDown = 0;
  std::int16_t refs = 0;
};

struct ModelRecord {
  char name[256] = "";
  ModelResource* model = nullptr;   // owned
  ModelResource* shadow = nullptr;  // owned
  std::int16_t refs = 0;
};

class ResourceCache {
 public:
  ResourceCache();
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;
  virtual ~ResourceCache();

  // The record of that name (whole, ignoring case) with one more reference, or a new empty one.
  ImageRecord* AcquireImage(const char* name);
  // Gives a reference back; the last one frees the record and its tiles. Unknown records are ignored.
  void ReleaseImage(ImageRecord* record);

  // Like AcquireImage, except that a new record is always made once the scene being read (or the
  // current scene) holds a second object whose name contains this name, so that two objects of
  // one model in a scene animate copies of their own.
  ModelRecord* AcquireModel(const char* name);
  void ReleaseModel(ModelRecord* record);

  // Device reset hooks for every cached model and shadow.
  void InvalidateModels();
  void RestoreModels();

  const std::list<std::unique_ptr<ImageRecord>>& images() const { return images_; }
  const std::list<std::unique_ptr<ModelRecord>>& models() const { return models_; }

 private:
  std::list<std::unique_ptr<ImageRecord>> images_;  // creation order
  std::list<std::unique_ptr<ModelRecord>> models_;
};

extern ResourceCache* TheResourceCache;
