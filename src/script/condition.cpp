/*
 * Evaluates condition strings against the state of the game. EvalCondition cuts the list into
 * terms and stops as soon as the answer is settled, EvalTerm strips the negation and splits the
 * words, and KeywordTest picks the test for the keyword, ignoring case.
 */
#include "script/condition.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/copy_text.h"
#include "platform/names.h"
#include "script/condition_keywords.h"
#include "script/event_record.h"
#include "state/game_state.h"

namespace {

int TagTest(const char* name, const char* value) {
  if (!TheGameState) return 0;
  const std::uint16_t tag = TheGameState->GetTag(name);
  // Without a value the term asks only whether the tag exists.
  if (!value[0]) return tag != kAbsentTag;
  // The tag as a signed 16-bit number against the whole number of the word: -1 tests for absence,
  // and a tag set to 40000 equals -25536 only.
  return static_cast<std::int16_t>(tag) == std::atoi(value);
}

int KeywordTest(const char* keyword, const char* name, const char* value) {
  auto is = [keyword](const char* k) { return ::strcasecmp(keyword, k) == 0; };
  if (is("demo")) return 0;
  if (is("has")) return HasItemTest(name);
  if (is("help")) return HintKeyHeldTest();
  if (is("inrect")) return InRectTest();
  if (is("lastgame")) return TheGameState && LastGameTest();
  if (is("open")) return DoorOpenTest(name, value);
  if (is("tag")) return TagTest(name, value);
  if (is("talk")) return TalkSaidTest(name);
  if (is("use")) return ItemInUseTest(name);
  if (is("wearing")) return WearingTest(name);
  // An unknown keyword fails, so its negation holds.
  return 0;
}

}  // namespace

int EvalTerm(const char* term) {
  if (!term) term = "";
  bool negated = false;
  if (term[0] == '!') {
    negated = true;
    term += 1;
  } else if (term[0] == ' ' && term[1] == '!') {
    // The blank form covers a space after a separator: "has a, !has b" yields " !has b" as its
    // second term. Only one blank is accepted.
    negated = true;
    term += 2;
  }
  char keyword[kEventWordSize], name[kEventWordSize], value[kEventWordSize];
  SplitWords(term, " ", keyword, name, value);
  const int holds = KeywordTest(keyword, name, value) ? 1 : 0;
  return negated ? !holds : holds;
}

int EvalCondition(const char* condition) {
  // "1" holds only as the whole condition; in "1,has key" it is read as an unknown keyword and the
  // list fails.
  if (!condition || !condition[0] || std::strcmp(condition, "1") == 0) return 1;
  char text[kMaxLineText + 1];
  CopyText(text, condition);
  // A single "|" switches the whole list: "a,b|c" holds when any of the three does.
  const bool anyOf = std::strchr(text, '|') != nullptr;
  TokenCursor terms(text, ",|");
  const char* start;
  int length;
  while (terms.Next(start, length)) {
    char term[kMaxLineText + 1];
    CopyText(term, start, static_cast<std::size_t>(length));
    const int holds = EvalTerm(term);
    if (anyOf && holds) return 1;
    if (!anyOf && !holds) return 0;
  }
  // No term settled the answer: with "|" none held, otherwise none failed.
  return anyOf ? 0 : 1;
}
