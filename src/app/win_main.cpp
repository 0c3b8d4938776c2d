#include "app/win_main.h"

#include "app/device.h"
#include "app/log.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "app/window.h"
#include "host/win32/files.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  if (!StartupChecks()) return 0;
  DataFileRemove("debug.log");  // a stale log from an earlier run; a missing one is no error
  if (!RegisterGameWindowClass()) {
    Log("Unable to register window class.");
    return 0;
  }
  MainWindow = CreateGameWindow();
  if (!MainWindow) {
    Log("Unable to open window.");
    return 0;
  }
  if (!CreateD3D(MainWindow)) {
    Log("DirectX failed to initialize.");
    return 0;
  }
  if (!AppStartUp(TheDevice, commandLine)) {
    Log("Application failed to initialize.");
    ReleaseD3D();
    return 0;
  }
  RunMainLoop();
  AppShutdown(TheDevice);
  ReleaseD3D();
  Log("Clean Exit");
  return 0;
}
