/*
 * Gathers names from the data folders below the working directory into one set per kind and
 * returns them as lists. Scene paths from location files and loading screens are collected first,
 * then each distinct path is loaded through the game's reader; scripts, dialogues, models,
 * interface text, sounds and movies follow. Event and condition text from all these sources passes
 * through AddText, which sorts words into kinds by the verb before them. A folder or file that
 * cannot be opened adds no contents and does not stop the rest.
 */
#include "play/game_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "platform/names.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "script/condition.h"

namespace fs = std::filesystem;

namespace {

using NameSets = std::array<std::set<std::string>, kNameKindCount>;

std::string Lower(std::string text) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values other than
  // EOF, which a byte above 127 would be where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The file names (without extension) of a data folder whose extension is one of `extensions`.
std::vector<std::string> Stems(const fs::path& folder, std::initializer_list<const char*> extensions) {
  // Extensions match in any case, while the stem keeps its own. Two files that differ only in
  // extension give the same stem twice, which the callers' sets absorb. The order is whatever the
  // directory yields.
  std::vector<std::string> out;
  // With an error code the iterator starts at its end when the folder cannot be opened, so a
  // missing folder gives an empty list and no exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string extension = Lower(entry.path().extension().string());
    for (const char* wanted : extensions)
      if (extension == wanted) out.push_back(entry.path().stem().string());
  }
  return out;
}

// The scene paths of a location file: a count, then per entry a flag and a 256-byte path.
std::vector<std::string> LocationEntries(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file, std::ios::binary);
  unsigned char count[2] = {};
  if (!in.read(reinterpret_cast<char*>(count), 2)) return out;
  // The count is stored low byte first: bytes 2C 01 give 44 + 256 = 300 entries.
  for (int i = 0; i < (count[0] | count[1] << 8); ++i) {
    char entry[258] = {};
    // A file shorter than its count promises keeps the entries read in full so far.
    if (!in.read(entry, sizeof entry)) break;
    // A path may fill its whole field without a terminator; ending it here costs its last
    // character but keeps the text functions inside the buffer.
    entry[257] = '\0';
    const char* path = entry + 2;
    if (path[0] == '*') ++path;
    if (path[0] && !ContainsNoCase(path, "nventory")) out.emplace_back(path);
  }
  return out;
}

