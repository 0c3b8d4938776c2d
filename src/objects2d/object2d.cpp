/*
 * Draws one picture file on the screen as a grid of 256-pixel tiles. SetName calls SetImage, which
 * takes a shared record from the resource cache and has LoadTiles cut the file into textures if
 * the record is still empty, and then makes a quad buffer that belongs to this object alone.
 * Render sets the device up, and DrawTiles rewrites that one buffer for each tile in turn. While a
 * scroll mode is on, Update moves scrollOrigin and drawing starts there instead of at position.
 */
#include "objects2d/object2d.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/device.h"
#include "app/log.h"
#include "host/d3d8/d3d8.h"
#include "host/d3dx8/d3dx8.h"
#include "host/win32/file_api.h"
#include "platform/copy_text.h"
#include "platform/resource_cache.h"
#include "platform/text_file.h"
#include "scene/record_io.h"

namespace {

constexpr ChunkTag kChunkSprite = MakeTag("SPRT");
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr UINT kQuadBytes = 4 * sizeof(TileVertex);
// The size is also the stream stride, so it must match the four position floats and two texture
// floats that kQuadFvf describes; padding would shift every vertex after the first.
static_assert(sizeof(TileVertex) == 24);

// The file to read: the converted twin when it exists.
void PictureFile(char (&path)[256], const char* file) {
  CopyText(path, file);
  if (FileExists(path, "dk")) SwapExtensionLetters(path, "dk");
}

bool OneTile(const ImageRecord* image) { return image && image->tilesAcross == 1 && image->tilesDown == 1; }

}  // namespace

SceneObject* CreateObject2D() { return new Object2D; }

Object2D::Object2D() {
  typeTag = kTagObject2D;
  saveFlags = kSavePosition | kSaveMaterial | kSaveEvents;
  material.Diffuse = {0, 0, 0, 0};
  material.Ambient = {0, 0, 0, 0};
  material.Specular = {0, 0, 0, 0};
  material.Emissive = {1, 1, 1, 1};
  material.Power = 0;
}

// Virtual dispatch no longer reaches derived classes here, so each of them has to give back its
// own resources in its own destructor.
Object2D::~Object2D() { Object2D::ReleaseImage(); }

int Object2D::SetName(const char* newName) {
  SceneObject::SetName(newName);
  // SetImage is virtual: an animation loads its whole sequence here. On failure the earlier quad
  // buffer is left in place.
  if (!SetImage(newName)) return 0;
  if (quadBuffer) quadBuffer->Release();  // named again: the buffer of the first name goes
  quadBuffer = CreateQuadBuffer();
  std::memset(&worldMatrix, 0, sizeof worldMatrix);
  worldMatrix._11 = worldMatrix._22 = worldMatrix._33 = worldMatrix._44 = 1;
  return 1;
}

int Object2D::SetImage(const char* file) {
  if (!TheResourceCache) return 0;
  // A picture that is given another file gives back the record of the one it showed.
  ImageRecord* previous = image;
  // The new record is taken before the old one goes back. If both names lead to the same record,
  // it is held throughout and its tiles need not be loaded again.
  image = TheResourceCache->AcquireImage(file);
  if (previous) TheResourceCache->ReleaseImage(previous);
  // The tiles are already there, but the size is kept per object, not taken from the record, so it
  // is read from the file.
  if (image->tileCount > 0) {
    ReadImageSize(file);
    return 1;
  }
  return LoadTiles(image, file, 1);
}

void Object2D::ReadImageSize(const char* file) {
  char path[256];
  PictureFile(path, file);
  D3DXIMAGE_INFO info;
  if (FAILED(D3DXGetImageInfoFromFileA(path, &info))) return;
  width = static_cast<std::int16_t>(info.Width);
  height = static_cast<std::int16_t>(info.Height);
  // Sides that are not multiples of 256 leave transparent space in the edge tiles, which needs
  // blending: 512 by 256 does not set the flag, 800 by 600 does.
  if (info.Width % kTileSize || info.Height % kTileSize) alphaBlend = 1;
}

