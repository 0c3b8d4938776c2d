// Model files from untrusted bytes through the game's model resource: loaded, given the same file
// as clothing and as a held item, posed, and the attachments and device buffers let go again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "models/model_resource.h"

namespace {

// A folder of its own whose name carries "items", so the file doubles as an attachment path.
const std::string& ModelPath() {
  static const std::string path = [] {
    char folder[] = "/tmp/dk4_fuzz_items_XXXXXX";
    const char* made = mkdtemp(folder);
    return std::string(made ? made : "/tmp") + "/model_fuzz.gr2";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string& path = ModelPath();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  D3DMATRIX world{};
  world._11 = world._22 = world._33 = world._44 = 1;
  world._41 = 3;
  {
    ModelResource model;
    model.Load(path.c_str());
    model.Attach(path.c_str(), kAttachClothing);
    model.Detach(path.c_str());
    model.Attach(path.c_str(), kAttachHeldItem);
    for (float dt : {0.0f, 0.5f, 1.25f}) model.Animate(nullptr, dt, world);
    model.ReleaseDynamicBuffers();
    model.ReleaseDynamicBuffers();
    model.CreateDynamicBuffers();
    model.Detach(nullptr);
    model.Attach(path.c_str(), kAttachClothing);  // left for the destructor
    model.Animate(nullptr, 0.1f, world);
  }
  return 0;
}
