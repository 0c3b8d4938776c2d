/*
 * Gives the sound system damaged, unusual and real wave files and checks how long they sound and
 * when their events end. Play accepts a file that merely exists, so damage shows up as silence:
 * the request is held until the next Update, which ends it and notifies the queue. Files in good
 * order are measured by rendering frame by frame until their channel stops. Rates other than the
 * loopback's change the length, so MixedLength converts it.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/dsound/loopback.h"
#include "sound_fixture.h"

namespace fs = std::filesystem;

namespace {

// RIFF stores sizes with the lowest byte first: 200 becomes C8 00 00 00.
std::string U32(std::uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; i++) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// 8192 mixes to 0.25, and each frame takes 2 bytes, so 100 frames make 200 bytes of data.
std::string Tone16(int frames) { return SampleBytes(std::vector<int>(frames, 8192), 16); }

// Frames (at the loopback rate) that a sound of `frames` frames at `rate` lasts.
double MixedLength(double frames, double rate) { return frames * kLoopbackRate / rate; }

}  // namespace

// The cuts are counted from the file's layout: 12 bytes up to the end of WAVE, 24 for the fmt
// chunk, 8 for the data header, so samples begin at 44. Cutting at 100 leaves 56 of the 200 data
// bytes; cutting at 28 leaves 8 of the 16 format bytes. A RIFF size of 4 + 24 covers WAVE and fmt
// and stops short of data. The huge chunk size, added to its body's offset 20, would wrap to 4 in
// 32 bits.
TEST_F(SoundSystemTest, DamagedFilesAreRefusedAndTheirEventCompletesAtTheNextUpdate) {
  const std::string fmt = PcmFormatBody(1, 16, 22050);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"short header", "RIFF\x10\0\0\0WA"},
      {"not RIFF", "RIFX" + RiffBytes({{"fmt ", fmt}, {"data", Tone16(100)}}).substr(4)},
      {"not WAVE", RiffBytes({{"fmt ", fmt}, {"data", Tone16(100)}}).replace(8, 4, "AVI ")},
      {"fmt under 14 bytes", RiffBytes({{"fmt ", fmt.substr(0, 13)}, {"data", Tone16(100)}})},
      {"fmt of 14 bytes has no sample size", RiffBytes({{"fmt ", fmt.substr(0, 14)}, {"data", Tone16(100)}})},
      {"no data", RiffBytes({{"fmt ", fmt}, {"LIST", "abcd"}})},
      {"no fmt", RiffBytes({{"data", Tone16(100)}})},
      {"data beyond the end", RiffBytes({{"fmt ", fmt}, {"data", Tone16(100)}}).substr(0, 100)},
      {"fmt beyond the end", RiffBytes({{"fmt ", fmt}}).substr(0, 28)},
      {"odd chunk without its pad byte", "RIFF" + U32(4 + 11 + 24 + 208) + "WAVELIST" + U32(3) + "abc" + "fmt " +
                                             U32(16) + fmt + "data" + U32(200) + Tone16(100)},
      {"RIFF size ends before data", RiffBytes({{"fmt ", fmt}, {"data", Tone16(100)}}, 4 + 24)},
      {"RIFF size larger than the file, data cut", RiffBytes({{"fmt ", fmt}, {"data", Tone16(100)}}, 100000).substr(0, 150)},
      {"huge chunk size", "RIFF" + U32(0xFFFFFFF0u) + "WAVEjunk" + U32(0xFFFFFFF0u) + "xxxx"},
      {"empty data", RiffBytes({{"fmt ", fmt}, {"data", ""}})},
      {"24-bit samples", RiffBytes({{"fmt ", PcmFormatBody(1, 24, 22050)}, {"data", std::string(300, '\x10')}})},
      {"compressed", RiffBytes({{"fmt ", std::string("\x02\0", 2) + fmt.substr(2)}, {"data", Tone16(100)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("sounds/bad.wav", c.bytes);
    EventQueue queue;
    RunSoundEvent(queue);
    ASSERT_EQ(sound_->Play("sounds\\bad.wav", 0, -1, &queue), 1);
    EXPECT_FALSE(sound_->IsPlaying("bad"));
    EXPECT_EQ(PeakLevel(RenderSound(200)), 0.0f);
    EXPECT_TRUE(WaitsForSound(queue));
    sound_->Update(0.1f);
    EXPECT_FALSE(WaitsForSound(queue));
    EXPECT_TRUE(sound_->Channel(0).requests.empty());
  }
}

TEST_F(SoundSystemTest, UnusualButSoundFilesPlayWhole) {
  // The odd data size holds 361 bytes, and the half sample at the end is dropped: 180 frames.
  const std::string fmt = PcmFormatBody(1, 16, 22050);
  struct Case {
    const char* what;
    std::string bytes;
    DWORD frames;
  } cases[] = {
      {"odd chunk with its pad byte first", RiffBytes({{"LIST", "abc"}, {"fmt ", fmt}, {"data", Tone16(300)}}), 300},
      {"data before fmt", RiffBytes({{"data", Tone16(250)}, {"fmt ", fmt}}), 250},
      {"chunks after data", RiffBytes({{"fmt ", fmt}, {"data", Tone16(200)}, {"cue ", "12345"}}), 200},
      {"fmt with its extra size", RiffBytes({{"fmt ", fmt + std::string(2, '\0')}, {"data", Tone16(220)}}), 220},
      {"odd data size", RiffBytes({{"fmt ", fmt}, {"data", Tone16(180) + "x"}}), 180},
      {"RIFF size larger than the file", RiffBytes({{"fmt ", fmt}, {"data", Tone16(210)}}, 0x7FFFFFFF), 210},
      {"second fmt and data ignored",
       RiffBytes({{"fmt ", fmt}, {"data", Tone16(190)}, {"fmt ", PcmFormatBody(2, 8, 8000)}, {"data", Tone16(9)}}), 190},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("sounds/odd.wav", c.bytes);
    ASSERT_EQ(sound_->Play("sounds\\odd.wav", 0, -1, nullptr), 1);
    EXPECT_FLOAT_EQ(RenderSound(1)[0], 0.25f);
    // Adds the frame already rendered for the level check.
    EXPECT_EQ(FramesWhilePlaying("odd") + 1, c.frames);
    sound_->Update(0.1f);
  }
}

TEST_F(SoundSystemTest, DebianSampleFilesPlayForTheirLength) {
  const fs::path folder = "/usr/share/sounds/alsa";
  if (!fs::exists(folder)) GTEST_SKIP() << "alsa-utils' samples are not installed";
  int played = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".wav") continue;
    SCOPED_TRACE(entry.path().string());
    fs::create_directories("sounds");
    fs::copy_file(entry.path(), "sounds/sample.wav", fs::copy_options::overwrite_existing);
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // These are plain 44-byte-header PCM files: the rate at 24, the block size at 32, data at 44.
    const DWORD rate = static_cast<BYTE>(bytes[24]) | static_cast<BYTE>(bytes[25]) << 8 | static_cast<BYTE>(bytes[26]) << 16;
    const DWORD align = static_cast<BYTE>(bytes[32]);
    const double frames = static_cast<double>(bytes.size() - 44) / align;
    ASSERT_EQ(sound_->Play("sounds\\SAMPLE.WAV", 0, -1, nullptr), 1);
    EXPECT_GT(PeakLevel(RenderSound(20000)), 0.01f);
    // The 20000 frames rendered above count towards the length; the margin of 4 frames allows for
    // rounding when the rate is converted.
    EXPECT_NEAR(20000 + FramesWhilePlaying("sample"), MixedLength(frames, rate), 4.0);
    sound_->Update(0.1f);
    played++;
  }
  // Fails if the folder exists but holds no .wav file, where the loop would have checked nothing.
  EXPECT_GT(played, 0);
}

TEST_F(SoundSystemTest, FilesMadeBySoxPlayForTheirLength) {
  if (std::system("sox --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  struct Case {
    int rate, bits, channels, frames;
  } cases[] = {{11025, 8, 1, 5000}, {44100, 16, 2, 20000}, {37800, 16, 1, 9000}, {8000, 8, 2, 3000}, {22050, 16, 2, 4410}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.bits << " bits " << c.channels << " channels");
    fs::create_directories("sounds");
    std::ostringstream command;
    // sox makes a 300 Hz sine at half of full scale with an exact count of frames. The 1000 frames
    // rendered below span several periods, so they reach the peak of 0.5, and the margin of 0.02
    // leaves room for 8-bit steps of 1/128.
    command << "sox -q -r " << c.rate << " -n -r " << c.rate << " -b " << c.bits << " -c " << c.channels
            << " sounds/made.wav synth " << c.frames << "s sine 300 vol 0.5";
    ASSERT_EQ(std::system(command.str().c_str()), 0);
    ASSERT_EQ(sound_->Play("sounds\\made.wav", 0, -1, nullptr), 1);
    std::vector<float> start = RenderSound(1000);
    EXPECT_NEAR(PeakLevel(start), 0.5f, 0.02f);
    // 5000 frames at 11025 Hz last 10000 here, as 22050 Hz files play frame for frame.
    EXPECT_NEAR(1000 + FramesWhilePlaying("made"), MixedLength(c.frames, c.rate), 4.0);
    sound_->Update(0.1f);
  }
}

TEST_F(SoundSystemTest, UnreadableFileEndsAtTheNextUpdateWithoutReplayingTheLastSound) {
  WriteFileBytes("sounds/first.wav", WaveBytes(1, 16, 22050, 300, 8192));
  EventQueue queue;
  RunSoundEvent(queue);
  ASSERT_EQ(sound_->Play("sounds\\first.wav", 0, 5, nullptr), 1);
  WriteFileBytes("sounds/second.wav", "not a wave file at all");
  // The file exists, so the request is accepted and waits behind the first on channel 5.
  ASSERT_EQ(sound_->Play("sounds\\second.wav", 0, 5, &queue), 1);
  RenderSound(300);
  sound_->Update(0.1f);  // first done; second fails to load
  // Silence shows that the finished sound's buffer is not played again when loading fails.
  EXPECT_EQ(PeakLevel(RenderSound(400)), 0.0f);
  EXPECT_TRUE(WaitsForSound(queue));
  sound_->Update(0.1f);
  EXPECT_FALSE(WaitsForSound(queue));
}
