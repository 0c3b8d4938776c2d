// Drawing: the device's states applied to GL's fixed pipeline, then the vertices handed over as
// client-side arrays straight from the buffers' memory.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/d3d8/device_core.h"

namespace {

float AsFloat(DWORD d) {
  float f;
  std::memcpy(&f, &d, sizeof f);
  return f;
}

void ColorToFloats(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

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

GLenum AddressToGl(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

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

VertexLayout LayoutOf(DWORD fvf) {
  VertexLayout l;
  UINT offset = 0;
  switch (fvf & 0x00E) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16; l.pretransformed = true; break;
    case 0x006: case 0x008: case 0x00A: case 0x00C: case 0x00E:  // blend weights follow the position
      offset = 12 + 4 * (((fvf & 0x00E) - 0x004) / 2); break;
    default: return l;
  }
  if (fvf & D3DFVF_NORMAL) { l.normal = static_cast<int>(offset); offset += 12; }
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) { l.diffuse = static_cast<int>(offset); offset += 4; }
  if (fvf & D3DFVF_SPECULAR) offset += 4;
  l.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (l.texCount > 8) return l;
  for (int i = 0; i < l.texCount; ++i) {
    static constexpr int kSizes[4] = {2, 3, 4, 1};
    l.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
    l.tex[i] = static_cast<int>(offset);
    offset += 4 * static_cast<UINT>(l.texSize[i]);
  }
  l.size = offset;
  l.valid = true;
  return l;
}

void LoadProjection(const DeviceCore& core, bool pretransformed) {
  glMatrixMode(GL_PROJECTION);
  if (pretransformed) {
    // Screen pixels, y down; a pixel's centre is at whole coordinates as on the original device,
    // half a pixel off from GL's. Depth is z itself.
    glLoadIdentity();
    glOrtho(-0.5, core.width - 0.5, core.height - 0.5, -0.5, 0.0, -1.0);
    return;
  }
  // Clip depth 0..w becomes GL's -w..w, and the same half-pixel shift through the viewport.
  const D3DVIEWPORT8& vp = core.state.viewport;
  D3DMATRIX fix{};
  fix._11 = 1;
  fix._22 = 1;
  fix._33 = 2;
  fix._41 = 1.0f / static_cast<float>(vp.Width);
  fix._42 = -1.0f / static_cast<float>(vp.Height);
  fix._43 = -1;
  fix._44 = 1;
  glLoadMatrixf(&fix.m[0][0]);
  glMultMatrixf(&core.state.projection.m[0][0]);
}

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
    if (!slot.enabled || used >= maxLights) continue;
    const D3DLIGHT8& l = slot.light;
    GLenum n = GL_LIGHT0 + static_cast<GLenum>(used++);
    float black[4] = {0, 0, 0, 1};
    glLightfv(n, GL_AMBIENT, &l.Ambient.r);
    glLightfv(n, GL_DIFFUSE, &l.Diffuse.r);
    glLightfv(n, GL_SPECULAR, specular ? &l.Specular.r : black);
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      float dir[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0};
      glLightfv(n, GL_POSITION, dir);
      glLightf(n, GL_SPOT_CUTOFF, 180.0f);
    } else {
      float pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1};
      glLightfv(n, GL_POSITION, pos);
      if (l.Type == D3DLIGHT_SPOT) {
        float dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
        glLightfv(n, GL_SPOT_DIRECTION, dir);
        float cutoff = std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f);
        glLightf(n, GL_SPOT_CUTOFF, cutoff);
        glLightf(n, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
      } else {
        glLightf(n, GL_SPOT_CUTOFF, 180.0f);
      }
      bool none = l.Attenuation0 == 0 && l.Attenuation1 == 0 && l.Attenuation2 == 0;
      glLightf(n, GL_CONSTANT_ATTENUATION, none ? 1.0f : l.Attenuation0);
      glLightf(n, GL_LINEAR_ATTENUATION, l.Attenuation1);
      glLightf(n, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
    }
    glEnable(n);
  }
  for (int i = used; i < maxLights; ++i) glDisable(GL_LIGHT0 + static_cast<GLenum>(i));

  float ambient[4];
  ColorToFloats(rs[D3DRS_AMBIENT], ambient);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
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
    glColorMaterial(GL_FRONT_AND_BACK, diffuse && ambientToo ? GL_AMBIENT_AND_DIFFUSE : diffuse ? GL_DIFFUSE : GL_AMBIENT);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_COLOR_MATERIAL);
  }
}

