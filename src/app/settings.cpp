#include "app/settings.h"

int MusicSetting = 7;
int SoundSetting = 7;
int CaptionsSetting = 1;
int GraphicsSetting = 1;
int SlotSetting = 0;
