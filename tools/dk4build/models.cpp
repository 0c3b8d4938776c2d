// Models written as glTF files under the names the game's model loader looks for:
// {"figure": stem, "palette": {part: colour}}: a skinned humanoid, its shadow and one file per
//   animation (stem + name + ".gr2"); the palette colours "skin", "shirt", "trousers", "shoes",
//   "hair" and "eyes";
// {"door": stem, "size": [w, h, t], "palette"}: a door in its frame with "open" and "close";
// {"item": file, "shape": "brush" | "jar" | "shell" | "lens" | "box" | "string", "scale",
//   "centred", "palette"}: a rigid thing to pick up (or a guitar string); it stands on its
//   origin, or with "centred" (the inventory bar's models, which show and spin around their
//   origin) is centred on it;
// {"clothing": file, "part": "trousers" | "coat" | "guitar", "palette"}: clothes (or a guitar
//   slung across the body) skinned onto the figure's skeleton, for the game to attach;
// {"jellyfish": stem, "skins": [palette, ...]}: a bell over its tentacles with "idle1" and
//   "attack", its skins the textures "jellyskin1", "jellyskin2" ... (the first is the material's);
// {"craft": file, "palette", "passengers": [figure stems], "worn": bool}: the flying boat, with up
//   to two passengers seated in their figures' colours; "worn" makes it clothing for the figure
//   that steers it.
// Figures face +Z and stand on y = 0, about 190 units tall (a walk-grid cell is 50).
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "dk4build/build_context.h"
#include "dk4build/canvas.h"
#include "gltf/gltf_builder.h"

