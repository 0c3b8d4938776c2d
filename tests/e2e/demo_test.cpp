// The real program plays the demo with real input events on its own X server, as a player
// would, and every step is checked on the screen (and, for saved games, in the files): the
// start-up movies run into the title, a second copy is refused, the title's signs light up and
// open the options page and the credits, a new game loads the first chapter, the pause menu
// returns to the title, where the last game can be continued, and the Quit sign ends the game.
// The adventure is played to the lit lamp: Dekkel walks where the floor is clicked with Orlisa
// following, a keeper's model gives a voiced conversation with choices, items are taken with the
// take animation, combined in the bar and used on the lens, a torch light blinks on a bucket, the
// crystal memory game leads to the jar of polish, a door opens and stays open, a video plays, a
// lamp stays lit, the second chapter comes behind its own loading screen, a game saved into a slot
// is loaded from the title, a quick load comes back across the chapters, and the pause menu opens
// its options. With DK4_SCREENSHOTS set to a folder it keeps the screenshots that the README
// shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "e2e/demo_run.h"
#include "support/x_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Colours of the demo's pictures (demo/pictures) at points that no text or shape covers.
constexpr unsigned kKnob = 0xf5c26b;         // a slider's knob on the options page
constexpr unsigned kEmptySlot = 0x1b2636;    // the picture of an empty slot on the save and load pages
constexpr unsigned kCreditsSky = 0x2a0b3a;   // top of the credits picture
constexpr unsigned kBeachSky = 0x7ec8f2;     // top of the beach's sky
constexpr unsigned kSignpost = 0xd9b06a;     // the beach's signpost to the lighthouse
constexpr unsigned kTvCase = 0x2b2b2b;       // the television in the hut
constexpr unsigned kHutWall = 0x7a5436;      // top of the hut's wall
constexpr unsigned kDuskSky = 0x3a2a5c;      // top of the second chapter's sky
constexpr unsigned kGorvinShirt = 0xb8565c;  // Gorvin's model in the beach's light
constexpr unsigned kOpenDoor = 0x53341c;     // the hut's door model swung open
constexpr unsigned kOrlisaShirt = 0x52a04b;  // Orlisa's model in the beach's light
constexpr unsigned kLampRoomRoof = 0x2c3440; // the roof of the lamp room
constexpr unsigned kPromptBox = 0x101f36;    // the face of a prompt's box
constexpr unsigned kHutWallLow = 0xa0714a;   // the hut's wall at the foot of the beach's picture
constexpr unsigned kBoatRim = 0xe8d8b0;      // the rim of the boat on the sand
constexpr unsigned kDoorway = 0x1a120c;      // the dark doorway behind the hut's door
constexpr unsigned kBrush = 0x8a5a2c;        // the brush's handle in the sand

// Dekkel's yellow shirt in the beach's light, and his raincoat at dusk.
bool DekkelShirt(unsigned p) { return Red(p) > 0xb0 && Green(p) > 0x80 && Blue(p) < 0x50 && Red(p) > Green(p) + 0x20; }
bool DekkelCoat(unsigned p) { return Red(p) > 0x90 && Green(p) > 0x70 && Blue(p) < 0x50 && Red(p) > Green(p) + 0x10; }
bool OrlisaShirt(unsigned p) { return NearColour(p, kOrlisaShirt, 24); }
// The polish on the brush that Dekkel holds up in the lamp room's bluish light.
bool Polish(unsigned p) { return Blue(p) > 0x90 && Blue(p) > Red(p) + 0x50 && Green(p) > Red(p) + 0x30; }

bool Exactly(unsigned p, unsigned colour, unsigned by) {
  auto off = [](unsigned a, unsigned b) { return a > b ? a - b : b - a; };
  return off(Red(p), Red(colour)) <= by && off(Green(p), Green(colour)) <= by && off(Blue(p), Blue(colour)) <= by;
}

