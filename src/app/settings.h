// The player's settings, read at start-up and written when the options page closes. They live
// in the registry key HKEY_CURRENT_USER\Software\Kolvane\Dekkel 4\Settings as REG_DWORD values
// "Music", "Sound", "Captions", "Graphics" and "Slot".
#pragma once

extern int MusicSetting;     // music volume 0 to 10
extern int SoundSetting;     // effects and voices volume 0 to 10
extern int CaptionsSetting;  // 0 captions off, 1 on
extern int GraphicsSetting;  // 0 low (non-essential objects hidden and silent), 1 high
extern int SlotSetting;      // last used save slot

// Reads every value in turn; a value that cannot be read takes its default. When the key cannot
// be opened, every setting keeps what it holds. Values are taken as stored, without range tests.
void LoadSettings();
// Writes every value in turn; nothing when the key cannot be opened for writing.
void SaveSettings();
