/*
 * Keeps the game's progress in four linked lists and looks records up by a linear search from the
 * front. Each setter removes the record with the same key and appends a new one, which keeps keys
 * unique within a list. The small functions returning lambdas define what counts as the same key
 * for each kind of record, and the setters, getters and removers all go through them. The setters
 * return early while loadPending is set; the getters, the removers and Reset do not look at it.
 */
#include "state/game_state.h"

#include <strings.h>

#include "minigames/guitar_game.h"
#include "platform/copy_text.h"
#include "ui/inventory.h"

GameState* TheGameState = nullptr;

namespace {

// Whether a stored name is the given one, the given one cut to the field first as it would be
// stored.
template <std::size_t N>
bool SameName(const char (&stored)[N], const char* name) {
  // The key gets the size of the stored field, so a long name still finds its record: a
  // 70-character tag name is stored as its first 63 characters, and the lookup cuts it to the same
  // 63.
  char key[N];
  CopyText(key, name);
  return ::strcasecmp(stored, key) == 0;
}

template <typename List, typename Match>
typename List::iterator FindFirst(List& list, Match match) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (match(*it)) return it;
  return list.end();
}

template <typename List, typename Match>
typename List::const_iterator FindFirst(const List& list, Match match) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (match(*it)) return it;
  return list.end();
}

// Removing a key that is not in the list does nothing. One removal is enough because the setters
// never leave two records with one key.
template <typename List, typename Match>
void RemoveFirst(List& list, Match match) {
  auto it = FindFirst(list, match);
  if (it != list.end()) list.erase(it);
}

// The lambda holds the pointer, not the text, so it may only be used while the caller's name is
// alive.
auto TagNamed(const char* name) {
  return [name](const TagRecord& r) { return SameName(r.name, name); };
}
auto StateNamed(const char* name) {
  return [name](const StateRecord& r) { return SameName(r.name, name); };
}
auto PositionOf(const char* scene, const char* object) {
  return [scene, object](const PositionRecord& r) {
    return SameName(r.sceneName, scene) && SameName(r.objectName, object);
  };
}
// All three parts make the key, so each topic of a conversation has its own record. The numbers
// are compared first, which spares the text copy in SameName for most mismatches.
auto TalkOf(const char* dialogue, std::uint32_t conversation, std::uint32_t topic) {
  return [dialogue, conversation, topic](const TalkRecord& r) {
    return r.conversationKey == conversation && r.topicKey == topic && SameName(r.dialogueName, dialogue);
  };
}

}  // namespace

GameState::GameState() { TheGameState = this; }

GameState::~GameState() {
  // An older store that is destroyed after a newer one was made must not clear the newer one's
  // pointer.
  if (TheGameState == this) TheGameState = nullptr;
}

void GameState::SetTag(const char* name, std::uint16_t value) {
  if (loadPending) return;
  // The old record is erased before `name` is copied, so `name` must not point into this list.
  RemoveFirst(tags, TagNamed(name));
  TagRecord& r = tags.emplace_back();
  CopyText(r.name, name);
  r.value = value;
}

std::uint16_t GameState::GetTag(const char* name) const {
  auto it = FindFirst(tags, TagNamed(name));
  // A tag stored with the value 65535 cannot be told from a missing one here.
  return it == tags.end() ? kAbsentTag : it->value;
}

void GameState::RemoveTag(const char* name) { RemoveFirst(tags, TagNamed(name)); }

void GameState::SetState(const char* name, const char* value) {
  if (loadPending) return;
  // As in SetTag, neither `name` nor `value` may point into the record that is erased here.
  RemoveFirst(states, StateNamed(name));
  StateRecord& r = states.emplace_back();
  CopyText(r.name, name);
  CopyText(r.value, value);
}

int GameState::GetState(const char* name, std::span<char> out) const {
  auto it = FindFirst(states, StateNamed(name));
  if (it == states.end()) {
    CopyText(out, "");
    return 0;
  }
  CopyText(out, it->value);
  return 1;
}

void GameState::RemoveState(const char* name) { RemoveFirst(states, StateNamed(name)); }

void GameState::SetPosition(const char* sceneName, const char* objectName, const float position[3],
                            const float rotation[3]) {
  if (loadPending) return;
  RemoveFirst(positions, PositionOf(sceneName, objectName));
  PositionRecord& r = positions.emplace_back();
  CopyText(r.sceneName, sceneName);
  CopyText(r.objectName, objectName);
  for (int i = 0; i < 3; ++i) {
    // A null position or rotation is stored as zeros, not as the previous value, because the old
    // record is already gone.
    r.position[i] = position ? position[i] : 0.0f;
    r.rotation[i] = rotation ? rotation[i] : 0.0f;
  }
}

int GameState::GetPosition(const char* sceneName, const char* objectName, float* position, float* rotation) const {
  auto it = FindFirst(positions, PositionOf(sceneName, objectName));
  if (it == positions.end()) return 0;
  for (int i = 0; i < 3; ++i) {
    // Either output may be null when the caller wants only the other one.
    if (position) position[i] = it->position[i];
    if (rotation) rotation[i] = it->rotation[i];
  }
  return 1;
}

void GameState::RemovePosition(const char* sceneName, const char* objectName) {
  RemoveFirst(positions, PositionOf(sceneName, objectName));
}

void GameState::SetTalkRecord(const char* dialogueName, std::uint32_t conversationKey, std::uint32_t topicKey,
                              std::uint16_t topicState, std::uint32_t lineKey) {
  if (loadPending) return;
  RemoveFirst(talkRecords, TalkOf(dialogueName, conversationKey, topicKey));
  TalkRecord& r = talkRecords.emplace_back();
  CopyText(r.dialogueName, dialogueName);
  r.conversationKey = conversationKey;
  r.topicKey = topicKey;
  r.topicState = topicState;
  r.lineKey = lineKey;
}

int GameState::GetTalkRecord(const char* dialogueName, std::uint32_t conversationKey, std::uint32_t topicKey,
                             std::uint16_t* topicState, std::uint32_t* lineKey) const {
  auto it = FindFirst(talkRecords, TalkOf(dialogueName, conversationKey, topicKey));
  if (it == talkRecords.end()) return 0;
  if (topicState) *topicState = it->topicState;
  if (lineKey) *lineKey = it->lineKey;
  return 1;
}

void GameState::RemoveTalkRecord(const char* dialogueName, std::uint32_t conversationKey, std::uint32_t topicKey) {
  RemoveFirst(talkRecords, TalkOf(dialogueName, conversationKey, topicKey));
}

// Leaves loadPending as it is, so after a reset during a waiting load the setters still do
// nothing. LoadGame therefore clears the flag itself before it refills the store.
void GameState::Reset() {
  tags.clear();
  states.clear();
  positions.clear();
  talkRecords.clear();
  if (TheInventory) TheInventory->DeleteSlots();
  GuitarState = kGuitarOff;
}
