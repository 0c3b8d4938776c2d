#include "dk4build/walk_area.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "characters/walking_character.h"
#include "scene/record_io.h"
#include "scene/scene_object_list.h"
#include "scene/type_tag.h"

namespace {

constexpr float kPlayerWalkIn = 100, kFollowerWalkIn = 50;  // how far characters walk in on entry

// Where a player or follower entering by `e` stands once it has walked in along its heading.
void WalkInEnd(const WalkingCharacter& c, const EntryPoint& e, float (&end)[3]) {
  const float walkIn = c.followsPlayer ? kFollowerWalkIn : kPlayerWalkIn;
  end[0] = e.position[0] + walkIn * std::sin(e.rotation[1]);
  end[1] = 0;
  end[2] = e.position[2] + walkIn * std::cos(e.rotation[1]);
}

struct Point {
  float x, y;
};
using Polygon = std::vector<Point>;

// A missing key gives an empty list, so each kind of polygon is optional.
std::vector<Polygon> Polygons(const Json& walk, const char* key) {
  std::vector<Polygon> out;
  for (const auto& source : walk.value(key, Json::array())) {
    Polygon p;
    for (const auto& point : source) p.push_back({point[0].get<float>(), point[1].get<float>()});
    out.push_back(std::move(p));
  }
  return out;
}

// Even-odd rule.
bool Inside(const Polygon& p, Point q) {
  bool in = false;
  // Each edge spanning the point's row and lying to its right flips the answer. The first test
  // also rules out level edges, so the division never meets a zero height. In a square from (0,0)
  // to (10,10), the point (5,5) has just the edge at x = 10 to its right: one flip, inside.
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].y > q.y) != (p[j].y > q.y) &&
        q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  }
  return in;
}
// Outlines with fewer than three points enclose nothing and are passed over.
bool InsideAny(const std::vector<Polygon>& ps, Point q) {
  for (const Polygon& p : ps)
    if (p.size() >= 3 && Inside(p, q)) return true;
  return false;
}

// Where a ground point shows in the window: pixels from the left and rows from the top.
Point OnScreen(const SceneCamera& camera, float wx, float wz) {
  // Ground points have height 0. Window rows count from the bottom, so they are flipped within the
  // 600 rows: 0 becomes 599.
  float world[3] = {wx, 0, wz}, window[3];
  GrannyWorldSpaceToWindowSpace(&camera.camera, 800, 600, world, window);
  return {window[0], 599.0f - window[1]};
}

std::vector<std::uint8_t> MemoryFile(const std::function<void(std::FILE*)>& write) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&data, &size);
  write(f);
  // Closing flushes the stream and settles data and size, so they may be read only after it. The
  // buffer comes from malloc and is ours to free.
  std::fclose(f);
  std::vector<std::uint8_t> bytes(data, data + size);
  std::free(data);
  return bytes;
}

// The order and widths of these fields must match what SceneCamera::Load reads, since
// LoadEnteredCamera feeds it these very bytes.
void WriteBody(std::FILE* f, const Json& cam, const WalkGrid& grid) {
  auto vec = [&](const char* key, std::array<float, 3> d) {
    // A key that is present must hold three numbers; an absent one keeps the default.
    if (cam.contains(key))
      for (int i = 0; i < 3; ++i) d[size_t(i)] = cam[key][size_t(i)].get<float>();
    return d;
  };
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
  WriteI16(f, kWalkGridSize);
  std::fwrite(grid.cells, 1, sizeof grid.cells, f);
}

// The outer index is x, so each string runs along z: a '#' third in the first string blocks cell
// (0, 2). Surplus rows and characters are ignored, and cells not covered keep their value.
void GridFromRows(const Json& rows, WalkGrid& grid) {
  for (size_t x = 0; x < rows.size() && x < kWalkGridSize; ++x) {
    const std::string row = rows[x].get<std::string>();
    for (size_t z = 0; z < row.size() && z < kWalkGridSize; ++z)
      grid.At(int(x), int(z)) = row[z] == '#' ? kCellBlocked : row[z] == 'r' ? kCellRestricted : kCellFree;
  }
}

// Whether the cell's centre or one of its corners shows inside one of the polygons.
bool CellTouches(const SceneCamera& camera, float wx, float wz, const std::vector<Polygon>& polygons) {
  const float h = camera.gridSpacing / 2.0f;
  const float offsets[5][2] = {{0, 0}, {-h, -h}, {-h, h}, {h, -h}, {h, h}};
  for (const auto& d : offsets)
    if (InsideAny(polygons, OnScreen(camera, wx + d[0], wz + d[1]))) return true;
  return false;
}

void GridFromPolygons(const Json& walk, const SceneCamera& camera, WalkGrid& grid) {
  const auto free = Polygons(walk, "free"), restricted = Polygons(walk, "restricted"),
             blocked = Polygons(walk, "blocked");
  for (int x = 0; x < kWalkGridSize; ++x)
    for (int z = 0; z < kWalkGridSize; ++z) {
      float wx, wz;
      camera.CellToWorld(short(x), short(z), &wx, &wz);
      const Point p = OnScreen(camera, wx, wz);
      grid.At(x, z) = CellTouches(camera, wx, wz, blocked) ? kCellBlocked
                      : InsideAny(restricted, p)           ? kCellRestricted
                      : InsideAny(free, p)                 ? kCellFree
                                                           : kCellBlocked;
    }
}

}  // namespace

