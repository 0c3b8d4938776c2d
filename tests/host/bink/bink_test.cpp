#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/bink/bink.h"
#include "host/dsound/dsound.h"
#include "host/granny/clock_testing.h"
#include "support/data_files.h"
#include "support/sound_loopback.h"

namespace {

// Makes a video with the ffmpeg program from one of its built-in sources.
void MakeVideo(const std::string& path, const std::string& source, const std::string& extra = "",
               const std::string& container = "avi") {
  // ffmpeg does not create missing folders for its output.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // `extra` stands after the first input, so it can hold output options such as a filter, or a
  // second input with its codec. The container is forced with -f because the .bik ending does not
  // name one that ffmpeg writes.
  std::string cmd = "ffmpeg -v error -y -f lavfi -i '" + source + "' " + extra + " -c:v mpeg4 -q:v 2 -f " + container +
                    " '" + path + "'";
  // A fatal assertion needs a void function and ends only this helper; the calling test runs on to
  // its own check of BinkOpen.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A video file cut short: its first third.
std::string FirstThirdOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The cut keeps the front of the file, so a header there still promises the full length while
  // the frames behind it are gone.
  return bytes.substr(0, bytes.size() / 3);
}

// Copies the current frame into a tightly packed buffer: the pitch is exactly Width *
// bytesPerPixel, so pixel (x, y) starts at (y * Width + x) * bytesPerPixel.
std::vector<std::uint8_t> CopyFrame(HBINK bink, std::uint32_t type, int bytesPerPixel) {
  std::vector<std::uint8_t> pixels(bink->Width * bink->Height * bytesPerPixel);
  EXPECT_EQ(BinkCopyToBuffer(bink, pixels.data(), static_cast<int>(bink->Width) * bytesPerPixel, bink->Height, 0, 0, type), 0);
  return pixels;
}

class BinkTest : public ::testing::Test {
 protected:
  void SetUp() override { GrannyTestUseManualClock(); }
  void TearDown() override { GrannyTestUseRealClock(); }
  ScopedDataDir dir_;
};

}  // namespace

TEST_F(BinkTest, OpensWithSizeFramesAndFirstFrameNumber) {
  // 0.4 s at 25 frames a second makes the 10 frames expected below; frame numbers count from 1.
  MakeVideo("movies/red.bik", "color=c=red:s=64x48:d=0.4:r=25");
  HBINK bink = BinkOpen("MOVIES\\Red.bik", 0);  // data path: backslashes and any case
  ASSERT_NE(bink, nullptr);
  EXPECT_EQ(bink->Width, 64u);
  EXPECT_EQ(bink->Height, 48u);
  EXPECT_EQ(bink->Frames, 10u);
  EXPECT_EQ(bink->FrameNum, 1u);
  BinkClose(bink);
}

TEST_F(BinkTest, DecodedFrameLandsInEverySurfaceLayout) {
  MakeVideo("movies/red.bik", "color=c=0xff0000:s=32x16:d=0.2:r=25");
  HBINK bink = BinkOpen("movies\\red.bik", 0);
  ASSERT_NE(bink, nullptr);
  ASSERT_EQ(BinkDoFrame(bink), 0);
  // Bytes lie in the order blue, green, red, alpha. The bounds are loose because MPEG-4 is lossy
  // and the colours pass through YUV.
  auto px32 = CopyFrame(bink, BINKSURFACE32, 4);
  EXPECT_LT(px32[0], 20);   // blue
  EXPECT_LT(px32[1], 20);   // green
  EXPECT_GT(px32[2], 230);  // red
  EXPECT_EQ(px32[3], 255);
  auto px565 = CopyFrame(bink, BINKSURFACE565, 2);
  // The low byte comes first. Red fills the top five bits, at most 31, and green the middle six,
  // at most 63.
  std::uint16_t p = static_cast<std::uint16_t>(px565[0] | px565[1] << 8);
  EXPECT_GE(p >> 11, 29);
  EXPECT_LE((p >> 5) & 63, 4);
  // 99 is no known surface type, so the copy is refused with -1.
  EXPECT_EQ(BinkCopyToBuffer(bink, px32.data(), 128, 16, 0, 0, 99), -1);
  BinkClose(bink);
}