namespace {

using gltf::Asset;
using gltf::Channel;
using gltf::Node;
using gltf::Primitive;
using Vec3 = std::array<float, 3>;

// ---- the palette texture: a 4 x 4 picture of flat colours, one per part --------------------

const char* const kParts[] = {"skin", "shirt", "trousers", "shoes", "hair", "eyes", "wood", "metal", "glass", "cloth"};

int PartCell(const std::string& part) {
  for (int i = 0; i < int(std::size(kParts)); ++i)
    if (part == kParts[i]) return i;
  return 0;
}

std::vector<uint8_t> PalettePng(const Json& palette) {
  std::vector<uint8_t> rgba(4 * 4 * 4, 255);
  for (int i = 0; i < 16; ++i) {
    Colour c = i < int(std::size(kParts)) ? ParseColour(palette.value(kParts[i], std::string("#808080"))) : Colour{};
    rgba[size_t(i) * 4] = c.r, rgba[size_t(i) * 4 + 1] = c.g, rgba[size_t(i) * 4 + 2] = c.b;
  }
  return gltf::EncodePng(4, 4, rgba);
}

// A box painted one part's colour and weighted wholly to one joint.
void PartBox(Primitive& p, Vec3 lo, Vec3 hi, const std::string& part, uint8_t joint) {
  const size_t first = p.vertices.size();
  gltf::AddBox(p, lo, hi);
  const int cell = PartCell(part);
  for (size_t i = first; i < p.vertices.size(); ++i) {
    p.vertices[i].uv = {(cell % 4 + 0.5f) / 4, (cell / 4 + 0.5f) / 4};
    p.vertices[i].joints = {joint, 0, 0, 0};
    p.vertices[i].weights = {1, 0, 0, 0};
  }
}

// An upright prism facing +Z: its outline is the arc of an ellipse from angle a0 to a1 (radians,
// counter-clockwise from +X) closed by a straight edge, between z0 and z1; one part's colour.
void PartPrism(Primitive& p, Vec3 centre, float rx, float ry, float z0, float z1, float a0, float a1, int sides,
               const std::string& part) {
  const int cell = PartCell(part);
  const std::array<float, 2> uv{(cell % 4 + 0.5f) / 4, (cell / 4 + 0.5f) / 4};
  std::vector<std::array<float, 2>> rim;
  for (int i = 0; i <= sides; ++i) {
    const float a = a0 + (a1 - a0) * float(i) / float(sides);
    rim.push_back({centre[0] + rx * std::cos(a), centre[1] + ry * std::sin(a)});
  }
  if (a1 - a0 >= 2 * std::numbers::pi_v<float> - 1e-3f) rim.pop_back();  // a whole ellipse
  auto vertex = [&](float x, float y, float z, Vec3 n) {
    gltf::Vertex v;
    v.position = {x, y, z};
    v.normal = n;
    v.uv = uv;
    p.vertices.push_back(v);
    return uint32_t(p.vertices.size() - 1);
  };
  const uint32_t front = uint32_t(p.vertices.size());
  for (auto& r : rim) vertex(r[0], r[1], centre[2] + z1, {0, 0, 1});
  const uint32_t back = uint32_t(p.vertices.size());
  for (auto& r : rim) vertex(r[0], r[1], centre[2] + z0, {0, 0, -1});
  const uint32_t n = uint32_t(rim.size());
  for (uint32_t i = 1; i + 1 < n; ++i) {  // the outline is convex: a fan
    p.indices.insert(p.indices.end(), {front, front + i, front + i + 1});
    p.indices.insert(p.indices.end(), {back, back + i + 1, back + i});
  }
  for (uint32_t i = 0; i < n; ++i) {
    const auto& a = rim[i];
    const auto& b = rim[(i + 1) % n];
    const float nx = b[1] - a[1], ny = a[0] - b[0], len = std::hypot(nx, ny);
    const Vec3 normal{nx / len, ny / len, 0};
    const uint32_t q = vertex(a[0], a[1], centre[2] + z0, normal);
    vertex(b[0], b[1], centre[2] + z0, normal);
    vertex(b[0], b[1], centre[2] + z1, normal);
    vertex(a[0], a[1], centre[2] + z1, normal);
    p.indices.insert(p.indices.end(), {q, q + 1, q + 2, q, q + 2, q + 3});
  }
}

// ---- the humanoid ---------------------------------------------------------------------------

enum Bone : uint8_t {
  kRoot, kHips, kChest, kHead, kEyes, kShoulderL, kElbowL, kHandL, kShoulderR, kElbowR, kHandR,
  kHipL, kKneeL, kFootL, kHipR, kKneeR, kFootR, kBoneCount
};

struct Joint {
  const char* name;
  int parent;
  Vec3 at;  // where the joint stands in the rest pose
};

// The right hand is "Bone28", the bone held items follow.
const Joint kSkeleton[kBoneCount] = {
    {"Root", -1, {0, 0, 0}},         {"Hips", kRoot, {0, 95, 0}},      {"Chest", kHips, {0, 125, 0}},
    {"Head", kChest, {0, 158, 0}},   {"Eyes", kHead, {0, 176, 11}},    {"ShoulderL", kChest, {22, 150, 0}},
    {"ElbowL", kShoulderL, {22, 122, 0}}, {"HandL", kElbowL, {22, 96, 0}}, {"ShoulderR", kChest, {-22, 150, 0}},
    {"ElbowR", kShoulderR, {-22, 122, 0}}, {"Bone28", kElbowR, {-22, 96, 0}}, {"HipL", kHips, {9, 92, 0}},
    {"KneeL", kHipL, {9, 50, 0}},    {"FootL", kKneeL, {9, 8, 0}},     {"HipR", kHips, {-9, 92, 0}},
    {"KneeR", kHipR, {-9, 50, 0}},   {"FootR", kKneeR, {-9, 8, 0}},
};

std::vector<Node> Skeleton() {
  std::vector<Node> nodes(kBoneCount);
  for (int i = 0; i < kBoneCount; ++i) {
    nodes[size_t(i)].name = kSkeleton[i].name;
    nodes[size_t(i)].parent = kSkeleton[i].parent;
    Vec3 origin = kSkeleton[i].parent < 0 ? Vec3{0, 0, 0} : kSkeleton[kSkeleton[i].parent].at;
    for (int k = 0; k < 3; ++k) nodes[size_t(i)].translation[size_t(k)] = kSkeleton[i].at[size_t(k)] - origin[size_t(k)];
  }
  return nodes;
}

// Both sides of a limb from its left-hand measures.
void Limbs(Primitive& p, Vec3 lo, Vec3 hi, const std::string& part, uint8_t left, uint8_t right) {
  PartBox(p, lo, hi, part, left);
  PartBox(p, {-hi[0], lo[1], lo[2]}, {-lo[0], hi[1], hi[2]}, part, right);
}

// The head, the trunk and the arms, down to the hips.
void UpperBody(Primitive& p) {
  PartBox(p, {-12, 160, -11}, {12, 190, 12}, "skin", kHead);  // the head first: its vertices take the morphs
  PartBox(p, {-13, 186, -12}, {13, 195, 12}, "hair", kHead);
  PartBox(p, {-5, 151, -4}, {5, 161, 4}, "skin", kHead);
  PartBox(p, {-8, 172, 11.5f}, {-3, 177, 13}, "eyes", kEyes);
  PartBox(p, {3, 172, 11.5f}, {8, 177, 13}, "eyes", kEyes);
  PartBox(p, {-18, 100, -10}, {18, 152, 10}, "shirt", kChest);
  PartBox(p, {-16, 82, -9}, {16, 100, 9}, "trousers", kHips);
  Limbs(p, {17, 122, -5}, {27, 152, 5}, "shirt", kShoulderL, kShoulderR);
  Limbs(p, {18, 98, -4}, {26, 122, 4}, "skin", kElbowL, kElbowR);
  Limbs(p, {18, 86, -4}, {26, 98, 4}, "skin", kHandL, kHandR);
}

Primitive Body() {
  Primitive p;
  p.skinned = true;
  p.material = 0;
  UpperBody(p);
  Limbs(p, {3, 50, -7}, {15, 92, 7}, "trousers", kHipL, kHipR);
  Limbs(p, {4, 9, -6}, {14, 50, 6}, "trousers", kKneeL, kKneeR);
  Limbs(p, {3, 0, -6}, {15, 9, 14}, "shoes", kFootL, kFootR);
  return p;
}

// Morph frames 1 to 110 for the expressions: each run of ten (1-10, 11-20, ...) moves the face
// further through its step; even runs widen the head, odd ones stretch it upward.
constexpr int kMorphFrames = 111;
constexpr size_t kHeadVertices = 24;

void AddExpressions(Primitive& p, std::vector<std::string>& names) {
  for (int frame = 0; frame < kMorphFrames; ++frame) {
    gltf::MorphTarget t;
    const int run = (frame - 1) / 10, step = frame == 0 ? 0 : (frame - 1) % 10 + 1;
    for (size_t i = 0; i < p.vertices.size(); ++i) {
      Vec3 d{0, 0, 0};
      if (i < kHeadVertices && frame > 0) {
        const Vec3& v = p.vertices[i].position;
        if (run % 2 == 0)
          d[0] = (v[0] > 0 ? 1.0f : -1.0f) * 0.4f * step;
        else if (v[1] > 175)
          d[1] = 0.5f * step;
      }
      t.positionDeltas.push_back(d);
    }
    p.targets.push_back(t);
    names.push_back("frame" + std::to_string(frame));
  }
}

// ---- animations -----------------------------------------------------------------------------

std::array<float, 4> AxisQuat(char axis, float degrees) {
  const float h = degrees * std::numbers::pi_v<float> / 360.0f;
  std::array<float, 4> q{0, 0, 0, std::cos(h)};
  q[size_t(axis - 'x')] = std::sin(h);
  return q;
}

// A rotation of one bone about one axis through angles at evenly spaced times.
Channel Turn(int bone, char axis, float seconds, std::vector<float> degrees) {
  Channel c{bone, "rotation", "LINEAR", {}, {}};
  for (size_t i = 0; i < degrees.size(); ++i) {
    c.times.push_back(seconds * float(i) / float(degrees.size() - 1));
    for (float v : AxisQuat(axis, degrees[i])) c.values.push_back(v);
  }
  return c;
}

Channel Scale(int bone, float seconds, std::vector<Vec3> scales) {
  Channel c{bone, "scale", "LINEAR", {}, {}};
  for (size_t i = 0; i < scales.size(); ++i) {
    c.times.push_back(seconds * float(i) / float(scales.size() - 1));
    c.values.insert(c.values.end(), scales[i].begin(), scales[i].end());
  }
  return c;
}

Channel Shift(int bone, float seconds, std::vector<Vec3> offsets) {
  Channel c{bone, "translation", "LINEAR", {}, {}};
  const Node rest = Skeleton()[size_t(bone)];
  for (size_t i = 0; i < offsets.size(); ++i) {
    c.times.push_back(seconds * float(i) / float(offsets.size() - 1));
    for (int k = 0; k < 3; ++k) c.values.push_back(rest.translation[size_t(k)] + offsets[i][size_t(k)]);
  }
  return c;
}

// Legs and arms swinging: a walk or a run.
std::vector<Channel> Stride(float seconds, float legs, float arms) {
  return {Turn(kHipL, 'x', seconds, {0, -legs, 0, legs, 0}), Turn(kHipR, 'x', seconds, {0, legs, 0, -legs, 0}),
          Turn(kKneeL, 'x', seconds, {0, legs, 0, 0, 0}),    Turn(kKneeR, 'x', seconds, {0, 0, 0, legs, 0}),
          Turn(kShoulderL, 'x', seconds, {0, arms, 0, -arms, 0}), Turn(kShoulderR, 'x', seconds, {0, -arms, 0, arms, 0}),
          Shift(kHips, seconds, {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}, {0, 2, 0}, {0, 0, 0}})};
}

