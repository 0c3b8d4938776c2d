// The video library stand-in: opens any video that FFmpeg reads (real ".bik" files included),
// decodes frames on request, paces them by the video's frame rate against the run time's system
// clock, and plays the video's sound through the game's DirectSound object once one is set.
//
// Frame numbers count from 1: after BinkOpen, FrameNum is the frame the next BinkDoFrame decodes.
// BinkNextFrame after the last frame goes on from the first. A stream that states no frame count
// (a bare video stream) has its frames counted as it is read: Frames stays above FrameNum until
// FrameNum is the last frame, and then equals it.
#pragma once

#include <cstdint>

#include "host/d3d8/d3d8types.h"

class IDirect3DSurface8;
class IDirectSound;

struct BinkVideo;  // decoder state, private to the stand-in

struct BINK {
  std::uint32_t Width;
  std::uint32_t Height;
  std::uint32_t Frames;
  std::uint32_t FrameNum;
  BinkVideo* video;
};
using HBINK = BINK*;

// Surface types that BinkCopyToBuffer writes, by the layout of a pixel in memory (low byte first).
enum BinkSurfaceType : std::int32_t {
  BINKSURFACE32 = 3,    // X8R8G8B8: blue, green, red, unused (written as 255)
  BINKSURFACE32A = 5,   // A8R8G8B8: blue, green, red, alpha 255
  BINKSURFACE4444 = 7,  // A4R4G4B4
  BINKSURFACE5551 = 8,  // A1R5G5B5
  BINKSURFACE555 = 9,   // X1R5G5B5
  BINKSURFACE565 = 10,  // R5G6B5
};

// Opens a sound output for videos; the parameter is the IDirectSound object.
using BINKSNDSYSOPEN = int (*)(std::uintptr_t param);
int BinkOpenDirectSound(std::uintptr_t directSound);
// Every video opened afterwards plays its sound through the given system. 1 on success.
int BinkSetSoundSystem(BINKSNDSYSOPEN open, std::uintptr_t param);

// A handle, or null when the file cannot be opened as a video of at least one frame.
HBINK BinkOpen(const char* name, std::uint32_t flags);
// The surface type for an image surface's format; -1 for a format that cannot be written.
std::int32_t BinkDX8SurfaceType(IDirect3DSurface8* surface);
std::int32_t BinkSurfaceTypeForFormat(D3DFORMAT format);
// Volume of a sound track, 0 (silent) to 32767 (full).
void BinkSetVolume(HBINK bink, std::uint32_t track, std::int32_t volume);
// 0 when the next frame is due now, 1 while it is too early.
std::int32_t BinkWait(HBINK bink);
// Decodes frame FrameNum into the stand-in's own buffer. 0 on success.
std::int32_t BinkDoFrame(HBINK bink);
void BinkNextFrame(HBINK bink);
// Writes the last decoded frame into dest (rows of `pitch` bytes) at (x, y), at most `height` rows.
// 0 on success.
std::int32_t BinkCopyToBuffer(HBINK bink, void* dest, std::int32_t pitch, std::uint32_t height, std::uint32_t x,
                              std::uint32_t y, std::uint32_t surfaceType);
void BinkClose(HBINK bink);
