/*
 * Draws text in two steps: GDI renders it into a memory bitmap just large enough for it, then each
 * pixel is blended onto the canvas with its brightness as opacity. The GDI objects live for one
 * call and are released before it returns.
 */
#include "dk4build/text_drawing.h"

#include <algorithm>

#include "host/gdi/gdi.h"

// White text on black gives each pixel's coverage; the colour is blended over the canvas by it.
bool DrawCanvasText(Canvas& canvas, int x, int y, const std::string& text, const std::string& face, int height,
                    bool bold, Colour colour) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  HFONT font = CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face.c_str());
  if (!font) {
    DeleteDC(dc);
    return false;
  }
  // The font has to be selected before measuring, as the extent depends on it.
  SelectObject(dc, font);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // Empty text measures zero wide, and a bitmap needs at least one pixel each way.
  int w = std::max<int>(size.cx, 1), h = std::max<int>(size.cy, 1);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // A negative height stores the top row first, so row j starts at pixel j * w.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool drawn = false;
  if (bitmap && bits) {
    SelectObject(dc, bitmap);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    ExtTextOutA(dc, 0, 0, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    const auto* px = static_cast<const std::uint8_t*>(bits);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) canvas.Blend(x + i, y + j, colour, px[(j * w + i) * 4 + 1] / 255.0f);
    drawn = true;
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteObject(font);
  DeleteDC(dc);
  return drawn;
}
