// Where saved games and slot thumbnails live: "saved\<name>.<extension>" under the working
// directory, or else directly in the all-users documents folder.
#pragma once

#include "host/win32/shell.h"

constexpr int kSavePathSize = MAX_PATH + 16;

// "saved\<name>.<extension>".
void PreferredSavePath(char (&out)[kSavePathSize], const char* name, const char* extension);

// The file in the documents folder; false when the folder is unknown or the path would not fit.
bool DocumentsSavePath(char (&out)[kSavePathSize], const char* name, const char* extension);

// The file to read: the preferred one when it exists, else the documents folder's (when known).
void ExistingSavePath(char (&out)[kSavePathSize], const char* name, const char* extension);

// The file to write and the temporary name beside it that is written first and renamed over it:
// "saved\" unless the temporary name cannot be written there and the documents folder is known.
// The write probe truncates what it opens, so it runs on the temporary name, never on the file.
void WritableSavePath(char (&path)[kSavePathSize], char (&temp)[kSavePathSize + 4], const char* name,
                      const char* extension);

// Removes the file from both folders; false when one of them still holds it.
bool RemoveSaveFile(const char* name, const char* extension);

// Removes from both folders the temporary file that a write of the file, cut short by a kill, left.
void RemoveSaveTemporary(const char* name, const char* extension);
