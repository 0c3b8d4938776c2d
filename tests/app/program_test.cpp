// The real program under the test display: it opens its window, shows black and says why, and Alt+F4
// ends it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the test suite's X display";
    folder_ = fs::temp_directory_path() / ("dk4_run_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    StopGame(pid_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void Start(const std::vector<std::string>& env = {}, const fs::path& errors = {}) {
    pid_ = StartGame(folder_, env, errors);
    ASSERT_GT(pid_, 0);
  }
  std::string Read(const fs::path& file) const {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder_;
  pid_t pid_ = -1;
};

// In a folder without data: no title can show, which the game says once; with DK4_LOG naming a
// file, the log keeps the run's diagnostic lines.
TEST_F(ProgramRun, OpensABlackWindowSaysWhyAndAltF4EndsItCleanly) {
  std::ofstream(folder_ / "debug.log") << "stale log of an earlier run\n";
  Start({"DK4_LOG=" + (folder_ / "game.log").string(), "DK4_AUDIO=none"}, folder_ / "errors.log");
  const std::string window = WaitForWindow(pid_);
  ASSERT_FALSE(window.empty()) << "the game's window did not appear";
  // It renders a few frames, and says why it shows nothing once the start events have run.
  const std::string why = "The location \"menus\" cannot be shown: no location file names a scene of it.\n";
  for (int wait = 0; wait < 300 && Read(folder_ / "errors.log") != why; ++wait) std::this_thread::sleep_for(100ms);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(WaitForExit(pid_, 0s), -1) << "the game ended on its own";
  EXPECT_FALSE(fs::exists(folder_ / "debug.log")) << "the stale log is deleted at start-up";

  Screenshot shot;
  ASSERT_TRUE(shot.Take(window, folder_ / "shot.ppm")) << "no screenshot of the window";
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 600);
  size_t lit = 0;
  for (unsigned char c : shot.rgb) lit += c != 0;
  EXPECT_EQ(lit, 0u) << "the picture is not all black";

  // Sent to the window itself, since other tests' windows may hold the focus; tried again while
  // a loaded machine has not delivered it yet.
  int status = -1;
  for (int attempt = 0; attempt < 10 && status == -1; ++attempt) {
    Shell("xdotool key --window " + window + " alt+F4 2>/dev/null");
    status = WaitForExit(pid_, 1s);
  }
  EXPECT_EQ(status, 0) << "the game did not end cleanly after Alt+F4";

  EXPECT_EQ(Read(folder_ / "errors.log"), why) << "said once";
  const std::string log = Read(folder_ / "game.log");
  for (const std::string& line : std::vector<std::string>{"AppStartUp ()\n", why, "Clean Exit\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "not in the log:\n" << log;
}

// Without a display the window cannot open: the run ends with a failing status and says why.
TEST_F(ProgramRun, WithoutADisplayTheRunFailsAndSaysWhy) {
  pid_ = StartGame(folder_, {"DISPLAY=", "WAYLAND_DISPLAY="}, folder_ / "errors.log");
  ASSERT_GT(pid_, 0);
  EXPECT_EQ(WaitForExit(pid_, 30s), 1);
  pid_ = -1;
  const std::string said = Read(folder_ / "errors.log");
  EXPECT_NE(said.find("Unable to open window.\n"), std::string::npos) << said;
}

}  // namespace
