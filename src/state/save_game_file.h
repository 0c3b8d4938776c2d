// The saved-game file: chunks of a four-character tag (a 32-bit little-endian constant) and a
// fixed payload, with no header and no lengths. Unknown bytes between chunks are stepped over four
// at a time. A file is accepted only whole: one that ends inside a chunk, holds a negative record
// count or has no saved-game chunk at all is refused, so a damaged file never half-replaces a game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "state/game_state.h"
#include "state/pending_load.h"

constexpr std::uint32_t SaveChunkTag(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

constexpr std::uint32_t kSaveDescription = SaveChunkTag("DESC");
constexpr std::uint32_t kSaveLocation = SaveChunkTag("LOCA");
constexpr std::uint32_t kSaveScene = SaveChunkTag("SCEN");
constexpr std::uint32_t kSavePlayer = SaveChunkTag("CHAR");
constexpr std::uint32_t kSaveFollower = SaveChunkTag("FLLW");
constexpr std::uint32_t kSaveTags = SaveChunkTag("TAGS");
constexpr std::uint32_t kSaveStates = SaveChunkTag("STAT");
constexpr std::uint32_t kSavePositions = SaveChunkTag("POSI");
constexpr std::uint32_t kSaveInventory = SaveChunkTag("INVN");
constexpr std::uint32_t kSaveTalk = SaveChunkTag("TALK");

// Bytes per record in the counted chunks.
constexpr std::size_t kSavedTagBytes = 66;
constexpr std::size_t kSavedStateBytes = 320;
constexpr std::size_t kSavedPositionBytes = 152;
constexpr std::size_t kSavedItemBytes = 66;
constexpr std::size_t kSavedTalkBytes = 46;
// The reader takes counts as signed 16-bit numbers.
constexpr std::size_t kMaxSavedRecords = 32767;

// What one file holds, in file order within each kind.
struct SaveGameFile {
  char description[32] = {};
  bool hasLocation = false;
  char location[32] = {};
  bool hasScene = false;
  char scene[256] = {};
  bool hasPlayer = false;
  float playerPosition[3] = {};
  float playerRotation[3] = {};
  bool hasFollower = false;
  float followerPosition[3] = {};
  float followerRotation[3] = {};
  std::vector<TagRecord> tags;
  std::vector<StateRecord> states;
  std::vector<PositionRecord> positions;
  std::vector<SavedItem> items;
  std::vector<TalkRecord> talkRecords;
};

// Parses a whole file's bytes; false (and `out` unspecified) for a damaged file.
bool ParseSaveGameFile(const std::uint8_t* data, std::size_t size, SaveGameFile& out);

// The bytes of a file holding `file`, chunks in the writer's order ('CHAR' and 'FLLW' only when
// present). Text fields are written whole, zero after their terminator.
std::vector<std::uint8_t> SerializeSaveGameFile(const SaveGameFile& file);
