// The real program saves and loads through its pages, driven by X pointer and key events: a flag
// raised in a room is saved from the pause menu with a typed description, the game returns to the
// title, where the load page brings the room back with its flag.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/image_files.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr unsigned kTitle = 0x203060;
constexpr unsigned kRoom = 0x305020;
constexpr unsigned kFlag = 0xf0f000;
// Where the room's pictures stand.
constexpr int kRaiseX = 100, kRaiseY = 400;  // the button that raises the flag, 100 x 100
constexpr int kFlagX = 600, kFlagY = 200;    // the flag, 100 x 100, shown while the tag is set

// The game: a title with a start and a load button, and a room of chapter 1 whose button raises
// a flag.
void WriteGameSources(const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream(dir / "game.json") << R"({
  "texts": [
    {"file": "elements\\text\\interface.txt", "lines": ["ok=Ok", "cancel=Cancel", "yes=Yes", "no=No",
      "quit=Back to the title?", "savegame=Save game", "loadgame=Load game", "delete=Delete",
      "over=Save over it?", "save=Game saved", "load=Game loaded"]},
    {"file": "elements\\text\\pausemenu.txt", "lines": ["Resume", "Options", "Save game", "Load game", "Quit game"]}
  ],
  "fonts": [
    {"file": "fonts\\CyrillicHover.ttf", "family": "CyrillicHover",
     "from": ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]}
  ],
  "pictures": [
    {"file": "pictures\\title.tga", "width": 800, "height": 600, "ops": [{"fill": "#203060"}]},
    {"file": "pictures\\start.tga", "width": 200, "height": 60, "ops": [{"fill": "#e0a020"}]},
    {"file": "pictures\\load.tga", "width": 200, "height": 60, "ops": [{"fill": "#20c0a0"}]},
    {"file": "pictures\\room.tga", "width": 800, "height": 600, "ops": [{"fill": "#305020"}]},
    {"file": "pictures\\raise.tga", "width": 100, "height": 100, "ops": [{"fill": "#c02080"}]},
    {"file": "pictures\\flag.tga", "width": 100, "height": 100, "ops": [{"fill": "#f0f000"}]}
  ],
  "scenes": ["title.json", "room.json"],
  "locations": [
    {"file": "scenes\\menus.loc", "entries": [[1, "scenes\\title.dk4"]]},
    {"file": "scenes\\Chapter1Room.loc", "entries": [[1, "scenes\\room.dk4"]]}
  ]
})";
  std::ofstream(dir / "title.json") << R"({
  "file": "scenes\\title.dk4", "name": "title",
  "objects": [
    {"type": "2DOB", "name": "pictures\\title.tga", "position": [0, 0, 0]},
    {"type": "2DOB", "name": "pictures\\start.tga", "position": [300, 200, 0], "rect": [300, 200, 500, 260],
     "events": "location Chapter1Room", "sortDepth": 1},
    {"type": "2DOB", "name": "pictures\\load.tga", "position": [300, 300, 0], "rect": [300, 300, 500, 360],
     "events": "initload", "sortDepth": 1}
  ]
})";
  std::ofstream(dir / "room.json") << R"({
  "file": "scenes\\room.dk4", "name": "room",
  "objects": [
    {"type": "2DOB", "name": "pictures\\room.tga", "position": [0, 0, 0]},
    {"type": "2DOB", "name": "pictures\\raise.tga", "position": [100, 400, 0], "rect": [100, 400, 200, 500],
     "events": "tag flag 1, update", "sortDepth": 1},
    {"type": "2DOB", "name": "pictures\\flag.tga", "position": [600, 200, 0], "visible": "tag flag", "sortDepth": 1}
  ]
})";
}

bool Near(unsigned a, unsigned b) { return NearColour(a, b, 10); }

// A colour under the pages' black shade of alpha 192.
unsigned Shaded(unsigned rgb) {
  unsigned out = 0;
  for (int shift : {16, 8, 0}) out |= (((rgb >> shift) & 0xFF) * 63 / 255) << shift;
  return out;
}

// The rows of the menu's list labels: runs of rows with white pixels in the middle of the screen.
std::vector<int> LabelRows(const Screenshot& s) {
  std::vector<int> centres;
  int top = -1, last = -1;
  for (int y = 60; y < 540; ++y) {
    bool white = false;
    for (int x = 250; x < 550 && !white; ++x) white = NearColour(s.At(x, y), 0xffffff, 30);
    if (white) {
      if (top == -1 || y > last + 4) {
        if (top != -1) centres.push_back((top + last) / 2);
        top = y;
      }
      last = y;
    }
  }
  if (top != -1) centres.push_back((top + last) / 2);
  return centres;
}

class SaveLoadRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dk4_saveload_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    WriteGameSources(folder_ / "source");
    const std::string build = std::string(DK4_BINARY_DIR) + "/tools/dk4build " + (folder_ / "source").string() + " " +
                              (folder_ / "game").string();
    ASSERT_EQ(std::system(build.c_str()), 0) << "the game data did not build";
    fs::create_directories(folder_ / "game" / "saved");
  }
  void TearDown() override {
    StopGame(pid_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Starts the game on a display of its own, once that display takes clients; under a full
  // parallel run a fresh server now and then refuses its first ones, and then a fresh one is tried.
  bool Start() {
    for (int attempt = 0; attempt < 5 && window_.empty(); ++attempt) {
      display_.emplace();
      if (!display_->ok()) continue;
      for (int i = 0; i < 50 && Shell("xdotool getdisplaygeometry 2>/dev/null").empty(); ++i)
        std::this_thread::sleep_for(100ms);
      pid_ = StartGame(folder_ / "game", {"ALSOFT_DRIVERS=null"}, folder_ / "game.log");
      if (pid_ <= 0) return false;
      window_ = WaitForWindow(pid_, 90s);
      if (window_.empty()) {
        StopGame(pid_);
        pid_ = -1;
        std::this_thread::sleep_for(1s);
      }
    }
    return !window_.empty();
  }
  // Screenshots until `shown` holds, or the time-out passes.
  bool WaitFor(const std::function<bool(const Screenshot&)>& shown, std::chrono::seconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (shot_.Take(window_, folder_ / "shot.ppm") && shown(shot_)) return true;
      std::this_thread::sleep_for(150ms);
    }
    return false;
  }
  void Click(int x, int y) {
    // A move first, so that the game knows where the pointer is when the press comes.
    Shell("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " 2>/dev/null");
    std::this_thread::sleep_for(300ms);
    Shell("xdotool mousemove --window " + window_ + " " + std::to_string(x + 1) + " " + std::to_string(y) +
          " click 1 2>/dev/null");
  }
  void Keys(const std::string& keys) {
    Shell("xdotool key --delay 80 --window " + window_ + " " + keys + " 2>/dev/null");
  }
  std::string Said() const {
    std::ifstream in(folder_ / "game.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::optional<PrivateDisplay> display_;
  fs::path folder_;
  pid_t pid_ = -1;
  std::string window_;
  Screenshot shot_;
};

}  // namespace

TEST_F(SaveLoadRun, AGameSavedFromThePauseMenuIsLoadedFromTheTitle) {
  ASSERT_TRUE(Start()) << "the game's window did not appear\n" << Said();
  auto title = [](const Screenshot& s) { return Near(s.At(5, 5), kTitle); };
  auto room = [](const Screenshot& s) { return Near(s.At(5, 5), kRoom); };
  auto flagShown = [](const Screenshot& s) { return Near(s.At(kFlagX + 50, kFlagY + 50), kFlag); };
  // Nothing but the room's pictures: no menu, no message.
  auto onlyTheRoom = [](const Screenshot& s) {
    for (int y = 0; y < 600; y += 2) {
      for (int x = 0; x < 800; x += 2) {
        const bool raise = x >= kRaiseX && x < kRaiseX + 100 && y >= kRaiseY && y < kRaiseY + 100;
        const bool flag = x >= kFlagX && x < kFlagX + 100 && y >= kFlagY && y < kFlagY + 100;
        if (!raise && !flag && !Near(s.At(x, y), kRoom)) return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(WaitFor(title, 90s)) << "no title\n" << Said();

  Click(400, 230);
  ASSERT_TRUE(WaitFor(room)) << "the start button did not lead to the room";
  EXPECT_FALSE(flagShown(shot_));
  Click(kRaiseX + 50, kRaiseY + 50);
  ASSERT_TRUE(WaitFor(flagShown)) << "the flag was not raised";

  // Escape opens the pause list; S on it the save page, where the description is typed.
  // The five labels at rest, the same in two screenshots: keys are ignored while the list slides.
  auto listShown = [previous = std::vector<int>()](const Screenshot& s) mutable {
    const std::vector<int> rows = LabelRows(s);
    const bool still = rows.size() == 5 && rows == previous;
    previous = rows;
    return still;
  };
  // A prompt dims the labels and shows its question and buttons in the middle.
  auto promptShown = [](const Screenshot& s) {
    const std::vector<int> rows = LabelRows(s);
    return !rows.empty() && rows.size() <= 3 && rows.front() > 240 && rows.back() < 340;
  };
  Keys("Escape");
  ASSERT_TRUE(WaitFor(listShown)) << "no pause list";
  Keys("s");
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Near(s.At(5, 5), Shaded(kRoom)); })) << "no save page";
  Keys("r i v e r Return");
  const fs::path saved = folder_ / "game" / "saved";
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!(fs::exists(saved / "slot1.dk4") && fs::exists(saved / "slot1.bmp")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(fs::exists(saved / "slot1.dk4") && fs::exists(saved / "slot1.bmp")) << "nothing was saved";
  ASSERT_TRUE(WaitFor(room)) << "the menu did not close after the save";
  std::ifstream game(saved / "slot1.dk4", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(game), {}};
  EXPECT_EQ(bytes.substr(0, 9), "CSEDRIVER");
  // The thumbnail, renamed into place once written whole, is the room with its flag, without the menu.
  const RgbaPicture thumbnail = ReadWithConvert((saved / "slot1.bmp").string());
  ASSERT_EQ(thumbnail.width, 200);
  EXPECT_TRUE(NearColour(thumbnail.Argb(10, 10) & 0xFFFFFF, kRoom, 10));
  EXPECT_TRUE(NearColour(thumbnail.Argb((kFlagX + 50) / 4, (kFlagY + 50) / 4) & 0xFFFFFF, kFlag, 10));

  // Back to the title through the list's last item, once the "saved" message has gone: it holds
  // the keys while it shows.
  ASSERT_TRUE(WaitFor(onlyTheRoom)) << "the saved message stays";
  Keys("Escape");
  ASSERT_TRUE(WaitFor(listShown)) << "no pause list";
  const int quitRow = LabelRows(shot_)[4];
  Click(400, quitRow);
  ASSERT_TRUE(WaitFor(promptShown)) << "no quit prompt";
  Keys("Return");
  ASSERT_TRUE(WaitFor(title)) << "the game did not return to the title";

  // The title's load button opens the load page with the saved slot chosen; a click on it and ok.
  Click(400, 330);
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Near(s.At(5, 5), Shaded(kTitle)); })) << "no load page";
  Click(150, 200);
  Keys("Return");
  ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return room(s) && flagShown(s); }))
      << "the saved room with its flag did not come back";
}
