// Scene files written by the tests: chunk order, rules, unknown bytes, the end, damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scene/location.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "support/scene_files.h"

namespace {

// Builds small scene files chunk by chunk, loads them through Scene::Load and checks the name,
// rules and objects that come out. The fixture registers the test object classes and prepares a
// temporary path before each test body runs. Writers live in inner blocks so that they are
// destroyed before the file is loaded. Files with unknown bytes, excessive counts or missing ends
// still load with what could be read, while a missing file makes Load return 0.
std::unique_ptr<RecordingObject> Picture(const char* name, float z = 0) {
  auto o = std::make_unique<RecordingObject>(kTagTestPicture, 13);
  std::strcpy(o->name, name);
  o->position[2] = z;
  return o;
}

class SceneFile : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestObjectClasses(); }
  TempDataDir dir;
  // Must stay below dir: members initialise in declaration order, and this initialiser calls
  // dir.Prepare.
  std::string path = dir.Prepare("scenes\\room.dk4");
};

TEST_F(SceneFile, ChunksMayComeInAnyOrderAndRulesAccumulate) {
  auto a = Picture("first"), b = Picture("second");
  {
    SceneFileWriter w(path);
    w.Music({{"1", "music\\a.wav"}}).Object(*a).Events({{"tag x", "script one"}}).Name("Room 1");
    w.Music({{"", "music\\b.wav"}, {"1", "music\\c.wav"}}).Object(*b).Events({{"1", "script two"}}).Done();
  }
  Scene scene;
  ASSERT_EQ(scene.Load("scenes\\room.dk4"), 1);
  EXPECT_STREQ(scene.name, "Room 1");
  // One rule from the first chunk plus two from the second, in file order, so index 2 is the
  // second chunk's last rule.
  ASSERT_EQ(scene.musicRules.size(), 3u);
  EXPECT_STREQ(scene.musicRules[0].file, "music\\a.wav");
  EXPECT_STREQ(scene.musicRules[2].file, "music\\c.wav");
  ASSERT_EQ(scene.eventRules.size(), 2u);
  EXPECT_STREQ(scene.eventRules[0].condition, "tag x");
  EXPECT_STREQ(scene.eventRules[1].command, "script two");
  ASSERT_EQ(scene.objects->count, 2u);
  EXPECT_STREQ(scene.objects->objects.front()->name, "first");
  EXPECT_STREQ(scene.objects->objects.back()->name, "second");
}

TEST_F(SceneFile, UnknownBytesArePassedOverFourAtATimeAndDoneEndsTheScene) {
  auto a = Picture("kept"), late = Picture("after done");
  {
    SceneFileWriter w(path);
    // Eight unknown bytes, then a tag that no class has, then a known record.
    w.Bytes("junkjunk").Tag(MakeTag("ZZZZ")).Object(*a).Done().Object(*late).Name("too late");
  }
  Scene scene;
  ASSERT_EQ(scene.Load("scenes\\room.dk4"), 1);
  // The 8 junk bytes and the 4-byte unknown tag take three skips of four, which lands exactly on
  // the object's tag. Junk of another length, say 6 bytes, would leave the reader out of step with
  // it.
  ASSERT_EQ(scene.objects->count, 1u);
  EXPECT_STREQ(scene.objects->objects.front()->name, "kept");
  EXPECT_STREQ(scene.name, "");
}

TEST_F(SceneFile, ClassTagsWithoutAClassReadAsUnknown) {
  // The factory holds only the classes that exist; an unknown tag alone is four skipped bytes.
  {
    SceneFileWriter w(path);
    w.Tag(MakeTag("QQQQ")).Tag(MakeTag("ZZZZ")).Name("Hall");
  }
  Scene scene;
  ASSERT_EQ(scene.Load("scenes\\room.dk4"), 1);
  EXPECT_STREQ(scene.name, "Hall");
  EXPECT_EQ(scene.objects->count, 0u);
}

TEST_F(SceneFile, ATruncatedFileKeepsWhatCouldBeRead) {
  auto a = Picture("whole"), b = Picture("cut");
  {
    SceneFileWriter w(path);
    w.Name("Cut").Music({{"1", "m1"}, {"1", "m2"}}).Object(*a).Object(*b).Done();
  }
  // Measured once, so the cuts below count from the whole file. The third size is 878 bytes: name
  // tag and text, music tag and count, one 512-byte rule and 100 bytes of the next, hence no
  // objects. Sizes must descend, because growing a file again would fill it with zeros, not its
  // old contents.
  const auto full = std::filesystem::file_size(path);
  struct Case {
    std::uintmax_t size;
    std::size_t objects;
  };
  // Each case cuts the file further.
  for (Case c : {Case{full - 3, 2}, Case{full - 1000, 2}, Case{4 + 256 + 4 + 2 + 512 + 100, 0}, Case{2, 0}}) {
    std::filesystem::resize_file(path, c.size);
    Scene scene;
    EXPECT_EQ(scene.Load("scenes\\room.dk4"), 1) << c.size;
    EXPECT_EQ(scene.objects->count, c.objects) << c.size;
    // Only an upper bound, so a rule cut in the middle may be kept or dropped.
    EXPECT_LE(scene.musicRules.size(), 2u);
  }
}

