// The choice box without a font (every option is 5 pixels high): the slide, hover, wheel, middle
// button and clicks.
#include <limits>

#include "app/window.h"
#include "conversation_fixture.h"
#include "ui/interface.h"

namespace {

// Conversation a has three ordinary topics and the closing one, whose id 3 reads as 28;
// conversation b has no closing topic. At 5 pixels each, the four options of a fill rows 580 to
// 599.
std::vector<DialogueRow> Menu() {
  return {
      {"a", "a", "a", "dk", "First option text"},
      {"a", "b", "a", "dk", "Second option text"},
      {"a", "c", "a", "dk", "Third option text"},
      {"a", "3", "a", "dk", "Closing option text"},
      {"b", "a", "a", "dk", "No closing first"},
      {"b", "b", "a", "dk", "No closing second"},
  };
}

// Gives the comparisons a string even when no option is highlighted.
const char* Highlighted(Dialogue& d) { return d.highlightedOption ? d.highlightedOption->text : "none"; }

TEST_F(ConversationTest, TheBoxSlidesInAtFiveHundredPixelsASecondAndOutBeforeTheTopicPlays) {
  Dialogue* d = Load("menu", "menu", Menu());
  ASSERT_EQ(d->Start(0), 1);
  ASSERT_TRUE(d->choiceBoxOpen);
  // Four options of 5 pixels take 20 rows, so the box comes to rest at 600 - 20 = 580. The slide
  // begins at 600, just below the screen.
  EXPECT_EQ(d->boxTop, 580);
  EXPECT_EQ(d->boxY, 600);
  Frame(*d, 0.005f);  // 2.5 pixels: two now, the half kept
  EXPECT_EQ(d->boxY, 598);
  d->OnClick(10, 585, 0);  // ignored while sliding
  EXPECT_EQ(d->slideState, kSlideIn);
  // Another 2.5 pixels and the half kept from the last frame make 3, so 598 becomes 595. Dropping
  // the fraction would give 596.
  Frame(*d, 0.005f);
  EXPECT_EQ(d->boxY, 595);
  for (int i = 0; i < 10; ++i) Frame(*d, 0.01f);
  EXPECT_EQ(d->slideState, kSlideStill);
  // A box at rest reports 0 here, not its place on the screen; the slide out sets boxY back to 580
  // before moving.
  EXPECT_EQ(d->boxY, 0);
  // The third option spans rows 590 to 594.
  d->OnClick(10, 590, 0);
  EXPECT_EQ(d->slideState, kSlideOut);
  EXPECT_EQ(d->boxY, 580);
  // At 5 pixels a frame, three frames bring the box from 580 to 595; the fourth reaches 600,
  // closes it and starts the topic.
  for (int i = 0; i < 3; ++i) Frame(*d, 0.01f);
  EXPECT_TRUE(d->choiceBoxOpen);
  Frame(*d, 0.01f);
  EXPECT_FALSE(d->choiceBoxOpen);
  ASSERT_NE(d->line, nullptr);
  EXPECT_STREQ(d->line->text, "Third option text");
}

// One very long frame (a stopped process resumed) ends either slide at once.
TEST_F(ConversationTest, OneLongFrameEndsTheSlide) {
  // At 500 pixels a second 131.072 s is exactly 65536 pixels, which is 0 in 16 bits; 1e7 s is 5e9
  // pixels, too many for 32 bits, and infinity has no integer value at all.
  for (float dt : {131.072f, 1000.0f, 1e7f, std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(dt);
    Dialogue* d = Load("menu", "menu", Menu());
    ASSERT_EQ(d->Start(0), 1);
    // Calls Update directly and not Frame, so that the event queue and the sound system don't get
    // the huge step too.
    d->Update(dt);
    EXPECT_EQ(d->slideState, kSlideStill);
    EXPECT_EQ(d->boxY, 0);
    d->OnClick(10, 590, 0);
    ASSERT_EQ(d->slideState, kSlideOut);
    d->Update(dt);
    EXPECT_FALSE(d->choiceBoxOpen);
    ASSERT_NE(d->line, nullptr);
    EXPECT_STREQ(d->line->text, "Third option text");
  }
}

TEST_F(ConversationTest, HoverWheelAndMiddleButton) {
  Dialogue* d = Load("menu", "menu", Menu());
  ASSERT_EQ(d->Start(0), 1);
  for (int i = 0; i < 10; ++i) Frame(*d, 0.01f);
  ASSERT_EQ(d->slideState, kSlideStill);
  MouseX = 100;
  MouseY = 586;
  Frame(*d, 0.01f);
  EXPECT_STREQ(Highlighted(*d), "Second option text");

  d->highlightedOption = nullptr;
  d->ChooseHighlighted();  // nothing highlighted: nothing happens
  EXPECT_EQ(d->slideState, kSlideStill);

  struct Step {
    bool next;
    const char* want;
  };
  // From no highlight, next takes the first option. With a closing topic the wheel wraps directly
  // between the last and the first option, in both directions.
  for (const Step& s : {Step{true, "First option text"}, Step{true, "Second option text"}, Step{true, "Third option text"},
                        Step{true, "Closing option text"}, Step{true, "First option text"},
                        Step{false, "Closing option text"}, Step{false, "Third option text"}}) {
    s.next ? d->HighlightNext() : d->HighlightPrevious();
    EXPECT_STREQ(Highlighted(*d), s.want);
  }
  // The wheel keeps the highlight while the mouse stays; moving the mouse gives it back.
  EXPECT_TRUE(d->WheelHasHighlight());
  Frame(*d, 0.01f);
  EXPECT_STREQ(Highlighted(*d), "Third option text");
  // Row 581 belongs to the first option, rows 580 to 584.
  MouseY = 581;
  Frame(*d, 0.01f);
  EXPECT_FALSE(d->WheelHasHighlight());
  EXPECT_STREQ(Highlighted(*d), "First option text");

  d->HighlightNext();
  d->ChooseHighlighted();
  for (int i = 0; i < 10; ++i) Frame(*d, 0.01f);
  ASSERT_NE(d->line, nullptr);
  EXPECT_STREQ(d->line->text, "Second option text");
  EXPECT_FALSE(d->WheelHasHighlight());
}

TEST_F(ConversationTest, WheelWithoutAClosingTopic) {
  Dialogue* d = Load("menu", "menu", Menu());
  ASSERT_EQ(d->Start(1), 1);
  for (int i = 0; i < 10; ++i) Frame(*d, 0.01f);
  // Without a closing topic the cycle has an extra stop with nothing highlighted: going back from
  // none gives second, first, none, and going forward gives first, second, none.
  d->HighlightPrevious();
  EXPECT_STREQ(Highlighted(*d), "No closing second");
  d->HighlightPrevious();
  EXPECT_STREQ(Highlighted(*d), "No closing first");
  d->HighlightPrevious();
  EXPECT_STREQ(Highlighted(*d), "none");
  d->HighlightNext();
  d->HighlightNext();
  d->HighlightNext();
  EXPECT_STREQ(Highlighted(*d), "none");
}

TEST_F(ConversationTest, TheInterfaceSteersTheScenesBoxAndHidesTheCursorForTheWheel) {
  // The interface is given no dialogue here and finds it through the current scene, so it has to
  // be the scene's own.
  Dialogue* d = LoadSceneDialogue("menu", Menu());
  new Interface;
  MouseX = 700;  // above the box
  MouseY = 100;
  ASSERT_EQ(d->Start(0), 1);
  for (int i = 0; i < 10; ++i) TheInterface->UpdateDialogues(0.01f);
  EXPECT_TRUE(TheInterface->IsCursorVisible());
  TheInterface->OnWheelDown();
  EXPECT_STREQ(Highlighted(*d), "First option text");
  EXPECT_FALSE(TheInterface->IsCursorVisible());
  TheInterface->OnWheelUp();
  EXPECT_STREQ(Highlighted(*d), "Closing option text");
  TheInterface->OnMiddleButtonDown();
  EXPECT_EQ(d->slideState, kSlideOut);
  for (int i = 0; i < 10; ++i) TheInterface->UpdateDialogues(0.01f);
  EXPECT_STREQ(d->line->text, "Closing option text");
  EXPECT_TRUE(TheInterface->IsCursorVisible());
  // A click while the line is spoken goes to the dialogue; with Ctrl it skips the line.
  EXPECT_TRUE(TheInterface->DialogueClick(400, 300, 1));
  // The closing topic has a single line, so skipping it ends the conversation, and the next click
  // is no longer taken by the dialogue.
  EXPECT_FALSE(d->active);
  EXPECT_FALSE(TheInterface->DialogueClick(400, 300, 1));
  // The fixture knows nothing of the interface, so it goes here, before TearDown deletes the scene
  // and the queue.
  delete TheInterface;
}

}  // namespace
