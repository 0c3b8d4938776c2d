// Draw calls: the vertices checked, handed to GL as client-side arrays straight from the
// buffers' memory (converted where GL cannot read them as they are), then drawn.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/d3d8/pipeline.h"

namespace {

// Besides the GL mode, gives the number of vertices or indices the draw consumes: 10 triangles
// take 30 as a list but 12 as a strip or fan, since each triangle after the first adds one vertex.
// An unknown type yields mode 0, which is also the value of GL_POINTS, so a caller has to look at
// the type as well to tell them apart.
GLenum PrimitiveToGl(D3DPRIMITIVETYPE type, UINT count, UINT* vertices) {
  switch (type) {
    case D3DPT_POINTLIST: *vertices = count; return GL_POINTS;
    case D3DPT_LINELIST: *vertices = count * 2; return GL_LINES;
    case D3DPT_LINESTRIP: *vertices = count + 1; return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: *vertices = count * 3; return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: *vertices = count + 2; return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: *vertices = count + 2; return GL_TRIANGLE_FAN;
    default: *vertices = 0; return 0;
  }
}


// Points GL at `count` vertices starting at `base`. GL reads client-side arrays when the draw is
// issued, so `base`, the scratch vector and the colour vector must all stay unchanged until then.
void BindArrays(DeviceCore& core, const VertexLayout& layout, const BYTE* base, UINT stride, UINT count, int stages) {
  GlFunctions& gl = Gl();
  core.scratch.clear();
  if (layout.pretransformed) {
    // (x, y, z, 1/w) becomes the homogeneous (x w, y w, z w, w), so texturing stays perspective-correct.
    core.scratch.resize(static_cast<size_t>(count) * 4);
    for (UINT i = 0; i < count; ++i) {
      float v[4];
      std::memcpy(v, base + static_cast<size_t>(i) * stride, sizeof v);
      // A stored 1/w that is zero, negative or not finite falls back to w = 1, leaving x, y and z
      // as given. Otherwise (100, 50, 0.5, 0.25) has w = 4 and becomes (400, 200, 2, 4), which
      // GL's division by w turns back into the same screen position.
      float w = v[3] > 0 && std::isfinite(v[3]) ? 1.0f / v[3] : 1.0f;
      float* out = &core.scratch[static_cast<size_t>(i) * 4];
      out[0] = v[0] * w;
      out[1] = v[1] * w;
      out[2] = v[2] * w;
      out[3] = w;
    }
    glVertexPointer(4, GL_FLOAT, 0, core.scratch.data());
  } else {
    glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), base);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  if (layout.normal >= 0) {
    glNormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), base + layout.normal);
    glEnableClientState(GL_NORMAL_ARRAY);
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
    // Without a normal array GL uses the current normal, so it is reset here; otherwise the value
    // left by earlier drawing would light these vertices.
    glNormal3f(0, 0, 0);
  }
  // Static because GL still reads the colours after this function returns; a local vector would be
  // freed before the draw.
  static thread_local std::vector<GLubyte> colors;
  if (layout.diffuse >= 0) {
    colors.resize(static_cast<size_t>(count) * 4);
    for (UINT i = 0; i < count; ++i) {
      D3DCOLOR c;
      std::memcpy(&c, base + static_cast<size_t>(i) * stride + layout.diffuse, sizeof c);
      GLubyte* out = &colors[static_cast<size_t>(i) * 4];
      // The packed colour holds alpha in its top byte and blue in its lowest, while GL wants red,
      // green, blue, alpha in byte order: 0x80FF4020 is written as FF, 40, 20, 80.
      out[0] = static_cast<GLubyte>(c >> 16);
      out[1] = static_cast<GLubyte>(c >> 8);
      out[2] = static_cast<GLubyte>(c);
      out[3] = static_cast<GLubyte>(c >> 24);
    }
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
    glEnableClientState(GL_COLOR_ARRAY);
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);  // vertices without a colour are white
  }
  // Goes through every unit, not just the stages in use, so that an array enabled by an earlier
  // draw is not read again with a stale pointer.
  for (int i = 0; i < TextureUnits(); ++i) {
    gl.ClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    // The low 16 bits name the coordinate set, so two stages may share one set; the high bits hold
    // the generation mode and are masked off.
    int set = static_cast<int>(core.state.stage[i][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    if (i < stages && set < layout.texCount) {
      glTexCoordPointer(layout.texSize[set], GL_FLOAT, static_cast<GLsizei>(stride), base + layout.tex[set]);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  gl.ClientActiveTexture(GL_TEXTURE0);
}

}  // namespace

// The shared path of every draw: `vertices` holds `available` vertices of `stride` bytes; the
// draw reads `count` of them from `first`, or through `indices` (relative to `first`).
static HRESULT Draw(DeviceCore& core, D3DPRIMITIVETYPE type, UINT primitives, const BYTE* vertices, size_t available,
                    UINT stride, UINT first, const void* indices, D3DFORMAT indexFormat) {
  if (!core.inScene) return D3DERR_INVALIDCALL;
  VertexLayout layout = LayoutOf(core.state.vertexShader);
  if (!layout.valid || stride < layout.size || vertices == nullptr) return D3DERR_INVALIDCALL;
  UINT count = 0;
  GLenum mode = PrimitiveToGl(type, primitives, &count);
  // Mode 0 is an error only when the type is not a point list, because GL_POINTS is itself 0.
  if (mode == 0 && type != D3DPT_POINTLIST) return D3DERR_INVALIDCALL;
  if (primitives == 0) return D3D_OK;
  if (primitives > core.caps.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
  // Tested before the subtraction below, which is unsigned and would wrap to a huge count.
  if (first > available) return D3DERR_INVALIDCALL;
  size_t reachable = available - first;
  // Vertices the draw may read: every one up to the highest index, checked before GL sees them.
  size_t span = count;
  // Indices can reach any vertex in any order, so they are all scanned: 0, 2, 5 give a span of 6
  // though only three vertices are used. The scan reads `count` entries, so the index memory must
  // hold that many.
  if (indices != nullptr) {
    size_t highest = 0;
    for (UINT i = 0; i < count; ++i) {
      size_t v = indexFormat == D3DFMT_INDEX32 ? static_cast<const DWORD*>(indices)[i]
                                               : static_cast<const WORD*>(indices)[i];
      highest = std::max(highest, v);
    }
    span = highest + 1;
  }
  if (span > reachable) return D3DERR_INVALIDCALL;
  const BYTE* base = vertices + static_cast<size_t>(first) * stride;
  ApplyRenderStates(core, layout);
  // The number of stages in use has to be known before the arrays are bound, as it decides which
  // units get texture coordinates.
  int stages = ApplyStages(core);
  BindArrays(core, layout, base, stride, static_cast<UINT>(span), stages);
  if (indices != nullptr)
    glDrawElements(mode, static_cast<GLsizei>(count), indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   indices);
  else
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  // Receives the span rather than the index count, so its bounds cover every vertex that the
  // indices could have reached.
  NoteDepthDrawn(core, layout, type, base, stride, span);
  ++core.drawCalls;
  return D3D_OK;
}

// Counts the whole vertices that fit when the last one needs no padding: 92 bytes with stride 32
// and vertex size 28 hold 64 / 32 + 1 = 3, although three full strides would take 96. A zero
// stride gives 0 instead of dividing by it.
static size_t VerticesIn(size_t bytes, UINT stride, UINT vertexSize) {
  if (stride == 0 || bytes < vertexSize) return 0;
  return (bytes - vertexSize) / stride + 1;  // the last vertex may be shorter than the stride
}

HRESULT IDirect3DDevice8::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  DeviceCore& core = *core_;
  IDirect3DVertexBuffer8* vb = core.state.stream;
  if (vb == nullptr) return D3DERR_INVALIDCALL;
  UINT stride = core.state.streamStride;
  VertexLayout layout = LayoutOf(core.state.vertexShader);
  size_t available = VerticesIn(vb->bytes().size(), stride, layout.size);
  return Draw(core, type, primitiveCount, vb->bytes().data(), available, stride, startVertex, nullptr, D3DFMT_INDEX16);
}

// The index range given by the caller is ignored, because Draw finds the highest index itself.
// Only the index buffer's bounds are checked here; the vertices are checked in Draw, counted from
// the base vertex.
HRESULT IDirect3DDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT /*minIndex*/, UINT /*numVertices*/,
                                               UINT startIndex, UINT primitiveCount) {
  DeviceCore& core = *core_;
  IDirect3DVertexBuffer8* vb = core.state.stream;
  IDirect3DIndexBuffer8* ib = core.state.indices;
  if (vb == nullptr || ib == nullptr) return D3DERR_INVALIDCALL;
  UINT count = 0;
  PrimitiveToGl(type, primitiveCount, &count);
  size_t indexBytes = ib->format() == D3DFMT_INDEX32 ? 4 : 2;
  // Widened to size_t before adding, so a large start index cannot wrap round. Two listed
  // triangles from index 6 in a 16-bit buffer need (6 + 6) * 2 = 24 bytes.
  if ((static_cast<size_t>(startIndex) + count) * indexBytes > ib->bytes().size()) return D3DERR_INVALIDCALL;
  UINT stride = core.state.streamStride;
  VertexLayout layout = LayoutOf(core.state.vertexShader);
  size_t available = VerticesIn(vb->bytes().size(), stride, layout.size);
  return Draw(core, type, primitiveCount, vb->bytes().data(), available, stride, core.state.baseVertex,
              ib->bytes().data() + startIndex * indexBytes, ib->format());
}

HRESULT IDirect3DDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  UINT count = 0;
  PrimitiveToGl(type, primitiveCount, &count);
  // The caller's memory holds exactly the vertices drawn.
  return Draw(*core_, type, primitiveCount, static_cast<const BYTE*>(vertices), count, stride, 0, nullptr, D3DFMT_INDEX16);
}

HRESULT IDirect3DDevice8::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                                 UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                                 const void* vertices, UINT stride) {
  if (indices == nullptr) return D3DERR_INVALIDCALL;
  // Indices count from the start of the caller's vertices, not from minIndex, so the vertices that
  // may be read end at minIndex + numVertices.
  return Draw(*core_, type, primitiveCount, static_cast<const BYTE*>(vertices), static_cast<size_t>(minIndex) + numVertices,
              stride, 0, indices, indexFormat);
}
