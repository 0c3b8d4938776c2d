/*
 * Keeps one process-wide table of the GL entry points that are looked up by name through SDL. Load
 * fills the table and Gl hands out a reference to it, so a GL context has to be current and Load
 * has to have run before anything is called through it.
 */
#include "host/d3d8/gl.h"

namespace {
GlFunctions g_gl;

template <typename F>
bool Fetch(F& out, const char* name) {
  out = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
  return out != nullptr;
}
}  // namespace

GlFunctions& Gl() { return g_gl; }

// Uses &= rather than &&, so a missing function does not stop the later ones from being fetched.
bool GlFunctions::Load() {
  bool ok = true;
  ok &= Fetch(ActiveTexture, "glActiveTexture");
  ok &= Fetch(ClientActiveTexture, "glClientActiveTexture");
  ok &= Fetch(CompressedTexImage2D, "glCompressedTexImage2D");
  ok &= Fetch(PointParameterf, "glPointParameterf");
  ok &= Fetch(PointParameterfv, "glPointParameterfv");
  ok &= Fetch(BlendEquation, "glBlendEquation");
  ok &= Fetch(GenFramebuffers, "glGenFramebuffers");
  ok &= Fetch(DeleteFramebuffers, "glDeleteFramebuffers");
  ok &= Fetch(BindFramebuffer, "glBindFramebuffer");
  ok &= Fetch(FramebufferTexture2D, "glFramebufferTexture2D");
  ok &= Fetch(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
  ok &= Fetch(CheckFramebufferStatus, "glCheckFramebufferStatus");
  ok &= Fetch(GenRenderbuffers, "glGenRenderbuffers");
  ok &= Fetch(DeleteRenderbuffers, "glDeleteRenderbuffers");
  ok &= Fetch(BindRenderbuffer, "glBindRenderbuffer");
  ok &= Fetch(RenderbufferStorage, "glRenderbufferStorage");
  ok &= Fetch(BlitFramebuffer, "glBlitFramebuffer");
  return ok;
}
