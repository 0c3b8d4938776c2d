// Skinning: mesh bindings, deformers, clothing bound onto another skeleton, morph vertex sets.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/granny/granny_deform_testing.h"
#include "model_files.h"
#include "support/skin_vertices.h"

namespace {

// A model instance posed by one animation at one moment.
struct PosedModel {
  // The model and skeleton are borrowed from a loaded file, which therefore has to outlive this
  // object; the instance and the two poses are owned and freed here.
  const granny_model* model;
  const granny_skeleton* skeleton;
  granny_model_instance* instance;
  granny_local_pose* local;
  granny_world_pose* world;
  // A null `anim` leaves the instance with nothing playing, which the tests use for the rest pose.
  // `offset` is a 4x4 matrix placing the whole model, and null means no placement.
  PosedModel(const granny_model* m, const granny_animation* anim, float at, const float* offset = nullptr)
      : model(m), skeleton(m->Skeleton), instance(GrannyInstantiateModel(m)),
        local(GrannyNewLocalPose(m->Skeleton->BoneCount)), world(GrannyNewWorldPose(m->Skeleton->BoneCount)) {
    // The order matters: the animation has to be playing and the clock set before sampling fills
    // the local pose, and the world pose is built from that local pose.
    if (anim) GrannyPlayControlledAnimation(0.0f, anim, instance);
    GrannySetModelClock(instance, at);
    GrannySampleModelAnimations(instance, 0, skeleton->BoneCount, local);
    GrannyBuildWorldPose(skeleton, 0, skeleton->BoneCount, local, offset, world);
  }
  ~PosedModel() {
    GrannyFreeWorldPose(world);
    GrannyFreeLocalPose(local);
    GrannyFreeModelInstance(instance);
  }
};

// Skins a mesh on its own skeleton and returns one output vertex for each mesh vertex. `source`
// replaces the mesh's vertices, for example with a morph set, and must have the same layout and
// count, because the deformer and the loop length are both taken from the mesh.
std::vector<granny_pnt332_vertex> Deform(const granny_mesh* mesh, const granny_skeleton* skeleton,
                                         const granny_world_pose* world, const void* source = nullptr) {
  // The same skeleton on both sides, so the table leads from the mesh's bone numbers to the bones
  // it was made for and the pose's composite matrices fit as they are.
  granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, skeleton, skeleton);
  granny_mesh_deformer* deformer =
      GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh), GrannyPNT332VertexType, GrannyDeformPositionNormal);
  EXPECT_NE(deformer, nullptr);
  std::vector<granny_pnt332_vertex> out(size_t(GrannyGetMeshVertexCount(mesh)));
  // Each vertex's bone number goes through the binding's table first and then picks a matrix from
  // the composite array.
  GrannyDeformVertices(deformer, GrannyGetMeshBindingToBoneIndices(binding),
                       &GrannyGetWorldPoseComposite4x4Array(world)[0][0][0], GrannyGetMeshVertexCount(mesh),
                       source ? source : GrannyGetMeshVertices(mesh), out.data());
  GrannyFreeMeshDeformer(deformer);
  GrannyFreeMeshBinding(binding);
  return out;
}

