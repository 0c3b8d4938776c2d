// What the menu's layers share: pictures made by the menu, texts drawn and measured in the
// interface's fonts, the menu sounds. Each does nothing without the object it needs.
#pragma once

#include <cstdint>

#include "host/win32/types.h"

class Object2D;

// A menu picture: visible, active and blended when its file loads, else null.
Object2D* LoadMenuPicture(const char* file);
// Places and draws a picture; a null one is skipped.
void DrawMenuPicture(Object2D* picture, int x, int y);

void PlayMenuSound(const char* name);

// 0 x 0 without the interface.
void MeasureMenuText(std::int16_t font, const char* text, SIZE* out);
void DrawMenuText(std::int16_t font, int x, int y, std::uint32_t colour, const char* text);
// The interface text of `key` into a 256-byte buffer; a missing key leaves it as it was.
void FetchMenuText(const char* key, char* out);

// Whether the point lies in the rectangle of `size` at (left, top), edges included.
bool InsideText(int x, int y, int left, int top, SIZE size);
