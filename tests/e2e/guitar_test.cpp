// The concert played to its end by the real program: Dekkel plays his guitar on the stage, the test
// plucks each string whose note glows on it, the amplifier's green meter climbs to its top, and
// the win shows the credits behind the end's loading screen and returns to the title, where the
// lighthouse now shines. It starts one level short of the win, as a restored game would.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/demo_run.h"

namespace {

using namespace std::chrono_literals;

// demo/scenes/stage.json: the strings' rows, numbered as the pluck numbers them, the neck they
// cross, and the amplifier's meter.
constexpr int kStringRow[6] = {230, 275, 320, 365, 410, 455};
constexpr int kNeckLeft = 150, kNeckRight = 580, kNeckTop = 196, kNeckBottom = 482;
constexpr unsigned kNeck = 0x3a2414, kCreditsSky = 0x2a0b3a;
// demo/pictures/menus: the lantern of the title's lighthouse, lit once the game is won.
constexpr unsigned kLanternLit = 0xfff6c8;

bool OnStage(const Screenshot& s) { return Near(s, 160, 205, kNeck); }
bool CreditsShown(const Screenshot& s) { return Near(s, 4, 2, kCreditsSky); }
// The meter's top lamp, lit at level 10 only, and the meter's lit part, the greener the higher.
bool AmplifierFull(const Screenshot& s) { return Near(s, 690, 262, 0x8cff8c); }
bool MeterGreen(const Screenshot& s) {
  const unsigned p = s.At(690, 300);
  return Green(p) > 0xc0 && Green(p) > Red(p) + 0x60;
}
// Dekkel in his yellow raincoat, left of the neck, and the guitar he plays.
bool DekkelPlays(const Screenshot& s) {
  const int coat = Count(s, 0, 280, 150, 540, [](unsigned p) { return Red(p) > 0xa0 && Green(p) > 0x80 && Blue(p) < 0x60; });
  const int guitar = Count(s, 0, 280, 150, 540, [](unsigned p) { return NearColour(p, 0xb8662a, 40); });
  return coat > 200 && guitar > 50;
}

bool White(unsigned p) { return Red(p) > 235 && Green(p) > 235 && Blue(p) > 235; }

// The string of a note that glows on it, and where: the glow's dot is the only white patch of
// six by six pixels on the neck (the notes' rims are thinner).
bool FindGlow(const Screenshot& s, int* string, int* x) {
  for (int y = kNeckTop; y < kNeckBottom; y += 3)
    for (int left = kNeckLeft; left < kNeckRight; left += 3) {
      bool patch = true;
      for (int dy = 0; dy < 6 && patch; dy += 2)
        for (int dx = 0; dx < 6 && patch; dx += 2) patch = White(s.At(left + dx, y + dy));
      if (!patch) continue;
      int nearest = 0;
      for (int i = 1; i < 6; ++i)
        if (std::abs(kStringRow[i] - y) < std::abs(kStringRow[nearest] - y)) nearest = i;
      *string = nearest;
      *x = left;
      return true;
    }
  return false;
}

}  // namespace

class GuitarGame : public DemoRun {
 protected:
  // No rest before the press: a glowing note is on its string for less than half a second.
  void Pluck(int string, int x) {
    Shell("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " +
          std::to_string(kStringRow[string]) + " click 1 2>/dev/null");
  }
};

TEST_F(GuitarGame, PluckedNotesFillTheAmplifierAndTheWinEndsTheGame) {
  ReplaceScript("chap1start", "fade out\nlocation Chapter2B 0 loading01 stage\nfade in\n");
  // Level 9 of 10: five more notes win.
  ReplaceScript("concert", "tag guitarstatus 9\nguitar load\n");
  ASSERT_NO_FATAL_FAILURE(StartNewGame(OnStage));
  EXPECT_TRUE(WaitFor(DekkelPlays, 20s)) << "nobody plays on the stage";
  // The stage may still be fading in when Dekkel is first seen.
  EXPECT_TRUE(WaitFor(MeterGreen, 10s)) << "the amplifier's meter does not read well at level 9";

  const auto deadline = std::chrono::steady_clock::now() + 60s;
  bool kept = false, full = false;
  while (std::chrono::steady_clock::now() < deadline && !full) {
    if (!Shoot()) continue;
    full = AmplifierFull(shot_);
    int string = 0, x = 0;
    if (!full && FindGlow(shot_, &string, &x)) {
      if (!kept) KeepScreenshot("guitar"), kept = true;
      Pluck(string, x);
      std::this_thread::sleep_for(100ms);  // the pluck takes the note away before the next look
    }
  }
  ASSERT_TRUE(full) << "the amplifier never reached its top";
  // The last pluck left the pointer on a string, where the title has its signs: one under the
  // pointer would show lit. Aside, below the strings and right of every sign.
  MoveTo(700, 560);
  // Gorvin's bravo, the credits, and the title again.
  ASSERT_TRUE(WaitFor(CreditsShown, 60s)) << "the win did not show the credits";
  ASSERT_TRUE(WaitFor(TitleShown, 30s)) << "the credits did not return to the title";
  // The title may still be fading in when its sky and signs first read as shown.
  EXPECT_TRUE(WaitFor([](const Screenshot& s) { return Near(s, 690, 181, kLanternLit); }, 10s))
      << "the title's lighthouse stayed dark after the win";
  EXPECT_EQ(EndWithAltF4(), 0);
  EXPECT_EQ(LoadingScreenAfter("stage"), "loading the end") << "the credits came behind another chapter's loading screen";
}
