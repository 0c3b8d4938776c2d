/*
 * Decodes a Bink video frame by frame into an image surface and copies that surface, centred, onto
 * the back buffer. Open acquires the decoder and the surface, Advance moves the decoder on, and
 * Present can show the current frame repeatedly between two decodes. Close releases both handles
 * and may be called twice, since it clears them.
 */
#include "objects2d/movie_player.h"

#include <algorithm>
#include <cstdio>

#include "app/device.h"
#include "app/log.h"
#include "app/settings.h"
#include "host/d3d8/d3d8.h"

MoviePlayer::~MoviePlayer() { Close(); }

std::int32_t MovieVolume(int soundSetting) {
  if (soundSetting == 0) return 1000;
  // Settings are read without a range test: one outside 1 to 10 is kept within the volume's range
  // (and a huge one would overflow).
  const long long volume = 32767 - (10 - static_cast<long long>(soundSetting)) * 3000;
  // Setting 10 gives 32767, 5 gives 17767 and 1 gives 5767; 11 would give 35767 and is cut to
  // 32767.
  return static_cast<std::int32_t>(std::clamp(volume, 0LL, 32767LL));
}

int MoviePlayer::Open(const char* movieName) {
  std::snprintf(name, sizeof name, "movies\\%s.bik", movieName ? movieName : "");
  bink = BinkOpen(name, 0);
  if (!bink) {
    Log("Could not open Bink file");
    return 0;
  }
  // The surface takes the back buffer's format because CopyRects in Present cannot convert between
  // formats.
  if (!TheDevice || FAILED(TheDevice->CreateImageSurface(bink->Width, bink->Height, BackBufferFormat, &surface)))
    return 0;
  surfaceType = BinkDX8SurfaceType(surface);
  if (surfaceType == -1 || surfaceType == 0) {
    surface->Release();
    surface = nullptr;
    return 0;
  }
  BinkSetVolume(bink, 0, MovieVolume(SoundSetting));
  return Advance() ? 0 : 1;
}

int MoviePlayer::Advance() {
  if (!bink) return 0;
  if (BinkWait(bink) != 0) return 0;
  BinkDoFrame(bink);
  // Returning before BinkNextFrame keeps the decoder on the last frame.
  if (bink->FrameNum == bink->Frames) return 1;  // the last frame stays on screen
  BinkNextFrame(bink);
  return 0;
}

void MoviePlayer::Present() {
  if (!bink || !surface || !TheDevice) return;
  D3DLOCKED_RECT locked;
  if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
    BinkCopyToBuffer(bink, locked.pBits, locked.Pitch, bink->Height, 0, 0, static_cast<std::uint32_t>(surfaceType));
    surface->UnlockRect();
  }
  IDirect3DSurface8* back = nullptr;
  if (FAILED(TheDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return;
  RECT source = {0, 0, static_cast<LONG>(bink->Width), static_cast<LONG>(bink->Height)};
  // A 640 x 480 video lands at (80, 60) on the 800 x 600 screen.
  POINT at = {(800 - static_cast<LONG>(bink->Width)) / 2, (600 - static_cast<LONG>(bink->Height)) / 2};
  if (FAILED(TheDevice->CopyRects(surface, &source, 1, back, &at))) Log("CopyRects failed");
  back->Release();
}

void MoviePlayer::Close() {
  if (bink) BinkClose(bink);
  bink = nullptr;
  if (surface) surface->Release();
  surface = nullptr;
}
