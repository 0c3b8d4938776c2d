// What every builder step shares: where the sources are, where the data goes, and error reporting.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

// A name given by the data: any one of `names` must be built (a file's data path, or a part of a
// scene's name).
struct NameUse {
  enum Kind { kFile, kScene } kind;
  std::vector<std::string> names;
  std::string where;
};

struct BuildContext {
  std::filesystem::path sourceDir;
  std::filesystem::path outputDir;
  int errors = 0;
  std::set<std::string> built;          // data paths written in this run, lower case
  std::vector<std::string> sceneNames;  // names of the scenes written, lower case
  std::vector<NameUse> uses;            // checked by CheckNames once everything is built

  // The real output path of a data path ("scenes\\menus\\title.dk4"), with its folders created;
  // the data path counts as built from now on.
  std::filesystem::path Output(const std::string& dataPath);
  std::filesystem::path Source(const std::string& relative) const { return sourceDir / relative; }
  void Error(const std::string& what);
};

// Reads a JSON source file; on failure reports it and returns null.
Json ReadJsonFile(BuildContext& ctx, const std::filesystem::path& path);

// Builder steps, each over its section of the manifest.
void BuildTexts(BuildContext& ctx, const Json& section);
void BuildPictures(BuildContext& ctx, const Json& section);
void BuildSounds(BuildContext& ctx, const Json& section);
void BuildMovies(BuildContext& ctx, const Json& section);
void BuildScenes(BuildContext& ctx, const Json& section);
void BuildLocations(BuildContext& ctx, const Json& section);
void BuildFonts(BuildContext& ctx, const Json& section);
void BuildFolders(BuildContext& ctx, const Json& section);
void BuildDialogues(BuildContext& ctx, const Json& section, const Json& voices);
void BuildModels(BuildContext& ctx, const Json& section);
