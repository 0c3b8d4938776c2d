/*
 * Rasterizes 8-bit text into 32-bit memory bitmaps, with FreeType producing the glyphs. A caller
 * selects a bitmap and a font into a device context, and both text calls take everything they need
 * from that context. Measuring and drawing load glyphs through the same routine and round advances
 * the same way, so a measured width matches the drawn cell. Bitmaps and fonts share a base that
 * counts the contexts holding them, which lets deletion wait until the last one lets go. Glyphs
 * pass through the face's single slot, so each must be used before the next is loaded.
 */
#include "host/gdi/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/gdi/code_page.h"
#include "host/gdi/font_lookup.h"
#include "host/win32/files.h"

struct GdiObject {
  // Objects are deleted through this base, so the destructor must be virtual; it also makes the
  // dynamic_cast in SelectObject possible.
  virtual ~GdiObject() = default;
  int selections = 0;    // contexts holding it
  bool deleted = false;  // DeleteObject came while it was selected
};

namespace {

constexpr int kPixelsPerInch = 96;
constexpr int kDefaultCellHeight = 16;
constexpr int kLargestPixelSize = 4096;

struct Bitmap final : GdiObject {
  int width = 0, height = 0;
  bool topDown = true;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB: bytes blue, green, red, 0

  // Maps a row counted from the top to its place in memory. In a bottom-up bitmap of height 3, row
  // 0 is the third stored row. There is no range check, so callers clip y first.
  std::uint32_t* Row(int y) { return &pixels[static_cast<std::size_t>(topDown ? y : height - 1 - y) * width]; }
};

struct Font final : GdiObject {
  FT_Face face = nullptr;
  int ascent = 0, descent = 0;
  bool embolden = false, slant = false;
  bool unicode = true;  // false: a symbol font indexed by the byte itself
  // Closes the face, so a failure path in CreateFontA has nothing to do but delete the font.
  ~Font() override {
    if (face) FT_Done_Face(face);
  }
};

// Initializes FreeType once, on first use. A failure is remembered as null, and CreateFontA then
// returns null from then on.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

void Hold(GdiObject* o) {
  if (o) ++o->selections;
}

void LetGo(GdiObject* o) {
  // Frees the object when the last context drops it, provided DeleteObject has already been
  // called; otherwise the caller still owns it.
  if (o && --o->selections == 0 && o->deleted) delete o;
}

// Loads the glyph of an 8-bit code into the face's slot, with synthetic bold and slant applied.
bool LoadCode(const Font& font, unsigned char code, FT_Int32 flags) {
  FT_UInt index = FT_Get_Char_Index(font.face, font.unicode ? Cp1251ToUnicode(code) : code);
  // Embedded bitmaps are refused because the synthetic slant works on outlines.
  if (FT_Load_Glyph(font.face, index, flags | FT_LOAD_NO_BITMAP) != 0) return false;
  if (font.slant) FT_GlyphSlot_Oblique(font.face->glyph);
  if (font.embolden) FT_GlyphSlot_Embolden(font.face->glyph);
  return true;
}

// Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 672 (10.5 pixels) gives
// 11. It reads the glyph now in the slot, so LoadCode must have succeeded just before.
int Advance(const Font& font) { return static_cast<int>((font.face->glyph->advance.x + 32) >> 6); }

int TextWidth(const Font& font, const char* text, int count) {
  int width = 0;
  for (int i = 0; i < count; ++i) {
    if (LoadCode(font, static_cast<unsigned char>(text[i]), FT_LOAD_DEFAULT)) width += Advance(font);
  }
  return width;
}

// Swaps red and blue: a COLORREF keeps red in the low byte, a pixel keeps blue there. RGB(255,
// 128, 0) is 0x0080FF and becomes 0xFF8000.
std::uint32_t ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, unsigned coverage) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int b = (under >> shift) & 0xFF, f = (over >> shift) & 0xFF;
    // Division truncates toward zero, so the bias of 127 takes the sign of the difference to round
    // to nearest both ways. With coverage 128, 0 toward 255 gives 128 and 255 toward 0 gives 127;
    // coverage 255 gives exactly the new colour.
    int v = b + ((f - b) * static_cast<int>(coverage) + (f >= b ? 127 : -127)) / 255;
    out |= static_cast<std::uint32_t>(v) << shift;
  }
  return out;
}

void Fill(Bitmap& bm, long left, long top, long right, long bottom, std::uint32_t pixel) {
  left = std::max(left, 0L);
  top = std::max(top, 0L);
  right = std::min(right, static_cast<long>(bm.width));
  bottom = std::min(bottom, static_cast<long>(bm.height));
  for (long y = top; y < bottom; ++y) std::fill(bm.Row(y) + left, bm.Row(y) + right, pixel);
}

