/*
 * Builds tab-separated dialogue tables in memory, one text line per row, and hands the whole text
 * to WriteFileBytes, which makes the folder if needed.
 */
#include "support/dialogue_files.h"

#include "support/data_files.h"

namespace {

std::string Cell(const std::string& s) { return s.empty() ? "0" : s; }

}  // namespace

std::string DialogueRowText(const DialogueRow& r) {
  // The id column holds the same word in every row; the nine cells after it must keep the header's
  // order.
  return "row\t" + Cell(r.conversation) + "\t" + Cell(r.topic) + "\t" + Cell(r.line) + "\t" + Cell(r.speaker) + "\t" +
         Cell(r.text) + "\t" + Cell(r.restart) + "\t" + Cell(r.condition) + "\t" + Cell(r.startScript) + "\t" +
         Cell(r.endScript) + "\n";
}

void WriteDialogueFile(const std::string& name, const std::vector<DialogueRow>& rows) {
  std::string text = "id\tconversation\ttopic\tline\tspeaker\ttext\trestart\tcondition\tstart\tend\n";
  for (const DialogueRow& r : rows) text += DialogueRowText(r);
  WriteFileBytes("dialogue/" + name + ".txt", text);
}