// The columns where pixels of a kind show, in a band of the screen: the leftmost and the rightmost,
// or none when fewer than a figure's worth show.
std::optional<std::pair<int, int>> Columns(const Screenshot& s, int top, int bottom,
                                           const std::function<bool(unsigned)>& is) {
  int left = 800, right = -1, n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < 800; ++x)
      if (is(s.At(x, y))) left = std::min(left, x), right = std::max(right, x), ++n;
  if (n < 30) return std::nullopt;
  return std::make_pair(left, right);
}

// Dekkel (in his shirt, or in his coat) and Orlisa both show, side by side, neither inside the other.
bool StandApart(const Screenshot& s, const std::function<bool(unsigned)>& dekkel) {
  const auto d = Columns(s, 300, 560, dekkel), o = Columns(s, 300, 560, OrlisaShirt);
  return d && o && (d->second < o->first || o->second < d->first);
}

// On the credits: nothing written across the ring round the middle, whose inside and outside
// edges stay clear of white letters.
bool RingClear(const Screenshot& s) {
  for (const float r : {146.0f, 168.0f})
    for (int degree = 0; degree < 360; ++degree) {
      const float a = static_cast<float>(degree) * 3.14159265f / 180;
      const unsigned p = s.At(400 + static_cast<int>(r * std::cos(a)), 300 + static_cast<int>(r * std::sin(a)));
      if (Red(p) > 0xe0 && Green(p) > 0xd0 && Blue(p) > 0xd0) return false;
    }
  return true;
}

constexpr Point kBack{40, 520};  // on the credits

}  // namespace

TEST_F(DemoRun, TheTitleAppearsASecondCopyIsRefusedAndAltF4EndsTheGame) {
  ASSERT_NO_FATAL_FAILURE(StartGameWindow());
  ASSERT_TRUE(WaitFor(TitleShown, 90s)) << "the title scene did not appear after the start-up movies";

  // A second copy refuses to start: it shows its error box (captioned from the demo's errors
  // file), opens no game window, and ends once the box is closed.
  const fs::path errors = folder_ / "second.log";
  second_ = StartGame(folder_, env_, errors);
  ASSERT_GT(second_, 0);
  const std::string box = WaitForXWindow("Dekkel 4 - Error", 20);
  EXPECT_FALSE(box.empty()) << "no error box";
  EXPECT_EQ(WaitForWindow(second_, 1s), "") << "the second copy opened a game window";
  int secondStatus = -1;
  for (int attempt = 0; attempt < 20 && !box.empty() && secondStatus == -1; ++attempt) {
    SendXKey(box, "Return");  // again while a loaded machine has not delivered it yet
    secondStatus = WaitForExit(second_, 500ms);
  }
  EXPECT_EQ(secondStatus, 1) << "the second copy did not end with a failing status";
  second_ = -1;
  const std::string refusal = ReadLog(errors);
  EXPECT_NE(refusal.find("already running"), std::string::npos) << refusal;
  EXPECT_EQ(WaitForExit(pid_, 0ms), -1) << "the first copy ended too";

  EXPECT_EQ(EndWithAltF4(), 0) << "the game did not end cleanly after Alt+F4";
}

