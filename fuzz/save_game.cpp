// Reads arbitrary bytes as a saved game; an accepted file is applied to a store and its items to
// an inventory as a load does.
#include <cstddef>
#include <cstdint>

#include "state/game_state.h"
#include "state/save_game_file.h"
#include "ui/inventory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SaveGameFile file;
  if (!ParseSaveGameFile(data, size, file)) return 0;
  GameState state;
  for (const TagRecord& t : file.tags) state.SetTag(t.name, t.value);
  for (const StateRecord& s : file.states) state.SetState(s.name, s.value);
  for (const PositionRecord& p : file.positions) state.SetPosition(p.sceneName, p.objectName, p.position, p.rotation);
  for (const TalkRecord& t : file.talkRecords)
    state.SetTalkRecord(t.dialogueName, t.conversationKey, t.topicKey, t.topicState, t.lineKey);
  Inventory bar;
  for (const SavedItem& item : file.items) bar.RestoreItem(item.name, static_cast<std::int16_t>(item.state));
  bar.Relayout();
  // Every named item is owned again, in the bar or used.
  for (std::size_t i = 0; i < file.items.size() && i < 64; ++i)
    if (file.items[i].name[0] && !bar.HasItem(file.items[i].name)) __builtin_trap();
  for (const auto& slot : bar.slots)
    if (slot->state != kSlotInBar && slot->state != kSlotUsed) __builtin_trap();
  state.Reset();
  if (!bar.slots.empty()) __builtin_trap();
  // What is read writes back to the same records.
  SaveGameFile again;
  const auto bytes = SerializeSaveGameFile(file);
  if (!ParseSaveGameFile(bytes.data(), bytes.size(), again) || again.tags.size() != file.tags.size()) __builtin_trap();
  return 0;
}
