// Render states, transforms and lights applied to GL before a draw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/d3d8/pipeline.h"

namespace {

// Values outside the list, along with D3DCMP_ALWAYS, let everything pass.
GLenum CompareToGl(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// A factor without a case here falls back to GL_ONE.
GLenum BlendToGl(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum BlendOpToGl(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// The SAT operations stop at the ends of the stencil range, which is what GL's plain GL_INCR and
// GL_DECR do; the others wrap round.
GLenum StencilOpToGl(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// Loads the projection matrix alone; the viewport and depth range that complete the mapping are
// set at the end of ApplyRenderStates.
void LoadProjection(const DeviceCore& core, bool pretransformed) {
  glMatrixMode(GL_PROJECTION);
  if (pretransformed) {
    // Screen pixels, y down; a pixel's centre is at whole coordinates as on the original device,
    // half a pixel off from GL's. Depth is z itself.
    glLoadIdentity();
    // Pixel 0 lands at window position 0.5, the centre of GL's first pixel. The far plane of -1
    // makes the depth 2z - 1, so z = 0.25 becomes -0.5, and a depth range of 0 to 1 turns that
    // back into 0.25.
    glOrtho(-0.5, core.width - 0.5, core.height - 0.5, -0.5, 0.0, -1.0);
    return;
  }
  // Clip depth 0..w becomes GL's -w..w, and the same half-pixel shift through the viewport.
  const D3DVIEWPORT8& vp = core.state.viewport;
  // Row vectors stored by rows have the same memory layout as GL's column vectors stored by
  // columns, so neither matrix is transposed. The result is z' = 2z - w, x' = x + w / width and y'
  // = y - w / height. The visible range is 2 units wide, so 1 / width is half a pixel to the
  // right, and likewise half a pixel down.
  D3DMATRIX fix{};
  fix._11 = 1;
  fix._22 = 1;
  fix._33 = 2;
  fix._41 = 1.0f / static_cast<float>(vp.Width);
  fix._42 = -1.0f / static_cast<float>(vp.Height);
  fix._43 = -1;
  fix._44 = 1;
  glLoadMatrixf(&fix.m[0][0]);
  // GL applies the matrix multiplied last first, so vertices go through the projection and then
  // the correction.
  glMultMatrixf(&core.state.projection.m[0][0]);
}

// Leaves the view matrix alone in the modelview slot, so the caller must load view and world after
// this. GL transforms light positions and spot directions by the matrix current when they are set.
void ApplyLights(const DeviceCore& core, const VertexLayout& layout) {
  const DWORD* rs = core.state.render;
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&core.state.view.m[0][0]);  // light positions are given in world space
  static GLint maxLights = 0;
  if (maxLights == 0) {
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    maxLights = std::max(maxLights, 1);
  }
  int used = 0;
  bool specular = rs[D3DRS_SPECULARENABLE] != FALSE;
  for (const auto& [index, slot] : core.state.lights) {
    // The map is walked in ascending index order and enabled lights are packed into consecutive GL
    // lights: 0, 3 and 7 become GL lights 0, 1 and 2. Enabled lights beyond GL's limit are
    // dropped, highest indices first.
    if (!slot.enabled || used >= maxLights) continue;
    const D3DLIGHT8& l = slot.light;
    GLenum n = GL_LIGHT0 + static_cast<GLenum>(used++);
    float black[4] = {0, 0, 0, 1};
    glLightfv(n, GL_AMBIENT, &l.Ambient.r);
    glLightfv(n, GL_DIFFUSE, &l.Diffuse.r);
    glLightfv(n, GL_SPECULAR, specular ? &l.Specular.r : black);
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      // D3D stores the direction in which the light travels, while GL wants the direction towards
      // the light, marked by a fourth component of 0.
      float dir[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0};
      glLightfv(n, GL_POSITION, dir);
      glLightf(n, GL_SPOT_CUTOFF, 180.0f);
    } else {
      float pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1};
      glLightfv(n, GL_POSITION, pos);
      if (l.Type == D3DLIGHT_SPOT) {
        float dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
        glLightfv(n, GL_SPOT_DIRECTION, dir);
        // Phi is the whole outer cone in radians, while GL takes half the cone in degrees: 1.0472
        // gives about 30. Apart from the special value 180, GL accepts only 0 to 90.
        float cutoff = std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f);
        glLightf(n, GL_SPOT_CUTOFF, cutoff);
        glLightf(n, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
      } else {
        glLightf(n, GL_SPOT_CUTOFF, 180.0f);
      }
      // With all three factors zero GL would divide by zero, so the light is given no attenuation
      // instead.
      bool none = l.Attenuation0 == 0 && l.Attenuation1 == 0 && l.Attenuation2 == 0;
      glLightf(n, GL_CONSTANT_ATTENUATION, none ? 1.0f : l.Attenuation0);
      glLightf(n, GL_LINEAR_ATTENUATION, l.Attenuation1);
      glLightf(n, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
    }
    glEnable(n);
  }
  // Lights enabled for an earlier draw stay on in GL until they are switched off.
  for (int i = used; i < maxLights; ++i) glDisable(GL_LIGHT0 + static_cast<GLenum>(i));

  float ambient[4];
  ColorToFloats(rs[D3DRS_AMBIENT], ambient);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
  // Adds the specular part after texturing, so highlights are not tinted by the texture.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);

  const D3DMATERIAL8& m = core.state.material;
  float black[4] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.Ambient.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.Diffuse.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? &m.Specular.r : black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.Emissive.r);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));

