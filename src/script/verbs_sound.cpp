// Sounds and music: the file is "sounds\<first word>.wav". Without a sound system every row
// completes at once.
#include <cstdio>
#include <strings.h>

#include "platform/sound_system.h"
#include "script/verbs.h"

namespace {

void SoundFile(char (&path)[256], const EventRecord& event) {
  std::snprintf(path, sizeof path, "sounds\\%s.wav", event.arg1);
}

bool IsLoop(const char* word) { return ::strcasecmp(word, "loop") == 0; }

}  // namespace

void VerbMusica(EventQueue& queue, const EventRecord& event) {
  if (TheSoundSystem) {
    char path[256];
    SoundFile(path, event);
    TheSoundSystem->PlayLoop(path);
  }
  CompleteAtOnce(queue, event);
}

// Waits for the sound's end, unless it loops (a loop never ends by itself) or cannot play.
void VerbSound(EventQueue& queue, const EventRecord& event) {
  if (TheSoundSystem) {
    char path[256];
    SoundFile(path, event);
    if (!IsLoop(event.arg2)) {
      if (TheSoundSystem->Play(path, 0, -1, &queue)) return;
    } else {
      TheSoundSystem->Play(path, 1, -1, nullptr);
    }
  }
  CompleteAtOnce(queue, event);
}

void VerbSounda(EventQueue& queue, const EventRecord& event) {
  if (TheSoundSystem) {
    char path[256];
    SoundFile(path, event);
    TheSoundSystem->Play(path, IsLoop(event.arg2) ? 1 : 0, -1, nullptr);
  }
  CompleteAtOnce(queue, event);
}

void VerbStop(EventQueue& queue, const EventRecord& event) {
  if (TheSoundSystem) TheSoundSystem->Stop(event.arg1);
  CompleteAtOnce(queue, event);
}
