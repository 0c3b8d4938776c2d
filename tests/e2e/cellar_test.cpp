// The cellar maze played to its end by the real program: down through the hut's trapdoor into the
// dark, where only the lantern's circle around Dekkel shows the way; he runs after the mouse along
// the corridors to Gorvin's sea chest, and back to the ladder, which leads up into the hut. A quick
// load by the open chest brings the maze back as it was saved on the way; a return to the title
// from the chest, and Continue there, bring it back with Dekkel running after the mouse again.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "e2e/demo_run.h"

namespace {

using namespace std::chrono_literals;

// demo/scenes/cellar.json: seen from straight above, one walk-grid cell is 50 x 50 pixels, and
// these are the cells (column, row) where the way from the ladder to the chest turns.
constexpr Point kWay[] = {{1, 2}, {1, 3}, {3, 3}, {3, 1}, {7, 1}, {7, 3}, {5, 3},
                          {5, 5}, {7, 5}, {7, 7}, {11, 7}, {11, 9}, {14, 9}};
constexpr Point kLadder{75, 55};
constexpr Point kTrapdoor{220, 505};
constexpr unsigned kHutWindow = 0x8fd0ee, kFloor = 0x5a4a3a, kChart = 0xd8c8a0;

Point Middle(Point cell) { return {cell.x * 50 + 25, cell.y * 50 + 25}; }

bool InHut(const Screenshot& s) { return Near(s, 360, 120, kHutWindow); }
bool Black(unsigned p) { return Red(p) + Green(p) + Blue(p) < 12; }
// The middle of the screen and its far corner lie in the dark, away from the ladder.
bool InCellar(const Screenshot& s) { return Black(s.At(400, 300)) && Black(s.At(790, 540)); }

// Dekkel's yellow shirt seen from above: the middle of its pixels, or none when too few show.
std::optional<Point> Dekkel(const Screenshot& s) {
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < 550; ++y)
    for (int x = 0; x < 800; ++x) {
      const unsigned p = s.At(x, y);
      if (Red(p) > 170 && Green(p) > 110 && Blue(p) < 90 && Red(p) > Blue(p) + 100) sx += x, sy += y, ++n;
    }
  if (n < 20) return std::nullopt;
  return Point{static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

bool Within(std::optional<Point> p, Point target, int distance) {
  return p && std::abs(p->x - target.x) <= distance && std::abs(p->y - target.y) <= distance;
}

// Dark all round but for the circle of light around Dekkel.
bool DarkBut(const Screenshot& s, Point where) {
  return Within(Dekkel(s), where, 30) && Black(s.At(where.x < 400 ? where.x + 400 : where.x - 400, where.y)) &&
         CountNear(s, where.x - 90, where.y - 90, where.x + 90, where.y + 90, kFloor) > 500;
}

class CellarMaze : public DemoRun {
 protected:
  // Spoken lines skipped where the mouse is, so that Dekkel, who runs after it, stays put.
  bool SkipLinesHere() { return ActUntil([&] { SkipLineHere(); }, NoCaption, 60s, 2s); }

  // Dekkel by the chest: it opens on the chart, and the narrator says what it shows.
  bool OpenTheChest() {
    return WaitFor(
        [](const Screenshot& s) { return Caption(s, kNarrator) && CountNear(s, 710, 515, 740, 535, kChart) > 100; },
        20s);
  }

  // The mouse on a point, and Dekkel standing there: he stops short of the mouse by half a cell.
  bool RunTo(Point target) {
    MoveTo(target.x, target.y);
    std::optional<Point> last;
    return Poll(
        [&](const Screenshot& s) {
          const std::optional<Point> now = Dekkel(s);
          const bool still = last && Within(now, *last, 2);
          last = now;
          return still && Within(now, target, 32);
        },
        15s);
  }
};

}  // namespace

TEST_F(CellarMaze, DekkelRunsAfterTheMouseThroughTheDarkToTheChestAndUpTheLadder) {
  ReplaceScript("chap1start", "fade out\nlocation Chapter1Beach 1 loading01 hut.dk4\nfade in\n");
  ASSERT_NO_FATAL_FAILURE(StartNewGame(InHut));

  // The trapdoor leads down into the dark; the narrator speaks while Dekkel stands in the lantern's
  // circle by the ladder.
  ASSERT_TRUE(ActUntil([&] { Click(kTrapdoor.x, kTrapdoor.y); }, InCellar, 30s, 6s))
      << "the trapdoor did not lead into the cellar";
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Caption(s, kNarrator); }, 20s)) << "no word in the cellar";
  ASSERT_TRUE(SkipLinesHere()) << "the cellar's welcome did not end";
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return DarkBut(s, Middle(kWay[0])); }, 10s))
      << "Dekkel does not stand in a circle of light by the ladder";

  // Along the corridors to the chest; the circle of light goes with him. At the end of the top
  // corridor the mouse points past its wall, which holds him back in his corridor. Halfway a quick
  // save; one corridor on, the quick load puts him back there, in the dark, still running after
  // the mouse.
  for (Point cell : kWay) {
    ASSERT_TRUE(RunTo(Middle(cell))) << "Dekkel did not reach cell " << cell.x << ", " << cell.y;
    if (cell.x == 7 && cell.y == 1) {
      const Point beyond = Middle({9, 1});
      MoveTo(beyond.x, beyond.y);
      std::this_thread::sleep_for(3s);
      ASSERT_TRUE(Shoot());
      const std::optional<Point> at = Dekkel(shot_);
      EXPECT_TRUE(at && at->x < 425) << "the wall did not hold Dekkel back";
    }
    if (cell.x == 7 && cell.y == 7) {
      ASSERT_TRUE(ActUntil([&] { Key("F2"); }, [](const Screenshot& s) { return Caption(s, kMessage); }, 20s, 4s))
          << "F2 showed no message";
      EXPECT_NE(ReadLog(folder_ / "saved" / "quick.dk4").find("mazestatus"), std::string::npos)
          << "the quick save does not hold the maze in progress";
    }
  }
  EXPECT_TRUE(DarkBut(shot_, Middle(kWay[std::size(kWay) - 1]))) << "the light did not follow Dekkel";

  // The chest opens on the chart, and the narrator says what it shows.
  ASSERT_TRUE(OpenTheChest()) << "nothing found in the chest";
  KeepScreenshot("cellar");
  ASSERT_TRUE(SkipLinesHere()) << "the chest's lines did not end";

  // By the open chest, where the quick save had it shut, the quick load puts Dekkel back where he
  // was saved, in the dark, still running after the mouse, and the chest opens again.
  ASSERT_TRUE(ActUntil([&] { Key("F3"); }, [](const Screenshot& s) { return DarkBut(s, Middle({7, 7})); }, 30s, 10s))
      << "the quick load did not put Dekkel back where he was saved";
  for (size_t i = 9; i < std::size(kWay); ++i)
    ASSERT_TRUE(RunTo(Middle(kWay[i]))) << "after the quick load Dekkel did not run to cell " << kWay[i].x << ", " << kWay[i].y;
  ASSERT_TRUE(OpenTheChest()) << "after the quick load the chest did not open again";
  ASSERT_TRUE(SkipLinesHere()) << "the chest's lines did not end";

  // Quit to the title from the chest, once: the title comes and stays; Continue brings back the
  // maze with Dekkel by the chest in his circle of light, running after the mouse.
  ASSERT_TRUE(ActUntil([&] { Key("Escape"); }, [](const Screenshot& s) { return Near(s, 222, 300, kPanelFrame); }))
      << "Escape did not open the pause menu";
  std::this_thread::sleep_for(1s);  // the list slides in
  Click(400, 404);                  // "Quit to the title"
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Near(s, 184, 300, kPanelFrame); }, 10s)) << "no question asked";
  Key("Return");
  ASSERT_TRUE(WaitFor(TitleShown, 30s)) << "the first yes did not lead to the title";
  std::this_thread::sleep_for(2s);
  ASSERT_TRUE(Shoot());
  EXPECT_TRUE(TitleShown(shot_)) << "the title did not stay";
  ASSERT_TRUE(ActUntil([&] { ClickSign(kContinue); }, InCellar, 60s, 20s)) << "Continue did not return to the cellar";
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return DarkBut(s, Middle(kWay[std::size(kWay) - 1])); }, 20s))
      << "Continue did not bring Dekkel back by the chest in his circle of light";

  // Back the same way to the ladder, which leads up into the hut.
  for (size_t i = std::size(kWay) - 1; i-- > 0;)
    ASSERT_TRUE(RunTo(Middle(kWay[i]))) << "Dekkel did not get back to cell " << kWay[i].x << ", " << kWay[i].y;
  MoveTo(kLadder.x, kLadder.y);
  EXPECT_TRUE(WaitFor(InHut, 20s)) << "the ladder did not lead up into the hut";
  EXPECT_EQ(EndWithAltF4(), 0);
}