TEST_F(DemoRun, TheTitleMenusANewGameAndContinuingTheLastGame) {
  ASSERT_NO_FATAL_FAILURE(StartGameWindow());
  ASSERT_TRUE(WaitFor(TitleShown, 90s)) << "the title scene did not appear after the start-up movies";
  EXPECT_FALSE(SignIs(shot_, kContinue, kSign)) << "Continue is offered without a last game";

  // A sign lights up under the mouse.
  MoveTo(kNewGame.x + 120, kNewGame.y + 22);
  EXPECT_TRUE(WaitFor([](const Screenshot& s) { return SignIs(s, kNewGame, kSignLit); }, 20s))
      << "the New game sign did not light up under the mouse";
  KeepScreenshot("title");

  // Options: the page's sliders show over the darkened title; Escape closes it.
  EXPECT_TRUE(ActUntil([&] { ClickSign(kOptions); },
                       [](const Screenshot& s) { return Near(s, 644, 198, kKnob) && !Near(s, 4, 2, kTitleSky); }))
      << "the options page did not open";
  // The sign that was clicked no longer shows lit through the page: it is dimmed like the others.
  EXPECT_TRUE(Exactly(shot_.At(kOptions.x + 12, kOptions.y + 12), shot_.At(kCredits.x + 12, kCredits.y + 12), 3))
      << "the lit Options sign shows through the options page";
  EXPECT_TRUE(ActUntil([&] { Key("Escape"); }, TitleShown)) << "Escape did not close the options page";

  // Load game: the load page with its six empty slots; Escape cancels it.
  EXPECT_TRUE(ActUntil([&] { ClickSign(kLoadGame); }, [](const Screenshot& s) { return Near(s, 60, 135, kEmptySlot); }))
      << "the Load game sign did not open the load page";
  EXPECT_TRUE(ActUntil([&] { Key("Escape"); }, TitleShown)) << "Escape did not close the load page";

  // Credits and back.
  EXPECT_TRUE(ActUntil([&] { ClickSign(kCredits); }, [](const Screenshot& s) { return Near(s, 4, 2, kCreditsSky); }))
      << "the Credits sign did not show the credits";
  EXPECT_TRUE(RingClear(shot_)) << "the credits' words run across the ring";
  EXPECT_TRUE(ActUntil([&] { ClickSign(kBack); }, TitleShown)) << "Back did not return to the title";

  // A new game loads the first chapter behind the loading screen and saves the last game.
  auto beach = [](const Screenshot& s) { return Near(s, 4, 2, kBeachSky); };
  ASSERT_TRUE(ActUntil([&] { ClickSign(kNewGame); }, beach, 60s, 20s)) << "the new game did not reach the beach";
  EXPECT_TRUE(WaitFor([&](const Screenshot&) { return fs::exists(folder_ / "saved" / "last.dk4"); }, 20s))
      << "the new game saved no last game";

  // The pause menu (Escape in a chapter) returns to the title, which now offers to continue.
  auto pauseList = [](const Screenshot& s) { return Near(s, 222, 300, kPanelFrame); };
  auto titleToContinue = [](const Screenshot& s) { return TitleShown(s) && SignIs(s, kContinue, kSign); };
  ASSERT_TRUE(ActUntil([&] { Key("Escape"); }, pauseList)) << "Escape did not open the pause menu";
  ASSERT_TRUE(ActUntil([&] { Click(400, 404); Key("Return"); }, titleToContinue, 60s, 20s))  // "Quit to the title", yes
      << "the pause menu did not return to the title with Continue offered";

  // With a last game New game asks first; its prompt's box hides the sign under it.
  ASSERT_TRUE(ActUntil([&] { ClickSign(kNewGame); },
                       [](const Screenshot& s) { return CountNear(s, 320, 265, 480, 295, 0xffffff) > 40; }))
      << "New game asked nothing with a last game";
  EXPECT_TRUE(Exactly(shot_.At(250, 270), kPromptBox, 4)) << "the New game sign shows through the prompt's box";
  ASSERT_TRUE(ActUntil([&] { Key("Escape"); }, titleToContinue)) << "Escape did not close the prompt";

  // Continue loads the last game back into the chapter.
  EXPECT_TRUE(ActUntil([&] { ClickSign(kContinue); }, beach, 60s, 20s)) << "Continue did not return to the beach";

  // Back to the title once more, and the Quit sign ends the game after its fade.
  ASSERT_TRUE(ActUntil([&] { Key("Escape"); }, pauseList)) << "Escape did not open the pause menu";
  ASSERT_TRUE(ActUntil([&] { Click(400, 404); Key("Return"); }, TitleShown, 60s, 20s))
      << "the second return to the title failed";
  ClickSign(kQuit);
  EXPECT_EQ(WaitForExit(pid_, 30s), 0) << "the Quit sign did not end the game cleanly";
}

