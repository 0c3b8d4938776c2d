/*
 * Builds the path of a slot's file in either folder and picks one: reading goes by which file
 * exists, saving by a trial write. Nothing is remembered between calls, so each one looks at the
 * disk again.
 */
#include "state/save_paths.h"

#include <cstdio>

#include "host/win32/files.h"
#include "platform/copy_text.h"
#include "platform/text_file.h"
#include "state/game_state.h"

void PreferredSavePath(char (&out)[kSavePathSize], const char* name, const char* extension) {
  std::snprintf(out, sizeof out, "saved\\%s.%s", name ? name : "", extension);
}

bool DocumentsSavePath(char (&out)[kSavePathSize], const char* name, const char* extension) {
  char folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_COMMON_DOCUMENTS, FALSE)) return false;
  // A cut path would name another file.
  return std::snprintf(out, sizeof out, "%s\\%s.%s", folder, name ? name : "", extension) < kSavePathSize;
}

void ExistingSavePath(char (&out)[kSavePathSize], const char* name, const char* extension) {
  PreferredSavePath(out, name, extension);
  if (FileExists(out, nullptr)) return;
  char other[kSavePathSize];
  // Existence is not checked here: with the file in neither folder, the caller's open fails.
  if (DocumentsSavePath(other, name, extension)) CopyText(out, other);
}

void WritableSavePath(char (&path)[kSavePathSize], char (&temp)[kSavePathSize + 4], const char* name,
                      const char* extension) {
  PreferredSavePath(path, name, extension);
  // The four extra bytes of `temp` hold ".tmp", so the longest `path` still fits.
  std::snprintf(temp, sizeof temp, "%s.tmp", path);
  if (GameState::ProbeWritable(temp)) return;
  char other[kSavePathSize];
  if (!DocumentsSavePath(other, name, extension)) return;
  // A probe that created the file and could not write it would leave it behind.
  if (FileExists(temp, nullptr)) DataFileRemove(temp);
  CopyText(path, other);
  std::snprintf(temp, sizeof temp, "%s.tmp", path);
}

bool RemoveSaveFile(const char* name, const char* extension) {
  char path[kSavePathSize];
  PreferredSavePath(path, name, extension);
  bool gone = !FileExists(path, nullptr) || DataFileRemove(path) == 0;
  // Tried even when the first removal failed; a missing file counts as removed.
  if (DocumentsSavePath(path, name, extension) && FileExists(path, nullptr) && DataFileRemove(path) != 0)
    gone = false;
  return gone;
}

void RemoveSaveTemporary(const char* name, const char* extension) {
  char temporary[32];
  // "quick" with "dk4" gives "quick.dk4.tmp", the name WritableSavePath builds.
  std::snprintf(temporary, sizeof temporary, "%s.tmp", extension);
  RemoveSaveFile(name, temporary);
}