void LoadEnteredCamera(const std::vector<std::uint8_t>& body, SceneCamera& camera) {
  std::FILE* f = fmemopen(const_cast<std::uint8_t*>(body.data()), body.size(), "rb");
  camera.Load(f);
  std::fclose(f);
  camera.SetActive(1);  // without a current scene or game state: marks the off-screen cells
}

// With a walk area the body is written twice: first with an empty grid, just to load a camera that
// can project the cells, then with the grid filled in. If a grid is given as well, the error is
// reported and the polygons are used.
std::vector<std::uint8_t> CameraBody(BuildContext& ctx, const Json& scene) {
  const Json cam = scene.value("camera", Json::object());
  WalkGrid grid{};
  if (scene.contains("walk")) {
    SceneCamera camera;
    LoadEnteredCamera(MemoryFile([&](std::FILE* f) { WriteBody(f, cam, grid); }), camera);
    GridFromPolygons(scene["walk"], camera, grid);
    if (scene.contains("grid")) ctx.Error(scene.value("file", std::string()) + ": give a walk area or a grid, not both");
  } else {
    GridFromRows(scene.value("grid", Json::array()), grid);
  }
  return MemoryFile([&](std::FILE* f) { WriteBody(f, cam, grid); });
}

void CheckCharacterPlaces(BuildContext& ctx, const SceneCamera& camera, const SceneObjectList& list,
                          const std::set<const SceneObject*>& standing, const std::string& file) {
  for (SceneObject* object : list.objects) {
    const WalkingCharacter* c = AsWalkingCharacter(object);
    if (!c || !(c->isDefaultPlayer || c->followsPlayer)) continue;
    auto check = [&](const float* position, const std::string& what) {
      std::uint16_t x, z;
      camera.WorldToCell(position[0], position[2], &x, &z);
      if (!camera.IsCellFree(short(x), short(z)))
        ctx.Error(file + " (" + c->name + "): " + what + " (" + std::to_string(int(position[0])) + ", " +
                  std::to_string(int(position[2])) + ") is on no free cell of the walk area");
    };
    // With entry points the loaded place is never used: an entry index that none has takes the first.
    if (c->entryPoints.empty()) check(c->position, "its place");
    for (const EntryPoint& e : c->entryPoints) {
      const std::string entry = "entry point " + std::to_string(e.id);
      check(e.position, entry);
      if (standing.count(object)) continue;
      float end[3];
      WalkInEnd(*c, e, end);
      check(end, "the walk in from " + entry);
    }
  }
}

namespace {

// The cells of the "walk x y" and "run x y" events of one event string.
std::vector<std::pair<int, int>> WalkCells(const std::string& events) {
  // For "walk 12 7,run door" the result is just (12, 7): the second event has no z and is skipped.
  std::vector<std::pair<int, int>> cells;
  std::stringstream list(events);
  std::string event;
  while (std::getline(list, event, ',')) {
    std::stringstream words(event);
    std::string verb, x, z;
    words >> verb >> x >> z;
    if (verb != "walk" && verb != "run") continue;
    char* endX = nullptr;
    char* endZ = nullptr;
    // The end pointers show whether the whole word was a number; "12a" leaves "a" behind and the
    // event is skipped.
    const long cx = std::strtol(x.c_str(), &endX, 10), cz = std::strtol(z.c_str(), &endZ, 10);
    if (x.empty() || z.empty() || *endX || *endZ) continue;  // a walk to an object
    cells.emplace_back(int(cx), int(cz));
  }
  return cells;
}

// Every event string an object runs on a click: its default events and those of its rules.
std::vector<std::string> EventStrings(const SceneObject& object) {
  std::vector<std::string> events{object.defaultEvents};
  for (const auto& rule : object.eventRules) events.emplace_back(rule->events);
  return events;
}

}  // namespace

void CheckWalkTargets(BuildContext& ctx, const SceneCamera& camera, const SceneObjectList& list,
                      const std::string& file) {
  // A restricted cell on the screen may be freed by "convert" before the walk runs.
  SceneCamera converted = camera;
  converted.Convert(0);
  for (SceneObject* object : list.objects) {
    for (const std::string& e : EventStrings(*object))
      for (const auto& [x, z] : WalkCells(e))
        if (!converted.IsCellFree(short(x), short(z)))
          ctx.Error(file + " (" + object->name + "): \"walk " + std::to_string(x) + " " + std::to_string(z) +
                    "\" leads to no free cell of the walk area");
  }
}

