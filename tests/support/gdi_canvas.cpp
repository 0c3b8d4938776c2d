/*
 * Sets up a memory device context whose pixels can be read directly through bits.
 */
#include "support/gdi_canvas.h"

Canvas::Canvas(int w, int h, HFONT f) : width(w), height(h), font(f) {
  dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // A negative height stores the top row first, so Blue can index y * width + x.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  SelectObject(dc, bitmap);
  SelectObject(dc, font);
  SetMapMode(dc, MM_TEXT);
}

Canvas::~Canvas() {
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteObject(font);
}
