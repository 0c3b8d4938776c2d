/*
 * Runs the glow-order puzzle from three commands. "start" draws an order of distinct crystals,
 * stores it as text in the game state and plays it; "resume" plays the stored order again from the
 * first door; "door" checks one pick against it. The step lives in the tag "cavestatus", the index
 * of the next value to match, so nothing is held in memory between commands. Scene changes go out
 * as queued events.
 */
#include "minigames/cave_game.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "app/log.h"
#include "platform/random.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"

namespace {

constexpr int kCrystals = 5;
constexpr std::uint16_t kWrongDoor = 99;

void AddEvent(const char* verb, const char* a1 = nullptr, const char* a2 = nullptr, const char* a3 = nullptr) {
  if (TheEventQueue) TheEventQueue->AddEvent(verb, a1, a2, a3);
}

void PlayGlows(const int* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (values[i] < 0) continue;  // a damaged order's missing value
    char glow[16];
    std::snprintf(glow, sizeof glow, "glow%d", values[i] + 1);
    AddEvent("play", glow);
  }
}

// The stored order; 0 when there is none.
int StoredOrder(int values[4]) {
  char text[256];
  if (!TheGameState || !TheGameState->GetState("caveorder", text)) return 0;
  return ReadCaveOrder(text, values);
}

void Start(std::int16_t n) {
  if (n != 3 && n != 4) {
    // The order text holds three or four values; other counts name no cave.
    Log("cave start %d: a cave has 3 or 4 crystals", n);
    return;
  }
  if (TheInterface) TheInterface->CloseInventory();
  int values[4];
  // A value equal to an earlier one is drawn again. With five crystals and at most four places
  // there is a different one left to find.
  for (int i = 0; i < n; ++i) {
    bool repeated;
    do {
      values[i] = Random() % kCrystals;
      repeated = false;
      for (int j = 0; j < i; ++j) repeated = repeated || values[j] == values[i];
    } while (repeated);
  }
  char order[16];
  if (n == 3)
    std::snprintf(order, sizeof order, "%d %d %d", values[0], values[1], values[2]);
  else
    std::snprintf(order, sizeof order, "%d %d %d %d", values[0], values[1], values[2], values[3]);
  if (TheGameState) {
    TheGameState->SetTag("cavestatus", 0);
    TheGameState->SetState("caveorder", order);
  }
  PlayGlows(values, n);
}

void Resume() {
  if (TheGameState) TheGameState->SetTag("cavestatus", 0);
  int values[4];
  if (const int count = StoredOrder(values)) PlayGlows(values, count);
}

void Door(std::int16_t n) {
  if (!TheGameState) return;
  const int step = TheGameState->GetTag("cavestatus");
  int values[4];
  const int stored = StoredOrder(values);
  // With no stored order the pick counts as wrong, and the assumed three merely selects the scene
  // to go back to.
  const int count = stored ? stored : 3;
  const bool four = count == 4;
  // The range test on step comes before the index: 99 left by a wrong door fails it, so later
  // picks stay wrong until "start" or "resume" sets the tag to 0. Doors count from 1 and values
  // from 0, so door 3 matches a stored 2.
  if (!stored || step >= count || values[step] < 0 || values[step] != n - 1) {
    TheGameState->SetTag("cavestatus", kWrongDoor);
    AddEvent("fade", "out");
    AddEvent("scene", four ? "CavernInt04" : "CavernInt02", "2", "0");
    AddEvent("fade", "in");
    AddEvent("talk", "d");
  } else if (step + 1 < count) {
    TheGameState->SetTag("cavestatus", static_cast<std::uint16_t>(step + 1));
    AddEvent("fade", "out");
    AddEvent("scene", four ? "CavernInt03b" : "CavernInt03", "1");
    AddEvent("fade", "in");
  } else {
    TheGameState->RemoveTag("cavestatus");
    TheGameState->RemoveState("caveorder");
    TheGameState->SetTag(four ? "cave2done" : "cave1done", 0);
    AddEvent("fade", "out");
    AddEvent("scene", four ? "CavernInt05" : "CavernInt04", "1");
    AddEvent("fade", "in");
  }
}

}  // namespace

int ReadCaveOrder(const char* text, int values[4]) {
  const int length = static_cast<int>(std::strlen(text));
  const int count = length <= 5 ? 3 : 4;
  // For "2 0 4" the length is 5, and the places 4, 2 and 0 fill the values from last to first. A
  // shorter "0 4" gives -1, 0, 4, and an empty text gives three times -1.
  for (int i = count - 1, at = length - 1; i >= 0; --i, at -= 2) values[i] = at >= 0 ? text[at] - '0' : -1;
  return count;
}

void CaveGame(const char* command, std::int16_t n) {
  if (!command) return;
  if (::strcasecmp(command, "start") == 0)
    Start(n);
  else if (::strcasecmp(command, "resume") == 0)
    Resume();
  else if (::strcasecmp(command, "door") == 0)
    Door(n);
}
