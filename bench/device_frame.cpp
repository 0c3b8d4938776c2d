// A frame as the game draws it: a full-screen picture in 256-pixel tiles, a few hundred text
// quads in batches, then Present, beside raw OpenGL drawing the same frame straight into a window
// of its own and swapping. Needs a display (Xvfb and SDL_VIDEODRIVER).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>
#include <string>
#include <vector>

#include "peer.h"
#include "support/d3d8_device.h"

namespace {

// Six packed floats, 24 bytes, in the order D3DFVF_XYZRHW | D3DFVF_TEX1 prescribes. Four of them
// fill the 96-byte quad buffer, so a change of layout must change that size and the vertex format
// too.
struct Quad {
  float x, y, z, rhw, u, v;
};
// Position, colour, then texture coordinates, 28 bytes, as the Direct3D vertex format with
// D3DFVF_DIFFUSE orders them. One batch of 300 takes 8400 bytes, the size of the text buffer.
struct Glyph {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};

// The four corners of tile (tx, ty), as the screen picture writes them.
void TileQuad(int tx, int ty, Quad v[4]) {
  // Direct3D 8 puts pixel centres on whole coordinates, so moving the corners back by half a pixel
  // lands each texel on one pixel: tile (1, 0) runs from x 255.5 to 511.5.
  const float l = tx * 256.0f - 0.5f, top = ty * 256.0f - 0.5f;
  // Bottom left, top left, bottom right, top right: the zigzag order that a triangle strip needs
  // to cover the square with two triangles.
  v[0] = {l, top + 256, 0, 1, 0, 1};
  v[1] = {l, top, 0, 1, 0, 0};
  v[2] = {l + 256, top + 256, 0, 1, 1, 1};
  v[3] = {l + 256, top, 0, 1, 1, 0};
}

// Fifty glyph quads of one text batch as triangle-list vertices.
void TextBatch(int batch, Glyph* g) {
  // Six vertices share a glyph's column, and the two remainders spread them out. In batch 2,
  // vertex 7 belongs to glyph 1 and gets x = 14 + 12 = 26 and y = 40 + 8 = 48.
  for (int i = 0; i < 50 * 6; ++i)
    g[i] = Glyph{static_cast<float>((i / 6) * 14 + (i % 2) * 12), static_cast<float>(batch * 20 + (i % 3) * 8), 0.9f, 1,
                 0xFFFFFFFF, 0, 0};
}

// The frame through the device.
struct DeviceFrame {
  TestDevice t;
  IDirect3DTexture8* tile = nullptr;
  IDirect3DVertexBuffer8* quad = nullptr;
  IDirect3DVertexBuffer8* text = nullptr;

  bool Open(std::string* why) {
    if (!OpenTestDevice(&t, why)) return false;
    IDirect3DDevice8* d = t.device;
    d->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tile);
    d->CreateVertexBuffer(96, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW | D3DFVF_TEX1, D3DPOOL_SYSTEMMEM,
                          &quad);
    // Made without a vertex format of its own; Draw() names the layout through SetVertexShader
    // before it draws from this buffer.
    d->CreateVertexBuffer(8400, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &text);
    // The pointers start null, so testing them stands in for the results of the three creation
    // calls.
    return tile && quad && text;
  }
  void Draw() {
    IDirect3DDevice8* d = t.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    d->SetTexture(0, tile);
    d->SetStreamSource(0, quad, sizeof(Quad));
    d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
    // Four by three tiles span 1024 x 768, enough to cover an 800 x 600 picture, with the right
    // and bottom tiles running over the edge.
    for (int ty = 0; ty < 3; ++ty)
      for (int tx = 0; tx < 4; ++tx) {
        BYTE* p = nullptr;
        // One buffer serves all twelve tiles. Discarding gives up its old contents, so all four
        // vertices must be written again before each draw.
        quad->Lock(0, 96, &p, D3DLOCK_DISCARD);
        TileQuad(tx, ty, reinterpret_cast<Quad*>(p));
        quad->Unlock();
        d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      }
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetStreamSource(0, text, sizeof(Glyph));
    d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    for (int batch = 0; batch < 8; ++batch) {
      BYTE* p = nullptr;
      // A size of zero locks the whole buffer.
      text->Lock(0, 0, &p, D3DLOCK_DISCARD);
      TextBatch(batch, reinterpret_cast<Glyph*>(p));
      text->Unlock();
      d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100);
    }
    // Render states outlast the frame, so blending is switched off here or the next frame's tiles
    // would be blended as well.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetTexture(0, nullptr);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }
  // Without a device nothing else was created. Otherwise the stream lets go of its buffer first,
  // and the device closes after the objects made from it.
  ~DeviceFrame() {
    if (!t.device) return;
    t.device->SetStreamSource(0, nullptr, 0);
    if (text) text->Release();
    if (quad) quad->Release();
    if (tile) tile->Release();
    CloseTestDevice(&t);
  }
};

