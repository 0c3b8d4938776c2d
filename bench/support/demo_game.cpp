/*
 * Open sets up folders and environment, then data, window, device and start-up in turn, stopping
 * at the first failure; the destructor shuts the game down before releasing the device.
 */
#include "support/demo_game.h"

#include <cstdlib>

#include "app/device.h"
#include "app/startup.h"
#include "app/window.h"
#include "host/win32/process_heap.h"
#include "support/data_files.h"
#include "support/user_folders.h"

namespace {

bool BuildDemo(const std::filesystem::path& folder) {
  const std::string command = std::string(DK4_BINARY_DIR) + "/tools/dk4build " + DK4_SOURCE_DIR + "/demo " +
                              folder.string() + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace

DemoGame::DemoGame() = default;

DemoGame::~DemoGame() {
  // Members are destroyed after this body, so data_ and folders_ still exist during shutdown.
  if (started_) AppShutdown(TheDevice);
  ReleaseD3D();
}

// Needs an earlier Open, since data_ is null until then.
const std::filesystem::path& DemoGame::data() const { return data_->path(); }

bool DemoGame::Open(std::string* why) {
  static const bool heap = (KeepFreedHeapMemory(), true);
  (void)heap;
  folders_ = std::make_unique<ScopedUserFolders>();
  setenv("DK4_WINDOWED", "1", 1);
  // The final 0 keeps a driver the environment already names, whereas DK4_WINDOWED is overwritten.
  setenv("ALSOFT_DRIVERS", "null", 0);
  data_ = std::make_unique<ScopedDataDir>();
  // The comma stores the reason, then false is returned.
  if (!BuildDemo(data_->path())) return *why = "the demo data did not build", false;
  if (!RegisterGameWindowClass() || !(MainWindow = CreateGameWindow())) return *why = "no game window", false;
  if (!CreateD3D(MainWindow)) return *why = "no device", false;
  if (!AppStartUp(TheDevice, "")) return *why = "the game did not start", false;
  started_ = true;
  return true;
}
