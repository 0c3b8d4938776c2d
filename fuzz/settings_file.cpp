// Reads arbitrary bytes as the settings' registry file, takes the five settings from it as
// start-up does, turns the volumes into the sound system's and the movies' levels, and writes
// them back: a second read gives the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/settings.h"
#include "objects2d/movie_player.h"
#include "platform/sound_system.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    const std::string config = FuzzFolder("settings") + "/config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    return config + "/dk4/registry/HKEY_CURRENT_USER/Software/Kolvane/Dekkel 4";
  }();
  WriteFuzzInput(folder + "/Settings.reg", data, size);
  LoadSettings();
  const int read[] = {MusicSetting, SoundSetting, CaptionsSetting, GraphicsSetting, SlotSetting};
  SoundVolumeForLevel(MusicSetting);
  SoundVolumeForLevel(SoundSetting);
  const std::int32_t movie = MovieVolume(SoundSetting);
  if (movie < 0 || movie > 32767) __builtin_trap();
  SaveSettings();
  MusicSetting = SoundSetting = CaptionsSetting = GraphicsSetting = SlotSetting = -2;
  LoadSettings();
  const int again[] = {MusicSetting, SoundSetting, CaptionsSetting, GraphicsSetting, SlotSetting};
  for (int i = 0; i < 5; ++i)
    if (read[i] != again[i]) __builtin_trap();
  return 0;
}
