// Recorded state blocks: the states set between BeginStateBlock and EndStateBlock, applied or
// re-captured later by token.
#include "host/d3d8/device_core.h"

namespace {

// Records a group of device states and plays it back or refreshes it by token. BeginStateBlock
// hangs a new block on the device core, and the setters write into that block until EndStateBlock
// files it under a token. Applying sends the marked values back through the public setters, while
// capturing copies the device's current values over the marked ones. A block's mask decides which
// of its values count, and its texture and buffer pointers hold counted references.
template <typename T>
void Swap(T*& slot, T* value) {
  if (value != nullptr) value->AddRef();
  if (slot != nullptr) slot->Release();
  slot = value;
}

}  // namespace

HRESULT IDirect3DDevice8::BeginStateBlock() {
  DeviceCore& core = *core_;
  if (core.recording != nullptr) return D3DERR_INVALIDCALL;
  core.recording = new StateBlock;
  // Fills every recordable value with its default first; the mask, not the value, later tells
  // which ones were set during the recording.
  SetDefaultStates(core.recording->values, core.width, core.height);
  return D3D_OK;
}

HRESULT IDirect3DDevice8::EndStateBlock(DWORD* token) {
  DeviceCore& core = *core_;
  if (token == nullptr || core.recording == nullptr) return D3DERR_INVALIDCALL;
  *token = core.nextBlock++;
  // The map entry takes ownership of the raw pointer, so clearing core.recording afterwards only
  // sends the setters back to the device's own state.
  core.blocks[*token].reset(core.recording);
  core.recording = nullptr;
  return D3D_OK;
}

HRESULT IDirect3DDevice8::ApplyStateBlock(DWORD token) {
  DeviceCore& core = *core_;
  auto it = core.blocks.find(token);
  if (it == core.blocks.end()) return D3DERR_INVALIDCALL;
  const StateMask& m = it->second->mask;
  const DeviceStates& v = it->second->values;
  // Through the setters, so counted references and a recording in progress behave as for direct calls.
  for (int i = 0; i < kD3dRenderStateCount; ++i)
    if (m.render[i]) SetRenderState(static_cast<D3DRENDERSTATETYPE>(i), v.render[i]);
  for (int s = 0; s < kD3dTextureStageCount; ++s) {
    for (int i = 0; i < kD3dTextureStageStateCount; ++i)
      if (m.stage[s][i]) SetTextureStageState(static_cast<DWORD>(s), static_cast<D3DTEXTURESTAGESTATETYPE>(i), v.stage[s][i]);
    if (m.textures[s]) SetTexture(static_cast<DWORD>(s), v.textures[s]);
  }
  if (m.world) SetTransform(D3DTS_WORLD, &v.world);
  if (m.view) SetTransform(D3DTS_VIEW, &v.view);
  if (m.projection) SetTransform(D3DTS_PROJECTION, &v.projection);
  if (m.viewport) SetViewport(&v.viewport);
  if (m.material) SetMaterial(&v.material);
  if (m.vertexShader) SetVertexShader(v.vertexShader);
  if (m.pixelShader) SetPixelShader(v.pixelShader);
  if (m.stream) SetStreamSource(0, v.stream, v.streamStride);
  if (m.indices) SetIndices(v.indices, v.baseVertex);
  // SetLight goes before LightEnable, so that LightEnable finds the entry and doesn't create a
  // default light for it.
  for (const auto& [index, recorded] : m.lights) {
    if (!recorded) continue;
    auto slot = v.lights.find(index);
    if (slot == v.lights.end()) continue;
    SetLight(index, &slot->second.light);
    LightEnable(index, slot->second.enabled ? TRUE : FALSE);
  }
  return D3D_OK;
}

HRESULT IDirect3DDevice8::CaptureStateBlock(DWORD token) {
  DeviceCore& core = *core_;
  auto it = core.blocks.find(token);
  // Refused during a recording, unlike ApplyStateBlock, whose setters would then copy the values
  // into the block being recorded.
  if (it == core.blocks.end() || core.recording != nullptr) return D3DERR_INVALIDCALL;
  const StateMask& m = it->second->mask;
  DeviceStates& v = it->second->values;
  const DeviceStates& now = core.state;
  for (int i = 0; i < kD3dRenderStateCount; ++i)
    if (m.render[i]) v.render[i] = now.render[i];
  for (int s = 0; s < kD3dTextureStageCount; ++s) {
    for (int i = 0; i < kD3dTextureStageStateCount; ++i)
      if (m.stage[s][i]) v.stage[s][i] = now.stage[s][i];
    // Pointers go through Swap so that the block holds its own reference; a plain assignment would
    // leave the old texture's reference behind and the new one uncounted.
    if (m.textures[s]) Swap(v.textures[s], now.textures[s]);
  }
  if (m.world) v.world = now.world;
  if (m.view) v.view = now.view;
  if (m.projection) v.projection = now.projection;
  if (m.viewport) v.viewport = now.viewport;
  if (m.material) v.material = now.material;
  if (m.vertexShader) v.vertexShader = now.vertexShader;
  if (m.pixelShader) v.pixelShader = now.pixelShader;
  if (m.stream) {
    Swap(v.stream, now.stream);
    v.streamStride = now.streamStride;
  }
  if (m.indices) {
    Swap(v.indices, now.indices);
    v.baseVertex = now.baseVertex;
  }
  for (const auto& [index, recorded] : m.lights) {
    auto slot = now.lights.find(index);
    // A light the device doesn't have leaves the block's earlier copy as it was.
    if (recorded && slot != now.lights.end()) v.lights[index] = slot->second;
  }
  return D3D_OK;
}

HRESULT IDirect3DDevice8::DeleteStateBlock(DWORD token) {
  DeviceCore& core = *core_;
  auto it = core.blocks.find(token);
  if (it == core.blocks.end()) return D3DERR_INVALIDCALL;
  // Gives back the texture, stream and index references while the values still exist; after the
  // erase the pointers are gone.
  ReleaseStateReferences(it->second->values);
  core.blocks.erase(it);
  return D3D_OK;
}
