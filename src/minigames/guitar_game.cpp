/*
 * Drops coloured notes down the screen and scores those plucked while they cross the string of
 * their colour. GuitarUpdate counts down to the next spawn and moves the notes; a note touching
 * its string is given a glow, and only a glowing note can be plucked or missed. Every fifth hit
 * raises the amp level, which makes notes fall faster and come sooner, until the winning level
 * stops both spawning and scoring. The slots hold plain pointers into a scene, so
 * GuitarForgetScene has to clear them before a destroyed scene's notes would be moved again.
 */
#include "minigames/guitar_game.h"

#include <strings.h>

#include <cmath>
#include <cstdio>

#include "host/win32/window.h"
#include "platform/random.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"

std::int16_t GuitarState = kGuitarOff;
float GuitarNoteTimer = 0;
std::int16_t GuitarAmp = 0;
std::int16_t GuitarHits = 0;
NoteSlot GuitarSlots[kGuitarNoteSlots];

namespace {

constexpr int kColours = 6;
constexpr int kNotesPerColour = 3;
constexpr int kGlows = 6;
// By colour number, the order of the spawn draw.
constexpr const char* kColourNames[kColours] = {"blue", "red", "yellow", "teal", "green", "purple"};
// By the number of the "string" command.
constexpr const char* kPluckedStrings[kColours] = {"stringteal", "stringred",   "stringpurple",
                                                   "stringblue", "stringgreen", "stringyellow"};

void EmptySlots() {
  for (NoteSlot& slot : GuitarSlots) slot = NoteSlot{};
}

// Toward zero; a place out of range gives 0 rather than an undefined conversion.
LONG Truncate(float value) {
  // The limit is the largest float below 2^31. A NaN fails both comparisons and so gives 0 too.
  if (!(value > -2147483520.0f && value < 2147483520.0f)) return 0;
  return static_cast<LONG>(value);
}

bool DialogueBusy() { return TheInterface && TheInterface->AnyDialogueBusy(); }

void Queue(const char* events) {
  if (TheEventQueue) TheEventQueue->QueueEvents(events, nullptr, 0);
}

SceneObject* AmpPicture(std::int16_t level) {
  if (!TheCurrentScene) return nullptr;
  char name[16];
  std::snprintf(name, sizeof name, "amp%02d", level);
  return TheCurrentScene->FindObject(name, 1, 0);
}

// The first of the colour's three pictures that is not showing, or none.
SceneObject* FreeNote(int colour) {
  char name[16];
  std::snprintf(name, sizeof name, "note%s", kColourNames[colour]);
  for (std::int16_t i = 1; i <= kNotesPerColour; ++i) {
    SceneObject* note = TheCurrentScene->FindObject(name, i, 0);
    if (note && !note->visible) return note;
  }
  return nullptr;
}

SceneObject* FreeGlow() {
  if (!TheCurrentScene) return nullptr;
  for (std::int16_t i = 1; i <= kGlows; ++i) {
    SceneObject* glow = TheCurrentScene->FindObject("noteglow", i, 0);
    if (glow && !glow->visible) return glow;
  }
  return nullptr;
}

void LevelUp() {
  // Hidden before GuitarAmp changes, because the picture's name is made from the level. At 15 hits
  // the level goes from 2 to 3, and "amp02" gives way to "amp03".
  if (SceneObject* old = AmpPicture(GuitarAmp)) old->Hide();
  GuitarAmp = static_cast<std::int16_t>(GuitarHits / 5);
  if (SceneObject* now = AmpPicture(GuitarAmp)) now->Show();
  if (!TheGameState) return;
  TheGameState->SetTag("guitarstatus", static_cast<std::uint16_t>(GuitarAmp));
  if (GuitarAmp == kGuitarWinningLevel) {
    GuitarState = kGuitarWon;
    // No pluck scores now, so none would take a glow off a note still on its string.
    for (NoteSlot& slot : GuitarSlots) {
      if (slot.glow) slot.glow->visible = 0;
      slot.glow = nullptr;
    }
    TheGameState->RemoveTag("guitarstatus");
    Queue("talk j");
    Queue("script endgame");
    return;
  }
  if (DialogueBusy()) return;
  constexpr const char* kCheers[] = {"talka b", "talka c", "talka d", "talka e", "talka f"};
  Queue(kCheers[Random() % 5]);
}

void Pluck(std::int32_t n) {
  if (n < 0 || n >= kColours || !TheCurrentScene) return;
  SceneObject* string = TheCurrentScene->FindModel(kPluckedStrings[n], 1);
  if (!string) return;
  // One pluck takes each glowing note on the string, so the loop goes on after a hit. If LevelUp
  // wins the game midway, it clears the remaining glows and the later slots are skipped.
  for (NoteSlot& slot : GuitarSlots) {
    if (!slot.note || slot.string != string || !slot.glow) continue;
    slot.glow->visible = 0;
    slot.note->visible = 0;
    slot = NoteSlot{};
    ++GuitarHits;
    if (GuitarHits % 5 == 0) LevelUp();
  }
}

void Miss() {
  if (!DialogueBusy()) {
    constexpr const char* kGroans[] = {"talka g", "talka h", "talka i"};
    Queue(kGroans[Random() % 3]);
  }
  if (TheSoundSystem) TheSoundSystem->Play("sounds\\badnote.wav", 0, -1, nullptr);
}

void MoveNote(NoteSlot& slot, float dt) {
  SceneObject* note = slot.note;
  slot.seconds += dt;
  note->position[1] += static_cast<float>(GuitarAmp * 10 + 75) * dt;
  // Computed from startX rather than added to the last position, so the sway stays within 25
  // pixels of the start and does not drift.
  note->position[0] = slot.startX + 25.0f * std::sin(slot.seconds);
  if (note->position[1] > 600.0f) {
    note->visible = 0;
    slot = NoteSlot{};
    return;
  }
  if (GuitarState == kGuitarWon) return;
  const RECT rect = {Truncate(note->position[0]), Truncate(note->position[1]),
                     Truncate(note->position[0] + note->width), Truncate(note->position[1] + note->height)};
  RECT overlap;
  if (slot.string && IntersectRect(&overlap, &rect, &slot.string->screenRect)) {
    if (!slot.glow) {
      // With no glow free, the note cannot be plucked yet; this is tried again at each update
      // while it is on the string.
      slot.glow = FreeGlow();
      if (slot.glow) slot.glow->visible = 1;
    }
  } else if (slot.glow) {
    // A glow still held off the string means the note was there and was not plucked. A note that
    // never got one passes without a miss.
    slot.glow->visible = 0;
    slot.glow = nullptr;
    Miss();
  }
  if (slot.glow) {
    slot.glow->position[0] = note->position[0];
    slot.glow->position[1] = note->position[1];
  }
}

}  // namespace

