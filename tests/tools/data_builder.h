// Runs the real data builder on sources that the test writes into src/ of its own data folder,
// and builds into that folder, the working directory, where the game's readers find the data.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/data_files.h"

struct BuildResult {
  int status = -1;
  std::string said;  // what the builder wrote to standard error
};

class DataBuilderRun {
 public:
  using Json = nlohmann::json;

  // Writes a source file below src/: text as it is, JSON formatted.
  void WriteSource(const std::string& name, const std::string& text) { WriteFileBytes("src/" + name, text); }
  void WriteJson(const std::string& name, const Json& j) { WriteSource(name, j.dump(2)); }

  // Builds src/ (with `manifest` as its game.json) into the working directory.
  BuildResult Build(const Json& manifest) {
    WriteJson("game.json", manifest);
    const std::string log = (dir_.path() / "src" / "said.txt").string();
    const std::string command = std::string(DK4_BINARY_DIR) + "/tools/dk4build " + (dir_.path() / "src").string() +
                                " " + out().string() + " 2>" + log;
    BuildResult r;
    r.status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    r.said = text.str();
    return r;
  }

  std::filesystem::path out() const { return dir_.path(); }

 private:
  ScopedDataDir dir_;
};