namespace {

// The builder's figure (models.cpp): half its width across the shoulders, and its height.
constexpr float kFigureHalfWidth = 27, kFigureHeight = 195;

struct Box {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};

// The window rectangle that a figure standing at a ground point covers, turned any way.
Box FigureBox(const SceneCamera& camera, const WalkingCharacter& c, const float* at) {
  const float w = kFigureHalfWidth * c.scale[0], h = kFigureHeight * c.scale[1];
  Box b;
  for (float dx : {-w, w})
    for (float dz : {-w, w})
      for (float y : {0.0f, h}) {
        float world[3] = {at[0] + dx, y, at[2] + dz}, window[3];
        GrannyWorldSpaceToWindowSpace(&camera.camera, 800, 600, world, window);
        b.left = std::min(b.left, window[0]);
        b.right = std::max(b.right, window[0]);
        b.top = std::min(b.top, 599.0f - window[1]);
        b.bottom = std::max(b.bottom, 599.0f - window[1]);
      }
  return b;
}

// One character's place: where it stands, and what the builder's messages call that place.
struct Place {
  const WalkingCharacter* who;
  float at[3];
  std::string what;
};

bool Walks(const WalkingCharacter& c) { return c.isDefaultPlayer || c.followsPlayer; }

// Where each shown character stands on entering by entry `id`: its entry point of that id, or its
// first, or without entry points its loaded place; with `walkedIn`, the players and followers
// that walk in stand at the end of their walk.
std::vector<Place> Places(const SceneObjectList& list, const std::set<const SceneObject*>& standing, int id,
                          bool walkedIn) {
  std::vector<Place> places;
  for (SceneObject* object : list.objects) {
    const WalkingCharacter* c = AsWalkingCharacter(object);
    if (!c || std::string(c->visibilityCondition) == "demo") continue;
    Place p{c, {c->position[0], 0, c->position[2]}, "its place"};
    const EntryPoint* e = nullptr;
    for (const EntryPoint& candidate : c->entryPoints)
      if (candidate.id == id && !e) e = &candidate;
    if (!e && !c->entryPoints.empty()) e = &c->entryPoints.front();
    if (e) {
      p.at[0] = e->position[0], p.at[2] = e->position[2];
      p.what = "entry point " + std::to_string(e->id);
      if (walkedIn && Walks(*c) && !standing.count(object)) {
        WalkInEnd(*c, *e, p.at);
        p.what = "the walk in from " + p.what;
      }
    }
    places.push_back(p);
  }
  return places;
}

// What stands wrong between two places, or nothing.
std::string Apart(const SceneCamera& camera, const Place& a, const Place& b, const std::string& file) {
  std::uint16_t ax, az, bx, bz;
  camera.WorldToCell(a.at[0], a.at[2], &ax, &az);
  camera.WorldToCell(b.at[0], b.at[2], &bx, &bz);
  const std::string who = file + " (" + a.who->name + ", " + a.what + "; " + b.who->name + ", " + b.what + ")";
  if (std::abs(int(ax) - int(bx)) < 2 && std::abs(int(az) - int(bz)) < 2)
    return who + ": the two stand within a cell of each other, where each blocks the other's paths";
  const Box p = FigureBox(camera, *a.who, a.at), q = FigureBox(camera, *b.who, b.at);
  if (p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom)
    return who + ": the two figures overlap on the screen, as if one stood inside the other";
  return {};
}

}  // namespace

void CheckCharacterSpacing(BuildContext& ctx, const SceneCamera& camera, const SceneObjectList& list,
                           const std::set<const SceneObject*>& standing, const std::string& file) {
  std::set<int> ids;
  for (SceneObject* object : list.objects)
    if (const WalkingCharacter* c = AsWalkingCharacter(object); c && Walks(*c))
      for (const EntryPoint& e : c->entryPoints) ids.insert(e.id);
  if (ids.empty()) ids.insert(-1);
  std::set<std::string> faults;  // entries that place a character alike say so once
  auto check = [&](const Place& a, const Place& b) {
    if (std::string fault = Apart(camera, a, b, file); !fault.empty()) faults.insert(fault);
  };
  for (int id : ids)
    for (bool walkedIn : {false, true}) {
      const std::vector<Place> places = Places(list, standing, id, walkedIn);
      for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = i + 1; j < places.size(); ++j)
          if (Walks(*places[i].who) || Walks(*places[j].who)) check(places[i], places[j]);
    }
  // The player at the end of a scripted walk, beside the characters who stand still.
  const WalkingCharacter* player = nullptr;
  for (SceneObject* object : list.objects)
    if (const WalkingCharacter* c = AsWalkingCharacter(object); c && c->isDefaultPlayer && !player) player = c;
  for (SceneObject* object : list.objects) {
    if (!player) break;
    for (const std::string& e : EventStrings(*object))
      for (const auto& [x, z] : WalkCells(e)) {
        Place walked{player, {0, 0, 0}, "walked to by " + std::string(object->name)};
        camera.CellToWorld(short(x), short(z), &walked.at[0], &walked.at[2]);
        for (int id : ids)
          for (const Place& other : Places(list, standing, id, false))
            if (!Walks(*other.who)) check(walked, other);
      }
  }
  for (const std::string& fault : faults) ctx.Error(fault);
}
