/*
 * Saves the running game, loads it straight back and compares a snapshot from before with one from
 * after. Records are copied as text and poses as floats, so the load cannot alter the earlier
 * snapshot; the scene alone is held as a pointer. It works on the live game, whose main queue
 * loses its events even when nothing differs. A game state, an event queue and a current scene
 * must exist.
 */
#include "play/round_trip.h"

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "characters/walking_character.h"
#include "play/game_session.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/inventory.h"

namespace {

// What a round trip must give back.
struct Pose {
  // Tells a missing character from one that stands at the origin, as both have zeros in the
  // arrays.
  bool present = false;
  float position[3] = {}, rotation[3] = {};
};

struct GameSnapshot {
  std::vector<std::string> tags, states, positions, talks, items;
  // Compared by address, not by name.
  const Scene* scene = nullptr;
  Pose player, follower;
};

// The stream's default of six significant digits applies, so position records that differ only
// beyond that compare as equal: 1.0000001 is written as 1. The player's and the follower's poses
// are compared as raw floats instead.
std::string FloatsText(const float* v, int n) {
  std::ostringstream out;
  for (int i = 0; i < n; ++i) out << (i ? " " : "") << v[i];
  return out.str();
}

Pose PoseOf(SceneObject* o) {
  Pose p;
  if (!o) return p;
  p.present = true;
  std::memcpy(p.position, o->position, sizeof p.position);
  std::memcpy(p.rotation, o->rotation, sizeof p.rotation);
  return p;
}

// The lists keep the order of the game's own records, so a load that brings back the same records
// in another order is reported as a difference.
GameSnapshot Snapshot() {
  GameSnapshot s;
  for (const TagRecord& t : TheGameState->tags) s.tags.push_back(std::string(t.name) + "=" + std::to_string(t.value));
  for (const StateRecord& r : TheGameState->states) s.states.push_back(std::string(r.name) + "=" + r.value);
  for (const PositionRecord& p : TheGameState->positions)
    s.positions.push_back(std::string(p.sceneName) + "/" + p.objectName + " at " + FloatsText(p.position, 3) +
                          " turned " + FloatsText(p.rotation, 3));
  for (const TalkRecord& t : TheGameState->talkRecords)
    s.talks.push_back(std::string(t.dialogueName) + " " + std::to_string(t.conversationKey) + "/" +
                      std::to_string(t.topicKey) + " state " + std::to_string(t.topicState) + " line " +
                      std::to_string(t.lineKey));
  if (TheInventory)
    for (const auto& slot : TheInventory->slots)  // only the bar and the used items outlast a game
      s.items.push_back(std::string(slot->name) + (slot->state == kSlotUsed ? " (used)" : ""));
  s.scene = TheCurrentScene;
  if (TheCurrentScene) {
    s.player = PoseOf(TheCurrentScene->GetPlayer());
    // A chaser comes back with its chase, which its tag keeps: a script that dropped the tag (a
    // "reset") left a chase that no save holds.
    SceneObject* follower = TheCurrentScene->GetFollowingNpc();
    // The cast is only valid for a character, so IsCharacter is asked first. A follower that fails
    // the test below stays marked as not present, and ComparePose then expects nothing of it.
    const auto* c = follower && follower->IsCharacter() ? static_cast<WalkingCharacter*>(follower) : nullptr;
    if (c && (c->followsPlayer || TheGameState->GetTag("chasestatus") != kAbsentTag)) s.follower = PoseOf(follower);
  }
  return s;
}

// Writes nothing for equal lists, since SaveAndLoadBack takes empty output to mean the same game.
// One differing entry prints both lists whole, which also shows entries that moved, came or went.
void CompareLists(std::ostringstream& out, const char* what, const std::vector<std::string>& before,
                  const std::vector<std::string>& after) {
  if (before == after) return;
  out << "\n  " << what << " before:";
  for (const std::string& s : before) out << " [" << s << "]";
  out << "\n  " << what << " after: ";
  for (const std::string& s : after) out << " [" << s << "]";
}

// Compares bits, with no tolerance: 0.0 and -0.0 differ, while a NaN equals one with the same
// bits. A report can therefore show two positions that look alike, because the text is rounded.
bool SameFloats(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

void ComparePose(std::ostringstream& out, const char* who, const Pose& before, const Pose& after) {
  // A character may come to follow by the load (the chase resumes from its tag), not go.
  if (!before.present) return;
  if (!after.present) {
    out << "\n  the " << who << " is gone";
    return;
  }
  if (!SameFloats(before.position, after.position) || !SameFloats(before.rotation, after.rotation))
    out << "\n  the " << who << " stood at " << FloatsText(before.position, 3) << " turned "
        << FloatsText(before.rotation, 3) << ", after the load at " << FloatsText(after.position, 3) << " turned "
        << FloatsText(after.rotation, 3);
}

}  // namespace

std::string SaveAndLoadBack() {
  // Taken before the save, so a change that saving itself makes to the game shows up as a
  // difference too.
  const GameSnapshot before = Snapshot();
  if (!TheGameState->SaveGame("check", "")) return "the game could not be saved in the scene " + std::string(TheCurrentScene->name);
  if (!TheGameState->LoadGame("check")) return "the game just saved did not load";
  // As every load does: what the main queue was running goes.
  TheEventQueue->ClearEvents();
  // The queue is cleared before this call and not after it, so that events put there while the
  // loaded game is applied are kept.
  TheGameState->ApplyLoadedGame();
  std::error_code ignored;
  // The check's save is removed before the comparison, so it is gone whether or not the games
  // differ. With the error code a failed removal neither throws nor counts as a finding.
  std::filesystem::remove(std::filesystem::path(GameFolder()) / "saved" / "check.dk4", ignored);
  // A load that is still pending ends the check here, as the second snapshot would not yet show
  // the loaded game.
  if (TheGameState->loadPending) return "the game saved in this location did not load back in it";
  const GameSnapshot after = Snapshot();
  std::ostringstream out;
  CompareLists(out, "tags", before.tags, after.tags);
  CompareLists(out, "states", before.states, after.states);
  CompareLists(out, "positions", before.positions, after.positions);
  CompareLists(out, "conversation records", before.talks, after.talks);
  CompareLists(out, "items", before.items, after.items);
  if (before.scene != after.scene)
    out << "\n  the scene was \"" << before.scene->name << "\", after the load \""
        << (after.scene ? after.scene->name : "none") << "\"";
  // A missing player before the save is accepted, but one that was there and is gone after the
  // load is reported.
  ComparePose(out, "player", before.player, after.player);
  ComparePose(out, "follower", before.follower, after.follower);
  const std::string differences = out.str();
  return differences.empty() ? "" : "a game saved and loaded straight back is not the same game:" + differences;
}
