#include "support/beach_scene.h"

#include <cstdlib>
#include <string>

#include "app/device.h"
#include "app/main_loop.h"
#include "app/render.h"
#include "app/startup.h"
#include "app/window.h"
#include "characters/npc_character.h"
#include "characters/player_character.h"
#include "dialogue/dialogue.h"
#include "dk4build/build_context.h"
#include "dk4build/canvas.h"
#include "host/granny/granny_instance.h"
#include "host/win32/process_heap.h"
#include "models/model_resource.h"
#include "models/door_object.h"
#include "models/item_object.h"
#include "models/light_object.h"
#include "objects2d/animation2d.h"
#include "objects2d/hotspot.h"
#include "objects2d/particle_system.h"
#include "platform/copy_text.h"
#include "platform/random.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "scene/scene_object_list.h"
#include "script/event_queue.h"
#include "support/app_window.h"
#include "support/data_files.h"
#include "support/dialogue_files.h"
#include "support/humanoid.h"
#include "support/interface_files.h"
#include "support/scene_files.h"
#include "support/user_folders.h"
#include "support/wave_files.h"

namespace {

// Dekkel walks this row between these two cells; Orlisa starts behind him.
constexpr int kRow = 30, kWest = 22, kEast = 42;

// The world point of a cell centre, as the camera's grid has it (spacing 50).
void CellCentre(int x, int z, float* out) {
  out[0] = float((x - 32) * 50 + 25);
  out[1] = 0;
  out[2] = float((32 - z) * 50 - 25);
}

void WritePicture(const TempDataDir& data, const std::string& path, const Canvas& canvas) {
  canvas.Write(data.Prepare(path));
}

void WritePictures(const TempDataDir& data) {
  Canvas beach(800, 600);
  beach.VerticalGradient(ParseColour("#7ec8f2"), ParseColour("#e8f4fa"));
  beach.Rect(0, 330, 800, 120, ParseColour("#2a6f97"));
  beach.Rect(0, 450, 800, 150, ParseColour("#e9d8a6"));
  beach.Circle(640, 90, 40, ParseColour("#fff3b0"));
  beach.Rect(90, 250, 120, 170, ParseColour("#8d6e4f"));
  beach.Rect(676, 120, 24, 220, ParseColour("#f0f0f0"));
  for (int i = 0; i < 40; ++i) beach.Circle(float(37 * i % 800), float(470 + 13 * i % 120), 6, ParseColour("#c9b27c"));
  WritePicture(data, "pictures\\chapter1\\beach.tga", beach);

  Canvas clouds(800, 160);
  clouds.Fill(Colour{255, 255, 255, 0});
  for (int i = 0; i < 9; ++i) clouds.Circle(float(90 * i + 30), float(60 + 20 * (i % 3)), 38, Colour{255, 255, 255, 200});
  WritePicture(data, "pictures\\chapter1\\clouds.tga", clouds);

  for (int f = 0; f < 4; ++f) {
    char name[64];
    Canvas lamp(32, 32);
    lamp.Fill(Colour{0, 0, 0, 0});
    lamp.Circle(16, 16, 12, Colour{255, 230, 120, static_cast<std::uint8_t>(60 + 60 * f)});
    std::snprintf(name, sizeof name, "pictures\\chapter1\\lamp%02d.tga", f + 1);
    WritePicture(data, name, lamp);

    Canvas crab(64, 40);
    crab.Fill(Colour{0, 0, 0, 0});
    crab.Circle(float(28 + 2 * f), 24, 14, ParseColour("#d1495b"));
    std::snprintf(name, sizeof name, "pictures\\chapter1\\crab%02d.tga", f + 1);
    WritePicture(data, name, crab);
  }
  for (int f = 0; f < 6; ++f) {
    Canvas surf(800, 64);
    surf.Fill(Colour{0, 0, 0, 0});
    for (int i = 0; i < 12; ++i) surf.Ring(float(70 * i + 12 * f), 40, 30, 4, Colour{255, 255, 255, 180});
    char name[64];
    std::snprintf(name, sizeof name, "pictures\\chapter1\\surf%02d.tga", f + 1);
    WritePicture(data, name, surf);
  }
  const struct {
    const char* path;
    int size;
    const char* colour;
  } small[] = {{"pictures\\chapter1\\sparkle.tga", 16, "#fffbe0e0"},
               {"pictures\\chapter1\\smoke.tga", 32, "#d0d0d0a0"},
               {"pictures\\chapter1\\glint.tga", 32, "#ffffffc0"},
               {"elements\\interface\\cursors\\cursor01.tga", 32, "#f5c26bff"},
               {"elements\\interface\\cursors\\cursor02.tga", 32, "#fff0b8ff"}};
  for (const auto& s : small) {
    Canvas c(s.size, s.size);
    c.Fill(Colour{0, 0, 0, 0});
    c.Circle(float(s.size) / 2, float(s.size) / 2, float(s.size) / 2 - 1, ParseColour(s.colour));
    WritePicture(data, s.path, c);
  }
}

void WriteModel(const TempDataDir& data, const std::string& path, const gltf::Asset& asset) {
  gltf::WriteFile(data.Prepare(path), gltf::WriteGlb(asset));
}

void WriteModels(const TempDataDir& data) {
  const struct {
    const char* stem;
    std::uint8_t r, g, b;
  } figures[] = {{"dk", 200, 160, 40}, {"orlisa", 60, 150, 80}, {"gorvin", 170, 80, 130}};
  std::vector<std::vector<std::uint8_t>> animations;
  for (const char* name : humanoid::kAnimations) animations.push_back(gltf::WriteGlb(humanoid::Animation(name)));
  const std::vector<std::uint8_t> shadow = gltf::WriteGlb(humanoid::Shadow());
  for (const auto& f : figures) {
    const std::string stem = std::string("models\\") + f.stem;
    WriteModel(data, stem + "_model.gr2", humanoid::Figure(f.r, f.g, f.b));
    gltf::WriteFile(data.Prepare(stem + "_shadow.gr2"), shadow);
    for (int i = 0; i < 12; ++i)
      gltf::WriteFile(data.Prepare(stem + "_" + humanoid::kAnimations[i] + ".gr2"), animations[size_t(i)]);
  }
  WriteModel(data, "items\\Chapter1\\gorpantsb_model.gr2", humanoid::Trousers());
  WriteModel(data, "models\\hutdoor_model.gr2", gltf::RigidProp());
  WriteModel(data, "models\\hutdoor_open.gr2", gltf::PropAnimation("open"));
  WriteModel(data, "models\\hutdoor_close.gr2", gltf::PropAnimation("close"));
  WriteModel(data, "models\\brush_model.gr2", gltf::RigidProp());
}

void WriteMovie(const TempDataDir& data) {
  BuildContext built;
  built.outputDir = data.path();
  BuildMovies(built, Json::array({{{"file", "movies\\intro.bik"}, {"width", 640}, {"height", 480}, {"seconds", 8},
                                   {"fps", 25}, {"background", {"#203050", "#a0c0e0"}}, {"ball", "#ffd040"}}}));
}

void WriteSoundsAndTexts(const TempDataDir& data) {
  WriteFileBytes("sounds/music_beach.wav", WaveBytes(2, 16, 22050, 22050 * 6, 800));
  WriteFileBytes("sounds/waves.wav", WaveBytes(1, 16, 22050, 22050 * 2, 600));
  // Gorvin's line: its voice lasts longer than any measurement, so its caption stays up.
  WriteFileBytes("vo/beach/beachaaa.wav", WaveBytes(1, 16, 22050, 22050 * 60, 1000));
  WriteDialogueFile("beach", {{"a", "a", "a", "gorvin",
                               "The lamp has not burned since the storm. Soot, lad, soot on the lens, black as the "
                               "bottom of a kettle; brush it and polish it and the ships will see Kelm again."}});
  WriteFontWithFamily(data.Prepare("fonts\\CyrillicHover.ttf"), "CyrillicHover");
}

// The camera 200 above the sand and 1400 in front of the walking row's middle, looking along -z,
// and the grid with a rock on Dekkel's way.
void WriteCamera(std::FILE* f) {
  WriteU32(f, MakeTag("CAMR"));
  WriteU16(f, 20);
  for (float v : {0.7f, 0.7f, 0.7f, 25.0f, 200.0f, 1400.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.6108652f, 10.0f,
                  10000.0f})
    WriteF32(f, v);
  WriteU16(f, 800);
  WriteU16(f, 0);
  WriteI16(f, 50);
  WriteI16(f, 64);
  std::uint8_t cells[64 * 64] = {};
  for (int x = 30; x <= 33; ++x)
    for (int z = kRow - 1; z <= kRow + 1; ++z) cells[64 * x + z] = kCellBlocked;
  std::fwrite(cells, 1, sizeof cells, f);
}

template <typename T>
T& Make(SceneObjectList& list, TypeTag tag, const char* name, float x, float y, float z, std::int16_t depth = 0) {
  auto& o = static_cast<T&>(*list.CreateObject(tag, 1));
  CopyText(o.name, name);
  o.position[0] = x, o.position[1] = y, o.position[2] = z;
  o.sortDepth = depth;
  return o;
}

Animation2D& Flipbook(SceneObjectList& list, const char* name, float x, float y, std::uint32_t flags, float fps) {
  auto& o = Make<Animation2D>(list, kTagAnimation2D, name, x, y, 0, 2);
  o.playFlags = flags;
  o.framesPerSecond = fps;
  return o;
}

Hotspot& Spot(SceneObjectList& list, const char* name, const char* caption, RECT rect, const char* events) {
  auto& o = Make<Hotspot>(list, kTagHotspot, name, float(rect.left), float(rect.top), 0, 4);
  CopyText(o.defaultCaption, caption);
  CopyText(o.defaultEvents, events);
  o.screenRect = rect;
  return o;
}

template <typename T>
T& Character(SceneObjectList& list, TypeTag tag, const char* name, int cellX, int cellZ, float yaw) {
  float at[3];
  CellCentre(cellX, cellZ, at);
  auto& o = Make<T>(list, tag, name, at[0], at[1], at[2]);
  o.rotation[1] = yaw;
  return o;
}

void WriteScene(const TempDataDir& data) {
  SceneObjectList list;
  Make<Object2D>(list, kTagObject2D, "pictures\\chapter1\\beach.tga", 0, 0, 0);
  auto& clouds = Make<Object2D>(list, kTagObject2D, "pictures\\chapter1\\clouds.tga", 0, 20, 0, 1);
  clouds.alphaBlend = 1;
  clouds.scrollMode = kScrollLeft;
  clouds.scrollSpeed = 400;
  Flipbook(list, "pictures\\chapter1\\lamp01.tga", 684, 134, PlayAtInterval, 6).playInterval = 4;
  auto& surf = Flipbook(list, "pictures\\chapter1\\surf01.tga", 0, 368, PlayContinuously, 5);
  CopyText(surf.ambientSound, "sounds\\waves.wav");
  surf.ambientSoundMode = 1;
  auto& crab = Flipbook(list, "pictures\\chapter1\\crab01.tga", 320, 520,
                        PlayWhenClicked | PlayIncrementally | ReverseWhenDone, 10);
  crab.framesPerIncrement = 3;
  crab.screenRect = RECT{320, 520, 384, 560};

  auto& sparkle = Make<ParticleSystem>(list, kTagParticles, "pictures\\chapter1\\sparkle.tga", 20, -38, 600, 1);
  sparkle.nonEssential = 1;
  sparkle.kind = kParticleScatter;
  sparkle.screenSpace = 1;
  sparkle.baseRadius = 30;
  sparkle.density = 2;
  sparkle.emissionInterval = 0.15f;
  sparkle.lifespan = 0.6f;
  sparkle.particleSize = 6;
  auto& smoke = Make<ParticleSystem>(list, kTagParticles, "pictures\\chapter1\\smoke.tga", -193, 108, 600, 1);
  smoke.alphaBlend = 1;
  smoke.nonEssential = 1;
  smoke.screenSpace = 1;
  smoke.velocity[0] = 5, smoke.velocity[1] = 30, smoke.velocity[2] = 5;
  smoke.baseRadius = 4;
  smoke.density = 1;
  smoke.emissionInterval = 0.35f;
  smoke.lifespan = 3;
  smoke.particleSize = 14;

  Spot(list, "hut door", "Gorvin's hut", RECT{120, 320, 172, 410}, "scene hut");
  auto& glint = Make<Object2D>(list, kTagObject2D, "pictures\\chapter1\\glint.tga", 401, 474, 0, 4);
  glint.alphaBlend = 1;
  CopyText(glint.visibilityCondition, "tag shellglint");
  auto& shell = Spot(list, "shell", "A shell", RECT{404, 484, 446, 512}, "talk c");
  CopyText(shell.linkedObject, "glint");
  Spot(list, "cave mouth", "The sea cave", RECT{650, 500, 750, 600}, "scene cave");

  auto& dekkel = Character<PlayerCharacter>(list, kTagPlayer, "models\\dk_model.gr2", kWest, kRow, 1.5707964f);
  EntryPoint boat;
  std::copy(dekkel.position, dekkel.position + 3, boat.position);
  std::copy(dekkel.rotation, dekkel.rotation + 3, boat.rotation);
  dekkel.entryPoints.push_back(boat);
  auto& orlisa = Character<NpcCharacter>(list, kTagNpc, "models\\orlisa_model.gr2", kWest - 1, kRow + 2, 1.5707964f);
  orlisa.followsPlayer = 1;
  auto& gorvin = Character<NpcCharacter>(list, kTagNpc, "models\\gorvin_model.gr2", 26, kRow - 5, 0);
  gorvin.AddIdleScript("1", "anim idle3,wait 3,rotate camera,wait 4,loop");
  auto trousers = std::make_unique<ModelStringPair>();
  CopyText(trousers->first, "1");
  CopyText(trousers->second, "wear gorpants");
  gorvin.stringPairs.push_back(std::move(trousers));
  float at[3];
  CellCentre(24, kRow - 7, at);
  auto& door = Make<DoorObject>(list, kTagDoor, "models\\hutdoor_model.gr2", at[0], 80, at[2]);
  door.scale[0] = 2, door.scale[1] = 4, door.scale[2] = 0.5f;
  CellCentre(34, kRow + 1, at);
  auto& brush = Make<ItemObject>(list, kTagItem, "models\\brush_model.gr2", at[0], 30, at[2]);
  for (float& s : brush.scale) s = 1.5f;
  auto& sun = Make<LightObject>(list, kTagLight, "sun", 0, 0, 0);
  sun.light.Type = D3DLIGHT_DIRECTIONAL;
  sun.light.Diffuse = {1.0f, 0.95f, 0.85f, 1.0f};
  sun.light.Direction = {-0.4f, -0.8f, -0.45f};

  SceneFileWriter file(data.Prepare("scenes\\chapter1\\beach.dk4"));
  file.Name("beach");
  WriteCamera(file.file());
  file.Music({{"1", "sounds\\music_beach.wav"}});
  char walk[64];
  std::snprintf(walk, sizeof walk, "talka aaa,setchar dk,walka %d %d", kEast, kRow);
  file.Events({{"1", walk}});
  for (SceneObject* o : list.objects) file.Object(*o);
  file.Done();
  WriteLocationFile(data.Prepare("scenes\\Chapter1Beach.loc"), {{1, "scenes\\chapter1\\beach.dk4"}});
}

}  // namespace

