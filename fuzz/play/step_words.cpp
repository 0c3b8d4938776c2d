/*
 * Turns a step's word choice, a source and an index, into the text of one word of a script event,
 * and finds the choice that gives a wanted text. The source selects how the word is made: fitting
 * the verb, a number, a name of some kind, a garbled word or none. The index then selects within
 * tables and name lists by remainder and quotient. EncodeWord goes the other way by building
 * candidates and reading each back through WordText, so the two must agree on how an index is
 * split. Reordering the tables or lists changes what stored choices say.
 */
#include "play/step_words.h"

#include <strings.h>

#include <cstring>
#include <iterator>
#include <vector>
#include <string_view>

#include "script/verbs.h"

namespace {

// What fits each word of a verb: alternatives separated by "|", each a kind letter (below) or
// "w:" and fixed words separated by "/".
//   O object  M model  S scene  L location  X loading screen  A animation  I item  D dialogue
//   U sound  V movie  C script  G light  K text key  T tag  Y conversation code  F scene file
//   W any word  N number
struct VerbWords {
  const char* verb;
  // Slots a row leaves out are null, which means that the verb takes no fitting word there.
  const char* words[4];
};
// A verb without a row still works: its natural words come out empty, while the other sources
// still supply words.
constexpr VerbWords kVerbWords[] = {
    {"anim", {"A", "N", "w:stop"}},
    {"anima", {"A", "N", "w:stop"}},
    {"animate", {"N"}},
    {"attach", {"I"}},
    {"cave", {"w:start/resume/door", "N"}},
    {"chaser", {"w:start/capture/reset/pickup/resume/door/leave/load", "N"}},
    {"chopper", {"w:start/leave/load/die/reset/spawn", "N"}},
    {"close", {"O", "N"}},
    {"detach", {"I"}},
    {"fade", {"w:in/out"}},
    {"guitar", {"w:start/load/string", "N"}},
    {"hide", {"O|w:this", "N"}},
    {"insert", {"I"}},
    {"letterbox", {"w:start/end/on/off"}},
    {"light", {"W", "G", "w:on/off"}},
    {"location", {"L", "N", "X", "F|S"}},
    {"maze", {"w:start/leave/load", "N"}},
    {"morph", {"W"}},
    {"movie", {"V"}},
    {"musica", {"U"}},
    {"open", {"O", "w:stayopen/1/2"}},
    {"opena", {"O", "w:stayopen/1/2"}},
    {"play", {"O"}},
    {"playa", {"O"}},
    {"remove", {"I"}},
    {"removestate", {"T|w:wearing", "M"}},
    {"removetag", {"T"}},
    {"replace", {"I"}},
    {"retalk", {"Y"}},
    {"rotate", {"N|M|w:camera/home"}},
    {"rotatea", {"N|M|w:camera/home"}},
    {"run", {"O|N", "N"}},
    {"scene", {"S", "N", "N"}},
    {"setchar", {"M|O", "N"}},
    {"show", {"O", "N"}},
    {"sound", {"U", "w:loop"}},
    {"sounda", {"U", "w:loop"}},
    {"stop", {"U"}},
    {"tag", {"T", "N"}},
    {"take", {"I"}},
    {"talk", {"Y", "D"}},
    {"talka", {"Y", "D"}},
    {"use", {"I"}},
    {"wait", {"N"}},
    {"walk", {"O|N", "N"}},
    {"walka", {"O|N", "N"}},
    {"wear", {"I"}},
    {"yesno", {"K", "N"}},
    {"script", {"C"}},
};

// An index selects by position, so 9 is "-1" and, with 23 entries, 23 is "0" again. Inserting an
// entry shifts the meaning of the later ones.
constexpr const char* kNumbers[] = {"0",  "1",  "2",   "3",  "4",   "5",  "6",  "9",  "10", "-1", "99", "65535",
                                    "0.5", "2.5", "90", "180", "20", "40", "12", "8", "100", "65", "34"};

// 'W' and unlisted letters end in the default. 'N' has no case because both callers deal with
// numbers before asking.
NameKind KindOfLetter(char c) {
  switch (c) {
    case 'O': return kNameObject;
    case 'M': return kNameModel;
    case 'S': return kNameScene;
    case 'L': return kNameLocation;
    case 'X': return kNameLoadingScreen;
    case 'A': return kNameAnimation;
    case 'I': return kNameItem;
    case 'D': return kNameDialogue;
    case 'U': return kNameSound;
    case 'V': return kNameMovie;
    case 'C': return kNameScript;
    case 'G': return kNameLight;
    case 'K': return kNameTextKey;
    case 'T': return kNameTag;
    case 'Y': return kNameTalkCode;
    case 'F': return kNameSceneFile;
    default: return kNameWord;
  }
}

// Returns at least one part and keeps empty ones, so callers may divide by the size. The parts are
// views into the given text, which must outlive them; the table's literals do.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

// Null means either an unknown verb or an unused slot, so callers test for it before reading. The
// slot must be 0 to 3.
const char* WordKinds(const char* verb, int slot) {
  for (const VerbWords& row : kVerbWords)
    if (std::strcmp(row.verb, verb) == 0) return row.words[slot];
  return nullptr;
}

// A kind of which the data has no names gives an empty word; the test also keeps the remainder
// from dividing by zero.
std::string Pick(const std::vector<std::string>& list, unsigned index) {
  return list.empty() ? std::string() : list[index % list.size()];
}

std::string NaturalWord(const char* kinds, unsigned index, const GameNames& names) {
  if (!kinds || !kinds[0]) return "";
  const std::vector<std::string_view> choices = Split(kinds, '|');
  const std::string_view choice = choices[index % choices.size()];
  // The remainder chose the alternative and the quotient chooses within it. For "O|N", index 7
  // takes "N" by 7 % 2 = 1, then 7 / 2 = 3 gives the number "3".
  index /= static_cast<unsigned>(choices.size());
  if (choice.starts_with("w:")) {
    const std::vector<std::string_view> fixed = Split(choice.substr(2), '/');
    return std::string(fixed[index % fixed.size()]);
  }
  if (choice == "N") return kNumbers[index % std::size(kNumbers)];
  return Pick(names[KindOfLetter(choice[0])], index);
}

// A name as a damaged script or a slip of the keyboard would give it.
std::string Garble(std::string word, unsigned how) {
  // Each value is one kind of damage, and 15 drops the word. Cases 7, 11 and 12 ignore the word
  // and give fixed text; the others build on it, so "door" becomes "do" in case 0 and "doordoor"
  // in case 3.
  switch (how % 16) {
    case 0: return word.substr(0, word.size() / 2);
    case 1:
      for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return word;
    case 2: return std::string(word.rbegin(), word.rend());
    case 3: return word + word;
    case 4: return word + std::string(80, 'x');
    case 5: return word + " " + word;
    case 6: return word + ",tag " + word + " 1";
    case 7: return "%s%n%x";
    case 8: return word.empty() ? word : word.substr(1);
    case 9: return "-" + word;
    case 10: return word + "999999999";
    case 11: return "1e30";
    case 12: return "nan";
    case 13: return word + "\\..\\..\\x";
    case 14: return "*" + word;
    default: return "";
  }
}

}  // namespace

