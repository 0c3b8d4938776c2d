/*
 * Collects what play reached into sets of names and counters, carries them as one line of text,
 * and reports them as shares. The sets only grow, both when the game is observed and when another
 * tally is merged in. Serialize and Parse agree on the fields by position alone, so a field added,
 * dropped or moved in one must be changed in the other too.
 */
#include "play/play_coverage.h"

#include <strings.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "minigames/guitar_game.h"
#include "play/game_queues.h"
#include "play/game_steps.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "script/verbs.h"
#include "state/game_state.h"

namespace {

// Names are written between these separators without escaping, so they must contain neither of
// them, nor a line break.
constexpr char kItem = '\x1f';
constexpr char kField = '\t';

// Matches without regard to case but stores the table's spelling, so one verb written two ways
// counts once and Report finds it by exact comparison. A verb that is not in the table is ignored.
void AddVerbs(std::set<std::string>& verbs, const EventQueue& queue) {
  for (const EventRecord& e : queue.pending)
    for (int i = 0; i < VerbCount(); ++i)
      if (strcasecmp(VerbName(i), e.verb) == 0) verbs.insert(VerbName(i));
}

// Needs a game state; Observe returns before the first call when there is none.
bool Tag(const char* name) { return TheGameState->GetTag(name) != kAbsentTag; }

std::string Join(const std::set<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : std::string(1, kItem)) + s;
  return out;
}

std::set<std::string> SplitItems(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, kItem))
    if (!item.empty()) out.insert(item);
  return out;
}

// A total of zero gives 0% instead of a division by zero. The missing names are added outside the
// fixed buffer, since their list can be far longer than it.
std::string Share(const char* what, size_t reached, size_t all, const std::string& missing) {
  char line[128];
  std::snprintf(line, sizeof line, "%s: %zu of %zu (%.0f%%)", what, reached, all, all ? 100.0 * reached / all : 0.0);
  return std::string(line) + (missing.empty() ? "" : "; not reached: " + missing) + "\n";
}

}  // namespace

// This samples the game at one moment: a verb counts when it is seen waiting on a queue, and a tag
// only if it is set at the time of a call. What was seen once stays counted after its tag is gone.
void PlayCoverage::Observe() {
  if (TheCurrentScene && TheCurrentScene->name[0]) scenes.insert(TheCurrentScene->name);
  ForEachQueue(false, [this](const EventQueue& q) { AddVerbs(verbs, q); });
  if (!TheGameState) return;
  if (Tag("cavestatus")) gamesStarted.insert("cave");
  if (Tag("cave1done") || Tag("cave2done")) gamesWon.insert("cave");
  if (Tag("mazestatus")) gamesStarted.insert("maze");
  if (Tag("cellardone")) gamesWon.insert("maze");
  if (Tag("chasestatus")) gamesStarted.insert("chase");
  if (TheGameState->GetTag("chasecount") == 10) gamesWon.insert("chase");
  if (Tag("chopperstatus")) gamesStarted.insert("flight");
  // The tag's value also decides the win: at 68 the flight is only started, at 69 it is won too.
  // The absent value is ruled out first so that it is never compared as a time.
  if (const auto time = TheGameState->GetTag("chopperstatus"); time != kAbsentTag && time >= 69) gamesWon.insert("flight");
  if (GuitarState != kGuitarOff) gamesStarted.insert("guitar");
  if (GuitarState == kGuitarWon) gamesWon.insert("guitar");
}

// Sets are united and counts added, so merging the same tally twice leaves the sets alone but
// doubles the numbers.
void PlayCoverage::Merge(const PlayCoverage& other) {
  scenes.insert(other.scenes.begin(), other.scenes.end());
  verbs.insert(other.verbs.begin(), other.verbs.end());
  gamesStarted.insert(other.gamesStarted.begin(), other.gamesStarted.end());
  gamesWon.insert(other.gamesWon.begin(), other.gamesWon.end());
  for (const auto& [what, n] : other.excused) excused[what] += n;
  runs += other.runs;
  steps += other.steps;
  frames += other.frames;
}

std::string PlayCoverage::Serialize() const {
  std::set<std::string> holds;
  for (const auto& [what, n] : excused) holds.insert(what + "=" + std::to_string(n));
  std::ostringstream out;
  out << runs << kField << steps << kField << frames << kField << Join(scenes) << kField << Join(verbs) << kField
      << Join(gamesStarted) << kField << Join(gamesWon) << kField << Join(holds);
  return out.str();
}

PlayCoverage PlayCoverage::Parse(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, kField)) fields.push_back(field);
  // Reading by separator yields no last field when it is empty, so a tally with nothing excused
  // gives seven. Padding to eight keeps the indexes below valid, and a blank line parses as zeros
  // and empty sets.
  fields.resize(8);
  PlayCoverage c;
  c.runs = std::strtoull(fields[0].c_str(), nullptr, 10);
  c.steps = std::strtoull(fields[1].c_str(), nullptr, 10);
  c.frames = std::strtoull(fields[2].c_str(), nullptr, 10);
  c.scenes = SplitItems(fields[3]);
  c.verbs = SplitItems(fields[4]);
  c.gamesStarted = SplitItems(fields[5]);
  c.gamesWon = SplitItems(fields[6]);
  // The split is at the last equals sign, because the reason may hold one itself: "a=b=3" becomes
  // "a=b" with 3.
  for (const std::string& hold : SplitItems(fields[7]))
    if (const size_t equals = hold.rfind('='); equals != std::string::npos)
      c.excused[hold.substr(0, equals)] += std::atoi(hold.c_str() + equals + 1);
  return c;
}

std::string PlayCoverage::Report(const GameNames& names) const {
  std::string out;
  std::string missing;
  size_t reached = 0;
  // Only scenes listed in the data's names count as reached, so a visited scene outside that list
  // cannot push the share above 100%.
  for (const std::string& scene : names[kNameScene]) {
    if (scenes.count(scene)) {
      ++reached;
    } else {
      missing += (missing.empty() ? "" : " ") + scene;
    }
  }
  out += Share("scenes visited", reached, names[kNameScene].size(), missing);
  missing.clear();
  for (int i = 0; i < VerbCount(); ++i)
    if (!verbs.count(VerbName(i))) missing += (missing.empty() ? "" : " ") + std::string(VerbName(i));
  // The size of the set can stand for the number reached because AddVerbs puts in names from the
  // verb table only.
  out += Share("verbs run", verbs.size(), static_cast<size_t>(VerbCount()), missing);
  std::string notStarted, notWon;
  for (const char* game : kMiniGames) {
    if (!gamesStarted.count(game)) notStarted += (notStarted.empty() ? "" : " ") + std::string(game);
    if (!gamesWon.count(game)) notWon += (notWon.empty() ? "" : " ") + std::string(game);
  }
  out += Share("mini-games started", gamesStarted.size(), std::size(kMiniGames), notStarted);
  out += Share("mini-games won", gamesWon.size(), std::size(kMiniGames), notWon);
  for (const auto& [what, n] : excused) out += "waited on purpose: " + what + " (" + std::to_string(n) + " times)\n";
  return out;
}
