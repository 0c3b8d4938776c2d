// The flight across the bay played to its end by the real program: it takes off from the
// lighthouse, where the flying boat waits on the grass, late in the flight, as a restored game
// would. Left to fall, the boat comes down on the drawn sea, and the flight starts again ten
// seconds earlier; then the test holds and releases the mouse button to keep it clear of the
// jellyfish it sees on the screen, until the flight lands in the island's store.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "e2e/demo_run.h"

namespace {

using namespace std::chrono_literals;

// demo/scenes/sky.json and demo/pictures/sky: the track of the way across, the flyer's column
// on the screen, and the store's back wall.
constexpr unsigned kTrack = 0x8898c0;
constexpr int kFlyerLeft = 595, kFlyerRight = 625;
constexpr unsigned kStoreWall = 0x4a4038;
// demo/scenes/lighthouse.json: the hot spot of the flyer, and the flying boat on the grass.
constexpr Point kFlyer{660, 450};
constexpr unsigned kHull = 0x844323;  // its side in the dusk light

bool InSky(const Screenshot& s) { return Near(s, 400, 26, kTrack); }
bool InStore(const Screenshot& s) { return Near(s, 250, 15, kStoreWall); }

// The first row of the sea, below the sky's lightest row at the horizon, in a column clear of the
// flyer, the island and the lamp of Kelm (and, right after the take-off, of the jellyfish).
int SeaRow(const Screenshot& s) {
  int lightest = 0, row = -1;
  for (int y = 60; y < 600; ++y)
    if (const unsigned p = s.At(300, y); int(Red(p) + Green(p) + Blue(p)) > lightest)
      lightest = int(Red(p) + Green(p) + Blue(p)), row = y;
  return row + 1;
}

// The jellyfish's bells are its most saturated colours; the flyer's yellow icon on the track is
// no jellyfish.
bool Bell(unsigned p) {
  const unsigned hi = std::max({Red(p), Green(p), Blue(p)}), lo = std::min({Red(p), Green(p), Blue(p)});
  return hi - lo >= 90 && Blue(p) >= 100;
}

// The screen row of the rightmost jellyfish's point (its bell's top is 56 pixels above it), or
// -1 when none is in the sky. Bells low enough to pass under the flyer whatever he does, and
// the lamp of Kelm down by the sea, are not looked at; nor the track, whose lamp at its right
// end has a bell's colours.
int TopOfBell(const Screenshot& s, int x) {
  for (int y = 40; y < 470; ++y)
    if (Bell(s.At(x, y))) return y;
  return -1;
}

int JellyfishRow(const Screenshot& s) {
  for (int x = 798; x >= 0; x -= 2) {
    int top = TopOfBell(s, x);
    if (top < 0) continue;
    // The cap on the bell is narrower than its rim: the whole width of the bell is looked at.
    for (int left = x - 2; left >= 0 && left > x - 60; left -= 2)
      if (const int t = TopOfBell(s, left); t >= 0) top = std::min(top, t);
    return top + 56;
  }
  return -1;
}

// The row of the flying boat's keel, the flyer's point: the lowest warm pixel of its wooden hull
// (the sky and the sea are always bluer than red, and a pink jellyfish passing by bluer than
// green).
int FlyerRow(const Screenshot& s) {
  for (int y = 440; y >= 60; --y)
    for (int x = kFlyerLeft; x <= kFlyerRight; ++x) {
      const unsigned p = s.At(x, y);
      if (Red(p) > Blue(p) + 15 && Green(p) >= Blue(p)) return y + 1;
    }
  return -1;
}

}  // namespace

class FlightGame : public DemoRun {
 protected:
  void Hold(bool down) {
    if (down == held_) return;
    held_ = down;
    Shell("xdotool " + std::string(down ? "mousedown" : "mouseup") + " --window " + window_ + " 1 2>/dev/null");
  }
  bool held_ = false;
};

TEST_F(FlightGame, ZebulothFliesFromTheLighthousePastTheJellyfishToTheIsland) {
  // At the foot of the lighthouse with the lamp lit, where Zebuloth's flyer waits.
  ReplaceScript("chap1start",
                "tag lenslit 1\ntag atlighthouse 1\nfade out\nlocation Chapter2Lighthouse 0 lighthouse\nfade in\n");
  // Five seconds from the end of the flight, with the one jellyfish that a resumed flight sends.
  ReplaceScript("flight", "chopper load 65\n");
  ASSERT_NO_FATAL_FAILURE(StartNewGame([](const Screenshot& s) { return !TitleShown(s); }));
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return CountNear(s, kFlyer.x - 60, kFlyer.y - 40, kFlyer.x + 60,
                                                                 kFlyer.y + 40, kHull) > 300; }, 20s))
      << "no flying boat on the lighthouse's grass";
  ASSERT_TRUE(ActUntil([&] { Click(kFlyer.x, kFlyer.y); }, InSky, 60s, 8s)) << "the flyer did not take off";

  // Left to fall, the boat is down when its keel reaches the drawn sea: the screen fades there.
  const int sea = SeaRow(shot_);
  int keel = -1;
  const auto fall = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < fall) {
    if (!Shoot()) continue;
    if (!InSky(shot_)) break;
    if (const int row = FlyerRow(shot_); row >= 0) keel = row;
  }
  ASSERT_FALSE(InSky(shot_)) << "the fall did not end the flight";
  // The screenshots come a fifth of a second apart, while the boat falls 70 rows a second.
  EXPECT_NEAR(keel, sea, 20) << "the boat came down where no sea is drawn";
  ASSERT_TRUE(WaitFor(InSky, 20s)) << "the flight did not start again";

  // The flyer's box reaches 60 rows above his feet and a jellyfish's from 55 above its point to
  // 15 below: he passes over it or under it, and waits in the middle while none comes.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  int lowestFlyer = 0, flown = 0;
  bool kept = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!Shoot()) continue;
    if (InStore(shot_)) break;
    const int flyer = FlyerRow(shot_);
    if (!InSky(shot_) || flyer < 0) {
      Hold(false);
      continue;
    }
    ++flown;
    lowestFlyer = std::max(lowestFlyer, flyer);
    const int jelly = JellyfishRow(shot_);
    const int target = jelly < 0 ? 220 : jelly >= 190 ? 125 : jelly + 100;
    if (flyer > target + 4) Hold(true);
    if (flyer < target - 4) Hold(false);
    // Taking the picture holds the test up: only once the flyer is out of the jellyfish's way.
    if (jelly >= 0 && !kept && std::abs(flyer - target) < 8) KeepScreenshot("flight"), kept = true;
  }
  Hold(false);
  EXPECT_GT(flown, 5) << "the flyer was not seen in the sky";
  ASSERT_TRUE(WaitFor(InStore, 30s)) << "the flight did not land in the island's store";
  EXPECT_LT(lowestFlyer, 350) << "the flyer fell into the bay";
  EXPECT_EQ(EndWithAltF4(), 0);
  EXPECT_EQ(LoadingScreenAfter("sky"), "loading island") << "the island came behind another chapter's loading screen";
}
