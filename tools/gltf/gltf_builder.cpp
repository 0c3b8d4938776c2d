/*
 * Turns an Asset into a glTF 2.0 document plus one binary buffer, then packs the two as a GLB
 * container or as JSON with the buffer in base64. Build in Writer walks the asset and calls
 * Accessor, which goes through View to append bytes to the shared buffer and hands back the index
 * that the JSON refers to. The buffer is therefore complete only after Build, and the callers add
 * the "buffers" entry last. The rest encodes uncompressed PNGs, appends boxes and quads to
 * primitives, and assembles small models and animations whose node order the animation channels
 * rely on.
 */
#include "gltf/gltf_builder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

namespace gltf {
namespace {

using nlohmann::json;

// These codes are the glTF format's own and go into the JSON as they are, so they cannot be
// renumbered.
constexpr int kFloat = 5126, kUnsignedByte = 5121, kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

// ---- small matrix helpers for the inverse bind matrices (column-vector, column-major) ----
using M4 = std::array<float, 16>;

// Returns a times b, so b is applied first and a parent's matrix goes on the left. Element (row,
// column) lives at column * 4 + row in both operands and in the result.
M4 Mul(const M4& a, const M4& b) {
  M4 r{};
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + rr] * b[c * 4 + k];
      r[c * 4 + rr] = s;
    }
  return r;
}

// Builds translation * rotation * scale for a node's local transform. The rotation must be a unit
// quaternion, since the formula doesn't normalise it.
M4 Trs(const Node& n) {
  float x = n.rotation[0], y = n.rotation[1], z = n.rotation[2], w = n.rotation[3];
  float r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
  M4 m{};
  // The r array is row by row while the result is column by column, hence the swapped indices.
  // Scaling a whole column by one factor applies the scale before the rotation.
  for (int c = 0; c < 3; ++c)
    for (int rr = 0; rr < 3; ++rr) m[c * 4 + rr] = r[rr * 3 + c] * n.scale[size_t(c)];
  for (int i = 0; i < 3; ++i) m[12 + i] = n.translation[size_t(i)];
  m[15] = 1;
  return m;
}

// Inverse of a rotation-translation-scale matrix.
M4 InverseAffine(const M4& m) {
  // 3 x 3 inverse by cofactors.
  float a[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r][c] = m[c * 4 + r];
  // For such a matrix the determinant is the product of the three scales, up to the sign, so a
  // scale of 0 on an axis has no inverse.
  float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
              a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  float inv[3][3];
  // These are the cofactors already transposed: the entry at row 0, column 1 comes from the minor
  // that leaves out row 1 and column 0.
  inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
  inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
  inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
  inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
  inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
  inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
  inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
  inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
  inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
  M4 r{};
  for (int rr = 0; rr < 3; ++rr) {
    for (int c = 0; c < 3; ++c) r[c * 4 + rr] = inv[rr][c];
    // If p' = A p + t, then p = A' p' - A' t with A' the 3 x 3 inverse, so the translation must go
    // through the inverse before it is negated. A plain move by (10, 10, 0) gives (-10, -10, 0).
    r[12 + rr] = -(inv[rr][0] * m[12] + inv[rr][1] * m[13] + inv[rr][2] * m[14]);
  }
  r[15] = 1;
  return r;
}

// ---- the binary buffer and its views ----
class Writer {
 public:
  explicit Writer(const Asset& a) : a_(a) {}

