// The objects of one scene, in scene-file order, and the factory that makes them from type tags.
#pragma once

#include <cstdint>
#include <list>

#include "scene/type_tag.h"

class SceneObject;

constexpr std::uint32_t MaxObjectsPerScene = 1000;

// Classes that live outside the game (data tools, tests) may add factory rows; they are looked at
// before the game's own.
using SceneObjectMaker = SceneObject* (*)();
void RegisterSceneObjectClass(TypeTag tag, SceneObjectMaker make);

class SceneObjectList {
 public:
  SceneObjectList() = default;
  SceneObjectList(const SceneObjectList&) = delete;
  SceneObjectList& operator=(const SceneObjectList&) = delete;
  virtual ~SceneObjectList();

  // A new object of the class the tag names, or null for an unknown tag or a full list.
  SceneObject* CreateObject(std::uint32_t typeTag, int addToList);
  void DeleteAll();

  std::list<SceneObject*> objects;
  std::uint32_t count = 0;
};
