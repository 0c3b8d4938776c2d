// The GDI calls the game makes to rasterize text into memory bitmaps: memory device contexts,
// 32-bit DIB sections, fonts found by face name (system fonts and registered font files), text
// measuring and antialiased text drawing. 8-bit text is in the Windows-1251 code page.
#pragma once

#include "host/win32/types.h"

struct GdiObject;  // a bitmap or a font
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiObject*;
using HFONT = GdiObject*;
using COLORREF = DWORD;

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr int MM_TEXT = 1;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD NONANTIALIASED_QUALITY = 3;
constexpr DWORD ANTIALIASED_QUALITY = 4;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD VARIABLE_PITCH = 2;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// A memory context; hdc (null: the screen) only gives the pixel density, 96 per inch.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

// Only uncompressed 32-bit sections (bytes blue, green, red, unused), top-down for a negative
// height, bottom-up otherwise. *bits receives the pixels, zero-filled; section and offset must be 0.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// Selects a bitmap or a font and returns the one it replaces (null when there was none).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// An object still selected into a context lives on until that context lets go of it.
BOOL DeleteObject(HGDIOBJ object);

// Only MM_TEXT (pixels, y downward) is kept; returns the previous mode, 0 for any other.
int SetMapMode(HDC hdc, int mode);

// height < 0: the em size in pixels; height > 0: the cell height (ascent + descent) in pixels;
// 0: a default size. weight >= 700 is bold. The face is found by family name among the system's
// fonts, their metric-compatible aliases ("Arial" finds a font with Arial's metrics where one is
// installed) and the files given to AddFontResourceA; a face found nowhere gives null. width,
// escapement, orientation, underline, strike-out, character set, precisions and pitch are taken
// as the game passes them (0, plain, default) and otherwise ignored; the code page is always
// Windows-1251.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);

// Registers a font file given by its data path; its faces are then found by their family names.
// Returns the number of faces added, 0 on failure.
int AddFontResourceA(LPCSTR path);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
// Only TA_TOP | TA_LEFT placement is drawn; returns the previous alignment.
UINT SetTextAlign(HDC hdc, UINT align);

// The advance width of the text and the font's cell height, in the selected font.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size);

// Draws the text with its cell's top-left corner at (x, y) into the selected bitmap: the text's cell
// (and rect, with ETO_OPAQUE) is filled with the background colour, then the antialiased glyphs
// are blended over it in the text colour. dx (per-character advances) is not supported and must
// be null.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);

// LOGPIXELSX and LOGPIXELSY: 96; anything else 0.
int GetDeviceCaps(HDC hdc, int index);

// a x b / c rounded half away from zero, without overflow in between; -1 when c is 0 or the
// result does not fit.
int MulDiv(int a, int b, int c);
