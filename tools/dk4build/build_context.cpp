/*
 * Maps data paths to real files, reads JSON sources and reports problems for the build steps.
 * Error prints and counts without stopping, so one run can report several problems before main
 * turns the count into a failing exit code.
 */
#include "dk4build/build_context.h"

#include <cctype>
#include <cstdio>
#include <fstream>

std::filesystem::path BuildContext::Output(const std::string& dataPath) {
  // Lower case, so that two spellings of one path make a single entry.
  std::string key = dataPath;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  built.insert(key);
  std::string p = dataPath;
  for (char& c : p)
    if (c == '\\') c = '/';
  std::filesystem::path out = outputDir / p;
  std::filesystem::create_directories(out.parent_path());
  return out;
}

void BuildContext::Error(const std::string& what) {
  std::fprintf(stderr, "dk4build: %s\n", what.c_str());
  ++errors;
}

Json ReadJsonFile(BuildContext& ctx, const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) {
    ctx.Error("cannot read " + path.string());
    return nullptr;
  }
  // No callback, no exceptions (bad text gives a discarded value instead), and comments in the
  // source are allowed.
  Json j = Json::parse(in, nullptr, false, true);
  if (j.is_discarded()) {
    ctx.Error("not valid JSON: " + path.string());
    return nullptr;
  }
  return j;
}

// Entries: data folders that must exist, empty at first, such as "saved" for the saved games.
void BuildFolders(BuildContext& ctx, const Json& section) {
  for (const auto& entry : section) {
    std::string folder = entry.get<std::string>();
    for (char& c : folder)
      if (c == '\\') c = '/';
    // With an error code, a failure is counted and the loop goes on to the next folder.
    std::error_code ec;
    std::filesystem::create_directories(ctx.outputDir / folder, ec);
    if (ec) ctx.Error("cannot make the folder " + entry.get<std::string>());
  }
}
