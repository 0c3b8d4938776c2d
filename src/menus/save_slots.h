// The save slots on the disc: slot k is the game "slot<k>.dk4" with its thumbnail "slot<k>.bmp",
// numbered from 1 without gaps. Deleting a slot moves each later one down a number, thumbnail
// before game, so that a kill at any instant leaves files that the next count can tell and mend.
#pragma once

#include "state/save_paths.h"

// Slot numbers stay within the page fields' 16 bits.
constexpr int kMaxSlots = 32000;

void SlotName(char (&out)[16], int number);

// Slot `number`'s file of `extension` where it is read from ("saved\" first).
void SlotFile(char (&out)[kSavePathSize], int number, const char* extension);

bool SlotExists(int number);

// The number of saved slots from slot 1 up to the first missing one. A gap with games behind it
// is a renumbering that a kill cut short: it is finished first, so every game stays listed in its
// order. A thumbnail left behind the last game is removed.
int CountSlots();

// Removes slot `number` and moves the later slots down one number each. False when its game
// cannot be removed: it then stays in its slot, and nothing moves.
bool DeleteSlotFiles(int number);

// Start-up: removes the temporary files that saves cut short by a kill left, of the quick save,
// the last game and the slots.
void RemoveInterruptedSaves();
