/*
 * Checks how text files are found and read, either as plain text or as a converted twin whose
 * extension begins with dk. OpenTextFile prefers the twin and writes its name into the caller's
 * buffer, so paths must be writable arrays. ReadTextLine then returns lines until there are none:
 * plain lines keep their newline, converted ones have none. Tests that touch files work in a
 * private data folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "support/data_files.h"

namespace {

// Every line of the file named in `path` (the buffer is changed as OpenTextFile changes it).
std::vector<std::string> ReadAll(char* path, std::int16_t size = 256) {
  std::vector<std::string> lines;
  TextFile* f = OpenTextFile(path);
  if (!f) return lines;
  std::vector<char> buf(static_cast<std::size_t>(size));
  while (ReadTextLine(buf.data(), size, f)) lines.emplace_back(buf.data());
  CloseTextFile(f);
  return lines;
}

// Copies the name because a string literal could not take the change of extension.
std::vector<std::string> ReadAll(const char* name, std::int16_t size = 256) {
  char path[256];
  std::strcpy(path, name);
  return ReadAll(path, size);
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(SwapExtensionLetters, Table) {
  struct Case {
    const char* path;
    const char* letters;
    const char* expected;
  } cases[] = {
      {"sounds\\a.wav", "dkx", "sounds\\a.dkv"}, {"a.txt", "dkx", "a.dkt"},     {"a.dkt", "txt", "a.txt"},
      {"pic.tga", "dkx", "pic.dka"},            {"readme", "dkx", "readme"},    {"a.jpeg", "dkx", "a.jpeg"},
      {"a.tx", "dkx", "a.tx"},                  {".txt", "dkx", ".dkt"},        {"txt", "dkx", "txt"},
      {"", "dkx", ""},                          {"a.b.c", "dkx", "a.dkc"},
  };
  for (const Case& c : cases) {
    char path[64];
    std::strcpy(path, c.path);
    SwapExtensionLetters(path, c.letters);
    EXPECT_STREQ(path, c.expected) << c.path;
  }
}

TEST(FileExists, TestsThePathOrItsTwinAndKeepsTheCallersPath) {
  ScopedDataDir dir;
  WriteFileBytes("Sounds/Door.WAV", "RIFF");
  WriteFileBytes("Sounds/music.dkv", "RIFF");
  std::filesystem::create_directories("scripts");
  char path[] = "sounds\\door.wav";
  EXPECT_EQ(FileExists(path, nullptr), 1);
  // With letters given, just the twin counts: door.wav exists, door.dkv does not.
  EXPECT_EQ(FileExists(path, "dkx"), 0);
  EXPECT_STREQ(path, "sounds\\door.wav");
  EXPECT_EQ(FileExists("SOUNDS\\MUSIC.wav", "dkx"), 1);
  EXPECT_EQ(FileExists("sounds\\music.wav", nullptr), 0);
  EXPECT_EQ(FileExists("scripts", nullptr), 0);  // a folder is no file
  EXPECT_EQ(FileExists("none\\x.txt", nullptr), 0);
  EXPECT_EQ(FileExists(nullptr, nullptr), 0);
}

TEST(TextFile, PlainLinesKeepTheirNewlineAndWindowsLineEndsReadAsOne) {
  ScopedDataDir dir;
  WriteFileBytes("Dialogue/Plain.txt", "first\r\nsecond\nlast without newline");
  char path[256] = "dialogue\\plain.txt";
  EXPECT_EQ(ReadAll(path), (Lines{"first\n", "second\n", "last without newline"}));
  EXPECT_STREQ(path, "dialogue\\plain.txt");
}

TEST(TextFile, TwinIsPreferredReadsUnscrambledAndRenamesTheBuffer) {
  ScopedDataDir dir;
  WriteFileBytes("dialogue/x.txt", "plain one\nplain two\n");
  WriteConvertedTextFile("dialogue/x.dkt", {"walk 3 4", "", "talk a"});
  char path[256] = "dialogue\\x.txt";
  // The empty line comes back as a line and does not end the reading.
  EXPECT_EQ(ReadAll(path), (Lines{"walk 3 4", "", "talk a"}));
  EXPECT_STREQ(path, "dialogue\\x.dkt");
}

TEST(TextFile, ConvertedAndPlainFilesOfOneTextReadTheSameLines) {
  const Lines text = {"tag a 1", "  spaced  words ", "script other", "x"};
  ScopedDataDir dir;
  std::string plain;
  for (const auto& l : text) plain += l + "\n";
  WriteFileBytes("a.txt", plain);
  WriteConvertedTextFile("b.dkt", text);
  Lines fromPlain = ReadAll("a.txt");
  // Takes off the newline that plain lines keep.
  for (auto& l : fromPlain) l.pop_back();
  EXPECT_EQ(fromPlain, text);
  EXPECT_EQ(ReadAll("b.txt"), text);
}

TEST(TextFile, ConvertedCountDecidesHowManyLinesComeBack) {
  ScopedDataDir dir;
  // The count at the head of the file ends the reading, not the number of records: with 1, three
  // of the four records go unread.
  struct Case {
    std::uint16_t count;
    Lines expected;
  } cases[] = {
      {3, {"one", "two", "three"}},
      {1, {"one"}},
      {0, {}},
      // A count beyond the records gives the missing lines as empty ones.
      {6, {"one", "two", "three", "four", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    WriteConvertedTextFile("c.dkt", {"one", "two", "three", "four"}, c.count);
    EXPECT_EQ(ReadAll("c.txt"), c.expected);
  }
}

TEST(TextFile, ConvertedLineRecordsOfOddLengths) {
  ScopedDataDir dir;
  // Records written by hand: a negative length, a zero length, a line longer than the buffer,
  // then a record cut off by the end of the file.
  std::string bytes = ConvertedTextBytes({}, 5);
  bytes += std::string("\xFF\xFF", 2);  // -1: empty, no bytes follow
  bytes += std::string("\x00\x00", 2);  // 0: empty
  // substr(2) drops the two-byte count at the head and leaves the bare record.
  std::string longLine = ConvertedTextBytes({"abcdefghij"}).substr(2);
  bytes += longLine;
  bytes += ConvertedTextBytes({"after"}).substr(2);
  // Two bytes of length and 4 of the 9 characters.
  bytes += ConvertedTextBytes({"truncated"}).substr(2, 2 + 4);
  WriteFileBytes("odd.dkt", bytes);
  // A buffer of 5 holds 4 characters and the terminator. The rest of a long line is skipped, or
  // the next line would begin with efgh instead of afte.
  EXPECT_EQ(ReadAll("odd.txt", 5), (Lines{"", "", "abcd", "afte", "trun"}));
}

TEST(TextFile, ConvertedScriptReadNestedKeepsTheOuterFilesPlace) {
  ScopedDataDir dir;
  WriteConvertedTextFile("scripts/outer.dkt", {"a", "script inner", "b", "c"});
  WriteConvertedTextFile("scripts/inner.dkt", {"x", "y"});
  char outerPath[256] = "scripts\\outer.txt";
  TextFile* outer = OpenTextFile(outerPath);
  ASSERT_NE(outer, nullptr);
  Lines seen;
  char line[256];
  while (ReadTextLine(line, sizeof line, outer)) {
    seen.emplace_back(line);
    // Both files share one line buffer, so the name is compared before the inner file overwrites
    // it. Each open file needs a place and a count of its own for b to follow y.
    if (std::strcmp(line, "script inner") == 0) {
      char innerPath[256] = "scripts\\inner.txt";
      TextFile* inner = OpenTextFile(innerPath);
      ASSERT_NE(inner, nullptr);
      while (ReadTextLine(line, sizeof line, inner)) seen.emplace_back(line);
      CloseTextFile(inner);
    }
  }
  CloseTextFile(outer);
  EXPECT_EQ(seen, (Lines{"a", "script inner", "x", "y", "b", "c"}));
}

TEST(TextFile, MissingFilesAndUnreadableTwins) {
  ScopedDataDir dir;
  char path[256] = "none.txt";
  EXPECT_EQ(OpenTextFile(path), nullptr);
  // A twin that is a folder cannot be opened as a file: the plain file is read.
  std::filesystem::create_directories("odd.dkt");
  WriteFileBytes("odd.txt", "plain\n");
  char oddPath[256] = "odd.txt";
  EXPECT_EQ(ReadAll(oddPath), (Lines{"plain\n"}));
  // The buffer keeps the plain name when the twin cannot be opened.
  EXPECT_STREQ(oddPath, "odd.txt");
  // An empty twin has no lines.
  WriteFileBytes("empty.dkt", "");
  EXPECT_EQ(ReadAll("empty.txt"), Lines{});
  char buf[8];
  EXPECT_EQ(ReadTextLine(buf, 8, nullptr), nullptr);
}
