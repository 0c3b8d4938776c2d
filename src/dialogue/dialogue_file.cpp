// Reading a dialogue file: a header line, then one tab-separated row per line of a topic.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogue/dialogue.h"
#include "host/win32/types.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "platform/text_file.h"
#include "ui/interface.h"

namespace {

constexpr int kRowBuffer = 1024;
// A shorter line ends the table.
constexpr std::size_t kShortestRow = 21;

// Copies a script or condition cell: "0" reads as empty, a leading quote drops itself and the
// last character.
void CopyScriptCell(std::span<char> out, const char* cell, int length) {
  if (length == 1 && cell[0] == '0') {
    out[0] = '\0';
  } else if (cell[0] == '"') {
    CopyText(out, cell + 1, length >= 2 ? length - 2 : 0);
  } else {
    CopyText(out, cell, length);
  }
}

void CopyTextCell(std::span<char> out, const char* cell, int length) {
  if (length > 255) length = 254;
  if (cell[0] == '"') {
    CopyText(out, cell + 1, length >= 2 ? length - 2 : 0);
  } else {
    CopyText(out, cell, length);
  }
  // Depends on CopyText having ended the string. Byte 0x92 is the curly apostrophe of Windows code
  // page 1252 and becomes a plain one.
  for (char* p = out.data(); *p; ++p)
    if (static_cast<unsigned char>(*p) == 0x92) *p = '\'';
}

// Either case of A gives 0 and of Z gives 25. The cast matters because toupper is undefined for
// negative char values.
DialogueId LetterIndex(char c) { return std::toupper(static_cast<unsigned char>(c)) - 'A'; }

}  // namespace

// Numbers continue after the letters: A is 0, Z is 25, "1" is 26 and "12" is 37. Only the first
// character of a lettered id counts.
DialogueId ParseDialogueId(const char* text) {
  if (std::isalpha(static_cast<unsigned char>(text[0]))) return LetterIndex(text[0]);
  return std::atoi(text) + 25;
}

Dialogue::~Dialogue() = default;

int Dialogue::Load(const char* fileName) {
  char part[256] = "";
  FileNamePart(part, fileName ? fileName : "");
  CopyText(name, part);

  char path[kMaxPathText + 1] = "";
  std::snprintf(path, sizeof path, "dialogue\\%s", part);
  const std::size_t length = std::strlen(path);
  // A three-letter extension is overwritten in place with txt; a name without one gets .txt
  // appended.
  if (length >= 4 && path[length - 4] == '.') {
    std::memcpy(path + length - 3, "txt", 3);
  } else {
    std::strncat(path, ".txt", sizeof path - length - 1);
  }

  TextFile* file = OpenTextFile(path);
  if (!file) return 0;
  char row[kRowBuffer];
  Conversation current;
  Topic currentTopic;
  if (ReadTextLine(row, sizeof row, file)) {  // the header
    while (ReadTextLine(row, sizeof row, file) && std::strlen(row) >= kShortestRow)
      ReadRow(row, current, currentTopic);
  }
  CloseTextFile(file);
  // ReadRow stores a topic or conversation only when a later row starts another, so the last of
  // each is still pending here. The topic has to go in before its conversation is moved away.
  current.topics.push_back(std::move(currentTopic));
  conversations.push_back(std::move(current));
  return 1;
}

// Adds one line to the current topic, first storing the finished topic or conversation when an id
// changes. Rows of one conversation or topic must therefore be adjacent; an id that returns later
// makes a second entry, and the Find methods return the first. Cells missing at the end of a row
// leave their fields at the defaults.
void Dialogue::ReadRow(char* row, Conversation& current, Topic& currentTopic) {
  DialogueLine l;
  TokenCursor cells(row, "\t\r\n");
  const char* cell = nullptr;
  int length = 0;
  for (int column = 1; column <= 10 && cells.Next(cell, length); ++column) {
    char word[256];
    CopyText(word, cell, length);
    switch (column) {
      case 2: {
        const DialogueId id = ParseDialogueId(word);
        if (id != current.id && current.id != kNoId) {
          current.topics.push_back(std::move(currentTopic));
          conversations.push_back(std::move(current));
          current = Conversation();
          // The topic is reset along with the conversation, before column 3 is read. Otherwise
          // topic A of one conversation followed by topic A of the next would look unchanged, and
          // their lines would be merged.
          currentTopic = Topic();
        }
        current.id = id;
        break;
      }
      case 3: {
        const DialogueId id = ParseDialogueId(word);
        if (id != currentTopic.id && currentTopic.id != kNoId) {
          current.topics.push_back(std::move(currentTopic));
          currentTopic = Topic();
        }
        currentTopic.id = id;
        break;
      }
      case 4:
        l.id = LetterIndex(cell[0]);
        break;
      case 5:
        CopyText(l.speaker, cell, length);
        break;
      case 6:
        CopyTextCell(l.text, cell, length);
        break;
      case 7:
        // Anything but a letter here means there is no restart line.
        l.restartLineId = std::isalpha(static_cast<unsigned char>(cell[0])) ? LetterIndex(cell[0]) : kNoId;
        break;
      case 8:
        CopyScriptCell(l.condition, cell, length);
        break;
      case 9:
        CopyScriptCell(l.startScript, cell, length);
        break;
      case 10:
        CopyScriptCell(l.endScript, cell, length);
        break;
      default:
        break;
    }
  }
  // Measuring waits until the text cell has been read. Only text wider than kWrapWidth is wrapped
  // to count its rows; without an interface the sizes are 0 and the count is 1.
  SIZE size = {0, 0};
  if (TheInterface) TheInterface->MeasureText(kFontCaption, l.text, &size);
  l.width = size.cx;
  l.height = size.cy;
  l.wrappedLineCount = size.cx > kWrapWidth ? static_cast<std::uint16_t>(CountWrappedLines(l.text)) : 1;
  currentTopic.lines.push_back(l);
}

Conversation* Dialogue::FindConversation(DialogueId id) {
  if (id == kNoId) return nullptr;
  for (Conversation& c : conversations)
    if (c.id == id) return &c;
  return nullptr;
}

Topic* Dialogue::FindTopic(Conversation* c, DialogueId id) {
  if (!c || id == kNoId) return nullptr;
  for (Topic& t : c->topics)
    if (t.id == id) return &t;
  return nullptr;
}

DialogueLine* Dialogue::FindLine(Topic* t, DialogueId id) {
  if (!t) return nullptr;
  for (DialogueLine& l : t->lines)
    if (l.id == id) return &l;
  return nullptr;
}