TEST(GrannySkin, PosedBoneMovesItsVerticesWhereTheMatricesSay) {
  ModelFiles files;
  LoadedFile figure(files.Write("figure.gr2", gltf::SkinnedFigure()));
  LoadedFile anim(files.Write("turn.gr2", gltf::FigureAnimation("turn")));
  ASSERT_TRUE(figure.info && anim.info);
  const granny_mesh* mesh = figure.info->Meshes[0];
  // Matrices here multiply row vectors, so the translation sits in the last row: this one moves
  // the model 50 along Z.
  float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 50, 1};
  PosedModel posed(figure.info->Models[0], anim.info->Animations[0], 1.0f, offset);  // Bone28 a quarter turn
  std::vector<granny_pnt332_vertex> out = Deform(mesh, posed.skeleton, posed.world);

  // The hand quad's corner (9, 9, 0), 1 left and 1 below the hand at (10, 10, 0), turns about it.
  EXPECT_NEAR(out[8].Position[0], 11.0f, 1e-4f);
  // Relative to the hand the corner is (-1, -1). A quarter turn about Z takes (x, y) to (-y, x),
  // giving (1, -1), and adding the hand's (10, 10) gives (11, 9).
  EXPECT_NEAR(out[8].Position[1], 9.0f, 1e-4f);
  EXPECT_NEAR(out[8].Position[2], 50.0f, 1e-4f);
  EXPECT_NEAR(out[8].Normal[2], 1.0f, 1e-4f);  // a turn about Z keeps the normal
  // Rest bones only move by the offset.
  EXPECT_NEAR(out[0].Position[0], -1.0f, 1e-4f);
  EXPECT_NEAR(out[0].Position[2], 50.0f, 1e-4f);

  // The shared quad: its weights blend the two bones' matrices.
  auto* src = static_cast<const granny_pwnt3432_vertex*>(GrannyGetMeshVertices(mesh));
  // Quads have four vertices each, so 8 starts the hand quad and 12 the shared one.
  const granny_pwnt3432_vertex& v = src[12];
  const int* toBone = nullptr;
  // Deform has already freed its own binding, so the table is fetched again for the calculation by
  // hand.
  granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, posed.skeleton, posed.skeleton);
  toBone = GrannyGetMeshBindingToBoneIndices(binding);
  const granny_matrix_4x4* comp = GrannyGetWorldPoseComposite4x4Array(posed.world);
  float expected[3] = {0, 0, 0};
  // Each matrix moves the vertex as a whole, translation row included, and the results are then
  // added by weight. A slot of weight 0 adds nothing, whichever bone it names.
  for (int k = 0; k < 4; ++k) {
    const float(*m)[4] = comp[toBone[v.BoneIndices[k]]];
    float w = v.BoneWeights[k] / 255.0f;
    for (int j = 0; j < 3; ++j)
      expected[j] += w * (v.Position[0] * m[0][j] + v.Position[1] * m[1][j] + v.Position[2] * m[2][j] + m[3][j]);
  }
  GrannyFreeMeshBinding(binding);
  // Compared before the rounder numbers below, because this sum uses the stored byte weights and
  // can be held to a tight tolerance.
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(out[12].Position[j], expected[j], 1e-4f) << j;
  // Half of (4, 9) and half of it turned about the hand, (11, 4).
  EXPECT_NEAR(out[12].Position[0], 7.5f, 0.05f);
  // The tolerance is wide because 255 is odd and bytes can't hold two equal halves: a split of 128
  // to 127 moves x by about 0.014, as the two positions lie 7 apart.
  EXPECT_NEAR(out[12].Position[1], 6.5f, 0.05f);
}

TEST(GrannySkin, ConvertedModelAndAnimationMoveAlike) {
  // A quarter turn about Y (the file's right becomes -Z, its back +X), applied to both files: the
  // posed vertex is the unconverted one turned the same way.
  ModelFiles files;
  LoadedFile figure(files.Write("figure.gr2", gltf::SkinnedFigure()));
  gltf::Asset wave = gltf::FigureAnimation("wave");
  // The sine and cosine of 45 degrees, so the quaternion (0, 0, s, s) is a quarter turn about Z.
  float s = 0.70710678f;
  wave.animations[0].channels[0].interpolation = "CUBICSPLINE";
  // Two keys of three quaternions each, in the order in-tangent, value, out-tangent. The first
  // key's out-tangent has a Z part of 0.5, so the curve between the keys depends on it and the
  // tangents have to be converted along with the values.
  wave.animations[0].channels[0].values = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, s, s, 0, 0, 0, 0};
  LoadedFile anim(files.Write("wave.gr2", wave));
  float right[3] = {0, 0, -1}, up[3] = {0, 1, 0}, back[3] = {1, 0, 0};
  // Model and animation get the same conversion; with only one of them turned, the tracks and the
  // bones they drive would use different axes.
  for (granny_file_info* info : {figure.info, anim.info}) {
    float affine[3], linear[9], inverse[9];
    ASSERT_TRUE(GrannyComputeBasisConversion(info, 1.0f, info->ArtToolInfo->Origin, right, up, back, affine, linear,
                                             inverse));
    // Changes the loaded file in place, which is why the comparison below loads fresh, unconverted
    // copies.
    GrannyTransformFile(info, affine, linear, inverse, 0);
  }
  for (float at : {0.4f, 1.0f}) {
    // A second folder, so the same file names can be written again without touching the files
    // already loaded.
    ModelFiles plainFiles;
    LoadedFile plainFigure(plainFiles.Write("figure.gr2", gltf::SkinnedFigure()));
    LoadedFile plainAnim(plainFiles.Write("wave.gr2", wave));
    PosedModel plain(plainFigure.info->Models[0], plainAnim.info->Animations[0], at);
    PosedModel turned(figure.info->Models[0], anim.info->Animations[0], at);
    std::vector<granny_pnt332_vertex> a = Deform(plainFigure.info->Meshes[0], plain.skeleton, plain.world);
    std::vector<granny_pnt332_vertex> b = Deform(figure.info->Meshes[0], turned.skeleton, turned.world);
    for (size_t i = 0; i < a.size(); ++i) {
      // An unconverted point (x, y, z) belongs at (z, y, -x): the rest corner (9, 9, 0), for
      // instance, would become (0, 9, -9).
      EXPECT_NEAR(b[i].Position[0], a[i].Position[2], 1e-4f) << at << " " << i;
      EXPECT_NEAR(b[i].Position[1], a[i].Position[1], 1e-4f) << at << " " << i;
      EXPECT_NEAR(b[i].Position[2], -a[i].Position[0], 1e-4f) << at << " " << i;
    }
  }
}

