/*
 * Checks DirectSound devices, buffers and streams by comparing the rendered mix with the samples
 * put in. Tests on LoopbackTest choose loopback audio before the device is opened, then play
 * something and call RenderSound, which moves the sound on by the frames asked for, so positions
 * and status can be predicted exactly. The mix is interleaved floats, with frame i's left side at
 * 2 * i and its right side at 2 * i + 1. Buffers made at kLoopbackRate come through sample for
 * sample; other rates are checked by how long they last. The DirectSoundDevice tests instead
 * choose an output through environment variables, which outlive a test, so each sets or clears
 * what it depends on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "host/dsound/dsound.h"
#include "host/dsound/loopback.h"
#include "support/sound_loopback.h"

namespace {

// Derives the block size and byte rate from the other values: 2 channels of 16 bits at 22050 give
// 4 bytes a frame and 88200 bytes a second. Nothing is checked, so tests also use it to build
// formats that must be refused, such as three channels or 24 bits.
WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate) {
  WORD align = static_cast<WORD>(channels * bits / 8);
  return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// Gives each test its own device at priority level on loopback audio and releases the buffers made
// through Buffer. A test that releases one of those itself must take it out of buffers_ first.
class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to come before DirectSoundCreate, which opens the output.
    UseLoopbackAudio();
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
    ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    for (IDirectSoundBuffer* b : buffers_) b->Release();
    // The device is null here when creation failed or when a test gave up its reference early.
    if (ds_) ds_->Release();
  }

  // A secondary buffer with volume control holding `bytes`.
  IDirectSoundBuffer* Buffer(const WAVEFORMATEX& format, const std::vector<BYTE>& bytes,
                             DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2) {
    // The description wants a pointer to a format that isn't const, so it gets a local copy.
    WAVEFORMATEX f = format;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, static_cast<DWORD>(bytes.size()), 0, &f};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    // The expectation above doesn't stop the test, so a failed creation ends here with null
    // instead of going on to Fill.
    if (!b) return nullptr;
    buffers_.push_back(b);
    Fill(b, bytes);
    return b;
  }

  // Writes from the start of the buffer. A lock at offset 0 never wraps, so all bytes must come in
  // the first part, and the second part is only handed back to Unlock as it was received.
  static void Fill(IDirectSoundBuffer* b, const std::vector<BYTE>& bytes) {
    void *p1, *p2;
    DWORD n1, n2;
    ASSERT_EQ(b->Lock(0, static_cast<DWORD>(bytes.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(n1, bytes.size());
    std::memcpy(p1, bytes.data(), n1);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  }

  static DWORD Status(IDirectSoundBuffer* b) {
    // Starts from a value no test expects, so a GetStatus that writes nothing isn't taken for 0, a
    // stopped buffer.
    DWORD s = 0xFFFF;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
  }

  static DWORD Position(IDirectSoundBuffer* b) {
    DWORD play = 0, write = 0;
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    // The play position counts bytes, not frames: after 70 frames of 16-bit mono it is 140. The
    // write position is asked for but not used.
    return play;
  }

  IDirectSound* ds_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};

// 16-bit mono samples 1000, 2000, ... as bytes.
std::vector<BYTE> Ramp16(int frames, int step = 1000) {
  // The ramp starts again every 30 frames, so at the default step the highest sample is 30000 and
  // still fits a SHORT. Each sample is stored low byte first.
  std::vector<BYTE> bytes;
  for (int i = 0; i < frames; i++) {
    SHORT v = static_cast<SHORT>((i % 30 + 1) * step);
    bytes.push_back(static_cast<BYTE>(v & 0xFF));
    bytes.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
  }
  return bytes;
}

// The level Ramp16's frame i has in the mix, full scale being 32768: frame 0 is 1000 / 32768. The
// step must be the one given to Ramp16.
float Level16(int i, int step = 1000) { return static_cast<float>((i % 30 + 1) * step) / 32768.0f; }

}  // namespace

// One case turns audio off through DK4_AUDIO although a working driver is named; the other leaves
// that variable empty and names a driver that doesn't exist.
TEST(DirectSoundDevice, NoDeviceMeansFailure) {
  struct Case {
    const char* audio;
    const char* drivers;
  } cases[] = {{"none", "null"}, {"", "nosuchdriver"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drivers);
    ::setenv("DK4_AUDIO", c.audio, 1);
    ::setenv("ALSOFT_DRIVERS", c.drivers, 1);
    // Starts as a non-null value, so the check below proves that a failed creation clears the
    // pointer.
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
  }
}

TEST(DirectSoundDevice, OpenAlNullOutputOpens) {
  ::unsetenv("DK4_AUDIO");
  ::setenv("ALSOFT_DRIVERS", "null", 1);
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  EXPECT_FALSE(DsoundLoopbackActive());
  EXPECT_EQ(ds->Release(), 0u);
}

TEST(DirectSoundDevice, OnARealOutputASoundPlaysInItsOwnTimeAndEnds) {
  ::unsetenv("DK4_AUDIO");
  ::setenv("ALSOFT_DRIVERS", "null", 1);  // OpenAL's output that plays to nowhere at the real pace
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  WAVEFORMATEX format = Pcm(1, 16, 22050);
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 2205 * 2, 0, &format};  // a tenth of a second
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  DWORD status = DSBSTATUS_PLAYING;
  // Nothing is rendered by hand here, so the test has to wait. 500 waits of 10 ms allow about 5
  // seconds for a sound of a tenth of a second, after which the status check fails instead of the
  // loop hanging.
  for (int waited = 0; waited < 500 && (status & DSBSTATUS_PLAYING); waited++) {
    ::usleep(10000);
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
  }
  EXPECT_EQ(status, 0u);
  b->Release();
  ds->Release();
}

// Goes through three stages: without a cooperative level even creating the primary buffer is
// refused, DSSCL_NORMAL allows creating it but not setting its format, and DSSCL_PRIORITY, set by
// the fixture on ds_, allows both.
TEST_F(LoopbackTest, PrimaryBufferNeedsPriorityForItsFormat) {
  IDirectSound* normal = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &normal, nullptr), DS_OK);
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  IDirectSoundBuffer* primary = nullptr;
  EXPECT_EQ(normal->CreateSoundBuffer(&desc, &primary, nullptr), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(normal->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  ASSERT_EQ(normal->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  WAVEFORMATEX game = Pcm(2, 16, 22050);
  EXPECT_EQ(primary->SetFormat(&game), DSERR_PRIOLEVELNEEDED);
  primary->Release();
  normal->Release();

  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  EXPECT_EQ(primary->SetFormat(&game), DS_OK);
  WAVEFORMATEX bad = Pcm(2, 24, 22050);
  EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);
  EXPECT_EQ(primary->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(primary) & DSBSTATUS_PLAYING, DSBSTATUS_PLAYING);
  void *p1, *p2;
  DWORD n1, n2;
  // The primary buffer can be played, but its memory can't be locked.
  EXPECT_EQ(primary->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL);
  // A primary buffer's size must be given as 0, so 4096 is refused.
  DSBUFFERDESC sized{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 4096, 0, nullptr};
  IDirectSoundBuffer* other = nullptr;
  EXPECT_EQ(ds_->CreateSoundBuffer(&sized, &other, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(primary->Release(), 0u);
}

TEST_F(LoopbackTest, SecondaryBufferFormatsAndSizes) {
  // The refused formats are a tag other than WAVE_FORMAT_PCM, three channels, 24 bits, a block
  // size of 2 where 16-bit stereo needs 4, and a rate of 50. The refused sizes are 0 and 3, the
  // latter not a whole number of 2-byte frames.
  struct Case {
    WAVEFORMATEX format;
    DWORD size;
    HRESULT expected;
  } cases[] = {
      {Pcm(1, 8, 11025), 100, DS_OK},
      {Pcm(2, 16, 44100), 4, DS_OK},
      {Pcm(1, 16, 8000), 4096, DS_OK},
      {Pcm(2, 8, 37800), 4096, DS_OK},
      {{3, 1, 22050, 88200, 4, 32, 0}, 4096, DSERR_BADFORMAT},
      {Pcm(3, 16, 22050), 4096, DSERR_BADFORMAT},
      {Pcm(1, 24, 22050), 4096, DSERR_BADFORMAT},
      {{WAVE_FORMAT_PCM, 2, 22050, 88200, 2, 16, 0}, 4096, DSERR_BADFORMAT},
      {Pcm(1, 16, 50), 4096, DSERR_BADFORMAT},
      {Pcm(1, 16, 22050), 0, DSERR_INVALIDPARAM},
      {Pcm(1, 16, 22050), 3, DSERR_INVALIDPARAM},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format.nChannels << "ch " << c.format.wBitsPerSample << "bit " << c.size);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, c.size, 0, &c.format};
    // A non-null start value shows that refusal sets the pointer to null.
    IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), c.expected);
    if (c.expected == DS_OK) {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(Status(b), 0u);
      b->Release();
    } else {
      EXPECT_EQ(b, nullptr);
    }
  }
  DSBUFFERDESC noFormat{sizeof(DSBUFFERDESC), 0, 4096, 0, nullptr};
  IDirectSoundBuffer* b = nullptr;
  EXPECT_EQ(ds_->CreateSoundBuffer(&noFormat, &b, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(LoopbackTest, OneShotPlaysEverySampleOnceThenStops) {
  const int frames = 300;
  IDirectSoundBuffer* b = Buffer(Pcm(1, 16, kLoopbackRate), Ramp16(frames));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Status(b), 0u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
  // Stops one frame short of the end: 299 of 300 frames are played, so the sound is still on at
  // byte 598. The next 101 frames hold the last sample and 100 frames of silence, and the position
  // goes back to 0.
  std::vector<float> mix = RenderSound(frames - 1);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
  EXPECT_EQ(Position(b), (frames - 1) * 2u);
  std::vector<float> last = RenderSound(101);
  mix.insert(mix.end(), last.begin(), last.end());
  EXPECT_EQ(Status(b), 0u);
  EXPECT_EQ(Position(b), 0u);
  for (int i = 0; i < frames; i++) {
    ASSERT_FLOAT_EQ(mix[2 * i], Level16(i)) << i;
    ASSERT_FLOAT_EQ(mix[2 * i + 1], Level16(i)) << i;
  }
  for (int i = frames; i < frames + 100; i++) ASSERT_EQ(mix[2 * i], 0.0f) << i;
}

TEST_F(LoopbackTest, EightBitStereoKeepsItsSides) {
  // Left 0xC0 (+64), right 0x40 (-64), 8-bit samples being unsigned.
  std::vector<BYTE> bytes;
  // 8-bit samples are centred on 128, so 0xC0 is 64 above it and 64 / 128 gives 0.5, with 0x40
  // giving -0.5. Opposite signs show up swapped or mixed sides.
  for (int i = 0; i < 100; i++) bytes.insert(bytes.end(), {0xC0, 0x40});
  IDirectSoundBuffer* b = Buffer(Pcm(2, 8, kLoopbackRate), bytes);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<float> mix = RenderSound(100);
  for (int i = 0; i < 100; i++) {
    ASSERT_FLOAT_EQ(mix[2 * i], 0.5f);
    ASSERT_FLOAT_EQ(mix[2 * i + 1], -0.5f);
  }
}

TEST_F(LoopbackTest, LoopingRepeatsUntilStopped) {
  const int frames = 90;
  IDirectSoundBuffer* b = Buffer(Pcm(1, 16, kLoopbackRate), Ramp16(frames));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 280 frames are three whole passes and 10 frames of the fourth, so the position is 20 bytes and
  // no gap may show at the seams.
  std::vector<float> mix = RenderSound(frames * 3 + 10);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(Position(b), 10u * 2);
  for (int i = 0; i < frames * 3 + 10; i++) ASSERT_FLOAT_EQ(mix[2 * i], Level16(i % frames)) << i;
  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(Status(b), 0u);
  EXPECT_EQ(PeakLevel(RenderSound(200)), 0.0f);
}

TEST_F(LoopbackTest, StopKeepsThePositionAndPlayGoesOn) {
  const int frames = 240;
  IDirectSoundBuffer* b = Buffer(Pcm(1, 16, kLoopbackRate), Ramp16(frames));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  RenderSound(70);
  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(Position(b), 140u);
  EXPECT_EQ(PeakLevel(RenderSound(500)), 0.0f);
  EXPECT_EQ(Position(b), 140u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Exactly the 170 frames that were left are rendered, starting with frame 70, so nothing may
  // sound afterwards.
  std::vector<float> mix = RenderSound(frames - 70);
  for (int i = 0; i < frames - 70; i++) ASSERT_FLOAT_EQ(mix[2 * i], Level16(i + 70)) << i;
  EXPECT_EQ(FramesUntilSilent(1000), 0u);
  EXPECT_EQ(Status(b), 0u);
}

TEST_F(LoopbackTest, SetCurrentPositionMovesTheStartAndThePlayingSound) {
  const int frames = 240;
  IDirectSoundBuffer* b = Buffer(Pcm(1, 16, kLoopbackRate), Ramp16(frames));
  ASSERT_EQ(b->SetCurrentPosition(101), DS_OK);  // inside frame 50: aligned down
  EXPECT_EQ(Position(b), 100u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<float> mix = RenderSound(10);
  EXPECT_FLOAT_EQ(mix[0], Level16(50));
  ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
  mix = RenderSound(10);
  EXPECT_FLOAT_EQ(mix[0], Level16(0));
  // The buffer is 480 bytes long, so 480 is already one past the last valid position.
  EXPECT_EQ(b->SetCurrentPosition(frames * 2), DSERR_INVALIDPARAM);
  // Played to its end, a sound starts again from the beginning.
  RenderSound(frames);
  EXPECT_EQ(Status(b), 0u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  mix = RenderSound(1);
  EXPECT_FLOAT_EQ(mix[0], Level16(0));
}

TEST_F(LoopbackTest, VolumeInHundredthsOfADecibel) {
  std::vector<BYTE> bytes;
  for (int i = 0; i < 400; i++) bytes.insert(bytes.end(), {0x00, 0x40});  // 16384: half scale
  IDirectSoundBuffer* b = Buffer(Pcm(1, 16, kLoopbackRate), bytes);
  // The gain is 10 to the power of volume / 2000: -600 gives 0.501187 and -2000 gives 0.1, so half
  // scale becomes 0.05. The lowest volume, -10000, is full silence, and values beyond either end
  // are refused.
  struct Case {
    LONG volume;
    HRESULT result;
    float level;
  } cases[] = {{0, DS_OK, 0.5f}, {-600, DS_OK, 0.5f * 0.501187f}, {-2000, DS_OK, 0.05f},
               {-10000, DS_OK, 0.0f}, {-10001, DSERR_INVALIDPARAM, 0.0f}, {1, DSERR_INVALIDPARAM, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    ASSERT_EQ(b->SetVolume(c.volume), c.result);
    if (c.result != DS_OK) continue;
    // 1 is not a valid volume, so a GetVolume that writes nothing is noticed.
    LONG read = 1;
    EXPECT_EQ(b->GetVolume(&read), DS_OK);
    EXPECT_EQ(read, c.volume);
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<float> mix = RenderSound(400);
    // A sample in the middle and the peak must both match, so the gain has to hold without
    // overshooting anywhere.
    EXPECT_NEAR(mix[2 * 200], c.level, 1e-5);
    EXPECT_NEAR(PeakLevel(mix), c.level, 1e-5);
  }
  // Without DSBCAPS_CTRLVOLUME in its flags a buffer has no volume to set.
  IDirectSoundBuffer* fixed = Buffer(Pcm(1, 16, kLoopbackRate), bytes, 0);
  EXPECT_EQ(fixed->SetVolume(-100), DSERR_CONTROLUNAVAIL);
}

TEST_F(LoopbackTest, BuffersMixBySumming) {
  std::vector<BYTE> quarter, eighth;
  for (int i = 0; i < 200; i++) {
    quarter.insert(quarter.end(), {0x00, 0x20});  // 8192
    eighth.insert(eighth.end(), {0x00, 0x10});    // 4096
  }
  IDirectSoundBuffer* a = Buffer(Pcm(1, 16, kLoopbackRate), quarter);
  IDirectSoundBuffer* b = Buffer(Pcm(1, 16, kLoopbackRate), eighth);
  ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
  // The first sound is half over when the second starts, so they overlap for 100 frames at 0.25 +
  // 0.125 = 0.375. From frame 100 only the second is left, at 0.125.
  RenderSound(100);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<float> mix = RenderSound(200);
  EXPECT_FLOAT_EQ(mix[0], 0.375f);
  EXPECT_FLOAT_EQ(mix[2 * 99], 0.375f);
  EXPECT_FLOAT_EQ(mix[2 * 100], 0.125f);
}

TEST_F(LoopbackTest, SoundsAtOtherRatesLastTheirTime) {
  struct Case {
    DWORD rate;
    int frames;
  } cases[] = {{11025, 1000}, {44100, 4000}, {8000, 800}, {37800, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    IDirectSoundBuffer* b = Buffer(Pcm(1, 16, c.rate), Ramp16(c.frames));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Converts the length to frames of the mix: 1000 frames at 11025 last as long as 2000 at
    // 22050. The 4 frames of tolerance leave room for the rate conversion at the ends.
    double expected = static_cast<double>(c.frames) * kLoopbackRate / c.rate;
    EXPECT_NEAR(FramesUntilSilent(20000), expected, 4.0);
    EXPECT_EQ(Status(b), 0u);
  }
}

TEST_F(LoopbackTest, LockInOneOrTwoParts) {
  const int frames = 100;
  IDirectSoundBuffer* b = Buffer(Pcm(1, 16, kLoopbackRate), std::vector<BYTE>(frames * 2, 0));
  void *p1, *p2;
  DWORD n1, n2;
  // Bytes 40 to 119 lie within the 200-byte buffer, so there is a single part and the second comes
  // back as null and 0.
  ASSERT_EQ(b->Lock(40, 80, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 80u);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(n2, 0u);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // From frame 80 for 40 frames: 20 up to the end, 20 from the start.
  ASSERT_EQ(b->Lock(160, 80, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 40u);
  EXPECT_EQ(n2, 40u);
  ASSERT_NE(p2, nullptr);
  std::vector<BYTE> ramp = Ramp16(40);
  std::memcpy(p1, ramp.data(), 40);
  std::memcpy(p2, ramp.data() + 40, 40);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<float> mix = RenderSound(frames);
  // The ramp's first 20 frames went to the end of the buffer, frames 80 to 99, and its next 20 to
  // the start. Playing from 0 therefore gives ramp frame 20 first, and frame 50, never written,
  // stays silent.
  for (int i = 0; i < 20; i++) {
    ASSERT_FLOAT_EQ(mix[2 * i], Level16(i + 20));
    ASSERT_FLOAT_EQ(mix[2 * (i + 80)], Level16(i));
  }
  EXPECT_EQ(mix[2 * 50], 0.0f);

  // With DSBLOCK_ENTIREBUFFER the size of 0 is ignored and all 200 bytes are locked; the same size
  // without the flag is refused below.
  ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, frames * 2u);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  EXPECT_EQ(b->Lock(0, frames * 2 + 2, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(frames * 2, 2, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  // This range wraps, so a caller that gives no place for the second part is refused.
  EXPECT_EQ(b->Lock(160, 80, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
  BYTE outside[8];
  // Unlock accepts only memory that belongs to the buffer.
  EXPECT_EQ(b->Unlock(outside, 8, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(LoopbackTest, LostBufferRefusesUntilRestoredAndIsEmptyAfter) {
  IDirectSoundBuffer* b = Buffer(Pcm(1, 16, kLoopbackRate), Ramp16(500));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  RenderSound(10);
  DsoundLoseAllBuffers();
  // The lost flag stands alone: a buffer that was playing and looping reports neither any more.
  EXPECT_EQ(Status(b), DSBSTATUS_BUFFERLOST);
  EXPECT_EQ(PeakLevel(RenderSound(100)), 0.0f);
  void *p1, *p2;
  DWORD n1, n2;
  EXPECT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
  ASSERT_EQ(b->Restore(), DS_OK);
  EXPECT_EQ(Status(b), 0u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Restore brings the buffer back but not its sound, so it plays silence until it is filled
  // again.
  EXPECT_EQ(PeakLevel(RenderSound(100)), 0.0f);
  Fill(b, Ramp16(500));
  // The buffer is still playing after 100 of its 500 frames, so moving the position is enough to
  // hear the new content from its start without another Play.
  ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
  EXPECT_FLOAT_EQ(RenderSound(1)[0], Level16(0));
}

TEST_F(LoopbackTest, RewritingAPlayingBufferKeepsItsPlace) {
  IDirectSoundBuffer* b = Buffer(Pcm(1, 16, kLoopbackRate), Ramp16(300));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  RenderSound(100);
  Fill(b, Ramp16(300, 500));
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
  // Frame 100 is the 11th step of the ramp, now 11 * 500 = 5500 instead of 11000, so the new
  // content is heard at the old position.
  EXPECT_FLOAT_EQ(RenderSound(1)[0], Level16(100, 500));
}

TEST_F(LoopbackTest, ReferencesKeepTheDeviceOpen) {
  IDirectSoundBuffer* b = Buffer(Pcm(1, 16, kLoopbackRate), Ramp16(100));
  // The test releases this buffer itself, so TearDown must not do it again.
  buffers_.clear();
  EXPECT_EQ(b->AddRef(), 2u);
  EXPECT_EQ(b->Release(), 1u);
  // The caller's last reference to the device is gone, yet the buffer keeps the output open and
  // can still play. Only releasing the buffer closes it, after which RenderSound returns nothing.
  EXPECT_EQ(ds_->Release(), 0u);
  // Keeps TearDown from releasing the device a second time.
  ds_ = nullptr;
  EXPECT_TRUE(DsoundLoopbackActive());
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_FLOAT_EQ(RenderSound(1)[0], Level16(0));
  EXPECT_EQ(b->Release(), 0u);
  EXPECT_FALSE(DsoundLoopbackActive());
  EXPECT_TRUE(RenderSound(10).empty());
}

TEST_F(LoopbackTest, StreamPlaysWhatIsQueuedInOrder) {
  DirectSoundStream* s = nullptr;
  EXPECT_EQ(DirectSoundCreateStream(ds_, kLoopbackRate, 3, &s), DSERR_INVALIDPARAM);
  ASSERT_EQ(DirectSoundCreateStream(ds_, kLoopbackRate, 2, &s), DS_OK);
  // Queue counts frames and not samples, so 200 stereo samples are 100 frames and the second block
  // is 50.
  std::vector<SHORT> a(200), b(100);
  for (int i = 0; i < 100; i++) {
    a[2 * i] = static_cast<SHORT>(100 * (i + 1));
    a[2 * i + 1] = static_cast<SHORT>(-100 * (i + 1));
  }
  for (int i = 0; i < 50; i++) b[2 * i] = b[2 * i + 1] = 8192;
  ASSERT_EQ(s->Queue(a.data(), 100), DS_OK);
  ASSERT_EQ(s->Queue(b.data(), 50), DS_OK);
  EXPECT_EQ(s->QueuedFrames(), 150u);
  // 120 frames use up the first block and 20 frames of the second, leaving 30 queued.
  std::vector<float> mix = RenderSound(120);
  EXPECT_EQ(s->QueuedFrames(), 30u);
  for (int i = 0; i < 100; i++) {
    ASSERT_FLOAT_EQ(mix[2 * i], 100.0f * (i + 1) / 32768.0f);
    ASSERT_FLOAT_EQ(mix[2 * i + 1], -100.0f * (i + 1) / 32768.0f);
  }
  EXPECT_FLOAT_EQ(mix[2 * 100], 0.25f);
  // Run dry, then fed again: it plays the new samples at once.
  EXPECT_EQ(FramesUntilSilent(1000), 30u);
  EXPECT_EQ(s->QueuedFrames(), 0u);
  ASSERT_EQ(s->SetGain(0.5f), DS_OK);
  ASSERT_EQ(s->Queue(b.data(), 50), DS_OK);
  mix = RenderSound(10);
  // 8192 is 0.25 of full scale and the gain halves it.
  EXPECT_FLOAT_EQ(mix[0], 0.125f);
  ASSERT_EQ(s->Pause(), DS_OK);
  EXPECT_EQ(PeakLevel(RenderSound(100)), 0.0f);
  // The 10 frames rendered before the pause are gone from the 50, and the silence rendered during
  // the pause uses up none of the rest.
  EXPECT_EQ(s->QueuedFrames(), 40u);
  ASSERT_EQ(s->Resume(), DS_OK);
  EXPECT_EQ(FramesUntilSilent(1000), 40u);
  ASSERT_EQ(s->Queue(a.data(), 100), DS_OK);
  // Flush drops the 100 queued frames unplayed.
  ASSERT_EQ(s->Flush(), DS_OK);
  EXPECT_EQ(s->QueuedFrames(), 0u);
  EXPECT_EQ(PeakLevel(RenderSound(100)), 0.0f);
  // Streams aren't kept in buffers_, so the test has to release its own before TearDown releases
  // the device.
  s->Release();
}

TEST_F(LoopbackTest, MonoStreamFillsBothSides) {
  DirectSoundStream* s = nullptr;
  ASSERT_EQ(DirectSoundCreateStream(ds_, 11025, 1, &s), DS_OK);
  std::vector<SHORT> tone(500, 16384);
  ASSERT_EQ(s->Queue(tone.data(), 500), DS_OK);
  // 500 frames at 11025 last as long as about 1000 in the mix. If the mono samples were taken as
  // stereo pairs, the sound would end after half that time.
  EXPECT_NEAR(FramesUntilSilent(5000), 1000.0, 4.0);
  s->Release();
}
