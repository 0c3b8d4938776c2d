/*
 * Gathers names while the data is built and resolves them in one pass afterwards. Event text is
 * cut into single events, each event's verb decides which file or scene its words refer to, and
 * the result is queued in ctx.uses. CheckNames then compares that queue with ctx.built and
 * ctx.sceneNames, so it has to run after both are complete; until then a name may refer to
 * something not yet built. Comparisons are made in lower case.
 */
#include "dk4build/name_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "platform/names.h"

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The converted twin's name: the first two letters of a three-letter extension become "dk".
std::string Twin(std::string path) {
  // "sounds\door.wav" becomes "sounds\door.dkv". A path without a dot four characters from its end
  // comes back unchanged.
  if (path.size() >= 4 && path[path.size() - 4] == '.') path.replace(path.size() - 3, 2, "dk");
  return path;
}

// A name counts as built under its own extension or its twin's. The lookup key is lower case, so
// the entries of ctx.built must be too.
bool IsBuilt(const BuildContext& ctx, const std::string& dataPath) {
  std::string key = Lower(dataPath);
  return ctx.built.count(key) || ctx.built.count(Twin(key));
}

// The names are alternatives: one match satisfies the use, and the last is the one quoted in the
// error, so put the most telling name last.
void NoteUse(BuildContext& ctx, NameUse::Kind kind, std::vector<std::string> names, const std::string& where) {
  ctx.uses.push_back(NameUse{kind, std::move(names), where});
}

struct Words {
  char w[5][64];
  bool Is(const char* verb) const { return strcasecmp(w[0], verb) == 0; }
};

void NoteEvent(BuildContext& ctx, const char* text, const std::string& where, const std::string& sceneDialogue) {
  Words e;
  SplitWords(text, " ", e.w[0], e.w[1], e.w[2], e.w[3], e.w[4]);
  const std::string a1 = e.w[1], a2 = e.w[2], a3 = e.w[3], a4 = e.w[4];
  if (e.Is("sound") || e.Is("sounda") || e.Is("musica")) {
    NoteFile(ctx, "sounds\\" + a1 + ".wav", where);
  } else if (e.Is("script")) {
    NoteFile(ctx, "scripts\\" + a1 + ".txt", where);
  } else if (e.Is("movie")) {
    NoteFile(ctx, "movies\\" + a1 + ".bik", where);
  } else if (e.Is("location")) {
    // The location word may be a whole path or a bare name: "cellar" is also tried as
    // "scenes\cellar.loc".
    NoteUse(ctx, NameUse::kFile, {a1, "scenes\\" + a1 + ".loc"}, where);
    if (!a3.empty()) NoteFile(ctx, "elements\\interface\\loading\\" + a3 + ".dk4", where);
    if (!a4.empty()) NoteUse(ctx, NameUse::kScene, {a4}, where);
  } else if (e.Is("scene")) {
    NoteUse(ctx, NameUse::kScene, {a1}, where);
  } else if (e.Is("talk") || e.Is("talka") || e.Is("retalk")) {
    // A dialogue word names a hosted dialogue; without one the scene's own dialogue plays.
    std::string dialogue = e.Is("retalk") ? std::string() : a2;
    if (!dialogue.empty()) {
      // "guard" becomes "guard.txt", while a word that already has a three-letter extension keeps
      // it.
      if (dialogue.size() < 4 || dialogue[dialogue.size() - 4] != '.') dialogue += ".txt";
      NoteFile(ctx, "dialogue\\" + dialogue, where);
    } else if (!sceneDialogue.empty()) {
      // The scene's dialogue is noted as given, without the "dialogue\" prefix added above.
      NoteFile(ctx, sceneDialogue, where);
    }
  }
}

}  // namespace

void NoteFile(BuildContext& ctx, const std::string& dataPath, const std::string& where) {
  if (!dataPath.empty()) NoteUse(ctx, NameUse::kFile, {dataPath}, where);
}

void NoteEvents(BuildContext& ctx, const std::string& events, const std::string& where,
                const std::string& sceneDialogue) {
  // The zero fill leaves a terminator even when strncpy fills all kMaxLineText characters. Text
  // beyond that limit is cut, so names in it are not noted.
  char text[kMaxLineText + 1] = {};
  std::strncpy(text, events.c_str(), kMaxLineText);
  TokenCursor cursor(text, ",");
  const char* start;
  int length;
  while (cursor.Next(start, length)) NoteEvent(ctx, std::string(start, static_cast<size_t>(length)).c_str(), where, sceneDialogue);
}

void NoteScriptLine(BuildContext& ctx, const std::string& line, const std::string& where) {
  // The scene dialogue is left empty, so a "talk" without a dialogue word notes nothing here.
  NoteEvent(ctx, line.c_str(), where, {});
}

void NoteSceneBuilt(BuildContext& ctx, const std::string& sceneName) { ctx.sceneNames.push_back(Lower(sceneName)); }

void CheckNames(BuildContext& ctx) {
  for (const NameUse& use : ctx.uses) {
    bool found = false;
    for (const std::string& name : use.names) {
      if (use.kind == NameUse::kFile) {
        found = IsBuilt(ctx, name);
      } else {
        // The scene verb takes the first loaded scene whose name contains the word.
        std::string part = Lower(name);
        // Both sides are lower case, so "Hall" finds "upper hallway". An empty word matches as
        // soon as one scene is noted.
        found = std::any_of(ctx.sceneNames.begin(), ctx.sceneNames.end(),
                            [&](const std::string& scene) { return scene.find(part) != std::string::npos; });
      }
      if (found) break;
    }
    // names.back() needs a non-empty list, which the callers above supply.
    if (!found)
      ctx.Error(use.where + " names " + (use.kind == NameUse::kScene ? "the scene " : "") + use.names.back() +
                ", which the built data does not hold");
  }
}
