// Vertex and index buffers: plain memory that draws read from directly.
#include "host/d3d8/device_core.h"

namespace {
// Implements vertex and index buffers as zero-filled byte vectors whose length is fixed at
// creation. The device's Create methods validate the request and construct the buffer; Lock then
// hands out a pointer straight into the vector, and Unlock only clears a flag, since there is
// nothing to copy back. Both buffer kinds share LockBytes, so their range and locking rules are
// the same. This limit, 67,108,864 bytes, applies to each buffer separately.
constexpr UINT kMaxBufferBytes = 64u << 20;

// One lock at a time: a second request fails and nulls its own output pointer, while the first
// lock stays in force.
HRESULT LockBytes(std::vector<BYTE>& bytes, bool& locked, UINT offset, UINT size, BYTE** data) {
  if (data == nullptr) return D3DERR_INVALIDCALL;
  *data = nullptr;
  // An offset equal to the length passes and, with size 0, locks an empty range at the end.
  if (locked || offset > bytes.size()) return D3DERR_INVALIDCALL;
  if (size == 0) size = static_cast<UINT>(bytes.size()) - offset;  // 0 locks to the end
  // Subtracting avoids the wrap that offset + size could suffer in 32 bits; the check above keeps
  // the difference from going below zero. With 100 bytes and offset 40, size 0 becomes 60, while
  // size 70 is refused.
  if (size > bytes.size() - offset) return D3DERR_INVALIDCALL;
  // DISCARD and NOOVERWRITE need nothing here: the memory is never in use by a pending draw.
  *data = bytes.data() + offset;
  locked = true;
  return D3D_OK;
}
}  // namespace

IDirect3DVertexBuffer8::IDirect3DVertexBuffer8(IDirect3DDevice8* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : IDirect3DResource8(device, pool, true), usage_(usage), fvf_(fvf), bytes_(length, 0) {}

HRESULT IDirect3DVertexBuffer8::Lock(UINT offset, UINT size, BYTE** data, DWORD /*flags*/) {
  return LockBytes(bytes_, locked_, offset, size, data);
}

HRESULT IDirect3DVertexBuffer8::Unlock() {
  // Unlocking a buffer that is not locked is an error, so each successful Lock pairs with one
  // Unlock.
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return D3D_OK;
}

HRESULT IDirect3DVertexBuffer8::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, static_cast<UINT>(bytes_.size()), fvf_};
  return D3D_OK;
}

IDirect3DIndexBuffer8::IDirect3DIndexBuffer8(IDirect3DDevice8* device, UINT length, DWORD usage, D3DFORMAT format,
                                             D3DPOOL pool)
    : IDirect3DResource8(device, pool, true), usage_(usage), format_(format), bytes_(length, 0) {}

HRESULT IDirect3DIndexBuffer8::Lock(UINT offset, UINT size, BYTE** data, DWORD /*flags*/) {
  return LockBytes(bytes_, locked_, offset, size, data);
}

HRESULT IDirect3DIndexBuffer8::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return D3D_OK;
}

HRESULT IDirect3DIndexBuffer8::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, static_cast<UINT>(bytes_.size())};
  return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer8** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // The output is already null here, so a refused length leaves no stale pointer behind.
  if (length == 0 || length > kMaxBufferBytes) return D3DERR_INVALIDCALL;
  *buffer = NewOrNull<IDirect3DVertexBuffer8>(this, length, usage, fvf, pool);
  return *buffer != nullptr ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT IDirect3DDevice8::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer8** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // Only 16-bit and 32-bit indices are accepted. The length is not checked against the index size.
  if (length == 0 || length > kMaxBufferBytes || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  *buffer = NewOrNull<IDirect3DIndexBuffer8>(this, length, usage, format, pool);
  // A null from NewOrNull is reported as E_OUTOFMEMORY, distinct from the invalid-call code for
  // bad arguments.
  return *buffer != nullptr ? D3D_OK : E_OUTOFMEMORY;
}
