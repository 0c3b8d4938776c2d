/*
 * Reads a mesh's vertex and index data and copies it out in the layout or index width a caller
 * asks for. A layout is an array of members closed by GrannyEndMember; it stores no offsets, so
 * FindMember and GrannyGetTotalObjectSize derive them by adding up member sizes, with no padding
 * between members. GrannyCopyMeshVertices builds on both to convert vertices by member name,
 * passing each component through a float. The count and pointer getters answer 0 or null for a
 * null mesh, and the pointers lead into the mesh's own data, not to a copy.
 */
#include "host/granny/granny_mesh.h"

#include <cstring>

#include "host/granny/granny_internal.h"
#include "host/granny/granny_math.h"

// Order and widths must match granny_pnt332_vertex, since offsets come from this table: 12 + 12 +
// 8 = 32 bytes.
granny_data_type_definition GrannyPNT332VertexType[] = {
    {GrannyReal32Member, "Position", 3},
    {GrannyReal32Member, "Normal", 3},
    {GrannyReal32Member, "TextureCoordinates0", 2},
    {GrannyEndMember, nullptr, 0},
};

// Must match granny_pwnt3432_vertex: weights at offset 12, indices at 16, normal at 20, texture
// coordinate at 32, 40 bytes in all.
granny_data_type_definition GrannyPWNT3432VertexType[] = {
    {GrannyReal32Member, "Position", 3},
    {GrannyNormalUInt8Member, "BoneWeights", 4},
    {GrannyUInt8Member, "BoneIndices", 4},
    {GrannyReal32Member, "Normal", 3},
    {GrannyReal32Member, "TextureCoordinates0", 2},
    {GrannyEndMember, nullptr, 0},
};

namespace {

// Any type but GrannyReal32Member counts as one byte, and the offset of each later member rests on
// that.
int MemberSize(int type) { return type == GrannyReal32Member ? 4 : 1; }

float ReadComponent(const unsigned char* p, int type) {
  switch (type) {
    case GrannyReal32Member: {
      float f;
      // Copied bytewise because a vertex in a packed layout need not be aligned for a float.
      std::memcpy(&f, p, 4);
      return f;
    }
    case GrannyNormalUInt8Member: return *p / 255.0f;
    default: return *p;
  }
}

void WriteComponent(unsigned char* p, int type, float v) {
  switch (type) {
    case GrannyReal32Member: std::memcpy(p, &v, 4); break;
    // Clamped before the cast, as a float outside the byte's range has no defined conversion.
    // Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    case GrannyNormalUInt8Member: *p = static_cast<unsigned char>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); break;
    default: *p = static_cast<unsigned char>(v <= 0 ? 0 : v >= 255 ? 255 : v + 0.5f); break;
  }
}

bool SameLayout(const granny_data_type_definition* a, const granny_data_type_definition* b) {
  for (;; ++a, ++b) {
    if (a->Type != b->Type) return false;
    // The types are already known to be equal, so both layouts end here together; the end entry's
    // null name is never compared.
    if (a->Type == GrannyEndMember) return true;
    if (a->ArrayWidth != b->ArrayWidth || !granny::EqualNoCase(a->Name, b->Name)) return false;
  }
}

}  // namespace

namespace granny {

// Returns the member's byte offset in a vertex, or -1 if the layout is null or lacks the name;
// type and width are written only on a match. "Normal" in GrannyPWNT3432VertexType gives 12 + 4 +
// 4 = 20.
int FindMember(const granny_data_type_definition* layout, const char* name, int* type, int* width) {
  int offset = 0;
  for (const granny_data_type_definition* m = layout; m && m->Type != GrannyEndMember; ++m) {
    if (EqualNoCase(m->Name, name)) {
      *type = m->Type;
      *width = m->ArrayWidth;
      return offset;
    }
    offset += MemberSize(m->Type) * m->ArrayWidth;
  }
  return -1;
}

}  // namespace granny

int GrannyGetTotalObjectSize(const granny_data_type_definition* type) {
  int size = 0;
  for (const granny_data_type_definition* m = type; m && m->Type != GrannyEndMember; ++m)
    size += MemberSize(m->Type) * m->ArrayWidth;
  return size;
}

bool GrannyMeshIsRigid(const granny_mesh* mesh) {
  // A mesh without vertex data counts as rigid; otherwise the presence of a BoneWeights member
  // alone decides.
  if (!mesh || !mesh->PrimaryVertexData) return true;
  int type, width;
  return granny::FindMember(mesh->PrimaryVertexData->VertexType, "BoneWeights", &type, &width) < 0;
}

int GrannyGetMeshVertexCount(const granny_mesh* mesh) {
  return mesh && mesh->PrimaryVertexData ? mesh->PrimaryVertexData->VertexCount : 0;
}