// Every animation the game asks a figure for, by name.
std::map<std::string, std::vector<Channel>> FigureAnimations() {
  std::map<std::string, std::vector<Channel>> a;
  a["idle1"] = {Turn(kChest, 'x', 2.0f, {0, 2, 0}), Turn(kHead, 'x', 2.0f, {0, -2, 0})};
  a["idle2"] = {Turn(kHead, 'y', 2.5f, {0, 35, 0, -35, 0})};
  a["idle3"] = {Turn(kShoulderR, 'x', 2.0f, {0, -150, -150, 0}), Turn(kElbowR, 'x', 2.0f, {0, -40, -40, 0})};
  a["idle4"] = {Shift(kHips, 2.0f, {{0, 0, 0}, {4, 0, 0}, {-4, 0, 0}, {0, 0, 0}}), Turn(kChest, 'z', 2.0f, {0, 4, -4, 0})};
  a["idlet1"] = {Turn(kShoulderL, 'x', 2.0f, {0, -25, 0}), Turn(kShoulderR, 'x', 2.0f, {0, -15, 0}),
                 Turn(kHead, 'y', 2.0f, {0, 8, 0})};
  a["idlet2"] = {Turn(kShoulderL, 'x', 2.0f, {0, -50, -20, 0}), Turn(kShoulderR, 'x', 2.0f, {0, -40, -50, 0})};
  a["blink1"] = {Scale(kEyes, 0.2f, {{1, 1, 1}, {1, 0.1f, 1}, {1, 1, 1}})};
  a["blink2"] = {Scale(kEyes, 0.4f, {{1, 1, 1}, {1, 0.1f, 1}, {1, 0.1f, 1}, {1, 1, 1}})};
  a["walk"] = Stride(1.0f, 25, 20);
  a["run"] = Stride(0.6f, 40, 35);
  a["rotate"] = {Turn(kHipL, 'x', 0.8f, {0, -10, 0, 0, 0}), Turn(kHipR, 'x', 0.8f, {0, 0, 0, -10, 0})};
  a["talk"] = {Turn(kHead, 'x', 0.5f, {0, 4, 0})};
  a["pickuplow1"] = {Turn(kChest, 'x', 1.0f, {0, 70}), Turn(kShoulderR, 'x', 1.0f, {0, -60}),
                     Turn(kKneeL, 'x', 1.0f, {0, 20}), Turn(kKneeR, 'x', 1.0f, {0, 20})};
  a["pickuplow2"] = {Turn(kChest, 'x', 0.8f, {70, 0}), Turn(kShoulderR, 'x', 0.8f, {-60, 0}),
                     Turn(kKneeL, 'x', 0.8f, {20, 0}), Turn(kKneeR, 'x', 0.8f, {20, 0})};
  a["pickupmed1"] = {Turn(kShoulderR, 'x', 0.8f, {0, -90})};
  a["pickupmed2"] = {Turn(kShoulderR, 'x', 0.6f, {-90, 0})};
  a["pickuphigh1"] = {Turn(kShoulderR, 'x', 0.8f, {0, -170})};
  a["pickuphigh2"] = {Turn(kShoulderR, 'x', 0.6f, {-170, 0})};
  // Both hands on the flying boat's wheel before him.
  a["fly"] = {Turn(kShoulderL, 'x', 1.0f, {-55, -50, -55}), Turn(kShoulderR, 'x', 1.0f, {-55, -60, -55})};
  a["fall"] = {Turn(kShoulderL, 'z', 0.8f, {150, 120, 150}), Turn(kShoulderR, 'z', 0.8f, {-150, -120, -150}),
               Turn(kHipL, 'x', 0.8f, {-20, 10, -20})};
  a["hurt"] = {Turn(kChest, 'z', 0.6f, {0, 10, -10, 0}), Turn(kHead, 'x', 0.6f, {0, 15, 0})};
  // Playing the guitar: the left hand on its neck, the right strumming across its body.
  a["strum"] = {Turn(kShoulderL, 'z', 0.5f, {55, 55}), Turn(kElbowL, 'z', 0.5f, {20, 20}),
                Turn(kShoulderR, 'z', 0.5f, {25, 50, 25}), Turn(kElbowR, 'x', 0.5f, {-40, -40, -40}),
                Turn(kHead, 'x', 0.5f, {8, 14, 8})};
  return a;
}