// A width that is no multiple of the scaler's wide stores: every row, the last one too, lands
// whole and in its place.
TEST_F(BinkTest, ANarrowVideosRowsLandWholeAndInPlace) {
  // The filter paints columns 6 to 9 blue over a red picture, leaving columns 0 to 5 red. A row
  // that is shifted or cut short would put the wrong colour at the sampled columns.
  MakeVideo("movies/n.bik", "color=c=red:s=10x6:d=0.1:r=25", "-vf drawbox=x=6:y=0:w=4:h=6:color=blue:t=fill");
  HBINK bink = BinkOpen("movies\\n.bik", 0);
  ASSERT_NE(bink, nullptr);
  ASSERT_EQ(bink->Width, 10u);
  ASSERT_EQ(BinkDoFrame(bink), 0);
  const auto px = CopyFrame(bink, BINKSURFACE32, 4);
  for (int y : {0, 3, 5}) {
    SCOPED_TRACE(y);
    // Columns 1 and 8 keep clear of the colour edge, where the lossy coding blends. For y = 5 the
    // left sample is pixel 51, byte 204.
    const std::uint8_t* left = &px[(y * 10 + 1) * 4];
    const std::uint8_t* right = &px[(y * 10 + 8) * 4];
    EXPECT_GT(left[2], 150);   // red
    EXPECT_LT(left[0], 100);
    EXPECT_GT(right[0], 150);  // blue
    EXPECT_LT(right[2], 100);
  }
  BinkClose(bink);
}

TEST_F(BinkTest, CopyHonoursPitchOffsetAndRowLimit) {
  MakeVideo("movies/w.bik", "color=c=white:s=16x8:d=0.1:r=25");
  HBINK bink = BinkOpen("movies\\w.bik", 0);
  ASSERT_NE(bink, nullptr);
  ASSERT_EQ(BinkDoFrame(bink), 0);
  const int pitch = 40 * 4;
  std::vector<std::uint8_t> surface(pitch * 20, 0);
  // Four of the eight rows go to offset (10, 3), so the 16-pixel-wide video covers columns 10 to
  // 25 and rows 3 to 6 of a surface that is 40 pixels wide. The zeros around it must stay.
  ASSERT_EQ(BinkCopyToBuffer(bink, surface.data(), pitch, 4, 10, 3, BINKSURFACE32), 0);
  auto at = [&](int x, int y) { return surface[y * pitch + x * 4 + 1]; };
  EXPECT_GT(at(10, 3), 200);
  EXPECT_GT(at(25, 6), 200);
  EXPECT_EQ(at(9, 3), 0);   // left of the offset
  EXPECT_EQ(at(26, 3), 0);  // right of the video
  EXPECT_EQ(at(10, 7), 0);  // below the row limit
  BinkClose(bink);
}

TEST_F(BinkTest, WaitPacesByFrameRateAgainstTheClock) {
  // At 10 frames a second a frame lasts 0.1 s: after 0.05 s the second is still early, after 0.05
  // + 0.06 = 0.11 s it is due.
  MakeVideo("movies/p.bik", "color=c=blue:s=16x16:d=0.4:r=10");
  HBINK bink = BinkOpen("movies\\p.bik", 0);
  ASSERT_NE(bink, nullptr);
  EXPECT_EQ(BinkWait(bink), 0);  // the first frame is due at once
  BinkDoFrame(bink);
  BinkNextFrame(bink);
  EXPECT_EQ(BinkWait(bink), 1);
  GrannyTestAdvanceClock(0.05);
  EXPECT_EQ(BinkWait(bink), 1);
  GrannyTestAdvanceClock(0.06);
  EXPECT_EQ(BinkWait(bink), 0);
  BinkClose(bink);
}

