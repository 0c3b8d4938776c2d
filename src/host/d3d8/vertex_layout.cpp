// Flexible vertex formats: the offset of each part of a vertex.
#include "host/d3d8/pipeline.h"

// Walks the parts of a vertex in their fixed order, adding each one's bytes to a running offset,
// so a part's offset depends on the flags before it. Early returns happen before valid is set.
VertexLayout LayoutOf(DWORD fvf) {
  VertexLayout l;
  UINT offset = 0;
  switch (fvf & 0x00E) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16; l.pretransformed = true; break;
    case 0x006: case 0x008: case 0x00A: case 0x00C: case 0x00E:  // blend weights follow the position
      // Each step of 2 above XYZ adds one 4-byte weight: 0x008 gives 12 + 4 * 2 = 20 bytes.
      offset = 12 + 4 * (((fvf & 0x00E) - 0x004) / 2); break;
    default: return l;
  }
  if (fvf & D3DFVF_NORMAL) { l.normal = static_cast<int>(offset); offset += 12; }
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) { l.diffuse = static_cast<int>(offset); offset += 4; }
  if (fvf & D3DFVF_SPECULAR) offset += 4;
  l.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (l.texCount > 8) return l;
  for (int i = 0; i < l.texCount; ++i) {
    static constexpr int kSizes[4] = {2, 3, 4, 1};
    // Two bits a set from bit 16, where code 0 means two floats.
    l.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
    l.tex[i] = static_cast<int>(offset);
    offset += 4 * static_cast<UINT>(l.texSize[i]);
  }
  l.size = offset;
  l.valid = true;
  return l;
}
