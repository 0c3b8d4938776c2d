// A memory device context of the GDI stand-in with a top-down 32-bit bitmap and a font selected,
// as the texture fonts draw their glyphs.
#pragma once

#include <cstdint>

#include "host/gdi/gdi.h"

struct Canvas {
  // Takes the font, which goes with the canvas.
  Canvas(int w, int h, HFONT f);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  unsigned char Blue(int x, int y) const { return static_cast<unsigned char>(bits[y * width + x] & 0xFF); }
  int width, height;
  HFONT font;
  HDC dc;
  HBITMAP bitmap;
  std::uint32_t* bits = nullptr;
};
