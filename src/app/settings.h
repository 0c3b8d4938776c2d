// The player's settings, read at start-up and written when the options page closes.
#pragma once

extern int MusicSetting;     // music volume 0 to 10
extern int SoundSetting;     // effects and voices volume 0 to 10
extern int CaptionsSetting;  // 0 captions off, 1 on
extern int GraphicsSetting;  // 0 low (non-essential objects hidden and silent), 1 high
extern int SlotSetting;      // last used save slot