TEST_F(BinkTest, NextFrameAfterTheLastGoesOnFromTheFirst) {
  // Frames alternate in colour so the first and last can be told apart.
  MakeVideo("movies/ab.bik", "color=c=black:s=16x16:d=0.3:r=10", "-vf \"geq=lum='if(eq(N,0),235,16)':cb=128:cr=128\"");
  HBINK bink = BinkOpen("movies\\ab.bik", 0);
  ASSERT_NE(bink, nullptr);
  ASSERT_EQ(bink->Frames, 3u);
  std::vector<int> brightness;
  // Five steps over three frames decode 1, 2, 3, 1, 2; the last BinkNextFrame then leaves FrameNum
  // at 3.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(BinkDoFrame(bink), 0) << i;
    brightness.push_back(CopyFrame(bink, BINKSURFACE32, 4)[0]);
    BinkNextFrame(bink);
  }
  EXPECT_EQ(bink->FrameNum, 3u);
  EXPECT_GT(brightness[0], 200);
  EXPECT_LT(brightness[1], 60);
  EXPECT_LT(brightness[2], 60);
  EXPECT_GT(brightness[3], 200);  // the fourth decode is the first frame again
  BinkClose(bink);
}

// AVI states the count; Matroska states only the duration and a bare MPEG-4 stream nothing: they
// are counted as they are read, without reading them through to open them. Either way the movie
// player's loop ends on the last frame, and a video going on after it starts again from the first.
TEST_F(BinkTest, EveryVideoEndsOnItsLastFrameWhetherOrNotItStatesItsCount) {
  struct Case {
    const char* container;
    const char* seconds;
    std::uint32_t frames;
  } cases[] = {{"avi", "0.4", 10}, {"matroska", "0.4", 10}, {"mpeg", "0.4", 10}, {"m4v", "0.4", 10}, {"m4v", "0.04", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.container) + " of " + std::to_string(c.frames));
    const std::string name = std::string("movies/") + c.container + std::to_string(c.frames) + ".bik";
    MakeVideo(name, std::string("testsrc=s=32x24:r=25:d=") + c.seconds, "", c.container);
    HBINK bink = BinkOpen(name.c_str(), 0);
    ASSERT_NE(bink, nullptr);
    if (std::string(c.container) != "avi" && c.frames > 2) {
      EXPECT_LT(bink->Frames, c.frames);  // not read through to open it
    }
    for (int pass = 0; pass < 2; ++pass) {
      std::uint32_t decoded = 0;
      for (; decoded < 20; BinkNextFrame(bink)) {
        ASSERT_EQ(BinkDoFrame(bink), 0) << decoded;
        ++decoded;
        if (bink->FrameNum == bink->Frames) break;
      }
      EXPECT_EQ(decoded, c.frames) << "pass " << pass;
      EXPECT_EQ(bink->Frames, c.frames);
      BinkNextFrame(bink);
      EXPECT_EQ(bink->FrameNum, 1u);
    }
    BinkClose(bink);
  }
}

TEST_F(BinkTest, AContainerPromisingMoreFramesThanItHoldsStillEnds) {
  MakeVideo("movies/long.bik", "testsrc=s=64x48:d=2:r=25");
  WriteFileBytes("movies/cut.bik", FirstThirdOf("movies/long.bik"));
  HBINK bink = BinkOpen("movies\\cut.bik", 0);
  ASSERT_NE(bink, nullptr);
  ASSERT_EQ(bink->Frames, 50u);  // what the header says
  // The movie player's loop: the last frame ends the movie.
  int steps = 0;
  // The bound of 60 lies above the promised 50, so a movie that never ends fails the check below
  // instead of hanging the test.
  for (; steps < 60; ++steps) {
    BinkDoFrame(bink);
    if (bink->FrameNum == bink->Frames) break;
    BinkNextFrame(bink);
  }
  EXPECT_LT(steps, 50);
  // The count is lowered during playback once the data runs out, which is what lets the loop's
  // FrameNum == Frames test come true.
  EXPECT_LT(bink->Frames, 50u);
  BinkClose(bink);
}

