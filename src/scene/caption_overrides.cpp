/*
 * Keeps a table of replacement captions in memory, in file order, where the first matching record
 * wins. Loading appends, so call FreeCaptionOverrides before loading again.
 */
#include "scene/caption_overrides.h"

#include <strings.h>

#include <cstring>

#include "platform/copy_text.h"
#include "platform/text_file.h"

std::vector<CaptionOverride> TheCaptionOverrides;

void LoadCaptionOverrides() {
  char path[256] = "scenes\\scenes.txt";
  TextFile* file = OpenTextFile(path);
  if (!file) return;
  char line[512];
  while (ReadTextLine(line, sizeof line, file)) {
    // A short line (a blank one, say) ends the table.
    if (std::strlen(line) <= 4) break;
    CaptionOverride record;
    char* key = std::strtok(line, "=\n");
    // The newline is a separator too, so a plain file's line end stays out of the value: "door=Old
    // door" and its newline give "door" and "Old door".
    char* value = key ? std::strtok(nullptr, "=\n") : nullptr;
    CopyText(record.key, key);
    CopyText(record.value, value);
    TheCaptionOverrides.push_back(record);
  }
  CloseTextFile(file);
}

void LookupCaptionOverride(const char* text, char* out) {
  for (const CaptionOverride& record : TheCaptionOverrides) {
    if (strcasecmp(record.key, text) == 0) {
      CopyText(std::span<char>(out, 256), record.value);
      return;
    }
  }
  out[0] = '\0';
}

void FreeCaptionOverrides() {
  TheCaptionOverrides.clear();
  TheCaptionOverrides.shrink_to_fit();
}
