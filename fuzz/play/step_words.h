// The words of a step's script event: for each verb what fits its words (names of the data by
// kind, fixed words, numbers), read from a step's word choices, and written back for the seeds.
#pragma once

#include <string>

#include "play/game_names.h"
#include "play/game_steps.h"

// The verbs of the script language, and "script" after them.
int VerbCountWithScript();
const char* StepVerbName(int index);
// -1 for none.
int VerbIndex(const char* verb);

// The text of word `slot` (0 to 3) of an event of the verb.
std::string WordText(const StepWord& word, const char* verb, int slot, const GameNames& names);
// The word choice that reads back as `word`; false when the data holds no such name.
bool EncodeWord(int verb, int slot, const std::string& word, const GameNames& names, StepWord* out);
