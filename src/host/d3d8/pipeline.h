// The device's states turned into GL's fixed-pipeline state, shared by the draw calls.
#pragma once

#include <cstring>

#include "host/d3d8/device_core.h"

// Where each part of a vertex lies in a flexible vertex format.
struct VertexLayout {
  bool valid = false;
  bool pretransformed = false;
  int normal = -1, diffuse = -1;
  int texCount = 0;
  int tex[8] = {};
  int texSize[8] = {};
  UINT size = 0;
};

VertexLayout LayoutOf(DWORD fvf);

inline float AsFloat(DWORD d) {
  float f;
  std::memcpy(&f, &d, sizeof f);
  return f;
}

inline void ColorToFloats(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// Every render state, the transforms, the viewport and the lights, for vertices of this layout.
void ApplyRenderStates(const DeviceCore& core, const VertexLayout& layout);
// The texture stages; returns how many are in use.
int ApplyStages(DeviceCore& core);
int TextureUnits();

// The depth buffer's known extent: forgotten, or cleared to a value over a rectangle (target
// pixels, rows from the top); the part of a rectangle that a clear to that value must still touch
// (empty when none); and the screen bounds of a draw that writes depth added to what it holds.
void NoteDepthUnknown(DeviceCore& core);
void NoteDepthCleared(DeviceCore& core, const RECT& area, float value);
RECT DepthToClear(const DeviceCore& core, const RECT& area, float value);
void NoteDepthDrawn(DeviceCore& core, const VertexLayout& layout, D3DPRIMITIVETYPE type, const BYTE* base,
                    UINT stride, size_t count);
