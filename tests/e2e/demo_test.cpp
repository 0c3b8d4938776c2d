// The real program plays the demo: the start-up movies run, the title scene appears, a click on a
// hot spot switches scenes, a second copy is refused, and Alt+F4 ends the game cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/program_run.h"
#include "support/x_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Colours of the demo's pictures (demo/game.json) at points no text or shape covers.
constexpr unsigned kTitleSky = 0x0b1d3a;      // top of the title gradient
constexpr unsigned kTitleStart = 0xf5c26b;    // face of the start sign
constexpr unsigned kCreditsSky = 0x2a0b3a;    // top of the credits gradient

bool TitleShown(const Screenshot& s) {
  return NearColour(s.At(4, 2), kTitleSky, 12) && NearColour(s.At(272 + 236, 300 + 12), kTitleStart, 12);
}
bool CreditsShown(const Screenshot& s) { return NearColour(s.At(4, 2), kCreditsSky, 12); }

std::string ReadLog(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

class DemoRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Its own X server, so that the real pointer and keys of other tests never meet its clicks.
    display_.emplace();
    folder_ = fs::temp_directory_path() / ("dk4_demo_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    std::string build = std::string(DK4_BINARY_DIR) + "/tools/dk4build " + DK4_SOURCE_DIR + "/demo " + folder_.string();
    ASSERT_EQ(std::system(build.c_str()), 0) << "the demo data did not build";
    // Sound plays silently at its real pace.
    env_ = {"ALSOFT_DRIVERS=null"};
  }
  void TearDown() override {
    StopGame(second_);
    StopGame(pid_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Screenshots until `shown` holds, or the time-out passes.
  bool WaitForPicture(bool (*shown)(const Screenshot&), std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (shot_.Take(window_, folder_ / "shot.ppm") && shown(shot_)) return true;
      std::this_thread::sleep_for(200ms);
    }
    return false;
  }

  std::optional<PrivateDisplay> display_;
  fs::path folder_;
  std::vector<std::string> env_;
  pid_t pid_ = -1, second_ = -1;
  std::string window_;
  Screenshot shot_;
};

}  // namespace

TEST_F(DemoRun, TitleAppearsAHotSpotSwitchesScenesAndTheGameEndsCleanly) {
  // A game that could not reach its X server at all is started once more on a fresh one: under
  // a full parallel run a fresh server now and then refuses its first client.
  std::string said;
  for (int attempt = 0; attempt < 3 && window_.empty(); ++attempt) {
    if (attempt > 0) display_.emplace();
    ASSERT_TRUE(display_->ok()) << "no Xvfb";
    pid_ = StartGame(folder_, env_, folder_ / "first.log");
    ASSERT_GT(pid_, 0);
    window_ = WaitForWindow(pid_, 90s);  // a machine busy with the other tests starts it slowly
    if (!window_.empty()) break;
    const int status = WaitForExit(pid_, 5s);
    said += "attempt " + std::to_string(attempt + 1) + ": the game " +
            (status == -1 ? std::string("still runs") : "ended with status " + std::to_string(status)) + " and said:\n" +
            ReadLog(folder_ / "first.log");
    StopGame(pid_);
    pid_ = -1;
  }
  ASSERT_FALSE(window_.empty()) << "the game's window did not appear\n" << said;
  ASSERT_TRUE(WaitForPicture(TitleShown, 90s)) << "the title scene did not appear after the start-up movies";
  if (const char* keep = std::getenv("DK4_SCREENSHOT")) Shell("import -window " + window_ + " " + keep);

  // A second copy refuses to start: it shows its error box (captioned from the demo's errors
  // file), opens no game window, and ends once the box is closed.
  const fs::path errors = folder_ / "second.log";
  second_ = StartGame(folder_, env_, errors);
  ASSERT_GT(second_, 0);
  const std::string box = WaitForXWindow("Dekkel 4 - Error", 20);
  EXPECT_FALSE(box.empty()) << "no error box";
  EXPECT_EQ(WaitForWindow(second_, 1s), "") << "the second copy opened a game window";
  int secondStatus = -1;
  for (int attempt = 0; attempt < 20 && !box.empty() && secondStatus == -1; ++attempt) {
    SendXKey(box, "Return");  // again while a loaded machine has not delivered it yet
    secondStatus = WaitForExit(second_, 500ms);
  }
  EXPECT_EQ(secondStatus, 1) << "the second copy did not end with a failing status";
  second_ = -1;
  const std::string refusal = ReadLog(errors);
  EXPECT_NE(refusal.find("already running"), std::string::npos) << refusal;
  EXPECT_EQ(WaitForExit(pid_, 0ms), -1) << "the first copy ended too";

  // The credits sign runs "script gotocredits": a click sound, then the credits scene.
  Shell("xdotool mousemove --window " + window_ + " 400 412 2>/dev/null");
  std::this_thread::sleep_for(300ms);
  Shell("xdotool mousemove --window " + window_ + " 401 412 click 1 2>/dev/null");
  EXPECT_TRUE(WaitForPicture(CreditsShown, 20s)) << "the click did not switch to the credits scene";

  int status = -1;
  for (int attempt = 0; attempt < 10 && status == -1; ++attempt) {
    Shell("xdotool key --window " + window_ + " alt+F4 2>/dev/null");
    status = WaitForExit(pid_, 1s);
  }
  EXPECT_EQ(status, 0) << "the game did not end cleanly after Alt+F4";
}
