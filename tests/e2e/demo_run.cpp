/*
 * Runs the real game from outside and judges it by its picture: the demo data is built into a
 * temporary folder, the game starts on its own X display, xdotool sends it mouse and keys, and
 * colours in screenshots tell what it shows. The free functions recognise a scene, caption or glow
 * in one screenshot. DemoRun's waiting methods hand them shot_, which Shoot refreshes, so after a
 * successful wait a test can examine the very picture that matched. Scripts are replaced after
 * SetUp and before the game reads them; input needs the window_ that StartGameWindow finds.
 */
#include "e2e/demo_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Near(const Screenshot& s, int x, int y, unsigned colour) { return NearColour(s.At(x, y), colour, 14); }

bool SignIs(const Screenshot& s, Point sign, unsigned colour) { return Near(s, sign.x + 12, sign.y + 12, colour); }

bool TitleShown(const Screenshot& s) { return Near(s, 4, 2, kTitleSky) && SignIs(s, kNewGame, kSign); }

// The right and bottom edges are exclusive: 790 to 800 covers columns 790 to 799, and an empty
// rectangle counts 0.
int Count(const Screenshot& s, int left, int top, int right, int bottom, const std::function<bool(unsigned)>& is) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += is(s.At(x, y)) ? 1 : 0;
  return n;
}

int CountNear(const Screenshot& s, int left, int top, int right, int bottom, unsigned colour) {
  return Count(s, left, top, right, bottom, [&](unsigned p) { return NearColour(p, colour, 24); });
}

// The colour tells whose line it is. More than 150 matching pixels are needed in the bottom strip
// of 800 x 45, so a few stray ones do not pass for text.
bool Caption(const Screenshot& s, unsigned colour) { return CountNear(s, 0, 555, 800, 600, colour) > 150; }