  // Vertex colours stand in for the material colours they are the source of.
  bool fromVertex = layout.diffuse >= 0 && rs[D3DRS_COLORVERTEX] != FALSE;
  bool diffuse = fromVertex && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
  bool ambientToo = fromVertex && rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
  if (diffuse || ambientToo) {
    // The tracked parameters are chosen before tracking is enabled, because enabling copies the
    // current colour into whichever ones are selected at that moment.
    glColorMaterial(GL_FRONT_AND_BACK, diffuse && ambientToo ? GL_AMBIENT_AND_DIFFUSE : diffuse ? GL_DIFFUSE : GL_AMBIENT);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_COLOR_MATERIAL);
  }
}

}  // namespace

// GL keeps its state between draws, so a feature that is off is explicitly disabled rather than
// skipped. Pretransformed vertices are already in screen space, so they bypass lighting, fog,
// point scaling, the game's matrices and its viewport.
void ApplyRenderStates(const DeviceCore& core, const VertexLayout& layout) {
  const DWORD* rs = core.state.render;
  GlFunctions& gl = Gl();
  gl.BindFramebuffer(GL_FRAMEBUFFER, core.drawFbo);
  glDisable(GL_SCISSOR_TEST);
  if (rs[D3DRS_ZENABLE] != D3DZB_FALSE) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(CompareToGl(rs[D3DRS_ZFUNC]));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                   : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                             : GL_FILL);
  glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  // Faces are judged as they appear on screen in both systems; D3D names the winding it culls.
  switch (rs[D3DRS_CULLMODE]) {
    // The winding to be culled is made the back face: to cull clockwise faces, counter-clockwise
    // is declared the front.
    case D3DCULL_CW: glEnable(GL_CULL_FACE); glFrontFace(GL_CCW); glCullFace(GL_BACK); break;
    case D3DCULL_CCW: glEnable(GL_CULL_FACE); glFrontFace(GL_CW); glCullFace(GL_BACK); break;
    default: glDisable(GL_CULL_FACE); break;
  }
  if (rs[D3DRS_ALPHABLENDENABLE]) {
    glEnable(GL_BLEND);
    glBlendFunc(BlendToGl(rs[D3DRS_SRCBLEND]), BlendToGl(rs[D3DRS_DESTBLEND]));
    gl.BlendEquation(BlendOpToGl(rs[D3DRS_BLENDOP]));
  } else {
    glDisable(GL_BLEND);
  }
  if (rs[D3DRS_ALPHATESTENABLE]) {
    glEnable(GL_ALPHA_TEST);
    // Only the low byte of the reference counts, scaled to GL's 0 to 1 range: 128 becomes about
    // 0.502.
    glAlphaFunc(CompareToGl(rs[D3DRS_ALPHAFUNC]), static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  if (rs[D3DRS_STENCILENABLE]) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(CompareToGl(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                  rs[D3DRS_STENCILMASK]);
    glStencilOp(StencilOpToGl(rs[D3DRS_STENCILFAIL]), StencilOpToGl(rs[D3DRS_STENCILZFAIL]),
                StencilOpToGl(rs[D3DRS_STENCILPASS]));
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  DWORD mask = rs[D3DRS_COLORWRITEENABLE];
  // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha, so a mask of 7 leaves the stored
  // alpha alone.
  glColorMask((mask & 1) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE,
              (mask & 8) ? GL_TRUE : GL_FALSE);
  if (rs[D3DRS_DITHERENABLE]) glEnable(GL_DITHER); else glDisable(GL_DITHER);

  // Table fog takes precedence; the vertex fog mode counts only when no table mode is set.
  DWORD fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
  if (rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE && !layout.pretransformed) {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, fogMode == D3DFOG_EXP ? GL_EXP : fogMode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
    float color[4];
    ColorToFloats(rs[D3DRS_FOGCOLOR], color);
    glFogfv(GL_FOG_COLOR, color);
    // Start, end and density are floats kept as raw bits in a DWORD, so they are reinterpreted
    // rather than converted.
    glFogf(GL_FOG_START, AsFloat(rs[D3DRS_FOGSTART]));
    glFogf(GL_FOG_END, AsFloat(rs[D3DRS_FOGEND]));
    glFogf(GL_FOG_DENSITY, AsFloat(rs[D3DRS_FOGDENSITY]));
  } else {
    glDisable(GL_FOG);
  }

  if (rs[D3DRS_NORMALIZENORMALS]) glEnable(GL_NORMALIZE); else glDisable(GL_NORMALIZE);

  // Points: the size in pixels, or scaled by distance as the original does (by the viewport height).
  glPointSize(std::max(AsFloat(rs[D3DRS_POINTSIZE]), 0.0f));
  gl.PointParameterf(GL_POINT_SIZE_MIN, std::max(AsFloat(rs[D3DRS_POINTSIZE_MIN]), 0.0f));
  gl.PointParameterf(GL_POINT_SIZE_MAX, std::max(AsFloat(rs[D3DRS_POINTSIZE_MAX]), 0.0f));
  float attenuation[3] = {1, 0, 0};
  if (rs[D3DRS_POINTSCALEENABLE] && !layout.pretransformed) {
    // GL divides the size by the square root of a + b d + c d², while D3D also multiplies by the
    // viewport height; dividing each factor by the squared height brings it in. At height 600,
    // size 0.1, distance 10 and factors 0, 0, 1, both give 6 pixels.
    float h = static_cast<float>(core.state.viewport.Height);
    float h2 = h * h;
    attenuation[0] = AsFloat(rs[D3DRS_POINTSCALE_A]) / h2;
    attenuation[1] = AsFloat(rs[D3DRS_POINTSCALE_B]) / h2;
    attenuation[2] = AsFloat(rs[D3DRS_POINTSCALE_C]) / h2;
  }
  gl.PointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
  if (rs[D3DRS_POINTSPRITEENABLE]) glEnable(GL_POINT_SPRITE); else glDisable(GL_POINT_SPRITE);

  bool lighting = rs[D3DRS_LIGHTING] != FALSE && !layout.pretransformed;
  if (lighting) {
    glEnable(GL_LIGHTING);
    ApplyLights(core, layout);
  } else {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
  }

  // Has to follow the lights, which leave only the view matrix in the modelview slot; the matrices
  // for the vertices are loaded from here on.
  LoadProjection(core, layout.pretransformed);
  glMatrixMode(GL_MODELVIEW);
  if (layout.pretransformed) {
    glLoadIdentity();
    glViewport(0, 0, core.width, core.height);
    glDepthRange(0.0, 1.0);
  } else {
    glLoadMatrixf(&core.state.view.m[0][0]);
    // Multiplied after the view, so it acts on the vertices first: world, then view.
    glMultMatrixf(&core.state.world.m[0][0]);
    const D3DVIEWPORT8& vp = core.state.viewport;
    // D3D measures Y from the top and GL from the bottom: on a target 600 high, a viewport at Y
    // 100 with height 200 starts at 600 - 300 = 300.
    glViewport(static_cast<GLint>(vp.X), core.height - static_cast<GLint>(vp.Y + vp.Height),
               static_cast<GLsizei>(vp.Width), static_cast<GLsizei>(vp.Height));
    glDepthRange(vp.MinZ, vp.MaxZ);
  }
}

