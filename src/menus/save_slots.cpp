#include "menus/save_slots.h"

#include <cstdio>

#include "host/win32/files.h"
#include "platform/text_file.h"
#include "state/game_state.h"

namespace {

// Slot `number`'s file in the folder that holds it ("saved\" first, else the documents folder),
// with the name of slot `number` - 1 in that same folder; false when neither holds it.
bool FindSlotFile(int number, const char* extension, char (&path)[kSavePathSize], char (&lower)[kSavePathSize]) {
  char name[16], lowerName[16];
  SlotName(name, number);
  SlotName(lowerName, number - 1);
  PreferredSavePath(path, name, extension);
  if (FileExists(path, nullptr)) {
    PreferredSavePath(lower, lowerName, extension);
    return true;
  }
  return DocumentsSavePath(path, name, extension) && FileExists(path, nullptr) &&
         DocumentsSavePath(lower, lowerName, extension);
}

// Removes slot `number`'s thumbnail, then its game; false when the game stays. A thumbnail that
// cannot go keeps its game, so that no later game inherits it.
bool RemoveSlot(int number) {
  char name[16], game[kSavePathSize];
  SlotName(name, number);
  SlotFile(game, number, "dk4");
  if (!FileExists(game, nullptr)) return false;
  return RemoveSaveFile(name, "bmp") && DataFileRemove(game) == 0;
}

// Moves slot `number` down to `number` - 1, which holds no game, in its folder: the thumbnail
// first, then the game, which never replaces a file. Cut short between the two, slot `number` - 1
// has a thumbnail and no game while slot `number` has its game and no thumbnail, which tells the
// next count to move only the game. False when there is no such slot or its game did not move.
bool MoveSlotDown(int number) {
  char game[kSavePathSize], lowerGame[kSavePathSize], thumbnail[kSavePathSize], lowerThumbnail[kSavePathSize];
  if (!FindSlotFile(number, "dk4", game, lowerGame)) return false;
  const bool hasThumbnail = FindSlotFile(number, "bmp", thumbnail, lowerThumbnail);
  if (hasThumbnail && DataFileRename(thumbnail, lowerThumbnail) != 0) return false;
  if (DataFileMove(game, lowerGame) == 0) return true;
  if (hasThumbnail) DataFileRename(lowerThumbnail, thumbnail);  // the pair stays together
  return false;
}

// Moves the slots from `first` on down one number each, in order; the first that cannot move stays
// where it is with all after it, so no game is lost or overwritten. The number moved.
int MoveSlotsDown(int first) {
  int k = first;
  while (k <= kMaxSlots && MoveSlotDown(k)) ++k;
  return k - first;
}

}  // namespace

void SlotName(char (&out)[16], int number) { std::snprintf(out, sizeof out, "slot%d", number); }

void SlotFile(char (&out)[kSavePathSize], int number, const char* extension) {
  char name[16];
  SlotName(name, number);
  ExistingSavePath(out, name, extension);
}

bool SlotExists(int number) {
  char name[16];
  SlotName(name, number);
  return GameState::SaveExists(name) != 0;
}

int CountSlots() {
  int n = 0;
  for (;;) {
    while (n < kMaxSlots && SlotExists(n + 1)) ++n;
    if (n + 2 > kMaxSlots || !SlotExists(n + 2)) break;
    // Games behind a one-number gap: the deletion's renumbering goes on where it stopped. Those that
    // cannot move stay hidden, with their thumbnails, until they can.
    if (MoveSlotsDown(n + 2) == 0) return n;
  }
  char name[16];
  SlotName(name, n + 1);
  RemoveSaveFile(name, "bmp");  // a thumbnail whose game is gone
  return n;
}

bool DeleteSlotFiles(int number) {
  if (!RemoveSlot(number)) return false;
  MoveSlotsDown(number + 1);
  return true;
}

void RemoveInterruptedSaves() {
  RemoveSaveTemporary("quick", "dk4");
  RemoveSaveTemporary("last", "dk4");
  // A save goes into a saved slot or the first free one.
  for (int k = 1; k <= kMaxSlots; ++k) {
    char name[16];
    SlotName(name, k);
    RemoveSaveTemporary(name, "dk4");
    RemoveSaveTemporary(name, "bmp");
    if (!SlotExists(k)) break;
  }
}