BeachScene::BeachScene() = default;

BeachScene::~BeachScene() {
  if (started_) AppShutdown(TheDevice);
  ReleaseD3D();
}

bool BeachScene::Open(std::string* why) {
  static const bool heap = (KeepFreedHeapMemory(), true);
  (void)heap;
  folders_ = std::make_unique<ScopedUserFolders>();
  setenv("DK4_WINDOWED", "1", 1);
  setenv("ALSOFT_DRIVERS", "null", 0);  // sound plays silently at its real pace
  data_ = std::make_unique<TempDataDir>();
  WritePictures(*data_);
  WriteModels(*data_);
  WriteSoundsAndTexts(*data_);
  WriteScene(*data_);
  WriteMovie(*data_);

  if (!RegisterGameWindowClass() || !(MainWindow = CreateGameWindow())) return *why = "no game window", false;
  if (!CreateD3D(MainWindow)) return *why = "no device", false;
  if (!AppStartUp(TheDevice, "")) return *why = "the game did not start", false;
  started_ = true;
  // Straight into the chapter, as "new game" would go; the same world every run.
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("location", "Chapter1Beach");
  TheEventQueue->AddEvent("fade", "in");
  SeedRandom(1);
  for (int frame = 0; frame < 600 && !Busy(); ++frame) {
    PumpWindowMessages();
    Update(1.0f / 60);
    Render();
    Present();
    if (TheCurrentScene && !player_) {
      player_ = CurrentPlayer();
      follower_ = CurrentFollower();
    }
  }
  if (!Busy()) return *why = "the beach did not start its walk and its line", false;
  return true;
}