  // Call it once per Writer: the buffer, the views and the accessors are members that a second
  // call would append to, not start afresh. The "buffers" entry is left to the caller, because its
  // form depends on the container.
  json Build() {
    json doc;
    doc["asset"] = {{"version", "2.0"}, {"generator", "dk4 test-model builder"}};
    doc["scene"] = 0;
    json roots = json::array();
    // Nodes with a negative parent are the scene's roots; the others are reached through their
    // parents' "children" lists.
    for (size_t i = 0; i < a_.nodes.size(); ++i)
      if (a_.nodes[i].parent < 0) roots.push_back(i);
    doc["scenes"] = json::array({{{"name", a_.sceneName}, {"nodes", roots}}});
    doc["nodes"] = json::array();
    for (size_t i = 0; i < a_.nodes.size(); ++i) {
      const Node& n = a_.nodes[i];
      json node = {{"name", n.name}};
      // A transform equal to the glTF default is left out, as a reader assumes the same value when
      // the key is absent.
      if (n.translation != std::array<float, 3>{0, 0, 0}) node["translation"] = n.translation;
      if (n.rotation != std::array<float, 4>{0, 0, 0, 1}) node["rotation"] = n.rotation;
      if (n.scale != std::array<float, 3>{1, 1, 1}) node["scale"] = n.scale;
      if (n.mesh >= 0) node["mesh"] = n.mesh;
      if (n.skin >= 0) node["skin"] = n.skin;
      // The asset links child to parent but glTF links parent to child, so the node list is
      // searched for those that name node i. The key is dropped when nothing is found, since glTF
      // doesn't allow an empty list.
      json children = json::array();
      for (size_t k = 0; k < a_.nodes.size(); ++k)
        if (a_.nodes[k].parent == int(i)) children.push_back(k);
      if (!children.empty()) node["children"] = children;
      doc["nodes"].push_back(node);
    }
    if (!a_.meshes.empty()) {
      doc["meshes"] = json::array();
      for (const Mesh& m : a_.meshes) doc["meshes"].push_back(MeshJson(m));
    }
    if (!a_.images.empty()) {
      doc["images"] = json::array();
      doc["textures"] = json::array();
      doc["samplers"] = json::array({{{"magFilter", 9729}, {"minFilter", 9729}}});
      // One texture is written for each image, in the same order, so an image index also serves as
      // a texture index. The materials below depend on this.
      for (size_t i = 0; i < a_.images.size(); ++i) {
        int view = View(a_.images[i].png.data(), a_.images[i].png.size(), 0);
        doc["images"].push_back({{"name", a_.images[i].name}, {"bufferView", view}, {"mimeType", "image/png"}});
        doc["textures"].push_back({{"source", i}, {"sampler", 0}});
      }
    }
    if (!a_.materials.empty()) {
      doc["materials"] = json::array();
      for (const Material& m : a_.materials) {
        // The metallic factor is written out because glTF takes it as 1 when it is missing.
        json pbr = {{"baseColorFactor", m.baseColor}, {"metallicFactor", 0.0}};
        if (m.baseColorImage >= 0) pbr["baseColorTexture"] = {{"index", m.baseColorImage}};
        doc["materials"].push_back({{"name", m.name}, {"pbrMetallicRoughness", pbr}});
      }
    }
    if (!a_.skins.empty()) {
      doc["skins"] = json::array();
      // World matrices of the rest pose, filled in one pass. This works because a parent stands
      // earlier in the node list than its children, so its matrix is ready when a child needs it.
      // For the figure's head, (0, 10, 0) under a spine at (0, 10, 0) gives (0, 20, 0).
      std::vector<M4> world(a_.nodes.size());
      for (size_t i = 0; i < a_.nodes.size(); ++i) {
        M4 local = Trs(a_.nodes[i]);
        world[i] = a_.nodes[i].parent < 0 ? local : Mul(world[size_t(a_.nodes[i].parent)], local);
      }
      for (const Skin& s : a_.skins) {
        std::vector<float> ibm;
        // The matrices follow the order of the skin's joint list, not that of the nodes, since
        // vertices index into that list. Each one takes a world position in the rest pose back
        // into the joint's own space.
        for (int j : s.joints) {
          M4 inv = InverseAffine(world[size_t(j)]);
          ibm.insert(ibm.end(), inv.begin(), inv.end());
        }
        int acc = Accessor(ibm.data(), ibm.size() * 4, kFloat, int(s.joints.size()), "MAT4", -1);
        doc["skins"].push_back({{"joints", s.joints}, {"inverseBindMatrices", acc}});
      }
    }
    if (!a_.animations.empty()) {
      doc["animations"] = json::array();
      for (const Animation& an : a_.animations) {
        json samplers = json::array(), channels = json::array();
        for (const Channel& c : an.channels) {
          // A rotation key is a quaternion of four floats; translation and scale have three.
          int width = c.path == "rotation" ? 4 : 3;
          // Key times need min and max, which glTF requires for an animation sampler's input.
          int in = Accessor(c.times.data(), c.times.size() * 4, kFloat, int(c.times.size()), "SCALAR", -1, true, 1);
          // The count is in vectors, not floats: 8 rotation values make 2 elements. With
          // CUBICSPLINE it comes to three times the number of key times, as that mode stores two
          // tangents with each value.
          int out = Accessor(c.values.data(), c.values.size() * 4, kFloat, int(c.values.size()) / width,
                             width == 4 ? "VEC4" : "VEC3", -1);
          // The channel must be added before its sampler: the current size of the list is the
          // index that the sampler pushed next will get.
          channels.push_back({{"sampler", samplers.size()}, {"target", {{"node", c.node}, {"path", c.path}}}});
          samplers.push_back({{"input", in}, {"output", out}, {"interpolation", c.interpolation}});
        }
        doc["animations"].push_back({{"name", an.name}, {"samplers", samplers}, {"channels", channels}});
      }
    }
    // Empty lists are left out, since glTF asks for at least one element where such a key is
    // present.
    if (!accessors_.empty()) doc["accessors"] = accessors_;
    if (!views_.empty()) doc["bufferViews"] = views_;
    return doc;
  }

