// Render and texture-stage states, transforms, viewport, material, lights, shaders and streams.
// While a state block is being recorded, every setter writes into the block instead.
#include <cstring>

#include "host/d3d8/device_core.h"

namespace {

// Holds the fixed-function state of the device and the calls that set and read it. Each setter
// checks its arguments, picks its destination through Target, writes the value, and marks it in
// the mask if Mask returns one. So the same code serves direct calls, recordings and the replay of
// a block. The getters read the device's own state even during a recording. Textures and buffers
// are stored as counted references, exchanged through Swap.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

D3DMATRIX Identity() {
  // The empty braces zero all sixteen elements, so only the diagonal is left to set.
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Takes the new reference before dropping the old one. When slot and value are the same object
// with a count of 1, the count goes to 2 and back to 1; the other order would reach 0 and destroy
// the object about to be stored. Null is allowed on either side.
template <typename T>
void Swap(T*& slot, T* value) {
  if (value != nullptr) value->AddRef();
  if (slot != nullptr) slot->Release();
  slot = value;
}

// A white directional light shining along positive z, which LightEnable stores for an index that
// has no light yet.
D3DLIGHT8 DefaultLight() {
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
  l.Direction = D3DVECTOR{0, 0, 1};
  return l;
}

}  // namespace

// Writes only the entries listed here; other render and stage entries, the material, lights,
// shaders and bound objects keep what they had. It changes no reference counts.
void SetDefaultStates(DeviceStates& s, int width, int height) {
  DWORD* r = s.render;
  r[D3DRS_ZENABLE] = D3DZB_TRUE;
  r[D3DRS_FILLMODE] = D3DFILL_SOLID;
  r[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  r[D3DRS_ZWRITEENABLE] = TRUE;
  r[D3DRS_LASTPIXEL] = TRUE;
  r[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  r[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  r[D3DRS_CULLMODE] = D3DCULL_CCW;
  r[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  r[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Float-valued states travel in DWORD slots as raw bits: 1.0f is stored as 0x3F800000, not as
  // the integer 1.
  r[D3DRS_FOGEND] = FloatBits(1.0f);
  r[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  r[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  r[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  r[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  r[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_STENCILMASK] = 0xFFFFFFFF;
  r[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  r[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  r[D3DRS_CLIPPING] = TRUE;
  r[D3DRS_LIGHTING] = TRUE;
  r[D3DRS_COLORVERTEX] = TRUE;
  r[D3DRS_LOCALVIEWER] = TRUE;
  r[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  r[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  r[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  r[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  r[D3DRS_SOFTWAREVERTEXPROCESSING] = TRUE;
  r[D3DRS_POINTSIZE] = FloatBits(1.0f);
  r[D3DRS_POINTSIZE_MIN] = FloatBits(0.0f);
  r[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  r[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  r[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  r[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  r[D3DRS_COLORWRITEENABLE] = 0xF;
  r[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (int i = 0; i < kD3dTextureStageCount; ++i) {
    DWORD* t = s.stage[i];
    // Only stage 0 starts enabled. ApplyStages stops at the first stage whose colour operation is
    // disabled, so by default one texture stage takes part.
    t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the texture coordinate set of its own number by default.
    t[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(i);
    t[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    t[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    t[D3DTSS_MAXANISOTROPY] = 1;
    t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  s.world = s.view = s.projection = Identity();
  // The starting viewport covers the whole width and height given, with the full depth range from
  // 0 to 1.
  s.viewport = D3DVIEWPORT8{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
}

// Takes one reference for each pointer held, so a texture set on two stages gets two.
// ReleaseStateReferences is its counterpart and drops the same number.
void AddStateReferences(DeviceStates& s) {
  for (auto* t : s.textures)
    if (t != nullptr) t->AddRef();
  if (s.stream != nullptr) s.stream->AddRef();
  if (s.indices != nullptr) s.indices->AddRef();
}

// Swapping in null both releases and clears each slot, so a second call on the same states finds
// nothing to release.
void ReleaseStateReferences(DeviceStates& s) {
  for (auto*& t : s.textures) Swap(t, static_cast<IDirect3DBaseTexture8*>(nullptr));
  Swap(s.stream, static_cast<IDirect3DVertexBuffer8*>(nullptr));
  Swap(s.indices, static_cast<IDirect3DIndexBuffer8*>(nullptr));
}

// The state set the setters write: the block being recorded, or the device's own.
static DeviceStates& Target(DeviceCore& core) {
  // Decided afresh on each call, so a setter switches over as soon as core.recording is set or
  // cleared.
  return core.recording != nullptr ? core.recording->values : core.state;
}
// Null means that no recording is running; the setters then have nothing to mark.
static StateMask* Mask(DeviceCore& core) { return core.recording != nullptr ? &core.recording->mask : nullptr; }

HRESULT IDirect3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // The state is used directly as an array index, so the range check must come before the write.
  // The value itself is stored unchecked.
  if (state < 0 || state >= kD3dRenderStateCount) return D3DERR_INVALIDCALL;
  Target(*core_).render[state] = value;
  if (StateMask* m = Mask(*core_)) m->render[state] = true;
  return D3D_OK;
}

// Reads the device's state rather than Target, so a value set during a recording doesn't show up
// here until the block is applied.
HRESULT IDirect3DDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state < 0 || state >= kD3dRenderStateCount || value == nullptr) return D3DERR_INVALIDCALL;
  *value = core_->state.render[state];
  return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kD3dTextureStageCount || type < 0 || type >= kD3dTextureStageStateCount) return D3DERR_INVALIDCALL;
  Target(*core_).stage[stage][type] = value;
  if (StateMask* m = Mask(*core_)) m->stage[stage][type] = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= kD3dTextureStageCount || type < 0 || type >= kD3dTextureStageStateCount || value == nullptr)
    return D3DERR_INVALIDCALL;
  *value = core_->state.stage[stage][type];
  return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage >= kD3dTextureStageCount) return D3DERR_INVALIDCALL;
  // A null texture is valid and empties the stage. The mask is marked even then, so a recorded
  // block can also unbind a texture.
  Swap(Target(*core_).textures[stage], texture);
  if (StateMask* m = Mask(*core_)) m->textures[stage] = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (stage >= kD3dTextureStageCount || texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = core_->state.textures[stage];
  // The caller receives a reference of its own and has to release it; an empty stage yields null
  // with D3D_OK.
  if (*texture != nullptr) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  DeviceStates& s = Target(*core_);
  StateMask* m = Mask(*core_);
  // Only the three stored matrices mark the mask. The default branch writes nothing and merely
  // sorts accepted state numbers from refused ones.
  switch (state) {
    case D3DTS_WORLD: s.world = *matrix; if (m) m->world = true; return D3D_OK;
    case D3DTS_VIEW: s.view = *matrix; if (m) m->view = true; return D3D_OK;
    case D3DTS_PROJECTION: s.projection = *matrix; if (m) m->projection = true; return D3D_OK;
    default:
      // Texture and further world matrices are accepted; nothing here draws with them.
      return (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) || (state > D3DTS_WORLD && state < 512)
                 ? D3D_OK
                 : D3DERR_INVALIDCALL;
  }
}

HRESULT IDirect3DDevice8::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD: *matrix = core_->state.world; return D3D_OK;
    case D3DTS_VIEW: *matrix = core_->state.view; return D3D_OK;
    case D3DTS_PROJECTION: *matrix = core_->state.projection; return D3D_OK;
    // No other matrix is stored, so there is only the identity to hand back.
    default: *matrix = Identity(); return D3D_OK;
  }
}

HRESULT IDirect3DDevice8::SetViewport(const D3DVIEWPORT8* viewport) {
  // The sums are made in 64 bits because X and Width are unsigned 32-bit values: X = 4294967295
  // with Width = 2 would wrap to 1 and pass. On a device 640 wide, X = 600 with Width = 40 just
  // fits, and 41 is refused. The limit is the device's size also while recording.
  if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0 ||
      static_cast<long long>(viewport->X) + viewport->Width > core_->width ||
      static_cast<long long>(viewport->Y) + viewport->Height > core_->height)
    return D3DERR_INVALIDCALL;
  Target(*core_).viewport = *viewport;
  if (StateMask* m = Mask(*core_)) m->viewport = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::GetViewport(D3DVIEWPORT8* viewport) {
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  *viewport = core_->state.viewport;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::SetMaterial(const D3DMATERIAL8* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  Target(*core_).material = *material;
  if (StateMask* m = Mask(*core_)) m->material = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::GetMaterial(D3DMATERIAL8* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  *material = core_->state.material;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::SetLight(DWORD index, const D3DLIGHT8* light) {
  // The two comparisons rely on point, spot and directional being consecutive values, which makes
  // them cover exactly these three types.
  if (light == nullptr || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  // Indexing the map creates the slot if needed. Only the light member is replaced, so a light
  // that was already enabled stays enabled when its parameters change.
  Target(*core_).lights[index].light = *light;
  if (StateMask* m = Mask(*core_)) m->lights[index] = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::GetLight(DWORD index, D3DLIGHT8* light) {
  // Uses find, because indexing the map would create a light just by asking for it.
  auto it = core_->state.lights.find(index);
  if (light == nullptr || it == core_->state.lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::LightEnable(DWORD index, BOOL enable) {
  auto& lights = Target(*core_).lights;
  auto it = lights.find(index);
  // Enabling a light that was never set gives it the default light first.
  if (it == lights.end()) it = lights.emplace(index, LightSlot{DefaultLight(), false}).first;
  // BOOL is an integer, so each nonzero value counts as enabled.
  it->second.enabled = enable != FALSE;
  // One mask entry covers both the light and its enabled flag; ApplyStateBlock replays the two
  // together.
  if (StateMask* m = Mask(*core_)) m->lights[index] = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::GetLightEnable(DWORD index, BOOL* enable) {
  auto it = core_->state.lights.find(index);
  if (enable == nullptr || it == core_->state.lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::SetVertexShader(DWORD handle) {
  // The handle is stored as given, without a check that it names an existing shader.
  Target(*core_).vertexShader = handle;
  if (StateMask* m = Mask(*core_)) m->vertexShader = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::GetVertexShader(DWORD* handle) {
  if (handle == nullptr) return D3DERR_INVALIDCALL;
  *handle = core_->state.vertexShader;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::SetPixelShader(DWORD handle) {
  if (handle != 0) return D3DERR_INVALIDCALL;  // the fixed pipeline only
  // Only 0 gets this far, so the stored handle is 0 and the call matters mainly for the mark in a
  // recorded block.
  Target(*core_).pixelShader = handle;
  if (StateMask* m = Mask(*core_)) m->pixelShader = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  // There is one stream slot in the state, so every other stream number is refused.
  if (stream != 0) return D3DERR_INVALIDCALL;
  DeviceStates& s = Target(*core_);
  // A null buffer unbinds the stream. The stride is stored with the buffer and shares its mask
  // flag, so a block replays both as a pair.
  Swap(s.stream, buffer);
  s.streamStride = stride;
  if (StateMask* m = Mask(*core_)) m->stream = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  DeviceStates& s = Target(*core_);
  Swap(s.indices, buffer);
  // The base vertex belongs to the index buffer under one mask flag; ApplyStateBlock hands both
  // back through this method.
  s.baseVertex = baseVertexIndex;
  if (StateMask* m = Mask(*core_)) m->indices = true;
  return D3D_OK;
}
