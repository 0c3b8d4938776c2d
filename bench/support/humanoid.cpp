/*
 * Builds a skinned human figure, its shadow, its trousers and its animations as glTF assets, all
 * from one bone table. Skeleton turns kBones into nodes, Rigged adds a mesh node and a skin over
 * them, and AddTube lays tapered tubes along the bones' rest positions. Animation writes the same
 * nodes with rotation channels driven by sine waves, and no mesh. The bone index ties the assets
 * together: it is at once the row in kBones, the node, the skin joint and the channel target, so
 * the table and the enums have to change together.
 */
#include "support/humanoid.h"

#include <cmath>
#include <vector>

namespace humanoid {

const char* const kAnimations[12] = {"idle1",  "idle2",  "idle3",  "idle4", "idlet1", "idlet2",
                                     "blink1", "blink2", "walk",   "run",   "rotate", "talk"};

namespace {

using Vec3 = std::array<float, 3>;

struct BoneSpec {
  const char* name;
  int parent;
  Vec3 translation;
};

// A parent stands before its children, and a translation is relative to the parent. The enums
// below number these rows, so kHandL = 11 is the row named "Bone28"; inserting a row shifts all
// later indices.
constexpr BoneSpec kBones[] = {
    {"Root", -1, {0, 0, 0}},         {"Pelvis", 0, {0, 95, 0}},       {"Spine", 1, {0, 15, 0}},
    {"Chest", 2, {0, 20, 0}},        {"Neck", 3, {0, 22, 0}},         {"Head", 4, {0, 8, 0}},
    {"EyelidL", 5, {-3.5f, 10, 8}},  {"EyelidR", 5, {3.5f, 10, 8}},   {"ClavicleL", 3, {-4, 18, 0}},
    {"UpperArmL", 8, {-14, 0, 0}},   {"ForearmL", 9, {0, -30, 0}},    {"Bone28", 10, {0, -26, 0}},
    {"ClavicleR", 3, {4, 18, 0}},    {"UpperArmR", 12, {14, 0, 0}},   {"ForearmR", 13, {0, -30, 0}},
    {"HandR", 14, {0, -26, 0}},      {"ThighL", 1, {-10, -3, 0}},     {"CalfL", 16, {0, -44, 0}},
    {"FootL", 17, {0, -44, 0}},      {"ThighR", 1, {10, -3, 0}},      {"CalfR", 19, {0, -44, 0}},
    {"FootR", 20, {0, -44, 0}},
};
constexpr int kBoneCount = sizeof kBones / sizeof kBones[0];
enum : int { kPelvis = 1, kSpine, kChest, kNeck, kHead, kEyelidL, kEyelidR };
enum : int { kClavicleL = 8, kUpperArmL, kForearmL, kHandL, kClavicleR, kUpperArmR, kForearmR, kHandR };
enum : int { kThighL = 16, kCalfL, kFootL, kThighR, kCalfR, kFootR };

std::vector<gltf::Node> Skeleton() {
  std::vector<gltf::Node> nodes;
  for (const BoneSpec& b : kBones) {
    gltf::Node n;
    n.name = b.name;
    n.parent = b.parent;
    n.translation = b.translation;
    nodes.push_back(n);
  }
  return nodes;
}

// The rest pose has no rotations, so summing translations up to the root gives the position in the
// model: the head comes to 8 + 22 + 20 + 15 + 95 = 160 units up.
Vec3 RestPosition(int bone) {
  Vec3 p{0, 0, 0};
  for (int b = bone; b >= 0; b = kBones[b].parent)
    for (int i = 0; i < 3; ++i) p[size_t(i)] += kBones[b].translation[size_t(i)];
  return p;
}

Vec3 Add(Vec3 a, Vec3 b, float s = 1) { return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
// A zero vector would divide by zero, so the two ends of a tube must differ.
Vec3 Unit(Vec3 a) {
  const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return {a[0] / l, a[1] / l, a[2] / l};
}

// A limb: a tapered tube of 8 rings of 12 sides from the bone to `end` (a child bone, or -1 for a
// point `reach` away), blended into the parent at its start and into the child at its end.
struct Segment {
  int bone;
  int end;
  Vec3 reach;
  float r0, r1;
};

// kRings counts the bands between rings: the loop includes i = 8, giving 9 rings of 12, or 108
// vertices and 576 indices a tube. Vertices are appended after `base`, so several tubes can share
// one primitive.
void AddTube(gltf::Primitive& p, const Segment& s) {
  constexpr int kRings = 8, kSides = 12;
  const Vec3 a = RestPosition(s.bone), b = s.end >= 0 ? RestPosition(s.end) : Add(a, s.reach);
  const Vec3 axis = Unit(Add(b, a, -1));
  // The cross product with Y vanishes for an upright axis, such as the neck's, so Z is the
  // reference once the axis is within about 26 degrees of vertical.
  const Vec3 side = Unit(Cross(axis, std::fabs(axis[1]) > 0.9f ? Vec3{0, 0, 1} : Vec3{0, 1, 0}));
  const Vec3 up = Cross(axis, side);
  const int parent = kBones[s.bone].parent;
  const uint32_t base = uint32_t(p.vertices.size());
  for (int i = 0; i <= kRings; ++i) {
    const float t = float(i) / kRings, r = s.r0 + (s.r1 - s.r0) * t;
    const Vec3 centre = Add(a, Add(b, a, -1), t);
    gltf::Vertex v;
    v.joints = {uint8_t(s.bone), 0, 0, 0};
    v.weights = {1, 0, 0, 0};
    // The parent's share falls from 0.5 at t = 0 through 0.25 at 0.125 to 0 at 0.25. Where the
    // parent's own tube ends at this bone it finishes with the same half and half mix, so both
    // rings move alike when the joint bends. `parent > 0` leaves out the Root as well as -1.
    if (t < 0.25f && parent > 0) {
      const float w = 0.5f * (1 - t / 0.25f);
      v.joints[1] = uint8_t(parent);
      v.weights = {1 - w, w, 0, 0};
    } else if (t > 0.75f && s.end >= 0) {
      const float w = 0.5f * (t - 0.75f) / 0.25f;
      v.joints[1] = uint8_t(s.end);
      v.weights = {1 - w, w, 0, 0};
    }
    for (int j = 0; j < kSides; ++j) {
      const float angle = 6.2831853f * float(j) / kSides;
      const Vec3 out = Add(Vec3{side[0] * std::cos(angle), side[1] * std::cos(angle), side[2] * std::cos(angle)}, up,
                           std::sin(angle));
      v.position = Add(centre, out, r);
      v.normal = out;
      v.uv = {float(j) / kSides, t};
      p.vertices.push_back(v);
    }
  }
  for (int i = 0; i < kRings; ++i)
    for (int j = 0; j < kSides; ++j) {
      // The modulo joins side 11 back to side 0. The triangles run counter-clockwise seen from
      // outside, in agreement with the outward normals.
      const uint32_t q = base + uint32_t(i * kSides), n = uint32_t((j + 1) % kSides);
      const uint32_t v0 = q + uint32_t(j), v1 = q + n, v2 = q + kSides + uint32_t(j), v3 = q + kSides + n;
      p.indices.insert(p.indices.end(), {v0, v1, v2, v1, v3, v2});
    }
}

gltf::Asset Rigged(const std::string& sceneName) {
  gltf::Asset a;
  a.sceneName = sceneName;
  a.nodes = Skeleton();
  gltf::Node meshNode;
  meshNode.name = sceneName + "Mesh";
  meshNode.mesh = 0;
  meshNode.skin = 0;
  // Appended after the 22 bones, as node 22, so that node numbers still equal bone numbers. It
  // refers to mesh 0, which the caller has to fill in.
  a.nodes.push_back(meshNode);
  gltf::Skin skin;
  for (int b = 0; b < kBoneCount; ++b) skin.joints.push_back(b);
  a.skins = {skin};
  return a;
}

gltf::Primitive SkinnedPrimitive(int material) {
  gltf::Primitive p;
  p.skinned = true;
  p.material = material;
  return p;
}

std::vector<uint8_t> Rgba(int size, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < size * size; ++i) pixels.insert(pixels.end(), {r, g, b, alpha});
  return gltf::EncodePng(size, size, pixels);
}

// A rotation of `degrees` about a unit axis, as x, y, z, w.
std::array<float, 4> Turn(Vec3 axis, float degrees) {
  // Half the angle in radians, hence 360 and not 180: 90 degrees gives 0.785 and a w of 0.707.
  const float h = degrees * 3.14159265f / 360.0f;
  return {axis[0] * std::sin(h), axis[1] * std::sin(h), axis[2] * std::sin(h), std::cos(h)};
}

// How far (degrees) and about which axis a bone swings in an animation, and its phase in turns.
struct Swing {
  Vec3 axis;
  float degrees;
  float phase;
};

// The first match decides, so named bones are tested before the catch-all of each group. A name
// that is not a walk, run, idle or rotate gets the talk swings; Animation deals with blinks
// without calling this.
Swing SwingOf(const std::string& name, int bone) {
  const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  const bool left = (bone >= kClavicleL && bone <= kHandL) || (bone >= kThighL && bone <= kFootL);
  // Half a turn apart, left and right limbs swing against each other. Trunk bones get 0.5 too, but
  // the branches they reach do not use it.
  const float side = left ? 0.0f : 0.5f;
  const bool walking = name == "walk" || name == "run";
  const float stride = name == "run" ? 40.0f : 25.0f;
  if (walking) {
    if (bone == kThighL || bone == kThighR) return {x, stride, side};
    if (bone == kCalfL || bone == kCalfR) return {x, stride * 0.8f, side + 0.25f};
    // The extra half turn sets an arm against the leg of its own side. The swing is 40 * 0.6 = 24
    // degrees in a run and 15 in a walk.
    if (bone == kUpperArmL || bone == kUpperArmR) return {x, stride * 0.6f, side + 0.5f};
    if (bone == kForearmL || bone == kForearmR) return {x, stride * 0.3f, side + 0.5f};
    if (bone == kSpine || bone == kChest) return {y, 4, 0};
    return {z, 2, float(bone) * 0.1f};
  }
  // The prefix test takes in "idlet1" and "idlet2" as well.
  if (name.rfind("idle", 0) == 0 || name == "rotate") {
    if (bone == kHead || bone == kNeck) return {y, name == "idle1" ? 4.0f : 20.0f, 0};
    if (bone == kChest || bone == kSpine) return {x, 2, 0};
    if (bone == kUpperArmL || bone == kUpperArmR) return {z, 4, side};
    return {x, 1.5f, float(bone) * 0.07f};
  }
  // talk: the head nods, the arms gesture
  if (bone == kHead) return {x, 6, 0};
  if (bone >= kClavicleL && bone <= kHandR) return {x, 12, side};
  return {y, 2, float(bone) * 0.05f};
}

float Seconds(const std::string& name) {
  if (name == "walk" || name == "rotate") return 1.0f;
  if (name == "run") return 0.6f;
  if (name.rfind("blink", 0) == 0) return 0.3f;
  if (name == "talk") return 2.0f;
  return name == "idle1" ? 4.0f : 3.0f;
}

}  // namespace

gltf::Asset Figure(uint8_t r, uint8_t g, uint8_t b) {
  gltf::Asset a = Rigged("Figure");
  a.images = {{"figure_cloth.png", Rgba(64, r, g, b, 255)}, {"figure_skin.png", Rgba(64, 230, 180, 150, 255)}};
  a.materials = {{"cloth", 0, {1, 1, 1, 1}}, {"skin", 1, {1, 1, 1, 1}}};
  gltf::Primitive cloth = SkinnedPrimitive(0), skin = SkinnedPrimitive(1);
  const Segment body[] = {
      {kPelvis, kSpine, {}, 14, 13},       {kSpine, kChest, {}, 13, 14},         {kChest, kNeck, {}, 15, 7},
      {kClavicleL, kUpperArmL, {}, 5, 5},  {kUpperArmL, kForearmL, {}, 5, 4.5f}, {kForearmL, kHandL, {}, 4.5f, 3.5f},
      {kClavicleR, kUpperArmR, {}, 5, 5},  {kUpperArmR, kForearmR, {}, 5, 4.5f}, {kForearmR, kHandR, {}, 4.5f, 3.5f},
      {kThighL, kCalfL, {}, 8, 6},         {kCalfL, kFootL, {}, 6, 4.5f},        {kFootL, -1, {0, 0, 16}, 4, 3.5f},
      {kThighR, kCalfR, {}, 8, 6},         {kCalfR, kFootR, {}, 6, 4.5f},        {kFootR, -1, {0, 0, 16}, 4, 3.5f},
  };
  for (const Segment& s : body) AddTube(cloth, s);
  const Segment bare[] = {{kNeck, kHead, {}, 5, 5},
                          {kHead, -1, {0, 22, 0}, 9, 8},
                          {kHandL, -1, {0, -14, 0}, 3.5f, 2.5f},
                          {kHandR, -1, {0, -14, 0}, 3.5f, 2.5f},
                          {kEyelidL, -1, {0, 0, 1}, 1.5f, 1.5f},
                          {kEyelidR, -1, {0, 0, 1}, 1.5f, 1.5f}};
  for (const Segment& s : bare) AddTube(skin, s);
  a.meshes = {{"figure", {cloth, skin}, {}}};
  return a;
}

gltf::Asset Shadow() {
  gltf::Asset a = Rigged("Shadow");
  a.images = {{"shadow.png", Rgba(4, 0, 0, 0, 128)}};
  a.materials = {{"shadow", 0, {1, 1, 1, 1}}};
  gltf::Primitive p = SkinnedPrimitive(0);
  gltf::Vertex centre;
  centre.position = {0, 0.5f, 0};
  centre.normal = {0, 1, 0};
  p.vertices.push_back(centre);
  constexpr int kRim = 24;
  for (int i = 0; i < kRim; ++i) {
    gltf::Vertex v = centre;
    const float angle = 6.2831853f * float(i) / kRim;
    v.position = {30 * std::cos(angle), 0.5f, 30 * std::sin(angle)};
    p.vertices.push_back(v);
    // The rim starts at vertex 1, after the centre, and the modulo closes the disc: i = 23 yields
    // 0, 1, 24. This order makes the faces look up.
    p.indices.insert(p.indices.end(), {0, uint32_t(1 + (i + 1) % kRim), uint32_t(1 + i)});
  }
  a.meshes = {{"shadow", {p}, {}}};
  return a;
}

gltf::Asset Trousers() {
  gltf::Asset a = Rigged("Trousers");
  a.images = {{"trousers.png", Rgba(64, 90, 70, 50, 255)}};
  a.materials = {{"trousers", 0, {1, 1, 1, 1}}};
  gltf::Primitive p = SkinnedPrimitive(0);
  // The radii are one unit larger than Figure's for the same bones, 9 to 7 against 8 to 6 at the
  // thigh, so the trousers lie outside the leg.
  const Segment legs[] = {{kPelvis, kSpine, {}, 15, 14}, {kThighL, kCalfL, {}, 9, 7}, {kCalfL, kFootL, {}, 7, 5.5f},
                          {kThighR, kCalfR, {}, 9, 7},   {kCalfR, kFootR, {}, 7, 5.5f}};
  for (const Segment& s : legs) AddTube(p, s);
  a.meshes = {{"trousers", {p}, {}}};
  return a;
}

gltf::Asset Animation(const std::string& name) {
  gltf::Asset a;
  a.sceneName = "Figure";
  a.nodes = Skeleton();
  const float seconds = Seconds(name);
  // The added key gives both ends of the animation one: a walk of 1 second has 31 keys and 30
  // intervals.
  const int keys = int(seconds * 30) + 1;
  const bool blink = name.rfind("blink", 0) == 0;
  gltf::Animation anim{name, {}};
  for (int bone = 0; bone < kBoneCount; ++bone) {
    if (blink && bone != kEyelidL && bone != kEyelidR) continue;  // a blink moves the eyelids alone
    gltf::Channel c{bone, "rotation", "LINEAR", {}, {}};
    const Swing s = blink ? Swing{{1, 0, 0}, 70, 0} : SwingOf(name, bone);
    for (int k = 0; k < keys; ++k) {
      const float t = seconds * float(k) / float(keys - 1), u = t / seconds;
      // A blink is half a sine wave, from 0 to 70 degrees and back. The others run a whole wave,
      // so the last key repeats the first pose whatever the phase, and a loop closes without a
      // jump.
      const float degrees = blink ? s.degrees * std::sin(3.14159265f * u)
                                  : s.degrees * std::sin(6.2831853f * (u + s.phase));
      c.times.push_back(t);
      const auto q = Turn(s.axis, degrees);
      c.values.insert(c.values.end(), q.begin(), q.end());
    }
    anim.channels.push_back(c);
  }
  if (name == "walk" || name == "run") {
    gltf::Channel bob{kPelvis, "translation", "LINEAR", {}, {}};
    for (int k = 0; k < keys; ++k) {
      const float t = seconds * float(k) / float(keys - 1);
      bob.times.push_back(t);
      // Two waves a cycle, one for each step, move the pelvis between 93 and 97. The 95 repeats
      // its translation in kBones, because an animated translation replaces the node's own.
      bob.values.insert(bob.values.end(), {0, 95 + 2 * std::sin(12.566371f * t / seconds), 0});
    }
    anim.channels.push_back(bob);
  }
  a.animations = {anim};
  return a;
}

}  // namespace humanoid