void Blit(Bitmap& bm, const FT_Bitmap& glyph, long left, long top, std::uint32_t color) {
  if (glyph.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  for (unsigned r = 0; r < glyph.rows; ++r) {
    long y = top + r;
    if (y < 0 || y >= bm.height) continue;
    // The signed cast keeps a negative pitch from becoming a huge unsigned offset.
    const unsigned char* src = glyph.buffer + static_cast<long>(r) * glyph.pitch;
    std::uint32_t* row = bm.Row(y);
    for (unsigned c = 0; c < glyph.width; ++c) {
      long x = left + c;
      if (x < 0 || x >= bm.width || src[c] == 0) continue;
      // Scales other grey depths to 0..255: with 17 levels, 8 becomes 8 * 255 / 16 = 127.
      unsigned coverage = glyph.num_grays == 256 ? src[c] : src[c] * 255u / (glyph.num_grays - 1);
      row[x] = Blend(row[x], color, coverage);
    }
  }
}

}  // namespace

struct DeviceContextObject {
  Bitmap* bitmap = nullptr;
  Font* font = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  UINT align = TA_TOP | TA_LEFT;
  int mapMode = MM_TEXT;
};

HDC CreateCompatibleDC(HDC) { return new DeviceContextObject; }

BOOL DeleteDC(HDC hdc) {
  if (!hdc) return FALSE;
  LetGo(hdc->bitmap);
  LetGo(hdc->font);
  delete hdc;
  return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section || offset) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 || h.biCompression != BI_RGB) {
    return nullptr;
  }
  long height = std::labs(static_cast<long>(h.biHeight));
  if (h.biWidth <= 0 || height == 0 || h.biWidth > 16384 || height > 16384) return nullptr;
  auto* bm = new Bitmap;
  bm->width = h.biWidth;
  bm->height = static_cast<int>(height);
  bm->topDown = h.biHeight < 0;
  bm->pixels.assign(static_cast<std::size_t>(bm->width) * bm->height, 0);
  // The caller writes straight into the vector's storage, so pixels must not be resized while the
  // bitmap lives, and the pointer dies with the bitmap.
  if (bits) *bits = bm->pixels.data();
  return bm;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  if (!hdc || !object || object->deleted) return nullptr;
  HGDIOBJ previous = nullptr;
  if (auto* bm = dynamic_cast<Bitmap*>(object)) {
    previous = hdc->bitmap;
    // The new object is held before the old one is released, so selecting the same object again
    // never drops its count to 0.
    Hold(bm);
    hdc->bitmap = bm;
  } else if (auto* font = dynamic_cast<Font*>(object)) {
    previous = hdc->font;
    Hold(font);
    hdc->font = font;
  } else {
    return nullptr;
  }
  // The old object goes back to the caller, unless it was deleted while selected and is gone now.
  if (previous) {
    // Must be worked out before LetGo, which may free the object.
    bool gone = previous->deleted && previous->selections == 1;
    LetGo(previous);
    if (gone) return nullptr;
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object || object->deleted) return FALSE;
  if (object->selections > 0) {
    object->deleted = true;
  } else {
    delete object;
  }
  return TRUE;
}

int SetMapMode(HDC hdc, int mode) {
  if (!hdc || mode != MM_TEXT) return 0;
  int previous = hdc->mapMode;
  hdc->mapMode = mode;
  return previous;
}

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD, LPCSTR faceName) {
  FT_Library library = Library();
  FontFile file;
  bool bold = weight >= 600;
  if (!library || !FindFontFile(faceName, bold, italic != 0, &file)) return nullptr;
  auto* font = new Font;
  // Bitmap-only fonts are turned down, since sizing and the synthetic styles rely on outlines.
  if (FT_New_Face(library, file.path.c_str(), file.index, &font->face) != 0 || !FT_IS_SCALABLE(font->face)) {
    delete font;
    return nullptr;
  }
  font->unicode = FT_Select_Charmap(font->face, FT_ENCODING_UNICODE) == 0;
  if (!font->unicode) FT_Select_Charmap(font->face, FT_ENCODING_MS_SYMBOL);
  // Styles are synthesized just where the face found lacks them, so a bold face is not thickened
  // twice.
  font->embolden = bold && !file.bold;
  font->slant = italic && !file.italic;

  int size = std::min(std::abs(height), kLargestPixelSize);
  FT_Error error;
  if (height < 0) {
    error = FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(size));
  } else {
    // A positive height is the cell height: ascent plus descent.
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, (height == 0 ? kDefaultCellHeight : size) * 64L, 0, 0};
    error = FT_Request_Size(font->face, &request);
  }
  if (error != 0) {
    delete font;
    return nullptr;
  }
  FT_Fixed scale = font->face->size->metrics.y_scale;
  // A damaged file may give either the wrong sign; a text is never less than 0 pixels high.
  font->ascent = std::max(0, static_cast<int>((FT_MulFix(font->face->ascender, scale) + 32) >> 6));
  font->descent = std::max(0, static_cast<int>((FT_MulFix(-font->face->descender, scale) + 32) >> 6));
  return font;
}

