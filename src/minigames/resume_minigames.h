// A restored game's mini-games in progress take up again from their status tags.
#pragma once

// In this order, each whose tag is present: the chase ("chasestatus"), the maze ("mazestatus"),
// the flight ("chopperstatus") and the guitar game ("guitarstatus").
void ResumeMinigames();
