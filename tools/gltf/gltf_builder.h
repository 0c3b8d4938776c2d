// Writes glTF 2.0 model and animation files (binary .glb, or JSON with the buffer embedded) from a
// plain description, and the canned models the model tests use; the data builder makes the demo's
// models with it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gltf {

struct Node {
  std::string name;
  int parent = -1;  // index of an earlier node
  std::array<float, 3> translation{0, 0, 0};
  std::array<float, 4> rotation{0, 0, 0, 1};  // x, y, z, w
  std::array<float, 3> scale{1, 1, 1};
  int mesh = -1;
  int skin = -1;
};

struct Vertex {
  std::array<float, 3> position{0, 0, 0};
  std::array<float, 3> normal{0, 0, 1};
  std::array<float, 2> uv{0, 0};
  std::array<uint8_t, 4> joints{0, 0, 0, 0};  // indices into the skin's joints
  std::array<float, 4> weights{1, 0, 0, 0};
};

struct MorphTarget {
  std::vector<std::array<float, 3>> positionDeltas;  // one per vertex
  std::vector<std::array<float, 3>> normalDeltas;    // empty: none
};

struct Primitive {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from their front
  int material = -1;
  bool skinned = false;  // writes joints and weights
  std::vector<MorphTarget> targets;
};

struct Mesh {
  std::string name;
  std::vector<Primitive> primitives;
  std::vector<std::string> targetNames;
};

struct Image {
  std::string name;
  std::vector<uint8_t> png;  // an encoded PNG file
};

struct Material {
  std::string name;
  int baseColorImage = -1;  // image index, through a texture of its own
  std::array<float, 4> baseColor{1, 1, 1, 1};
};

// Inverse bind matrices are those of the joints' rest pose.
struct Skin {
  std::vector<int> joints;
};

struct Channel {
  int node = 0;
  std::string path;  // "translation", "rotation" or "scale"
  std::string interpolation = "LINEAR";
  std::vector<float> times;
  std::vector<float> values;  // 3 or 4 a key (three sets a key for CUBICSPLINE)
};

struct Animation {
  std::string name;
  std::vector<Channel> channels;
};

struct Asset {
  std::string sceneName = "Scene";
  std::vector<Node> nodes;
  std::vector<Mesh> meshes;
  std::vector<Image> images;
  std::vector<Material> materials;
  std::vector<Skin> skins;
  std::vector<Animation> animations;
};

std::vector<uint8_t> WriteGlb(const Asset& asset);
std::string WriteGltfJson(const Asset& asset);  // buffer embedded as a data URI
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteFile(const std::string& path, const std::string& text);

// An uncompressed PNG of R, G, B, A bytes, row by row from the top.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);
// A picture of one colour.
std::vector<uint8_t> SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b);

// Appends a box of outward faces (24 vertices, each face counter-clockwise seen from outside with
// its own normal, texture corners 0 to 1), weighted to joint 0.
void AddBox(Primitive& p, std::array<float, 3> lo, std::array<float, 3> hi);

// The canned test models.
// A rigid prop: a box "body" with a smaller box "knob" on its front right (+X, +Z), the body
// textured "prop_wood.png" (material "wood") and the knob "prop_brass.png" (material "brass"), and
// a hinge node "lid" carrying a rigid part of its own. Faces counter-clockwise seen from outside.
Asset RigidProp();
// A skinned figure: skeleton "Root" (at the origin) > "Spine" (0, 10, 0) > "Bone28" (the hand,
// (10, 10, 0)) and "Spine" > "Head" ((0, 20, 0)), plus the skinned mesh's own node "FigureMesh";
// a mesh of a 2 x 2 quad facing +Z at each bone, weighted to it, and one at (5, 10, 0) half to
// Spine and half to Bone28; the head quad with two morph targets ("smile": +1 in y, "frown": -1 in
// y); material "skin" with texture "figure_skin.png".
Asset SkinnedFigure();
// An animation file for the figure's skeleton: "Bone28" turns about Z from 0 to 90 degrees over
// the given seconds (linear); when stepped, "Spine" also steps along X from 0 to 10 halfway.
Asset FigureAnimation(const std::string& name, float seconds = 1.0f, bool stepped = false);
// A thing to hold or carry: one 2 x 2 quad facing +Z, centred on its only node "item", with the
// material "item" textured in one colour.
Asset QuadItem(const std::string& texture, uint8_t r, uint8_t g, uint8_t b);
// An animation file for the prop: "lid" turns a quarter about X (opening toward +Z) over one second.
Asset PropAnimation(const std::string& name);

}  // namespace gltf
