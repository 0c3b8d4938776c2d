#include "play/game_session.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/device.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "app/window.h"
#include "host/dsound/loopback.h"
#include "host/granny/clock_testing.h"
#include "host/win32/files.h"
#include "host/win32/threads_testing.h"
#include "menus/pause_menu.h"
#include "minigames/guitar_game.h"
#include "platform/random.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "support/fuzz_input.h"
#include "support/user_folders.h"
#include "ui/interface.h"

namespace fs = std::filesystem;

namespace {

std::string g_folder;
ScopedUserFolders* g_userFolders = nullptr;  // for the whole process, like the display
bool g_running = false;
GameClock g_clock;

// Start-up movies, the title's loading and its fade: far fewer frames than this.
constexpr int kStartupFrames = 600;
constexpr float kStartupFrameTime = 0.1f;

bool TitleIdle() {
  return TheCurrentScene && std::string(TheCurrentScene->name).find("title") != std::string::npos && TheEventQueue &&
         TheEventQueue->pending.empty() && TheInterface && TheInterface->CanInteract() && !PauseMenuActive();
}

void Forget(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// Messages that wait for the window, the paint aside.
void DispatchPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_PAINT + 1, 0xFFFF, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace

std::string PrepareGameData() {
  if (!g_folder.empty()) return "";
  g_userFolders = new ScopedUserFolders;
  // No display at all: the offscreen driver's GL stands on its own.
  ::unsetenv("DISPLAY");
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  ::setenv("DK4_AUDIO", "loopback", 1);

  const std::string folder = FuzzFolder("game") + "/data";
  const std::string build = std::string(DK4_BINARY_DIR) + "/tools/dk4build " + DK4_SOURCE_DIR + "/demo " + folder +
                            " >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0) return "the demo data did not build (" + build + ")";
  if (::chdir(folder.c_str()) != 0) return "cannot enter " + folder;
  g_folder = folder;
  return "";
}

std::string OpenGameProcess() {
  if (MainWindow) return "";
  if (std::string why = PrepareGameData(); !why.empty()) return why;
  GrannyTestUseManualClock();
  // A scene file read behind a loading screen in slices of processor time takes the same frames
  // in every run.
  threadstest::SetThreadTimeStep(0.001);
  if (!RegisterGameWindowClass()) return "Unable to register window class.";
  MainWindow = CreateGameWindow();
  if (!MainWindow) return "Unable to open window.";
  if (!CreateD3D(MainWindow)) return "DirectX failed to initialize.";
  DispatchPending();
  return "";
}

std::string BeginGame(std::uint32_t seed) {
  if (g_running) EndGame();
  // What an earlier game of this process left: its saved games, settings and shared documents.
  for (const auto& entry : fs::directory_iterator(fs::path(g_folder) / "saved")) Forget(entry.path());
  Forget(g_userFolders->config() / "dk4");
  Forget(g_userFolders->data() / "dk4");
  // The globals a fresh process starts with.
  IsRunning = 1;
  IsDeviceLost = 0;
  MouseX = 400.0f;
  MouseY = 300.0f;
  TheCurrentChapter = 0;
  GuitarState = kGuitarOff;

  if (!StartupChecks()) return "the start-up checks refused to start";
  DataFileRemove("debug.log");
  if (!AppStartUp(TheDevice, "")) return "Application failed to initialize.";
  g_running = true;
  SeedRandom(seed);
  for (int frame = 0; frame < kStartupFrames && !TitleIdle() && IsRunning; ++frame) {
    // A key ends each start-up movie that may be skipped, as a player in a hurry does.
    if (TheEventQueue->movie) SendInput(WM_KEYDOWN, VK_RETURN, 1), SendInput(WM_KEYUP, VK_RETURN, 0xC0000001);
    RunFrame(kStartupFrameTime);
  }
  if (!TitleIdle()) return "the title did not come after the start-up movies";
  return "";
}

void EndGame() {
  if (!g_running) return;
  g_running = false;
  AppShutdown(TheDevice);
  // Messages of the ended game (the cursor, input nobody read) do not reach the next one.
  DispatchPending();
}

bool GameRunning() { return g_running && IsRunning; }

void RunFrame(float dt, bool paint) {
  GrannyTestAdvanceClock(dt);
  if (DsoundLoopbackActive()) DsoundLoopbackRender(static_cast<DWORD>(std::lround(dt * kLoopbackRate)));
  const bool world = !PauseMenuActive();
  if (paint) {
    RunLoopIteration();
  } else {
    // The loop's iteration but for the invalidation (and so the paint).
    GrannyGetSystemSeconds(&FrameClock);
    if (IsAppActive) FrameUpdate(GrannyGetSecondsElapsed(&LastFrameClock, &FrameClock));
    LastFrameClock = FrameClock;
    DispatchPending();
  }
  ++g_clock.frames;
  g_clock.seconds += dt;
  if (world) g_clock.worldSeconds += dt;
}

void SendInput(UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageA(MainWindow, message, wParam, lParam);
  DispatchPending();
}

const GameClock& TotalTime() { return g_clock; }

const std::string& GameFolder() { return g_folder; }
