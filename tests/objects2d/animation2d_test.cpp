// Flip-books on the real device: frame loading from numbered files, playback under each flag, the
// notices a waiting script hears, the frame sound, the stored record and the "play" verbs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "objects2d/animation2d.h"
#include "objects2d/hotspot.h"
#include "platform/resource_cache.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "scene/scene_object_list.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/data_files.h"
#include "support/picture_frames.h"
#include "support/sound_loopback.h"
#include "support/wave_files.h"

namespace {

std::uint32_t FrameColour(int i) { return 0xFF000000u | (std::uint32_t(20 + 30 * i) << 16) | (0x40u << 8) | 0x80u; }

RgbaPicture Solid(std::uint32_t argb, int size = 32) {
  RgbaPicture p;
  p.width = p.height = size;
  for (int i = 0; i < size * size; ++i) {
    p.rgba.push_back(std::uint8_t(argb >> 16));
    p.rgba.push_back(std::uint8_t(argb >> 8));
    p.rgba.push_back(std::uint8_t(argb));
    p.rgba.push_back(0xFF);
  }
  return p;
}

struct Options {
  std::uint32_t flags = PlayWhenClicked;
  std::int16_t framesPerIncrement = 1;
  std::int16_t loopCount = 1;
  float playInterval = 5;
  float framesPerSecond = 10;
  std::int16_t startFrame = 0;
};

class Animation2DTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(stage_.ok()) << stage_.why(); }

  // Writes pics/<stem><NN>.png for the numbers given, frame i coloured FrameColour(i); returns the
  // data name of the first, with a backslash as scene files write it.
  std::string WriteFrames(const std::string& stem, int first, int count, int size = 32) {
    std::filesystem::create_directories("pics");
    for (int i = 0; i < count; ++i) {
      char file[64];
      std::snprintf(file, sizeof file, "%s%02d.png", stem.c_str(), first + i);
      const std::string made = stage_.WritePicture(file, Solid(FrameColour(i), size), "-alpha off");
      EXPECT_FALSE(made.empty());
      std::filesystem::copy_file(made, std::string("pics/") + file, std::filesystem::copy_options::overwrite_existing);
    }
    char name[64];
    std::snprintf(name, sizeof name, "pics\\%s%02d.png", stem.c_str(), first);
    return name;
  }

  // A named flip-book, reset as loading leaves it and made active as its scene's entry does.
  std::unique_ptr<Animation2D> Animation(const std::string& name, const Options& o = Options()) {
    auto a = std::make_unique<Animation2D>();
    a->playFlags = o.flags;
    a->framesPerIncrement = o.framesPerIncrement;
    a->loopCount = o.loopCount;
    a->playInterval = o.playInterval;
    a->framesPerSecond = o.framesPerSecond;
    a->startFrame = o.startFrame;
    a->SetName(name.c_str());
    a->Reset();
    a->SetActive(1);
    return a;
  }

  ScopedDataDir data_;
  PictureStage stage_;
  GameState state_;
};

// Which frame's picture is shown: its index, or -1 when nothing is.
int Shown(const Animation2D& a) {
  for (const FrameRecord& f : a.frames)
    if (f.image == a.image) return f.index;
  return -1;
}

// Runs clicks ('c') and 0.1-second updates ('u'); gives the frame shown after each update ('-' for
// none) and counts the "play" notices a waiting script hears: each click makes the queue wait for
// the object, as the verb "play" does.
struct Playback {
  std::string frames;
  int notices = 0;
};

Playback Drive(Animation2D& a, const std::string& ops) {
  Playback run;
  EventQueue queue;
  for (char op : ops) {
    if (op == 'c') {
      a.Play();
      if (!queue.busy) {
        queue.pending.clear();
        queue.AddEvent("play");
        queue.busy = 1;
        queue.current = &queue.pending.front();
      }
      a.notifyQueue = &queue;
      continue;
    }
    const int waited = queue.busy;
    a.Update(0.1f);
    if (waited && !queue.busy) ++run.notices;
    const int shown = Shown(a);
    run.frames += shown < 0 ? '-' : char('0' + shown);
  }
  a.notifyQueue = nullptr;
  return run;
}

