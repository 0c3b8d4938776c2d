// What every builder step shares: where the sources are, where the data goes, and error reporting.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

struct BuildContext {
  std::filesystem::path sourceDir;
  std::filesystem::path outputDir;
  int errors = 0;

  // The real output path of a data path ("scenes\\menus\\title.dk4"), with its folders created.
  std::filesystem::path Output(const std::string& dataPath) const;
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
