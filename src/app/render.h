// One frame's drawing, in a fixed order.
#pragma once

#include "host/d3d8/d3d8.h"

// Clears and draws one frame into the back buffer; presenting is the caller's.
void RenderFrame(IDirect3DDevice8* device);
