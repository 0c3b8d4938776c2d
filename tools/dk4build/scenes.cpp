// Scene files and location files. Objects are made by the game's own factory and written by their
// own Save operations, so the game reads exactly what is written here.
//
// Scene source: {"file", "name", "camera": {...}, "walk": {...} or "grid": [...] (walk_area.h),
// "music": [[condition, file]], "events": [[condition, command]],
// "objects": [{"type": "2DOB", "name", "caption", "position": [x, y, z], "events", "captions":
// [[condition, caption]], "rules": [[condition, events]], "visible", "scale", "sortDepth", ...}]};
// a character with "walkIn": false is one the scene is only entered without the walk in (a
// mini-game steers it from its entry point).
#include <algorithm>
#include <set>
#include <cstring>

#include "dk4build/build_context.h"
#include "dk4build/name_check.h"
#include "dk4build/object_fields.h"
#include "dk4build/trigger_check.h"
#include "dk4build/walk_area.h"
#include "objects2d/hotspot.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "scene/record_io.h"
#include "scene/scene_object.h"
#include "scene/scene_object_list.h"

namespace {

void WriteRules(std::FILE* f, std::uint32_t tag, const Json& rules) {
  WriteU32(f, tag);
  WriteI16(f, static_cast<std::int16_t>(rules.size()));
  for (const auto& rule : rules) {
    WriteText(f, rule[0].get<std::string>().c_str(), 256);
    WriteText(f, rule[1].get<std::string>().c_str(), 256);
  }
}

// The dialogue a scene file plays: "dialogue\\" and its file name with the extension "txt".
std::string SceneDialogue(const std::string& sceneFile) {
  char name[256];
  FileNamePart(name, sceneFile.c_str());
  std::string path = std::string("dialogue\\") + name;
  if (path.size() >= 4 && path[path.size() - 4] == '.') return path.substr(0, path.size() - 3) + "txt";
  return path + ".txt";
}

// The files, scenes and sounds an object names; its linked object must be one of the scene's.
void NoteObjectNames(BuildContext& ctx, const SceneObject& o, const SceneObjectList& list, const std::string& file) {
  const std::string where = file + " (" + (o.name[0] ? o.name : "an object") + ")";
  switch (o.typeTag) {
    case kTagObject2D:
    case kTagAnimation2D:  // its first frame
    case kTagVideo:
    case kTagParticles:    // its texture
    case kTagDoor:         // and the models, whose companion files are all optional
    case kTagItem:
    case kTagInventoryItem:
    case kTagNpc:
    case kTagPlayer:
      NoteFile(ctx, o.name, where);
      break;
    case kTagHotspot: {
      const auto& spot = static_cast<const Hotspot&>(o);
      NoteFile(ctx, spot.hoverSound, where);
      NoteFile(ctx, spot.clickSound, where);
      if (spot.linkedObject[0] &&
          std::none_of(list.objects.begin(), list.objects.end(),
                       [&](const SceneObject* other) { return ContainsNoCase(other->name, spot.linkedObject); }))
        ctx.Error(where + " shows " + spot.linkedObject + ", which no object of the scene is named like");
      break;
    }
    default:
      break;
  }
  NoteFile(ctx, o.ambientSound, where);
  const std::string dialogue = SceneDialogue(file);
  NoteEvents(ctx, o.defaultEvents, where, dialogue);
  for (const auto& rule : o.eventRules) NoteEvents(ctx, rule->events, where, dialogue);
}

// An inventory layout file holds only the records the inventory reads: the scene name it skips,
// the camera for its ambient colour, the bar's light, its item models and its frames.
bool LayoutRecord(const std::string& type) { return type == "LITE" || type == "INVI" || type == "2DAN"; }

void BuildScene(BuildContext& ctx, const Json& scene) {
  std::string file = scene.value("file", std::string());
  const bool layout = scene.value("inventory", false);
  std::FILE* f = std::fopen(ctx.Output(file).c_str(), "wb");
  if (!f) {
    ctx.Error("cannot write " + file);
    return;
  }
  WriteU32(f, MakeTag("SCEN"));
  WriteText(f, scene.value("name", std::string()).c_str(), 256);
  const std::vector<std::uint8_t> camera = CameraBody(ctx, scene);
  WriteU32(f, MakeTag("CAMR"));
  std::fwrite(camera.data(), 1, camera.size(), f);
  if (layout && (scene.contains("music") || scene.contains("events") || scene.contains("walk")))
    ctx.Error(file + ": an inventory layout has no music, entry events or walk area");
  if (!layout) NoteSceneBuilt(ctx, scene.value("name", std::string()));
  if (scene.contains("music")) {
    WriteRules(f, MakeTag("MUSC"), scene["music"]);
    for (const auto& rule : scene["music"]) NoteFile(ctx, rule[1].get<std::string>(), file + " (music)");
  }
  if (scene.contains("events")) {
    WriteRules(f, MakeTag("EVNT"), scene["events"]);
    for (const auto& rule : scene["events"]) NoteEvents(ctx, rule[1].get<std::string>(), file + " (entry events)", SceneDialogue(file));
  }
  SceneObjectList list;
  std::set<const SceneObject*> standing;  // characters the scene is never walked into
  for (const auto& source : scene.value("objects", Json::array())) {
    std::string type = source.value("type", std::string());
    if (type.size() != 4) {
      ctx.Error(file + ": object type must have four characters: " + type);
      continue;
    }
    if (layout && !LayoutRecord(type)) {
      ctx.Error(file + ": an inventory layout holds no " + type + " object");
      continue;
    }
    char tag[5] = {type[0], type[1], type[2], type[3], 0};
    SceneObject* object = list.CreateObject(MakeTag(tag), 1);
    if (!object) {
      ctx.Error(file + ": the game has no object class " + type);
      continue;
    }
    SetObjectFields(ctx, *object, source);
    if (!source.value("walkIn", true)) standing.insert(object);
    object->Save(f);
  }
  for (const SceneObject* object : list.objects) NoteObjectNames(ctx, *object, list, file);
  SceneCamera entered;
  LoadEnteredCamera(camera, entered);
  CheckCharacterPlaces(ctx, entered, list, standing, file);
  CheckWalkTargets(ctx, entered, list, file);
  CheckCharacterSpacing(ctx, entered, list, standing, file);
  CheckTriggersAfterReset(ctx, list, file);
  WriteU32(f, MakeTag("DONE"));
  std::fclose(f);
}

}  // namespace

// Entries: scene source files (relative to the source folder); a source with "inventory": true
// is an inventory layout file.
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
      const std::string path = e[1].get<std::string>();
      WriteI16(f, static_cast<std::int16_t>(e[0].get<int>()));
      WriteText(f, path.c_str(), 256);
      NoteFile(ctx, path[0] == '*' ? path.substr(1) : path, file);  // a leading star is no part of the name
    }
    std::fclose(f);
  }
}
