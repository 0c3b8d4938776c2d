// Writers of dialogue files for tests.
#pragma once

#include <string>
#include <vector>

// One row of a dialogue table; empty cells are written as "0" (the format has no empty cells).
struct DialogueRow {
  std::string conversation, topic, line, speaker, text;
  std::string restart = "0", condition = "0", startScript = "0", endScript = "0";
};

// The row as the file holds it: a first column, the cells joined by tabs, a line end.
std::string DialogueRowText(const DialogueRow& row);

// Writes "dialogue/<name>.txt" below the working directory: a header, then the rows.
void WriteDialogueFile(const std::string& name, const std::vector<DialogueRow>& rows);
