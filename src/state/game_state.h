// The store of the game's progress: named 16-bit tags, named strings, remembered object positions
// and conversation records. Names compare whole, ignoring ASCII case. Setting a record replaces the
// one with the same key and appends it at the end, so each list is in the order of the last set.
// While a read saved game waits to be applied (loadPending), the setters do nothing.
#pragma once

#include <cstdint>
#include <list>
#include <span>

#include "state/pending_load.h"

constexpr std::uint16_t kAbsentTag = 65535;

struct TagRecord {
  char name[64] = {};
  std::uint16_t value = 0;
};

struct StateRecord {
  char name[64] = {};
  char value[256] = {};
};

struct PositionRecord {
  char sceneName[64] = {};
  char objectName[64] = {};
  float position[3] = {};
  float rotation[3] = {};
};

struct TalkRecord {
  char dialogueName[32] = {};
  std::uint32_t conversationKey = 0;
  std::uint32_t topicKey = 0;
  std::uint16_t topicState = 0;
  std::uint32_t lineKey = 0xFFFFFFFFu;
};

class GameState {
 public:
  GameState();  // stores itself in TheGameState
  virtual ~GameState();
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  void SetTag(const char* name, std::uint16_t value);
  std::uint16_t GetTag(const char* name) const;  // kAbsentTag when there is none
  void RemoveTag(const char* name);

  void SetState(const char* name, const char* value);
  // 1 and the value in `out`, or 0 and the empty text.
  int GetState(const char* name, std::span<char> out = {}) const;
  void RemoveState(const char* name);

  void SetPosition(const char* sceneName, const char* objectName, const float position[3], const float rotation[3]);
  // 1 with the outputs filled, or 0 with them unchanged.
  int GetPosition(const char* sceneName, const char* objectName, float* position, float* rotation) const;
  void RemovePosition(const char* sceneName, const char* objectName);

  void SetTalkRecord(const char* dialogueName, std::uint32_t conversationKey, std::uint32_t topicKey,
                     std::uint16_t topicState, std::uint32_t lineKey);
  int GetTalkRecord(const char* dialogueName, std::uint32_t conversationKey, std::uint32_t topicKey,
                    std::uint16_t* topicState, std::uint32_t* lineKey) const;
  void RemoveTalkRecord(const char* dialogueName, std::uint32_t conversationKey, std::uint32_t topicKey);

  // A new game: every record goes, with the owned inventory items and the guitar game's run. The
  // pending saved game is left alone.
  void Reset();

  // Saved games, one file per slot ("quick", "last", "slot%d"): "saved\<slot>.dk4" under the
  // working directory, or "<slot>.dk4" in the all-users documents folder when that one cannot be
  // written (saving) or does not exist (reading).
  // 1 when written, 0 when the file cannot be written or there is no current scene. The file is
  // written beside its place and renamed into it, so a failed save keeps the previous one.
  // `companion`, when given, is the extension of the slot's file that belongs to the game it holds
  // (the thumbnail): it is removed just before the new game takes the slot, so the new game is never
  // shown with the old one's.
  int SaveGame(const char* slot, const char* description, const char* companion = nullptr);
  // Reads a slot into the store and the pending block and freezes the setters; 1 when read, 0
  // when the file is missing or damaged (nothing changes then).
  int LoadGame(const char* slot);
  // Applies a read game (the verb "load"); nothing when none waits.
  void ApplyLoadedGame();
  // 1 when the file opens; `out` gets the description when the file begins with one, else "".
  static int ReadSaveDescription(const char* path, std::span<char> out);
  // Whether the slot's file exists, in the saved folder or else in the documents folder.
  static int SaveExists(const char* slot);
  static int QuickSaveExists();
  static int LastSaveExists();
  // Whether the file can be created and written; creates or truncates it and leaves two bytes.
  static int ProbeWritable(const char* path);

  std::list<PositionRecord> positions;
  std::list<TagRecord> tags;
  std::list<StateRecord> states;
  PendingLoad pendingLoad;
  std::list<TalkRecord> talkRecords;
  int loadPending = 0;
};

extern GameState* TheGameState;
