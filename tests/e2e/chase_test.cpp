// The chase in the island's store played to its end by the real program: Dekkel starts in view
// and, left standing, is caught and put back there; then the test leads him with the mouse to
// each of the ten spare parts in turn, round the store ahead of his robot double, and out through
// the door that opens, to the concert.
#include <chrono>
#include <string>

#include "e2e/demo_run.h"

namespace {

using namespace std::chrono_literals;

// demo/scenes/factory.json: the parts on the screen, in the order the test takes them (from
// Dekkel's corner along the front, up the left side and back along the shelves), and the
// floor before the door that opens.
struct Place {
  int x, y;
};
constexpr Place kParts[10] = {{682, 344}, {582, 415}, {389, 442}, {201, 408}, {113, 334},
                              {144, 259}, {257, 208}, {409, 192}, {558, 212}, {665, 266}};
constexpr Place kExit{590, 208};
constexpr unsigned kStoreWall = 0x4a4038, kNeck = 0x3a2414;

bool InStore(const Screenshot& s) { return Near(s, 250, 15, kStoreWall); }
bool OnStage(const Screenshot& s) { return Near(s, 160, 205, kNeck); }

// Dekkel's raincoat (which the robot double wears too) in the store's right half, where Dekkel
// starts, and none of it at the right edge: he stands wholly in view.
bool Coat(unsigned c) { return Red(c) > 180 && Green(c) > 150 && Blue(c) < 70; }
bool DekkelInView(const Screenshot& s) {
  return Count(s, 400, 0, 790, 555, Coat) > 150 && Count(s, 790, 0, 800, 555, Coat) == 0;
}

bool PartThere(const Screenshot& s, Place p) {
  return Count(s, p.x - 14, p.y - 20, p.x + 14, p.y + 6,
               [](unsigned c) { return Blue(c) > 180 && Green(c) > 150 && Red(c) < 120; }) > 40;
}

}  // namespace

class ChaseGame : public DemoRun {};

TEST_F(ChaseGame, DekkelGathersTheTenPartsAheadOfTheRobotAndLeaves) {
  ReplaceScript("chap1start", "fade out\nlocation Chapter2B 1\nfade in\n");
  ASSERT_NO_FATAL_FAILURE(StartNewGame(InStore));
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Caption(s, kNarrator); }, 30s)) << "no word on the store";
  ASSERT_TRUE(SkipLines()) << "the store's lines did not end";
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return PartThere(s, kParts[9]); }, 10s)) << "no parts on the floor";
  KeepScreenshot("chase");

  // Dekkel starts in view; left standing, he is caught, and the capture puts him back in view.
  EXPECT_TRUE(DekkelInView(shot_)) << "the chase starts with Dekkel out of view";
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !InStore(s); }, 40s)) << "the robot did not catch Dekkel";
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return InStore(s) && Caption(s, kDekkel); }, 20s))
      << "the store did not come back after the capture";
  EXPECT_TRUE(DekkelInView(shot_)) << "the capture put Dekkel out of view";

  // The first part still there, in the test's order; a capture puts them all back, and the
  // test starts its round again.
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  bool gathered = false;
  while (!gathered && std::chrono::steady_clock::now() < deadline) {
    if (!Shoot() || !InStore(shot_)) continue;
    if (!NoCaption(shot_)) {
      SkipLine();
      continue;
    }
    gathered = true;
    for (const Place& part : kParts) {
      if (!PartThere(shot_, part)) continue;
      gathered = false;
      MoveTo(part.x, part.y);
      Poll([&](const Screenshot& s) { return !PartThere(s, part) || !NoCaption(s); }, 4s);
      break;
    }
  }
  ASSERT_TRUE(gathered) << "the ten parts were not gathered";
  EXPECT_TRUE(ActUntil([&] { MoveTo(kExit.x, kExit.y); }, OnStage, 30s, 5s)) << "the open door did not lead to the concert";
  EXPECT_EQ(EndWithAltF4(), 0);
}