// With setSize 0 the file is cut to the width and height the object already has, which is how the
// later frames of an animation are loaded.
int Object2D::LoadTiles(ImageRecord* record, const char* file, int setSize) {
  if (!record || !TheDevice) return 0;
  char path[256];
  PictureFile(path, file);
  HANDLE handle = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  const DWORD fileSize = GetFileSize(handle, nullptr);
  const DWORD size = fileSize == INVALID_FILE_SIZE ? 0 : fileSize;
  // The read fills it: no need to clear it first.
  std::unique_ptr<BYTE[]> bytes(new BYTE[size ? size : 1]);
  DWORD read = 0;
  const BOOL ok = size == 0 || ReadFile(handle, bytes.get(), size, &read, nullptr);
  CloseHandle(handle);
  if (!ok || read != size) return 0;

  D3DXIMAGE_INFO info;
  if (FAILED(D3DXGetImageInfoFromFileInMemory(bytes.get(), size, &info))) return 0;
  if (setSize) {
    width = static_cast<std::int16_t>(info.Width);
    height = static_cast<std::int16_t>(info.Height);
    if (info.Width % kTileSize || info.Height % kTileSize) alphaBlend = 1;
  }
  if (width <= 0 || height <= 0) return 0;
  IDirect3DSurface8* surface = nullptr;
  if (FAILED(TheDevice->CreateImageSurface(width, height, info.Format, &surface))) return 0;
  D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes.get(), size, nullptr, D3DX_FILTER_NONE, 0, nullptr);
  // The file's bytes are freed before the tiles are made, so that the two do not take up memory
  // together.
  bytes.reset();

  // Rounded up so that a partial tile counts: 800 by 600 gives 3 + 1 across and 2 + 1 down, 12
  // tiles. The last column then takes just the 32 pixels from 768 to 800.
  const int across = width / kTileSize + (width % kTileSize ? 1 : 0);
  const int down = height / kTileSize + (height % kTileSize ? 1 : 0);
  record->tilesAcross = static_cast<std::uint16_t>(across);
  record->tilesDown = static_cast<std::uint16_t>(down);
  // The record has room for 16 tiles: a larger picture keeps its first 16, row by row from the
  // top, and only those are drawn.
  for (int row = 0; row < down; ++row)
    for (int column = 0; column < across; ++column) {
      if (record->tileCount >= kMaxImageTiles) {
        // The index equals 16 for one tile alone, the first that does not fit, so the message
        // appears once per load.
        if (row * across + column == kMaxImageTiles) Log("picture %s needs more than 16 tiles", file);
        continue;
      }
      // A reference into the shared record: the texture is created straight in its slot, and
      // tileCount rises only afterwards, so a slot whose creation failed is not counted.
      IDirect3DTexture8*& tile = record->tiles[record->tileCount];
      if (FAILED(D3DXCreateTexture(TheDevice, kTileSize, kTileSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tile))) {
        tile = nullptr;
        surface->Release();
        return 0;
      }
      // The part goes to the tile's top-left corner; without filtering the rest of the tile is
      // transparent black.
      const RECT part{column * kTileSize, row * kTileSize, std::min<LONG>((column + 1) * kTileSize, width),
                      std::min<LONG>((row + 1) * kTileSize, height)};
      IDirect3DSurface8* level = nullptr;
      if (SUCCEEDED(tile->GetSurfaceLevel(0, &level))) {
        D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, surface, nullptr, &part, D3DX_FILTER_NONE, 0);
        level->Release();
      }
      ++record->tileCount;
    }
  surface->Release();
  return 1;
}

IDirect3DVertexBuffer8* Object2D::CreateQuadBuffer() {
  if (!TheDevice) return nullptr;
  IDirect3DVertexBuffer8* buffer = nullptr;
  if (FAILED(TheDevice->CreateVertexBuffer(kQuadBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING,
                                           kQuadFvf, D3DPOOL_SYSTEMMEM, &buffer)))
    return nullptr;
  return buffer;
}