  // Filled by Build, so read it afterwards. It refers to the member itself, and WriteGlb pads it
  // in place.
  std::vector<uint8_t>& bin() { return bin_; }

 private:
  // Copies the bytes into the buffer and returns the index of the new view. The buffer is first
  // padded to a multiple of 4, which float and 32-bit index data need: after a 70-byte image the
  // next view starts at 72. The padding belongs to no view. A target of 0 is not written.
  int View(const void* data, size_t bytes, int target) {
    while (bin_.size() % 4) bin_.push_back(0);
    json view = {{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", bytes}};
    if (target) view["target"] = target;
    const auto* p = static_cast<const uint8_t*>(data);
    bin_.insert(bin_.end(), p, p + bytes);
    views_.push_back(view);
    return int(views_.size()) - 1;
  }

  // minMax: components for which to write min and max (positions, animation times).
  int Accessor(const void* data, size_t bytes, int componentType, int count, const char* type, int target,
               bool minMax = false, int components = 0) {
    // Callers pass -1 for data that is neither vertices nor indices, such as matrices and key
    // times, and the view then carries no target.
    int view = View(data, bytes, target < 0 ? 0 : target);
    json acc = {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}};
    if (minMax && componentType == kFloat) {
      const float* f = static_cast<const float*>(data);
      json lo = json::array(), hi = json::array();
      for (int c = 0; c < components; ++c) {
        // The values are interleaved, so component c of element i is at i * components + c. The
        // running minimum and maximum start from element 0.
        float mn = f[c], mx = f[c];
        for (int i = 0; i < count; ++i) {
          mn = std::fmin(mn, f[i * components + c]);
          mx = std::fmax(mx, f[i * components + c]);
        }
        lo.push_back(mn);
        hi.push_back(mx);
      }
      acc["min"] = lo;
      acc["max"] = hi;
    }
    accessors_.push_back(acc);
    return int(accessors_.size()) - 1;
  }

  // An element is three packed floats, 12 bytes. Positions and position deltas ask for min and
  // max, normals don't.
  int Vec3(const std::vector<std::array<float, 3>>& v, bool minMax) {
    return Accessor(v.data(), v.size() * 12, kFloat, int(v.size()), "VEC3", kArrayBuffer, minMax, 3);
  }

  // Splits the vertices into one tightly packed array per attribute, with an accessor for each.
  // The arrays are temporary, which is fine as View copies their bytes at once.
  json MeshJson(const Mesh& m) {
    json prims = json::array();
    for (const Primitive& p : m.primitives) {
      std::vector<std::array<float, 3>> pos, nrm;
      std::vector<std::array<float, 2>> uv;
      std::vector<std::array<uint8_t, 4>> joints;
      std::vector<std::array<float, 4>> weights;
      for (const Vertex& v : p.vertices) {
        pos.push_back(v.position);
        nrm.push_back(v.normal);
        uv.push_back(v.uv);
        joints.push_back(v.joints);
        weights.push_back(v.weights);
      }
      json attrs;
      attrs["POSITION"] = Vec3(pos, true);
      attrs["NORMAL"] = Vec3(nrm, false);
      attrs["TEXCOORD_0"] = Accessor(uv.data(), uv.size() * 8, kFloat, int(uv.size()), "VEC2", kArrayBuffer);
      // Without this flag the joints and weights are dropped, even though every Vertex has values
      // for them.
      if (p.skinned) {
        attrs["JOINTS_0"] =
            Accessor(joints.data(), joints.size() * 4, kUnsignedByte, int(joints.size()), "VEC4", kArrayBuffer);
        attrs["WEIGHTS_0"] = Accessor(weights.data(), weights.size() * 16, kFloat, int(weights.size()), "VEC4", kArrayBuffer);
      }
      json prim = {{"attributes", attrs}, {"mode", 4}};
      // Indices count from the primitive's own first vertex, as each primitive has its own
      // attribute arrays.
      prim["indices"] = Accessor(p.indices.data(), p.indices.size() * 4, kUnsignedInt, int(p.indices.size()), "SCALAR",
                                 kElementArrayBuffer);
      if (p.material >= 0) prim["material"] = p.material;
      if (!p.targets.empty()) {
        json targets = json::array();
        for (const MorphTarget& t : p.targets) {
          json target = {{"POSITION", Vec3(t.positionDeltas, true)}};
          if (!t.normalDeltas.empty()) target["NORMAL"] = Vec3(t.normalDeltas, false);
          targets.push_back(target);
        }
        prim["targets"] = targets;
      }
      prims.push_back(prim);
    }
    json mesh = {{"name", m.name}, {"primitives", prims}};
    // glTF has no field of its own for morph target names; by common convention they go in the
    // mesh's extras, in target order.
    if (!m.targetNames.empty()) mesh["extras"] = {{"targetNames", m.targetNames}};
    return mesh;
  }

  // Held by reference, so the asset must outlive the Writer.
  const Asset& a_;
  std::vector<uint8_t> bin_;
  json accessors_ = json::array();
  json views_ = json::array();
};

// Low byte first, as GLB wants: 0x46546C67 comes out as 67 6C 54 46, which reads "glTF".
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// High byte first, as PNG fields and the zlib checksum want.
void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// The CRC that PNG uses, bit by bit. The value is inverted on entry and exit, so an earlier result
// can be passed as crc to carry on over more bytes.
uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // The subtraction makes a mask of all ones when the low bit is set and 0 otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

std::string Base64(const std::vector<uint8_t>& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    // Three bytes make 24 bits, read as four 6-bit digits. Missing bytes count as 0 and their
    // digits become '=': the single byte 0x4D gives "TQ==".
    uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                 (i + 2 < in.size() ? in[i + 2] : 0);
    out += t[v >> 18 & 63];
    out += t[v >> 12 & 63];
    out += i + 1 < in.size() ? t[v >> 6 & 63] : '=';
    out += i + 2 < in.size() ? t[v & 63] : '=';
  }
  return out;
}

}  // namespace

