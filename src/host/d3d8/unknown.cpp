// Reference counting and the resources' tie to their device.
#include "host/d3d8/device_core.h"

ULONG IUnknown::AddRef() { return ++refs_; }

ULONG IUnknown::Release() {
  if (refs_ == 0) return 0;  // released once too often: ignore rather than free twice
  ULONG left = --refs_;
  if (left == 0) LastReleased();
  return left;
}

IDirect3DResource8::IDirect3DResource8(IDirect3DDevice8* device, D3DPOOL pool, bool tracked)
    : device_(device), pool_(pool), tracked_(tracked) {
  if (device_ != nullptr && tracked_) device_->core().resources.insert(this);
}

IDirect3DResource8::~IDirect3DResource8() {
  if (device_ != nullptr && tracked_) device_->core().resources.erase(this);
}

void IDirect3DResource8::Detach() { device_ = nullptr; }

HRESULT IDirect3DResource8::GetDevice(IDirect3DDevice8** device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  *device = device_;
  if (device_ == nullptr) return D3DERR_INVALIDCALL;
  device_->AddRef();
  return D3D_OK;
}
