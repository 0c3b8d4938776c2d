// Dialogue sources become tables that the game's own dialogue reader reads back line for line,
// with a voice file for every line where the game looks for it (when espeak-ng is there).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "dialogue/dialogue.h"
#include "tools/data_builder.h"

namespace {

using Json = nlohmann::json;

class DialogueBuild : public ::testing::Test, protected DataBuilderRun {
 protected:
  Json Manifest() {
    return Json{{"voices", {{"gorvin", {{"voice", "en+m7"}, {"pitch", 30}, {"speed", 150}}}}},
                {"dialogues", Json::array({"beach.json"})}};
  }
};

// Conversation b: an opening topic of two lines and topic a, whose line has every column; the
// numbered conversation 2 holds the closing topic.
const char* kBeach = R"({
  "file": "dialogue\\beach.txt",
  "conversations": [
    {"id": "b", "topics": [
      {"id": "1", "lines": [{"speaker": "gorvin", "text": "\"Ahoy\", he says."}, {"speaker": "dk", "text": "Hello!"}]},
      {"id": "a", "lines": [{"speaker": "dk", "text": "Who are you?", "restart": "a", "condition": "!tag knows",
                              "start": "wait 1", "end": "tag knows 1,update"}]}
    ]},
    {"id": "2", "topics": [{"id": "3", "lines": [{"speaker": "gorvin", "text": "Goodbye."}]}]}
  ]
})";

TEST_F(DialogueBuild, TheGameReadsTheTableBackAndFindsEveryVoice) {
  WriteSource("beach.json", kBeach);
  BuildResult r = Build(Manifest());
  ASSERT_EQ(r.status, 0) << r.said;

  Dialogue dialogue;
  ASSERT_EQ(dialogue.Load("scenes\\chapter1\\beach.dk4"), 1);  // the scene's dialogue, found by its name
  Conversation* b = dialogue.FindConversation(1);
  ASSERT_NE(b, nullptr);
  Topic* opening = dialogue.FindTopic(b, kTopicOpening);
  ASSERT_NE(opening, nullptr);
  ASSERT_EQ(opening->lines.size(), 2u);
  EXPECT_STREQ(opening->lines.front().speaker, "gorvin");
  EXPECT_STREQ(opening->lines.front().text, "\"Ahoy\", he says.");  // a text's own quotes stay
  EXPECT_EQ(opening->lines.back().id, 1);
  EXPECT_EQ(opening->lines.back().restartLineId, kNoId);
  EXPECT_STREQ(opening->lines.back().condition, "");
  Topic* a = dialogue.FindTopic(b, 0);
  ASSERT_NE(a, nullptr);
  const DialogueLine& asked = a->lines.front();
  EXPECT_EQ(asked.restartLineId, 0);
  EXPECT_STREQ(asked.condition, "!tag knows");
  EXPECT_STREQ(asked.startScript, "wait 1");
  EXPECT_STREQ(asked.endScript, "tag knows 1,update");
  Conversation* numbered = dialogue.FindConversation(2 + 25);
  ASSERT_NE(numbered, nullptr);
  EXPECT_NE(dialogue.FindTopic(numbered, kTopicClosing), nullptr);

  if (r.said.find("espeak-ng is not installed") != std::string::npos) GTEST_SKIP() << "no espeak-ng: no voices";
  for (const char* voice : {"vo/beach/beachb1a.wav", "vo/beach/beachb1b.wav", "vo/beach/beachbaa.wav",
                            "vo/beach/beach23a.wav"}) {
    std::ifstream in(out() / voice, std::ios::binary);
    char head[12] = {};
    in.read(head, sizeof head);
    EXPECT_TRUE(std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) << voice;
  }
}

TEST_F(DialogueBuild, DataTheTableCannotCarryFailsTheBuild) {
  WriteSource("beach.json", R"({"file": "dialogue\\beach.txt", "voices": false, "conversations": [
    {"id": "ab", "topics": [{"id": "4", "lines": [{"speaker": "", "text": "one\ttwo"},
                                                 {"speaker": "dk", "text": "x", "end": "sound clank"}]}]}]})");
  BuildResult r = Build(Manifest());
  EXPECT_NE(r.status, 0);
  for (const char* said : {"a conversation id must be a letter or a number: ab", "a topic id must be a letter or 1, 2, 3: 4",
                           "needs a speaker", "cannot be read back", "ab4b end names sounds\\clank.wav"})
    EXPECT_NE(r.said.find(said), std::string::npos) << said << "\n" << r.said;
}

}  // namespace
