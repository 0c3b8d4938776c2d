// The flight across the bay played by the real program: it takes off from the lighthouse, where
// the flying boat waits on the grass, late in the flight, as a restored game would. Left to fall,
// the boat comes down on the drawn sea and the flight starts again ten seconds earlier; steered
// by holding and releasing the mouse button clear of the jellyfish seen on the screen, it lands
// in the island's store.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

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

// The bells' tops in one column of the sky: a bell pixel after a clear stretch starts another
// bell. Bells low enough to pass under the flyer whatever he does, and the lamp of Kelm down by
// the sea, are not looked at; nor the track, whose lamp at its right end has a bell's colours.
std::vector<int> TopsOfBells(const Screenshot& s, int x) {
  std::vector<int> tops;
  int clear = 1000;
  for (int y = 40; y < 470; ++y) {
    if (!Bell(s.At(x, y))) {
      ++clear;
      continue;
    }
    if (clear > 30) tops.push_back(y);
    clear = 0;
  }
  return tops;
}

// The flyer's box reaches 60 rows above his keel and a jellyfish's from 55 above its point to 15
// below, its point 56 rows below its bell's top (the cap, narrower than the rim, up to 10 rows
// above the top seen in a column): the keel rows, with a margin, that hit a bell topped at `top`.
constexpr int kAboveBell = 17, kBelowBell = 139;
// The keel's rows the flyer can keep: below him the sea, and above the height he climbs to.
constexpr int kHighest = 115, kLowest = 340;

struct Band {
  int low, high;  // rows, low < high
};

// The rows of [kHighest, kLowest] clear of every bell in the columns from `left` to the flyer's
// right (the jellyfish come from the left; one wholly right of the flyer has passed him), in bands
// wide enough for the flyer to keep to.
std::vector<Band> ClearBands(const Screenshot& s, int left) {
  std::vector<Band> blocked;
  for (int x = std::max(left, 0); x <= kFlyerRight + 70; x += 2)
    for (int top : TopsOfBells(s, x)) blocked.push_back({top - kAboveBell, top + kBelowBell});
  std::sort(blocked.begin(), blocked.end(), [](const Band& a, const Band& b) { return a.low < b.low; });
  std::vector<Band> clear;
  int from = kHighest;
  for (const Band& b : blocked) {
    if (b.low > from + 30) clear.push_back({from, std::min(b.low, kLowest)});
    from = std::max(from, b.high);
    if (from >= kLowest) break;
  }
  if (from < kLowest - 30) clear.push_back({from, kLowest});
  return clear;
}

// The band of `bands` nearest to `row`; none when there are none.
const Band* Nearest(const std::vector<Band>& bands, int row) {
  const Band* best = nullptr;
  int distance = 0;
  for (const Band& b : bands) {
    const int d = row < b.low ? b.low - row : row > b.high ? row - b.high : 0;
    if (!best || d < distance) best = &b, distance = d;
  }
  return best;
}

// Where the flyer's keel should go: to the clear rows nearest to it, staying on its side of the
// jellyfish about to reach it and, where that leaves room, clear of those coming after them; in
// the middle of the sky while none comes. -1 when no jellyfish is on its way.
int TargetRow(const Screenshot& s, int flyer) {
  const std::vector<Band> nearBands = ClearBands(s, kFlyerLeft - 120), farBands = ClearBands(s, 0);
  if (farBands.size() == 1 && farBands[0].low == kHighest && farBands[0].high == kLowest) return -1;
  const Band* side = Nearest(nearBands, flyer);
  if (!side) return 220;  // no way past: wait in the middle
  std::vector<Band> within;
  for (const Band& b : farBands)
    if (b.high > side->low && b.low < side->high) within.push_back({std::max(b.low, side->low), std::min(b.high, side->high)});
  const Band* band = within.empty() ? side : Nearest(within, flyer);
  // A band reaching the highest rows is kept by holding the button down: the flyer climbs no higher.
  if (band->low == kHighest) return flyer > band->high - 12 ? band->high - 12 : kHighest - 20;
  if (band->high - band->low <= 24) return (band->low + band->high) / 2;
  return std::clamp(220, band->low + 12, band->high - 12);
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

  // At the foot of the lighthouse with the lamp lit, where Zebuloth's flying boat waits, five
  // seconds from the end of the flight with the one jellyfish that a resumed flight sends; its
  // spot on the grass takes off.
  void TakeOff() {
    ReplaceScript("chap1start",
                  "tag lenslit 1\ntag atlighthouse 1\nfade out\nlocation Chapter2Lighthouse 0 lighthouse\nfade in\n");
    ReplaceScript("flight", "chopper load 65\n");
    ASSERT_NO_FATAL_FAILURE(StartNewGame([](const Screenshot& s) { return !TitleShown(s); }));
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return CountNear(s, kFlyer.x - 60, kFlyer.y - 40, kFlyer.x + 60,
                                                                   kFlyer.y + 40, kHull) > 300; }, 20s))
        << "no flying boat on the lighthouse's grass";
    ASSERT_TRUE(ActUntil([&] { Click(kFlyer.x, kFlyer.y); }, InSky, 60s, 8s)) << "the flyer did not take off";
  }

  bool held_ = false;
};

TEST_F(FlightGame, LeftToFallTheBoatComesDownOnTheDrawnSeaAndTheFlightStartsAgain) {
  ASSERT_NO_FATAL_FAILURE(TakeOff());
  // The boat is down when its keel reaches the drawn sea: the screen fades there.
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
  EXPECT_EQ(EndWithAltF4(), 0);
}

TEST_F(FlightGame, ZebulothFliesFromTheLighthousePastTheJellyfishToTheIsland) {
  ASSERT_NO_FATAL_FAILURE(TakeOff());
  // He passes over the jellyfish or under them, and waits in the middle while none comes.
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
    const int planned = TargetRow(shot_, flyer);
    const int target = planned < 0 ? 220 : planned;
    if (flyer > target + 4) Hold(true);
    if (flyer < target - 4) Hold(false);
    // Taking the picture holds the test up: only once the flyer is out of the jellyfish's way.
    const bool onCourse = target < kHighest ? flyer < kHighest + 10 : std::abs(flyer - target) < 8;
    if (planned >= 0 && !kept && onCourse) KeepScreenshot("flight"), kept = true;
  }
  Hold(false);
  EXPECT_GT(flown, 5) << "the flyer was not seen in the sky";
  ASSERT_TRUE(WaitFor(InStore, 30s)) << "the flight did not land in the island's store";
  EXPECT_LT(lowestFlyer, 350) << "the flyer fell into the bay";
  EXPECT_EQ(EndWithAltF4(), 0);
  EXPECT_EQ(LoadingScreenAfter("sky"), "loading island") << "the island came behind another chapter's loading screen";
}