TEST(GrannySkin, MorphVertexSetsDeformLikeTheBase) {
  ModelFiles files;
  LoadedFile figure(files.Write("figure.gr2", gltf::SkinnedFigure()));
  const granny_mesh* mesh = figure.info->Meshes[0];
  // No animation and no offset, so a difference between the two results can come only from the
  // vertices passed in.
  PosedModel posed(figure.info->Models[0], nullptr, 0.0f);
  std::vector<granny_pnt332_vertex> base = Deform(mesh, posed.skeleton, posed.world);
  // A morph set holds whole vertices in the mesh's own layout, not differences from the base, so
  // it can stand in directly as the source.
  std::vector<granny_pnt332_vertex> smile =
      Deform(mesh, posed.skeleton, posed.world, GrannyGetMeshMorphVertices(mesh, 0));
  // Vertex 16 belongs to the part the morph raises by 1; vertex 0 lies outside it and must come
  // out as in the base.
  EXPECT_NEAR(smile[16].Position[1], base[16].Position[1] + 1.0f, 1e-5f);
  EXPECT_NEAR(smile[0].Position[1], base[0].Position[1], 1e-5f);
}

// A combination that isn't supported is reported by a null deformer, so callers have to check
// before deforming.
TEST(GrannySkin, DeformersExistOnlyForSkinnedLayoutsIntoPnt332) {
  struct Case {
    const granny_data_type_definition* in;
    const granny_data_type_definition* out;
    int type;
    bool exists;
  } cases[] = {
      {GrannyPWNT3432VertexType, GrannyPNT332VertexType, GrannyDeformPositionNormal, true},
      {GrannyPWNT3432VertexType, GrannyPNT332VertexType, GrannyDeformPosition, true},
      {GrannyPNT332VertexType, GrannyPNT332VertexType, GrannyDeformPositionNormal, false},
      {GrannyPWNT3432VertexType, GrannyPWNT3432VertexType, GrannyDeformPositionNormal, false},
      {GrannyPWNT3432VertexType, GrannyPNT332VertexType, 7, false},
      {nullptr, GrannyPNT332VertexType, GrannyDeformPositionNormal, false},
  };
  for (const Case& c : cases) {
    granny_mesh_deformer* d = GrannyNewMeshDeformer(c.in, c.out, c.type);
    EXPECT_EQ(d != nullptr, c.exists);
    // Runs for the refused cases too, so freeing a null deformer has to be accepted.
    GrannyFreeMeshDeformer(d);
  }
  // Positions only: the normal is copied as it is.
  granny_mesh_deformer* d = GrannyNewMeshDeformer(GrannyPWNT3432VertexType, GrannyPNT332VertexType, GrannyDeformPosition);
  // All 255 parts of the weight are on bone 0, so the result is exactly one matrix applied to the
  // position.
  granny_pwnt3432_vertex in = {{1, 2, 3}, {255, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0}, {0.25f, 0.75f}};
  float turn[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 0, 0, 1};  // about Y, then 5 along X
  granny_pnt332_vertex out;
  // Without a table the vertex's bone number picks the matrix directly: bone 0 uses `turn`.
  GrannyDeformVertices(d, nullptr, turn, 1, &in, &out);
  // The point (1, 2, 3) gets x from its z plus the shift, 3 + 5 = 8, and z from its negated x, -1.
  EXPECT_FLOAT_EQ(out.Position[0], 1 * 0 + 3 * 1 + 5);
  EXPECT_FLOAT_EQ(out.Position[2], -1.0f);
  EXPECT_FLOAT_EQ(out.Normal[1], 1.0f);
  EXPECT_FLOAT_EQ(out.UV[1], 0.75f);
  GrannyFreeMeshDeformer(d);
}

