/*
 * Plays a Bink video by decoding frames into a system-memory surface and copying that onto the
 * back buffer. Open makes the video and surface together, and Close frees both. Update advances
 * the video when the library says a frame is due, while DrawFrame copies the current frame on each
 * background pass, so drawing may run faster than the video.
 */
#include "objects2d/video_object.h"

#include <cstring>

#include "app/device.h"
#include "app/log.h"
#include "host/d3d8/d3d8.h"

SceneObject* CreateVideoObject() { return new VideoObject; }

VideoObject::VideoObject() {
  typeTag = kTagVideo;
  alphaBlend = 1;
}

VideoObject::~VideoObject() { Close(); }

int VideoObject::SetName(const char* newName) {
  SceneObject::SetName(newName);
  if (!SetImage(newName)) return 0;
  std::memset(&worldMatrix, 0, sizeof worldMatrix);
  worldMatrix._11 = worldMatrix._22 = worldMatrix._33 = worldMatrix._44 = 1;
  return 1;
}

int VideoObject::Open(const char* file) {
  Close();  // named again: the first video goes
  video = BinkOpen(file, 0);
  if (!video) {
    Log("Could not open Bink file");
    return 0;
  }
  width = static_cast<std::int16_t>(video->Width);
  height = static_cast<std::int16_t>(video->Height);
  // CopyRects does not convert formats, so the surface must share the back buffer's.
  if (!TheDevice || FAILED(TheDevice->CreateImageSurface(video->Width, video->Height, BackBufferFormat, &imageSurface)) ||
      !imageSurface) {
    // Cleared so that Close does not release a pointer the failed call left behind.
    imageSurface = nullptr;
    Log("Could not create bink surface");
    Close();
    return 0;
  }
  const std::int32_t type = BinkDX8SurfaceType(imageSurface);
  if (type == -1 || type == 0) {
    Log("Invalid bink surface type");
    Close();
    return 0;
  }
  surfaceType = static_cast<std::uint32_t>(type);
  return 1;
}

// Clearing each pointer lets Open, its failure paths and the destructor call this repeatedly.
void VideoObject::Close() {
  if (video) BinkClose(video);
  video = nullptr;
  if (imageSurface) imageSurface->Release();
  imageSurface = nullptr;
  if (quadBuffer) quadBuffer->Release();
  quadBuffer = nullptr;
}

// Empty because the frame is drawn in RenderBackground.
void VideoObject::Render() {}

void VideoObject::RenderBackground() {
  if (active) DrawFrame();
}

void VideoObject::Update(float) {
  // The library paces the video; after the last frame it goes on from the first.
  if (!active || !video) return;
  // Non-zero means the next frame is not due yet, so the last one stays on the surface.
  if (BinkWait(video) != 0) return;
  BinkDoFrame(video);
  BinkNextFrame(video);
}

void VideoObject::DrawFrame() {
  if (!video || !imageSurface || !TheDevice) return;
  if (classFlag == 0) {
    Update(0);
    classFlag = 1;
  }
  D3DLOCKED_RECT locked;
  // If the lock fails, the surface's earlier contents are still copied below.
  if (SUCCEEDED(imageSurface->LockRect(&locked, nullptr, 0))) {
    BinkCopyToBuffer(video, locked.pBits, locked.Pitch, video->Height, 0, 0, surfaceType);
    imageSurface->UnlockRect();
  }
  IDirect3DSurface8* back = nullptr;
  if (FAILED(TheDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return;
  const RECT source = {0, 0, static_cast<LONG>(video->Width), static_cast<LONG>(video->Height)};
  const POINT at = {TruncateToLong(position[0]), TruncateToLong(position[1])};
  if (FAILED(TheDevice->CopyRects(imageSurface, &source, 1, back, &at))) Log("CopyRects failed");
  // GetBackBuffer added a reference; keeping it would make a later device reset fail.
  back->Release();
}

int VideoObject::OnKey(std::uint32_t, std::uint32_t) { return 0; }

int VideoObject::HitTest(std::int16_t x, std::int16_t y) {
  if (!IsVisible()) return 0;
  // The right and bottom edges are outside: at x 100 with a width of 320, columns 100 to 419 hit.
  const LONG left = TruncateToLong(position[0]), top = TruncateToLong(position[1]);
  const LONG right = TruncateToLong(position[0] + width), bottom = TruncateToLong(position[1] + height);
  return x >= left && x < right && y >= top && y < bottom ? 1 : 0;
}

int VideoObject::IsAbstract() { return 0; }
