#include <gtest/gtest.h>

#include <string>

#include "script/condition.h"
#include "state/game_state.h"

TEST(Condition, Table) {
  GameState state;
  state.SetTag("a", 1);
  state.SetTag("zero", 0);
  state.SetTag("big", 40000);
  state.SetTag("gone", 65535);
  std::string longList;
  for (int i = 0; i < 41; ++i) longList += "tag a,";
  longList += "tag a    ,tag missing";  // the cut at 255 characters falls before the comma
  struct Case {
    std::string condition;
    int expected;
  } cases[] = {
      {"", 1},
      {"1", 1},
      {",", 1},  // an AND list without terms
      {",,,", 1},
      {"|", 0},  // an OR list without terms
      {"|,", 0},
      {"tag a", 1},
      {"TAG A", 1},
      {"tag zero", 1},
      {"tag missing", 0},
      {"!tag missing", 1},
      {"!tag a", 0},
      {"tag missing -1", 1},
      {"tag gone", 0},
      {"tag gone -1", 1},
      {"tag a -1", 0},
      {"tag a 1", 1},
      {"tag a 01", 1},
      {"tag a 2", 0},
      {"tag zero 0", 1},
      {"tag zero x", 1},  // a value that is no number reads 0
      // The tag reads as a signed 16-bit number, the value word as the whole number it spells.
      {"tag big 40000", 0},
      {"tag big -25536", 1},
      {"tag missing 65535", 0},
      {"tag a 65537", 0},
      {"tag a 1 extra words", 1},
      {"tags a", 0},
      {"tag a, tag missing", 0},
      {"tag a, !tag missing", 1},
      {"tag a, !has key", 1},
      {"tag a,  !has key", 0},  // two blanks: the keyword is "!has", none of the ten
      {"tag a,!has key", 1},
      {"tag missing | tag a", 1},
      {"tag missing|tag other", 0},
      {"tag missing, tag a | tag other", 1},  // any "|" makes the whole list an OR list
      {"tag a,,tag zero", 1},
      {"frobnicate", 0},
      {"!frobnicate", 1},
      {"!!tag a", 1},  // one "!" is taken; "!tag" is then an unknown keyword
      {"demo", 0},
      {"!DEMO", 1},
      {"has key", 0},
      {"!has key", 1},
      {"help", 0},
      {"inrect", 0},
      {"lastgame", 0},
      {"open door", 0},
      {"talk abc", 0},
      {"use key", 0},
      {"wearing hat", 0},
      {longList, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition.substr(0, 40));
    EXPECT_EQ(EvalCondition(c.condition.c_str()), c.expected);
  }
  EXPECT_EQ(EvalCondition(nullptr), 1);
}

TEST(Condition, TagTermsWithoutAGameStateAreFalse) {
  ASSERT_EQ(TheGameState, nullptr);
  EXPECT_EQ(EvalCondition("tag a"), 0);
  EXPECT_EQ(EvalCondition("tag a -1"), 0);
  EXPECT_EQ(EvalCondition("!tag a"), 1);
  EXPECT_EQ(EvalCondition("lastgame"), 0);
}

TEST(Condition, TermNegationTakesOneLeadingBlankOnly) {
  struct Case {
    const char* term;
    int expected;
  } cases[] = {{"!demo", 1}, {" !demo", 1}, {"  !demo", 0}, {" demo", 0}, {"", 0}, {"!", 1}, {" !", 1}};
  for (const Case& c : cases) EXPECT_EQ(EvalTerm(c.term), c.expected) << "[" << c.term << "]";
  EXPECT_EQ(EvalTerm(nullptr), 0);
}
