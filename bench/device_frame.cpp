// A frame as the game draws it: a full-screen picture in 256-pixel tiles, a few hundred text
// quads in batches, then Present. Needs a display (Xvfb and SDL_VIDEODRIVER).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "support/d3d8_device.h"

namespace {

struct Quad {
  float x, y, z, rhw, u, v;
};
struct Glyph {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};

void BM_TiledPictureAndTextFrame(benchmark::State& state) {
  TestDevice t;
  std::string why;
  if (!OpenTestDevice(&t, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  IDirect3DDevice8* d = t.device;
  IDirect3DTexture8* tile = nullptr;
  d->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tile);
  IDirect3DVertexBuffer8* quad = nullptr;
  d->CreateVertexBuffer(96, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW | D3DFVF_TEX1, D3DPOOL_SYSTEMMEM, &quad);
  IDirect3DVertexBuffer8* text = nullptr;
  d->CreateVertexBuffer(8400, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &text);
  for (auto _ : state) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    d->SetTexture(0, tile);
    d->SetStreamSource(0, quad, sizeof(Quad));
    d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
    for (int ty = 0; ty < 3; ++ty)
      for (int tx = 0; tx < 4; ++tx) {
        BYTE* p = nullptr;
        quad->Lock(0, 96, &p, D3DLOCK_DISCARD);
        float l = tx * 256.0f - 0.5f, top = ty * 256.0f - 0.5f;
        Quad v[4] = {{l, top + 256, 0, 1, 0, 1}, {l, top, 0, 1, 0, 0}, {l + 256, top + 256, 0, 1, 1, 1}, {l + 256, top, 0, 1, 1, 0}};
        std::memcpy(p, v, sizeof v);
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
      text->Lock(0, 0, &p, D3DLOCK_DISCARD);
      auto* g = reinterpret_cast<Glyph*>(p);
      for (int i = 0; i < 50 * 6; ++i)
        g[i] = Glyph{static_cast<float>((i / 6) * 14 + (i % 2) * 12), static_cast<float>(batch * 20 + (i % 3) * 8), 0.9f, 1,
                     0xFFFFFFFF, 0, 0};
      text->Unlock();
      d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100);
    }
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetTexture(0, nullptr);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }
  d->SetStreamSource(0, nullptr, 0);
  text->Release();
  quad->Release();
  tile->Release();
  CloseTestDevice(&t);
}
BENCHMARK(BM_TiledPictureAndTextFrame)->Unit(benchmark::kMillisecond);

}  // namespace