Asset AnimationFile(const std::string& name, std::vector<Channel> channels, std::vector<Node> nodes) {
  Asset a;
  a.sceneName = name;
  a.nodes = std::move(nodes);
  a.animations = {{name, std::move(channels)}};
  return a;
}

void Write(BuildContext& ctx, const std::string& file, const Asset& asset) {
  if (!gltf::WriteFile(ctx.Output(file).string(), gltf::WriteGlb(asset))) ctx.Error("cannot write " + file);
}

// A mesh skinned to the humanoid's skeleton, painted by the palette: the skeleton, the mesh's
// own node and skin, and the palette as its one texture and material.
Asset SkinnedAsset(const std::string& sceneName, const std::string& textureName, const Json& palette) {
  Asset a;
  a.sceneName = sceneName;
  a.nodes = Skeleton();
  Node mesh;
  mesh.name = sceneName + "Mesh";
  mesh.mesh = 0;
  mesh.skin = 0;
  a.nodes.push_back(mesh);
  gltf::Skin skin;
  for (int i = 0; i < kBoneCount; ++i) skin.joints.push_back(i);
  a.skins = {skin};
  a.images = {{textureName, PalettePng(palette)}};
  a.materials = {{"palette", 0, {1, 1, 1, 1}}};
  return a;
}

