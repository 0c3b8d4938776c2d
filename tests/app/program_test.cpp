// The real program under the test display: it opens its window, shows black, and Alt+F4 ends it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The game's window id, once it is mapped; empty if it does not appear in time.
std::string WaitForWindow(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string id = Shell("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (!id.empty()) return id;
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

// Reads a binary PPM (P6, 8 bits) into RGB bytes.
bool ReadPpm(const fs::path& path, int& width, int& height, std::vector<unsigned char>& rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  if (!in || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) return false;
  in.get();
  rgb.resize(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return static_cast<size_t>(in.gcount()) == rgb.size();
}

// Waits up to the time-out for the child; its exit status, or -1 when it is still running.
int WaitForExit(pid_t pid, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(50ms);
  }
  return -1;
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the test suite's X display";
    folder_ = fs::temp_directory_path() / ("dk4_run_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    if (pid_ > 0 && WaitForExit(pid_, 0s) == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void Start() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.emplace_back("DK4_WINDOWED=1");
    env.emplace_back("SDL_VIDEODRIVER=x11");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = DK4_GAME_EXE;
    char* argv[] = {exe.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    ASSERT_EQ(posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  fs::path folder_;
  pid_t pid_ = -1;
};

TEST_F(ProgramRun, OpensABlackWindowAndAltF4EndsItCleanly) {
  std::ofstream(folder_ / "debug.log") << "stale log of an earlier run\n";
  Start();
  const std::string window = WaitForWindow(pid_);
  ASSERT_FALSE(window.empty()) << "the game's window did not appear";
  std::this_thread::sleep_for(1s);  // let it render a few frames
  ASSERT_EQ(WaitForExit(pid_, 0s), -1) << "the game ended on its own";
  EXPECT_FALSE(fs::exists(folder_ / "debug.log")) << "the stale log is deleted at start-up";

  const fs::path shot = folder_ / "shot.ppm";
  Shell("import -window " + window + " -depth 8 ppm:" + shot.string() + " 2>/dev/null");
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(ReadPpm(shot, width, height, rgb)) << "no screenshot of the window";
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  size_t lit = 0;
  for (unsigned char c : rgb) lit += c != 0;
  EXPECT_EQ(lit, 0u) << "the picture is not all black";

  // Sent to the window itself, since other tests' windows may hold the focus; tried again while
  // a loaded machine has not delivered it yet.
  int status = -1;
  for (int attempt = 0; attempt < 10 && status == -1; ++attempt) {
    Shell("xdotool key --window " + window + " alt+F4 2>/dev/null");
    status = WaitForExit(pid_, 1s);
  }
  EXPECT_EQ(status, 0) << "the game did not end cleanly after Alt+F4";
}

}  // namespace
