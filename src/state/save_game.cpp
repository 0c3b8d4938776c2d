// Saved games: writing the store with the current location, scene and character poses to a slot's
// file, reading it back, and applying it once the "load" event runs.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/log.h"
#include "characters/walking_character.h"
#include "host/win32/file_api.h"
#include "host/win32/files.h"
#include "host/win32/handles.h"
#include "host/win32/shell.h"
#include "minigames/resume_minigames.h"
#include "platform/copy_text.h"
#include "platform/text_file.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "state/save_game_file.h"
#include "state/save_paths.h"
#include "ui/interface.h"
#include "ui/inventory.h"

namespace {

// Appends the file to `bytes` in blocks of up to 4096: a file of 10000 bytes comes as 4096, 4096
// and 1808. On false, `bytes` may hold a part of the file and must not be used.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = DataFileOpen(path, "rb");
  if (!f) return false;
  std::uint8_t buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Writes `bytes` to `temp`, then renames it over `path`; the temporary file goes on failure. The
// data is on the disk before the rename and the rename after it, so that a power cut leaves the
// old game or the new one, never an empty file. The slot's companion file goes just before the
// rename: a kill between the two leaves the old game without it, or the new game without it.
bool WriteReplacing(const char* temp, const char* path, const std::vector<std::uint8_t>& bytes, const char* slot,
                    const char* companion) {
  std::FILE* f = DataFileOpen(temp, "wb+");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = DataFileSync(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && companion) ok = RemoveSaveFile(slot, companion);
  if (ok) ok = DataFileRename(temp, path) == 0;
  if (!ok) DataFileRemove(temp);
  if (ok) DataFolderSync(path);  // the new game is in place even where a folder cannot be synced
  return ok;
}

template <typename List>
bool TooLong(const List& list) {
  // 32767 records pass and 32768 do not, the same limit that Reader::Count applies.
  return list.size() > kMaxSavedRecords;
}

// The farthest from the origin a walk grid reaches: 32 cells of the widest spacing.
constexpr float kFarthestPlace = 32.0f * 32767.0f;

// A pose a scene can hold. A damaged save's place that is no number or lies far beyond any walk
// grid would leave the character unseen and unable to walk, so it is passed over, as a damaged
// scene file's place is when the character enters.
bool PoseInRange(const float (&position)[3], const float (&rotation)[3]) {
  for (float v : position)
    if (!(std::fabs(v) <= kFarthestPlace)) return false;
  for (float v : rotation)
    if (!std::isfinite(v)) return false;
  return true;
}

// The character stops; with a saved pose it takes it, else it stays where the scene has it.
void Restore(SceneObject* character, int present, const float (&position)[3], const float (&rotation)[3]) {
  if (WalkingCharacter* walker = AsWalkingCharacter(character)) walker->Stop();
  if (!present) return;
  for (int i = 0; i < 3; ++i) {
    character->position[i] = position[i];
    character->rotation[i] = rotation[i];
  }
}

}  // namespace

int GameState::ProbeWritable(const char* path) {
  // CREATE_ALWAYS empties a file that already exists, so `path` must not name a saved game worth
  // keeping. The share mode 0 makes the open fail while another handle holds the file.
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  char bytes[2] = {};
  DWORD count = 0;
  int writable = 0;
  // Reading a file just emptied succeeds with a count of 0, so this tests read access; the write
  // then puts two zero bytes into it.
  if (ReadFile(file, bytes, 2, &count, nullptr)) writable = WriteFile(file, bytes, 2, &count, nullptr) ? 1 : 0;
  CloseHandle(file);
  return writable;
}

int GameState::SaveGame(const char* slot, const char* description, const char* companion) {
  if (!TheCurrentScene) return 0;
  // A count above the reader's limit would make the file unreadable.
  if (TooLong(tags) || TooLong(states) || TooLong(positions) || TooLong(talkRecords)) return 0;
  if (TheInventory && TooLong(TheInventory->slots)) return 0;
  char path[kSavePathSize], temp[kSavePathSize + 4];
  WritableSavePath(path, temp, slot, "dk4");
  SaveGameFile file;
  CopyText(file.description, description);
  CopyText(file.location, TheLocationName);
  CopyText(file.scene, TheCurrentScene->name);
  if (SceneObject* player = TheCurrentScene->GetPlayer()) {
    file.hasPlayer = true;
    for (int i = 0; i < 3; ++i) {
      file.playerPosition[i] = player->position[i];
      file.playerRotation[i] = player->rotation[i];
    }
  }
  if (SceneObject* follower = TheCurrentScene->GetFollowingNpc()) {
    file.hasFollower = true;
    for (int i = 0; i < 3; ++i) {
      file.followerPosition[i] = follower->position[i];
      file.followerRotation[i] = follower->rotation[i];
    }
  }
  file.tags.assign(tags.begin(), tags.end());
  file.states.assign(states.begin(), states.end());
  file.positions.assign(positions.begin(), positions.end());
  if (TheInventory) {
    for (const auto& slot : TheInventory->slots) {
      SavedItem& item = file.items.emplace_back();
      CopyText(item.name, slot->name);
      item.state = static_cast<std::uint16_t>(slot->state);
    }
  }
  file.talkRecords.assign(talkRecords.begin(), talkRecords.end());
  return WriteReplacing(temp, path, SerializeSaveGameFile(file), slot, companion) ? 1 : 0;
}