// Clothing made for a skeleton of the same names but another rest pose, worn on the figure.
gltf::Asset Clothing() {
  gltf::Asset a;
  a.sceneName = "Coat";
  a.nodes.resize(4);
  a.nodes[0].name = "Root";
  a.nodes[1].name = "Spine";
  a.nodes[1].parent = 0;
  // The figure's Spine rests at y 10. This difference of 2 is what the binding has to make up for.
  a.nodes[1].translation = {0, 12, 0};
  a.nodes[2].name = "Sleeve";  // the figure has no such bone: it follows Spine
  a.nodes[2].parent = 1;
  // Relative to Spine, so the sleeve bone rests at (3, 12, 0) in the model.
  a.nodes[2].translation = {3, 0, 0};
  a.nodes[3].name = "CoatMesh";
  a.nodes[3].mesh = 0;
  a.nodes[3].skin = 0;
  // Vertices name joints by their place in this list, so joint 1 is Spine and joint 2 is Sleeve.
  // Node 3 only carries the mesh and is no joint.
  a.skins = {{{0, 1, 2}}};
  gltf::Primitive p;
  p.skinned = true;
  // Two squares of side 2, each centred on its own bone: vertices 0 to 3 follow Spine at (0, 12),
  // vertices 4 to 7 follow Sleeve at (3, 12).
  for (int q = 0; q < 2; ++q) {
    float cx = q ? 3.0f : 0.0f;
    uint8_t joint = q ? 2 : 1;
    // Taken before the corners are added, so the indices below count from this quad's first
    // vertex.
    uint32_t base = uint32_t(p.vertices.size());
    for (auto c : {std::array<float, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
      gltf::Vertex v;
      v.position = {cx + c[0], 12 + c[1], 0};
      v.joints = {joint, 0, 0, 0};
      p.vertices.push_back(v);
    }
    p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  a.meshes = {{"coat", {p}, {}}};
  return a;
}

TEST(GrannySkin, ClothingFollowsTheWearersBones) {
  ModelFiles files;
  LoadedFile figure(files.Write("figure.gr2", gltf::SkinnedFigure()));
  LoadedFile coat(files.Write("coat.gr2", Clothing()));
  ASSERT_TRUE(figure.info && coat.info);
  const granny_mesh* mesh = coat.info->Meshes[0];
  const granny_skeleton* coatSkeleton = coat.info->Models[0]->Skeleton;
  // Moves the wearer 100 along X, so the clothing is seen to follow the placed pose and not just
  // the rest position.
  float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
  PosedModel wearer(figure.info->Models[0], nullptr, 0.0f, offset);

  // The mesh's bones are named in the coat's skeleton and looked up by name in the wearer's.
  granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, coatSkeleton, wearer.skeleton);
  // The skin lists three joints, but no vertex uses Root, so the mesh is bound to two bones: Spine
  // first, then Sleeve.
  ASSERT_EQ(GrannyGetMeshBindingBoneCount(binding), 2);
  const int* toBone = GrannyGetMeshBindingToBoneIndices(binding);
  int spine;
  ASSERT_TRUE(GrannyFindBoneByName(wearer.skeleton, "Spine", &spine));
  EXPECT_EQ(toBone[0], spine);
  EXPECT_EQ(toBone[1], spine);  // "Sleeve" falls back to its parent

  int k = GrannyGetMeshBindingBoneCount(binding);
  std::vector<float> matrices(size_t(GrannyGetMeshBinding4x4ArraySize(binding, k)) / sizeof(float));
  // The size call answers in bytes; divided by the float size it must come to 16 floats for each
  // bone.
  ASSERT_EQ(matrices.size(), size_t(k) * 16);
  // The wearer's composite matrices would not do here: they undo the wearer's own rest pose, which
  // would leave the coat's corner at y 11. These matrices undo the coat's rest pose instead and
  // then apply the wearer's bone.
  GrannyBuildMeshBinding4x4Array(binding, wearer.world, 0, k, matrices.data());
  granny_mesh_deformer* d =
      GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh), GrannyPNT332VertexType, GrannyDeformPositionNormal);
  std::vector<granny_pnt332_vertex> out(8);
  // The table is null because the matrices already stand in the order of the mesh's bone numbers.
  // Passing `toBone` as well would look the bones up twice.
  GrannyDeformVertices(d, nullptr, matrices.data(), 8, GrannyGetMeshVertices(mesh), out.data());
  // Made around the coat's Spine at y 12, worn around the figure's Spine at y 10, moved by the offset.
  EXPECT_NEAR(out[0].Position[0], 99.0f, 1e-4f);
  // Corner (-1, 11) is (-1, -1) from the coat's Spine. From the wearer's Spine at (0, 10) that is
  // (-1, 9), and the offset makes it (99, 9).
  EXPECT_NEAR(out[0].Position[1], 9.0f, 1e-4f);
  // The sleeve quad keeps its place relative to the Spine it now follows.
  EXPECT_NEAR(out[4].Position[0], 102.0f, 1e-4f);
  // Corner (2, 11) is (2, -1) from the coat's Spine and comes to (102, 9) in the same way.
  EXPECT_NEAR(out[4].Position[1], 9.0f, 1e-4f);
  GrannyFreeMeshDeformer(d);
  GrannyFreeMeshBinding(binding);
}

