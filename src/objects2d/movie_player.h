// One full-screen video for the "movie" verb: decoded at the video's own pace and copied, centred,
// onto the back buffer while nothing else is drawn.
#pragma once

#include <cstdint>

#include "host/bink/bink.h"

class IDirect3DSurface8;

class MoviePlayer {
 public:
  MoviePlayer() = default;
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;
  virtual ~MoviePlayer();

  // Opens "movies\<name>.bik" and decodes its first frame; 0 when the video cannot be shown or
  // already ended with that frame.
  int Open(const char* movieName);
  // Decodes the next frame when it is due; 1 once the last frame has been decoded.
  int Advance();
  void Present();
  void Close();

  char name[256] = "";
  HBINK bink = nullptr;
  std::int32_t surfaceType = 0;
  IDirect3DSurface8* surface = nullptr;
};

// The volume of a movie's sound for a sound setting of 0 to 10: 1000 at 0 (quiet, not silent),
// then 3000 less per step below 10; settings outside give 0 to 32767 as well.
std::int32_t MovieVolume(int soundSetting);
