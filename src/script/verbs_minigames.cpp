// The mini-game verbs: each hands its command word and number to its controller and completes at once.
#include <cstdint>
#include <cstdlib>

#include "minigames/cave_game.h"
#include "minigames/chaser_game.h"
#include "minigames/chopper_game.h"
#include "minigames/guitar_game.h"
#include "minigames/maze_game.h"
#include "script/verbs.h"

// An empty or non-numeric second word reaches the controller as 0, here and in the verbs below.
void VerbCave(EventQueue& queue, const EventRecord& event) {
  CaveGame(event.arg1, static_cast<std::int16_t>(std::atoi(event.arg2)));
  CompleteAtOnce(queue, event);
}

// The cast wraps a negative number: "-1" arrives as 4294967295.
void VerbChaser(EventQueue& queue, const EventRecord& event) {
  ChaserGame(event.arg1, static_cast<std::uint32_t>(std::atoi(event.arg2)));
  CompleteAtOnce(queue, event);
}

void VerbChopper(EventQueue& queue, const EventRecord& event) {
  ChopperGame(event.arg1, static_cast<std::uint32_t>(std::atoi(event.arg2)));
  CompleteAtOnce(queue, event);
}

// The number goes on as a plain int, so a negative one keeps its sign.
void VerbGuitar(EventQueue& queue, const EventRecord& event) {
  GuitarGame(event.arg1, std::atoi(event.arg2));
  CompleteAtOnce(queue, event);
}

// Only the low 16 bits are kept: "65537" arrives as 1 and "-1" as 65535.
void VerbMaze(EventQueue& queue, const EventRecord& event) {
  MazeGame(event.arg1, static_cast<std::uint16_t>(std::atoi(event.arg2)));
  CompleteAtOnce(queue, event);
}
