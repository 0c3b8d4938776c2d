// Model tests on the real device: a current scene whose camera looks at the canned figure, model
// files written into a temporary data folder, and pixels read back from the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gltf/gltf_builder.h"
#include "models/model_resource.h"
#include "scene/scene.h"
#include "support/picture_frames.h"
#include "support/scene_files.h"

class ModelStage {
 public:
  ModelStage();  // TheCurrentScene is the stage's scene; camera at (10, 10, 80) looking along -Z
  ~ModelStage();

  bool ok() const { return pictures_.ok(); }
  const std::string& why() const { return pictures_.why(); }
  IDirect3DDevice8* device() const { return pictures_.device(); }

  // Writes the asset as a binary model file at a data path (backslashes allowed).
  void Write(const std::string& dataPath, const gltf::Asset& asset) const;
  void WriteBytes(const std::string& dataPath, const std::vector<std::uint8_t>& bytes) const;
  // The data folder (the working directory), for scene and text files.
  const TempDataDir& data() const { return data_; }
  // Window pixel (column, row from the top) of a world point.
  std::pair<int, int> Pixel(const float* world) const;
  std::vector<std::uint32_t> Frame(const std::function<void()>& draw);

  Scene scene;

 private:
  PictureStage pictures_;
  TempDataDir data_;
};

using gltf::QuadItem;
// Clothing for the canned figure: a quad on its "Head" bone, skinned onto the figure's skeleton.
gltf::Asset HeadCloth(const std::string& texture, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// The first animation of a model file, played on the resource's first instance from clock 0.
granny_file* PlayFileAnimation(ModelResource& model, const std::string& dataPath);

// Colour tests with some room for filtering.
bool Near(std::uint32_t pixel, std::uint8_t r, std::uint8_t g, std::uint8_t b);