int GameState::LoadGame(const char* slot) {
  char path[kSavePathSize];
  ExistingSavePath(path, slot, "dk4");
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return 0;
  SaveGameFile file;
  if (!ParseSaveGameFile(bytes.data(), bytes.size(), file)) return 0;
  // A game of a location that cannot be loaded would drop the running one for a black screen.
  const char* location = file.hasLocation ? file.location : pendingLoad.location;
  if (::strcasecmp(location, TheLocationName) != 0 && !LocationExists(location)) {
    Log("saved game %s refused: its location %s cannot be loaded", slot, location);
    return 0;
  }

  // The file's records go through the setters even when an earlier load still waits.
  loadPending = 0;
  Reset();
  pendingLoad.playerPresent = 0;
  pendingLoad.followerPresent = 0;
  pendingLoad.items.clear();
  if (file.hasLocation) CopyText(pendingLoad.location, file.location);
  if (file.hasScene) CopyText(pendingLoad.scene, file.scene);
  if (file.hasPlayer && PoseInRange(file.playerPosition, file.playerRotation)) {
    for (int i = 0; i < 3; ++i) {
      pendingLoad.playerPosition[i] = file.playerPosition[i];
      pendingLoad.playerRotation[i] = file.playerRotation[i];
    }
    pendingLoad.playerPresent = 1;
  }
  if (file.hasFollower && PoseInRange(file.followerPosition, file.followerRotation)) {
    for (int i = 0; i < 3; ++i) {
      pendingLoad.followerPosition[i] = file.followerPosition[i];
      pendingLoad.followerRotation[i] = file.followerRotation[i];
    }
    pendingLoad.followerPresent = 1;
  }
  for (const TagRecord& t : file.tags) SetTag(t.name, t.value);
  for (const StateRecord& s : file.states) SetState(s.name, s.value);
  for (const PositionRecord& p : file.positions)
    if (PoseInRange(p.position, p.rotation)) SetPosition(p.sceneName, p.objectName, p.position, p.rotation);
  pendingLoad.items.assign(file.items.begin(), file.items.end());
  for (const TalkRecord& t : file.talkRecords)
    SetTalkRecord(t.dialogueName, t.conversationKey, t.topicKey, t.topicState, t.lineKey);
  loadPending = 1;
  return 1;
}

void GameState::ApplyLoadedGame() {
  if (!loadPending) return;
  if (TheInventory && TheInventory->open) TheInventory->Toggle();

  if (::strcasecmp(TheLocationName, pendingLoad.location) != 0) {
    // The saved location loads first; the second "load" then applies the game there.
    if (TheEventQueue) {
      TheEventQueue->AddEvent("location", pendingLoad.location, "0", "", pendingLoad.scene);
      TheEventQueue->AddEvent("load");
    }
    return;
  }

  ResetScenesAfterRestore();
  if (TheInventory) {
    for (const SavedItem& item : pendingLoad.items)
      TheInventory->RestoreItem(item.name, static_cast<std::int16_t>(item.state));
    TheInventory->Relayout();
  }
  pendingLoad.items.clear();
  SwitchScene(pendingLoad.scene, -1, 0);
  if (SceneObject* player = TheCurrentScene ? TheCurrentScene->GetPlayer() : nullptr)
    Restore(player, pendingLoad.playerPresent, pendingLoad.playerPosition, pendingLoad.playerRotation);
  ResumeMinigames();
  SceneObject* follower = TheCurrentScene ? TheCurrentScene->GetFollowingNpc() : nullptr;
  if (follower && pendingLoad.followerPresent)
    Restore(follower, 1, pendingLoad.followerPosition, pendingLoad.followerRotation);
  if (TheEventQueue) TheEventQueue->AddEvent("fade", "in");
  // The caller's load message shows now; until then it blocked input.
  if (TheInterface) TheInterface->messageTimer = kMessageSeconds;
  loadPending = 0;
}

// Looks only at the first 36 bytes, a tag and the 32-byte description, without parsing the rest. A
// shorter file or one starting with another chunk still returns 1 with an empty text, so 1 does
// not mean that the game can be loaded.
int GameState::ReadSaveDescription(const char* path, std::span<char> out) {
  CopyText(out, "");
  std::FILE* f = DataFileOpen(path, "rb");
  if (!f) return 0;
  std::uint8_t head[4 + 32];
  if (std::fread(head, 1, sizeof head, f) == sizeof head) {
    const std::uint32_t tag = static_cast<std::uint32_t>(head[0]) | static_cast<std::uint32_t>(head[1]) << 8 |
                              static_cast<std::uint32_t>(head[2]) << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    // The limit of 31 matters because the field in the file need not be terminated; Reader::Text
    // likewise gives up the 32nd byte.
    if (tag == kSaveDescription) CopyText(out, reinterpret_cast<const char*>(head + 4), 31);
  }
  std::fclose(f);
  return 1;
}

int GameState::SaveExists(const char* slot) {
  char path[kSavePathSize];
  ExistingSavePath(path, slot, "dk4");
  return FileExists(path, nullptr);
}

int GameState::QuickSaveExists() { return SaveExists("quick"); }

int GameState::LastSaveExists() { return SaveExists("last"); }
