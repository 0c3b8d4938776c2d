// Voice files of lines: their names for letter and numbered conversations, the line lasting as
// long as its voice, and the caption time when there is none.
#include <string>

#include "conversation_fixture.h"
#include "gltf/gltf_builder.h"
#include "models/animated_model.h"
#include "platform/resource_cache.h"
#include "platform/sound_system.h"
#include "support/sound_loopback.h"
#include "support/wave_files.h"

namespace {

TEST_F(ConversationTest, VoiceFileNames) {
  struct Case {
    std::string loadName, file;
    DialogueRow row;
    DialogueId conversation, topic, line;
    std::string voice;
  };
  const Case cases[] = {
      {"scenes\\beach.scn", "beach", {"a", "1", "c", "dk", "Opening line three"}, 0, 26, 2, "vo\\beach\\beacha1c.wav"},
      {"gamegendk", "gamegendk", {"2", "b", "a", "dk", "Numbered conversation"}, 27, 1, 0,
       "vo\\gamegendk\\gamegendk2ba.wav"},
      // Special topics of numbered conversations are written as digits as well.
      {"gamegendk", "gamegendk", {"12", "3", "b", "dk", "Numbered closing line"}, 37, 28, 1,
       "vo\\gamegendk\\gamegendk123b.wav"},
      {"scenes\\cave.scn", "cave", {"z", "d", "e", "dk", "Last letter conversation"}, 25, 3, 4, "vo\\cave\\cavezde.wav"},
  };
  for (const Case& c : cases) {
    Dialogue* d = Load(c.loadName, c.file, {c.row});
    // StartAt takes ids while the rows hold codes, so each case checks both the reading of the
    // codes and the writing of the path.
    ASSERT_EQ(d->StartAt(c.conversation, c.topic, c.line), 1) << c.voice;
    // The path is kept even though no such file exists here; only voicePlaying tells whether
    // something is heard.
    EXPECT_EQ(d->voicePath, c.voice);
    EXPECT_EQ(d->voicePlaying, 0) << "no file yet: " << c.voice;
  }
}

// The second line belongs to another speaker, so reaching it must put the hero back from his
// talking idle to his plain one.
TEST_F(ConversationTest, TheSpeakersModelTalksWhileItsLineIsSpoken) {
  gltf::WriteFile("dk_model.gr2", gltf::WriteGlb(gltf::SkinnedFigure()));
  for (const char* animation : {"idle1", "idlet1", "talk"})
    gltf::WriteFile(std::string("dk_") + animation + ".gr2", gltf::WriteGlb(gltf::FigureAnimation(animation)));
  ResourceCache cache;
  Dialogue* d = LoadSceneDialogue("beach", {{"a", "a", "a", "dk", "Said by the hero"}, {"a", "a", "b", "gorvin", "Not"}});
  auto* hero = new AnimatedModel;
  hero->typeTag = kTagNpc;
  hero->SetName("dk_model.gr2");
  hero->Init();
  hero->SetActive(1);
  // The list and its count are separate fields and have to be raised together.
  scene_->objects->objects.push_back(hero);
  ++scene_->objects->count;

  ASSERT_EQ(d->StartAt(0, 0, 0), 1);
  EXPECT_EQ(hero->IsTalking(), 1);
  EXPECT_STREQ(hero->GetCurrentAnimation(), "idlet1");
  Frame(*d, 2.1f);  // the caption time of a silent line
  ASSERT_NE(d->line, nullptr);
  EXPECT_EQ(d->line->id, 1);
  EXPECT_EQ(hero->IsTalking(), 0);
  EXPECT_STREQ(hero->GetCurrentAnimation(), "idle1");
  scene_->objects->DeleteAll();  // before the cache that holds its model
}

TEST_F(ConversationTest, AVoicedLineLastsAsLongAsItsVoice) {
  WriteFileBytes("vo/beach/beachaaa.wav", WaveBytes(1, 16, 22050, 2205, 8192));
  Dialogue* d = LoadSceneDialogue("beach", {{"a", "a", "a", "dk", "Voiced"}, {"a", "a", "b", "dk", "Silent line"}});
  ASSERT_EQ(d->StartAt(0, 0, 0), 1);
  EXPECT_EQ(d->voicePlaying, 1);
  EXPECT_FLOAT_EQ(d->captionTimer, 0.0f);
  EXPECT_TRUE(TheSoundSystem->IsPlaying("beachaaa"));
  // Time alone does not end a voiced line.
  for (int i = 0; i < 10; ++i) Frame(*d, 1.0f);
  EXPECT_EQ(d->line->id, 0);
  EXPECT_GT(PeakLevel(RenderSound(1000)), 0.0f);
  RenderSound(3000);
  Frame(*d, 0.01f);
  ASSERT_NE(d->line, nullptr);
  EXPECT_EQ(d->line->id, 1);
  EXPECT_EQ(d->voicePlaying, 0);
  // The silent line that follows gets the usual two seconds again, with nothing carried over from
  // the voiced one.
  EXPECT_FLOAT_EQ(d->captionTimer, 2.0f);
}

TEST_F(ConversationTest, SkippingAVoicedLineStopsItsVoice) {
  WriteFileBytes("vo/beach/beachaaa.wav", WaveBytes(1, 16, 22050, 22050, 8192));
  Dialogue* d = LoadSceneDialogue("beach", {{"a", "a", "a", "dk", "Voiced"}, {"a", "a", "b", "dk", "Silent line"}});
  ASSERT_EQ(d->StartAt(0, 0, 0), 1);
  ASSERT_TRUE(TheSoundSystem->IsPlaying("beachaaa"));
  d->OnClick(0, 0, 1);
  EXPECT_FALSE(TheSoundSystem->IsPlaying("beachaaa"));
  EXPECT_EQ(d->line->id, 1);
}

// The voice file is on disk, so the missing sound system alone makes the line fall back to two
// seconds.
TEST_F(ConversationTest, WithoutASoundSystemLinesKeepTheirCaptionTime) {
  WriteFileBytes("vo/beach/beachaaa.wav", WaveBytes(1, 16, 22050, 2205, 8192));
  delete TheSoundSystem;
  Dialogue* d = LoadSceneDialogue("beach", {{"a", "a", "a", "dk", "Voiced but unheard"}});
  ASSERT_EQ(d->StartAt(0, 0, 0), 1);
  EXPECT_EQ(d->voicePlaying, 0);
  EXPECT_FLOAT_EQ(d->captionTimer, 2.0f);
  new SoundSystem;  // for the fixture's teardown
}

}  // namespace
