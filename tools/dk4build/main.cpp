// dk4build SOURCE_DIR OUTPUT_DIR: writes the demo game's data from its readable sources.
// SOURCE_DIR holds game.json, whose sections name everything to build; its "parts" name further
// manifests (one a place of the game) whose sections are built after game.json's own.
#include <cstdio>
#include <vector>

#include "dk4build/build_context.h"
#include "dk4build/name_check.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dk4build SOURCE_DIR OUTPUT_DIR\n");
    return 2;
  }
  BuildContext ctx;
  ctx.sourceDir = argv[1];
  ctx.outputDir = argv[2];
  std::filesystem::create_directories(ctx.outputDir);

  Json manifest = ReadJsonFile(ctx, ctx.Source("game.json"));
  if (manifest.is_null()) return 1;
  try {
    std::vector<Json> parts = {manifest};
    for (const auto& part : manifest.value("parts", Json::array())) {
      Json more = ReadJsonFile(ctx, ctx.Source(part.get<std::string>()));
      if (!more.is_null()) parts.push_back(std::move(more));
    }
    auto section = [&](const char* name) {
      Json all = Json::array();
      for (const Json& part : parts)
        for (const auto& entry : part.value(name, Json::array())) all.push_back(entry);
      return all;
    };
    BuildFolders(ctx, section("folders"));
    BuildTexts(ctx, section("texts"));
    BuildFonts(ctx, section("fonts"));
    BuildPictures(ctx, section("pictures"));
    BuildSounds(ctx, section("sounds"));
    BuildMovies(ctx, section("movies"));
    BuildModels(ctx, section("models"));
    BuildDialogues(ctx, section("dialogues"), manifest.value("voices", Json::object()));
    BuildScenes(ctx, section("scenes"));
    BuildLocations(ctx, section("locations"));
    CheckNames(ctx);
  } catch (const Json::exception& e) {
    // A source value of the wrong kind (a text where a number belongs, a short array).
    ctx.Error(std::string("bad source value: ") + e.what());
  }
  if (ctx.errors) {
    std::fprintf(stderr, "dk4build: %d error(s)\n", ctx.errors);
    return 1;
  }
  return 0;
}
