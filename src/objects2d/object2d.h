// A picture drawn in screen space, cut into 256 x 256 tiles that live in the resource cache and are
// shared by every object showing the same file. It can scroll endlessly in one direction. Also the
// base of flip-book animations, videos and hot spots, and used directly by the overlay and menus.
#pragma once

#include <cstdint>
#include <cstdio>

#include "scene/scene_object.h"

class IDirect3DSurface8;
class IDirect3DVertexBuffer8;
struct ImageRecord;

constexpr int kTileSize = 256;

enum ScrollMode : std::int16_t { kScrollNone = 0, kScrollLeft = 1, kScrollRight = 2, kScrollUp = 3, kScrollDown = 4 };

// One vertex of a tile quad: pre-transformed position and one texture coordinate set.
struct TileVertex {
  float x, y, z, rhw, u, v;
};

class Object2D : public SceneObject {
 public:
  Object2D();
  ~Object2D() override;

  int SetName(const char* newName) override;
  void Render() override;
  void Update(float dt) override;
  int OnKey(std::uint32_t key, std::uint32_t data) override;
  int HitTest(std::int16_t x, std::int16_t y) override;
  int IsAbstract() override;
  void EndDrag(std::int16_t x, std::int16_t y) override;
  void CopyFrom(const SceneObject& other) override;
  void Save(std::FILE* file) override;
  void Load(std::FILE* file) override;

  // Slots 25 to 28.
  virtual int SetImage(const char* file);
  virtual void ReadImageSize(const char* file);
  virtual void ReleaseImage();
  virtual void FillTileQuad(IDirect3DVertexBuffer8* buffer, const float* origin, std::int16_t tile);

  // Fills the record's tiles from the picture file; with setSize the object takes the picture's
  // size. 1 on success; on failure the tiles made so far stay in the record.
  int LoadTiles(ImageRecord* record, const char* file, int setSize);
  IDirect3DVertexBuffer8* CreateQuadBuffer();

  IDirect3DSurface8* imageSurface = nullptr;  // owned; filled only by videos
  IDirect3DVertexBuffer8* quadBuffer = nullptr;
  ImageRecord* image = nullptr;  // one reference held
  std::int16_t scrollMode = kScrollNone;
  float scrollSpeed = 1000;
  std::int16_t filter = 1;  // 0 none, 1 point, 2 linear
  float scrollOrigin[3] = {0, 0, 0};

 private:
  void DrawTiles(const float* origin);
};

SceneObject* CreateObject2D();
