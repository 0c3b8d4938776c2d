// glTF 2.0 assets turned into the run time's structures. Every index, count and byte range of the
// asset is checked before use; anything out of place refuses the whole file.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

#include "host/granny/granny_image.h"
#include "host/granny/granny_internal.h"
#include "host/granny/granny_math.h"
#include "host/granny/granny_mesh.h"
#include "host/granny/tiny_gltf_config.h"

namespace granny {
namespace {

// Limits that no model of the game comes near; they keep a damaged count from exhausting memory.
constexpr size_t kMaxNodes = 1 << 16;
// Caps the count of a single accessor at 16,777,216 elements. Times four, it is also the largest
// picture in bytes, 67,108,864, which keeps the size within the int that PixelByteCount is set
// from.
constexpr size_t kMaxElements = 1 << 24;
// Indices run from 0 to 65535, so exactly 65536 vertices still fit. The limit holds for all
// primitives of a mesh together, since BuildMesh joins them into one vertex array.
constexpr size_t kMaxMeshVertices = 65536;  // drawn with 16-bit indices
constexpr int kMaxDepth = 256;
// 67,108,864 values. Reader::Spend keeps the running total, so many accessors of moderate size are
// bounded as well as a single huge one.
constexpr size_t kMaxValues = size_t(1) << 26;  // every value read or built, over the whole file

// Winding: glTF front faces run counter-clockwise seen from the front. The game's world is
// right-handed like glTF and the model drawing culls faces that run clockwise on screen, so the
// triangles are kept in their stored order.

bool KeepPictureBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                      const unsigned char* bytes, int size, void*) {
  // Pictures in buffer views are read later, once their range has been checked.
  if (image->bufferView < 0 && bytes && size > 0) image->image.assign(bytes, bytes + size);
  // Success is reported even when there are no bytes. The picture is kept in its encoded form, and
  // ReadTextures decides later whether it can be used.
  return true;
}

// These four callbacks cut the parser off from the disk. The data must therefore lie in the bytes
// handed to ReadGltf, either in the binary chunk or in data URIs.
bool NoFileExists(const std::string&, void*) { return false; }
std::string SamePath(const std::string& path, void*) { return path; }
// The error text is optional, so the pointer is tested before it is appended to.
bool NoFileRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
  if (err) *err += "external files are not read\n";
  return false;
}
bool NoFileWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// A vertex as the file gives it, in the space of its primitive. The joints are positions in the
// skin's joint list, not nodes or bones. For a skinned primitive the weights sum to one apart from
// rounding; otherwise joints and weights stay zero.
struct PrimitiveVertex {
  float position[3];
  float normal[3];
  float uv[2];
  int joints[4];
  float weights[4];
};

// A vertex moved into the rest space of the whole model. The binding numbers index the mesh's own
// bone bindings, which BuildMesh hands out in order of first use, so they differ from the joint
// numbers in PrimitiveVertex.
struct BuiltVertex {
  float position[3];
  float normal[3];
  float uv[2];
  int binding[4];
  float weight[4];
};

// Turns one parsed model into the structures of one file. It is used once: Run goes through the
// stages in order, each leaving its results in the members below for the later ones. It holds the
// model by reference and does not own the file, so both must outlive it, and after a failure the
// caller deletes the file.
class Reader {
 public:
  Reader(const tinygltf::Model& model, granny_file* file) : m_(model), f_(file) {}

  // Returns false as soon as one stage fails, and the file is then only partly filled. The order
  // matters: scenes and animations need the names and transforms from ReadNodes, materials point
  // at textures, meshes point at materials, and Publish lists what the others made.
  bool Run(const char* fromFileName) {
    auto* info = Allocate<granny_file_info>(f_, GrannyStandardMainSection, 1);
    f_->info = info;
    info->FromFileName = CopyString(f_, fromFileName ? fromFileName : "");
    // Only the entries that are not zero are written here and in many places below. The reader
    // counts on Allocate handing out zeroed memory.
    auto* art = Allocate<granny_art_tool_info>(f_, GrannyStandardMainSection, 1);
    art->FromArtToolName = CopyString(f_, m_.asset.generator);
    // glTF measures in metres with Y up, so one unit is one metre and the three axes are the plain
    // X, Y and Z directions.
    art->UnitsPerMeter = 1.0f;
    art->RightVector[0] = 1.0f;
    art->UpVector[1] = 1.0f;
    art->BackVector[2] = 1.0f;
    info->ArtToolInfo = art;
    return ReadNodes() && ReadTextures() && ReadMaterials() && ReadScenes() && ReadAnimations() && Publish();
  }

 private:
  // The reason is for a debugger's eyes; the caller only learns that the file was refused.
  bool Fail(const char* why) {
    reason_ = why;
    return false;
  }

  // Counts values against the file's budget, so a small damaged file cannot ask for gigabytes.
  bool Spend(size_t values) {
    // Comparing with what is left, instead of adding first, cannot overflow. The total never
    // passes the limit, so the subtraction cannot wrap either.
    if (values > kMaxValues - spent_) return Fail("file too large");
    spent_ += values;
    return true;
  }

  // ---- accessors ----