void Object2D::Update(float dt) {
  if (scrollMode == kScrollNone) return;
  // The default speed of 1000 gives 50 pixels a second.
  const float step = dt * scrollSpeed * 0.05f;
  float& x = scrollOrigin[0];
  float& y = scrollOrigin[1];
  switch (scrollMode) {
    case kScrollLeft:
      x -= step;
      // Once the picture has left the screen it jumps to where its second copy was drawn: 800 wide
      // at -803 becomes -3. The loop covers long time steps, and the width check keeps a zero
      // width from looping for ever.
      if (width > 0)
        while (x <= -width) x += width;
      break;
    case kScrollRight:
      x += step;
      if (width > 0)
        while (x >= 800) x -= width;
      break;
    case kScrollUp:
      y -= step;
      if (height > 0)
        while (y <= -height) y += height;
      break;
    case kScrollDown:
      y += step;
      if (height > 0)
        while (y >= 600) y -= height;
      break;
    default:
      break;
  }
}

void Object2D::FillTileQuad(IDirect3DVertexBuffer8* buffer, const float* origin, std::int16_t tile) {
  if (!buffer || !image || image->tilesAcross == 0) return;
  // Tiles are numbered row by row: with 4 across, tile 5 is column 1 of row 1, offset 256 by 256.
  const float column = static_cast<float>((tile % image->tilesAcross) * kTileSize);
  const float row = static_cast<float>((tile / image->tilesAcross) * kTileSize);
  float w = kTileSize, h = kTileSize;
  // The offsets above are not scaled, so several scaled tiles would overlap or leave gaps. Scale
  // therefore applies to one-tile pictures, and HitTest uses the same condition.
  if (OneTile(image) && (scale[0] != 1.0f || scale[1] != 1.0f)) {
    w = kTileSize * scale[0];
    h = kTileSize * scale[1];
  }
  BYTE* bytes = nullptr;
  // The old contents may go, since all 96 bytes are rewritten below.
  if (FAILED(buffer->Lock(0, kQuadBytes, &bytes, D3DLOCK_DISCARD)) || !bytes) return;
  // Pixel centres lie on whole coordinates: the half-pixel shift makes texels land on pixels.
  const float left = origin[0] + column - 0.5f, top = origin[1] + row - 0.5f;
  const TileVertex quad[4] = {
      {left, top + h, 0, 1, 0, 1},
      {left, top, 0, 1, 0, 0},
      {left + w, top + h, 0, 1, 1, 1},
      {left + w, top, 0, 1, 1, 0},
  };
  std::memcpy(bytes, quad, sizeof quad);
  buffer->Unlock();
}

// Expects Render to have checked image and the device and to have bound the buffer. Fill and draw
// must alternate, because every tile uses the same four vertices.
void Object2D::DrawTiles(const float* origin) {
  for (int i = 0; i < image->tileCount && i < kMaxImageTiles; ++i) {
    FillTileQuad(quadBuffer, origin, static_cast<std::int16_t>(i));
    TheDevice->SetTexture(0, image->tiles[i]);
    TheDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }
}

