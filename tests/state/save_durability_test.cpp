// A saved game survives a power cut: its file reaches the disk before it is renamed over the old
// one, and the rename reaches the disk after it. The calls are watched on their way to the C
// library, which still performs them.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/copy_text.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "state/game_state.h"
#include "support/scene_files.h"

namespace fs = std::filesystem;

namespace {

bool g_watching = false;
std::vector<std::string> g_calls;

std::string PathOf(int fd) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  if (g_watching) g_calls.push_back("sync " + PathOf(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  if (g_watching) g_calls.push_back(std::string("rename ") + from + " " + to);
  return real(from, to);
}

TEST(SaveDurability, TheFileReachesTheDiskBeforeItsRenameAndTheFolderAfterIt) {
  TempDataDir dir;
  fs::create_directories(dir.path() / "saved");
  Scene scene;
  CopyText(scene.name, "hall");
  TheCurrentScene = &scene;
  GameState state;
  state.SetTag("a", 1);
  g_watching = true;
  EXPECT_EQ(state.SaveGame("slot1", "first"), 1);
  g_watching = false;
  TheCurrentScene = nullptr;
  const std::string saved = fs::canonical(dir.path() / "saved").string();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"sync " + saved + "/slot1.dk4.tmp",
                                               "rename saved/slot1.dk4.tmp saved/slot1.dk4", "sync " + saved}));
}
