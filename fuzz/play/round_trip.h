// A game saved and loaded straight back, as a quick load does it (the main queue cleared, the game
// applied), must be the same game: the same game-state store, inventory, scene, and the same
// places of the player and of the character following him.
#pragma once

#include <string>

// Needs a current scene of the loaded location and no load waiting. An empty text when the game
// came back the same, else what differs.
std::string SaveAndLoadBack();
