// The end-to-end tests' fixture: the demo data built into a folder of the test's own, the real
// game program started there on an X server of the test's own, real pointer and key events sent
// to its window, and screenshots to wait on.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/program_run.h"

using Picture = std::function<bool(const Screenshot&)>;

// Colours of the title (demo/pictures/menus) at points that no text or shape covers.
constexpr unsigned kTitleSky = 0x081a33;  // top of the title's sky
constexpr unsigned kSign = 0xe9c77b;      // face of a sign
constexpr unsigned kSignLit = 0xfff0b8;   // face of a sign under the mouse
constexpr unsigned kPanelFrame = 0xc9a55a;  // the brass frame of the pause list's panel and of a prompt
// Caption colours of the speakers, and of the hover captions and messages.
constexpr unsigned kNarrator = 0xffffff, kGorvin = 0xff8caa, kDekkel = 0xffff00, kOrlisa = 0x96ff64,
                   kMessage = 0x78b4ff;

// The title's signs: their top-left corners (demo/scenes/title.json).
struct Point {
  int x, y;
};
constexpr Point kContinue{60, 196}, kNewGame{60, 250}, kLoadGame{60, 304}, kOptions{60, 358}, kCredits{60, 412},
    kQuit{60, 466};

bool Near(const Screenshot& s, int x, int y, unsigned colour);
// A point of a sign's face, clear of its label and its rounded frame.
bool SignIs(const Screenshot& s, Point sign, unsigned colour);
bool TitleShown(const Screenshot& s);
// How many pixels of a box are near a colour, or pass a test.
int Count(const Screenshot& s, int left, int top, int right, int bottom, const std::function<bool(unsigned)>& is);
int CountNear(const Screenshot& s, int left, int top, int right, int bottom, unsigned colour);
// A caption of that colour at the bottom of the screen (more pixels than the cursor has).
bool Caption(const Screenshot& s, unsigned colour);
// No speaker's caption at the bottom of the screen.
bool NoCaption(const Screenshot& s);
inline unsigned Red(unsigned p) { return p >> 16 & 0xFF; }
inline unsigned Green(unsigned p) { return p >> 8 & 0xFF; }
inline unsigned Blue(unsigned p) { return p & 0xFF; }
inline bool Dark(unsigned p) { return Red(p) < 0x60 && Green(p) < 0x60 && Blue(p) < 0x60; }
std::string ReadLog(const std::filesystem::path& path);

// The sea cave, by its pool (demo/scenes/cave.json).
constexpr unsigned kPool = 0x16405a;
bool InCave(const Screenshot& s);
// The crystal chambers (demo/scenes/CavernInt02 to 04): their floors, the marks of the tunnels
// chosen right, and the five tunnels with their crystals above them. The first chamber's floor
// is the cave's too, where Dekkel and Orlisa may stand before the pool: the first chamber is told
// by its black tunnels.
bool FirstChamber(const Screenshot& s);
bool SecondChamber(const Screenshot& s, int marks);
bool LastChamber(const Screenshot& s);
constexpr int kTunnelX[5] = {120, 260, 400, 540, 680};
constexpr int kTunnelY = 420, kCrystalY = 262;
// The crystal that glows now, or -1: its middle spike turns white.
int Glowing(const Screenshot& s);

class DemoRun : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces a script of the built data ("scripts\<name>.txt") before the game starts, so that a
  // test can begin where it plays: a new game then runs the test's own chapter start.
  void ReplaceScript(const std::string& name, const std::string& lines);

  // Starts the game and waits for its window. A game that could not reach its X server at all is
  // started once more on a fresh one: under a full parallel run a fresh server now and then
  // refuses its first client.
  void StartGameWindow();
  // Starts the game, waits for the title and starts a new game there.
  void StartNewGame(const Picture& arrived);

  // Screenshots until `shown` holds, or the time-out passes. A screen that never showed it is
  // kept as DK4_SCREENSHOTS/failed-<n>.png, so that a failure can be looked at.
  bool WaitFor(const Picture& shown, std::chrono::seconds timeout = std::chrono::seconds(30));
  bool Poll(const Picture& shown, std::chrono::seconds timeout);
  // Takes one screenshot into shot_; false when the window could not be read.
  bool Shoot();

  // Acts and waits for the screen to answer; acts again when it does not answer within `retry`
  // (a fade, a loading screen or a message ignores input until it is over).
  bool ActUntil(const std::function<void()>& act, const Picture& shown,
                std::chrono::seconds timeout = std::chrono::seconds(30),
                std::chrono::seconds retry = std::chrono::seconds(4));

  void MoveTo(int x, int y);
  // The pointer comes to rest first, so that the game has seen it over the target before the
  // press, as a player's hand would.
  void Click(int x, int y);
  void ClickSign(Point sign) { Click(sign.x + 120, sign.y + 22); }
  void RightClick(int x, int y);
  // Presses over one point, moves there in steps, and lets go over another.
  void Drag(int fromX, int fromY, int toX, int toY);
  // Ctrl and a click: the spoken line ends at once. The click is made on the sky, where it can
  // choose no option of a choice box that opens meanwhile.
  void SkipLine();
  // The same where the mouse is now, which in a mini-game steers the player.
  void SkipLineHere();
  // Skips spoken lines until no caption is left.
  bool SkipLines();
  void Key(const std::string& key);

  // Keeps the last screenshot as DK4_SCREENSHOTS/<name>.png, for the README.
  void KeepScreenshot(const std::string& name);

  int EndWithAltF4();

  // The order in which `count` crystals of a chamber glow, read off the screen; spoken lines
  // before the glows are skipped.
  std::vector<int> WatchGlows(size_t count);
  void Tunnel(int i) { Click(kTunnelX[i], kTunnelY); }
  // The three tunnels in the order their crystals glowed: through the second chamber, one mark and
  // then two, into the last chamber, whose lines are skipped.
  void TakeTheGlowingTunnels(const std::vector<int>& order);

  // Prints the frame times the game logged over the run: the scene whose median frame is the
  // slowest, with that median and its worst frame.
  void PrintSlowestScene();
  // The name of the first loading screen the game logged frames of after its last frame of the
  // scene `from`, or "" when none; read once the game has ended.
  std::string LoadingScreenAfter(const std::string& from);

  std::optional<PrivateDisplay> display_;
  std::filesystem::path folder_;
  std::vector<std::string> env_;
  pid_t pid_ = -1, second_ = -1;
  std::string window_;
  Screenshot shot_;
  int failures_ = 0;
};
