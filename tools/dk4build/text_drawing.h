// Text drawn into builder pictures through the game's own font stand-in.
#pragma once

#include <string>

#include "dk4build/canvas.h"

// Draws `text` with its top-left corner at (x, y), `height` pixels high (the em size), in `face`
// (bold when asked). False when the face cannot be found.
bool DrawCanvasText(Canvas& canvas, int x, int y, const std::string& text, const std::string& face, int height,
                    bool bold, Colour colour);
