// Evaluates arbitrary conditions and terms against a game state holding a few tags.
#include <cstdint>
#include <string>

#include "script/condition.h"
#include "state/game_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static GameState* state = [] {
    auto* s = new GameState;
    s->SetTag("a", 1);
    s->SetTag("big", 40000);
    s->SetTag("gone", 65535);
    return s;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int result = EvalCondition(text.c_str());
  if (result != 0 && result != 1) __builtin_trap();
  const int term = EvalTerm(text.c_str());
  if (term != 0 && term != 1) __builtin_trap();
  // Evaluation has no side effects.
  if (state->tags.size() != 3 || EvalCondition(text.c_str()) != result) __builtin_trap();
  return 0;
}
