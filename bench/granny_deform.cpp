// Processor skinning and animation sampling of the model run time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "gltf/gltf_builder.h"
#include "host/granny/granny.h"
#include "host/granny/granny_deform_testing.h"
#include "peer.h"
#include "support/skin_vertices.h"

namespace {

// Vertices with four bones each, deformed by 32 bone matrices, beside the same on one core and
// the deformer's general loop (one weight at a time, as every layout was deformed before).
void BM_DeformVerticesFourWeights(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<granny_pwnt3432_vertex> src(static_cast<size_t>(n));
  std::vector<FloatWeightVertex> general(static_cast<size_t>(n));
  // Both arrays describe the same vertices and differ only in how the weights are stored, so the
  // deformers get equal work. Fields not set here stay zero from the vectors' construction.
  for (int i = 0; i < n; ++i) {
    granny_pwnt3432_vertex& v = src[size_t(i)];
    v.Position[0] = float(i % 97);
    v.Position[1] = float(i % 89);
    v.Position[2] = float(i % 83);
    v.Normal[2] = 1.0f;
    // The byte weights add up to 255, which stands for a full weight of 1.
    v.BoneWeights[0] = 100, v.BoneWeights[1] = 80, v.BoneWeights[2] = 50, v.BoneWeights[3] = 25;
    // The four bones lie seven apart and wrap at 32: vertex 30 uses bones 30, 5, 12 and 19.
    for (int k = 0; k < 4; ++k) v.BoneIndices[k] = uint8_t((i + 7 * k) % 32);
    FloatWeightVertex& f = general[size_t(i)];
    std::memcpy(f.Position, v.Position, sizeof f.Position);
    for (int k = 0; k < 4; ++k) f.BoneWeights[k] = v.BoneWeights[k] * (1.0f / 255.0f);
    std::memcpy(f.BoneIndices, v.BoneIndices, 4);
    std::memcpy(f.Normal, v.Normal, sizeof f.Normal);
  }
  std::vector<float> matrices(32 * 16);
  std::vector<int> table(32);
  for (int b = 0; b < 32; ++b) {
    float a = 0.1f * float(b);
    // A turn about z by 0.1 radian per bone, with the move along x in the last four floats. Bone
    // 10 turns by 1 radian and moves by 10.
    float m[16] = {std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0, float(b), 0, 0, 1};
    std::copy(m, m + 16, matrices.begin() + b * 16);
    // The table reverses the order, bone 0 taking matrix 31, so a bone's index never equals its
    // matrix number.
    table[size_t(b)] = 31 - b;
  }
  std::vector<granny_pnt332_vertex> out(static_cast<size_t>(n));
  granny_mesh_deformer* d = GrannyNewMeshDeformer(GrannyPWNT3432VertexType, GrannyPNT332VertexType, GrannyDeformPositionNormal);
  // Only the source vertex type differs from the first deformer; the float weights are what lead
  // to the general loop.
  granny_mesh_deformer* g = GrannyNewMeshDeformer(kFloatWeightVertexType, GrannyPNT332VertexType, GrannyDeformPositionNormal);
  // Three runs alternate in every iteration, so all see the same machine: the call as the game
  // makes it (split across the worker threads when large enough), the same on one core, and the
  // general loop on one core.
  using Clock = std::chrono::steady_clock;
  std::vector<double> oursMs, oneCoreMs, generalMs;
  auto millisecondsOf = [](auto&& run) {
    const auto t0 = Clock::now();
    run();
    // Makes the compiler treat the output as read, so the stores cannot be dropped or moved past
    // the second clock reading.
    benchmark::ClobberMemory();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  for (auto _ : state) {
    oursMs.push_back(millisecondsOf([&] { GrannyDeformVertices(d, table.data(), matrices.data(), n, src.data(), out.data()); }));
    oneCoreMs.push_back(millisecondsOf(
        [&] { GrannyTestDeformVerticesOnOneThread(d, table.data(), matrices.data(), n, src.data(), out.data()); }));
    generalMs.push_back(millisecondsOf(
        [&] { GrannyTestDeformVerticesOnOneThread(g, table.data(), matrices.data(), n, general.data(), out.data()); }));
    // Only the first run counts as the benchmark's own time, converted from milliseconds to
    // seconds; the other two appear just in the counters.
    state.SetIterationTime(oursMs.back() / 1000);
  }
  GrannyFreeMeshDeformer(g);
  GrannyFreeMeshDeformer(d);
  // Vertices per millisecond divided by 1000 gives millions a second: 20000 vertices in 2 ms are
  // 20000 / 2000 = 10.
  state.counters["Mvertices/s"] = n / (peer::Median(oursMs) * 1000);
  state.counters["one_core_Mvertices/s"] = n / (peer::Median(oneCoreMs) * 1000);
  state.counters["general_Mvertices/s"] = n / (peer::Median(generalMs) * 1000);
}
BENCHMARK(BM_DeformVerticesFourWeights)->Arg(2000)->Arg(20000)->UseManualTime();

// A chain of 30 bones, each turned and moved by a track of 31 keys.
void BM_SampleThirtyBoneAnimation(benchmark::State& state) {
  gltf::Asset model, anim;
  model.nodes.resize(30);
  for (int i = 0; i < 30; ++i) {
    model.nodes[size_t(i)].name = "Bone" + std::to_string(i);
    // Each bone hangs from the one before it, and bone 0 gets -1, no parent.
    model.nodes[size_t(i)].parent = i - 1;
    model.nodes[size_t(i)].translation = {0, 1, 0};
  }
  // The same nodes in the same order, so channel target i means the same bone in both files.
  anim.nodes = model.nodes;
  gltf::Animation a{"walk", {}};
  for (int i = 0; i < 30; ++i) {
    gltf::Channel rot{i, "rotation", "LINEAR", {}, {}}, pos{i, "translation", "LINEAR", {}, {}};
    for (int k = 0; k <= 30; ++k) {
      // The keys cover one second. The value h is half the turning angle, as a quaternion needs,
      // so a bone swings by at most 0.6 radian, and adding i puts each bone at another phase.
      float t = float(k) / 30.0f, h = 0.3f * std::sin(6.28f * t + float(i));
      rot.times.push_back(t);
      pos.times.push_back(t);
      rot.values.insert(rot.values.end(), {0, 0, std::sin(h), std::cos(h)});
      pos.values.insert(pos.values.end(), {0, 1 + 0.1f * h, 0});
    }
    a.channels.push_back(rot);
    a.channels.push_back(pos);
  }
  anim.animations = {a};
  std::vector<uint8_t> mb = gltf::WriteGlb(model), ab = gltf::WriteGlb(anim);
  granny_file* mf = GrannyReadEntireFileFromMemory(int(mb.size()), mb.data());
  granny_file* af = GrannyReadEntireFileFromMemory(int(ab.size()), ab.data());
  if (!mf || !af) {
    state.SkipWithError("the test files were not read");
    return;
  }
  const granny_model* m = GrannyGetFileInfo(mf)->Models[0];
  granny_model_instance* inst = GrannyInstantiateModel(m);
  granny_control* c = GrannyPlayControlledAnimation(0.0f, GrannyGetFileInfo(af)->Animations[0], inst);
  // Zero loops without end. The clock passes the one-second animation at the 63rd iteration, and
  // later samples would otherwise find it finished.
  GrannySetControlLoopCount(c, 0);
  granny_local_pose* local = GrannyNewLocalPose(30);
  granny_world_pose* world = GrannyNewWorldPose(30);
  float clock = 0;
  for (auto _ : state) {
    // Steps of 16 ms against keys 33 ms apart, so most samples fall between two keys and have to
    // be interpolated.
    clock += 0.016f;
    GrannySetModelClock(inst, clock);
    GrannySampleModelAnimations(inst, 0, 30, local);
    // Needs the local pose just sampled; each bone's world matrix builds on its parent's.
    GrannyBuildWorldPose(m->Skeleton, 0, 30, local, nullptr, world);
    // Bone 29 ends the chain, so its matrix depends on all the others, and using it keeps the work
    // from being optimised away.
    benchmark::DoNotOptimize(GrannyGetWorldPose4x4(world, 29));
  }
  // The instance goes before the files, because it was made from a model that lives in one of
  // them.
  GrannyFreeWorldPose(world);
  GrannyFreeLocalPose(local);
  GrannyFreeModelInstance(inst);
  GrannyFreeFile(af);
  GrannyFreeFile(mf);
}
BENCHMARK(BM_SampleThirtyBoneAnimation);

}  // namespace