// Random vertices of one to four bones, in the game's layout and with the weights as floats, the
// bones without weight pointing past the table (they must never be looked up), through a table of
// 32 bones into 40 matrices.
struct RandomSkin {
  // `bytes` and `floats` hold the same vertices, index for index, and differ only in how the
  // weights are stored.
  std::vector<granny_pwnt3432_vertex> bytes;
  std::vector<FloatWeightVertex> floats;
  std::vector<float> matrices;
  std::vector<int> table;
  // The generator is seeded with a fixed number, so a failing vertex can be produced again by
  // running the test once more.
  explicit RandomSkin(int n, unsigned seed = 99) : bytes(size_t(n)), floats(size_t(n)), matrices(40 * 16), table(32) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-60, 60);
    for (int i = 0; i < n; ++i) {
      granny_pwnt3432_vertex& v = bytes[size_t(i)];
      for (int j = 0; j < 3; ++j) v.Position[j] = value(random), v.Normal[j] = value(random) / 60;
      v.UV[0] = value(random), v.UV[1] = value(random);
      // What is left of the 255 parts. Each weight is drawn from 0 up to this, so the sum can't
      // pass 255; with draws of 100 and 55, for example, a used last slot gets the remaining 100.
      int left = 255;
      for (int k = 0; k < 4; ++k) {
        const bool used = k == 0 || random() % 3 != 0;
        // The + 1 keeps the divisor above zero when nothing is left, and the draw is then 0.
        v.BoneWeights[k] = uint8_t(used ? (k == 3 ? left : int(random() % unsigned(left + 1))) : 0);
        left -= v.BoneWeights[k];
        // Decided by the weight and not by `used`, because a used slot can draw 0 as well. Such a
        // slot gets 200 to 255, past both the 32 table entries and the 40 matrices.
        v.BoneIndices[k] = uint8_t(v.BoneWeights[k] ? random() % 32 : 200 + random() % 56);
      }
      FloatWeightVertex& f = floats[size_t(i)];
      std::memcpy(f.Position, v.Position, sizeof f.Position);
      for (int k = 0; k < 4; ++k) f.BoneWeights[k] = v.BoneWeights[k] * (1.0f / 255.0f);
      std::memcpy(f.BoneIndices, v.BoneIndices, 4);
      std::memcpy(f.Normal, v.Normal, sizeof f.Normal);
      std::memcpy(f.UV, v.UV, sizeof f.UV);
    }
    // Every entry is random, between -2 and 2, so these are no real bone poses; the tests compare
    // two calculations and need only the same input for both.
    for (float& m : matrices) m = value(random) / 30;
    // Entry 0 leads to matrix 39 and entry 31 to matrix 8. No entry leads to its own number, so a
    // skipped lookup would pick a different matrix.
    for (int b = 0; b < 32; ++b) table[size_t(b)] = 39 - b;
  }
};