std::vector<uint8_t> WriteGlb(const Asset& asset) {
  Writer w(asset);
  json doc = w.Build();
  std::vector<uint8_t>& bin = w.bin();
  while (bin.size() % 4) bin.push_back(0);
  // Set after the padding, so that the length matches the chunk, and before the dump. It has no
  // URI, which is how glTF points to the container's binary chunk.
  if (!bin.empty()) doc["buffers"] = json::array({{{"byteLength", bin.size()}}});
  std::string text = doc.dump();
  while (text.size() % 4) text += ' ';
  std::vector<uint8_t> out;
  Put32(out, 0x46546C67);  // "glTF"
  Put32(out, 2);
  // Total length: the 12-byte header, then 8 bytes of chunk header before each body. Both bodies
  // are already padded to 4, the text with spaces so that it stays valid JSON.
  Put32(out, uint32_t(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size())));
  Put32(out, uint32_t(text.size()));
  Put32(out, 0x4E4F534A);  // "JSON"
  out.insert(out.end(), text.begin(), text.end());
  if (!bin.empty()) {
    Put32(out, uint32_t(bin.size()));
    Put32(out, 0x004E4942);  // "BIN"
    out.insert(out.end(), bin.begin(), bin.end());
  }
  return out;
}

std::string WriteGltfJson(const Asset& asset) {
  Writer w(asset);
  json doc = w.Build();
  if (!w.bin().empty())
    doc["buffers"] = json::array(
        {{{"byteLength", w.bin().size()}, {"uri", "data:application/octet-stream;base64," + Base64(w.bin())}}});
  return doc.dump();
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that the file is closed even after a short write. It
  // also flushes, so a failure at that point is reported too. A failed write may leave a partial
  // file behind.
  return std::fclose(f) == 0 && ok;
}

