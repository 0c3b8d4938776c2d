// OpenGL for the device: the 1.1 functions straight from the library, later ones fetched
// through SDL once a context exists.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

struct GlFunctions {
  PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
  void(APIENTRYP ClientActiveTexture)(GLenum) = nullptr;  // compatibility only: no typedef in glext
  PFNGLCOMPRESSEDTEXIMAGE2DPROC CompressedTexImage2D = nullptr;
  PFNGLPOINTPARAMETERFPROC PointParameterf = nullptr;
  PFNGLPOINTPARAMETERFVPROC PointParameterfv = nullptr;
  PFNGLBLENDEQUATIONPROC BlendEquation = nullptr;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;

  // False when a function the device cannot do without is missing.
  bool Load();
};

// The functions of the current context (the device makes its context current and loads them).
GlFunctions& Gl();