// A skinned figure: its texture is named after its stem, so that each figure keeps its own
// colours in the model cache.
Asset FigureAsset(const std::string& textureName, const Json& palette, bool expressions) {
  Asset a = SkinnedAsset("Figure", textureName, palette);
  Primitive body = Body();
  std::vector<std::string> names;
  if (expressions) AddExpressions(body, names);
  a.meshes = {{"figure", {body}, names}};
  return a;
}

// The shadow: a dark ellipse on the ground, its alpha in the texture.
Asset ShadowAsset(const std::string& textureName) {
  Asset a;
  a.sceneName = "Shadow";
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float d = std::hypot((x + 0.5f - 8) / 8, (y + 0.5f - 8) / 8);
      rgba.insert(rgba.end(), {0, 0, 0, uint8_t(d < 1 ? 140 * (1 - d * d) : 0)});
    }
  a.images = {{textureName, gltf::EncodePng(16, 16, rgba)}};
  a.materials = {{"shadow", 0, {1, 1, 1, 1}}};
  Primitive p;
  p.material = 0;
  const Vec3 corner[4] = {{-32, 0.5f, -24}, {-32, 0.5f, 24}, {32, 0.5f, 24}, {32, 0.5f, -24}};
  const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    gltf::Vertex v;
    v.position = corner[i];
    v.normal = {0, 1, 0};
    v.uv = {uv[i][0], uv[i][1]};
    p.vertices.push_back(v);
  }
  p.indices = {0, 1, 2, 0, 2, 3};
  a.meshes = {{"shadow", {p}, {}}};
  Node n;
  n.name = "shadow";
  n.mesh = 0;
  a.nodes = {n};
  return a;
}

std::string FileName(const std::string& path) {
  const size_t at = path.find_last_of('\\');
  return at == std::string::npos ? path : path.substr(at + 1);
}

void BuildFigure(BuildContext& ctx, const Json& entry) {
  const std::string stem = entry["figure"].get<std::string>();
  const Json palette = entry.value("palette", Json::object());
  const std::string base = FileName(stem);
  Write(ctx, stem + "model.gr2", FigureAsset(base + "palette.png", palette, true));
  Write(ctx, stem + "shadow.gr2", ShadowAsset(base + "shadow.png"));
  for (auto& [name, channels] : FigureAnimations()) Write(ctx, stem + name + ".gr2", AnimationFile(name, channels, Skeleton()));
}

// ---- doors, items and clothes ---------------------------------------------------------------

// Two rigid parts, the asset's meshes 0 and 1: the first on the root node, the second on a child
// node that turns about `hinge`, where its vertices have their origin.
void HingedNodes(Asset& a, const char* root, const char* part, Vec3 hinge) {
  a.nodes.resize(2);
  a.nodes[0].name = root;
  a.nodes[0].mesh = 0;
  a.nodes[1].name = part;
  a.nodes[1].parent = 0;
  a.nodes[1].translation = hinge;
  a.nodes[1].mesh = 1;
}