bool WriteFile(const std::string& path, const std::string& text) {
  return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The rgba data must hold at least width * height * 4 bytes; the size isn't checked.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  // Scanlines with filter 0, kept in stored (uncompressed) deflate blocks.
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgba.begin() + size_t(y) * size_t(width) * 4, rgba.begin() + size_t(y + 1) * size_t(width) * 4);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // A stored block's length field has 16 bits, so the data is cut at 65535 bytes: 70000 bytes
  // become blocks of 65535 and 4465. The test for i == 0 gives an empty picture its one final
  // block.
  for (size_t i = 0; i < raw.size() || i == 0; i += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - i);
    // The first byte is 1 on the last block only. Then come the length and its complement, low
    // byte first.
    z.push_back(i + n >= raw.size() ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(i), raw.begin() + long(i + n));
    if (raw.empty()) break;
  }
  // Adler-32 over the uncompressed scanlines, filter bytes included, which zlib expects after the
  // last block.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(z, b << 16 | a);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    // The length counts the data alone, while the CRC covers the four type letters as well.
    PutBE32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, Crc32(body.data(), body.size()));
  };
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, uint32_t(width));
  PutBE32(ihdr, uint32_t(height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", {});
  return out;
}

std::vector<uint8_t> SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px;
  for (int i = 0; i < width * height; ++i) px.insert(px.end(), {r, g, b, 255});
  return EncodePng(width, height, px);
}

// Adds to what the primitive already holds, so several boxes can share one. lo must not exceed hi
// on any axis, or faces turn inward.
void AddBox(Primitive& p, std::array<float, 3> lo, std::array<float, 3> hi) {
  struct Face {
    int axis;
    float sign;
  } faces[] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};
  for (const Face& f : faces) {
    // The next two axes in cyclic order give u x v = +axis: for x they are y and z. On the
    // negative side the swap reverses the product, and with it the winding.
    int u = (f.axis + 1) % 3, v = (f.axis + 2) % 3;
    if (f.sign < 0) std::swap(u, v);  // keeps u x v along the outward normal
    // Taken before the corners are added, so the six indices refer to this face's vertices.
    uint32_t base = uint32_t(p.vertices.size());
    float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto& c : corner) {
      Vertex vert;
      vert.position[size_t(f.axis)] = f.sign > 0 ? hi[size_t(f.axis)] : lo[size_t(f.axis)];
      vert.position[size_t(u)] = c[0] ? hi[size_t(u)] : lo[size_t(u)];
      vert.position[size_t(v)] = c[1] ? hi[size_t(v)] : lo[size_t(v)];
      vert.normal = {0, 0, 0};
      vert.normal[size_t(f.axis)] = f.sign;
      // Flipped because glTF texture coordinates start at the top left of the picture.
      vert.uv = {c[0], 1 - c[1]};
      p.vertices.push_back(vert);
    }
    p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