// The tests rely on the sources being in ascending order, each taking what lies below its bound
// and was not taken before.
std::string WordText(const StepWord& w, const char* verb, int slot, const GameNames& names) {
  const char* kinds = WordKinds(verb, slot);
  if (w.source < kWordNumber) return NaturalWord(kinds, w.index, names);
  if (w.source < kWordAnyKind) return kNumbers[w.index % std::size(kNumbers)];
  if (w.source < kWordGarbled) {
    // The kind is the remainder and the name the quotient, the same split that EncodeWord's last
    // group of candidates uses.
    const auto kind = static_cast<NameKind>(w.index % kNameKindCount);
    return Pick(names[kind], w.index / kNameKindCount);
  }
  if (w.source < kWordEmpty) {
    // The low 12 bits choose the word and the top 4 the damage: 0x3005 doubles the word of index
    // 5. A slot without fitting kinds borrows "W", so that there is something to garble.
    std::string base = NaturalWord(kinds && kinds[0] ? kinds : "W", w.index & 0x0FFF, names);
    return Garble(std::move(base), w.index >> 12);
  }
  return "";
}

int VerbCountWithScript() { return VerbCount() + 1; }

// The index wraps, with "script" last, but must not be negative: the -1 that VerbIndex gives for
// no verb would stay -1.
const char* StepVerbName(int index) {
  const int i = index % VerbCountWithScript();
  return i < VerbCount() ? VerbName(i) : "script";
}

int VerbIndex(const char* verb) {
  for (int i = 0; i < VerbCountWithScript(); ++i)
    if (std::strcmp(StepVerbName(i), verb) == 0) return i;
  return -1;
}

// On false, out is left untouched. Garbled forms are never tried, so a word found in neither the
// tables nor the name lists cannot be encoded.
bool EncodeWord(int verb, int slot, const std::string& word, const GameNames& names, StepWord* out) {
  if (word.empty()) {
    *out = {kWordEmpty, 0};
    return true;
  }
  const char* name = StepVerbName(verb);
  // The index of a word among the fitting names, then among the numbers, then among all names.
  std::vector<StepWord> tries;
  if (const char* kinds = WordKinds(name, slot); kinds && kinds[0]) {
    const std::vector<std::string_view> choices = Split(kinds, '|');
    for (size_t c = 0; c < choices.size(); ++c) {
      size_t count = kNameKindCount;
      if (choices[c].starts_with("w:")) {
        count = Split(choices[c].substr(2), '/').size();
      } else if (choices[c] == "N") {
        count = std::size(kNumbers);
      } else {
        count = names[KindOfLetter(choices[c][0])].size();
      }
      // Builds the index that NaturalWord takes apart: for "O|N", the number at position 3 is 1 +
      // 2 * 3 = 7. Candidates that do not fit into 16 bits are left out, as the cast would turn
      // them into another word.
      for (size_t i = 0; i < count; ++i)
        if (c + choices.size() * i < 0x10000)
          tries.push_back({kWordNatural, static_cast<std::uint16_t>(c + choices.size() * i)});
    }
  }
  for (size_t i = 0; i < std::size(kNumbers); ++i) tries.push_back({kWordNumber, static_cast<std::uint16_t>(i)});
  for (int kind = 0; kind < kNameKindCount; ++kind)
    for (size_t i = 0; i < names.lists[kind].size(); ++i)
      if (kind + kNameKindCount * i < 0x10000)
        tries.push_back({kWordAnyKind, static_cast<std::uint16_t>(kind + kNameKindCount * i)});
  // The first match wins, so a fitting choice is preferred to a plain number, and that to a name
  // of any kind. Reading back through WordText ensures that the stored choice gives exactly this
  // word.
  for (const StepWord& w : tries)
    if (WordText(w, name, slot, names) == word) {
      *out = w;
      return true;
    }
  return false;
}
