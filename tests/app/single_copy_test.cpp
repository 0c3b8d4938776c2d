// One running copy at a time: a second copy shows the "running" error and ends without opening
// its window, the first goes on; a copy that crashed leaves nothing that stops the next.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/program_run.h"
#include "support/x_windows.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class SingleCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXTools()) GTEST_SKIP() << "needs the test suite's X display, xwininfo and xdotool";
    root_ = fs::temp_directory_path() / ("dk4_copies_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    caption_ = "dk4-copy-" + std::to_string(::getpid());
    for (const char* copy : {"first", "second"}) {
      fs::create_directories(root_ / copy / "elements" / "text");
      std::ofstream(root_ / copy / "elements" / "text" / "errors.txt")
          << "error=" << caption_ << "\nrunning=Already running\nvirtual=No memory\n";
    }
    // Both copies share one runtime folder, where the running copy's lock lives.
    environment_ = {"XDG_RUNTIME_DIR=" + (root_ / "runtime").string(), "DK4_AUDIO=none"};
  }
  void TearDown() override {
    StopGame(first_);
    StopGame(second_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  pid_t Start(const char* copy, std::vector<std::string> extra = {}) {
    std::vector<std::string> env = environment_;
    env.insert(env.end(), extra.begin(), extra.end());
    return StartGame(root_ / copy, env, root_ / (std::string(copy) + ".err"));
  }
  std::string ErrorOutput(const char* copy) {
    std::ifstream in(root_ / (std::string(copy) + ".err"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path root_;
  std::string caption_;
  std::vector<std::string> environment_;
  pid_t first_ = -1, second_ = -1;
};

TEST_F(SingleCopy, TheSecondCopyShowsRunningAndEndsWithoutAWindow) {
  first_ = Start("first");
  ASSERT_GT(first_, 0);
  ASSERT_NE(WaitForWindow(first_, 30s), "") << "the first copy's window did not appear";

  second_ = Start("second");
  ASSERT_GT(second_, 0);
  const std::string box = WaitForXWindow(caption_, 30);
  ASSERT_NE(box, "") << "no error box";
  EXPECT_EQ(WaitForExit(second_, 300ms), -1) << "the second copy waits for its box to close";
  EXPECT_EQ(WaitForWindow(second_, 2s), "") << "the second copy opened a window of its own";
  // Tried again while a loaded machine has not delivered the key yet.
  int status = -1;
  for (int attempt = 0; attempt < 10 && status == -1; ++attempt) {
    SendXKey(box, "Return");
    status = WaitForExit(second_, 1s);
  }
  EXPECT_EQ(status, 1) << "a refused copy ends with a failing status";
  second_ = -1;
  EXPECT_EQ(ErrorOutput("second"), caption_ + ": Already running\n");

  EXPECT_EQ(WaitForExit(first_, 0ms), -1) << "the first copy is unaffected";
  EXPECT_NE(WaitForWindow(first_, 5s), "");

  // Without a display the box's text goes to standard error alone and the copy ends at once.
  second_ = Start("second", {"DISPLAY=", "WAYLAND_DISPLAY="});
  EXPECT_EQ(WaitForExit(second_, 30s), 1);
  second_ = -1;
  EXPECT_EQ(ErrorOutput("second"), caption_ + ": Already running\n");
  EXPECT_EQ(WaitForExit(first_, 0ms), -1);
}

// On a display without core fonts the refused copy's box cannot be drawn: its text is on
// standard error and the copy ends as if the box had been closed.
TEST_F(SingleCopy, WhereTheBoxCannotBeShownTheRefusedCopyEndsAtOnce) {
  PrivateDisplay noFonts({"-fp", "built-ins"});
  ASSERT_TRUE(noFonts.ok()) << "no Xvfb";
  first_ = Start("first");
  ASSERT_GT(first_, 0);
  ASSERT_NE(WaitForWindow(first_, 30s), "") << "the first copy's window did not appear: " << ErrorOutput("first");

  second_ = Start("second", {"PATH=/nonexistent"});  // nor zenity, which SDL tries first
  ASSERT_GT(second_, 0);
  EXPECT_EQ(WaitForExit(second_, 30s), 1);
  second_ = -1;
  EXPECT_EQ(ErrorOutput("second"), caption_ + ": Already running\n");
  EXPECT_EQ(WaitForExit(first_, 0ms), -1) << "the first copy is unaffected";
}

TEST_F(SingleCopy, ACrashedCopyLeavesNoLockBehind) {
  first_ = Start("first");
  ASSERT_GT(first_, 0);
  ASSERT_NE(WaitForWindow(first_, 30s), "");
  StopGame(first_);  // killed: no shutdown runs
  first_ = -1;

  second_ = Start("second");
  ASSERT_GT(second_, 0);
  EXPECT_NE(WaitForWindow(second_, 30s), "") << "the next copy did not start";
  EXPECT_EQ(XWindowWithTitle(caption_), "") << "the next copy showed an error box";
  // (It may say that its folder holds no title to show.)
  EXPECT_EQ(ErrorOutput("second").find("Already running"), std::string::npos) << ErrorOutput("second");
}

}  // namespace
