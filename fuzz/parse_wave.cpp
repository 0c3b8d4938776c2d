// Parses arbitrary bytes as a sound file image: a found format and data must lie inside it.
#include <cstdint>
#include <cstring>

#include "host/win32/file_api.h"
#include "platform/sound_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // Parsing needs no sound device; one system serves every input.
  static SoundSystem* sound = new SoundSystem;
  if (size > 0xFFFFFFFFu) return 0;
  auto* image = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, size ? size : 1));
  if (size) std::memcpy(image, bytes, size);
  sound->SetChannelImage(0, image, static_cast<DWORD>(size));
  if (sound->ParseWave(0)) {
    const SoundChannel& ch = sound->Channel(0);
    if (ch.data < image || ch.dataSize > size || ch.data + ch.dataSize > image + size) __builtin_trap();
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < ch.dataSize; i++) sum = sum + ch.data[i];
  }
  sound->ResetChannel(0, 1);
  return 0;
}
