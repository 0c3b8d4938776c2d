// The crystal memory game played to its end by the real program, from the sea cave: the crystals
// glow in an order the test reads off the screen, and again when they are clicked; the way back,
// above the captions, leads out and a new order glows on coming in; a wrong tunnel leads back to
// the first chamber where the same order glows again, and the three right tunnels lead through the
// second chamber to the last one, where the jar of polish waits on its pedestal.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/demo_run.h"

namespace {

using namespace std::chrono_literals;

using CaveGame = DemoRun;

}  // namespace

TEST_F(CaveGame, TheCrystalsOrderLeadsThroughTheChambersToTheJar) {
  ReplaceScript("chap1start", "fade out\nlocation Chapter1Beach 2 loading01 cave.dk4\nfade in\n");
  ASSERT_NO_FATAL_FAILURE(StartNewGame(InCave));
  ASSERT_TRUE(SkipLines()) << "the cave's welcome did not end";

  // The passage leads into the first chamber, where three of the five crystals glow in turn.
  ASSERT_TRUE(ActUntil([&] { Click(640, 360); }, FirstChamber, 30s, 5s)) << "the passage led nowhere";
  std::vector<int> order = WatchGlows(3);
  ASSERT_EQ(order.size(), 3u) << "three crystals did not glow";
  EXPECT_TRUE(order[0] != order[1] && order[1] != order[2] && order[0] != order[2]) << "a crystal glowed twice";
  KeepScreenshot("cave");

  // A click on the crystals shows their order again.
  std::this_thread::sleep_for(1s);  // the last glow fades
  Click(400, 240);
  EXPECT_EQ(WatchGlows(3), order) << "the crystals did not glow their order again when clicked";

  // The way back, above the captions' line, leads out to the sea cave; coming in again, the
  // crystals glow a new order.
  ASSERT_TRUE(ActUntil([&] { Click(400, 520); }, InCave, 30s, 5s)) << "the way back did not lead to the cave";
  ASSERT_TRUE(ActUntil([&] { Click(640, 360); }, FirstChamber, 30s, 5s)) << "the passage led nowhere";
  order = WatchGlows(3);
  ASSERT_EQ(order.size(), 3u) << "three crystals did not glow on the second visit";

  // A wrong tunnel winds back into the first chamber: Dekkel says so, and the same order glows
  // again.
  const int wrong = (order[0] + 1) % 5;
  ASSERT_TRUE(ActUntil([&] { Tunnel(wrong); }, [](const Screenshot& s) { return Caption(s, kDekkel); }, 30s, 6s))
      << "the wrong tunnel did not lead back with Dekkel's remark";
  EXPECT_TRUE(FirstChamber(shot_)) << "the wrong tunnel did not lead back to the first chamber";
  EXPECT_EQ(WatchGlows(3), order) << "the crystals did not glow their order again";

  // The right tunnels: the second chamber with one mark, then two, then the last chamber.
  ASSERT_NO_FATAL_FAILURE(TakeTheGlowingTunnels(order));
  EXPECT_GT(Count(shot_, 515, 366, 557, 412, [](unsigned p) { return Blue(p) > Red(p) + 30 && Blue(p) > 80; }), 150)
      << "no jar on the pedestal";

  // Solved, the first chamber's tunnels all lead to the last chamber.
  ASSERT_TRUE(ActUntil([&] { Click(30, 420); }, InCave, 30s, 5s)) << "the way back did not lead to the cave";
  ASSERT_TRUE(ActUntil([&] { Click(640, 360); }, FirstChamber, 30s, 5s)) << "the passage led nowhere";
  EXPECT_TRUE(ActUntil([&] { Tunnel(wrong); }, LastChamber, 30s, 6s)) << "the solved cave's tunnel did not lead through";
  EXPECT_EQ(EndWithAltF4(), 0);
}