void BeachScene::Update(float dt) { FrameUpdate(dt); }
void BeachScene::Render() { RenderFrame(TheDevice); }
void BeachScene::Present() { TheDevice->Present(nullptr, nullptr, nullptr, nullptr); }

void BeachScene::PlayMovie() {
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("movie", "intro");
}

void BeachScene::KeepBusy() {
  if (!TheCurrentScene || !player_) return;
  if (player_->state == kWalkIdle) {
    char walk[32];
    std::snprintf(walk, sizeof walk, "walka %d %d", ++walks_ % 2 ? kWest : kEast, kRow);
    TheEventQueue->QueueEvents(walk, nullptr, 0);
  }
  if (TheCurrentScene->dialogue && !TheCurrentScene->dialogue->IsBusy())
    TheEventQueue->QueueEvents("talka aaa", nullptr, 0);
}

bool BeachScene::Busy() const {
  return player_ && follower_ && player_->state != kWalkIdle && follower_->state != kWalkIdle && TheCurrentScene &&
         TheCurrentScene->dialogue && TheCurrentScene->dialogue->IsBusy();
}

namespace {

struct Digest {
  std::uint64_t value = 1469598103934665603ull;
  void Add(std::uint64_t v) {
    for (int i = 0; i < 8; ++i, v >>= 8) value = (value ^ (v & 0xFF)) * 1099511628211ull;
  }
  void Add(const void* p) { Add(reinterpret_cast<std::uintptr_t>(p)); }
  void Add(const char* text) {
    for (; *text; ++text) Add(static_cast<std::uint64_t>(*text));
  }
  void Add(const EventQueue& queue) {
    Add(queue.current);
    Add(static_cast<std::uint64_t>(queue.pending.size()));
    Add(static_cast<std::uint64_t>(queue.busy));
  }
};

void AddModel(Digest& d, const ModelResource* model) {
  if (!model) return;
  for (const AnimationRecord* channel : {&model->mainChannel, &model->layerChannel}) {
    d.Add(channel->control);
    d.Add(channel->name);
  }
  d.Add(model->overlayControl);
  d.Add(model->talkControl);
  for (std::int32_t i = 0; i < model->instanceCount; ++i)
    if (const granny_model_instance* instance = model->instances[i].instance)
      d.Add(static_cast<std::uint64_t>(instance->controls.size()));
}

}  // namespace

std::uint64_t BeachScene::Beginnings() const {
  Digest d;
  if (TheEventQueue) d.Add(*TheEventQueue);
  if (!TheCurrentScene) return d.value;
  if (Dialogue* dialogue = TheCurrentScene->dialogue) {
    d.Add(dialogue->line);
    d.Add(static_cast<std::uint64_t>(dialogue->linesPlayed));
    d.Add(dialogue->startQueue);
    d.Add(dialogue->endQueue);
  }
  for (SceneObject* object : TheCurrentScene->objects->objects) {
    AnimatedModel* model = AsAnimatedModel(object);
    if (!model) continue;
    AddModel(d, model->Model());
    AddModel(d, model->Shadow());
    if (WalkingCharacter* walker = AsWalkingCharacter(object)) {
      d.Add(static_cast<std::uint64_t>(static_cast<std::uint16_t>(walker->lastGoal[0])) << 16 |
            static_cast<std::uint16_t>(walker->lastGoal[1]));
      d.Add(static_cast<std::uint64_t>(walker->state));
      if (walker->idleQueue) d.Add(*walker->idleQueue);
    }
  }
  return d.value;
}