  static int ComponentCount(int type) {
    switch (type) {
      case TINYGLTF_TYPE_SCALAR: return 1;
      case TINYGLTF_TYPE_VEC2: return 2;
      case TINYGLTF_TYPE_VEC3: return 3;
      case TINYGLTF_TYPE_VEC4: return 4;
      case TINYGLTF_TYPE_MAT4: return 16;
      // Zero matches no request, because the callers ask for 1, 3, 2, 4 or 16 components. The
      // matrix types not listed are refused that way.
      default: return 0;
    }
  }
  static int ComponentSize(int componentType) {
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_BYTE:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
      case TINYGLTF_COMPONENT_TYPE_SHORT:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
      // Zero marks a type that ReadAccessor cannot decode, and it refuses the file. Doubles end up
      // here too.
      default: return 0;
    }
  }

  // The bytes of a buffer view, checked against its buffer.
  bool ViewBytes(int viewIndex, const unsigned char** data, size_t* length, size_t* stride) {
    if (viewIndex < 0 || size_t(viewIndex) >= m_.bufferViews.size()) return Fail("buffer view index");
    const auto& view = m_.bufferViews[size_t(viewIndex)];
    if (view.buffer < 0 || size_t(view.buffer) >= m_.buffers.size()) return Fail("buffer index");
    const auto& buffer = m_.buffers[size_t(view.buffer)];
    // Testing the offset first keeps the subtraction from wrapping. With a buffer of 100 bytes, an
    // offset of 90 and a length of 20, only 10 bytes remain and the view is refused. Adding offset
    // and length could overflow and slip through.
    if (view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset)
      return Fail("buffer view outside its buffer");
    *data = buffer.data.data() + view.byteOffset;
    *length = view.byteLength;
    *stride = view.byteStride;
    return true;
  }

  // Elements of an accessor as floats (normalised integers scaled to 0..1 or -1..1) or, with
  // integers set, as unsigned integers; count x components values.
  bool ReadAccessor(int index, int components, bool integers, std::vector<double>* out, size_t* count) {
    if (index < 0 || size_t(index) >= m_.accessors.size()) return Fail("accessor index");
    const auto& acc = m_.accessors[size_t(index)];
    if (ComponentCount(acc.type) != components) return Fail("accessor type");
    int csize = ComponentSize(acc.componentType);
    if (csize == 0) return Fail("accessor component type");
    if (acc.sparse.isSparse) return Fail("sparse accessors are not supported");
    if (acc.count > kMaxElements) return Fail("accessor count");
    bool isFloat = acc.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    bool isSigned = acc.componentType == TINYGLTF_COMPONENT_TYPE_BYTE || acc.componentType == TINYGLTF_COMPONENT_TYPE_SHORT;
    // Indices and joints are used to look things up, so a fraction, a scaled value or a negative
    // number has no meaning here.
    if (integers && (isFloat || acc.normalized || isSigned)) return Fail("accessor must hold unsigned integers");
    // Integers without the normalised flag are refused for coordinates, weights and keys, so a raw
    // 255 can never pass as a weight of 255.
    if (!integers && !isFloat && !acc.normalized) return Fail("accessor must hold floats");
    size_t n = acc.count;
    *count = n;
    // The budget is charged before the vector is sized, so an absurd count is turned away before
    // the memory is asked for. The count limit above keeps the product from overflowing.
    if (!Spend(n * size_t(components))) return false;
    out->assign(n * size_t(components), 0.0);
    if (acc.bufferView < 0) return true;  // all zeros
    const unsigned char* data;
    size_t length, stride;
    if (!ViewBytes(acc.bufferView, &data, &length, &stride)) return false;
    size_t elem = size_t(csize) * size_t(components);
    if (stride == 0) stride = elem;
    if (stride < elem) return Fail("buffer view stride");
    // With no elements nothing is read, so the offset does not matter, and n - 1 below would wrap
    // around.
    if (n > 0) {
      if (acc.byteOffset > length) return Fail("accessor outside its view");
      size_t room = length - acc.byteOffset;
      // The last element needs only its own size, not a full stride. With 100 bytes of room,
      // 12-byte elements and a stride of 16, (100 - 12) / 16 gives 5, so up to 6 elements fit: the
      // sixth ends at byte 92, a seventh would end at 108. Dividing avoids the overflow that n *
      // stride could have.
      if (elem > room || (n - 1) > (room - elem) / stride) return Fail("accessor outside its view");
    }
    for (size_t i = 0; i < n; ++i) {
      const unsigned char* p = data + acc.byteOffset + i * stride;
      for (int c = 0; c < components; ++c, p += csize) {
        double v = 0.0;
        switch (acc.componentType) {
          case TINYGLTF_COMPONENT_TYPE_BYTE: {
            // Values are copied out with memcpy because the file's offsets and strides need not
            // suit the alignment of the type.
            int8_t x;
            std::memcpy(&x, p, 1);
            // The signed range has one more value below zero than above: -128 / 127 is about
            // -1.008, and it is brought back to -1.
            v = acc.normalized ? std::max(x / 127.0, -1.0) : x;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
            uint8_t x = *p;
            v = acc.normalized ? x / 255.0 : x;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t x;
            std::memcpy(&x, p, 2);
            v = acc.normalized ? std::max(x / 32767.0, -1.0) : x;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t x;
            std::memcpy(&x, p, 2);
            v = acc.normalized ? x / 65535.0 : x;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t x;
            std::memcpy(&x, p, 4);
            v = x;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float x;
            std::memcpy(&x, p, 4);
            // Infinities and NaN are stopped here, so vertices, weights and key times read from
            // float accessors start out finite.
            if (!std::isfinite(x)) return Fail("accessor value not finite");
            v = x;
            break;
          }
        }
        (*out)[i * size_t(components) + size_t(c)] = v;
      }
    }
    return true;
  }

  // ---- nodes ----

  bool ReadNodes() {
    size_t n = m_.nodes.size();
    if (n > kMaxNodes) return Fail("too many nodes");
    parent_.assign(n, -1);
    for (size_t i = 0; i < n; ++i)
      for (int c : m_.nodes[i].children) {
        if (c < 0 || size_t(c) >= n || size_t(c) == i) return Fail("node child index");
        // Also catches a child listed twice under the same parent, since its parent is already set
        // by the second mention.
        if (parent_[size_t(c)] != -1) return Fail("node with two parents");
        parent_[size_t(c)] = int(i);
      }
    // No cycles: every chain of parents ends at a root within the depth limit.
    for (size_t i = 0; i < n; ++i) {
      int depth = 0;
      // A cycle never reaches -1, so the count runs past the limit and stops the walk. A node may
      // have up to 256 ancestors; with 257 the file is refused.
      for (int p = parent_[i]; p != -1; p = parent_[size_t(p)])
        if (++depth > kMaxDepth) return Fail("node hierarchy too deep or cyclic");
    }
    names_.resize(n);
    std::set<std::string> used;
    for (size_t i = 0; i < n; ++i) {
      std::string name = m_.nodes[i].name.empty() ? "node" + std::to_string(i) : m_.nodes[i].name;
      // Bones are found by name, so names are made unique.
      std::string unique = name;
      // Three nodes named arm become arm, arm.2 and arm.3. Each candidate is tested against all
      // names given so far, so a later node that is really called arm.2 becomes arm.2.2.
      for (int k = 2; used.count(unique); ++k) unique = name + "." + std::to_string(k);
      used.insert(unique);
      names_[i] = unique;
    }
    local_.resize(n);
    for (size_t i = 0; i < n; ++i)
      if (!NodeTransform(m_.nodes[i], &local_[i])) return false;
    return true;
  }

  // A matrix of 16 numbers takes precedence, and translation, rotation and scale are then not
  // looked at. A property that is absent keeps its identity value, while one with the wrong number
  // of entries refuses the file.
  bool NodeTransform(const tinygltf::Node& node, granny_transform* t) {
    MakeIdentityTransform(t);
    if (node.matrix.size() == 16) {
      float m[16];
      for (int i = 0; i < 16; ++i) m[i] = float(node.matrix[size_t(i)]);
      if (ContainsNonFinite(m, 16)) return Fail("node matrix");
      // glTF stores column-major matrices for column vectors: the same numbers as row-vector rows.
      MatrixToTransform(Load4(m), t);
      return true;
    }
    if (!node.matrix.empty()) return Fail("node matrix");
    if (node.translation.size() == 3)
      for (int i = 0; i < 3; ++i) t->Position[i] = float(node.translation[size_t(i)]);
    else if (!node.translation.empty())
      return Fail("node translation");
    if (node.rotation.size() == 4) {
      for (int i = 0; i < 4; ++i) t->Orientation[i] = float(node.rotation[size_t(i)]);
      NormalizeQuat(t->Orientation);
    } else if (!node.rotation.empty()) {
      return Fail("node rotation");
    }
    if (node.scale.size() == 3)
      for (int i = 0; i < 3; ++i) t->ScaleShear[i][i] = float(node.scale[size_t(i)]);
    else if (!node.scale.empty())
      return Fail("node scale");
    if (ContainsNonFinite(t->Position, 3) || ContainsNonFinite(&t->ScaleShear[0][0], 9))
      return Fail("node transform not finite");
    t->Flags = GrannyHasPosition | GrannyHasOrientation | GrannyHasScaleShear;
    return true;
  }

  // ---- textures and materials ----

  bool ReadTextures() {
    size_t n = m_.images.size();
    if (n > kMaxNodes) return Fail("too many images");
    textures_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const auto& image = m_.images[i];
      auto* t = Allocate<granny_texture>(f_, GrannyStandardMainSection, 1);
      textures_[i] = t;
      // The name falls back from the image's name to its URI and then to a made-up one such as
      // image3.
      std::string name = !image.name.empty() ? image.name : !image.uri.empty() ? image.uri : "image" + std::to_string(i);
      t->FromFileName = CopyString(f_, name);
      t->TextureType = GrannyColorMapTextureType;
      t->Encoding = GrannyUserTextureEncoding;
      t->Layout = *GrannyBGRA8888PixelFormat;
      const unsigned char* bytes = nullptr;
      size_t size = 0;
      if (image.bufferView >= 0) {
        size_t stride;
        if (!ViewBytes(image.bufferView, &bytes, &size, &stride)) return false;
      } else if (!image.image.empty()) {
        bytes = image.image.data();
        size = image.image.size();
      }
      int w = 0, h = 0;
      // A picture that is missing or unreadable leaves a texture without images.
      if (!bytes || size == 0 || size > kMaxElements * 4 || !PeekPictureSize(bytes, size, &w, &h)) continue;
      t->Width = w;
      t->Height = h;
      t->ImageCount = 1;
      t->Images = Allocate<granny_texture_image>(f_, GrannyStandardMainSection, 1);
      t->Images[0].MIPLevelCount = 1;
      auto* level = Allocate<granny_texture_mip_level>(f_, GrannyStandardMainSection, 1);
      t->Images[0].MIPLevels = level;
      // This is the length of the picture as stored in the file, not width x height x 4, because
      // the bytes below are copied without decoding them.
      level->PixelByteCount = int(size);
      unsigned char* copy = AllocateData(f_, GrannyStandardTextureSection, size,
                                         reinterpret_cast<unsigned char**>(&level->PixelBytes));
      std::memcpy(copy, bytes, size);
    }
    return true;
  }

  // Makes the small material that carries the texture of one map. A null result means either that
  // the map is absent or that an index was wrong, and only bad_ tells the two apart, so the caller
  // must test it before going on. Materials that use the same image share one granny_texture.
  granny_material* SubMaterial(int textureIndex, const char* usage, const std::string& name) {
    if (textureIndex < 0) return nullptr;
    if (size_t(textureIndex) >= m_.textures.size()) {
      Fail("material texture index");
      bad_ = true;
      return nullptr;
    }
    int source = m_.textures[size_t(textureIndex)].source;
    // A texture entry without an image counts as an absent map, not as an error.
    if (source < 0) return nullptr;
    if (size_t(source) >= textures_.size()) {
      Fail("texture source index");
      bad_ = true;
      return nullptr;
    }
    auto* sub = Allocate<granny_material>(f_, GrannyStandardMainSection, 1);
    sub->Name = CopyString(f_, name + " " + usage);
    sub->Texture = textures_[size_t(source)];
    return sub;
  }

  // Keeps the file's material order, since primitives refer to materials by index.
  bool ReadMaterials() {
    size_t n = m_.materials.size();
    if (n > kMaxNodes) return Fail("too many materials");
    materials_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const auto& src = m_.materials[i];
      auto* mat = Allocate<granny_material>(f_, GrannyStandardMainSection, 1);
      materials_[i] = mat;
      std::string name = src.name.empty() ? "material" + std::to_string(i) : src.name;
      mat->Name = CopyString(f_, name);
      struct {
        int texture;
        const char* usage;
      } maps[] = {{src.pbrMetallicRoughness.baseColorTexture.index, "Diffuse Color"},
                  {src.emissiveTexture.index, "Self-Illumination"},
                  {src.normalTexture.index, "Bump"}};
      // Room is made for all three maps, but MapCount counts only those present, and they are
      // packed to the front. A material with a base colour and a normal map but no emissive map
      // fills slots 0 and 1.
      mat->Maps = Allocate<granny_material_map>(f_, GrannyStandardMainSection, 3);
      for (auto& map : maps) {
        granny_material* sub = SubMaterial(map.texture, map.usage, name);
        if (bad_) return false;
        if (!sub) continue;
        mat->Maps[mat->MapCount].Usage = CopyString(f_, map.usage);
        mat->Maps[mat->MapCount].Material = sub;
        ++mat->MapCount;
      }
    }
    return true;
  }

  // ---- scenes: skeletons, meshes, models ----

  bool ReadScenes() {
    if (m_.scenes.empty()) {
      // No scene: one model of every root node.
      std::vector<int> roots;
      for (size_t i = 0; i < m_.nodes.size(); ++i)
        if (parent_[i] == -1) roots.push_back(int(i));
      // A file with neither scenes nor nodes is accepted and gives no model; it may still hold
      // textures and materials.
      if (roots.empty()) return true;
      return ReadScene("model0", roots);
    }
    for (size_t s = 0; s < m_.scenes.size(); ++s) {
      const auto& scene = m_.scenes[s];
      if (!ReadScene(scene.name.empty() ? "model" + std::to_string(s) : scene.name, scene.nodes)) return false;
    }
    return true;
  }

  // Builds one skeleton and one model from a scene. A node that belongs to two scenes becomes a
  // bone in each, and its mesh is built again for each, because vertices and bone bindings depend
  // on the scene's own skeleton.
  bool ReadScene(const std::string& name, const std::vector<int>& roots) {
    std::vector<int> order;  // bone index -> node
    std::vector<int> boneOf(m_.nodes.size(), -1);
    std::vector<int> stack;
    // Roots and children are pushed in reverse so that they are popped in file order. With roots 0
    // and 3, and children 1 and 2 under node 0, the bones come out as 0, 1, 2, 3.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
      if (*it < 0 || size_t(*it) >= m_.nodes.size()) return Fail("scene node index");
      if (parent_[size_t(*it)] != -1) return Fail("scene node is not a root");
      stack.push_back(*it);
    }
    while (!stack.empty()) {
      int node = stack.back();
      stack.pop_back();
      // A node has at most one parent, so only a root that the scene names twice can come here a
      // second time.
      if (boneOf[size_t(node)] != -1) return Fail("scene node listed twice");
      boneOf[size_t(node)] = int(order.size());
      order.push_back(node);
      const auto& children = m_.nodes[size_t(node)].children;
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    auto* skel = Allocate<granny_skeleton>(f_, GrannyStandardMainSection, 1);
    skel->Name = CopyString(f_, name);
    skel->BoneCount = int(order.size());
    skel->Bones = Allocate<granny_bone>(f_, GrannyStandardMainSection, order.size());
    std::vector<Mat4> restWorld(order.size());
    // A node's children are pushed only once it has been numbered, so a parent always comes before
    // its children. The loop relies on this: the parent's rest matrix is ready when the child
    // needs it.
    for (size_t b = 0; b < order.size(); ++b) {
      int node = order[b];
      granny_bone& bone = skel->Bones[b];
      bone.Name = CopyString(f_, names_[size_t(node)]);
      bone.ParentIndex = parent_[size_t(node)] == -1 ? -1 : boneOf[size_t(parent_[size_t(node)])];
      bone.LocalTransform = local_[size_t(node)];
      Mat4 local = TransformToMatrix(bone.LocalTransform);
      // With row vectors the local matrix comes first and the parent's second.
      restWorld[b] = bone.ParentIndex < 0 ? local : Mul(local, restWorld[size_t(bone.ParentIndex)]);
      Mat4 inv;
      // A bone scaled to zero has no inverse. The identity stands in for it, so one flattened node
      // does not refuse the file.
      if (!Inverse(restWorld[b], &inv)) inv = Identity4();
      Store4(inv, &bone.InverseWorld4x4[0][0]);
    }
    skeletons_.push_back(skel);

    auto* model = Allocate<granny_model>(f_, GrannyStandardMainSection, 1);
    model->Name = CopyString(f_, name);
    model->Skeleton = skel;
    MakeIdentityTransform(&model->InitialPlacement);
    std::vector<granny_mesh*> meshes;
    for (size_t b = 0; b < order.size(); ++b) {
      const auto& node = m_.nodes[size_t(order[b])];
      if (node.mesh < 0) continue;
      if (size_t(node.mesh) >= m_.meshes.size()) return Fail("node mesh index");
      granny_mesh* mesh = nullptr;
      // A mesh without triangles succeeds but leaves the pointer null, and the model then gets no
      // binding for it.
      if (!BuildMesh(node, int(b), skel, restWorld, boneOf, &mesh)) return false;
      if (mesh) meshes.push_back(mesh);
    }
    model->MeshBindingCount = int(meshes.size());
    model->MeshBindings = Allocate<granny_model_mesh_binding>(f_, GrannyStandardMainSection, meshes.size());
    for (size_t i = 0; i < meshes.size(); ++i) model->MeshBindings[i].Mesh = meshes[i];
    models_.push_back(model);
    return true;
  }

  // One primitive's vertices and triangle indices (local to the primitive).
  bool ReadPrimitive(const tinygltf::Primitive& prim, bool skinned, size_t jointCount, size_t targetCount,
                     std::vector<PrimitiveVertex>* verts, std::vector<uint32_t>* tris,
                     std::vector<std::vector<float>>* targetPos, std::vector<std::vector<float>>* targetNrm) {
    // Gives the accessor index of an attribute, or -1 when the primitive lacks it.
    auto attr = [&](const char* key) {
      auto it = prim.attributes.find(key);
      return it == prim.attributes.end() ? -1 : it->second;
    };
    std::vector<double> pos, nrm, uv, joints, weights;
    size_t n, c;
    if (attr("POSITION") < 0) return Fail("primitive without positions");
    if (!ReadAccessor(attr("POSITION"), 3, false, &pos, &n)) return false;
    bool hasNormals = attr("NORMAL") >= 0;
    if (hasNormals && (!ReadAccessor(attr("NORMAL"), 3, false, &nrm, &c) || c != n))
      return Fail("normal count");
    if (attr("TEXCOORD_0") >= 0 && (!ReadAccessor(attr("TEXCOORD_0"), 2, false, &uv, &c) || c != n))
      return Fail("texture coordinate count");
    if (skinned) {
      if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0) return Fail("skinned primitive without weights");
      if (!ReadAccessor(attr("JOINTS_0"), 4, true, &joints, &c) || c != n) return Fail("joint count");
      if (!ReadAccessor(attr("WEIGHTS_0"), 4, false, &weights, &c) || c != n) return Fail("weight count");
    }
    verts->assign(n, PrimitiveVertex{});
    for (size_t i = 0; i < n; ++i) {
      PrimitiveVertex& v = (*verts)[i];
      for (int k = 0; k < 3; ++k) v.position[k] = float(pos[i * 3 + size_t(k)]);
      if (hasNormals)
        for (int k = 0; k < 3; ++k) v.normal[k] = float(nrm[i * 3 + size_t(k)]);
      if (!uv.empty())
        for (int k = 0; k < 2; ++k) v.uv[k] = float(uv[i * 2 + size_t(k)]);
      if (skinned) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
          double j = joints[i * 4 + size_t(k)];
          float w = float(weights[i * 4 + size_t(k)]);
          if (w < 0) return Fail("negative weight");
          // Unused joint slots may hold anything, so a joint number is checked only when its
          // weight is positive; otherwise it is set to 0.
          if (w > 0 && j >= double(jointCount)) return Fail("joint index");
          v.joints[k] = w > 0 ? int(j) : 0;
          v.weights[k] = w;
          sum += w;
        }
        if (sum > 0) {
          // Weights are scaled to sum to one: 2, 1, 1, 0 becomes 0.5, 0.25, 0.25, 0.
          for (float& w : v.weights) w /= sum;
        } else {
          // A vertex without weights follows the skin's first joint completely; with all weights
          // zero it would collapse to the origin in BuildMesh. The joint exists because BuildMesh
          // refuses a skin without joints.
          v.weights[0] = 1.0f;
        }
      }
    }
    // Triangles.
    std::vector<uint32_t> idx;
    if (prim.indices >= 0) {
      std::vector<double> raw;
      if (!ReadAccessor(prim.indices, 1, true, &raw, &c)) return false;
      idx.resize(c);
      for (size_t i = 0; i < c; ++i) {
        // Compared as doubles before narrowing, so even the largest 32-bit index is judged by its
        // true value.
        if (raw[i] >= double(n)) return Fail("vertex index out of range");
        idx[i] = uint32_t(raw[i]);
      }
    } else {
      // Without an index accessor the vertices are used in their stored order.
      idx.resize(n);
      for (size_t i = 0; i < n; ++i) idx[i] = uint32_t(i);
    }
    tris->clear();
    auto add = [&](uint32_t a, uint32_t b, uint32_t d) {
      tris->push_back(a);
      tris->push_back(b);
      tris->push_back(d);
    };
    switch (prim.mode) {
      case TINYGLTF_MODE_TRIANGLES:
        // Leftover indices are dropped: seven indices give two triangles. Writing i + 2 < size
        // also avoids the wrap-around that size - 2 would have on an empty list.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) add(idx[i], idx[i + 1], idx[i + 2]);
        break;
      case TINYGLTF_MODE_TRIANGLE_STRIP:
        // Every second triangle of a strip runs the other way, so its first two corners are
        // swapped to keep the winding. The strip 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3).
        for (size_t i = 0; i + 2 < idx.size(); ++i)
          if (i % 2 == 0)
            add(idx[i], idx[i + 1], idx[i + 2]);
          else
            add(idx[i + 1], idx[i], idx[i + 2]);
        break;
      case TINYGLTF_MODE_TRIANGLE_FAN:
        // The first index is the corner shared by all: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3).
        for (size_t i = 1; i + 1 < idx.size(); ++i) add(idx[0], idx[i], idx[i + 1]);
        break;
      default:
        break;  // points and lines are not drawn
    }
    // Must come after the triangles are known and before the targets, whose normal displacements
    // are added to these normals in BuildMesh.
    if (!hasNormals) SmoothNormals(verts, *tris);
    // Morph targets as displacements; a primitive with fewer targets than the mesh moves nothing.
    targetPos->assign(targetCount, std::vector<float>(n * 3, 0.0f));
    targetNrm->assign(targetCount, std::vector<float>(n * 3, 0.0f));
    for (size_t t = 0; t < prim.targets.size() && t < targetCount; ++t) {
      for (const auto& [key, acc] : prim.targets[t]) {
        std::vector<float>* dest = key == "POSITION" ? &(*targetPos)[t] : key == "NORMAL" ? &(*targetNrm)[t] : nullptr;
        // Displacements of other attributes, such as tangents, are passed over without reading
        // their accessors.
        if (!dest) continue;
        std::vector<double> d;
        if (!ReadAccessor(acc, 3, false, &d, &c) || c != n) return Fail("morph target count");
        for (size_t i = 0; i < n * 3; ++i) (*dest)[i] = float(d[i]);
      }
    }
    return true;
  }

  // Sums the cross products of the triangles around each vertex and normalises at the end. A cross
  // product is as long as twice the triangle's area, so large triangles count for more. Only
  // triangles that share a vertex index are blended; where the file repeats a position as separate
  // vertices the edge stays hard.
  static void SmoothNormals(std::vector<PrimitiveVertex>* verts, const std::vector<uint32_t>& tris) {
    for (auto& v : *verts) v.normal[0] = v.normal[1] = v.normal[2] = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      const float* a = (*verts)[tris[i]].position;
      const float* b = (*verts)[tris[i + 1]].position;
      const float* c = (*verts)[tris[i + 2]].position;
      float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      // For the corners (0,0,0), (1,0,0), (0,1,0) this gives (0,0,1), so a counter-clockwise face
      // has its normal towards the viewer.
      float nrm[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) (*verts)[tris[i + size_t(k)]].normal[j] += nrm[j];
    }
    for (auto& v : *verts) Normalize3(v.normal);
  }

  static void MovePoint(const Mat4& m, const float* in, float* out) { TransformPoint(m, in, out); }
  // Uses only the upper 3x3 part, because a direction is not moved by translation. The result is
  // gathered in a local array first, so in and out may be the same.
  static void MoveNormal(const Mat4& normalMatrix, const float* in, float* out) {
    float r[3];
    for (int j = 0; j < 3; ++j)
      r[j] = in[0] * normalMatrix.m[0][j] + in[1] * normalMatrix.m[1][j] + in[2] * normalMatrix.m[2][j];
    Normalize3(r);
    std::memcpy(out, r, sizeof r);
  }
  // Gives the transposed inverse, which keeps normals perpendicular to the surface under uneven
  // scale: where positions are doubled along x, normals are halved along x and then normalised. A
  // matrix without an inverse is used as it is.
  static Mat4 NormalMatrix(const Mat4& m) {
    Mat4 inv;
    if (!Inverse(m, &inv)) return m;
    Mat4 t;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) t.m[i][j] = inv.m[j][i];
    return t;
  }

  // Joins a node's primitives into one mesh with its vertices in the model's rest space. The
  // caller has checked node.mesh, and node must be a reference into m_.nodes itself, not a copy,
  // because the fallback name is found from its address. Returning true with a null result means
  // there is nothing to draw.
  bool BuildMesh(const tinygltf::Node& node, int bone, granny_skeleton* skel, const std::vector<Mat4>& restWorld,
                 const std::vector<int>& boneOf, granny_mesh** result) {
    const auto& src = m_.meshes[size_t(node.mesh)];
    bool skinned = node.skin >= 0;
    std::vector<Mat4> jointMatrix;  // skin joint -> rest space of the model
    std::vector<int> jointBone;
    if (skinned) {
      if (size_t(node.skin) >= m_.skins.size()) return Fail("node skin index");
      const auto& skin = m_.skins[size_t(node.skin)];
      if (skin.joints.empty() || skin.joints.size() > kMaxNodes) return Fail("skin joints");
      std::vector<double> ibm;
      size_t c = 0;
      if (skin.inverseBindMatrices >= 0) {
        if (!ReadAccessor(skin.inverseBindMatrices, 16, false, &ibm, &c)) return false;
        // More matrices than joints are accepted and the extra ones ignored; fewer would leave
        // joints without one.
        if (c < skin.joints.size()) return Fail("inverse bind matrix count");
      }
      for (size_t j = 0; j < skin.joints.size(); ++j) {
        int jn = skin.joints[j];
        // A joint must be a bone of this very scene, since the mesh binds to this skeleton.
        if (jn < 0 || size_t(jn) >= boneOf.size() || boneOf[size_t(jn)] < 0) return Fail("skin joint outside the scene");
        int jb = boneOf[size_t(jn)];
        Mat4 inverseBind = Identity4();
        // The file's column-major numbers are read straight into rows, as for node matrices.
        // Entries 12 to 14, the translation, land in row 3, where row vectors expect it.
        if (!ibm.empty())
          for (int k = 0; k < 16; ++k) inverseBind.m[k / 4][k % 4] = float(ibm[j * 16 + size_t(k)]);
        // The skinned vertex in the rest pose: its bind-space position carried by the joint's rest matrix.
        jointMatrix.push_back(Mul(inverseBind, restWorld[size_t(jb)]));
        jointBone.push_back(jb);
      }
    }
    size_t targetCount = 0;
    // The primitive with the most targets decides for the whole mesh; ReadPrimitive fills up the
    // others with zero displacements.
    for (const auto& prim : src.primitives) targetCount = std::max(targetCount, prim.targets.size());
    if (targetCount > 1024) return Fail("too many morph targets");
    size_t vertexTotal = 0;
    for (const auto& prim : src.primitives) {
      auto it = prim.attributes.find("POSITION");
      if (it != prim.attributes.end() && it->second >= 0 && size_t(it->second) < m_.accessors.size())
        vertexTotal += m_.accessors[size_t(it->second)].count;
    }
    // Charges the vertices about to be built, once for the base and once for each target. With one
    // target and 1000 vertices that is 2 x 1000 x 16 = 32,000 values. Capping the total first
    // keeps the product small enough not to overflow.
    if (!Spend((targetCount + 1) * std::min(vertexTotal, kMaxMeshVertices + 1) * 16)) return false;

    std::vector<BuiltVertex> verts;
    std::vector<std::vector<BuiltVertex>> morphs(targetCount);
    std::vector<uint32_t> indices;
    std::vector<granny_tri_material_group> groups;
    std::vector<int> materialIndex;  // binding -> file material (-1: none)
    std::map<int, int> jointBinding;  // skin joint -> bone binding
    std::vector<int> bindingJoints;
    Mat4 rigidMatrix = restWorld[size_t(bone)];
    Mat4 rigidNormal = NormalMatrix(rigidMatrix);

    for (const auto& prim : src.primitives) {
      std::vector<PrimitiveVertex> pv;
      std::vector<uint32_t> tris;
      std::vector<std::vector<float>> tpos, tnrm;
      size_t jointCount = skinned ? m_.skins[size_t(node.skin)].joints.size() : 0;
      if (!ReadPrimitive(prim, skinned, jointCount, targetCount, &pv, &tris, &tpos, &tnrm)) return false;
      // Skipped before its vertices are added, so primitives of points or lines leave neither
      // vertices nor a group behind.
      if (tris.empty()) continue;
      size_t base = verts.size();
      if (base + pv.size() > kMaxMeshVertices) return Fail("mesh has more vertices than 16-bit indices reach");
      int mat = prim.material;
      if (mat >= int(materials_.size())) return Fail("primitive material index");
      if (mat < -1) mat = -1;
      // Primitives with the same material share one material binding but keep a group each. A
      // primitive without a material gets a binding too, and its material pointer is null.
      auto mit = std::find(materialIndex.begin(), materialIndex.end(), mat);
      int bindingIndex = int(mit - materialIndex.begin());
      if (mit == materialIndex.end()) materialIndex.push_back(mat);
      // A group counts in triangles and must be recorded before its indices are appended: if the
      // mesh already has 10 triangles, the next group starts at triangle 10.
      groups.push_back({bindingIndex, int(indices.size() / 3), int(tris.size() / 3)});
      for (uint32_t t : tris) indices.push_back(uint32_t(base) + t);

      // Builds one vertex, with a target's displacement added before the transform because
      // displacements are given in the primitive's own space. A rigid vertex goes through the
      // node's rest matrix. A skinned one is the weighted sum of its joints' matrices, and the
      // node's own matrix plays no part, as glTF prescribes.
      auto build = [&](const PrimitiveVertex& in, const float* dpos, const float* dnrm, BuiltVertex* out) {
        float p[3] = {in.position[0] + dpos[0], in.position[1] + dpos[1], in.position[2] + dpos[2]};
        float nr[3] = {in.normal[0] + dnrm[0], in.normal[1] + dnrm[1], in.normal[2] + dnrm[2]};
        out->uv[0] = in.uv[0];
        out->uv[1] = in.uv[1];
        if (!skinned) {
          MovePoint(rigidMatrix, p, out->position);
          MoveNormal(rigidNormal, nr, out->normal);
          return;
        }
        float acc[3] = {0, 0, 0}, accn[3] = {0, 0, 0};
        for (int k = 0; k < 4; ++k) {
          out->binding[k] = 0;
          out->weight[k] = in.weights[k];
          if (in.weights[k] <= 0) continue;
          int joint = in.joints[k];
          // A joint gets the next free binding number the first time a vertex really uses it;
          // after that emplace finds the existing entry. Joints that move no vertex never become
          // bindings.
          auto [it, added] = jointBinding.emplace(joint, int(bindingJoints.size()));
          if (added) bindingJoints.push_back(joint);
          out->binding[k] = it->second;
          float q[3], qn[3];
          const Mat4& jm = jointMatrix[size_t(joint)];
          MovePoint(jm, p, q);
          for (int j = 0; j < 3; ++j) qn[j] = nr[0] * jm.m[0][j] + nr[1] * jm.m[1][j] + nr[2] * jm.m[2][j];
          for (int j = 0; j < 3; ++j) {
            acc[j] += in.weights[k] * q[j];
            accn[j] += in.weights[k] * qn[j];
          }
        }
        Normalize3(accn);
        std::memcpy(out->position, acc, sizeof acc);
        std::memcpy(out->normal, accn, sizeof accn);
      };
      const float zero[3] = {0, 0, 0};
      for (size_t i = 0; i < pv.size(); ++i) {
        BuiltVertex v{};
        build(pv[i], zero, zero, &v);
        verts.push_back(v);
      }
      // A target moves few of the vertices: one it leaves where the base has it (the sums come out
      // the same, bit for bit) is built as the base vertex was.
      auto unmoved = [&](const PrimitiveVertex& in, const float* dpos, const float* dnrm) {
        // The right-hand sides add 0.0f because that is what building the base vertex does, and it
        // turns -0 into +0. Comparing with the plain value would take a -0 coordinate for a moved
        // one.
        for (int k = 0; k < 3; ++k)
          if (std::bit_cast<std::uint32_t>(in.position[k] + dpos[k]) != std::bit_cast<std::uint32_t>(in.position[k] + 0.0f) ||
              std::bit_cast<std::uint32_t>(in.normal[k] + dnrm[k]) != std::bit_cast<std::uint32_t>(in.normal[k] + 0.0f))
            return false;
        return true;
      };
      for (size_t t = 0; t < targetCount; ++t)
        for (size_t i = 0; i < pv.size(); ++i) {
          if (unmoved(pv[i], &tpos[t][i * 3], &tnrm[t][i * 3])) {
            // Each target stores complete vertices, not differences, in step with the base:
            // morphs[t][i] belongs to verts[i]. Skipping this push would shift all later vertices
            // of the target.
            morphs[t].push_back(verts[base + i]);
            continue;
          }
          BuiltVertex v{};
          build(pv[i], &tpos[t][i * 3], &tnrm[t][i * 3], &v);
          morphs[t].push_back(v);
        }
    }
    if (verts.empty()) return true;  // nothing to draw
    // Vertices store binding numbers in a byte, so 0 to 255 is all they reach. The count is of
    // joints in use: a skin with 300 joints passes if this mesh follows no more than 256 of them.
    if (skinned && bindingJoints.size() > 256) return Fail("mesh follows more than 256 bones");

    auto* mesh = Allocate<granny_mesh>(f_, GrannyStandardMainSection, 1);
    mesh->Name = CopyString(f_, !src.name.empty() ? src.name : names_[size_t(&node - m_.nodes.data())]);
    int vertexSection = skinned ? GrannyStandardDeformableVertexSection : GrannyStandardRigidVertexSection;
    int indexSection = skinned ? GrannyStandardDeformableIndexSection : GrannyStandardRigidIndexSection;
    mesh->PrimaryVertexData = VertexData(verts, skinned, vertexSection);
    mesh->MorphTargetCount = int(targetCount);
    mesh->MorphTargets = Allocate<granny_morph_target>(f_, GrannyStandardMainSection, targetCount);
    std::vector<std::string> targetNames;
    if (src.extras.Has("targetNames") && src.extras.Get("targetNames").IsArray()) {
      const auto& names = src.extras.Get("targetNames");
      // An entry that is not a string becomes an empty name, so that the following names stay with
      // their targets.
      for (size_t i = 0; i < names.ArrayLen(); ++i)
        targetNames.push_back(names.Get(int(i)).IsString() ? names.Get(int(i)).Get<std::string>() : "");
    }
    for (size_t t = 0; t < targetCount; ++t) {
      mesh->MorphTargets[t].ScalarName = CopyString(f_, t < targetNames.size() ? targetNames[t] : "");
      mesh->MorphTargets[t].VertexData = VertexData(morphs[t], skinned, vertexSection);
    }
    auto* topo = Allocate<granny_tri_topology>(f_, GrannyStandardMainSection, 1);
    topo->GroupCount = int(groups.size());
    topo->Groups = Allocate<granny_tri_material_group>(f_, GrannyStandardMainSection, groups.size());
    std::copy(groups.begin(), groups.end(), topo->Groups);
    topo->IndexCount = int(indices.size());
    int32_t* out = AllocateData(f_, indexSection, indices.size(), &topo->Indices);
    for (size_t i = 0; i < indices.size(); ++i) out[i] = int32_t(indices[i]);
    mesh->PrimaryTopology = topo;
    topologies_.push_back(topo);

    mesh->MaterialBindingCount = int(materialIndex.size());
    mesh->MaterialBindings = Allocate<granny_material_binding>(f_, GrannyStandardMainSection, materialIndex.size());
    for (size_t i = 0; i < materialIndex.size(); ++i)
      mesh->MaterialBindings[i].Material = materialIndex[i] < 0 ? nullptr : materials_[size_t(materialIndex[i])];

    // Bone bindings with the box of their vertices in the bone's own space.
    std::vector<int> bindingBones;
    if (skinned)
      for (int joint : bindingJoints) bindingBones.push_back(jointBone[size_t(joint)]);
    else
      bindingBones.push_back(bone);
    mesh->BoneBindingCount = int(bindingBones.size());
    mesh->BoneBindings = Allocate<granny_bone_binding>(f_, GrannyStandardMainSection, bindingBones.size());
    for (size_t k = 0; k < bindingBones.size(); ++k) {
      granny_bone_binding& bb = mesh->BoneBindings[k];
      const granny_bone& b = skel->Bones[bindingBones[k]];
      bb.BoneName = b.Name;
      // The vertices are in the model's rest space, so the bone's inverse rest matrix takes them
      // into the bone's space.
      Mat4 inv = Load4(&b.InverseWorld4x4[0][0]);
      bool first = true;
      for (const auto& v : verts) {
        bool uses = !skinned;
        // A vertex shared by several bones enlarges the box of each one that has a positive weight
        // on it.
        for (int j = 0; j < 4 && !uses; ++j) uses = v.weight[j] > 0 && v.binding[j] == int(k);
        if (!uses) continue;
        float p[3];
        TransformPoint(inv, v.position, p);
        for (int j = 0; j < 3; ++j) {
          // The first vertex sets both corners. Starting from zero would stretch the box to the
          // bone's origin.
          bb.OBBMin[j] = first ? p[j] : std::min(bb.OBBMin[j], p[j]);
          bb.OBBMax[j] = first ? p[j] : std::max(bb.OBBMax[j], p[j]);
        }
        first = false;
      }
    }
    meshes_.push_back(mesh);
    *result = mesh;
    return true;
  }

  // Packs built vertices into the layout the run time uses, with bone weights only when skinned.
  // It also records the result in vertexDatas_, so base vertices and morph targets are both
  // published.
  granny_vertex_data* VertexData(const std::vector<BuiltVertex>& verts, bool skinned, int section) {
    auto* vd = Allocate<granny_vertex_data>(f_, GrannyStandardMainSection, 1);
    vd->VertexCount = int(verts.size());
    vertexDatas_.push_back(vd);
    if (!skinned) {
      vd->VertexType = GrannyPNT332VertexType;
      granny_pnt332_vertex* out =
          AllocateData(f_, section, verts.size(), reinterpret_cast<granny_pnt332_vertex**>(&vd->Vertices));
      for (size_t i = 0; i < verts.size(); ++i) {
        std::memcpy(out[i].Position, verts[i].position, 12);
        std::memcpy(out[i].Normal, verts[i].normal, 12);
        std::memcpy(out[i].UV, verts[i].uv, 8);
      }
      return vd;
    }
    vd->VertexType = GrannyPWNT3432VertexType;
    granny_pwnt3432_vertex* out =
        AllocateData(f_, section, verts.size(), reinterpret_cast<granny_pwnt3432_vertex**>(&vd->Vertices));
    for (size_t i = 0; i < verts.size(); ++i) {
      const BuiltVertex& v = verts[i];
      std::memcpy(out[i].Position, v.position, 12);
      std::memcpy(out[i].Normal, v.normal, 12);
      std::memcpy(out[i].UV, v.uv, 8);
      // Weights in 255ths; the largest takes what rounding leaves over.
      int sum = 0, largest = 0;
      for (int k = 0; k < 4; ++k) {
        // Two weights of 0.5 each give 127.5 and round to 128, a sum of 256. The first counts as
        // the largest and is corrected to 128 + 255 - 256 = 127, so the bytes sum to 255 again.
        int w = int(std::lround(v.weight[k] * 255.0f));
        out[i].BoneWeights[k] = uint8_t(std::clamp(w, 0, 255));
        out[i].BoneIndices[k] = uint8_t(v.binding[k]);
        sum += out[i].BoneWeights[k];
        if (v.weight[k] > v.weight[largest]) largest = k;
      }
      out[i].BoneWeights[largest] = uint8_t(std::clamp(out[i].BoneWeights[largest] + 255 - sum, 0, 255));
    }
    return vd;
  }

  // ---- animations ----

  bool Curve(const tinygltf::Animation& anim, int samplerIndex, int dimension, granny_curve* curve,
             float* duration) {
    if (samplerIndex < 0 || size_t(samplerIndex) >= anim.samplers.size()) return Fail("animation sampler index");
    const auto& sampler = anim.samplers[size_t(samplerIndex)];
    std::vector<double> times, values;
    size_t n, c;
    if (!ReadAccessor(sampler.input, 1, false, &times, &n)) return false;
    if (n == 0) return Fail("animation without keys");
    int outDim = dimension == 9 ? 3 : dimension;
    if (!ReadAccessor(sampler.output, outDim, false, &values, &c)) return false;
    bool cubic = sampler.interpolation == "CUBICSPLINE";
    // Unknown interpolation names are treated as linear.
    curve->Interpolation = cubic ? GrannyCurveCubicSpline : sampler.interpolation == "STEP" ? GrannyCurveStep : GrannyCurveLinear;
    // A cubic key has three entries in the output: incoming tangent, value and outgoing tangent.
    // Five keys therefore need 15 output elements.
    size_t sets = cubic ? 3 : 1;
    if (c != n * sets) return Fail("animation key count");
    for (size_t i = 0; i < n; ++i) {
      // Equal neighbouring times are allowed; only a step backwards or a negative time refuses the
      // file.
      if (times[i] < 0 || (i > 0 && times[i] < times[i - 1])) return Fail("animation key times out of order");
      *duration = std::max(*duration, float(times[i]));
    }
    curve->Dimension = dimension;
    curve->KnotCount = int(n);
    curve->Knots = Allocate<float>(f_, GrannyStandardMainSection, n);
    for (size_t i = 0; i < n; ++i) curve->Knots[i] = float(times[i]);
    curve->Controls = Allocate<float>(f_, GrannyStandardMainSection, n * sets * size_t(dimension));
    for (size_t i = 0; i < n * sets; ++i) {
      float* out = curve->Controls + i * size_t(dimension);
      if (dimension == 9) {  // scale vector -> diagonal scale-shear
        // Entries 0, 4 and 8 are the diagonal of a 3x3 matrix. The other six are not written and
        // keep the zeros they were allocated with.
        out[0] = float(values[i * 3]);
        out[4] = float(values[i * 3 + 1]);
        out[8] = float(values[i * 3 + 2]);
      } else {
        for (int k = 0; k < dimension; ++k) out[k] = float(values[i * size_t(dimension) + size_t(k)]);
        // Rotation keys are unit quaternions (cubic tangents are not).
        if (dimension == 4 && (!cubic || i % 3 == 1)) NormalizeQuat(out);
      }
    }
    return true;
  }

  // One stepped key holds the value for the whole animation. Its time is not set and stays at the
  // zero it was allocated with, and the duration is not touched.
  void ConstantCurve(const float* value, int dimension, granny_curve* curve) {
    curve->Interpolation = GrannyCurveStep;
    curve->Dimension = dimension;
    curve->KnotCount = 1;
    curve->Knots = Allocate<float>(f_, GrannyStandardMainSection, 1);
    curve->Controls = Allocate<float>(f_, GrannyStandardMainSection, size_t(dimension));
    std::memcpy(curve->Controls, value, sizeof(float) * size_t(dimension));
  }

  bool ReadAnimations() {
    if (m_.animations.size() > kMaxNodes) return Fail("too many animations");
    for (size_t a = 0; a < m_.animations.size(); ++a) {
      const auto& src = m_.animations[a];
      std::map<int, std::map<std::string, int>> byNode;  // node -> path -> sampler
      for (const auto& ch : src.channels) {
        // Channels without a target node are passed over, as are paths other than the three below,
        // such as morph weights. If nothing else remains, the animation is still listed, with no
        // tracks and a duration of 0.
        if (ch.target_node < 0) continue;
        if (size_t(ch.target_node) >= m_.nodes.size()) return Fail("animation target node");
        if (ch.target_path == "translation" || ch.target_path == "rotation" || ch.target_path == "scale")
          byNode[ch.target_node][ch.target_path] = ch.sampler;
      }
      std::string name = src.name.empty() ? "animation" + std::to_string(a) : src.name;
      auto* group = Allocate<granny_track_group>(f_, GrannyStandardMainSection, 1);
      group->Name = CopyString(f_, name);
      group->TransformTrackCount = int(byNode.size());
      group->TransformTracks = Allocate<granny_transform_track>(f_, GrannyStandardMainSection, byNode.size());
      float duration = 0;
      size_t t = 0;
      // The map is sorted, so tracks come in node order whatever the order of the channels. Each
      // track carries the node's unique name, the same one its bones have.
      for (const auto& [node, paths] : byNode) {
        granny_transform_track& track = group->TransformTracks[t++];
        track.Name = CopyString(f_, names_[size_t(node)]);
        // What the animation does not key keeps the node's own value in this file.
        const granny_transform& rest = local_[size_t(node)];
        auto it = paths.find("translation");
        if (it != paths.end()) {
          if (!Curve(src, it->second, 3, &track.PositionCurve, &duration)) return false;
        } else {
          ConstantCurve(rest.Position, 3, &track.PositionCurve);
        }
        it = paths.find("rotation");
        if (it != paths.end()) {
          if (!Curve(src, it->second, 4, &track.OrientationCurve, &duration)) return false;
        } else {
          ConstantCurve(rest.Orientation, 4, &track.OrientationCurve);
        }
        it = paths.find("scale");
        if (it != paths.end()) {
          if (!Curve(src, it->second, 9, &track.ScaleShearCurve, &duration)) return false;
        } else {
          ConstantCurve(&rest.ScaleShear[0][0], 9, &track.ScaleShearCurve);
        }
      }
      auto* anim = Allocate<granny_animation>(f_, GrannyStandardMainSection, 1);
      anim->Name = CopyString(f_, name);
      // The latest key time, not the span between keys: keys from 1 to 3 seconds give a duration
      // of 3.
      anim->Duration = duration;
      anim->TimeStep = 1.0f / 30.0f;
      anim->TrackGroupCount = 1;
      anim->TrackGroups = Allocate<granny_track_group*>(f_, GrannyStandardMainSection, 1);
      anim->TrackGroups[0] = group;
      trackGroups_.push_back(group);
      animations_.push_back(anim);
    }
    return true;
  }

  // Copies the pointers into an array in the file's memory, because the vectors disappear with the
  // reader. The objects themselves are not copied.
  template <class T>
  T** List(const std::vector<T*>& items, int* count) {
    *count = int(items.size());
    T** list = Allocate<T*>(f_, GrannyStandardMainSection, items.size());
    std::copy(items.begin(), items.end(), list);
    return list;
  }

  // Runs last, once all stages have succeeded, since each list is taken at its current length.
  bool Publish() {
    granny_file_info* info = f_->info;
    info->Textures = List(textures_, &info->TextureCount);
    info->Materials = List(materials_, &info->MaterialCount);
    info->Skeletons = List(skeletons_, &info->SkeletonCount);
    info->VertexDatas = List(vertexDatas_, &info->VertexDataCount);
    info->TriTopologies = List(topologies_, &info->TriTopologyCount);
    info->Meshes = List(meshes_, &info->MeshCount);
    info->Models = List(models_, &info->ModelCount);
    info->TrackGroups = List(trackGroups_, &info->TrackGroupCount);
    info->Animations = List(animations_, &info->AnimationCount);
    return true;
  }

  const tinygltf::Model& m_;
  granny_file* f_;
  bool bad_ = false;
  const char* reason_ = nullptr;
  size_t spent_ = 0;
  // Indexed by node; -1 marks a root.
  std::vector<int> parent_;
  std::vector<std::string> names_;
  std::vector<granny_transform> local_;
  // Indexed by image, not by glTF texture.
  std::vector<granny_texture*> textures_;
  std::vector<granny_material*> materials_;
  std::vector<granny_skeleton*> skeletons_;
  std::vector<granny_vertex_data*> vertexDatas_;
  std::vector<granny_tri_topology*> topologies_;
  std::vector<granny_mesh*> meshes_;
  std::vector<granny_model*> models_;
  std::vector<granny_track_group*> trackGroups_;
  std::vector<granny_animation*> animations_;
};