// A door: the frame on node "door", the panel on node "panel" hinged at the frame's left edge.
void BuildDoor(BuildContext& ctx, const Json& entry) {
  const std::string stem = entry["door"].get<std::string>();
  const Json size = entry.value("size", Json::array({60, 110, 6}));
  const float w = size[0].get<float>(), h = size[1].get<float>(), t = size[2].get<float>();
  Asset a;
  a.sceneName = "Door";
  a.images = {{FileName(stem) + "palette.png", PalettePng(entry.value("palette", Json::object()))}};
  a.materials = {{"palette", 0, {1, 1, 1, 1}}};
  Primitive frame, panel;
  frame.material = panel.material = 0;
  PartBox(frame, {-w / 2 - 8, 0, -t}, {-w / 2, h + 8, t}, "wood", 0);
  PartBox(frame, {w / 2, 0, -t}, {w / 2 + 8, h + 8, t}, "wood", 0);
  PartBox(frame, {-w / 2, h, -t}, {w / 2, h + 8, t}, "wood", 0);
  PartBox(panel, {0, 0, -t / 2}, {w, h, t / 2}, "cloth", 0);
  PartBox(panel, {w - 12, h / 2 - 3, t / 2}, {w - 6, h / 2 + 3, t / 2 + 4}, "metal", 0);
  a.meshes = {{"frame", {frame}, {}}, {"panel", {panel}, {}}};
  HingedNodes(a, "door", "panel", {-w / 2, 0, 0});
  Write(ctx, stem + "model.gr2", a);
  std::vector<Node> nodes = a.nodes;
  for (Node& n : nodes) n.mesh = -1;
  Write(ctx, stem + "open.gr2", AnimationFile("open", {Turn(1, 'y', 1.0f, {0, -60, -100})}, nodes));
  Write(ctx, stem + "close.gr2", AnimationFile("close", {Turn(1, 'y', 1.0f, {-100, -40, 0})}, nodes));
}

void BuildItem(BuildContext& ctx, const Json& entry) {
  const std::string file = entry["item"].get<std::string>();
  const std::string shape = entry.value("shape", std::string("box"));
  const float s = entry.value("scale", 1.0f);
  Asset a;
  a.sceneName = "Item";
  a.images = {{FileName(file) + ".palette.png", PalettePng(entry.value("palette", Json::object()))}};
  a.materials = {{"palette", 0, {1, 1, 1, 1}}};
  Primitive p;
  p.material = 0;
  auto box = [&](Vec3 lo, Vec3 hi, const char* part) {
    PartBox(p, {lo[0] * s, lo[1] * s, lo[2] * s}, {hi[0] * s, hi[1] * s, hi[2] * s}, part, 0);
  };
  if (shape == "brush") {
    box({-3, 2, -22}, {3, 8, 8}, "wood");
    box({-7, 0, 8}, {7, 6, 24}, "cloth");
  } else if (shape == "string") {  // a taut string along x, 400 long before scaling
    box({-200, -1.5f, -1.5f}, {200, 1.5f, 1.5f}, "metal");
  } else if (shape == "jar") {
    box({-9, 0, -9}, {9, 22, 9}, "glass");
    box({-10, 22, -10}, {10, 27, 10}, "metal");
  } else if (shape == "shell") {
    PartPrism(p, {0, 0, 0}, 16 * s, 14 * s, -3 * s, 3 * s, 0, std::numbers::pi_v<float>, 8, "cloth");
    box({-4, -2, -4}, {4, 2, 4}, "cloth");
  } else if (shape == "lens") {
    // The great lens: glass in a brass ring, upright and facing +Z, standing on its origin.
    const float pi2 = 2 * std::numbers::pi_v<float>;
    PartPrism(p, {0, 76 * s, 0}, 56 * s, 76 * s, -6 * s, 6 * s, 0, pi2, 32, "metal");
    PartPrism(p, {0, 76 * s, 0}, 50 * s, 69 * s, -7 * s, 7 * s, 0, pi2, 32, "glass");
    PartPrism(p, {0, 76 * s, 0}, 26 * s, 36 * s, -8 * s, 8 * s, 0, pi2, 24, "wood");
  } else {
    box({-10, 0, -10}, {10, 20, 10}, "wood");
  }
  if (entry.value("centred", false)) {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const auto& v : p.vertices)
      for (size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v.position[k]), hi[k] = std::max(hi[k], v.position[k]);
    for (auto& v : p.vertices)
      for (size_t k = 0; k < 3; ++k) v.position[k] -= (lo[k] + hi[k]) / 2;
  }
  a.meshes = {{"item", {p}, {}}};
  Node n;
  n.name = "item";
  n.mesh = 0;
  a.nodes = {n};
  Write(ctx, file, a);
}

