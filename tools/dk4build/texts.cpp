// Text data: interface, error and pause-list texts, scripts and the caption-override table, written
// plain or as converted twins. Fonts are copied from the system.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <vector>

#include "dk4build/build_context.h"
#include "dk4build/font_family.h"
#include "dk4build/name_check.h"
#include "platform/text_file.h"

namespace {

void WritePlain(const std::filesystem::path& out, const std::vector<std::string>& lines) {
  std::ofstream f(out, std::ios::binary);
  for (const auto& line : lines) f << line << "\r\n";
}

void PutU16(std::ofstream& f, std::uint16_t v) {
  char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  f.write(b, 2);
}

// The converted form: a line count, then each line's length and its bytes XOR-ed with the key.
void WriteConverted(const std::filesystem::path& out, const std::vector<std::string>& lines) {
  std::ofstream f(out, std::ios::binary);
  PutU16(f, static_cast<std::uint16_t>(lines.size()));
  for (const auto& line : lines) {
    PutU16(f, static_cast<std::uint16_t>(line.size()));
    for (char c : line) f.put(static_cast<char>(static_cast<std::uint8_t>(c) ^ kConvertedTextKey));
  }
}

std::vector<std::string> ReadLines(BuildContext& ctx, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ctx.Error("cannot read " + path.string());
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The twin of a data path: the first two letters of its extension become "dk".
std::string TwinPath(std::string dataPath) {
  if (dataPath.size() >= 4 && dataPath[dataPath.size() - 4] == '.') {
    dataPath[dataPath.size() - 3] = 'd';
    dataPath[dataPath.size() - 2] = 'k';
  }
  return dataPath;
}

// Script files hold one event a line; the names in them are checked like those of scenes.
void NoteScriptNames(BuildContext& ctx, const std::string& dataPath, const std::vector<std::string>& lines) {
  if (dataPath.size() < 8 || strncasecmp(dataPath.c_str(), "scripts\\", 8) != 0) return;
  for (size_t i = 0; i < lines.size(); ++i)
    NoteScriptLine(ctx, lines[i], dataPath + " line " + std::to_string(i + 1));
}

void WriteTextFile(BuildContext& ctx, const std::string& dataPath, const std::vector<std::string>& lines,
                   bool converted) {
  NoteScriptNames(ctx, dataPath, lines);
  if (converted)
    WriteConverted(ctx.Output(TwinPath(dataPath)), lines);
  else
    WritePlain(ctx.Output(dataPath), lines);
}

}  // namespace

// Entries: {"file": data path, "lines": [...] | "source": file, "converted": bool}
// or {"folder": source folder, "to": data folder, "converted": bool} for every .txt in it.
void BuildTexts(BuildContext& ctx, const Json& section) {
  for (const auto& entry : section) {
    bool converted = entry.value("converted", false);
    if (entry.contains("folder")) {
      std::filesystem::path dir = ctx.Source(entry["folder"].get<std::string>());
      std::string to = entry.value("to", std::string());
      std::error_code ec;
      for (const auto& file : std::filesystem::directory_iterator(dir, ec)) {
        if (file.path().extension() != ".txt") continue;
        WriteTextFile(ctx, to + "\\" + file.path().filename().string(), ReadLines(ctx, file.path()), converted);
      }
      if (ec) ctx.Error("cannot list " + dir.string());
      continue;
    }
    std::string file = entry.value("file", std::string());
    if (file.empty()) {
      ctx.Error("text entry without a file");
      continue;
    }
    std::vector<std::string> lines;
    if (entry.contains("source"))
      lines = ReadLines(ctx, ctx.Source(entry["source"].get<std::string>()));
    else
      lines = entry.value("lines", std::vector<std::string>());
    WriteTextFile(ctx, file, lines, converted);
  }
}

// Entries: {"file": data path, "from": [candidate system font files], "family": name}: the first
// that exists, renamed to the family when one is given.
void BuildFonts(BuildContext& ctx, const Json& section) {
  for (const auto& entry : section) {
    std::string file = entry.value("file", std::string());
    bool copied = false;
    for (const auto& from : entry.value("from", std::vector<std::string>())) {
      std::error_code ec;
      if (!std::filesystem::exists(from)) continue;
      std::filesystem::copy_file(from, ctx.Output(file), std::filesystem::copy_options::overwrite_existing, ec);
      copied = !ec;
      if (copied) break;
    }
    if (!copied) ctx.Error("no font found for " + file);
    if (copied && entry.contains("family") && !SetFontFamily(ctx.Output(file), entry["family"].get<std::string>()))
      ctx.Error("cannot rename the font " + file);
  }
}
