/*
 * Creates scene objects from type tags and owns those placed in a list. CreateObject finds the
 * maker for a tag, first among the rows added at run time and then in the fixed table, and appends
 * the result if asked. The count is kept beside the list and must change with it, since the size
 * limit is tested against the count.
 */
#include "scene/scene_object_list.h"

#include <vector>

#include "app/log.h"
#include "characters/npc_character.h"
#include "characters/player_character.h"
#include "models/door_object.h"
#include "models/item_object.h"
#include "models/light_object.h"
#include "objects2d/animation2d.h"
#include "objects2d/hotspot.h"
#include "objects2d/object2d.h"
#include "objects2d/particle_system.h"
#include "objects2d/video_object.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

namespace {

struct FactoryRow {
  TypeTag tag;
  SceneObjectMaker create;
};

// One row per class that scene files may hold; a tag without a row reads as unknown.
constexpr FactoryRow kFactory[] = {
    {kTagObject2D, CreateObject2D},
    {kTagAnimation2D, CreateAnimation2D},
    {kTagVideo, CreateVideoObject},
    {kTagHotspot, CreateHotspot},
    {kTagParticles, CreateParticleSystem},
    {kTagLight, CreateLightObject},
    {kTagDoor, CreateDoorObject},
    {kTagItem, CreateItemObject},
    {kTagInventoryItem, CreateInventoryItem},
    {kTagNpc, CreateNpcCharacter},
    {kTagPlayer, CreatePlayerCharacter},
};

// A function-local static is built on first use, so rows can be registered even while other static
// objects are still being constructed.
std::vector<FactoryRow>& AddedRows() {
  static std::vector<FactoryRow> rows;
  return rows;
}

SceneObjectMaker FindMaker(TypeTag tag) {
  // An added row wins even when its maker is null, which makes CreateObject return null for a
  // built-in tag.
  for (const FactoryRow& row : AddedRows())
    if (row.tag == tag) return row.create;
  for (const FactoryRow& row : kFactory)
    if (row.create && row.tag == tag) return row.create;
  return nullptr;
}

// A new light takes the first device light index free in the scene being read, else the current one.
std::uint16_t NewLightIndex() {
  if (TheSceneBeingLoaded) return TheSceneBeingLoaded->FirstFreeLightIndex();
  if (TheCurrentScene) return TheCurrentScene->FirstFreeLightIndex();
  return 0;
}

}  // namespace

void RegisterSceneObjectClass(TypeTag tag, SceneObjectMaker make) {
  for (FactoryRow& row : AddedRows()) {
    // Registering a tag again replaces its maker, so each tag has at most one added row.
    if (row.tag == tag) {
      row.create = make;
      return;
    }
  }
  AddedRows().push_back({tag, make});
}

SceneObjectList::~SceneObjectList() { DeleteAll(); }

SceneObject* SceneObjectList::CreateObject(std::uint32_t typeTag, int addToList) {
  // With 1000 objects listed, the next is refused. Unlisted objects are not limited, and the
  // caller must delete them.
  if (addToList && count >= MaxObjectsPerScene) {
    Log("CRITICAL ERROR - Max objects per scene exceeded");
    return nullptr;
  }
  SceneObjectMaker make = FindMaker(typeTag);
  if (!make) return nullptr;
  // The index is chosen before the light exists, so the search cannot meet the new light itself.
  const std::uint16_t lightIndex = typeTag == kTagLight ? NewLightIndex() : 0;
  SceneObject* object = make();
  if (object && typeTag == kTagLight) object->lightIndex = lightIndex;
  if (object && addToList) {
    objects.push_back(object);
    ++count;
  }
  return object;
}

void SceneObjectList::DeleteAll() {
  while (!objects.empty()) {
    SceneObject* object = objects.front();
    // The object is unlinked before it is deleted, so its destructor never sees itself in the
    // list.
    objects.pop_front();
    --count;
    delete object;
  }
  count = 0;
}