TEST_F(Animation2DTest, FramesLoadFromTheNumberInFrontOfTheEnding) {
  const std::string door = WriteFrames("door", 5, 3, 300);
  auto a = Animation(door);
  ASSERT_EQ(a->frameCount, 3);
  int expected = 0;
  for (const FrameRecord& f : a->frames) EXPECT_EQ(f.index, expected++);  // from 0 whatever the first number
  EXPECT_EQ(a->image, a->frames.front().image);
  EXPECT_EQ(a->width, 300);  // size and blending from the first frame
  EXPECT_EQ(a->alphaBlend, 1u);
  EXPECT_NE(a->quadBuffer, nullptr);
  EXPECT_EQ(TheResourceCache->images().size(), 3u);

  // A second flip-book of the same files shares their records; both give them back.
  auto b = Animation(door);
  EXPECT_EQ(b->frames.back().image, a->frames.back().image);
  EXPECT_EQ(b->width, 300);
  EXPECT_EQ(a->frames.front().image->refs, 2);
  a.reset();
  b.reset();
  EXPECT_TRUE(TheResourceCache->images().empty());
}

TEST_F(Animation2DTest, FrameNumbersStopAfterNinetyNine) {
  WriteFrames("x", 97, 3);
  WriteFrames("x", 10, 1);  // "%02d" of 100 cut to two characters would name this one
  auto a = Animation("pics\\x97.png");
  EXPECT_EQ(a->frameCount, 3);
}

TEST_F(Animation2DTest, NamesWithoutFramesOrNumbers) {
  std::filesystem::copy_file(stage_.WritePicture("a.png", Solid(FrameColour(0))), "a.png");
  std::filesystem::copy_file("a.png", "01.png");
  // A name shorter than six characters holds no frame number: one frame.
  auto single = std::make_unique<Animation2D>();
  EXPECT_EQ(single->SetName("a.png"), 1);
  EXPECT_EQ(single->frameCount, 1);

  auto none = std::make_unique<Animation2D>();
  EXPECT_EQ(none->SetName("pics\\gone01.png"), 0);
  EXPECT_EQ(none->frameCount, 0);
  EXPECT_EQ(none->image, nullptr);
  EXPECT_EQ(none->quadBuffer, nullptr);
  EXPECT_EQ(TheResourceCache->images().size(), 1u);  // the missing file's record went back
  // Without frames a click starts nothing, so no run is left that could never end.
  none->SetActive(1);
  none->Play();
  EXPECT_EQ(none->playState, kPlayStopped);
}

