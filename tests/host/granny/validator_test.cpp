// Every file the test-model builder writes passes the Khronos glTF validator (run with node, where
// node and the validator, installed by scripts/setup into the build folder, are present).
#include <cstdio>
#include <filesystem>

#include "model_files.h"

namespace {

const std::string kValidator = std::string(DK4_BINARY_DIR) + "/node_modules/gltf-validator";

// Prints "errors warnings" and then each message.
const char* kScript = R"(
const validator = require(process.argv[2]);
const fs = require('fs');
validator.validateBytes(new Uint8Array(fs.readFileSync(process.argv[3])), {maxIssues: 50})
  .then((r) => {
    console.log(r.issues.numErrors + ' ' + r.issues.numWarnings);
    for (const m of r.issues.messages) if (m.severity <= 1) console.log(m.code + ' ' + m.pointer + ' ' + m.message);
  })
  .catch((e) => { console.log('failed ' + e); });
)";

// Returns what the command prints to standard output, or an empty string if it can't be started.
// The exit status is dropped, so callers judge by the text.
std::string RunCommand(const std::string& command) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

TEST(GltfValidator, BuilderFilesPass) {
  if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  if (!std::filesystem::exists(kValidator)) GTEST_SKIP() << "gltf-validator is not installed (scripts/setup)";
  ModelFiles files;
  // Lies in the same private folder as the models, so it is removed with them.
  std::string script = files.Path("validate.js");
  ASSERT_TRUE(gltf::WriteFile(script, std::string(kScript)));
  gltf::Asset cubic = gltf::FigureAnimation("wave");
  float s = 0.70710678f;
  cubic.animations[0].channels[0].interpolation = "CUBICSPLINE";
  // Two keys of in-tangent, value and out-tangent; all tangents are zero and the second value is a
  // quarter turn about Z.
  cubic.animations[0].channels[0].values = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, s, s, 0, 0, 0, 0};
  struct Case {
    const char* name;
    gltf::Asset asset;
    // Has to agree with the extension in `name`, which Write doesn't examine.
    bool json;
  } cases[] = {
      {"prop.glb", gltf::RigidProp(), false},
      {"prop.gltf", gltf::RigidProp(), true},
      {"figure.glb", gltf::SkinnedFigure(), false},
      {"walk.glb", gltf::FigureAnimation("walk"), false},
      {"idle1.glb", gltf::FigureAnimation("idle1", 2.0f, true), false},
      {"wave.glb", cubic, false},
      {"open.glb", gltf::PropAnimation("open"), false},
  };
  for (const Case& c : cases) {
    std::string path = files.Write(c.name, c.asset, c.json);
    // Node puts itself and the script first, so the validator's path is argument 2 and the model
    // 3. Error output is merged in, so a crash shows in the failure text.
    std::string out = RunCommand("node '" + script + "' '" + kValidator + "' '" + path + "' 2>&1");
    // Both counts must be zero: "0 12" or "10 0" differs within these four characters, as do
    // "failed" and empty output.
    EXPECT_EQ(out.substr(0, 4), "0 0\n") << c.name << ":\n" << out;
  }
}

}  // namespace