GLenum ArgSource(DWORD arg) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: return GL_PRIMARY_COLOR;
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT;
    case D3DTA_SPECULAR: return GL_PRIMARY_COLOR;
    default: return GL_PREVIOUS;
  }
}

GLenum ColorOperand(DWORD arg) {
  bool complement = (arg & D3DTA_COMPLEMENT) != 0;
  if (arg & D3DTA_ALPHAREPLICATE) return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

GLenum AlphaOperand(DWORD arg) { return (arg & D3DTA_COMPLEMENT) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA; }

bool UsesTexture(DWORD op, DWORD arg1, DWORD arg2) {
  if (op == D3DTOP_DISABLE) return false;
  if (op == D3DTOP_BLENDTEXTUREALPHA) return true;
  bool one = (arg1 & D3DTA_SELECTMASK) == D3DTA_TEXTURE && op != D3DTOP_SELECTARG2;
  bool two = (arg2 & D3DTA_SELECTMASK) == D3DTA_TEXTURE && op != D3DTOP_SELECTARG1;
  return one || two;
}

// One channel group (colour or alpha) of a stage as a GL combiner.
void SetCombiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2) {
  GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  GLenum src0 = alpha ? GL_SOURCE0_ALPHA : GL_SOURCE0_RGB, src1 = alpha ? GL_SOURCE1_ALPHA : GL_SOURCE1_RGB;
  GLenum src2 = alpha ? GL_SOURCE2_ALPHA : GL_SOURCE2_RGB;
  GLenum opd0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, opd1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
  GLenum opd2 = alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB;
  GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
  auto operand = [alpha](DWORD a) { return alpha ? AlphaOperand(a) : ColorOperand(a); };
  float scaleValue = 1.0f;
  GLenum mode = GL_MODULATE;
  GLenum third = 0;
  switch (op) {
    case D3DTOP_DISABLE: mode = GL_REPLACE; arg1 = D3DTA_CURRENT; break;
    case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
    case D3DTOP_SELECTARG2: mode = GL_REPLACE; arg1 = arg2; break;
    case D3DTOP_MODULATE2X: scaleValue = 2; break;
    case D3DTOP_MODULATE4X: scaleValue = 4; break;
    case D3DTOP_ADD: mode = GL_ADD; break;
    case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case D3DTOP_ADDSIGNED2X: mode = GL_ADD_SIGNED; scaleValue = 2; break;
    case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
    case D3DTOP_BLENDDIFFUSEALPHA: mode = GL_INTERPOLATE; third = GL_PRIMARY_COLOR; break;
    case D3DTOP_BLENDTEXTUREALPHA: mode = GL_INTERPOLATE; third = GL_TEXTURE; break;
    case D3DTOP_BLENDFACTORALPHA: mode = GL_INTERPOLATE; third = GL_CONSTANT; break;
    case D3DTOP_BLENDCURRENTALPHA: mode = GL_INTERPOLATE; third = GL_PREVIOUS; break;
    case D3DTOP_DOTPRODUCT3: mode = alpha ? GL_MODULATE : GL_DOT3_RGBA; break;
    default: break;
  }
  glTexEnvi(GL_TEXTURE_ENV, combine, static_cast<GLint>(mode));
  glTexEnvi(GL_TEXTURE_ENV, src0, static_cast<GLint>(ArgSource(arg1)));
  glTexEnvi(GL_TEXTURE_ENV, opd0, static_cast<GLint>(operand(arg1)));
  glTexEnvi(GL_TEXTURE_ENV, src1, static_cast<GLint>(ArgSource(arg2)));
  glTexEnvi(GL_TEXTURE_ENV, opd1, static_cast<GLint>(operand(arg2)));
  if (third != 0) {
    glTexEnvi(GL_TEXTURE_ENV, src2, static_cast<GLint>(third));
    glTexEnvi(GL_TEXTURE_ENV, opd2, GL_SRC_ALPHA);
  }
  glTexEnvf(GL_TEXTURE_ENV, scale, scaleValue);
}