TEST_F(SceneFile, RuleCountsAreSignedAndStopAtTheEndOfTheFile) {
  {
    SceneFileWriter w(path);
    WriteU32(w.file(), MakeTag("MUSC"));
    // Read as unsigned, -2 would be 65534 rules and the name chunk below would be swallowed as
    // rule text.
    WriteI16(w.file(), -2);
    w.Name("After").Tag(MakeTag("EVNT"));
    // The count promises 30000 rules but the data holds one, so reading has to stop on the end of
    // the file, not on the count.
    WriteI16(w.file(), 30000);
    WriteText(w.file(), "1", 256);
    WriteText(w.file(), "only one", 256);
  }
  Scene scene;
  ASSERT_EQ(scene.Load("scenes\\room.dk4"), 1);
  EXPECT_TRUE(scene.musicRules.empty());
  EXPECT_STREQ(scene.name, "After");
  ASSERT_EQ(scene.eventRules.size(), 1u);
  EXPECT_STREQ(scene.eventRules[0].command, "only one");
}

TEST_F(SceneFile, CameraBodiesOfEveryLengthLeaveTheNextChunkInPlace) {
  for (std::uint16_t count : {0, 1, 15, 18, 19, 20, 25}) {
    auto a = Picture("behind camera");
    {
      SceneFileWriter w(path);
      // The object behind the camera is the probe: a body read even one byte too long or too short
      // would misplace its tag.
      w.Camera(count).Object(*a).Done();
    }
    Scene scene;
    ASSERT_EQ(scene.Load("scenes\\room.dk4"), 1);
    ASSERT_EQ(scene.objects->count, 1u) << "camera count " << count;
    EXPECT_STREQ(scene.objects->objects.front()->name, "behind camera");
  }
}

TEST_F(SceneFile, AMissingFileFailsWithAnEmptySceneAndNullMeansEmpty) {
  Scene scene;
  EXPECT_EQ(scene.Load("scenes\\nothere.dk4"), 0);
  EXPECT_EQ(scene.objects->count, 0u);
  EXPECT_EQ(scene.Load(nullptr), 1);
}

TEST_F(SceneFile, LoadingAgainStartsANewObjectList) {
  auto a = Picture("one");
  {
    SceneFileWriter w(path);
    w.Object(*a).Done();
  }
  Scene scene;
  scene.Load("scenes\\room.dk4");
  scene.Load("scenes\\room.dk4");
  // Appending to the first load's list would give 2.
  EXPECT_EQ(scene.objects->count, 1u);
}

TEST_F(SceneFile, AThousandAndOneRecordsKeepTheFirstThousand) {
  {
    SceneFileWriter w(path);
    for (int i = 0; i < 1001; ++i) {
      auto o = Picture(("object " + std::to_string(i)).c_str());
      w.Object(*o);
    }
    w.Name("Full");
  }
  Scene scene;
  ASSERT_EQ(scene.Load("scenes\\room.dk4"), 1);
  EXPECT_EQ(scene.objects->count, 1000u);
  EXPECT_STREQ(scene.objects->objects.back()->name, "object 999");
  // The refused record's fields are read as skipped tags: nothing named "object 1000" appears,
  // and the chunk after it is still found.
  EXPECT_STREQ(scene.name, "Full");
  // With 1 as second argument the object joins the list, so a full list refuses it with null. With
  // 0 it stays outside the list, is created regardless, and belongs to the caller, who deletes it.
  EXPECT_EQ(scene.objects->CreateObject(kTagTestPicture, 1), nullptr);
  SceneObject* loose = scene.objects->CreateObject(kTagTestPicture, 0);
  ASSERT_NE(loose, nullptr);
  delete loose;
}

TEST_F(SceneFile, LightsTakeTheFirstFreeIndexOfTheSceneBeingRead) {
  {
    SceneFileWriter w(path);
    w.Tag(kTagLight).Tag(kTagLight).Done();
  }
  Scene scene;
  TheSceneBeingLoaded = &scene;
  scene.Load("scenes\\room.dk4");
  TheSceneBeingLoaded = nullptr;
  ASSERT_EQ(scene.objects->count, 2u);
  EXPECT_EQ(scene.objects->objects.front()->lightIndex, 0);
  EXPECT_EQ(scene.objects->objects.back()->lightIndex, 1);

  // Indices 0 and 2 are now taken, so the search has to find the gap at 1 instead of counting the
  // lights.
  scene.objects->objects.back()->lightIndex = 2;
  EXPECT_EQ(scene.FirstFreeLightIndex(), 1);
  TheCurrentScene = &scene;
  SceneObject* light = scene.objects->CreateObject(kTagLight, 1);
  EXPECT_EQ(light->lightIndex, 1);
  TheCurrentScene = nullptr;
  // Neither scene pointer is set here, so there are no used indices to avoid and the light gets 0.
  SceneObject* alone = scene.objects->CreateObject(kTagLight, 0);
  EXPECT_EQ(alone->lightIndex, 0);
  delete alone;
}

}  // namespace