TEST_F(BinkTest, MissingDamagedAndSoundOnlyFilesDoNotOpen) {
  EXPECT_EQ(BinkOpen("movies\\none.bik", 0), nullptr);
  EXPECT_EQ(BinkOpen(nullptr, 0), nullptr);
  WriteFileBytes("movies/junk.bik", std::string(4096, '\x5a'));
  EXPECT_EQ(BinkOpen("movies\\junk.bik", 0), nullptr);
  MakeVideo("movies/good.bik", "testsrc=s=64x48:d=1:r=25");
  WriteFileBytes("movies/cut.bik", FirstThirdOf("movies/good.bik"));
  HBINK cut = BinkOpen("movies\\cut.bik", 0);
  if (cut) {  // a cut file may still hold whole frames: they decode, the rest end cleanly
    // Frames is read afresh on each pass, as it may shrink while playing; two steps more go past
    // the end.
    for (std::uint32_t i = 0; i < cut->Frames + 2; ++i) {
      BinkDoFrame(cut);
      BinkNextFrame(cut);
    }
    BinkClose(cut);
  }
  // Built directly because MakeVideo always encodes a video stream.
  ASSERT_EQ(std::system("ffmpeg -v error -y -f lavfi -i 'sine=d=0.2' -f wav movies/tone.bik"), 0);
  EXPECT_EQ(BinkOpen("movies\\tone.bik", 0), nullptr);
}

TEST_F(BinkTest, SurfaceTypesByFormat) {
  struct Case {
    D3DFORMAT format;
    std::int32_t type;
  } cases[] = {{D3DFMT_X8R8G8B8, BINKSURFACE32}, {D3DFMT_A8R8G8B8, BINKSURFACE32A}, {D3DFMT_R5G6B5, BINKSURFACE565},
               {D3DFMT_X1R5G5B5, BINKSURFACE555}, {D3DFMT_A1R5G5B5, BINKSURFACE5551}, {D3DFMT_A4R4G4B4, BINKSURFACE4444},
               {D3DFMT_DXT1, -1},  {D3DFMT_P8, -1}};
  // Formats with no matching surface type, here a compressed and a palettised one, answer -1.
  for (const auto& c : cases) EXPECT_EQ(BinkSurfaceTypeForFormat(c.format), c.type) << c.format;
}

TEST_F(BinkTest, SoundPlaysThroughTheGameSoundObjectAtTheVolumeSet) {
  UseLoopbackAudio();
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  ASSERT_TRUE(BinkSetSoundSystem(BinkOpenDirectSound, reinterpret_cast<std::uintptr_t>(ds)));
  // The second input adds a 440 Hz tone as PCM sound beside the picture.
  MakeVideo("movies/s.bik", "color=c=red:s=16x16:d=1:r=25", "-f lavfi -i 'sine=f=440:r=22050:d=1' -c:a pcm_s16le");
  auto level = [&](std::int32_t volume) {
    HBINK bink = BinkOpen("movies\\s.bik", 0);
    EXPECT_NE(bink, nullptr);
    if (!bink) return 0.0f;
    BinkSetVolume(bink, 0, volume);
    for (int i = 0; i < 10; ++i) BinkDoFrame(bink), BinkNextFrame(bink);
    // Rendered before BinkClose, while the movie's sound is still open.
    float peak = PeakLevel(RenderSound(4410));
    BinkClose(bink);
    return peak;
  };
  float full = level(32767), quiet = level(8192);
  EXPECT_GT(full, 0.05f);
  // The volume scales the amplitude in proportion: 8192 / 32767 is about 0.25.
  EXPECT_NEAR(quiet / full, 0.25f, 0.05f);
  ds->Release();
}