namespace {

// A 2 x 2 quad facing +Z around a centre, all four corners weighted alike.
void AddQuad(Primitive& p, std::array<float, 3> centre, std::array<uint8_t, 4> joints, std::array<float, 4> weights) {
  uint32_t base = uint32_t(p.vertices.size());
  float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (auto& c : corner) {
    Vertex v;
    v.position = {centre[0] + c[0], centre[1] + c[1], centre[2]};
    v.normal = {0, 0, 1};
    v.uv = {(c[0] + 1) / 2, (1 - c[1]) / 2};
    v.joints = joints;
    v.weights = weights;
    p.vertices.push_back(v);
  }
  p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Translations are relative to the parent. The model and its animation both use this list, so
// channel node numbers mean the same bone in either file; keep the order.
std::vector<Node> FigureSkeleton() {
  std::vector<Node> nodes(4);
  nodes[0].name = "Root";
  nodes[1].name = "Spine";
  nodes[1].parent = 0;
  nodes[1].translation = {0, 10, 0};
  nodes[2].name = "Bone28";
  nodes[2].parent = 1;
  nodes[2].translation = {10, 0, 0};
  nodes[3].name = "Head";
  nodes[3].parent = 1;
  nodes[3].translation = {0, 10, 0};
  return nodes;
}

}  // namespace

Asset RigidProp() {
  Asset a;
  a.sceneName = "Prop";
  a.images = {{"prop_wood.png", SolidPng(4, 4, 160, 100, 40)}, {"prop_brass.png", SolidPng(4, 4, 220, 200, 40)}};
  a.materials = {{"wood", 0, {1, 1, 1, 1}}, {"brass", 1, {1, 1, 1, 1}}};
  Mesh body{"body", {}, {}};
  Primitive wood, brass;
  wood.material = 0;
  brass.material = 1;
  AddBox(wood, {-20, -20, -10}, {20, 20, 10});
  // Starts at z = 10, exactly on the body's front face.
  AddBox(brass, {9, 9, 10}, {15, 15, 18});
  body.primitives = {wood, brass};
  Mesh lid{"lid", {}, {}};
  Primitive slab;
  slab.material = 0;
  AddBox(slab, {-20, 0, -10}, {20, 2, 10});
  lid.primitives = {slab};
  a.meshes = {body, lid};
  a.nodes.resize(2);
  a.nodes[0].name = "prop";
  a.nodes[0].mesh = 0;
  a.nodes[1].name = "lid";
  a.nodes[1].parent = 0;
  // Sets the lid's origin at the body's top, y = 20. Its slab runs from 0 to 2 in its own space,
  // so it lies at 20 to 22.
  a.nodes[1].translation = {0, 20, 0};
  a.nodes[1].mesh = 1;
  return a;
}

Asset SkinnedFigure() {
  Asset a;
  a.sceneName = "Figure";
  a.nodes = FigureSkeleton();
  Node meshNode;
  meshNode.name = "FigureMesh";
  meshNode.mesh = 0;
  meshNode.skin = 0;
  // Added after the bones so that they keep indices 0 to 3, which makes joint numbers equal to
  // node numbers here.
  a.nodes.push_back(meshNode);
  a.skins = {{{0, 1, 2, 3}}};
  a.images = {{"figure_skin.png", SolidPng(2, 2, 230, 180, 150)}};
  a.materials = {{"skin", 0, {1, 1, 1, 1}}};
  Primitive p;
  p.skinned = true;
  p.material = 0;
  // Vertices are in the rest pose's world space, so the inverse bind matrices leave them in place
  // until a bone moves.
  AddQuad(p, {0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0});     // Root
  AddQuad(p, {0, 10, 0}, {1, 0, 0, 0}, {1, 0, 0, 0});    // Spine
  AddQuad(p, {10, 10, 0}, {2, 0, 0, 0}, {1, 0, 0, 0});   // Bone28
  AddQuad(p, {5, 10, 0}, {1, 2, 0, 0}, {0.5f, 0.5f, 0, 0});  // between Spine and Bone28
  AddQuad(p, {0, 20, 0}, {3, 0, 0, 0}, {1, 0, 0, 0});    // Head
  MorphTarget smile, frown;
  for (size_t i = 0; i < p.vertices.size(); ++i) {
    // The head quad is the fifth, at vertices 16 to 19. The others still need a zero delta, as a
    // target has one entry per vertex.
    bool head = i >= 16;
    smile.positionDeltas.push_back({0, head ? 1.0f : 0.0f, 0});
    frown.positionDeltas.push_back({0, head ? -1.0f : 0.0f, 0});
  }
  p.targets = {smile, frown};
  a.meshes = {{"figure", {p}, {"smile", "frown"}}};
  return a;
}

Asset FigureAnimation(const std::string& name, float seconds, bool stepped) {
  Asset a;
  a.sceneName = "Figure";
  a.nodes = FigureSkeleton();
  Animation anim{name, {}};
  // Sine and cosine of 45 degrees, half the turn, so (0, 0, s, s) is 90 degrees about Z.
  float s = std::sqrt(0.5f);
  Channel turn{2, "rotation", "LINEAR", {0, seconds}, {0, 0, 0, 1, 0, 0, s, s}};
  anim.channels.push_back(turn);
  // An animated translation replaces the node's own, so both keys repeat the spine's y of 10. STEP
  // holds the first value until the second key.
  if (stepped) anim.channels.push_back({1, "translation", "STEP", {0, seconds / 2}, {0, 10, 0, 10, 10, 0}});
  a.animations = {anim};
  return a;
}

Asset QuadItem(const std::string& texture, uint8_t r, uint8_t g, uint8_t b) {
  Asset a;
  a.sceneName = "Item";
  a.images = {{texture, SolidPng(2, 2, r, g, b)}};
  a.materials = {{"item", 0, {1, 1, 1, 1}}};
  Primitive p;
  AddQuad(p, {0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0});
  p.material = 0;
  a.meshes = {{"item", {p}, {}}};
  a.nodes.resize(1);
  a.nodes[0].name = "item";
  a.nodes[0].mesh = 0;
  return a;
}

Asset PropAnimation(const std::string& name) {
  Asset a = RigidProp();
  a.images.clear();
  a.materials.clear();
  a.meshes.clear();
  // The meshes are gone, so the nodes must stop pointing at them. The nodes themselves stay, so
  // that index 1 is still the lid.
  for (Node& n : a.nodes) n.mesh = -1;
  float s = std::sqrt(0.5f);
  a.animations = {{name, {{1, "rotation", "LINEAR", {0, 1}, {0, 0, 0, 1, s, 0, 0, s}}}}};
  return a;
}

}  // namespace gltf
