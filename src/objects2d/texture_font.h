// Draws 8-bit text on the device from one texture holding every glyph of a GDI font (codes 32 to
// 255), as batches of screen-space quads.
#pragma once

#include <cstdint>

#include "host/d3d8/d3d8.h"

class TextureFont {
 public:
  // flags: 1 bold, 2 italic, 4 depth test while drawing.
  TextureFont(const char* fontName, std::uint32_t heightInPoints, std::uint32_t flags);
  ~TextureFont();
  TextureFont(const TextureFont&) = delete;
  TextureFont& operator=(const TextureFont&) = delete;

  // Rasterizes the glyphs into the texture (managed: it survives a device reset).
  HRESULT InitDeviceObjects(IDirect3DDevice8* device);
  // The vertex buffer and the two state blocks, made again after every device reset.
  HRESULT RestoreDeviceObjects();
  // Safe to repeat.
  HRESULT InvalidateDeviceObjects();
  HRESULT DeleteDeviceObjects();

  // Widest line and the rows' total height, in pixels.
  HRESULT GetTextExtent(const char* text, SIZE* size);
  // Top-left corner at (x, y), colour A8R8G8B8; a line feed starts a new row.
  HRESULT DrawText(float x, float y, std::uint32_t colour, const char* text);

  static constexpr int kFirstCode = 32;
  static constexpr int kGlyphCount = 224;

  char fontName[80];
  std::uint32_t fontHeight;
  std::uint32_t fontFlags;
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* glyphTexture = nullptr;
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  std::uint32_t textureWidth = 1024;
  std::uint32_t textureHeight = 1024;
  float textScale = 1.0f;
  float glyphCoords[kGlyphCount][4] = {};  // left, top, right, bottom
  std::uint32_t savedStateBlock = 0;
  std::uint32_t drawStateBlock = 0;

 private:
  void RecordDrawStates();
};