bool NoCaption(const Screenshot& s) {
  return !Caption(s, kNarrator) && !Caption(s, kDekkel) && !Caption(s, kOrlisa) && !Caption(s, kGorvin);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadLog(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

bool InCave(const Screenshot& s) { return Near(s, 430, 466, kPool); }

bool FirstChamber(const Screenshot& s) {
  auto black = [&](int x, int y) { return Red(s.At(x, y)) + Green(s.At(x, y)) + Blue(s.At(x, y)) < 40; };
  return Near(s, 100, 560, 0x1e1814) && black(kTunnelX[1], kTunnelY + 30) && black(kTunnelX[3], kTunnelY + 30);
}

// Each mark must be lit or unlit exactly as asked: with marks 1, the pixel at 380 has to match and
// the one at 420 must not, so the picture with two marks is refused.
bool SecondChamber(const Screenshot& s, int marks) {
  constexpr unsigned kSecondFloor = 0x141c26, kMark = 0xbff6ff;
  return Near(s, 100, 560, kSecondFloor) && Near(s, 380, 518, kMark) == (marks >= 1) &&
         Near(s, 420, 518, kMark) == (marks >= 2);
}

bool LastChamber(const Screenshot& s) { return Near(s, 700, 560, 0x283848); }

// The index of the first crystal from the left of the table that is nearly white in all three
// channels, or -1 when none is.
int Glowing(const Screenshot& s) {
  for (int i = 0; i < 5; ++i) {
    const unsigned p = s.At(kTunnelX[i] + 1, kCrystalY);
    if (Red(p) > 190 && Green(p) > 190 && Blue(p) > 190) return i;
  }
  return -1;
}

void DemoRun::SetUp() {
  // Its own X server, so that the real pointer and keys of other tests never meet its clicks.
  display_.emplace();
  // The process id keeps test processes running side by side out of each other's folders; a
  // leftover folder with the same id is removed first.
  folder_ = fs::temp_directory_path() / ("dk4_demo_" + std::to_string(getpid()));
  fs::remove_all(folder_);
  std::string build = std::string(DK4_BINARY_DIR) + "/tools/dk4build " + DK4_SOURCE_DIR + "/demo " + folder_.string();
  ASSERT_EQ(std::system(build.c_str()), 0) << "the demo data did not build";
  // Sound plays silently at its real pace.
  env_ = {"ALSOFT_DRIVERS=null", "DK4_FRAME_LOG=" + (folder_ / "frames.log").string()};
}

// The games stop before their folder goes, as they log into it. The error code keeps a failed
// removal from throwing.
void DemoRun::TearDown() {
  StopGame(second_);
  StopGame(pid_);
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void DemoRun::ReplaceScript(const std::string& name, const std::string& lines) {
  std::ofstream(folder_ / "scripts" / (name + ".txt")) << lines;
}

// Makes up to three attempts, each later one on a fresh display, and gathers what every failed
// game logged for the final message.
void DemoRun::StartGameWindow() {
  std::string said;
  for (int attempt = 0; attempt < 3 && window_.empty(); ++attempt) {
    if (attempt > 0) {
      std::this_thread::sleep_for(2s);
      display_.emplace();
    }
    ASSERT_TRUE(display_->ok()) << "no Xvfb";
    pid_ = StartGame(folder_, env_, folder_ / "first.log");
    ASSERT_GT(pid_, 0);
    window_ = WaitForWindow(pid_, 90s);  // a machine busy with the other tests starts it slowly
    if (!window_.empty()) break;
    const int status = WaitForExit(pid_, 5s);
    said += "attempt " + std::to_string(attempt + 1) + ": the game " +
            (status == -1 ? std::string("still runs") : "ended with status " + std::to_string(status)) +
            " and said:\n" + ReadLog(folder_ / "first.log");
    StopGame(pid_);
    // Forgets the stopped process, so that TearDown is not handed its id again.
    pid_ = -1;
  }
  ASSERT_FALSE(window_.empty()) << "the game's window did not appear\n" << said;
}

void DemoRun::StartNewGame(const Picture& arrived) {
  // A failed ASSERT returns only from the function it stands in, so the failure must be passed on
  // here.
  ASSERT_NO_FATAL_FAILURE(StartGameWindow());
  ASSERT_TRUE(WaitFor(TitleShown, 90s)) << "the title scene did not appear after the start-up movies";
  ASSERT_TRUE(ActUntil([&] { ClickSign(kNewGame); }, arrived, 60s, 20s)) << "the new game did not arrive";
}

bool DemoRun::WaitFor(const Picture& shown, std::chrono::seconds timeout) {
  if (Poll(shown, timeout)) return true;
  KeepScreenshot("failed-" + std::to_string(++failures_));
  return false;
}

// A failed screenshot counts as not shown yet and is tried again. On success shot_ holds the
// matching picture.
bool DemoRun::Poll(const Picture& shown, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Shoot() && shown(shot_)) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

bool DemoRun::Shoot() { return shot_.Take(window_, folder_ / "shot.ppm"); }

// The act is repeated after every retry period without the picture, so it must bear repeating. The
// last poll may outlast the timeout: with 30s and 5s, an act at 29s is still watched until 34s.
bool DemoRun::ActUntil(const std::function<void()>& act, const Picture& shown, std::chrono::seconds timeout,
                       std::chrono::seconds retry) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    act();
    if (Poll(shown, retry)) return true;
  }
  KeepScreenshot("failed-" + std::to_string(++failures_));
  return false;
}

void DemoRun::MoveTo(int x, int y) {
  Shell("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " 2>/dev/null");
}

void DemoRun::Click(int x, int y) {
  MoveTo(x, y);
  std::this_thread::sleep_for(300ms);
  // The extra pixel makes a real motion even when the pointer already stood at x, y; the click
  // lands at x + 1.
  MoveTo(x + 1, y);
  Shell("xdotool click --window " + window_ + " 1 2>/dev/null");
}

void DemoRun::RightClick(int x, int y) {
  MoveTo(x, y);
  std::this_thread::sleep_for(300ms);
  Shell("xdotool click --window " + window_ + " 3 2>/dev/null");
}

void DemoRun::Drag(int fromX, int fromY, int toX, int toY) {
  MoveTo(fromX, fromY);
  std::this_thread::sleep_for(300ms);
  Shell("xdotool mousedown --window " + window_ + " 1 2>/dev/null");
  for (int i = 1; i <= 8; ++i) {
    std::this_thread::sleep_for(100ms);
    // Multiplying before dividing spreads the steps and ends exactly on the target: a distance of
    // 10 gives 1, 2, 3, 5, 6, 7, 8, 10.
    MoveTo(fromX + (toX - fromX) * i / 8, fromY + (toY - fromY) * i / 8);
  }
  std::this_thread::sleep_for(300ms);
  Shell("xdotool mouseup --window " + window_ + " 1 2>/dev/null");
}

void DemoRun::SkipLine() {
  MoveTo(700, 60);
  SkipLineHere();
}

void DemoRun::SkipLineHere() { Shell("xdotool keydown --window " + window_ + " ctrl click 1 keyup ctrl 2>/dev/null"); }

bool DemoRun::SkipLines() { return ActUntil([&] { SkipLine(); }, NoCaption, 60s, 2s); }

void DemoRun::Key(const std::string& key) { Shell("xdotool key --window " + window_ + " " + key + " 2>/dev/null"); }

void DemoRun::KeepScreenshot(const std::string& name) {
  // Does nothing unless DK4_SCREENSHOTS names a folder. It captures the window anew, so the
  // picture can be later than shot_.
  if (const char* dir = std::getenv("DK4_SCREENSHOTS"))
    Shell("import -window " + window_ + " " + (fs::path(dir) / (name + ".png")).string());
}

// Returns the game's exit status, or -1 if it still runs after ten presses a second apart.
int DemoRun::EndWithAltF4() {
  int status = -1;
  for (int attempt = 0; attempt < 10 && status == -1; ++attempt) {
    Key("alt+F4");
    status = WaitForExit(pid_, 1s);
  }
  return status;
}

// Sightings of the same crystal in a row count once: 2, 2, -1, 2, 4 gives 2, 4. After 90s the list
// may be shorter than count, so callers check its size.
std::vector<int> DemoRun::WatchGlows(size_t count) {
  std::vector<int> order;
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  // An hour back, so that the first caption is skipped at once; later skips are at least a second
  // apart.
  auto lastSkip = std::chrono::steady_clock::now() - 1h;
  while (order.size() < count && std::chrono::steady_clock::now() < deadline) {
    if (!Shoot()) continue;
    if (!NoCaption(shot_) && std::chrono::steady_clock::now() - lastSkip > 1s) {
      SkipLine();
      lastSkip = std::chrono::steady_clock::now();
    }
    const int glow = Glowing(shot_);
    if (glow >= 0 && (order.empty() || order.back() != glow)) order.push_back(glow);
  }
  return order;
}

void DemoRun::TakeTheGlowingTunnels(const std::vector<int>& order) {
  ASSERT_EQ(order.size(), 3u) << "three crystals did not glow";
  ASSERT_TRUE(ActUntil([&] { Tunnel(order[0]); }, [](const Screenshot& s) { return SecondChamber(s, 1); }, 30s, 6s))
      << "the first right tunnel did not lead to the second chamber";
  ASSERT_TRUE(ActUntil([&] { Tunnel(order[1]); }, [](const Screenshot& s) { return SecondChamber(s, 2); }, 30s, 6s))
      << "the second right tunnel did not lead on";
  ASSERT_TRUE(ActUntil([&] { Tunnel(order[2]); }, LastChamber, 30s, 6s)) << "the last tunnel did not solve the cave";
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Caption(s, kNarrator); }, 20s)) << "no word on the last chamber";
  ASSERT_TRUE(SkipLines()) << "the last chamber's lines did not end";
}

