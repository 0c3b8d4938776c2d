// A scene's camera body ('CAMR') and its walk grid. The grid may be drawn as polygons on the
// screen over the scene's picture: a cell takes the kind of the polygon its centre projects into
// through the scene's own camera, so the floor of the picture and the walkable cells agree.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dk4build/build_context.h"
#include "scene/scene_camera.h"

class SceneObject;
class SceneObjectList;

// The 'CAMR' body after its tag, from the scene source's "camera" and "walk" (or "grid": 64 rows
// of 64 characters, '.' free, '#' blocked, 'r' restricted; row r is grid x = r, column c is z = c).
// "walk": {"free": [polygon, ...], "restricted": [...], "blocked": [...]}, a polygon being screen
// points [[x, y], ...]; blocked wins over restricted, restricted over free; a cell in no polygon
// is blocked. A cell is blocked when any part of it lies in a blocked polygon (its centre or a
// corner): a character stands on the whole cell, and its feet would reach into the water or the
// wall that only half the cell covers.
std::vector<std::uint8_t> CameraBody(BuildContext& ctx, const Json& scene);

// The camera as the game holds it once the scene has been entered: loaded from the body, set to the
// window, and its off-screen cells marked restricted.
void LoadEnteredCamera(const std::vector<std::uint8_t>& body, SceneCamera& camera);

// Every place where a player or a follower stands once a scene is entered (each entry point and
// the end of the walk in from it, or the loaded place of one without entry points) must be a free
// cell on the screen: a player or follower on any other cell locks the player's input. The
// `standing` characters are never walked in.
void CheckCharacterPlaces(BuildContext& ctx, const SceneCamera& camera, const SceneObjectList& list,
                          const std::set<const SceneObject*>& standing, const std::string& file);

// Every cell that an object's events walk or run the player to ("walk x y", "run x y") must be a
// free cell once the scene's restricted cells are converted: a player left standing on any other
// cell locks the player's input.
void CheckWalkTargets(BuildContext& ctx, const SceneCamera& camera, const SceneObjectList& list,
                      const std::string& file);

// Characters must stand apart where a scene puts them (each entry point and the end of its walk
// in) and where a script walks the player ("walk x y") beside the characters who stand still: a
// character within the 3 x 3 cells around another blocks its every path, and figures whose
// pictures overlap look as if one stood inside the other. Hidden characters (shown by a "demo"
// condition that never holds) stand nowhere.
void CheckCharacterSpacing(BuildContext& ctx, const SceneCamera& camera, const SceneObjectList& list,
                           const std::set<const SceneObject*>& standing, const std::string& file);