GLint MinFilter(DWORD min, DWORD mip) {
  bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC;
  if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip == D3DTEXF_LINEAR || mip == D3DTEXF_ANISOTROPIC) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  return linear ? GL_LINEAR : GL_NEAREST;
}

int TextureUnits() {
  static GLint units = 0;
  if (units == 0) {
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    units = std::clamp(units, 1, kD3dTextureStageCount);
  }
  return units;
}

// Returns the number of stages in use.
int ApplyStages(DeviceCore& core) {
  GlFunctions& gl = Gl();
  const DeviceStates& s = core.state;
  int units = TextureUnits();
  int active = 0;
  bool stopped = false;
  for (int i = 0; i < units; ++i) {
    gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    const DWORD* t = s.stage[i];
    auto* texture = static_cast<IDirect3DTexture8*>(s.textures[i]);
    GLuint name = 0;
    if (!stopped && t[D3DTSS_COLOROP] == D3DTOP_DISABLE) stopped = true;
    if (!stopped && texture != nullptr) name = texture->BindForDrawing();
    if (stopped) {
      glDisable(GL_TEXTURE_2D);
      continue;
    }
    DWORD colorOp = t[D3DTSS_COLOROP], alphaOp = t[D3DTSS_ALPHAOP];
    if (name == 0) {
      // Without a texture, what reads it passes the colour on unchanged; the rest still combines,
      // for which GL needs some texture bound.
      if (UsesTexture(colorOp, t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2])) colorOp = D3DTOP_DISABLE;
      if (UsesTexture(alphaOp, t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2])) alphaOp = D3DTOP_DISABLE;
      GLuint& white = core.whiteTexture;
      if (white == 0) {
        const GLubyte pixel[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      }
      glBindTexture(GL_TEXTURE_2D, white);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(t[D3DTSS_MINFILTER], t[D3DTSS_MIPFILTER]));
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                      (t[D3DTSS_MAGFILTER] == D3DTEXF_LINEAR || t[D3DTSS_MAGFILTER] == D3DTEXF_ANISOTROPIC) ? GL_LINEAR
                                                                                                              : GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressToGl(t[D3DTSS_ADDRESSU])));
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressToGl(t[D3DTSS_ADDRESSV])));
      float border[4];
      ColorToFloats(t[D3DTSS_BORDERCOLOR], border);
      glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    float factor[4];
    ColorToFloats(s.render[D3DRS_TEXTUREFACTOR], factor);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    SetCombiner(false, colorOp, t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2]);
    SetCombiner(true, alphaOp, t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2]);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, s.render[D3DRS_POINTSPRITEENABLE] ? GL_TRUE : GL_FALSE);
    active = i + 1;
  }
  gl.ActiveTexture(GL_TEXTURE0);
  return active;
}