// The parser walks nested values recursively; a file nested deeper than any asset needs would
// exhaust the stack, so it is refused before parsing.
bool NestingWithin(const unsigned char* text, size_t size, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = text[i];
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

bool JsonNestingAcceptable(const unsigned char* data, size_t size, bool binary) {
  constexpr int kMaxNesting = 64;
  if (!binary) return NestingWithin(data, size, kMaxNesting);
  // The binary layout: a 12-byte header, then the JSON chunk's length, its type and its text.
  if (size < 20) return true;  // too short: the parser refuses it
  uint32_t length;
  std::memcpy(&length, data + 12, 4);
  // The text starts at byte 20, after 12 bytes of header, 4 of length and 4 of type. The stated
  // length is cut to the bytes really there, so a false one cannot lead the scan past the end.
  return NestingWithin(data + 20, std::min<size_t>(length, size - 20), kMaxNesting);
}

}  // namespace

// Returns a new file that the caller owns, or null when the data cannot be used; the reason is not
// passed on. The parsed model lives only during this call, so whatever the file needs is copied
// out of it. fromFileName may be null.
granny_file* ReadGltf(const unsigned char* data, size_t size, const char* fromFileName) {
  // The size limit comes first because the loader takes the length as an unsigned int.
  if (!data || size == 0 || size > (size_t(1) << 31)) return nullptr;
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  // Both sets of callbacks must be in place before loading, or the parser would use its own
  // handling of pictures and files.
  loader.SetImageLoader(KeepPictureBytes, nullptr);
  loader.SetFsCallbacks({NoFileExists, SamePath, NoFileRead, NoFileWrite, nullptr});
  std::string err, warn;
  bool ok = false;
  // A binary file is recognised by its first four bytes, not by its name.
  bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
  if (!JsonNestingAcceptable(data, size, binary)) return nullptr;
  try {
    ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data, unsigned(size), "")
                : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(data), unsigned(size), "");
  } catch (...) {
    ok = false;
  }
  if (!ok) return nullptr;
  auto* file = new granny_file;
  bool built = false;
  // An exception, such as running out of memory halfway, is treated like a refusal, so the
  // unfinished file is deleted below and nothing is thrown on to the caller from here.
  try {
    built = Reader(model, file).Run(fromFileName);
  } catch (...) {
    built = false;
  }
  if (!built) {
    delete file;
    return nullptr;
  }
  return file;
}

}  // namespace granny
