// A video shown inside a scene at a fixed screen position in its own size (a television, a moving
// backdrop). It plays in a loop, paced by the video library, while its scene is current, and is
// copied straight onto the back buffer in the scene's first draw pass so that every other object
// is drawn over it.
#pragma once

#include <cstdint>

#include "host/bink/bink.h"
#include "objects2d/object2d.h"

class VideoObject : public Object2D {
 public:
  VideoObject();
  ~VideoObject() override;

  int SetName(const char* newName) override;
  void Render() override;
  void RenderBackground() override;
  void Update(float dt) override;
  int OnKey(std::uint32_t key, std::uint32_t data) override;
  int HitTest(std::int16_t x, std::int16_t y) override;
  int IsAbstract() override;
  // The picture slots open and close the video.
  int SetImage(const char* file) override { return Open(file); }
  void ReleaseImage() override { Close(); }

  // Opens the video and makes its frame surface. 1 on success; on failure no video stays open.
  int Open(const char* file);
  void Close();
  // Copies the latest frame onto the back buffer; the first call decodes the first frame.
  void DrawFrame();

  HBINK video = nullptr;  // owned
  std::uint32_t surfaceType = 0;
};

SceneObject* CreateVideoObject();
