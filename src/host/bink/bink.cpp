/*
 * Plays a video for a caller that drives it frame by frame. BinkOpen ties a decoder, an optional
 * sound stream and a pacing clock to one handle; the caller then repeats wait, decode, copy and
 * advance until BinkClose. Decoding fills the decoder's own BGRA buffer, which the copy step
 * converts to the surface's pixel layout. Sound travels separately, pushed to its stream whenever
 * the decoder meets sound packets. The output set by BinkOpenDirectSound is shared by later opens.
 */
#include "host/bink/bink.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/bink/video_decoder.h"
#include "host/d3d8/d3d8.h"
#include "host/dsound/dsound.h"
#include "host/granny/clock.h"
#include "host/win32/files.h"

struct BinkVideo {
  VideoDecoder decoder;
  granny_system_clock start;  // when frame `pacedFrames` + 1 became due, counted from open or rewind
  // Frames asked for since `start`; the next one is due at start + pacedFrames / frame rate.
  std::uint32_t pacedFrames = 0;
  bool counting = false;  // the stream states no frame count: it is counted as it is read
  DirectSoundStream* sound = nullptr;
  float gain = 1.0f;
};

namespace {

// Held without AddRef, so the object must outlive its use by BinkOpen. While null, videos open
// without sound.
IDirectSound* TheBinkSound = nullptr;

double SecondsSince(const granny_system_clock& start) {
  granny_system_clock now;
  GrannyGetSystemSeconds(&now);
  return GrannyGetSecondsElapsed(&start, &now);
}

// While a count is being found the stream is read one frame ahead of the current one, so that the
// last frame is known for the last when it becomes current.
void FollowCount(BINK& bink) {
  BinkVideo& v = *bink.video;
  if (!v.counting) return;
  v.decoder.LookAhead(bink.FrameNum);
  bink.Frames = std::max<std::uint32_t>(v.decoder.frameCount(), 1);
  v.counting = !v.decoder.frameCountKnown();
}

std::uint16_t Pack565(const std::uint8_t* p) {
  // Source bytes run blue, green, red. Red 255, green 128, blue 0 gives 31 << 11 | 32 << 5 | 0 =
  // 0xFC00.
  return static_cast<std::uint16_t>(((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3));
}
std::uint16_t Pack555(const std::uint8_t* p, bool alpha) {
  return static_cast<std::uint16_t>((alpha ? 0x8000 : 0) | ((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3));
}
std::uint16_t Pack4444(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(0xF000 | ((p[2] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[0] >> 4));
}

}  // namespace

int BinkOpenDirectSound(std::uintptr_t directSound) {
  TheBinkSound = reinterpret_cast<IDirectSound*>(directSound);
  return TheBinkSound != nullptr;
}

int BinkSetSoundSystem(BINKSNDSYSOPEN open, std::uintptr_t param) { return open ? open(param) : 0; }

HBINK BinkOpen(const char* name, std::uint32_t) {
  if (!name) return nullptr;
  auto video = std::make_unique<BinkVideo>();
  if (!video->decoder.Open(ResolveDataPath(name))) return nullptr;
  // A stream that cannot be created does not fail the open: no sink is set and the video plays
  // silently.
  if (TheBinkSound && video->decoder.hasSound() &&
      SUCCEEDED(DirectSoundCreateStream(TheBinkSound, static_cast<DWORD>(video->decoder.soundRate()),
                                        static_cast<WORD>(video->decoder.soundChannels()), &video->sound))) {
    DirectSoundStream* sound = video->sound;
    // Set before FollowCount, whose reading ahead may already decode sound.
    video->decoder.SetSoundSink([sound](const std::int16_t* samples, int frames) {
      sound->Queue(samples, static_cast<DWORD>(frames));
    });
  }
  GrannyGetSystemSeconds(&video->start);
  video->counting = !video->decoder.frameCountKnown();
  auto* bink = new BINK{static_cast<std::uint32_t>(video->decoder.width()),
                        static_cast<std::uint32_t>(video->decoder.height()), video->decoder.frameCount(), 1,
                        video.release()};
  FollowCount(*bink);
  return bink;
}

std::int32_t BinkSurfaceTypeForFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_X8R8G8B8: return BINKSURFACE32;
    case D3DFMT_A8R8G8B8: return BINKSURFACE32A;
    case D3DFMT_R5G6B5: return BINKSURFACE565;
    case D3DFMT_X1R5G5B5: return BINKSURFACE555;
    case D3DFMT_A1R5G5B5: return BINKSURFACE5551;
    case D3DFMT_A4R4G4B4: return BINKSURFACE4444;
    default: return -1;
  }
}

std::int32_t BinkDX8SurfaceType(IDirect3DSurface8* surface) {
  if (!surface) return -1;
  D3DSURFACE_DESC desc;
  if (FAILED(surface->GetDesc(&desc))) return -1;
  return BinkSurfaceTypeForFormat(desc.Format);
}

void BinkSetVolume(HBINK bink, std::uint32_t, std::int32_t volume) {
  if (!bink) return;
  // Out-of-range volumes are clamped: -5 gives 0.0, 40000 gives 1.0.
  bink->video->gain = std::clamp(volume, 0, 32767) / 32767.0f;
  if (bink->video->sound) bink->video->sound->SetGain(bink->video->gain);
}

std::int32_t BinkWait(HBINK bink) {
  if (!bink) return 1;
  BinkVideo& v = *bink->video;
  // At 25 frames a second with 50 frames paced, the next is due 2.0 seconds after `start`; with
  // none paced it is due at once.
  double due = v.pacedFrames / v.decoder.frameRate();
  return SecondsSince(v.start) >= due ? 0 : 1;
}

std::int32_t BinkDoFrame(HBINK bink) {
  if (!bink) return -1;
  BinkVideo& v = *bink->video;
  bool decoded = v.decoder.DecodeNext();
  // A container that promised more frames than it holds ends at the first frame missing, so a
  // movie still ends and a looping video still starts again.
  if (!decoded && bink->FrameNum < bink->Frames) {
    // If frame 90 of a stated 100 is missing, Frames becomes 90, so BinkNextFrame rewinds next.
    // Clearing `counting` keeps FollowCount from overwriting this.
    bink->Frames = std::max<std::uint32_t>(bink->FrameNum, 1);
    v.counting = false;
  }
  ++v.pacedFrames;
  // A game far behind the video catches up at once instead of racing through the missed frames.
  double late = SecondsSince(v.start) - v.pacedFrames / v.decoder.frameRate();
  // At 25 frames a second, frame 51 ends at 2.04 seconds; a clock at 2.6 is 0.56 late, so pacing
  // restarts from now. Smaller delays are made up by BinkWait returning 0 sooner.
  if (late > 0.5) {
    GrannyGetSystemSeconds(&v.start);
    v.pacedFrames = 0;
  }
  return decoded ? 0 : -1;
}

void BinkNextFrame(HBINK bink) {
  if (!bink) return;
  if (bink->FrameNum < bink->Frames) {
    ++bink->FrameNum;
    FollowCount(*bink);
    return;
  }
  // The pacing fields stay as they are, so the first frame follows the last at the normal
  // interval.
  bink->video->decoder.Rewind();
  bink->FrameNum = 1;
}

std::int32_t BinkCopyToBuffer(HBINK bink, void* dest, std::int32_t pitch, std::uint32_t height, std::uint32_t x,
                              std::uint32_t y, std::uint32_t surfaceType) {
  if (!bink || !dest || pitch <= 0) return -1;
  const auto& src = bink->video->decoder.bgra();
  const std::uint32_t w = bink->Width;
  // Only the row count is limited: dest must have room for x + Width pixels across and y + rows
  // down.
  const std::uint32_t rows = std::min(height, bink->Height);
  auto* base = static_cast<std::uint8_t*>(dest);
  for (std::uint32_t row = 0; row < rows; ++row) {
    const std::uint8_t* s = src.data() + static_cast<size_t>(row) * w * 4;
    std::uint8_t* d = base + static_cast<size_t>(y + row) * pitch;
    switch (surfaceType) {
      case BINKSURFACE32:
      case BINKSURFACE32A:
        d += x * 4;
        for (std::uint32_t i = 0; i < w; ++i, s += 4, d += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
        break;
      case BINKSURFACE565:
      case BINKSURFACE555:
      case BINKSURFACE5551:
      case BINKSURFACE4444: {
        auto* d16 = reinterpret_cast<std::uint16_t*>(d + x * 2);
        for (std::uint32_t i = 0; i < w; ++i, s += 4) {
          std::uint16_t p = surfaceType == BINKSURFACE565    ? Pack565(s)
                            : surfaceType == BINKSURFACE4444 ? Pack4444(s)
                                                             : Pack555(s, surfaceType == BINKSURFACE5551);
          std::memcpy(d16 + i, &p, 2);
        }
        break;
      }
      default:
        // Reached on the first row, before anything is written; with zero rows the type goes
        // unchecked and the result is 0.
        return -1;
    }
  }
  return 0;
}

void BinkClose(HBINK bink) {
  if (!bink) return;
  // The decoder's sink still holds this pointer, but closing the decoder never calls the sink.
  if (bink->video->sound) bink->video->sound->Release();
  delete bink->video;
  delete bink;
}