void GuitarGame(const char* command, std::int32_t n) {
  if (!command) return;
  if (::strcasecmp(command, "start") == 0) {
    if (TheInterface) TheInterface->CloseInventory();
    if (TheGameState) TheGameState->SetTag("guitarstatus", 0);
    GuitarState = kGuitarPlaying;
    GuitarNoteTimer = 1.0f;
    EmptySlots();
    GuitarAmp = 0;
    GuitarHits = 0;
  } else if (::strcasecmp(command, "load") == 0) {
    // A damaged file's level is kept to the levels a game can be saved at, so it stays winnable.
    const auto level = static_cast<std::int16_t>(TheGameState ? TheGameState->GetTag("guitarstatus") : 0);
    GuitarAmp = level < 0 ? 0 : level >= kGuitarWinningLevel ? kGuitarWinningLevel - 1 : level;
    if (SceneObject* amp = AmpPicture(GuitarAmp)) amp->Show();
    // Hits within a level are not saved: a game left at 23 hits has level 4 and resumes at 20.
    GuitarHits = static_cast<std::int16_t>(GuitarAmp * 5);
    GuitarState = kGuitarPlaying;
    GuitarNoteTimer = 0.25f;
    EmptySlots();
  } else if (::strcasecmp(command, "string") == 0) {
    // Once won, the notes still glowing score nothing: the level stays at 10.
    if (GuitarState == kGuitarPlaying) Pluck(n);
  }
}

void GuitarUpdate(float dt) {
  GuitarNoteTimer -= dt;
  if (GuitarNoteTimer <= 0 && GuitarState == kGuitarPlaying) {
    GuitarSpawnNote();
    // 1.95 seconds between notes at level 0, and a tenth less for each level: 1.45 at level 5.
    GuitarNoteTimer = static_cast<float>(17 - GuitarAmp) * 0.1f + 0.25f;
  }
  for (NoteSlot& slot : GuitarSlots)
    if (slot.note) MoveNote(slot, dt);
}

void GuitarSpawnNote() {
  if (!TheCurrentScene) return;
  NoteSlot* slot = nullptr;
  for (NoteSlot& candidate : GuitarSlots) {
    if (!candidate.note) {
      slot = &candidate;
      break;
    }
  }
  if (!slot) return;
  bool any = false;
  for (int colour = 0; colour < kColours && !any; ++colour) any = FreeNote(colour) != nullptr;
  if (!any) return;  // drawing colours again would never end
  int colour = 0;
  SceneObject* note = nullptr;
  // Draws again until a colour has a hidden picture, so the colours that still have one are
  // equally likely, however many each has left.
  while (!note) {
    colour = Random() % kColours;
    note = FreeNote(colour);
  }
  char string[32];
  std::snprintf(string, sizeof string, "string%s", kColourNames[colour]);
  slot->note = note;
  slot->string = TheCurrentScene->FindModel(string, 1);
  slot->glow = nullptr;
  slot->scene = TheCurrentScene;
  note->visible = 1;
  note->position[0] = static_cast<float>(190 + Random() % 310);
  // Just above the top edge, so that the note slides into view.
  note->position[1] = -static_cast<float>(note->height);
  slot->seconds = 0;
  slot->startX = note->position[0];
}

// Only the slots are emptied; the notes and glows themselves are not touched, as they belong to
// the scene.
void GuitarForgetScene(const Scene* scene) {
  for (NoteSlot& slot : GuitarSlots)
    if (slot.note && slot.scene == scene) slot = NoteSlot{};
}