granny_data_type_definition* GrannyGetMeshVertexType(const granny_mesh* mesh) {
  return mesh && mesh->PrimaryVertexData ? mesh->PrimaryVertexData->VertexType : nullptr;
}

void* GrannyGetMeshVertices(const granny_mesh* mesh) {
  return mesh && mesh->PrimaryVertexData ? mesh->PrimaryVertexData->Vertices : nullptr;
}

void GrannyCopyMeshVertices(const granny_mesh* mesh, const granny_data_type_definition* vertexType,
                            void* destVertices) {
  const granny_vertex_data* vd = mesh ? mesh->PrimaryVertexData : nullptr;
  if (!vd || !vd->Vertices || !vertexType || !destVertices) return;
  int srcSize = GrannyGetTotalObjectSize(vd->VertexType);
  int dstSize = GrannyGetTotalObjectSize(vertexType);
  auto* src = static_cast<const unsigned char*>(vd->Vertices);
  auto* dst = static_cast<unsigned char*>(destVertices);
  // Equal layouts also mean equal vertex sizes, so one block copy does for all vertices.
  if (SameLayout(vd->VertexType, vertexType)) {
    std::memcpy(dst, src, size_t(vd->VertexCount) * size_t(srcSize));
    return;
  }
  // Member by member, by name; members the source lacks become 0.
  std::memset(dst, 0, size_t(vd->VertexCount) * size_t(dstSize));
  int dstOffset = 0;
  for (const granny_data_type_definition* m = vertexType; m->Type != GrannyEndMember; ++m) {
    int srcType, srcWidth;
    int srcOffset = granny::FindMember(vd->VertexType, m->Name, &srcType, &srcWidth);
    if (srcOffset >= 0) {
      // Only the components both sides have are converted. A 3-wide source read into a 4-wide
      // member leaves the fourth at 0 from the memset.
      int width = m->ArrayWidth < srcWidth ? m->ArrayWidth : srcWidth;
      for (int i = 0; i < vd->VertexCount; ++i) {
        const unsigned char* s = src + size_t(i) * size_t(srcSize) + srcOffset;
        unsigned char* d = dst + size_t(i) * size_t(dstSize) + dstOffset;
        for (int k = 0; k < width; ++k)
          WriteComponent(d + k * MemberSize(m->Type), m->Type, ReadComponent(s + k * MemberSize(srcType), srcType));
      }
    }
    // Advances even when the source lacks the member, or every later member would land at the
    // wrong offset.
    dstOffset += MemberSize(m->Type) * m->ArrayWidth;
  }
}

int GrannyGetMeshIndexCount(const granny_mesh* mesh) {
  return mesh && mesh->PrimaryTopology ? mesh->PrimaryTopology->IndexCount : 0;
}

void GrannyCopyMeshIndices(const granny_mesh* mesh, int bytesPerIndex, void* destIndices) {
  const granny_tri_topology* topo = mesh ? mesh->PrimaryTopology : nullptr;
  if (!topo || !topo->Indices || !destIndices) return;
  // Any width other than 4 or 2 leaves the destination untouched.
  if (bytesPerIndex == 4) {
    std::memcpy(destIndices, topo->Indices, size_t(topo->IndexCount) * 4);
  } else if (bytesPerIndex == 2) {
    // Meshes hold at most 65536 vertices, so every index fits.
    auto* out = static_cast<uint16_t*>(destIndices);
    for (int i = 0; i < topo->IndexCount; ++i) out[i] = static_cast<uint16_t>(topo->Indices[i]);
  }
}

int GrannyGetMeshTriangleGroupCount(const granny_mesh* mesh) {
  return mesh && mesh->PrimaryTopology ? mesh->PrimaryTopology->GroupCount : 0;
}

granny_tri_material_group* GrannyGetMeshTriangleGroups(const granny_mesh* mesh) {
  return mesh && mesh->PrimaryTopology ? mesh->PrimaryTopology->Groups : nullptr;
}

int GrannyGetMeshMorphTargetCount(const granny_mesh* mesh) { return mesh ? mesh->MorphTargetCount : 0; }

void* GrannyGetMeshMorphVertices(const granny_mesh* mesh, int morphTargetIndex) {
  if (!mesh) return nullptr;
  // The range is tested before the array is read. A target in range but without vertex data also
  // gets the base vertices.
  if (morphTargetIndex < 0 || morphTargetIndex >= mesh->MorphTargetCount || !mesh->MorphTargets[morphTargetIndex].VertexData)
    return GrannyGetMeshVertices(mesh);
  return mesh->MorphTargets[morphTargetIndex].VertexData->Vertices;
}
