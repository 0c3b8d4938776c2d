// Screen pictures on the real device: a window and device set up as the game's, with the resource
// cache, picture files written by ImageMagick, and frames read back through the front buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/d3d8/d3d8.h"
#include "support/d3d8_device.h"
#include "support/image_files.h"

class ResourceCache;

class PictureStage {
 public:
  PictureStage();  // opens the device (check ok()), sets TheDevice and makes TheResourceCache
  ~PictureStage();
  PictureStage(const PictureStage&) = delete;
  PictureStage& operator=(const PictureStage&) = delete;

  bool ok() const { return device_ != nullptr; }
  const std::string& why() const { return why_; }
  IDirect3DDevice8* device() const { return device_; }

  // Writes `picture` as a file of the type its extension names; extra convert options may follow.
  std::string WritePicture(const std::string& name, const RgbaPicture& picture, const std::string& options = "");
  // Clears to `background`, runs `draw` inside a scene, presents, and reads the front buffer
  // (800 x 600, 0xAARRGGBB, rows from the top).
  std::vector<std::uint32_t> Frame(const std::function<void()>& draw, D3DCOLOR background = 0xFF000000);

  ImageTempDir& dir() { return dir_; }

 private:
  TestDevice test_;
  IDirect3DDevice8* device_ = nullptr;
  std::string why_;
  ImageTempDir dir_;
};

// A picture of opaque colours that differ from pixel to pixel (x in red and blue, y in green).
RgbaPicture MakeOpaquePicture(int width, int height);
