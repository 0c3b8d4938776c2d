/*
 * Turns a family name and style into a font file and face index by asking fontconfig, and adds
 * files to the set it searches. Fontconfig answers nearly every request with some font, so a
 * lookup first notes which names would be acceptable and then checks the match against them. Files
 * have to be registered before a lookup can find them. Both functions start fontconfig on first
 * use.
 */
#include "host/gdi/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>

#include <vector>

namespace {

bool EnsureFontconfig() {
  // Runs once; a failed start is remembered and not tried again.
  static bool ready = FcInit() == FcTrue;
  return ready;
}

const char* String(const FcChar8* s) { return reinterpret_cast<const char*>(s); }

}  // namespace

bool FindFontFile(const char* family, bool bold, bool italic, FontFile* found) {
  if (!family || !*family || !EnsureFontconfig()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);

  // The asked family and its strongly bound aliases (the metric-compatible ones) are acceptable;
  // weakly bound generic fallbacks are not.
  std::vector<std::string> accepted;
  // The names are copied and collected before FcDefaultSubstitute and the match, as the pattern is
  // destroyed before they are compared.
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (value.type == FcTypeString && binding != FcValueBindingWeak) accepted.emplace_back(String(value.u.s));
  }
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;

  bool ok = false;
  FcChar8* name = nullptr;
  // A face may carry several family names, and one that equals an accepted name, ignoring case, is
  // enough.
  for (int i = 0; !ok && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    for (const std::string& a : accepted) {
      if (strcasecmp(a.c_str(), String(name)) == 0) ok = true;
    }
  }
  FcChar8* file = nullptr;
  if (ok && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // The string belongs to match, so it is copied before the pattern is destroyed.
    found->path = String(file);
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    found->index = index;
    // Demibold already counts as bold, which keeps the caller from thickening such a face again.
    found->bold = weight >= FC_WEIGHT_DEMIBOLD;
    found->italic = slant != FC_SLANT_ROMAN;
  } else {
    ok = false;
  }
  FcPatternDestroy(match);
  return ok;
}

int RegisterFontFile(const char* path) {
  if (!path || !EnsureFontconfig()) return 0;
  const FcChar8* file = reinterpret_cast<const FcChar8*>(path);
  int faces = 0;
  FcBlanks* blanks = nullptr;
  // Opens the file only to see that it is a font and to count its faces; the pattern itself is not
  // needed.
  if (FcPattern* first = FcFreeTypeQuery(file, 0, blanks, &faces)) {
    FcPatternDestroy(first);
  } else {
    return 0;
  }
  if (FcConfigAppFontAddFile(nullptr, file) != FcTrue) return 0;
  return faces > 0 ? faces : 1;
}