void Object2D::Render() {
  if (!IsVisible() || !image || image->tileCount == 0 || !image->tiles[0] || !TheDevice) return;
  IDirect3DDevice8* device = TheDevice;
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  if (alphaBlend) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  } else {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
  for (DWORD stage = 0; stage < 2; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_MAGFILTER, static_cast<DWORD>(filter));
    device->SetTextureStageState(stage, D3DTSS_MINFILTER, static_cast<DWORD>(filter));
    device->SetTextureStageState(stage, D3DTSS_MIPFILTER, static_cast<DWORD>(filter));
  }
  const float* origin = scrollMode != kScrollNone ? scrollOrigin : position;

  if (quadBuffer) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0xFFFF0000u);
    device->SetMaterial(&material);
    device->SetStreamSource(0, quadBuffer, sizeof(TileVertex));
    device->SetVertexShader(kQuadFvf);
    DrawTiles(origin);
    if (scrollMode != kScrollNone) {
      // The wrapped copy beside the picture, so that the scroll is seamless.
      float second[3] = {scrollOrigin[0], scrollOrigin[1], scrollOrigin[2]};
      // A picture 800 wide at x -300 ends at 500, exactly where the copy begins.
      if (scrollMode == kScrollLeft) second[0] += width;
      else if (scrollMode == kScrollRight) second[0] -= width;
      else if (scrollMode == kScrollUp) second[1] += height;
      else if (scrollMode == kScrollDown) second[1] -= height;
      DrawTiles(second);
    }
  }
  // The device holds a reference to what is bound; unbinding lets the buffer and textures be freed
  // when their owners release them.
  device->SetStreamSource(0, nullptr, 0);
  device->SetTexture(0, nullptr);
}

int Object2D::OnKey(std::uint32_t, std::uint32_t) { return 0; }

// An object that shows no picture cannot be hit. The right and bottom edges are outside: 100 wide
// at x 10 covers 10 to 109. Transparent pixels count as part of the picture.
int Object2D::HitTest(std::int16_t x, std::int16_t y) {
  if (!IsVisible() || !image || image->tileCount == 0) return 0;
  const LONG left = TruncateToLong(position[0]), top = TruncateToLong(position[1]);
  LONG right = TruncateToLong(position[0] + width), bottom = TruncateToLong(position[1] + height);
  if (OneTile(image) && (scale[0] != 1.0f || scale[1] != 1.0f)) {
    right = TruncateToLong(static_cast<float>(left) + width * scale[0]);
    bottom = TruncateToLong(static_cast<float>(top) + height * scale[1]);
  }
  return x >= left && x < right && y >= top && y < bottom ? 1 : 0;
}

int Object2D::IsAbstract() { return 0; }

void Object2D::EndDrag(std::int16_t, std::int16_t) {}

void Object2D::CopyFrom(const SceneObject& other) {
  SceneObject::CopyFrom(other);
  if (other.typeTag != kTagObject2D) return;
  const Object2D& picture = static_cast<const Object2D&>(other);
  scrollMode = picture.scrollMode;
  scrollSpeed = picture.scrollSpeed;
  filter = picture.filter;
  std::memcpy(scrollOrigin, picture.scrollOrigin, sizeof scrollOrigin);
}

// Each pointer is cleared after its release, so a second call, such as the one from the
// destructor, does nothing more.
void Object2D::ReleaseImage() {
  if (imageSurface) {
    imageSurface->Release();
    imageSurface = nullptr;
  }
  if (image) {
    if (TheResourceCache) TheResourceCache->ReleaseImage(image);
    image = nullptr;
  }
  if (quadBuffer) {
    quadBuffer->Release();
    quadBuffer = nullptr;
  }
}

void Object2D::Save(std::FILE* file) {
  SceneObject::Save(file);
  ChunkWriter chunk(file, kChunkSprite);
  WriteU16(file, static_cast<std::uint16_t>(scrollMode));
  chunk.Field();
  WriteF32(file, scrollSpeed);
  chunk.Field();
  WriteU16(file, static_cast<std::uint16_t>(filter));
  chunk.Field();
  chunk.Finish();
}

void Object2D::Load(std::FILE* file) {
  SceneObject::Load(file);
  ChunkReader chunk;
  if (!chunk.Open(file, kChunkSprite)) return;
  std::uint16_t value;
  if (chunk.Next() && ReadU16(file, &value)) scrollMode = static_cast<std::int16_t>(value);
  if (chunk.Next()) ReadF32(file, &scrollSpeed);
  if (chunk.Next() && ReadU16(file, &value)) filter = static_cast<std::int16_t>(value);
  // The scroll offset is not saved, so scrolling starts again from the position the object has
  // after the base load.
  std::memcpy(scrollOrigin, position, sizeof scrollOrigin);
}