void BuildClothing(BuildContext& ctx, const Json& entry) {
  const std::string file = entry["clothing"].get<std::string>();
  Asset a = SkinnedAsset("Clothing", FileName(file) + ".palette.png", entry.value("palette", Json::object()));
  Primitive p;
  p.skinned = true;
  p.material = 0;
  // A little larger than the body underneath, so that it shows over it.
  const std::string part = entry.value("part", std::string());
  if (part == "guitar") {  // its body before the belly, its neck out to the figure's left
    PartBox(p, {-17, 84, 12}, {15, 120, 20}, "wood", kChest);
    PartBox(p, {-7, 96, 20}, {3, 106, 21}, "cloth", kChest);
    PartBox(p, {15, 110, 14}, {72, 117, 19}, "wood", kChest);
    PartBox(p, {72, 107, 13}, {84, 120, 20}, "metal", kChest);
  } else if (part == "coat") {
    PartBox(p, {-20, 78, -12}, {20, 154, 12}, "cloth", kChest);
    Limbs(p, {16, 118, -6}, {28, 154, 6}, "cloth", kShoulderL, kShoulderR);
  } else {
    PartBox(p, {-17, 80, -10}, {17, 101, 10}, "cloth", kHips);
    Limbs(p, {2, 48, -8}, {16, 93, 8}, "cloth", kHipL, kHipR);
    Limbs(p, {3, 10, -7}, {15, 50, 7}, "cloth", kKneeL, kKneeR);
  }
  a.meshes = {{"clothing", {p}, {}}};
  Write(ctx, file, a);
}

// The flying boat: a hull, short wings, a wheel and a pusher propeller at the stern; each
// passenger sits, seen from the hips up, in its figure's colours, the first at the bow and the
// second at the stern. Worn, it lies on the figure's skeleton, wholly on its root, and the
// figure stands at its wheel with the hull round its legs; else it is a rigid thing of its own.
void BuildCraft(BuildContext& ctx, const Json& entry, const Json& section) {
  const std::string file = entry["craft"].get<std::string>();
  const bool worn = entry.value("worn", false);
  const Json palette = entry.value("palette", Json::object());
  Asset a;
  if (worn) {
    a = SkinnedAsset("Craft", FileName(file) + ".palette.png", palette);
  } else {
    a.sceneName = "Craft";
    a.images = {{FileName(file) + ".palette.png", PalettePng(palette)}};
    a.materials = {{"palette", 0, {1, 1, 1, 1}}};
    Node n;
    n.name = "craft";
    n.mesh = 0;
    a.nodes = {n};
  }
  Primitive hull;
  hull.skinned = worn;
  hull.material = 0;
  PartBox(hull, {-18, 0, -66}, {18, 8, 74}, "wood", kRoot);  // the keel, on the flyer's point
  PartBox(hull, {-30, 8, -72}, {30, 56, 62}, "wood", kRoot);
  PartBox(hull, {-20, 14, 62}, {20, 56, 80}, "wood", kRoot);
  PartBox(hull, {-10, 24, 80}, {10, 54, 88}, "wood", kRoot);
  PartBox(hull, {-31, 30, -73}, {31, 38, 63}, "glass", kRoot);  // a painted band along the sides
  Limbs(hull, {27, 54, -74}, {32, 60, 64}, "metal", kRoot, kRoot);  // the gunwales
  PartBox(hull, {-32, 54, -76}, {32, 60, -70}, "metal", kRoot);
  Limbs(hull, {30, 36, -26}, {95, 42, 14}, "cloth", kRoot, kRoot);
  PartBox(hull, {-3, 56, 28}, {3, 112, 34}, "metal", kRoot);  // the wheel's post, and the wheel
  PartBox(hull, {-13, 106, 30}, {13, 128, 33}, "wood", kRoot);
  PartBox(hull, {-5, 34, -82}, {5, 44, -72}, "metal", kRoot);  // the propeller's hub and blades
  PartBox(hull, {-3, 4, -84}, {3, 74, -82}, "metal", kRoot);
  PartBox(hull, {-35, 36, -84}, {35, 42, -82}, "metal", kRoot);
  a.meshes = {{"craft", {hull}, {}}};

  const float seats[] = {52, -48};
  int seat = 0;
  for (const auto& stem : entry.value("passengers", Json::array())) {
    if (seat == int(std::size(seats))) {
      ctx.Error(file + ": the craft seats two passengers");
      break;
    }
    const auto figure = std::find_if(section.begin(), section.end(),
                                     [&](const Json& e) { return e.value("figure", std::string()) == stem; });
    if (figure == section.end()) {
      ctx.Error(file + ": no figure " + stem.get<std::string>() + " to seat");
      continue;
    }
    Primitive p;
    p.skinned = worn;
    p.material = int(a.materials.size());
    UpperBody(p);
    for (auto& v : p.vertices) {
      v.position[1] -= 50;
      v.position[2] += seats[seat];
      v.joints = {kRoot, 0, 0, 0};
    }
    a.images.push_back({FileName(file) + "." + FileName(stem.get<std::string>()) + "palette.png",
                        PalettePng(figure->value("palette", Json::object()))});
    a.materials.push_back({stem.get<std::string>(), int(a.images.size()) - 1, {1, 1, 1, 1}});
    a.meshes[0].primitives.push_back(std::move(p));
    ++seat;
  }
  Write(ctx, file, a);
}