TEST_F(DemoRun, TheAdventurePlayedThroughToTheLitLampSavedAndLoaded) {
  auto beach = [](const Screenshot& s) { return Near(s, 4, 2, kBeachSky); };
  ASSERT_NO_FATAL_FAILURE(StartNewGame(beach));

  // The narrator welcomes the player on the first visit: a white caption, voiced, then Dekkel's
  // line in his yellow.
  EXPECT_TRUE(WaitFor([](const Screenshot& s) { return Caption(s, kNarrator); }, 20s)) << "no narrator's caption";
  EXPECT_TRUE(WaitFor([](const Screenshot& s) { return Caption(s, kDekkel); }, 30s)) << "no caption of Dekkel's";
  ASSERT_TRUE(SkipLines()) << "the welcome did not end";

  // Dekkel and Orlisa stand by the boat, Gorvin by his hut.
  EXPECT_GT(Count(shot_, 400, 330, 460, 450, DekkelShirt), 30) << "Dekkel's model is not drawn";
  EXPECT_GT(CountNear(shot_, 485, 330, 540, 450, kOrlisaShirt), 30) << "Orlisa's model is not drawn";
  EXPECT_GT(CountNear(shot_, 280, 335, 310, 430, kGorvinShirt), 30) << "Gorvin's model is not drawn";

  // Nearer things are drawn over farther ones: the surf runs behind the hut and the boat as it comes
  // and goes, and the clouds pass behind the far lighthouse, whose roof stays dark when one is at it.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(Shoot());
    EXPECT_TRUE(Near(shot_, 80, 386, kHutWallLow)) << "the surf runs across the hut's wall";
    EXPECT_TRUE(Near(shot_, 370, 387, kBoatRim)) << "the surf runs across the boat";
    std::this_thread::sleep_for(150ms);
  }
  auto cloudAtTheLighthouse = [](const Screenshot& s) {
    auto cloud = [&](int x) { return Red(s.At(x, 133)) > 0xd8 && Blue(s.At(x, 133)) > 0xe8; };
    return cloud(680) && cloud(720);
  };
  ASSERT_TRUE(WaitFor(cloudAtTheLighthouse, 40s)) << "no cloud passed the lighthouse";
  EXPECT_TRUE(Dark(shot_.At(700, 133))) << "a cloud passes in front of the far lighthouse";

  // The path to the lighthouse is not shown before Gorvin tells of the lens.
  auto signpost = [](const Screenshot& s) { return Near(s, 620, 322, kSignpost); };
  EXPECT_FALSE(signpost(shot_)) << "the signpost shows before the task is known";

  // A click on Gorvin walks Dekkel to him and starts his conversation: his opening in pink, then
  // the choice box over the darkened beach.
  ASSERT_TRUE(ActUntil([&] { Click(292, 375); }, [](const Screenshot& s) { return Caption(s, kGorvin); }, 30s, 6s))
      << "clicking Gorvin started no conversation";
  auto choices = [](const Screenshot& s) { return Dark(s.At(200, 490)) && CountNear(s, 0, 480, 400, 600, kDekkel) > 200; };
  ASSERT_TRUE(ActUntil([&] { SkipLine(); }, choices, 60s, 2s)) << "the choice box did not open";
  KeepScreenshot("conversation");
  // The third topic ("Can we help ...") gives the task; its end shows the signpost.
  ASSERT_TRUE(ActUntil([&] { Click(100, 555); }, [](const Screenshot& s) { return !Dark(s.At(200, 490)); }, 20s, 4s))
      << "choosing a topic did not close the choice box";
  auto fewerChoices = [&](const Screenshot& s) { return signpost(s) && Dark(s.At(200, 530)) && !Dark(s.At(200, 500)); };
  ASSERT_TRUE(ActUntil([&] { SkipLine(); }, fewerChoices, 60s, 2s))
      << "the task did not show the signpost and offer the remaining topics";
  // The closing topic ends the conversation.
  ASSERT_TRUE(ActUntil([&] { Click(100, 585); }, [](const Screenshot& s) { return !Dark(s.At(200, 560)); }, 20s, 4s))
      << "choosing goodbye did not close the choice box";
  ASSERT_TRUE(SkipLines()) << "the goodbye did not end the conversation";

  // The signpost refuses the climb without brush and polish.
  ASSERT_TRUE(ActUntil([&] { Click(620, 322); }, [](const Screenshot& s) { return Caption(s, kDekkel); }, 20s, 6s))
      << "the signpost said nothing without the brush and the polish";
  ASSERT_TRUE(SkipLines()) << "the refusal did not end";

  // A click on the floor walks Dekkel there, and Orlisa does not follow a click.
  auto dekkelLeft = [](const Screenshot& s) { return Count(s, 110, 360, 200, 480, DekkelShirt) > 30; };
  ASSERT_TRUE(ActUntil([&] { Click(150, 470); }, dekkelLeft, 30s, 10s)) << "Dekkel did not walk to the clicked floor";

  // The shell and the brush are taken with the pick-up and the take animation: each spins in the
  // middle of the screen over a glow, which lightens the screen left of it against how it looked
  // before, and leaves the sand.
  auto warmth = [](const Screenshot& s) {
    long sum = 0;
    for (int y = 230; y < 370; ++y)
      for (int x = 330; x < 370; ++x) sum += long(Red(s.At(x, y)) + Green(s.At(x, y)));
    return sum;
  };
  long calm = 0;
  auto taking = [&](const Screenshot& s) { return warmth(s) > calm + 40 * 140 * 30; };
  auto stillScene = [&] {
    if (Shoot()) calm = warmth(shot_);
  };
  auto shellGone = [&](const Screenshot& s) { return !Near(s, 425, 500, 0xf7d2c4) && !taking(s); };
  stillScene();
  ASSERT_TRUE(ActUntil([&] { Click(425, 500); }, taking, 45s, 20s)) << "taking the shell showed no take animation";
  ASSERT_TRUE(ActUntil([&] { SkipLine(); }, shellGone, 60s, 2s)) << "the shell stayed in the sand";
  ASSERT_TRUE(SkipLines()) << "the shell's lines did not end";
  stillScene();
  ASSERT_TRUE(ActUntil([&] { Click(88, 497); }, taking, 45s, 20s)) << "taking the brush showed no take animation";
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !Near(s, 80, 490, kBrush); }, 20s)) << "the brush stayed in the sand";
  // Orlisa, who followed him, stands beside Dekkel, not inside him.
  ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !taking(s); }, 20s)) << "the take animation did not end";
  std::this_thread::sleep_for(3s);  // she walks up
  ASSERT_TRUE(Shoot());
  EXPECT_TRUE(StandApart(shot_, DekkelShirt)) << "Orlisa stands inside Dekkel after the brush";

  // The sea cave: a bucket flickers in the blinking torch light. Past it the crystal chambers: the
  // crystals glow an order, and the tunnels taken in that order lead to the jar of polish, which
  // is taken.
  ASSERT_TRUE(ActUntil([&] { Click(700, 560); }, InCave, 40s, 8s)) << "the cave mouth did not lead into the cave";
  ASSERT_TRUE(SkipLines()) << "the cave's welcome did not end";
  unsigned brightest = 0, dimmest = 255;
  for (int i = 0; i < 12; ++i) {
    if (!Shoot()) continue;
    unsigned bucket = 0;
    for (int y = 380; y < 460; ++y)
      for (int x = 490; x < 560; ++x) bucket = std::max(bucket, Green(shot_.At(x, y)));
    brightest = std::max(brightest, bucket);
    dimmest = std::min(dimmest, bucket);
    std::this_thread::sleep_for(150ms);
  }
  EXPECT_GT(brightest, 140u) << "the bucket is never lit by the torch";
  EXPECT_LT(dimmest, 110u) << "the torch light does not blink";
  ASSERT_TRUE(ActUntil([&] { Click(640, 360); }, FirstChamber, 40s, 8s)) << "the passage led nowhere";
  const std::vector<int> order = WatchGlows(3);
  ASSERT_NO_FATAL_FAILURE(TakeTheGlowingTunnels(order));
  // The jar stands on the pedestal's top, not before its front.
  auto glass = [](unsigned p) { return Blue(p) > 0xb0 && Green(p) > 0x90 && Red(p) < 0x90; };
  EXPECT_GT(Count(shot_, 515, 366, 557, 412, glass), 150) << "no jar on the pedestal's top";
  EXPECT_EQ(Count(shot_, 482, 420, 588, 466, glass), 0) << "the jar floats before the pedestal's front";
  stillScene();
  ASSERT_TRUE(ActUntil([&] { Click(535, 390); }, taking, 45s, 20s)) << "taking the jar showed no take animation";
  ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return !taking(s); }, 20s)) << "the take animation did not end";
  ASSERT_TRUE(ActUntil([&] { Click(30, 420); }, InCave, 40s, 8s)) << "the last chamber's way back did not lead to the cave";
  ASSERT_TRUE(ActUntil([&] { Click(30, 420); }, beach, 40s, 8s)) << "the cave's way out did not lead to the beach";

  // The bar (the right button) holds the three items in the order they were taken; the brush
  // dragged onto the jar makes the brush with polish, and Dekkel remarks on it.
  auto bar = [](int places) {
    return [places](const Screenshot& s) {
      const int left = (800 - 120 * places) / 2;
      for (int i = 0; i < places; ++i)
        if (!Near(s, left + 120 * i + 4, 64, kPanelFrame)) return false;
      return !Near(s, left - 116, 64, kPanelFrame) && !Near(s, left + 120 * places + 4, 64, kPanelFrame);
    };
  };
  ASSERT_TRUE(ActUntil([&] { RightClick(400, 300); }, bar(3), 20s, 4s)) << "the bar did not open with three items";
  EXPECT_GT(CountNear(shot_, 220, 4, 340, 124, 0xf7d2c4), 30) << "the shell is not first in the bar";
  KeepScreenshot("inventory");
  auto brushWithPolish = [](const Screenshot& s) {
    return Count(s, 400, 4, 520, 124, [](unsigned p) { return Blue(p) > 0xc0 && Green(p) > 0xa0 && Red(p) < 0x90; }) > 30;
  };
  Drag(400, 64, 520, 64);
  ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return bar(2)(s) && brushWithPolish(s); }, 20s))
      << "the brush and the polish did not make the brush with polish";
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Caption(s, kDekkel); }, 20s)) << "Dekkel said nothing of it";
  ASSERT_TRUE(SkipLines()) << "Dekkel's remark did not end";
  ASSERT_TRUE(ActUntil([&] { RightClick(400, 300); }, beach, 20s, 4s)) << "the bar did not close";

  // The hut: its door opens and stays open; the television plays its video behind the picture's
  // clear screen; the lamp lights on a click and is still lit after leaving and coming back.
  auto hut = [](const Screenshot& s) { return Near(s, 4, 2, kHutWall) && Near(s, 90, 200, kTvCase); };
  EXPECT_FALSE(Near(shot_, 100, 390, kOpenDoor)) << "the hut's door is open before it was opened";
  ASSERT_TRUE(ActUntil([&] { Click(146, 380); }, hut, 40s, 8s)) << "the hut door did not lead into the hut";
  EXPECT_TRUE(WaitFor([](const Screenshot& s) { return Blue(s.At(105, 163)) > Red(s.At(105, 163)) + 40; }, 20s))
      << "the television shows no video";
  // A click on the hut's floor walks Dekkel there.
  EXPECT_TRUE(ActUntil([&] { Click(300, 540); }, [](const Screenshot& s) { return Count(s, 270, 420, 330, 540, DekkelShirt) > 30; },
                       30s, 10s))
      << "Dekkel did not walk to the clicked floor of the hut";
  auto lampLit = [](const Screenshot& s) {
    const unsigned p = s.At(460, 305);
    return Red(p) > 200 && Green(p) > 120 && Blue(p) < 120;
  };
  EXPECT_FALSE(lampLit(shot_)) << "the lamp was lit before it was clicked";
  EXPECT_TRUE(ActUntil([&] { Click(460, 310); }, lampLit, 20s, 4s)) << "the lamp did not light up";
  ASSERT_TRUE(ActUntil([&] { Click(610, 300); }, beach, 40s, 8s)) << "the hut's door did not lead out";
  EXPECT_TRUE(WaitFor([](const Screenshot& s) { return Near(s, 100, 390, kOpenDoor); }, 10s))
      << "the hut's door did not stay open";
  EXPECT_TRUE(Near(shot_, 146, 332, kDoorway)) << "the open door shows no dark doorway behind it";
  ASSERT_TRUE(ActUntil([&] { Click(146, 380); }, hut, 40s, 8s)) << "the hut door did not lead back in";
  EXPECT_TRUE(lampLit(shot_)) << "the lamp did not stay lit";

  // A quick save: its message, and the file.
  ASSERT_TRUE(ActUntil([&] { Key("F2"); }, [](const Screenshot& s) { return Caption(s, kMessage); }, 20s, 4s))
      << "F2 showed no message";
  EXPECT_TRUE(fs::exists(folder_ / "saved" / "quick.dk4")) << "the quick save wrote no file";

  // With the brush and polish the signpost leads over the rocks: the second chapter loads behind
  // its own loading screen.
  ASSERT_TRUE(ActUntil([&] { Click(610, 300); }, beach, 40s, 8s)) << "the hut's door did not lead out";
  auto chapterTwoLoading = [](const Screenshot& s) {
    return Count(s, 280, 240, 520, 290, [](unsigned p) {
             return Red(p) > 80 && Green(p) * 10 > Red(p) * 8 && Blue(p) * 100 < Red(p) * 65;
           }) > 100;
  };
  auto dusk = [](const Screenshot& s) { return Near(s, 4, 2, kDuskSky); };
  ASSERT_TRUE(ActUntil([&] { Click(620, 322); }, chapterTwoLoading, 40s, 10s))
      << "the second chapter's loading screen did not show";
  ASSERT_TRUE(WaitFor(dusk, 60s)) << "the second chapter did not appear";
  ASSERT_TRUE(SkipLines()) << "the lighthouse's welcome did not end";
  // From the second chapter on Dekkel wears his raincoat.
  EXPECT_GT(Count(shot_, 0, 300, 400, 600, DekkelCoat), 30) << "Dekkel wears no raincoat in the second chapter";

  // Up the tower to the lamp room; the brush with polish dragged from the bar onto the sooty lens
  // polishes it, and the lamp shines.
  auto lamproom = [](const Screenshot& s) { return Near(s, 4, 2, kLampRoomRoof); };
  ASSERT_TRUE(ActUntil([&] { Click(400, 430); }, lamproom, 40s, 8s)) << "the tower door did not lead up";
  ASSERT_TRUE(SkipLines()) << "the lamp room's welcome did not end";
  auto lensLit = [](const Screenshot& s) { return CountNear(s, 300, 120, 500, 390, 0xfff4c0) > 500; };
  EXPECT_FALSE(lensLit(shot_)) << "the lens shines before it was polished";
  ASSERT_TRUE(ActUntil([&] { RightClick(400, 300); }, bar(2), 20s, 4s)) << "the bar did not open with two items";
  Drag(460, 64, 400, 250);
  // Dekkel walks up to the lens's side and raises the brush to it.
  EXPECT_TRUE(WaitFor([](const Screenshot& s) { return Count(s, 200, 250, 330, 335, Polish) > 15; }, 30s))
      << "Dekkel did not raise the brush at the lens";
  ASSERT_TRUE(ActUntil([&] { SkipLine(); }, lensLit, 60s, 2s)) << "the polished lens does not shine";
  ASSERT_TRUE(SkipLines()) << "the polishing's lines did not end";

  // Down at the tower's door again, a click on Gorvin walks Dekkel over to him for a word.
  ASSERT_TRUE(ActUntil([&] { Click(80, 560); }, dusk, 40s, 8s)) << "the stairs did not lead down";
  ASSERT_TRUE(ActUntil([&] { Click(255, 470); }, [](const Screenshot& s) { return Caption(s, kGorvin); }, 30s, 8s))
      << "clicking Gorvin started no conversation";
  EXPECT_GT(Count(shot_, 105, 420, 180, 545, DekkelCoat), 30) << "Dekkel talks to Gorvin without walking to him";
  ASSERT_TRUE(SkipLines()) << "Gorvin's words did not end";
  ASSERT_TRUE(ActUntil([&] { Click(400, 430); }, lamproom, 40s, 8s)) << "the tower door did not lead up again";

  // Saved into a slot with a description from the pause list: the file holds the description,
  // the owned items and the lit lens.
  auto pauseList = [](const Screenshot& s) { return Near(s, 222, 300, kPanelFrame); };
  ASSERT_TRUE(ActUntil([&] { Key("Escape"); }, pauseList)) << "Escape did not open the pause menu";
  std::this_thread::sleep_for(1s);  // the list slides in
  Key("s");
  ASSERT_TRUE(WaitFor([](const Screenshot& s) { return Near(s, 60, 135, kEmptySlot); }))
      << "S did not open the save page";
  Key("--delay 80 l a m p Return");
  const fs::path slot = folder_ / "saved" / "slot1.dk4";
  ASSERT_TRUE(WaitFor([&](const Screenshot&) { return fs::exists(slot) && fs::exists(folder_ / "saved" / "slot1.bmp"); }))
      << "nothing was saved into the first slot";
  const std::string saved = ReadLog(slot);
  for (const char* text : {"lamp", "shell", "brushpaste", "lenslit"})
    EXPECT_NE(saved.find(text), std::string::npos) << "the saved game holds no " << text;

  // Quit to the title, and load the slot from the title's load page: the lamp room comes back
  // with its shining lens, the shell in the bar.
  ASSERT_TRUE(WaitFor(lamproom, 20s)) << "the save page did not close";
  std::this_thread::sleep_for(3s);  // the saved message holds the keys while it shows
  ASSERT_TRUE(ActUntil([&] { Key("Escape"); }, pauseList)) << "Escape did not open the pause menu";
  ASSERT_TRUE(ActUntil([&] { Click(400, 404); Key("Return"); }, TitleShown, 60s, 20s))
      << "the pause menu did not return to the title";
  ASSERT_TRUE(ActUntil([&] { ClickSign(kLoadGame); }, [](const Screenshot& s) { return !Near(s, 4, 2, kTitleSky); }))
      << "the Load game sign did not open the load page";
  ASSERT_TRUE(ActUntil([&] { Click(150, 200); Key("Return"); }, [&](const Screenshot& s) { return lamproom(s) && lensLit(s); }, 60s, 15s))
      << "the saved lamp room did not come back with its lit lens";
  ASSERT_TRUE(ActUntil([&] { RightClick(400, 300); }, bar(1), 20s, 4s)) << "the restored bar does not hold one item";
  EXPECT_GT(CountNear(shot_, 340, 4, 460, 124, 0xf7d2c4), 30) << "the restored bar does not hold the shell";
  ASSERT_TRUE(ActUntil([&] { RightClick(400, 300); }, [](const Screenshot& s) { return !Near(s, 344, 64, kPanelFrame); }, 20s, 4s))
      << "the bar did not close";

  // The quick load returns to the hut of the first chapter, lamp lit.
  ASSERT_TRUE(ActUntil([&] { Key("F3"); }, hut, 60s, 20s)) << "F3 did not bring back the quick save";
  EXPECT_TRUE(WaitFor(lampLit, 10s)) << "the restored hut's lamp is not lit";

  // The pause menu, its options page, and back to the game.
  ASSERT_TRUE(ActUntil([&] { Key("Escape"); }, pauseList)) << "Escape did not open the pause menu";
  KeepScreenshot("pausemenu");
  EXPECT_TRUE(ActUntil([&] { Click(400, 266); }, [](const Screenshot& s) { return Near(s, 644, 198, kKnob); }))
      << "the pause menu's Options did not open the options page";
  EXPECT_TRUE(ActUntil([&] { Key("Escape"); }, pauseList)) << "Escape did not return from the options to the list";
  EXPECT_TRUE(ActUntil([&] { Key("Escape"); }, hut)) << "Escape did not close the pause menu";

  EXPECT_EQ(EndWithAltF4(), 0) << "the game did not end cleanly after Alt+F4";
  PrintSlowestScene();
}