void ApplyRenderStates(const DeviceCore& core, const VertexLayout& layout) {
  const DWORD* rs = core.state.render;
  GlFunctions& gl = Gl();
  gl.BindFramebuffer(GL_FRAMEBUFFER, core.backFbo);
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
  glColorMask((mask & 1) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE,
              (mask & 8) ? GL_TRUE : GL_FALSE);
  if (rs[D3DRS_DITHERENABLE]) glEnable(GL_DITHER); else glDisable(GL_DITHER);

  DWORD fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
  if (rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE && !layout.pretransformed) {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, fogMode == D3DFOG_EXP ? GL_EXP : fogMode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
    float color[4];
    ColorToFloats(rs[D3DRS_FOGCOLOR], color);
    glFogfv(GL_FOG_COLOR, color);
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

  LoadProjection(core, layout.pretransformed);
  glMatrixMode(GL_MODELVIEW);
  if (layout.pretransformed) {
    glLoadIdentity();
    glViewport(0, 0, core.width, core.height);
    glDepthRange(0.0, 1.0);
  } else {
    glLoadMatrixf(&core.state.view.m[0][0]);
    glMultMatrixf(&core.state.world.m[0][0]);
    const D3DVIEWPORT8& vp = core.state.viewport;
    glViewport(static_cast<GLint>(vp.X), core.height - static_cast<GLint>(vp.Y + vp.Height),
               static_cast<GLsizei>(vp.Width), static_cast<GLsizei>(vp.Height));
    glDepthRange(vp.MinZ, vp.MaxZ);
  }
}

// Points the GL arrays at `count` vertices starting at `base`; converts what GL cannot read as is.
void BindArrays(DeviceCore& core, const VertexLayout& layout, const BYTE* base, UINT stride, UINT count, int stages) {
  GlFunctions& gl = Gl();
  core.scratch.clear();
  if (layout.pretransformed) {
    // (x, y, z, 1/w) becomes the homogeneous (x w, y w, z w, w), so texturing stays perspective-correct.
    core.scratch.resize(static_cast<size_t>(count) * 4);
    for (UINT i = 0; i < count; ++i) {
      float v[4];
      std::memcpy(v, base + static_cast<size_t>(i) * stride, sizeof v);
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
    glNormal3f(0, 0, 0);
  }
  static thread_local std::vector<GLubyte> colors;
  if (layout.diffuse >= 0) {
    colors.resize(static_cast<size_t>(count) * 4);
    for (UINT i = 0; i < count; ++i) {
      D3DCOLOR c;
      std::memcpy(&c, base + static_cast<size_t>(i) * stride + layout.diffuse, sizeof c);
      GLubyte* out = &colors[static_cast<size_t>(i) * 4];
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
  for (int i = 0; i < TextureUnits(); ++i) {
    gl.ClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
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
  if (mode == 0 && type != D3DPT_POINTLIST) return D3DERR_INVALIDCALL;
  if (primitives == 0) return D3D_OK;
  if (first > available) return D3DERR_INVALIDCALL;
  size_t reachable = available - first;
  // Vertices the draw may read: every one up to the highest index, checked before GL sees them.
  size_t span = count;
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
  int stages = ApplyStages(core);
  BindArrays(core, layout, base, stride, static_cast<UINT>(span), stages);
  if (indices != nullptr)
    glDrawElements(mode, static_cast<GLsizei>(count), indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   indices);
  else
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  ++core.drawCalls;
  return D3D_OK;
}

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

HRESULT IDirect3DDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT /*minIndex*/, UINT /*numVertices*/,
                                               UINT startIndex, UINT primitiveCount) {
  DeviceCore& core = *core_;
  IDirect3DVertexBuffer8* vb = core.state.stream;
  IDirect3DIndexBuffer8* ib = core.state.indices;
  if (vb == nullptr || ib == nullptr) return D3DERR_INVALIDCALL;
  UINT count = 0;
  PrimitiveToGl(type, primitiveCount, &count);
  size_t indexBytes = ib->format() == D3DFMT_INDEX32 ? 4 : 2;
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
  return Draw(*core_, type, primitiveCount, static_cast<const BYTE*>(vertices), static_cast<size_t>(minIndex) + numVertices,
              stride, 0, indices, indexFormat);
}