int AddFontResourceA(LPCSTR path) {
  if (!path) return 0;
  return RegisterFontFile(ResolveDataPath(path).c_str());
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  if (!hdc) return CLR_INVALID;
  COLORREF previous = hdc->textColor;
  // Dropping the top byte means a stored colour can never equal CLR_INVALID when returned later.
  hdc->textColor = color & 0xFFFFFF;
  return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  if (!hdc) return CLR_INVALID;
  COLORREF previous = hdc->bkColor;
  hdc->bkColor = color & 0xFFFFFF;
  return previous;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  if (!hdc) return GDI_ERROR;
  UINT previous = hdc->align;
  hdc->align = align;
  return previous;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
  if (!hdc || !hdc->font || !size || count < 0 || (count > 0 && !text)) return FALSE;
  size->cx = TextWidth(*hdc->font, text, count);
  size->cy = hdc->font->ascent + hdc->font->descent;
  return TRUE;
}

namespace {

// No glyph the game draws comes near this size: its screen is 800 x 600.
constexpr FT_Pos kMaxGlyphPixels = 2048;

// A damaged font's glyph of thousands of pixels would cost seconds to clear and clip away.
bool Drawable(FT_GlyphSlotRec& slot) {
  if (slot.format != FT_GLYPH_FORMAT_OUTLINE) return true;
  FT_BBox box;
  // The control box also covers off-curve points, so it may exceed the visible shape but never
  // understates it, and it is cheap to get before rendering.
  FT_Outline_Get_CBox(&slot.outline, &box);
  return (box.xMax - box.xMin) / 64 <= kMaxGlyphPixels && (box.yMax - box.yMin) / 64 <= kMaxGlyphPixels;
}

}  // namespace

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  if (!hdc || !hdc->bitmap || !hdc->font || dx || (count > 0 && !text) || count > 0x7FFFFFFF) return FALSE;
  Bitmap& bm = *hdc->bitmap;
  const Font& font = *hdc->font;
  std::uint32_t bk = ToPixel(hdc->bkColor), fg = ToPixel(hdc->textColor);
  if ((options & ETO_OPAQUE) && rect) Fill(bm, rect->left, rect->top, rect->right, rect->bottom, bk);
  int n = static_cast<int>(count);
  // The whole cell is painted before any glyph, since a glyph may overhang its neighbour's cell
  // and a later fill would erase it.
  Fill(bm, x, y, static_cast<long>(x) + TextWidth(font, text, n), static_cast<long>(y) + font.ascent + font.descent, bk);

  long pen = x, baseline = static_cast<long>(y) + font.ascent;
  for (int i = 0; i < n; ++i) {
    if (!LoadCode(font, static_cast<unsigned char>(text[i]), FT_LOAD_DEFAULT)) continue;
    FT_GlyphSlot slot = font.face->glyph;
    int advance = Advance(font);
    if (Drawable(*slot) && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
      // bitmap_top counts upward from the baseline while rows count down. With y = 20 and ascent
      // 14 the baseline is 34, and a glyph with bitmap_top 11 starts at row 23.
      Blit(bm, slot->bitmap, pen + slot->bitmap_left, baseline - slot->bitmap_top, fg);
    }
    // The pen moves even when the glyph was too large or failed to render, keeping the text in
    // step with TextWidth.
    pen += advance;
  }
  return TRUE;
}

int GetDeviceCaps(HDC, int index) { return index == LOGPIXELSX || index == LOGPIXELSY ? kPixelsPerInch : 0; }

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long product = static_cast<long long>(a) * b;
  long long half = std::llabs(static_cast<long long>(c)) / 2;
  bool negative = (product < 0) != (c < 0);
  // Adding half the divisor to the magnitude rounds halves away from zero; the sign is put back
  // afterwards. For -5 * 1 / 2 this is (5 + 1) / 2 = 3, then -3.
  long long q = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
  if (negative) q = -q;
  if (q > 0x7FFFFFFF || q < -0x7FFFFFFFLL - 1) return -1;
  return static_cast<int>(q);
}
