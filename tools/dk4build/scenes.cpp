// Scene files and location files. Objects are made by the game's own factory and written by their
// own Save operations, so the game reads exactly what is written here.
//
// Scene source: {"file", "name", "camera": {...}, "grid": [64 rows of 64 characters: '.' free,
// '#' blocked, 'r' restricted], "music": [[condition, file]], "events": [[condition, command]],
// "objects": [{"type": "2DOB", "name", "caption", "position": [x, y, z], "events", "captions":
// [[condition, caption]], "rules": [[condition, events]], "visible", "scale", "sortDepth", ...}]}.
#include <cstring>

#include "dk4build/build_context.h"
#include "dk4build/object_fields.h"
#include "platform/copy_text.h"
#include "scene/record_io.h"
#include "scene/scene_object.h"
#include "scene/scene_object_list.h"

namespace {

void WriteCamera(std::FILE* f, const Json& cam, const Json& grid) {
  auto vec = [&](const char* key, std::array<float, 3> d) {
    if (cam.contains(key))
      for (int i = 0; i < 3; ++i) d[i] = cam[key][i].get<float>();
    return d;
  };
  WriteU32(f, MakeTag("CAMR"));
  WriteU16(f, 20);
  for (float v : vec("ambient", {0.5f, 0.5f, 0.5f})) WriteF32(f, v);
  for (float v : vec("position", {0, 0, 500})) WriteF32(f, v);
  for (float v : vec("orientation", {0, 0, 0})) WriteF32(f, v);  // elevation, azimuth, roll
  for (float v : vec("offset", {0, 0, 0})) WriteF32(f, v);
  WriteF32(f, cam.value("fov", 0.6108652f));
  WriteF32(f, cam.value("near", 10.0f));
  WriteF32(f, cam.value("far", 10000.0f));
  WriteU16(f, 800);
  WriteU16(f, 0);
  WriteI16(f, static_cast<std::int16_t>(cam.value("spacing", 50)));
  WriteI16(f, 64);
  // Row r of the source is grid x = r; column c is z = c.
  std::uint8_t cells[64 * 64] = {};
  for (size_t x = 0; x < grid.size() && x < 64; ++x) {
    std::string row = grid[x].get<std::string>();
    for (size_t z = 0; z < row.size() && z < 64; ++z) cells[64 * x + z] = row[z] == '#' ? 1 : row[z] == 'r' ? 2 : 0;
  }
  std::fwrite(cells, 1, sizeof cells, f);
}

void WriteRules(std::FILE* f, std::uint32_t tag, const Json& rules) {
  WriteU32(f, tag);
  WriteI16(f, static_cast<std::int16_t>(rules.size()));
  for (const auto& rule : rules) {
    WriteText(f, rule[0].get<std::string>().c_str(), 256);
    WriteText(f, rule[1].get<std::string>().c_str(), 256);
  }
}

void BuildScene(BuildContext& ctx, const Json& scene) {
  std::string file = scene.value("file", std::string());
  std::FILE* f = std::fopen(ctx.Output(file).c_str(), "wb");
  if (!f) {
    ctx.Error("cannot write " + file);
    return;
  }
  WriteU32(f, MakeTag("SCEN"));
  WriteText(f, scene.value("name", std::string()).c_str(), 256);
  WriteCamera(f, scene.value("camera", Json::object()), scene.value("grid", Json::array()));
  if (scene.contains("music")) WriteRules(f, MakeTag("MUSC"), scene["music"]);
  if (scene.contains("events")) WriteRules(f, MakeTag("EVNT"), scene["events"]);
  SceneObjectList list;
  for (const auto& source : scene.value("objects", Json::array())) {
    std::string type = source.value("type", std::string());
    if (type.size() != 4) {
      ctx.Error(file + ": object type must have four characters: " + type);
      continue;
    }
    char tag[5] = {type[0], type[1], type[2], type[3], 0};
    SceneObject* object = list.CreateObject(MakeTag(tag), 1);
    if (!object) {
      ctx.Error(file + ": the game has no object class " + type);
      continue;
    }
    SetObjectFields(*object, source);
    object->Save(f);
  }
  WriteU32(f, MakeTag("DONE"));
  std::fclose(f);
}

}  // namespace

// Entries: scene source files (relative to the source folder).
void BuildScenes(BuildContext& ctx, const Json& section) {
  for (const auto& entry : section) {
    Json scene = ReadJsonFile(ctx, ctx.Source(entry.get<std::string>()));
    if (!scene.is_null()) BuildScene(ctx, scene);
  }
}

// Entries: {"file": "scenes\\menus.loc", "entries": [[default flag, scene path], ...]}.
void BuildLocations(BuildContext& ctx, const Json& section) {
  for (const auto& entry : section) {
    std::string file = entry.value("file", std::string());
    std::FILE* f = std::fopen(ctx.Output(file).c_str(), "wb");
    if (!f) {
      ctx.Error("cannot write " + file);
      continue;
    }
    const Json& entries = entry["entries"];
    WriteU16(f, static_cast<std::uint16_t>(entries.size()));
    for (const auto& e : entries) {
      WriteI16(f, static_cast<std::int16_t>(e[0].get<int>()));
      WriteText(f, e[1].get<std::string>().c_str(), 256);
    }
    std::fclose(f);
  }
}
