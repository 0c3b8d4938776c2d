#include "app/win_main.h"

#include <cstdio>

#include "app/device.h"
#include "app/log.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "app/window.h"
#include "host/win32/files.h"

namespace {

// The status of a run that could not start: whatever started the game sees the failure.
constexpr int kStartupFailed = 1;

// The log is kept only when asked for, so the reason also goes to standard error, where a player
// can read it.
int StartupFailed(const char* text) {
  Log("%s", text);
  std::fprintf(stderr, "%s\n", text);
  return kStartupFailed;
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  // The refusals show their text in the error box, which also writes it to standard error.
  if (!StartupChecks()) return kStartupFailed;
  DataFileRemove("debug.log");  // a stale log from an earlier run; a missing one is no error
  if (!RegisterGameWindowClass()) return StartupFailed("Unable to register window class.");
  MainWindow = CreateGameWindow();
  if (!MainWindow) return StartupFailed("Unable to open window.");
  if (!CreateD3D(MainWindow)) return StartupFailed("DirectX failed to initialize.");
  if (!AppStartUp(TheDevice, commandLine)) {
    ReleaseD3D();
    return StartupFailed("Application failed to initialize.");
  }
  RunMainLoop();
  AppShutdown(TheDevice);
  ReleaseD3D();
  Log("Clean Exit");
  return 0;
}