TEST(GrannySkin, FourByteWeightsDeformAsTheGeneralLoopWithinRounding) {
  const int n = 500;
  RandomSkin skin(n);
  const std::vector<granny_pwnt3432_vertex>& bytes = skin.bytes;
  const std::vector<FloatWeightVertex>& floats = skin.floats;
  const std::vector<float>& matrices = skin.matrices;
  const std::vector<int>& table = skin.table;

  // Covers both deform types, each with and without the table; a null table makes bone numbers 0
  // to 31 pick the matrices directly.
  for (int type : {GrannyDeformPositionNormal, GrannyDeformPosition})
    for (const int* indices : {static_cast<const int*>(table.data()), static_cast<const int*>(nullptr)}) {
      SCOPED_TRACE(std::string(type == GrannyDeformPosition ? "positions" : "normals too") +
                   (indices ? ", through the table" : ", without a table"));
      granny_mesh_deformer* fast = GrannyNewMeshDeformer(GrannyPWNT3432VertexType, GrannyPNT332VertexType, type);
      // The same vertices with float weights serve as the reference for the byte-weight deformer.
      granny_mesh_deformer* general = GrannyNewMeshDeformer(kFloatWeightVertexType, GrannyPNT332VertexType, type);
      ASSERT_TRUE(fast && general);
      std::vector<granny_pnt332_vertex> a(n), b(n);
      GrannyDeformVertices(fast, indices, matrices.data(), n, bytes.data(), a.data());
      GrannyDeformVertices(general, indices, matrices.data(), n, floats.data(), b.data());
      for (int i = 0; i < n; ++i) {
        const granny_pnt332_vertex &x = a[size_t(i)], &y = b[size_t(i)];
        for (int j = 0; j < 3; ++j) {
          // The tolerance grows with the value because float rounding does: a coordinate of 200
          // may differ by about 0.02, one near 0 by 0.0001.
          ASSERT_NEAR(x.Position[j], y.Position[j], 1e-4f * (1 + std::fabs(y.Position[j]))) << i;
          ASSERT_NEAR(x.Normal[j], y.Normal[j], 1e-4f * (1 + std::fabs(y.Normal[j]))) << i;
        }
        // Texture coordinates are copied and not calculated, so they must match to the bit.
        ASSERT_EQ(std::memcmp(x.UV, y.UV, sizeof x.UV), 0) << i;
      }
      GrannyFreeMeshDeformer(fast);
      GrannyFreeMeshDeformer(general);
    }
}

TEST(GrannySkin, RigidMeshFollowsItsNodeThroughTheComposite) {
  ModelFiles files;
  LoadedFile model(files.Write("prop.gr2", gltf::RigidProp()));
  LoadedFile anim(files.Write("open.gr2", gltf::PropAnimation("open")));
  ASSERT_TRUE(model.info && anim.info);
  PosedModel posed(model.info->Models[0], anim.info->Animations[0], 1.0f);
  const granny_mesh* lid = model.info->Meshes[1];
  granny_mesh_binding* binding = GrannyNewMeshBinding(lid, posed.skeleton, posed.skeleton);
  const int* toBone = GrannyGetMeshBindingToBoneIndices(binding);
  // The lid hangs on one bone only, number 1, whose composite matrix is used below.
  EXPECT_EQ(toBone[0], 1);
  const granny_matrix_4x4* comp = GrannyGetWorldPoseComposite4x4Array(posed.world);
  // A corner of the lid at (20, 22, 10) in the model, (20, 2, 10) from the hinge at y 20:
  // a quarter turn about X takes (y, z) = (2, 10) to (-10, 2).
  float p[3] = {20, 22, 10}, q[3];
  // A rigid vertex has no weights, so one matrix moves it whole. The point is given in model space
  // because the composite first takes it back to the bone's rest frame.
  for (int j = 0; j < 3; ++j) q[j] = p[0] * comp[1][0][j] + p[1] * comp[1][1][j] + p[2] * comp[1][2][j] + comp[1][3][j];
  EXPECT_NEAR(q[0], 20.0f, 1e-4f);
  // The hinge's height of 20 is added back to the turned y of -10.
  EXPECT_NEAR(q[1], 10.0f, 1e-4f);
  EXPECT_NEAR(q[2], 2.0f, 1e-4f);
  GrannyFreeMeshBinding(binding);
}

