// Damaged model files are refused whole, never half read, and never crash the reader.
#include <nlohmann/json.hpp>

#include "model_files.h"

namespace {

using nlohmann::json;

// Passes the length explicitly, so an empty string reaches the reader as a size of 0 and no
// terminator is relied on.
granny_file* Read(const std::string& text) { return GrannyReadEntireFileFromMemory(int(text.size()), text.data()); }

TEST(GrannyDamaged, TruncatedFilesAreRefused) {
  for (const std::vector<uint8_t>& whole : {gltf::WriteGlb(gltf::SkinnedFigure()), gltf::WriteGlb(gltf::RigidProp())}) {
    // Tries each length up to 64, which covers the GLB file header and first chunk header (12 + 8
    // bytes), then steps by 37 to keep the run short while still cutting at varied alignments.
    for (size_t n = 0; n < whole.size(); n += n < 64 ? 1 : 37) {
      granny_file* f = GrannyReadEntireFileFromMemory(int(n), whole.data());
      EXPECT_EQ(f, nullptr) << n;
      // Freeing null is allowed, so this does nothing after a refusal and prevents a leak if a cut
      // file is wrongly accepted.
      GrannyFreeFile(f);
    }
    // The same bytes at full length must load, which shows that the refusals above come from the
    // cut and not from the model.
    granny_file* f = GrannyReadEntireFileFromMemory(int(whole.size()), whole.data());
    EXPECT_NE(f, nullptr);
    GrannyFreeFile(f);
  }
  std::string text = gltf::WriteGltfJson(gltf::SkinnedFigure());
  // The last length drops a single character, the closing brace, so even a nearly whole document
  // must be refused.
  for (size_t n : {size_t(0), size_t(1), text.size() / 3, text.size() - 1}) EXPECT_EQ(Read(text.substr(0, n)), nullptr) << n;
}

// Damages one thing at a time in a document known to load. The undamaged document goes through the
// same parse and dump first, so a refusal below can be put down to the damage alone.
TEST(GrannyDamaged, BadIndicesBuffersAndAccessorsAreRefused) {
  const json good = json::parse(gltf::WriteGltfJson(gltf::SkinnedFigure()));
  granny_file* undamaged = Read(good.dump());
  ASSERT_NE(undamaged, nullptr);
  GrannyFreeFile(undamaged);
  // Accessor and view numbers are looked up from the first primitive rather than fixed here, so
  // the cases keep hitting the right entries if the writer orders them differently.
  int positions = good["meshes"][0]["primitives"][0]["attributes"]["POSITION"];
  int indices = good["meshes"][0]["primitives"][0]["indices"];
  int positionView = good["accessors"][positions]["bufferView"];
  // The damage functions are plain function pointers, so their lambdas cannot capture and the
  // looked-up numbers arrive as arguments. In the case that reads positions as indices, an x of
  // 4.0 has the bits 0x40800000, and even its upper half, 16512, is far past the figure's 20
  // vertices.
  struct Case {
    const char* what;
    void (*damage)(json&, int positions, int indices, int positionView);
  } cases[] = {
      {"primitive's index accessor missing", [](json& d, int, int, int) { d["meshes"][0]["primitives"][0]["indices"] = 999; }},
      {"vertex indices beyond the vertices",
       [](json& d, int, int i, int view) { d["accessors"][i]["bufferView"] = view; }},  // floats read as indices
      {"accessor beyond its view", [](json& d, int p, int, int) { d["accessors"][p]["count"] = 100000; }},
      {"accessor offset beyond its view", [](json& d, int p, int, int) { d["accessors"][p]["byteOffset"] = 1 << 20; }},
      {"view beyond its buffer", [](json& d, int, int, int view) { d["bufferViews"][view]["byteLength"] = 1 << 24; }},
      {"view of a missing buffer", [](json& d, int, int, int view) { d["bufferViews"][view]["buffer"] = 3; }},
      {"missing buffer view", [](json& d, int p, int, int) { d["accessors"][p]["bufferView"] = 500; }},
      {"no buffers at all", [](json& d, int, int, int) { d["buffers"] = json::array(); }},
      {"buffer in an outside file", [](json& d, int, int, int) { d["buffers"][0]["uri"] = "../../etc/passwd"; }},
      {"positions of the wrong type", [](json& d, int p, int, int) { d["accessors"][p]["type"] = "VEC2"; }},
      {"unknown component type", [](json& d, int p, int, int) { d["accessors"][p]["componentType"] = 5130; }},
      {"node cycle", [](json& d, int, int, int) { d["nodes"][2]["children"] = json::array({0}); }},
      {"node child out of range", [](json& d, int, int, int) { d["nodes"][0]["children"] = json::array({77}); }},
      {"node mesh out of range", [](json& d, int, int, int) { d["nodes"][4]["mesh"] = 9; }},
      {"skin joint out of range", [](json& d, int, int, int) { d["skins"][0]["joints"][1] = 40; }},
      {"skin missing", [](json& d, int, int, int) { d["nodes"][4]["skin"] = 5; }},
      {"too few inverse bind matrices", [](json& d, int, int, int) { d["skins"][0]["joints"].push_back(4); }},
      {"material out of range", [](json& d, int, int, int) { d["meshes"][0]["primitives"][0]["material"] = 8; }},
      {"texture out of range",
       [](json& d, int, int, int) { d["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["index"] = 6; }},
      {"scene root out of range", [](json& d, int, int, int) { d["scenes"][0]["nodes"].push_back(50); }},
      {"scene lists a child as a root", [](json& d, int, int, int) { d["scenes"][0]["nodes"].push_back(1); }},
      {"not json", [](json& d, int, int, int) { d = "just text"; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one case's damage from hiding whether the next is noticed.
    json bad = good;
    c.damage(bad, positions, indices, positionView);
    granny_file* f = Read(bad.dump());
    EXPECT_EQ(f, nullptr) << c.what;
    GrannyFreeFile(f);
  }
}

TEST(GrannyDamaged, BadAnimationsAreRefused) {
  const json good = json::parse(gltf::WriteGltfJson(gltf::FigureAnimation("walk", 1.0f, true)));
  granny_file* undamaged = Read(good.dump());
  ASSERT_NE(undamaged, nullptr);
  GrannyFreeFile(undamaged);
  // The first sampler's input is the accessor of its key times. Cutting its count to 1 leaves the
  // output with more values than there are keys.
  int times = good["animations"][0]["samplers"][0]["input"];
  struct Case {
    const char* what;
    void (*damage)(json&, int times);
  } cases[] = {
      {"sampler out of range", [](json& d, int) { d["animations"][0]["channels"][0]["sampler"] = 9; }},
      {"target node out of range", [](json& d, int) { d["animations"][0]["channels"][0]["target"]["node"] = 99; }},
      {"key count differs from value count", [](json& d, int t) { d["accessors"][t]["count"] = 1; }},
      {"times not scalar", [](json& d, int t) { d["accessors"][t]["type"] = "VEC2"; }},
  };
  for (const Case& c : cases) {
    json bad = good;
    c.damage(bad, times);
    granny_file* f = Read(bad.dump());
    EXPECT_EQ(f, nullptr) << c.what;
    GrannyFreeFile(f);
  }
}

TEST(GrannyDamaged, DeeplyNestedJsonIsRefusedBeforeParsing) {
  std::string text = gltf::WriteGltfJson(gltf::RigidProp());
  // 200000 levels of arrays, deep enough to exhaust the stack of a reader that recurses once per
  // level.
  std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // Drops the document's closing brace, adds the nested arrays as one more member and closes it
  // again, so the text stays well formed and depth is the one thing wrong with it.
  std::string nested = text.substr(0, text.size() - 1) + ",\"extras\":" + deep + "}";
  EXPECT_EQ(Read(nested), nullptr);
  // The same inside the binary layout's JSON chunk.
  std::string chunk = R"({"asset":{"version":"2.0"},"extras":)" + deep + "}";
  while (chunk.size() % 4) chunk += ' ';
  std::vector<uint8_t> glb;
  // Appends a 32-bit value with its lowest byte first, the byte order GLB uses; put(2) adds 02 00
  // 00 00.
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) glb.push_back(uint8_t(v >> (8 * i)));
  };
  put(0x46546C67);
  put(2);
  // The total length counts the 12-byte file header and the 8-byte chunk header, 20 bytes, plus
  // the chunk padded to a multiple of four. Both lengths have to be right, or the file could be
  // refused for its framing instead of its depth.
  put(uint32_t(20 + chunk.size()));
  put(uint32_t(chunk.size()));
  put(0x4E4F534A);
  glb.insert(glb.end(), chunk.begin(), chunk.end());
  EXPECT_EQ(GrannyReadEntireFileFromMemory(int(glb.size()), glb.data()), nullptr);
  // Brackets inside strings do not count.
  std::string quoted = text.substr(0, text.size() - 1) + ",\"extras\":\"" + std::string(500, '[') + "\"}";
  // Five hundred brackets within a string must load, so a depth check has to follow where strings
  // begin and end.
  granny_file* f = Read(quoted);
  EXPECT_NE(f, nullptr);
  GrannyFreeFile(f);
}

TEST(GrannyDamaged, UnreadablePictureLeavesATextureWithoutImages) {
  gltf::Asset a = gltf::RigidProp();
  // Five bytes that are no PNG at all. The model still loads, since a bad picture costs only its
  // own texture's images.
  a.images[1].png = {1, 2, 3, 4, 5};
  std::vector<uint8_t> bytes = gltf::WriteGlb(a);
  granny_file* f = GrannyReadEntireFileFromMemory(int(bytes.size()), bytes.data());
  ASSERT_NE(f, nullptr);
  const granny_file_info* info = GrannyGetFileInfo(f);
  EXPECT_EQ(info->Textures[0]->ImageCount, 1);
  // The texture keeps its place in the list with no images, so a caller must check ImageCount
  // before it reads Images.
  EXPECT_EQ(info->Textures[1]->ImageCount, 0);
  uint8_t px[4];
  EXPECT_FALSE(GrannyCopyTextureImage(info->Textures[1], 0, 0, GrannyBGRA8888PixelFormat, 1, 1, 4, px));
  GrannyFreeFile(f);
}

TEST(GrannyDamaged, PictureThatFailsToDecodeCopiesNothing) {
  // A PNG whose header is sound but whose pixel data is cut off.
  gltf::Asset a = gltf::RigidProp();
  // The cut takes the 12-byte IEND chunk and the end of what stands before it, leaving the size in
  // the header readable.
  a.images[0].png.resize(a.images[0].png.size() - 30);
  std::vector<uint8_t> bytes = gltf::WriteGlb(a);
  granny_file* f = GrannyReadEntireFileFromMemory(int(bytes.size()), bytes.data());
  ASSERT_NE(f, nullptr);
  const granny_texture* t = GrannyGetFileInfo(f)->Textures[0];
  // The image is still listed, unlike in the test above, because the header gives its size. The
  // failure shows only when the copy decodes the pixels.
  ASSERT_EQ(t->ImageCount, 1);
  std::vector<uint8_t> px(64);
  EXPECT_FALSE(GrannyCopyTextureImage(t, 0, 0, GrannyBGRA8888PixelFormat, 4, 4, 16, px.data()));
  GrannyFreeFile(f);
}

}  // namespace