// The bell on node "bell" and its tentacles on "tentacles" below it; the origin is a little under
// the tentacles' tips, so that the bell rides above the point the game places.
void BuildJellyfish(BuildContext& ctx, const Json& entry) {
  const std::string stem = entry["jellyfish"].get<std::string>();
  Asset a;
  a.sceneName = "Jellyfish";
  int n = 0;
  for (const auto& skin : entry.value("skins", Json::array()))
    a.images.push_back({"jellyskin" + std::to_string(++n) + ".png", PalettePng(skin)});
  if (a.images.empty()) a.images.push_back({"jellyskin1.png", PalettePng(Json::object())});
  a.materials = {{"skin", 0, {1, 1, 1, 1}}};
  Primitive bell, tentacles;
  bell.material = tentacles.material = 0;
  PartBox(bell, {-16, 14, -14}, {24, 34, 14}, "glass", 0);
  PartBox(bell, {-10, 34, -9}, {18, 40, 9}, "glass", 0);
  PartBox(bell, {-18, 12, -16}, {26, 16, 16}, "cloth", 0);
  // Hung from the tentacles' node at the bell's rim, so that "attack" swings them from there.
  for (float x : {-16.0f, -6.0f, 4.0f, 14.0f}) PartBox(tentacles, {x, -24, -2}, {x + 3, 0, 2}, "cloth", 0);
  a.meshes = {{"bell", {bell}, {}}, {"tentacles", {tentacles}, {}}};
  HingedNodes(a, "bell", "tentacles", {4, 14, 0});
  Write(ctx, stem + "model.gr2", a);
  std::vector<Node> nodes = a.nodes;
  for (Node& node : nodes) node.mesh = -1;
  Write(ctx, stem + "idle1.gr2", AnimationFile("idle1", {Scale(0, 1.6f, {{1, 1, 1}, {1.1f, 0.9f, 1.1f}, {1, 1, 1}})}, nodes));
  Write(ctx, stem + "attack.gr2",
        AnimationFile("attack", {Scale(0, 0.6f, {{1, 1, 1}, {1.3f, 0.7f, 1.3f}, {1, 1, 1}}),
                                 Turn(1, 'z', 0.6f, {0, 40, -40, 0})}, nodes));
}

}  // namespace

void BuildModels(BuildContext& ctx, const Json& section) {
  for (const auto& entry : section) {
    if (entry.contains("figure"))
      BuildFigure(ctx, entry);
    else if (entry.contains("door"))
      BuildDoor(ctx, entry);
    else if (entry.contains("item"))
      BuildItem(ctx, entry);
    else if (entry.contains("clothing"))
      BuildClothing(ctx, entry);
    else if (entry.contains("jellyfish"))
      BuildJellyfish(ctx, entry);
    else if (entry.contains("craft"))
      BuildCraft(ctx, entry, section);
    else
      ctx.Error("a model entry needs a figure, door, item, clothing, jellyfish or craft");
  }
}
