// The second draw pass clears the depth buffer before each object, on a real device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/device.h"
#include "scene/scene.h"
#include "support/d3d8_device.h"
#include "support/scene_files.h"

namespace {

// The members follow the order that D3DFVF_XYZRHW | D3DFVF_DIFFUSE prescribes, position with rhw
// and then colour, because DrawPrimitiveUP reads the array as raw memory.
struct ColorVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

// A screen quad at a fixed depth, drawn in the second pass.
class DepthQuad : public RecordingObject {
 public:
  DepthQuad(const char* n, float order, float z, D3DCOLOR c) : RecordingObject(kTagTestPicture, 13), depth(z), color(c) {
    std::strcpy(name, n);
    sortDepth = order;
  }
  void Render() override {
    // Pixel centres lie on whole coordinates in Direct3D 8, so edges at 99.5 and 149.5 cover
    // pixels 100 to 149 exactly; (120, 120) is inside and (10, 10) is not.
    const ColorVertex v[4] = {{99.5f, 149.5f, depth, 1, color},
                              {99.5f, 99.5f, depth, 1, color},
                              {149.5f, 149.5f, depth, 1, color},
                              {149.5f, 99.5f, depth, 1, color}};
    TheDevice->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    TheDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex));
  }
  float depth;
  D3DCOLOR color;
};

TEST(SceneRender, EveryObjectDrawsAgainstAFreshDepthBuffer) {
  TestDevice t;
  std::string why;
  ASSERT_TRUE(OpenTestDevice(&t, &why)) << why;
  TheDevice = t.device;
  IDirect3DDevice8* d = t.device;
  d->SetRenderState(D3DRS_ZENABLE, TRUE);
  // Without a clear between the objects, the far quad's 0.9 would fail this comparison against the
  // stored 0.1 and the pixel would stay red.
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetTexture(0, nullptr);

  // The list holds the quad with sort depth 2 ahead of the one with 1, so a green result needs the
  // sorting as well as the clear: in list order red would be drawn last.
  Scene scene;
  // Drawn first and nearer; the later, farther quad still covers it.
  for (SceneObject* o : {static_cast<SceneObject*>(new DepthQuad("far later", 2, 0.9f, D3DCOLOR_XRGB(0, 255, 0))),
                         static_cast<SceneObject*>(new DepthQuad("near first", 1, 0.1f, D3DCOLOR_XRGB(255, 0, 0)))})
    scene.objects->objects.push_back(o), ++scene.objects->count;
  scene.Activate();
  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0), D3D_OK);
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  scene.Render();
  d->EndScene();
  EXPECT_EQ(BackBufferPixel(d, 120, 120) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(BackBufferPixel(d, 10, 10) & 0xFFFFFFu, 0u);
  TheDevice = nullptr;
  scene.objects->DeleteAll();
  CloseTestDevice(&t);
}

}  // namespace
