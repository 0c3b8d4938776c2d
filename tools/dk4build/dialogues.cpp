// Dialogue files, written as the game's tab-separated tables, and their voices spoken by espeak-ng.
// Source: {"file": "dialogue\\beach.txt", "hosted": bool, "conversations": [{"id": "b", "topics":
// [{"id": "1", "lines": [{"speaker", "text", "restart", "condition", "start", "end"}]}]}]}.
// Conversation ids are letters or numbers, topic ids letters or "1", "2", "3" (the opening, the
// later opening and the closing topic); a topic's lines get the ids a, b, c ... in order.
// Voices: the manifest's "voices" section gives each speaker's espeak-ng voice, {"speaker":
// {"voice", "pitch", "speed"}}; every line is spoken into the voice file the game looks for.
// Without espeak-ng the lines are silent and the game shows them for their caption time.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "dk4build/build_context.h"
#include "dk4build/name_check.h"
#include "dk4build/run_program.h"
#include "platform/names.h"

namespace {

// The game skips a row shorter than this and every row after it.
constexpr size_t kShortestRow = 21;

// A column may not be empty (runs of tabs count as one): "0" stands for nothing.
std::string Cell(const Json& line, const char* key) {
  std::string value = line.value(key, std::string());
  return value.empty() ? "0" : value;
}

// A dialogue id as the voice file names it: a letter in lower case; a numbered conversation by
// its number and a special topic by its digit, both as written.
std::string VoiceId(const std::string& id) {
  if (id.size() == 1 && std::isalpha(static_cast<unsigned char>(id[0])))
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(id[0]))));
  return id;
}

bool ValidId(const std::string& id) {
  if (id.empty()) return false;
  if (id.size() == 1 && std::isalpha(static_cast<unsigned char>(id[0]))) return true;
  for (char c : id)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

struct Speech {
  std::string voiceFile, speaker, text;
};

void Speak(BuildContext& ctx, const Json& voices, const Speech& s) {
  const Json v = voices.value(s.speaker, Json::object());
  std::vector<std::string> args = {"espeak-ng", "-v", v.value("voice", std::string("en")),
                                   "-p", std::to_string(v.value("pitch", 50)),
                                   "-s", std::to_string(v.value("speed", 160)),
                                   "-w", ctx.Output(s.voiceFile).string(), "--", s.text};
  if (RunProgram(args) != 0) ctx.Error("espeak-ng could not speak " + s.voiceFile);
}

void BuildDialogue(BuildContext& ctx, const Json& source, const Json& voices) {
  const std::string file = source.value("file", std::string());
  char name[256];
  FileNamePart(name, file.c_str());
  std::string base = name;  // the voice files' folder and prefix: the name without its extension
  if (base.size() >= 4 && base[base.size() - 4] == '.') base.resize(base.size() - 4);
  const std::string sceneDialogue = source.value("hosted", false) ? std::string() : file;

  std::vector<std::string> rows = {"row\tconversation\ttopic\tline\tspeaker\ttext\trestart\tcondition\tstart\tend"};
  std::vector<Speech> speeches;
  for (const auto& conversation : source.value("conversations", Json::array())) {
    const std::string c = conversation.value("id", std::string());
    if (!ValidId(c)) ctx.Error(file + ": a conversation id must be a letter or a number: " + c);
    for (const auto& topic : conversation.value("topics", Json::array())) {
      const std::string t = topic.value("id", std::string());
      if (!(t.size() == 1 && (std::isalpha(static_cast<unsigned char>(t[0])) || (t[0] >= '1' && t[0] <= '3'))))
        ctx.Error(file + ": a topic id must be a letter or 1, 2, 3: " + t);
      char lineId = 'a';
      for (const auto& line : topic.value("lines", Json::array())) {
        const std::string where = file + " " + c + t + lineId;
        const std::string speaker = line.value("speaker", std::string());
        const std::string text = line.value("text", std::string());
        if (speaker.empty() || speaker.size() > 63) ctx.Error(where + ": a line needs a speaker of at most 63 characters");
        if (text.size() > 254) ctx.Error(where + ": the text is longer than 254 characters");
        for (const char* key : {"condition", "start", "end"})
          if (line.value(key, std::string()).size() > 127) ctx.Error(where + ": the " + key + " is longer than 127 characters");
        // Texts are quoted, so that one that starts with a quote keeps it.
        std::string row = std::to_string(rows.size()) + "\t" + c + "\t" + t + "\t" + lineId + "\t" + speaker + "\t\"" +
                          text + "\"\t" + Cell(line, "restart") + "\t" + Cell(line, "condition") + "\t" +
                          Cell(line, "start") + "\t" + Cell(line, "end");
        if (row.find_first_of("\r\n") != std::string::npos || row.size() < kShortestRow ||
            std::count(row.begin(), row.end(), '\t') != 9)
          ctx.Error(where + ": the row cannot be read back (a line break, a tab or too short)");
        rows.push_back(row);
        NoteEvents(ctx, line.value("start", std::string()), where + " start", sceneDialogue);
        NoteEvents(ctx, line.value("end", std::string()), where + " end", sceneDialogue);
        speeches.push_back({"vo\\" + base + "\\" + base + VoiceId(c) + VoiceId(t) + lineId + ".wav",
                            speaker, text});
        ++lineId;
      }
    }
  }
  std::ofstream out(ctx.Output(file), std::ios::binary);
  for (const auto& row : rows) out << row << "\r\n";
  if (!out) ctx.Error("cannot write " + file);

  static const bool haveEspeak = HaveProgram("espeak-ng");
  if (!haveEspeak) return;
  if (source.value("voices", true))
    for (const auto& s : speeches) Speak(ctx, voices, s);
}

}  // namespace

// Entries: dialogue source files (relative to the source folder).
void BuildDialogues(BuildContext& ctx, const Json& section, const Json& voices) {
  static bool told = false;
  if (!told && !section.empty() && !HaveProgram("espeak-ng")) {
    std::fprintf(stderr, "dk4build: espeak-ng is not installed: the dialogue lines stay silent\n");
    told = true;
  }
  for (const auto& entry : section) {
    Json source = ReadJsonFile(ctx, ctx.Source(entry.get<std::string>()));
    if (!source.is_null()) BuildDialogue(ctx, source, voices);
  }
}
