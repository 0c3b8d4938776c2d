/*
 * Copies the five settings between their global ints and the registry. One table ties each value
 * name to its global and default, and both LoadSettings and SaveSettings walk it, so a setting
 * added there is read and written alike.
 */
#include "app/settings.h"

#include <cstring>

#include "host/win32/registry.h"

int MusicSetting = 7;
int SoundSetting = 7;
int CaptionsSetting = 1;
int GraphicsSetting = 1;
int SlotSetting = 0;

namespace {

constexpr const char* kSettingsKey = "Software\\Kolvane\\Dekkel 4\\Settings";

struct SettingValue {
  const char* name;
  int* global;
  int fallback;
};

// In the order they are read and written.
const SettingValue kSettings[] = {
    {"Music", &MusicSetting, 7},         {"Sound", &SoundSetting, 7}, {"Captions", &CaptionsSetting, 1},
    {"Graphics", &GraphicsSetting, 1}, {"Slot", &SlotSetting, 0},
};

}  // namespace

void LoadSettings() {
  HKEY key = nullptr;
  // Creates the key when it is absent; its values are then missing and the loop gives every
  // setting its default.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_QUERY_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  for (const SettingValue& setting : kSettings) {
    // The size going in limits the read to four bytes; a longer stored value fails and takes the
    // default.
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExA(key, setting.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS)
      std::memcpy(setting.global, &value, sizeof value);
    else
      *setting.global = setting.fallback;
  }
  RegCloseKey(key);
}

void SaveSettings() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  for (const SettingValue& setting : kSettings) {
    DWORD value;
    // Copies the bits unchanged, so -1 is stored as 0xFFFFFFFF and loads as -1 again.
    std::memcpy(&value, setting.global, sizeof value);
    RegSetValueExA(key, setting.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  RegCloseKey(key);
}