// A large call is split across the worker threads; every vertex comes out bit for bit as on one
// thread, for both loops, whatever the remainder of the split.
TEST(GrannySkin, LargeCallsSplitAcrossThreadsGiveTheOneThreadResults) {
  // 8192 divides evenly among any power-of-two number of parts and 8193 leaves one vertex over;
  // the larger odd counts give other remainders.
  for (int n : {8192, 8193, 20003, 50001}) {
    // Seeded with the count, so each size has its own data.
    RandomSkin skin(n, unsigned(n));
    for (bool general : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (general ? " vertices, general loop" : " vertices, byte weights"));
      granny_mesh_deformer* d = GrannyNewMeshDeformer(general ? kFloatWeightVertexType : GrannyPWNT3432VertexType,
                                                      GrannyPNT332VertexType, GrannyDeformPositionNormal);
      ASSERT_NE(d, nullptr);
      const void* src = general ? static_cast<const void*>(skin.floats.data()) : skin.bytes.data();
      // Filled with different bytes, so a vertex left unwritten shows.
      std::vector<granny_pnt332_vertex> split(static_cast<size_t>(n)), one(static_cast<size_t>(n));
      std::memset(split.data(), 0x55, split.size() * sizeof split[0]);
      std::memset(one.data(), 0xAA, one.size() * sizeof one[0]);
      GrannyDeformVertices(d, skin.table.data(), skin.matrices.data(), n, src, split.data());
      // The reference run uses the same deformer and input, so the results can be compared to the
      // bit, without the tolerance needed between the two loops.
      GrannyTestDeformVerticesOnOneThread(d, skin.table.data(), skin.matrices.data(), n, src, one.data());
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(std::memcmp(&split[size_t(i)], &one[size_t(i)], sizeof one[0]), 0) << "vertex " << i;
      GrannyFreeMeshDeformer(d);
    }
  }
}

// Two threads deforming large meshes at once: one gets the workers, the other runs alone, and
// both finish with the right vertices.
TEST(GrannySkin, LargeCallsFromTwoThreadsAtOnceBothFinish) {
  const int n = 30001;
  RandomSkin skin(n);
  granny_mesh_deformer* d = GrannyNewMeshDeformer(GrannyPWNT3432VertexType, GrannyPNT332VertexType,
                                                  GrannyDeformPositionNormal);
  ASSERT_NE(d, nullptr);
  std::vector<granny_pnt332_vertex> expected(static_cast<size_t>(n));
  // Worked out before the callers start, so the reference doesn't depend on what they do.
  GrannyTestDeformVerticesOnOneThread(d, skin.table.data(), skin.matrices.data(), n, skin.bytes.data(),
                                      expected.data());
  // One output for each caller; the deformer, table, matrices and source vertices are shared as
  // input.
  std::vector<granny_pnt332_vertex> outs[2] = {std::vector<granny_pnt332_vertex>(size_t(n)),
                                               std::vector<granny_pnt332_vertex>(size_t(n))};
  std::vector<std::thread> callers;
  for (auto& out : outs)
    callers.emplace_back([&] {
      // Repeated so that the two callers are likely to overlap, which a single short call might
      // not achieve.
      for (int round = 0; round < 50; ++round)
        GrannyDeformVertices(d, skin.table.data(), skin.matrices.data(), n, skin.bytes.data(), out.data());
    });
  // Both callers must have finished before their outputs are read and the deformer they share is
  // freed.
  for (std::thread& t : callers) t.join();
  for (const auto& out : outs)
    EXPECT_EQ(std::memcmp(out.data(), expected.data(), size_t(n) * sizeof expected[0]), 0);
  GrannyFreeMeshDeformer(d);
}

}  // namespace
