// The trigger hot spots of a scene where a mini-game steers the player.
#pragma once

#include <string>

#include "dk4build/build_context.h"

class SceneObjectList;

// A trigger (one of the scene's first three hot spots with an "inrect" rule) must give no events
// to a steered player standing in it once the game state is reset: returning to the title resets
// the state while the player still steers, and a trigger that went off then would clear the
// events that lead to the title and go on with the game on an empty state.
void CheckTriggersAfterReset(BuildContext& ctx, const SceneObjectList& list, const std::string& file);
