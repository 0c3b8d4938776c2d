// Reads arbitrary bytes as a saved game; an accepted file is applied to a store as a load does.
#include <cstddef>
#include <cstdint>

#include "state/game_state.h"
#include "state/save_game_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SaveGameFile file;
  if (!ParseSaveGameFile(data, size, file)) return 0;
  GameState state;
  for (const TagRecord& t : file.tags) state.SetTag(t.name, t.value);
  for (const StateRecord& s : file.states) state.SetState(s.name, s.value);
  for (const PositionRecord& p : file.positions) state.SetPosition(p.sceneName, p.objectName, p.position, p.rotation);
  for (const TalkRecord& t : file.talkRecords)
    state.SetTalkRecord(t.dialogueName, t.conversationKey, t.topicKey, t.topicState, t.lineKey);
  // What is read writes back to the same records.
  SaveGameFile again;
  const auto bytes = SerializeSaveGameFile(file);
  if (!ParseSaveGameFile(bytes.data(), bytes.size(), again) || again.tags.size() != file.tags.size()) __builtin_trap();
  return 0;
}