TEST_F(Animation2DTest, PlaybackFollowsTheFlags) {
  const std::string four = WriteFrames("lamp", 1, 4);
  const std::string six = WriteFrames("gate", 1, 6);
  struct Case {
    const char* what;
    Options options;
    bool sixFrames;
    const char* ops;
    const char* frames;
    int notices;
    std::int16_t state;
  } cases[] = {
      {"default: one run, back to frame 0", {}, false, "cuuuuu", "12300", 1, kPlayFinished},
      {"stays on the last frame; the next click starts at 0", {PlayWhenClicked | StayOnLastFrame}, false, "cuuuucu",
       "12331", 1, kPlayForward},
      {"hides when done and comes back on a click", {PlayWhenClicked | HideWhenDone}, false, "cuuuucuu", "123-01", 1,
       kPlayForward},
      {"increments of two", {PlayWhenClicked | PlayIncrementally, 2}, true, "cuucuucuu", "123450", 3, kPlayFinished},
      {"increments of two that reverse", {PlayWhenClicked | PlayIncrementally | ReverseWhenDone, 2}, true,
       "cuucuucuucuucuu", "1234543210", 5, kPlayFinished},
      {"reverses at the end", {PlayWhenClicked | ReverseWhenDone}, false, "cuuuuuuu", "1232100", 1, kPlayFinished},
      {"continuous, off until clicked, a second click stops and hides",
       {PlayWhenClicked | PlayContinuously | StartOff}, false, "uucuuuuucu", "--12301-", 0, kPlayStopped},
      {"continuous from the start, a click stops on the start frame", {PlayWhenClicked | PlayContinuously}, false,
       "uucu", "120", 0, kPlayStopped},
      {"three loops", {PlayWhenClicked | LoopAnimation, 1, 3}, false, "cuuuuuuuuuuuuu", "1230123012300", 1,
       kPlayFinished},
      {"only once", {PlayWhenClicked | OnlyPlayOnce}, false, "cuuuucuu", "123000", 1, kPlayFinished},
      {"not clickable", {0}, false, "cuu", "00", 0, kPlayStopped},
      {"at an interval, again after finishing", {PlayAtInterval, 1, 1, 0.25f}, false, "uuuuuuuuuuu", "00012300001",
       0, kPlayForward},
      {"a start frame beyond the frames ends at the first step", {PlayWhenClicked, 1, 1, 5, 10, 9}, false, "cuu", "00",
       1, kPlayFinished},
      {"no frame rate never steps", {PlayWhenClicked, 1, 1, 5, 0}, false, "cuuu", "000", 0, kPlayForward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheGameState->Reset();  // a flip-book that stayed on its last frame is remembered by name
    auto a = Animation(c.sixFrames ? six : four, c.options);
    const Playback run = Drive(*a, c.ops);
    EXPECT_EQ(run.frames, c.frames);
    EXPECT_EQ(run.notices, c.notices);
    EXPECT_EQ(a->playState, c.state);
  }
}

TEST_F(Animation2DTest, LastFrameIsRememberedInTheGameState) {
  const std::string lamp = WriteFrames("lamp", 1, 4);
  auto a = Animation(lamp, {PlayWhenClicked | StayOnLastFrame});
  EXPECT_EQ(Drive(*a, "cuuuu").frames, "1233");
  char value[256];
  ASSERT_EQ(TheGameState->GetState("lamp01.png", value), 1);  // the name after its folder
  EXPECT_STREQ(value, "last");

  // Entering the scene again, a new object of the same name shows the last frame at once.
  a->SetActive(0);
  auto again = Animation(lamp, {PlayWhenClicked | StayOnLastFrame});
  EXPECT_EQ(again->currentFrame, 3);
  EXPECT_EQ(Shown(*again), 3);
  TheGameState->SetState("lamp01.png", "LAST");
  auto upper = Animation(lamp);
  EXPECT_EQ(Shown(*upper), 3);
  TheGameState->SetState("lamp01.png", "first");
  auto other = Animation(lamp);
  EXPECT_EQ(Shown(*other), 0);
}

TEST_F(Animation2DTest, LeavingTheSceneForgetsTheWaitingScript) {
  auto a = Animation(WriteFrames("lamp", 1, 4));
  EventQueue queue;
  a->notifyQueue = &queue;
  a->SetActive(0);
  EXPECT_EQ(a->notifyQueue, nullptr);
}

TEST_F(Animation2DTest, DrawsTheFrameShown) {
  auto a = Animation(WriteFrames("lamp", 1, 4), {PlayWhenClicked | HideWhenDone});
  a->position[0] = 100;
  a->position[1] = 50;
  const auto pixel = [&] { return stage_.Frame([&] { a->Render(); })[60 * 800 + 110]; };
  EXPECT_EQ(pixel(), FrameColour(0));
  a->Play();
  a->Update(0.1f);
  EXPECT_EQ(pixel(), FrameColour(1));
  for (int i = 0; i < 3; ++i) a->Update(0.1f);
  EXPECT_EQ(pixel(), 0xFF000000u);  // hidden when done
  EXPECT_EQ(a->HitTest(110, 60), 0);
}

TEST_F(Animation2DTest, FrameSoundFollowsItsDirection) {
  UseLoopbackAudio();
  auto* sound = new SoundSystem;
  ASSERT_EQ(sound->Init(nullptr), 0);
  WriteFileBytes("sounds/tick.wav", WaveBytes(1, 16, 22050, 22050, 8192));
  const std::string lamp = WriteFrames("lamp", 1, 4);
  struct Case {
    std::int16_t direction;
    bool forward, backward;
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    auto a = Animation(lamp, {PlayWhenClicked | ReverseWhenDone});
    std::strcpy(a->ambientSound, "sounds\\tick.wav");
    a->soundFrame = 1;
    a->soundDirection = c.direction;
    a->Play();
    EXPECT_FALSE(sound->IsPlaying("tick"));  // the run starts on frame 0
    a->Update(0.1f);
    EXPECT_EQ(a->currentFrame, 1);
    EXPECT_EQ(sound->IsPlaying("tick") != 0, c.forward);
    sound->Stop("tick");
    for (int i = 0; i < 4; ++i) a->Update(0.1f);  // 2, 3, then back through 2 to 1
    EXPECT_EQ(a->currentFrame, 1);
    EXPECT_EQ(a->playState, kPlayBackward);
    EXPECT_EQ(sound->IsPlaying("tick") != 0, c.backward);
    sound->Stop("tick");
  }
  // A sound on the frame a run starts from plays at the start.
  auto a = Animation(lamp);
  std::strcpy(a->ambientSound, "sounds\\tick.wav");
  a->Play();
  EXPECT_TRUE(sound->IsPlaying("tick"));
  delete TheSoundSystem;
}

// The byte offset of a chunk's tag in a file's bytes (stored reversed), or npos.
std::size_t FindChunk(const std::string& bytes, const char* tag) {
  const std::string text(tag);
  const std::string reversed(text.rbegin(), text.rend());
  return bytes.find(reversed);
}

std::string ReadAll(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  std::string bytes;
  if (!f) return bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

TEST_F(Animation2DTest, RecordKeepsTheFlipBookChunk) {
  const std::string lamp = WriteFrames("lamp", 1, 4);
  Animation2D written;
  std::strcpy(written.name, lamp.c_str());
  written.playFlags = PlayWhenClicked | LoopAnimation | HideWhenDone;
  written.framesPerSecond = 12.5f;
  written.playInterval = 3.25f;
  written.loopCount = 4;
  written.framesPerIncrement = 2;
  written.startFrame = 2;
  written.soundDirection = 1;
  std::FILE* f = std::fopen("lamp.rec", "wb");
  ASSERT_NE(f, nullptr);
  written.Save(f);
  std::fclose(f);
  std::string bytes = ReadAll("lamp.rec");
  const std::size_t chunk = FindChunk(bytes, "2DSP");
  ASSERT_NE(chunk, std::string::npos);
  EXPECT_EQ(bytes[chunk + 4], 7);  // seven fields
  EXPECT_EQ(bytes.size(), chunk + 6 + 4 + 4 + 4 + 4 * 2);
  EXPECT_NE(FindChunk(bytes, "SPRT"), std::string::npos);

  struct Case {
    int count;
    std::uint32_t flags;
    float fps;
    std::int16_t loops, startFrame;
  } cases[] = {
      {7, written.playFlags, 12.5f, 4, 2},
      {1, written.playFlags, 10, 1, 0},  // only the flags; the rest keeps its defaults
      {0, written.playFlags, 12.5f, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    bytes[chunk + 4] = char(c.count);
    WriteFileBytes("patched.rec", bytes);
    std::FILE* g = std::fopen("patched.rec", "rb");
    ASSERT_NE(g, nullptr);
    std::uint32_t tag = 0;
    ReadU32(g, &tag);
    EXPECT_EQ(tag, kTagAnimation2D);
    std::unique_ptr<SceneObject> made(SceneObjectList().CreateObject(tag, 0));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->typeTag, kTagAnimation2D);
    auto* read = static_cast<Animation2D*>(made.get());
    read->Load(g);
    std::fclose(g);
    EXPECT_EQ(read->frameCount, 4);
    EXPECT_EQ(read->playFlags, c.flags);
    EXPECT_FLOAT_EQ(read->framesPerSecond, c.fps);
    EXPECT_EQ(read->loopCount, c.loops);
    EXPECT_EQ(read->startFrame, c.startFrame);
    EXPECT_EQ(read->currentFrame, c.startFrame);  // loading resets to the start frame
    EXPECT_EQ(Shown(*read), c.startFrame);
    EXPECT_FLOAT_EQ(read->frameTimer, 1 / c.fps);
    if (c.count != 1) {
      EXPECT_FLOAT_EQ(read->playInterval, 3.25f);
      EXPECT_EQ(read->framesPerIncrement, 2);
      EXPECT_EQ(read->soundDirection, 1);
    }
  }

  // Without its chunk the record keeps the defaults and leaves the next bytes to the scene reader.
  std::FILE* h = std::fopen("bare.rec", "w+b");
  ASSERT_NE(h, nullptr);
  written.Object2D::Save(h);
  const long end = std::ftell(h);
  std::fwrite("ENOD", 1, 4, h);
  std::fseek(h, 4, SEEK_SET);
  Animation2D bare;
  bare.Load(h);
  EXPECT_EQ(std::ftell(h), end);
  EXPECT_EQ(bare.playFlags, PlayWhenClicked);
  EXPECT_EQ(bare.frameCount, 4);
  std::fclose(h);
}

TEST_F(Animation2DTest, PlayVerbsWaitOnlyForRunsThatReport) {
  WriteFrames("lamp", 1, 4);
  WriteFrames("wave", 1, 2);
  WriteFrames("still", 1, 2);
  Scene scene;
  const auto add = [&](SceneObject* o, const char* name) {
    o->SetName(name);
    scene.objects->objects.push_back(o);
    ++scene.objects->count;
    return o;
  };
  auto* lamp = static_cast<Animation2D*>(add(new Animation2D, "pics\\lamp01.png"));
  auto* wave = static_cast<Animation2D*>(add(new Animation2D, "pics\\wave01.png"));
  wave->playFlags = PlayWhenClicked | PlayContinuously | StartOff;
  auto* still = static_cast<Animation2D*>(add(new Animation2D, "pics\\still01.png"));
  still->playFlags = 0;
  SceneObject* sign = add(new Object2D, "pics\\lamp02.png");
  SceneObject* spot = add(new Hotspot, "switch");
  scene.Activate();
  TheCurrentScene = &scene;

  struct Case {
    const char* verb;
    const char* word;
    SceneObject* owner;
    Animation2D* runs;  // the flip-book that should be running afterwards
    bool waits;
    Animation2D* running = nullptr;  // one already on a run from its interval
  } cases[] = {
      {"play", "lamp", nullptr, lamp, true},
      {"PLAY", "LAMP01", nullptr, lamp, true},
      {"play", "", lamp, lamp, true},
      {"play", "", sign, nullptr, false},   // the owner is no flip-book
      {"play", "", nullptr, nullptr, false},
      {"play", "switch", nullptr, nullptr, false},  // it plays, but reports nothing
      {"play", "wave", nullptr, wave, false},       // continuous: never finishes
      {"play", "still", nullptr, nullptr, false},   // its flags refuse the start
      {"play", "still", nullptr, still, false, still},  // and the run it is on is none of the script's
      {"play", "missing", nullptr, nullptr, false},
      {"playa", "lamp", nullptr, lamp, false},
      {"playa", "", lamp, lamp, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.verb << " " << c.word);
    for (Animation2D* a : {lamp, wave, still}) {
      a->Reset();
      a->notifyQueue = nullptr;
    }
    if (c.running) c.running->playState = kPlayForward;
    EventQueue queue;
    queue.owner = c.owner;
    queue.AddEvent(c.verb, c.word);
    queue.Update(0.01f);
    EXPECT_EQ(queue.busy != 0, c.waits);
    for (Animation2D* a : {lamp, wave, still}) {
      EXPECT_EQ(a->playState == kPlayForward, a == c.runs) << a->name;
      EXPECT_EQ(a->notifyQueue, a == c.runs && c.waits ? &queue : nullptr) << a->name;
    }
    if (!c.waits) {
      EXPECT_TRUE(queue.pending.empty());
      continue;
    }
    for (int i = 0; i < 3; ++i) lamp->Update(0.1f);
    EXPECT_TRUE(queue.busy);
    lamp->Update(0.1f);  // the run ends: "play" is heard
    EXPECT_FALSE(queue.busy);
    EXPECT_TRUE(queue.pending.empty());
    EXPECT_EQ(lamp->notifyQueue, nullptr);
  }

  // Restoring a saved game puts the flip-books back at their start.
  lamp->Play();
  lamp->Update(0.1f);
  lamp->Update(0.1f);
  scene.ResetObjectsAfterRestore();
  EXPECT_EQ(lamp->currentFrame, 0);
  EXPECT_EQ(lamp->playState, kPlayStopped);
  EXPECT_EQ(Shown(*lamp), 0);
  EXPECT_EQ(spot->HitTest(400, 300), 0);

  // Without a current scene a named "play" does nothing.
  TheCurrentScene = nullptr;
  EventQueue queue;
  queue.AddEvent("play", "lamp");
  queue.Update(0.01f);
  EXPECT_FALSE(queue.busy);
  EXPECT_EQ(lamp->playState, kPlayStopped);
}

}  // namespace