void DemoRun::PrintSlowestScene() {
  std::map<std::string, std::vector<double>> frames;
  std::ifstream log(folder_ / "frames.log");
  std::string line;
  while (std::getline(log, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) frames[line.substr(0, tab)].push_back(std::atof(line.c_str() + tab + 1));
  }
  std::string slowest;
  double median = -1, worst = 0;
  size_t total = 0;
  for (auto& [scene, times] : frames) {
    total += times.size();
    std::sort(times.begin(), times.end());
    // Frames logged without a scene name count in the total but cannot be the slowest scene. The
    // median is the element at size / 2, the upper middle one of an even number.
    if (scene.empty() || times[times.size() / 2] <= median) continue;
    slowest = scene;
    median = times[times.size() / 2];
    worst = times.back();
  }
  ASSERT_FALSE(slowest.empty()) << "the game logged no frame times";
  std::printf("frame times: %zu frames in %zu scenes; slowest scene \"%s\": median %.1f ms, worst %.1f ms\n", total,
              frames.size(), slowest.c_str(), median * 1000, worst * 1000);
}

// Finds the first loading scene after the last stretch of the given one: for "a", the log a,
// loading01, a, loading02, loading03 gives loading02. Empty when none follows.
std::string DemoRun::LoadingScreenAfter(const std::string& from) {
  std::ifstream log(folder_ / "frames.log");
  std::string line, loading;
  bool after = false;
  while (std::getline(log, line)) {
    const std::string scene = line.substr(0, line.find('\t'));
    if (scene == from) {
      after = true;
      loading.clear();
    } else if (after && loading.empty() && scene.rfind("loading", 0) == 0) {
      loading = scene;
    }
  }
  return loading;
}
