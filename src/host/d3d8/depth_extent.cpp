// What the draw target's depth buffer is known to hold. The game clears depth before every object
// it draws, and a clear of the whole buffer costs the software renderer a pass over every pixel;
// knowing which rectangle draws have written since the buffer was last cleared to one value lets
// a depth-only clear to that value touch that rectangle alone, with the same result.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/d3d8/pipeline.h"

namespace {

// Rasterization reaches at most this far past a primitive's corners (half-pixel offsets, rounding).
constexpr float kMargin = 2.0f;
constexpr float kFar = 1.0e6f;  // far outside any target, and well inside LONG

RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT ViewportRect(const DeviceCore& core, bool pretransformed) {
  if (pretransformed) return RECT{0, 0, core.width, core.height};
  const D3DVIEWPORT8& vp = core.state.viewport;
  return RECT{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
              static_cast<LONG>(vp.Y + vp.Height)};
}

// The pixels between two corners, widened by the margin; false when either is no number.
bool PixelBounds(float minX, float minY, float maxX, float maxY, RECT* out) {
  if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) return false;
  auto clamp = [](float v) { return static_cast<LONG>(std::clamp(v, -kFar, kFar)); };
  *out = RECT{clamp(std::floor(minX - kMargin)), clamp(std::floor(minY - kMargin)), clamp(std::ceil(maxX + kMargin)) + 1,
              clamp(std::ceil(maxY + kMargin)) + 1};
  return true;
}

void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[r][k] * b.m[k][c];
      out->m[r][c] = s;
    }
}

// The screen rectangle of the vertices' bounding box through the transforms; false when part of
// the box lies at or behind the eye, where the projection bounds nothing.
bool ProjectedBounds(const DeviceCore& core, const float* low, const float* high, RECT* out) {
  D3DMATRIX viewProjection, all;
  Multiply(core.state.view, core.state.projection, &viewProjection);
  Multiply(core.state.world, viewProjection, &all);
  const D3DVIEWPORT8& vp = core.state.viewport;
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (int corner = 0; corner < 8; ++corner) {
    const float p[3] = {(corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1],
                        (corner & 4) ? high[2] : low[2]};
    float clip[4];
    for (int c = 0; c < 4; ++c) clip[c] = p[0] * all.m[0][c] + p[1] * all.m[1][c] + p[2] * all.m[2][c] + all.m[3][c];
    if (!(clip[3] > 1e-6f)) return false;
    const float x = static_cast<float>(vp.X) + (clip[0] / clip[3] + 1) * 0.5f * static_cast<float>(vp.Width);
    const float y = static_cast<float>(vp.Y) + (1 - clip[1] / clip[3]) * 0.5f * static_cast<float>(vp.Height);
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  return PixelBounds(minX, minY, maxX, maxY, out);
}

// Where the draw can write: its vertices' screen bounds, or the whole viewport when they cannot
// be bounded (points, whose size the device scales; lines and points of a polygon fill mode).
RECT DrawnRect(const DeviceCore& core, const VertexLayout& layout, D3DPRIMITIVETYPE type, const BYTE* base,
               UINT stride, size_t count) {
  const RECT viewport = ViewportRect(core, layout.pretransformed);
  if (type == D3DPT_POINTLIST || core.state.render[D3DRS_FILLMODE] == D3DFILL_POINT || count == 0) return viewport;
  float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (size_t i = 0; i < count; ++i) {
    float p[3];
    std::memcpy(p, base + i * stride, sizeof p);
    for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
  }
  RECT drawn;
  const bool bounded = layout.pretransformed ? PixelBounds(low[0], low[1], high[0], high[1], &drawn)
                                             : ProjectedBounds(core, low, high, &drawn);
  return bounded ? Intersect(drawn, viewport) : viewport;
}

}  // namespace

void NoteDepthUnknown(DeviceCore& core) { core.depthKnown = false; }

void NoteDepthCleared(DeviceCore& core, const RECT& area, float value) {
  const RECT whole{0, 0, core.width, core.height};
  if (area.left <= 0 && area.top <= 0 && area.right >= core.width && area.bottom >= core.height) {
    core.depthKnown = true;
    core.depthValue = value;
    core.depthDirty = RECT{};
  } else if (core.depthKnown && value != core.depthValue) {
    core.depthDirty = Union(core.depthDirty, Intersect(area, whole));
  }
}

RECT DepthToClear(const DeviceCore& core, const RECT& area, float value) {
  if (!core.depthKnown || value != core.depthValue) return area;
  return Intersect(area, core.depthDirty);
}

void NoteDepthDrawn(DeviceCore& core, const VertexLayout& layout, D3DPRIMITIVETYPE type, const BYTE* base,
                    UINT stride, size_t count) {
  const DWORD* rs = core.state.render;
  if (!core.depthKnown || rs[D3DRS_ZENABLE] == D3DZB_FALSE || !rs[D3DRS_ZWRITEENABLE]) return;
  core.depthDirty = Union(core.depthDirty, DrawnRect(core, layout, type, base, stride, count));
}