// The words of an event string or a condition: split at commas, bars and blanks.
std::vector<std::string> Words(const char* text) {
  // The terminator is handled as one more separator, so the last word is stored before the loop
  // ends. An exclamation mark is dropped only at the start of a word: "!has key|take hat" gives
  // has, key, take, hat, while "a!b" stays whole.
  std::vector<std::string> out;
  std::string word;
  for (const char* p = text;; ++p) {
    if (*p == '\0' || *p == ',' || *p == '|' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
      if (!word.empty()) out.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else if (!(*p == '!' && word.empty())) {
      word += *p;
    }
  }
  return out;
}

// One event string or condition: every word, and the tags and items its verbs and keywords name.
void AddText(NameSets& sets, const char* text) {
  if (!text || !text[0]) return;
  const std::vector<std::string> words = Words(text);
  // Each word is tried as a verb for the next one, whatever separator stood between them, so one
  // word can land in several sets. "take key" puts both into the words and key into the items;
  // "tag wear hat" makes wear a tag and also hat an item.
  for (size_t i = 0; i < words.size(); ++i) {
    sets[kNameWord].insert(words[i]);
    if (i + 1 >= words.size()) continue;
    const std::string verb = Lower(words[i]);
    if (verb == "tag" || verb == "removetag") sets[kNameTag].insert(words[i + 1]);
    if (verb == "has" || verb == "use" || verb == "take" || verb == "insert" || verb == "remove" || verb == "wear" ||
        verb == "attach")
      sets[kNameItem].insert(words[i + 1]);
  }
}

void AddConversationCodes(NameSets& sets, const Dialogue& dialogue) {
  // Ids 0 to 25 become the letters a to z, and later ones numbers starting at 1: 26 gives "1" and
  // 52 gives "27".
  auto code = [](DialogueId id) {
    return id >= 0 && id < 26 ? std::string(1, static_cast<char>('a' + id)) : std::to_string(id - 25);
  };
  for (const Conversation& c : dialogue.conversations) {
    sets[kNameTalkCode].insert(code(c.id));
    for (const Topic& t : c.topics) {
      // A conversation and topic are joined only while both are below 26, so ids 1 and 2 give
      // "bc"; a number in the pair would make the code ambiguous.
      if (c.id < 26 && t.id < 26) sets[kNameTalkCode].insert(code(c.id) + code(t.id));
      for (const DialogueLine& line : t.lines) {
        AddText(sets, line.condition);
        AddText(sets, line.startScript);
        AddText(sets, line.endScript);
      }
    }
  }
}

void AddObject(NameSets& sets, SceneObject& object) {
  if (object.name[0]) {
    // The file part only: a script names "hutdoor", never the model's path.
    char part[256];
    FileNamePart(part, object.name);
    sets[kNameObject].insert(part);
    // Cuts at the first "_model", so "robotdk_model.gr2" gives "robotdk". A name that starts with
    // "_model" is passed over, as it would give an empty one.
    if (const char* model = std::strstr(part, "_model"); model && model > part)
      sets[kNameModel].insert(std::string(part, static_cast<size_t>(model - part)));
  }
  if (object.typeTag == kTagLight && object.defaultCaption[0]) sets[kNameLight].insert(object.defaultCaption);
  AddText(sets, object.defaultEvents);
  AddText(sets, object.visibilityCondition);
  for (const auto& rule : object.eventRules) {
    AddText(sets, rule->condition);
    AddText(sets, rule->events);
  }
  for (const auto& rule : object.captionRules) AddText(sets, rule->condition);
  if (object.IsCharacter())
    for (const IdleScript& idle : static_cast<WalkingCharacter&>(object).idleScripts) {
      AddText(sets, idle.condition);
      AddText(sets, idle.script);
    }
}

void AddScene(NameSets& sets, const std::string& path) {
  // The scene lives only for this call. The sets hold std::string copies, so nothing in them
  // points into it afterwards.
  Scene scene;
  TheSceneBeingLoaded = &scene;
  const int read = scene.Load(path.c_str());
  // Cleared before the early return, or the global would go on pointing at a local scene that is
  // gone.
  TheSceneBeingLoaded = nullptr;
  if (!read) return;
  if (scene.name[0]) sets[kNameScene].insert(scene.name);
  for (SceneObject* object : scene.objects->objects) AddObject(sets, *object);
  for (const SceneEventRule& rule : scene.eventRules) {
    AddText(sets, rule.condition);
    AddText(sets, rule.command);
  }
  for (const MusicRule& rule : scene.musicRules) AddText(sets, rule.condition);
  if (scene.dialogue) AddConversationCodes(sets, *scene.dialogue);
}

// Lines are split separately, so a verb at the end of one is never paired with the first word of
// the next.
void AddScripts(NameSets& sets) {
  for (const std::string& name : Stems("scripts", {".txt"})) {
    sets[kNameScript].insert(name);
    std::ifstream in(fs::path("scripts") / (name + ".txt"));
    std::string line;
    while (std::getline(in, line)) AddText(sets, line.c_str());
  }
}

void AddDialogues(NameSets& sets) {
  for (const std::string& name : Stems("dialogue", {".txt", ".dkt"})) {
    // The name is kept even if the file then fails to load; only the codes and script words inside
    // depend on the loading.
    sets[kNameDialogue].insert(name);
    Dialogue dialogue;
    if (dialogue.Load(name.c_str())) AddConversationCodes(sets, dialogue);
  }
}

void AddModelFiles(NameSets& sets) {
  for (const std::string& stem : Stems("models", {".gr2"})) {
    // The last underscore divides owner from kind: "key_model" gives the model key,
    // "key_pickuplow1" the animation pickuplow1, and "key_shadow" nothing.
    const size_t cut = stem.rfind('_');
    if (cut == std::string::npos) continue;
    const std::string kind = stem.substr(cut + 1);
    if (kind == "model") {
      sets[kNameModel].insert(stem.substr(0, cut));
    } else if (kind != "shadow") {
      sets[kNameAnimation].insert(kind);
    }
  }
  for (const std::string& stem : Stems("models/inventory", {".gr2"}))
    if (const size_t cut = stem.rfind("_model"); cut != std::string::npos) sets[kNameItem].insert(stem.substr(0, cut));
  // What characters hold and wear: "items\Chapter<n>\<part>b_model.gr2".
  std::error_code ec;
  // The b before "_model" belongs to the ending, so "hatb_model" gives "hat". Plain files beside
  // the chapter folders do no harm, since Stems finds nothing in them.
  for (const auto& chapter : fs::directory_iterator("items", ec))
    for (const std::string& stem : Stems(chapter.path(), {".gr2"}))
      if (const size_t cut = stem.rfind("b_model"); cut != std::string::npos && cut > 0)
        sets[kNameItem].insert(stem.substr(0, cut));
}

// A key is all that precedes the first equals sign, blanks included. Lines without one, or
// starting with one, are skipped.
void AddTextKeys(NameSets& sets) {
  std::ifstream in("elements/text/interface.txt");
  std::string line;
  while (std::getline(in, line))
    if (const size_t equals = line.find('='); equals != std::string::npos && equals > 0)
      sets[kNameTextKey].insert(line.substr(0, equals));
}

}  // namespace

GameNames ReadGameNames() {
  NameSets sets;
  // A set, so that a scene listed by several locations is loaded once. Paths that differ in case
  // or slashes still count as different.
  std::set<std::string> scenePaths;
  for (const std::string& location : Stems("scenes", {".loc"})) {
    sets[kNameLocation].insert(location);
    for (const std::string& path : LocationEntries(fs::path("scenes") / (location + ".loc"))) scenePaths.insert(path);
  }
  for (const std::string& screen : Stems("elements/interface/loading", {".dk4"})) {
    sets[kNameLoadingScreen].insert(screen);
    scenePaths.insert("elements\\interface\\loading\\" + screen + ".dk4");
  }
  for (const std::string& path : scenePaths) {
    // The file name below is recorded whether or not this load succeeds.
    AddScene(sets, path);
    char file[256];
    FileNamePart(file, Lower(path).c_str());  // a location's entry scene is looked for in its lower-cased paths
    sets[kNameSceneFile].insert(file);
  }
  // The tags the mini-games keep their progress in: the engine's own names, which scripts may set.
  for (const char* tag : {"cavestatus", "cave1done", "cave2done", "mazestatus", "chasestatus", "chasecount",
                          "chopperstatus", "guitarstatus"})
    sets[kNameTag].insert(tag);
  AddScripts(sets);
  AddDialogues(sets);
  AddModelFiles(sets);
  AddTextKeys(sets);
  for (const std::string& sound : Stems("sounds", {".wav", ".dkv"})) sets[kNameSound].insert(sound);
  for (const std::string& movie : Stems("movies", {".bik"})) sets[kNameMovie].insert(movie);

  GameNames names;
  for (int kind = 0; kind < kNameKindCount; ++kind)
    names.lists[kind].assign(sets[kind].begin(), sets[kind].end());  // sorted: the same order every run
  return names;
}
