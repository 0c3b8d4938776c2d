// Texture stages applied to GL's texture units as combiners.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/d3d8/pipeline.h"

namespace {

GLenum AddressToGl(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

GLenum ArgSource(DWORD arg) {
  // The mask strips the complement and alpha-replicate bits, which the operand functions handle.
  // The default covers the current colour; on the first unit GL's previous colour is the primary
  // colour.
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
  // Alpha replicate feeds the alpha value to all colour channels, and the complement bit turns a
  // value x into 1 - x.
  if (arg & D3DTA_ALPHAREPLICATE) return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

GLenum AlphaOperand(DWORD arg) { return (arg & D3DTA_COMPLEMENT) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA; }

bool UsesTexture(DWORD op, DWORD arg1, DWORD arg2) {
  if (op == D3DTOP_DISABLE) return false;
  if (op == D3DTOP_BLENDTEXTUREALPHA) return true;
  // An argument the operation doesn't read doesn't count: with SELECTARG2, a texture in the first
  // argument makes no difference.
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
  // Zero means the operation has no third source; only the blending modes set one.
  GLenum third = 0;
  switch (op) {
    case D3DTOP_DISABLE: mode = GL_REPLACE; arg1 = D3DTA_CURRENT; break;
    case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
    // GL_REPLACE reads source 0 alone, so the second argument is moved there.
    case D3DTOP_SELECTARG2: mode = GL_REPLACE; arg1 = arg2; break;
    // The mode stays GL_MODULATE and the product is scaled: 0.5 times 0.8, doubled, is 0.8.
    case D3DTOP_MODULATE2X: scaleValue = 2; break;
    case D3DTOP_MODULATE4X: scaleValue = 4; break;
    case D3DTOP_ADD: mode = GL_ADD; break;
    case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case D3DTOP_ADDSIGNED2X: mode = GL_ADD_SIGNED; scaleValue = 2; break;
    case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
    // GL computes first * a + second * (1 - a) with the third source as a. With a = 0.25, a first
    // argument of 1 and a second of 0.2 give 0.25 + 0.15 = 0.4.
    case D3DTOP_BLENDDIFFUSEALPHA: mode = GL_INTERPOLATE; third = GL_PRIMARY_COLOR; break;
    case D3DTOP_BLENDTEXTUREALPHA: mode = GL_INTERPOLATE; third = GL_TEXTURE; break;
    case D3DTOP_BLENDFACTORALPHA: mode = GL_INTERPOLATE; third = GL_CONSTANT; break;
    case D3DTOP_BLENDCURRENTALPHA: mode = GL_INTERPOLATE; third = GL_PREVIOUS; break;
    // GL has the dot product only as a colour mode; the RGBA form writes its result to alpha as
    // well, in place of the alpha combiner's.
    case D3DTOP_DOTPRODUCT3: mode = alpha ? GL_MODULATE : GL_DOT3_RGBA; break;
    // Plain modulate arrives here and uses the mode and scale set above, as does an operation
    // without a case.
    default: break;
  }
  glTexEnvi(GL_TEXTURE_ENV, combine, static_cast<GLint>(mode));
  glTexEnvi(GL_TEXTURE_ENV, src0, static_cast<GLint>(ArgSource(arg1)));
  glTexEnvi(GL_TEXTURE_ENV, opd0, static_cast<GLint>(operand(arg1)));
  glTexEnvi(GL_TEXTURE_ENV, src1, static_cast<GLint>(ArgSource(arg2)));
  glTexEnvi(GL_TEXTURE_ENV, opd1, static_cast<GLint>(operand(arg2)));
  if (third != 0) {
    glTexEnvi(GL_TEXTURE_ENV, src2, static_cast<GLint>(third));
    // The blend weight is an alpha value in both groups, so colour also reads the third source's
    // alpha.
    glTexEnvi(GL_TEXTURE_ENV, opd2, GL_SRC_ALPHA);
  }
  // Written even when it is 1, because the unit would otherwise keep the 2 or 4 of an earlier
  // operation.
  glTexEnvf(GL_TEXTURE_ENV, scale, scaleValue);
}

GLint MinFilter(DWORD min, DWORD mip) {
  // Anisotropic filtering is treated as linear, both here and for the mip filter.
  bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC;
  if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip == D3DTEXF_LINEAR || mip == D3DTEXF_ANISOTROPIC) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  // Without a mip filter GL samples only level 0.
  return linear ? GL_LINEAR : GL_NEAREST;
}

}  // namespace

int TextureUnits() {
  static GLint units = 0;
  // Asked of GL once: the clamp makes the stored value at least 1, so later calls skip the query.
  // The upper limit keeps it within the stage array.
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
  // Runs over all units even after the chain has ended, so that units left on by an earlier draw
  // are disabled.
  for (int i = 0; i < units; ++i) {
    gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    const DWORD* t = s.stage[i];
    // The cast holds only as long as each texture set on a stage is an IDirect3DTexture8.
    auto* texture = static_cast<IDirect3DTexture8*>(s.textures[i]);
    GLuint name = 0;
    // Stays set once reached: if stage 1 is disabled and stage 2 modulates, both units are off and
    // the result is 1.
    if (!stopped && t[D3DTSS_COLOROP] == D3DTOP_DISABLE) stopped = true;
    // Binding acts on the active unit, so it has to follow the ActiveTexture call above.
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
      // Made on first need and kept in the core for all later stages without a texture.
      if (white == 0) {
        const GLubyte pixel[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // GL's default minification filter needs mipmaps, and with just one level this texture
        // would be incomplete and not sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      }
      glBindTexture(GL_TEXTURE_2D, white);
    } else {
      // These calls act on the texture that BindForDrawing has just left bound to this unit.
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
    // The constant colour belongs to each unit's environment, so the texture factor is set again
    // for every active stage.
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    SetCombiner(false, colorOp, t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2]);
    SetCombiner(true, alphaOp, t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2]);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, s.render[D3DRS_POINTSPRITEENABLE] ? GL_TRUE : GL_FALSE);
    active = i + 1;
  }
  // Leaves unit 0 active, so that later texture calls which don't select a unit act on the first
  // one.
  gl.ActiveTexture(GL_TEXTURE0);
  return active;
}