// The same frame in plain OpenGL 2.1: client arrays, a texture, blending, a swap.
struct RawFrame {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint tile = 0;
  std::vector<Glyph> glyphs = std::vector<Glyph>(300);

  bool Open() {
    window = SDL_CreateWindow("raw", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (!context) return false;
    SDL_GL_MakeCurrent(window, context);
    // Swaps must not wait for the display's refresh, or the measurement would show the refresh
    // rate instead of the drawing.
    SDL_GL_SetSwapInterval(0);
    std::vector<std::uint32_t> texels(256 * 256, 0xFF808080u);
    glGenTextures(1, &tile);
    glBindTexture(GL_TEXTURE_2D, tile);
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top and bottom are swapped so that y grows downwards, and the near and far values map z 0 to
    // 1 onto depth 0 to 1, as Direct3D does.
    glOrtho(0, 800, 600, 0, 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    return true;
  }
  void Draw() {
    SDL_GL_MakeCurrent(window, context);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tile);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (int ty = 0; ty < 3; ++ty)
      for (int tx = 0; tx < 4; ++tx) {
        // Client arrays are read during glDrawArrays, so this local array only has to live until
        // that call returns.
        Quad v[4];
        TileQuad(tx, ty, v);
        glVertexPointer(3, GL_FLOAT, sizeof(Quad), &v[0].x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Quad), &v[0].u);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int batch = 0; batch < 8; ++batch) {
      TextBatch(batch, glyphs.data());
      glVertexPointer(3, GL_FLOAT, sizeof(Glyph), &glyphs[0].x);
      glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Glyph), &glyphs[0].color);
      glTexCoordPointer(2, GL_FLOAT, sizeof(Glyph), &glyphs[0].u);
      glDrawArrays(GL_TRIANGLES, 0, 300);
    }
    // Left enabled, the colour array would still be read from the glyphs while the next frame
    // draws its tiles.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_BLEND);
    SDL_GL_SwapWindow(window);
  }
  ~RawFrame() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
};

void BM_TiledPictureAndTextFrame(benchmark::State& state) {
  DeviceFrame device;
  std::string why;
  if (!device.Open(&why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  // Noted before raw.Open() makes its own context current, since both frames have to switch back
  // and forth.
  SDL_Window* deviceWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext deviceContext = SDL_GL_GetCurrentContext();
  RawFrame raw;
  if (!raw.Open()) {
    state.SkipWithError("no window or context for the raw frame");
    return;
  }
  peer::RunBesidePeer(
      state,
      [&] {
        // The switch is inside the timed part because RawFrame::Draw() pays for its own as well.
        SDL_GL_MakeCurrent(deviceWindow, deviceContext);
        device.Draw();
      },
      [&] { raw.Draw(); });
  // The destructors run after this, raw first and then device, whose objects are released with the
  // device's own context current.
  SDL_GL_MakeCurrent(deviceWindow, deviceContext);
}
BENCHMARK(BM_TiledPictureAndTextFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
