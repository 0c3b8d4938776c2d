// The guitar game: note pictures fall down six coloured strings; plucking a string while its note
// crosses it is a hit, and every five hits raise the amplifier level until level 10 wins. One game
// at a time, kept in globals; the level is the game-state tag "guitarstatus".
#pragma once

#include <cstdint>

class Scene;
class SceneObject;

// GuitarState.
constexpr std::int16_t kGuitarOff = 0;
constexpr std::int16_t kGuitarPlaying = 1;
constexpr std::int16_t kGuitarWon = 2;

constexpr int kGuitarNoteSlots = 18;
constexpr std::int16_t kGuitarWinningLevel = 10;

struct NoteSlot {
  SceneObject* note = nullptr;  // empty slot when none
  SceneObject* string = nullptr;
  SceneObject* glow = nullptr;  // bound while the note is on its string
  float startX = 0;
  float seconds = 0;
  Scene* scene = nullptr;  // the scene that owns the three objects
};

extern std::int16_t GuitarState;
extern float GuitarNoteTimer;
extern std::int16_t GuitarAmp;
extern std::int16_t GuitarHits;
extern NoteSlot GuitarSlots[kGuitarNoteSlots];

// Commands "start", "load" and "string" (n: the string's number 0 to 5); others do nothing.
void GuitarGame(const char* command, std::int32_t n);
// Every frame while GuitarState is not off.
void GuitarUpdate(float dt);
void GuitarSpawnNote();
// A scene is going away: the slots holding its objects are emptied without touching them.
void GuitarForgetScene(const Scene* scene);
