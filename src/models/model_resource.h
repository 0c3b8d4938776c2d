// A loaded 3D model with its textures, meshes and buffers. Only the part the resource cache
// relies on stands here so far; the model loader fills in the rest.
#pragma once

class ModelResource {
 public:
  ModelResource() = default;
  ModelResource(const ModelResource&) = delete;
  ModelResource& operator=(const ModelResource&) = delete;
  virtual ~ModelResource() = default;

  // The dynamic vertex buffers do not survive a device reset: released before it, made again after.
  virtual void ReleaseDynamicBuffers() {}
  virtual void CreateDynamicBuffers() {}
};
