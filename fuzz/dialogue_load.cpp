// Reads arbitrary bytes as a dialogue file, then starts and steps every conversation in it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "dialogue/dialogue.h"

namespace {

// A folder of this process's own as the working directory, removed at exit.
const std::string& FuzzFolder() {
  static const std::string* folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("dk4_fuzz_dialogue_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p / "dialogue");
    auto* name = new std::string(p.string());
    if (::chdir(name->c_str()) != 0) std::abort();
    std::atexit([] { std::filesystem::remove_all(FuzzFolder()); });
    return name;
  }();
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = FuzzFolder() + "/dialogue/input.txt";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Dialogue d;
  if (!d.Load("input")) return 0;
  for (const Conversation& c : d.conversations) {
    if (!d.StartAt(c.id, -1, -1)) continue;
    // Every line ends within its caption time; the choices are taken from the top.
    for (int frame = 0; frame < 200 && d.IsBusy(); ++frame) {
      d.Update(1.0f);
      if (d.choiceBoxOpen && d.slideState == kSlideStill) d.OnClick(10, static_cast<std::int16_t>(d.boxTop), 0);
    }
    d.active = 0;
  }
  d.WasSaid("aab");
  return 0;
}
