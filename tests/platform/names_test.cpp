/*
 * Pins down the text helpers ContainsNoCase, SplitWords and FileNamePart, mostly through tables of
 * input and expected result. The edge cases carry the weight: null and empty texts, the limit of
 * 255 characters, and words or names cut to fit the caller's buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/names.h"

TEST(ContainsNoCase, Table) {
  // The 255 letters fill the whole range that is searched, so "door" starts at index 255, just
  // outside it.
  const std::string longText = std::string(255, 'a') + "door";
  struct Case {
    const char* text;
    const char* part;
    bool expected;
  } cases[] = {
      {"Door_Model01", "door_model", true},
      {"door", "door_model", false},
      {"anything", "", true},
      {"", "", true},
      {"", "x", false},
      {"KITCHEN", "itch", true},
      {"kitchen", "KITCHEN!", false},
      {"abc", "c", true},
      {nullptr, "", true},
      {"abc", nullptr, true},
      // Only the first 255 characters of either text count.
      {longText.c_str(), "door", false},
      {longText.c_str(), "aaa", true},
  };
  for (const Case& c : cases) {
    // A null text is replaced first, because building a std::string from a null pointer is
    // undefined.
    SCOPED_TRACE(std::string(c.text ? c.text : "(null)").substr(0, 20) + " / " + (c.part ? c.part : "(null)"));
    EXPECT_EQ(ContainsNoCase(c.text, c.part), c.expected);
  }
}

TEST(SplitWords, Table) {
  // The separator is a blank alone, so a tab stays inside its word. Words beyond the fifth are
  // dropped, and buffers without a word come back empty.
  struct Case {
    const char* text;
    const char* words[5];
  } cases[] = {
      {"walk  door 3", {"walk", "door", "3", "", ""}},
      {"   lead and trail   ", {"lead", "and", "trail", "", ""}},
      {"", {"", "", "", "", ""}},
      {"      ", {"", "", "", "", ""}},
      {"a b c d e f g", {"a", "b", "c", "d", "e"}},
      {"walk 3 4,", {"walk", "3", "4,", "", ""}},
      {"tab\tis a word", {"tab\tis", "a", "word", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char w[5][64];
    // Filled without a terminator, so a buffer that SplitWords leaves untouched cannot pass for an
    // empty word.
    for (auto& x : w) std::fill(std::begin(x), std::end(x), 'x');
    SplitWords(c.text, " ", w[0], w[1], w[2], w[3], w[4]);
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(w[i], c.words[i]) << "word " << i + 1;
  }
}

TEST(SplitWords, CutsWordsToTheirBuffersAndStopsAtTheFirstMissingBuffer) {
  const std::string longWord(100, 'q');
  const std::string text = "verb " + longWord + " third";
  char verb[64], first[64], small[4] = "zzz";
  SplitWords(text.c_str(), " ", verb, first);
  EXPECT_STREQ(verb, "verb");
  // A buffer of 64 holds 63 characters and the terminator. The rest of the long word is lost and
  // does not spill into another buffer.
  EXPECT_EQ(std::string(first), std::string(63, 'q'));

  char a[8] = "old", b[8] = "old";
  // The empty braces stand for a missing second buffer, with a real one after it.
  SplitWords("one two three", " ", a, {}, b);
  EXPECT_STREQ(a, "one");
  EXPECT_STREQ(b, "");  // emptied, but never filled: the splitting ended at the missing buffer
  SplitWords("abcdef", " ", small);
  EXPECT_STREQ(small, "abc");

  // The text counts up to 255 characters; words past that are not seen.
  const std::string tooLong = std::string(250, 'a') + " b123456789";
  // 250 letters and the blank use up 251 of the 255 characters, which leaves four for the second
  // word: b123.
  char w1[256], w2[64];
  SplitWords(tooLong.c_str(), " ", w1, w2);
  EXPECT_STREQ(w2, "b123");
}

TEST(SplitWords, LeavesTheSharedTokenizerAlone) {
  char text[] = "one,two,three";
  char* token = std::strtok(text, ",");
  char w1[64], w2[64];
  // Runs in the middle of a strtok scan. strtok keeps its position in hidden shared state, so a
  // SplitWords built on it would make the loop below lose "two" and "three".
  SplitWords("x y", " ", w1, w2);
  std::string seen = token;
  while ((token = std::strtok(nullptr, ","))) seen += std::string("|") + token;
  EXPECT_EQ(seen, "one|two|three");
}

TEST(FileNamePart, Table) {
  struct Case {
    const char* path;
    // The backslash is the one separator: a path with forward slashes comes back whole, and a
    // trailing backslash leaves an empty name.
    const char* expected;
  } cases[] = {
      {"scenes\\a\\b.dk4", "b.dk4"}, {"b.dk4", "b.dk4"}, {"dir\\", ""}, {"", ""}, {"a/b.txt", "a/b.txt"},
  };
  for (const Case& c : cases) {
    char out[64] = "junk";
    FileNamePart(out, c.path);
    EXPECT_STREQ(out, c.expected) << c.path;
  }
  char small[4];
  FileNamePart(small, "x\\abcdef");
  EXPECT_STREQ(small, "abc");
}
