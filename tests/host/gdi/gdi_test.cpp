/*
 * Checks the host's GDI text layer end to end: finding a font file by face name, creating fonts,
 * measuring strings and drawing them into a 32-bit bitmap. Widths are compared with advances taken
 * directly from FreeType, so the expected numbers follow whichever font file the lookup returns.
 * Drawing is judged by reading pixels back from the canvas. Measuring and drawing use whatever
 * font is selected into the device context, so the tests select a font before they measure. Two
 * tests write a font into a temporary folder and register it before asking for it by name.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "host/gdi/font_lookup.h"
#include "host/gdi/gdi.h"
#include "support/font_files.h"
#include "support/gdi_canvas.h"

namespace fs = std::filesystem;

namespace {

// A negative height asks for an em size and a positive one for a cell height. The result is null
// when the face can't be found; otherwise the caller must see that it is deleted.
HFONT Font(int height, const char* face = "Arial", int weight = FW_NORMAL, DWORD italic = 0) {
  return CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
}

SIZE Extent(HDC dc, const char* text) {
  // Starts at -1, which no successful measurement gives, so a failed call can't pass for an empty
  // string's width of 0.
  SIZE s{-1, -1};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s));
  return s;
}

// The advance of a Unicode letter in a font file at an em size, straight from FreeType.
int FreeTypeAdvance(const FontFile& file, int pixels, FT_ULong letter) {
  FT_Library lib;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(lib, file.path.c_str(), file.index, &face), 0);
  // A width of 0 tells FreeType to use the height for both directions.
  FT_Set_Pixel_Sizes(face, 0, pixels);
  FT_Load_Char(face, letter, FT_LOAD_DEFAULT);
  // Advances come in 1/64 pixel, so adding 32 before the shift rounds to the nearest pixel: 854
  // (13.34 pixels) gives 886 >> 6 = 13.
  int advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return advance;
}

TEST(Gdi, FacesAreFoundByNameOrAliasOrNotAtAll) {
  FontFile file;
  ASSERT_TRUE(FindFontFile("Arial", false, false, &file));
  EXPECT_NE(file.path.find("Liberation"), std::string::npos) << file.path;
  EXPECT_TRUE(FindFontFile("dejavu sans", false, false, &file)) << "names ignore case";
  EXPECT_FALSE(FindFontFile("No Such Face At All", false, false, &file));
  EXPECT_EQ(Font(-20, "No Such Face At All"), nullptr);
  EXPECT_EQ(Font(-20, ""), nullptr);
  EXPECT_EQ(Font(-20, nullptr), nullptr);

  // Bold finds the bold face, italic the slanted one.
  ASSERT_TRUE(FindFontFile("Arial", true, false, &file));
  EXPECT_TRUE(file.bold);
  ASSERT_TRUE(FindFontFile("Arial", false, true, &file));
  EXPECT_TRUE(file.italic);
}

TEST(Gdi, HeightRulesAndExtents) {
  HDC dc = CreateCompatibleDC(nullptr);
  // Negative: em size. Liberation Sans (Arial's metrics) has a cell of 2288 / 2048 em.
  HFONT em = Font(-20);
  ASSERT_NE(em, nullptr);
  SelectObject(dc, em);
  // An empty string has no width but still reports the line height: 20 * 2288 / 2048 is about
  // 22.3.
  SIZE s = Extent(dc, "");
  EXPECT_EQ(s.cx, 0);
  EXPECT_NEAR(s.cy, 22, 1);
  SIZE a = Extent(dc, "A"), b = Extent(dc, "B"), ab = Extent(dc, "AB");
  EXPECT_EQ(ab.cx, a.cx + b.cx) << "no kerning, advances add up";
  EXPECT_EQ(ab.cy, s.cy);
  FontFile file;
  ASSERT_TRUE(FindFontFile("Arial", false, false, &file));
  EXPECT_EQ(a.cx, FreeTypeAdvance(file, 20, 'A'));

  // Positive: cell height.
  HFONT cell = Font(24);
  ASSERT_NE(cell, nullptr);
  SelectObject(dc, cell);
  EXPECT_NEAR(Extent(dc, "x").cy, 24, 1);

  // Bold is wider.
  HFONT bold = Font(-20, "Arial", FW_BOLD);
  SelectObject(dc, bold);
  SIZE wide = Extent(dc, "Dekkel");
  // The context still holds the bold font, so the regular one must go back in before the
  // comparison.
  SelectObject(dc, em);
  EXPECT_GT(wide.cx, Extent(dc, "Dekkel").cx);

  SIZE bad;
  EXPECT_FALSE(GetTextExtentPoint32A(dc, "x", -1, &bad));
  EXPECT_FALSE(GetTextExtentPoint32A(dc, nullptr, 1, &bad));
  // The context goes first, so no font is still selected when it is deleted.
  DeleteDC(dc);
  DeleteObject(em);
  DeleteObject(cell);
  DeleteObject(bold);
}

TEST(Gdi, HighCodesAreWindows1251Letters) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = Font(-30);
  SelectObject(dc, font);
  FontFile file;
  ASSERT_TRUE(FindFontFile("Arial", false, false, &file));
  struct Case {
    unsigned char code;
    FT_ULong letter;
  } cases[] = {{0xC0, 0x0410}, {0xC6, 0x0416}, {0xDF, 0x042F}, {0xE0, 0x0430}, {0xFF, 0x044F}, {0xA8, 0x0401},
               {0xB8, 0x0451}, {0xB9, 0x2116}, {0x85, 0x2026}, {0x96, 0x2013}, {0x88, 0x20AC}, {0x41, 'A'}};
  for (const Case& k : cases) {
    // The second element ends the string, since Extent measures with strlen.
    char text[2] = {static_cast<char>(k.code), 0};
    EXPECT_EQ(Extent(dc, text).cx, FreeTypeAdvance(file, 30, k.letter)) << std::hex << int(k.code);
  }
  // Not read as Latin-1: the numero sign is far wider than a superscript one.
  EXPECT_NE(Extent(dc, "\xB9").cx, FreeTypeAdvance(file, 30, 0xB9));
  DeleteDC(dc);
  DeleteObject(font);
}

TEST(Gdi, TextIsDrawnInsideItsCellOverAnOpaqueBackground) {
  Canvas c(96, 48, Font(-24));
  ASSERT_NE(c.bits, nullptr);
  for (int i = 0; i < c.width * c.height; ++i) c.bits[i] = 0x00808080;  // grey: untouched
  SetTextColor(c.dc, RGB(255, 255, 255));
  SetBkColor(c.dc, RGB(0, 0, 0));
  SetTextAlign(c.dc, TA_TOP | TA_LEFT);
  SIZE s = Extent(c.dc, "Hg");
  ASSERT_TRUE(ExtTextOutA(c.dc, 10, 5, ETO_OPAQUE, nullptr, "Hg", 2, nullptr));
  int lit = 0, full = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      std::uint32_t p = c.bits[y * c.width + x];
      // Bounds are half-open: the cell starts at column 10 and ends before 10 + s.cx.
      bool inside = x >= 10 && x < 10 + s.cx && y >= 5 && y < 5 + s.cy;
      if (!inside) {
        ASSERT_EQ(p, 0x00808080u) << x << "," << y;
        continue;
      }
      unsigned char blue = p & 0xFF;
      EXPECT_EQ((p >> 8) & 0xFF, blue) << "white text, black background: grey levels";
      EXPECT_EQ(p >> 24, 0u);
      if (blue) ++lit;
      if (blue == 255) ++full;
    }
  }
  EXPECT_GT(full, 20);
  // Fully white pixels are counted in both totals, so lit exceeds full only if some pixel is
  // partly covered.
  EXPECT_GT(lit, full) << "antialiased edges";
  // The cell's top row lies above the capitals: background only.
  EXPECT_EQ(c.Blue(12, 5), 0);

  // Colours: red text on blue.
  SetTextColor(c.dc, RGB(255, 0, 0));
  SetBkColor(c.dc, RGB(0, 0, 255));
  ExtTextOutA(c.dc, 0, 0, ETO_OPAQUE, nullptr, "I", 1, nullptr);
  // RGB() keeps red in the low byte while the bitmap keeps blue there, so RGB(0, 0, 255), which is
  // 0x00FF0000, must arrive as 0x000000FF.
  EXPECT_EQ(c.bits[0], 0x000000FFu) << "background blue in the cell's corner";
  bool red = false;
  for (int i = 0; i < c.width * 30; ++i) red |= c.bits[i] == 0x00FF0000u;
  EXPECT_TRUE(red);
}

TEST(Gdi, BitmapsAndContextsOutliveDeletionWhileSelected) {
  Canvas* c = new Canvas(32, 32, Font(-12));
  // The texture-font order: bitmap deleted while still selected, then the context, then the font.
  EXPECT_TRUE(DeleteObject(c->bitmap));
  SetBkColor(c->dc, RGB(1, 2, 3));
  EXPECT_TRUE(ExtTextOutA(c->dc, 0, 0, ETO_OPAQUE, nullptr, "a", 1, nullptr));
  EXPECT_EQ(c->bits[0], 0x00010203u);
  EXPECT_TRUE(DeleteDC(c->dc));
  EXPECT_TRUE(DeleteObject(c->font));
  // These handles are already deleted, so they are cleared before delete runs the Canvas
  // destructor.
  c->bitmap = nullptr;
  c->font = nullptr;
  c->dc = nullptr;
  delete c;

  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(ExtTextOutA(dc, 0, 0, 0, nullptr, "a", 1, nullptr)) << "no bitmap, no font";
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Starts non-null, so the null seen afterwards proves that the failed call cleared it.
  void* bits = &info;
  EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << "only 32-bit";
  EXPECT_EQ(bits, nullptr);
  // SetMapMode returns the previous mode, which shows that a new context starts in MM_TEXT.
  EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  DeleteDC(dc);
}

// Halves round away from zero: 5 * -3 / -2 is 7.5 and gives 8. A zero divisor or a result too big
// for an int gives -1, yet INT_MAX * INT_MAX / INT_MAX succeeds because only the final result has
// to fit.
TEST(Gdi, MulDiv) {
  struct Case {
    int a, b, c, result;
  } cases[] = {
      {12, 96, 72, 16}, {10, 96, 72, 13}, {11, 96, 72, 15}, {-11, 96, 72, -15}, {1, 1, 2, 1},
      {-1, 1, 2, -1},   {7, 1, 0, -1},    {INT_MAX, 2, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {5, -3, -2, 8},
  };
  for (const Case& k : cases) EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.result) << k.a << "*" << k.b << "/" << k.c;
}

TEST(Gdi, RegisteredFontFileIsFoundByFamilyName) {
  // The process id keeps test runs going on at the same time out of one another's folder.
  fs::path root = fs::temp_directory_path() / ("dk4_gdi_" + std::to_string(::getpid()));
  fs::create_directories(root / "Fonts");
  ASSERT_TRUE(WriteRenamedFont((root / "Fonts" / "CyrTest.TTF").string(), "Dekkel Test"));
  fs::path old = fs::current_path();
  // The paths registered below are relative, so they resolve against this folder. They also use a
  // backslash and lower case, while the file on disk is Fonts/CyrTest.TTF.
  fs::current_path(root);

  EXPECT_EQ(Font(-20, "Dekkel Test"), nullptr) << "not known before it is registered";
  EXPECT_EQ(AddFontResourceA("fonts\\missing.ttf"), 0);
  EXPECT_GT(AddFontResourceA("fonts\\cyrtest.ttf"), 0);
  HFONT f = Font(-20, "Dekkel Test");
  EXPECT_NE(f, nullptr);
  DeleteObject(f);

  // The old working directory is restored before its replacement is removed, so later tests don't
  // run in a deleted folder.
  fs::current_path(old);
  fs::remove_all(root);
}

// A damaged font file may turn its ascender and descender around; its texts are measured as no
// less than 0 pixels high, and drawn without harm.
TEST(Gdi, AFontWhoseMetricsAreUpsideDownMeasuresNoNegativeHeight) {
  fs::path root = fs::temp_directory_path() / ("dk4_gdi_metrics_" + std::to_string(::getpid()));
  fs::create_directories(root);
  const fs::path path = root / "upside.ttf";
  ASSERT_TRUE(WriteRenamedFont(path.string(), "Upside Font"));
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto u16 = [&](std::size_t at) {
    // Font files are big-endian. The casts to unsigned char stop bytes from 0x80 up being
    // sign-extended.
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 8 | static_cast<unsigned char>(bytes[at + 1]);
  };
  auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
  bool patched = false;
  for (unsigned i = 0, tables = u16(4); i < tables; ++i) {
    // Table records of 16 bytes follow a 12-byte header, so the third starts at 12 + 16 * 2 = 44.
    // A record holds the tag first and the table's file offset at byte 8.
    const std::size_t entry = 12 + 16 * i;
    if (bytes.compare(entry, 4, "hhea") != 0) continue;
    const std::size_t hhea = u32(entry + 8);
    // The explicit length keeps the final zero byte, which would otherwise end the string.
    // Replacing four bytes with four leaves the other tables' offsets valid.
    bytes.replace(hhea + 4, 4, std::string("\xFF\x9C\x01\x00", 4));  // ascender -100, descender +256
    patched = true;
  }
  ASSERT_TRUE(patched);
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // file is registered.
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_GT(RegisterFontFile(path.string().c_str()), 0);

  HFONT font = Font(-20, "Upside Font");
  ASSERT_NE(font, nullptr);
  Canvas canvas(64, 64, font);
  SIZE s = Extent(canvas.dc, "Ag");
  EXPECT_GT(s.cx, 0);
  // Ascender minus descender is -100 - 256 = -356 font units, which must come out as 0, not as a
  // negative height.
  EXPECT_EQ(s.cy, 0);
  EXPECT_TRUE(ExtTextOutA(canvas.dc, 0, 0, ETO_OPAQUE, nullptr, "Ag", 2, nullptr));
  fs::remove_all(root);
}

}  // namespace
