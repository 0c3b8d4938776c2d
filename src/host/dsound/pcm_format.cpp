/*
 * Vets wave formats and turns raw PCM into the 16-bit stereo handed to OpenAL; the conversion
 * divides by the block alignment, so a format must pass the check, or be built within its limits,
 * before it gets there.
 */
#include "host/dsound/pcm_format.h"

HRESULT CheckPcmFormat(const WAVEFORMATEX* format) {
  if (!format) return DSERR_INVALIDPARAM;
  if (format->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  if (format->nChannels != 1 && format->nChannels != 2) return DSERR_BADFORMAT;
  if (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) return DSERR_BADFORMAT;
  if (format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8) return DSERR_BADFORMAT;
  if (format->nSamplesPerSec < 100 || format->nSamplesPerSec > 200000) return DSERR_BADFORMAT;
  return DS_OK;
}

void ToStereo16(const BYTE* bytes, DWORD size, const WAVEFORMATEX& format, std::vector<SHORT>& out) {
  // Bytes past the last whole frame are dropped: 10 bytes at 4 per frame give 2 frames.
  const DWORD frames = size / format.nBlockAlign;
  const bool wide = format.wBitsPerSample == 16;
  const int channels = format.nChannels;
  out.resize(static_cast<std::size_t>(frames) * 2);
  auto sample = [&](DWORD index) -> SHORT {
    if (wide) return static_cast<SHORT>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
    // 128 is the middle: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    return static_cast<SHORT>((bytes[index] - 128) * 256);
  };
  for (DWORD f = 0; f < frames; f++) {
    SHORT left = sample(f * channels);
    SHORT right = channels == 2 ? sample(f * channels + 1) : left;
    out[2 * f] = left;
    out[2 * f + 1] = right;
  }
}
