/*
 * Sends "load" to each game whose status tag is present, comparing with kAbsentTag because 0 is a
 * valid status, such as guitar level 0. The scene must be current by then, since three of the
 * games look up their characters in it.
 */
#include "minigames/resume_minigames.h"

#include "minigames/chaser_game.h"
#include "minigames/chopper_game.h"
#include "minigames/guitar_game.h"
#include "minigames/maze_game.h"
#include "state/game_state.h"

void ResumeMinigames() {
  if (!TheGameState) return;
  if (const std::uint16_t chase = TheGameState->GetTag("chasestatus"); chase != kAbsentTag) ChaserGame("load", chase);
  if (const std::uint16_t maze = TheGameState->GetTag("mazestatus"); maze != kAbsentTag) MazeGame("load", maze);
  if (const std::uint16_t flight = TheGameState->GetTag("chopperstatus"); flight != kAbsentTag)
    ChopperGame("load", flight);
  if (TheGameState->GetTag("guitarstatus") != kAbsentTag) GuitarGame("load", 0);  // it reads its level itself
}
