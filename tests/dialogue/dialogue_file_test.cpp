// Reading dialogue files: the name rule, every column with its limits, the grouping of rows into
// conversations and topics, and damaged tables.
#include <gtest/gtest.h>

#include <string>

#include "dialogue/dialogue.h"
#include "support/data_files.h"
#include "support/dialogue_files.h"

namespace {

TEST(DialogueFile, NameFromTheSceneFileOrAHostedName) {
  ScopedDataDir dir;
  WriteDialogueFile("beach", {{"a", "a", "a", "dk", "Hello there."}});
  WriteDialogueFile("gamegendk", {{"b", "a", "a", "dk", "Generic reply."}});
  Dialogue scene;
  // The folder is dropped and the extension replaced to find the text file, while the stored name
  // keeps its extension and its capital letter.
  ASSERT_EQ(scene.Load("scenes\\Beach.scn"), 1);
  EXPECT_STREQ(scene.name, "Beach.scn");
  Dialogue hosted;
  ASSERT_EQ(hosted.Load("gamegendk"), 1);
  EXPECT_STREQ(hosted.name, "gamegendk");
  ASSERT_NE(hosted.FindConversation(1), nullptr);
  Dialogue missing;
  EXPECT_EQ(missing.Load("scenes\\nowhere.scn"), 0);
}

TEST(DialogueFile, IdsTextsRestartsAndScripts) {
  ScopedDataDir dir;
  const std::string longText(300, 't');
  // The columns are conversation, topic, line, speaker, text, restart line, condition, start
  // script and end script. Lengths such as 80, 200 and 300 are chosen to run over the limits
  // checked below.
  WriteDialogueFile("cells", {
      {"a", "1", "a", "DK", "\"Quoted text\"", "b", "\"tag x 1\"", "tag started 1", "\"tag ended 1, juncture\""},
      {"a", "1", "b", std::string(80, 's'), "Unquoted text", "0"},
      {"a", "1", "c", "narrator", "\"Opened but not closed", "5"},
      {"a", "1", "d", "narrator", std::string("It\x92s mine"), "-c", std::string(200, 'c')},
      {"3", "2", "A", "dk", longText},
      {"2", "b", "e", "dk", "\"" + longText},
  });
  Dialogue d;
  ASSERT_EQ(d.Load("cells"), 1);
  Topic* opening = d.FindTopic(d.FindConversation(0), kTopicOpening);
  ASSERT_NE(opening, nullptr);
  ASSERT_EQ(opening->lines.size(), 4u);
  auto line = [&](DialogueId id) { return d.FindLine(opening, id); };
  EXPECT_STREQ(line(0)->speaker, "DK");
  EXPECT_STREQ(line(0)->text, "Quoted text");
  EXPECT_EQ(line(0)->restartLineId, 1);
  EXPECT_STREQ(line(0)->condition, "tag x 1");
  EXPECT_STREQ(line(0)->startScript, "tag started 1");
  EXPECT_STREQ(line(0)->endScript, "tag ended 1, juncture");
  // A speaker longer than 63 characters is cut, and the row is still read.
  EXPECT_EQ(std::string(line(1)->speaker), std::string(63, 's'));
  EXPECT_STREQ(line(1)->text, "Unquoted text");
  // A 0 in the restart column means no restart line.
  EXPECT_EQ(line(1)->restartLineId, kNoId);
  EXPECT_STREQ(line(1)->condition, "");
  EXPECT_STREQ(line(1)->startScript, "");
  // An opening quote alone makes the reader drop the first and the last character, whatever the
  // last one is, so the d of "closed" is lost.
  EXPECT_STREQ(line(2)->text, "Opened but not close");
  // The restart column takes letters only, unlike the id columns, where a digit is a valid id.
  EXPECT_EQ(line(2)->restartLineId, kNoId);  // a digit
  // The byte 0x92, the curly apostrophe of Windows-1252, is turned into a plain ASCII one.
  EXPECT_STREQ(line(3)->text, "It's mine");
  EXPECT_EQ(line(3)->restartLineId, kNoId);  // a sign
  EXPECT_EQ(std::string(line(3)->condition), std::string(127, 'c'));

  // Conversation and topic ids share one numbering, so the constant for topic 28 also finds the
  // conversation written as 3.
  Topic* later = d.FindTopic(d.FindConversation(kTopicClosing), kTopicLaterOpening);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(std::string(d.FindLine(later, 0)->text), std::string(254, 't'));
  Topic* numbered = d.FindTopic(d.FindConversation(27), 1);
  ASSERT_NE(numbered, nullptr);
  // The cut to 254 characters comes before the quotes are removed: one quote and 253 letters
  // remain, and dropping the first and the last character leaves 252.
  EXPECT_EQ(std::string(d.FindLine(numbered, 4)->text), std::string(252, 't'));
}

TEST(DialogueFile, RowsGroupWhileTheirIdsStayEqual) {
  ScopedDataDir dir;
  WriteDialogueFile("groups", {
      {"a", "a", "a", "dk", "First topic A"},
      {"a", "b", "a", "dk", "Topic B"},
      {"a", "a", "b", "dk", "Topic A again"},
      {"b", "a", "a", "dk", "Conversation B"},
      {"a", "a", "a", "dk", "Conversation A again"},
  });
  Dialogue d;
  ASSERT_EQ(d.Load("groups"), 1);
  // A row is compared with the row before it, not with all earlier ones, so an id that comes back
  // opens a new record: the conversations run a, b, a.
  ASSERT_EQ(d.conversations.size(), 3u);
  Conversation* a = d.FindConversation(0);
  ASSERT_EQ(a->topics.size(), 3u);
  EXPECT_EQ(a->topics.front().id, 0);
  EXPECT_EQ(a->topics.back().id, 0);
  // Searching by id returns the first match, so the later topic with the same id is reached
  // through the list alone.
  Topic* first = d.FindTopic(a, 0);
  EXPECT_EQ(first, &a->topics.front());
  ASSERT_EQ(first->lines.size(), 1u);
  EXPECT_STREQ(first->lines.front().text, "First topic A");
  EXPECT_EQ(d.conversations.back().id, 0);
}

TEST(DialogueFile, AShortRowEndsTheTableAndMissingColumnsKeepTheirDefaults) {
  ScopedDataDir dir;
  // The short row is 20 characters with its line end.
  const std::string shortRow = "row\ta\ta\tc\tdk\tshort!\n";
  // The length is the point of this row, so an edit to its text that changes it must fail here.
  ASSERT_EQ(shortRow.size(), 20u);
  // The first row stops after its text, leaving the later columns out. The second is padded with
  // 20 tabs so that it isn't itself short enough to end the table; as a run of tabs separates just
  // once, it still holds a single value.
  WriteFileBytes("dialogue/damaged.txt",
                 std::string("header\n") + "row\ta\tb\ta\tnarrator\tFull row of text\n" +
                     "row\tb" + std::string(20, '\t') + "\n" + "row\t\t\t\ta\tc\tc\tdk\tRuns of tabs count once\n" +
                     shortRow + "row\ta\ta\td\tdk\tnever read after the short row\n");
  Dialogue d;
  ASSERT_EQ(d.Load("damaged"), 1);
  Conversation* a = d.FindConversation(0);
  ASSERT_NE(a, nullptr);
  Topic* b = d.FindTopic(a, 1);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->lines.size(), 1u);
  EXPECT_EQ(b->lines.front().restartLineId, kNoId);  // the restart column is missing
  EXPECT_STREQ(b->lines.front().endScript, "");
  // A row with only the conversation column: its line has id 0 and no speaker, in conversation B.
  Conversation* convB = d.FindConversation(1);
  ASSERT_NE(convB, nullptr);
  ASSERT_EQ(convB->topics.size(), 1u);
  EXPECT_EQ(convB->topics.front().id, kNoId);
  EXPECT_EQ(convB->topics.front().lines.front().id, 0);
  EXPECT_STREQ(convB->topics.front().lines.front().speaker, "");
  // Conversation A comes back: a record of its own, after B.
  ASSERT_EQ(d.conversations.size(), 3u);
  // The search finds the first record of conversation A, which holds topic B alone; topic C has to
  // be looked up in the last record.
  EXPECT_EQ(d.FindConversation(0)->topics.size(), 1u);
  Topic* c = d.FindTopic(&d.conversations.back(), 2);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->lines.front().text, "Runs of tabs count once");
  // Line d stands after the short row, so it was not read.
  EXPECT_EQ(d.FindLine(c, 3), nullptr);
}

TEST(DialogueFile, AFileWithoutRowsHasNothingToFind) {
  ScopedDataDir dir;
  WriteFileBytes("dialogue/empty.txt", "only a header line\n");
  Dialogue d;
  ASSERT_EQ(d.Load("empty.txt"), 1);
  // Loading succeeds and leaves one record even without rows, but a search for kNoId doesn't
  // return it. A list that isn't empty is therefore no proof that something can be played.
  ASSERT_EQ(d.conversations.size(), 1u);
  EXPECT_EQ(d.FindConversation(kNoId), nullptr);
  EXPECT_EQ(d.Start(0), 0);
}

TEST(DialogueFile, IdColumns) {
  struct Case {
    const char* text;
    DialogueId id;
  };
  // Letters give 0 to 25 in either case, and a number n gives 25 + n, so 1 is 26 and 10 is 35.
  for (const Case& c : {Case{"a", 0}, Case{"Z", 25}, Case{"1", 26}, Case{"3", 28}, Case{"10", 35}}) {
    EXPECT_EQ(ParseDialogueId(c.text), c.id) << c.text;
  }
}

}  // namespace
