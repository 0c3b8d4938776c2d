// Light records, switching and blinking, and what a light leaves on the device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/device.h"
#include "models/light_object.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "script/verbs.h"
#include "support/d3d8_device.h"
#include "support/scene_files.h"

namespace {

// Sets the stored fields away from the defaults the tests below rely on (a spot, range 750 against
// 1000, switched off against on), so a field that Load skips shows up as a mismatch. The caller
// owns the result.
LightObject* SampleLight() {
  auto* light = new LightObject;
  D3DLIGHT8& l = light->light;
  l.Type = D3DLIGHT_SPOT;
  l.Position = {10, 20, 30};
  l.Direction = {0, -1, 0};
  l.Diffuse = {0.5f, 0.25f, 0.125f, 0};
  l.Ambient = {0.1f, 0.2f, 0.3f, 0};
  l.Specular = {0.7f, 0.8f, 0.9f, 0};
  l.Range = 750;
  l.Attenuation0 = 0.5f;
  l.Attenuation1 = 0.01f;
  l.Attenuation2 = 0.001f;
  l.Theta = 0.3f;
  l.Phi = 0.6f;
  light->turnedOn = 0;
  light->toggleSeconds = 2.5f;
  return light;
}

// A file that cannot be opened gives an empty vector, which the size check in the caller then
// reports. The character is held in an int so that a 0xFF byte is not taken for EOF.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  return bytes;
}

// Record tests need files but open no device. A file written under Path(name) is the one a scene
// finds when it loads the same relative name.
class LightRecords : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir.Prepare(name); }
  TempDataDir dir;
};

TEST_F(LightRecords, SavedRecordReadsBackWhole) {
  const std::string path = Path("light.bin");
  std::unique_ptr<LightObject> saved(SampleLight());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  saved->Save(f);
  std::fclose(f);

  const std::vector<unsigned char> bytes = ReadAll(path);
  // Tag, field count, type, 22 floats and one more four-byte value make 100 bytes. The sum works
  // out with position, direction and three colours at three floats each (15), range, attenuations
  // and cone angles (6), the period (1) and the switch; the colours' alphas have no room in it.
  ASSERT_EQ(bytes.size(), 4u + 2 + 2 + 22 * 4 + 4);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ETIL");
  // The count is a 16-bit number, low byte first, and counts fields rather than bytes: the type,
  // 22 floats and the switch make 24.
  EXPECT_EQ(bytes[4] | bytes[5] << 8, 24);

  f = std::fopen(path.c_str(), "rb");
  std::uint32_t tag = 0;
  // Load starts at the field count, so the tag has to be consumed first; otherwise its first two
  // bytes would be taken for the count.
  ASSERT_TRUE(ReadU32(f, &tag));
  LightObject loaded;
  loaded.Load(f);
  EXPECT_EQ(std::fgetc(f), EOF) << "the whole record is read";
  std::fclose(f);

  const D3DLIGHT8& a = saved->light;
  const D3DLIGHT8& b = loaded.light;
  EXPECT_EQ(b.Type, D3DLIGHT_SPOT);
  EXPECT_EQ(std::memcmp(&a.Position, &b.Position, sizeof a.Position), 0);
  EXPECT_EQ(std::memcmp(&a.Direction, &b.Direction, sizeof a.Direction), 0);
  EXPECT_EQ(std::memcmp(&a.Diffuse, &b.Diffuse, sizeof a.Diffuse), 0);
  EXPECT_EQ(std::memcmp(&a.Ambient, &b.Ambient, sizeof a.Ambient), 0);
  EXPECT_EQ(std::memcmp(&a.Specular, &b.Specular, sizeof a.Specular), 0);
  EXPECT_EQ(b.Range, 750);
  EXPECT_EQ(b.Attenuation0, 0.5f);
  EXPECT_EQ(b.Attenuation1, 0.01f);
  EXPECT_EQ(b.Attenuation2, 0.001f);
  EXPECT_EQ(b.Theta, 0.3f);
  EXPECT_EQ(b.Phi, 0.6f);
  EXPECT_EQ(b.Falloff, 1) << "not stored";
  EXPECT_EQ(loaded.turnedOn, 0u);
  EXPECT_EQ(loaded.toggleSeconds, 2.5f);
  // The timer has no place in the record: Load starts it at a full period. The object's position
  // is likewise copied from the light's own.
  EXPECT_EQ(loaded.toggleTimer, 2.5f);
  EXPECT_EQ(loaded.position[0], 10);
  EXPECT_EQ(loaded.position[2], 30);
  EXPECT_STREQ(loaded.name, "");
  EXPECT_STREQ(loaded.defaultCaption, "");
}

// A short record keeps the defaults of the fields it lacks; the timer and position are set anyway.
TEST_F(LightRecords, ShortAndDamagedRecordsKeepDefaults) {
  struct Case {
    const char* what;
    std::vector<unsigned char> body;  // after the tag
    float x;                          // position x afterwards
    float range;
  };
  auto f32 = [](float v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    return std::vector<unsigned char>(b, b + 4);
  };
  // Count 2 and type 1 (a point light) as 16-bit numbers, low byte first, followed by position x
  // as a float.
  std::vector<unsigned char> two = {2, 0, 1, 0};
  for (unsigned char c : f32(42)) two.push_back(c);
  two.insert(two.end(), 40, 0xAA);  // fields beyond the count are not read
  const std::vector<Case> cases = {
      {"count 0 reads nothing", {0, 0, 3, 0}, 0, 1000},
      {"count 2: type and position x", two, 42, 1000},
      {"cut off after the count", {24, 0}, 0, 1000},
      {"no count at all", {}, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("short.bin");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An empty body leaves a file of no bytes, so even reading the count fails.
    if (!c.body.empty()) std::fwrite(c.body.data(), 1, c.body.size(), f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    LightObject light;
    // A value Load would never leave here: ending at 0 proves the timer is set even when no field
    // could be read.
    light.toggleTimer = 9;
    light.Load(f);
    std::fclose(f);
    EXPECT_EQ(light.light.Type, D3DLIGHT_POINT);
    EXPECT_EQ(light.position[0], c.x);
    EXPECT_EQ(light.light.Range, c.range);
    EXPECT_EQ(light.turnedOn, 1u);
    EXPECT_EQ(light.toggleTimer, 0) << "set from the period";
  }
}

TEST_F(LightRecords, SceneFileLightsTakeIndicesInOrder) {
  const std::string path = Path("scenes\\lit.dk4");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::unique_ptr<LightObject> first(SampleLight()), second(new LightObject);
  first->Save(f);
  second->Save(f);
  WriteU32(f, kChunkDone);
  std::fclose(f);

  Scene scene;
  TheSceneBeingLoaded = &scene;  // as the location loader has it
  const int loaded = scene.Load("scenes\\lit.dk4");
  // Cleared before the first assertion, because a failing ASSERT returns at once and would leave
  // the global pointing at a destroyed local scene.
  TheSceneBeingLoaded = nullptr;
  ASSERT_EQ(loaded, 1);
  ASSERT_EQ(scene.objects->count, 2u);
  auto* a = static_cast<LightObject*>(scene.objects->objects.front());
  auto* b = static_cast<LightObject*>(scene.objects->objects.back());
  EXPECT_EQ(a->typeTag, kTagLight);
  EXPECT_EQ(a->lightIndex, 0);
  EXPECT_EQ(b->lightIndex, 1);
  // The differing ranges show that list order follows file order, so index 0 really belongs to the
  // first record.
  EXPECT_EQ(a->light.Range, 750);
  EXPECT_EQ(b->light.Range, 1000);
  EXPECT_EQ(a->HitTest(0, 0), 0);
}

TEST(LightBlinking, TogglesOncePerPeriodWhateverTheSwitch) {
  LightObject light;
  light.toggleSeconds = 0.5f;
  light.toggleTimer = 0.5f;
  light.turnedOn = 0;  // blinking ignores the switch
  light.lit = 1;
  const struct {
    float dt;
    int lit;
  } steps[] = {{0.25f, 1}, {0.25f, 0}, {0.5f, 1}, {5.0f, 0}, {0.1f, 0}, {0.4f, 1}};
  for (const auto& step : steps) {
    light.Update(step.dt);
    EXPECT_EQ(light.lit, step.lit) << "after " << step.dt;
  }

  LightObject steady;
  steady.lit = 1;
  for (int i = 0; i < 10; ++i) steady.Update(1);
  EXPECT_EQ(steady.lit, 1);
}

// Each test gets its own device, published through the global that lights use. Scenes local to a
// test are destroyed before TearDown, so their lights still find the device.
class LightDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(OpenTestDevice(&t, &why)) << why;
    TheDevice = t.device;
  }
  void TearDown() override {
    TheCurrentScene = nullptr;
    TheDevice = nullptr;
    // TearDown runs even when SetUp failed, and then there may be no device to close.
    if (t.device) CloseTestDevice(&t);
  }

  // Places a light by hand as loading would: it takes the lowest free index, and the list's
  // separate count must be raised together with the list.
  LightObject* Add(Scene& scene) {
    auto* light = static_cast<LightObject*>(scene.objects->CreateObject(kTagLight, 0));
    light->lightIndex = scene.FirstFreeLightIndex();
    scene.objects->objects.push_back(light);
    ++scene.objects->count;
    return light;
  }

  // Direct3D refuses the query for an index that was never set, so even EXPECT_FALSE(Enabled(n))
  // demands that the light was sent to the device.
  bool Enabled(DWORD index) {
    BOOL on = FALSE;
    EXPECT_EQ(t.device->GetLightEnable(index, &on), D3D_OK) << "light " << index << " was never set";
    return on != FALSE;
  }

  D3DLIGHT8 DeviceLight(DWORD index) {
    D3DLIGHT8 light{};
    EXPECT_EQ(t.device->GetLight(index, &light), D3D_OK);
    return light;
  }

  TestDevice t;
};

TEST_F(LightDevice, EnteringAndLeavingTheSceneSendsAndSwitches) {
  Scene scene;
  LightObject* point = Add(scene);  // attenuations all 0
  LightObject* spot = Add(scene);
  spot->light.Type = D3DLIGHT_SPOT;
  LightObject* off = Add(scene);
  off->turnedOn = 0;
  LightObject* hidden = Add(scene);
  std::strcpy(hidden->visibilityCondition, "lamp_lit");  // an absent tag: hidden on entry
  ASSERT_EQ(hidden->lightIndex, 3);

  scene.Activate();
  // Direct3D divides by a0 + a1*d + a2*d*d, so three zeros would mean dividing by zero. On
  // activation a point light gets a linear term, about 0.67 of its strength at distance 1000 (1 /
  // 1.5), while a spot gets a constant 1 and does not fade with distance.
  EXPECT_FLOAT_EQ(DeviceLight(0).Attenuation1, 0.0015f);
  EXPECT_EQ(DeviceLight(0).Range, 1000);
  EXPECT_EQ(DeviceLight(1).Attenuation0, 1.0f);
  EXPECT_EQ(DeviceLight(1).Attenuation1, 0);
  EXPECT_EQ(point->light.Attenuation1, 0.0015f) << "kept";
  EXPECT_TRUE(Enabled(0));
  EXPECT_TRUE(Enabled(1));
  EXPECT_FALSE(Enabled(2));
  EXPECT_EQ(off->lit, 0);
  EXPECT_FALSE(Enabled(3));
  EXPECT_EQ(hidden->lit, 0);

  // A device reset re-sends each light in its last state; switching off keeps that state.
  scene.ReapplyLights(0);
  EXPECT_FALSE(Enabled(0));
  EXPECT_EQ(point->lit, 1);
  scene.ReapplyLights(1);
  EXPECT_TRUE(Enabled(0));
  EXPECT_FALSE(Enabled(2));

  // Unlike ReapplyLights(0), leaving the scene also clears lit, so the state is not kept.
  scene.Deactivate();
  EXPECT_FALSE(Enabled(0));
  EXPECT_FALSE(Enabled(1));
  EXPECT_EQ(point->lit, 0);
}

TEST_F(LightDevice, TheLightVerbSwitchesByCaption) {
  Scene scene;
  LightObject* first = Add(scene);
  LightObject* porch = Add(scene);
  std::strcpy(porch->defaultCaption, "Porch lamp");
  scene.Activate();
  TheCurrentScene = &scene;

  EventQueue queue;
  auto run = [&](const char* name, const char* state) {
    EventRecord event;
    std::strcpy(event.verb, "light");
    std::strcpy(event.arg1, "any");
    std::strcpy(event.arg2, name);
    std::strcpy(event.arg3, state);
    DispatchVerb(queue, event);
  };
  // The name is compared without regard to case and need only match part of the caption "Porch
  // lamp".
  run("PORCH", "off");
  EXPECT_EQ(porch->lit, 0);
  EXPECT_FALSE(Enabled(1));
  EXPECT_TRUE(Enabled(0));
  run("porch", "dim");  // another word: nothing
  EXPECT_EQ(porch->lit, 0);
  // An unknown name does not fall back to the first light, which stays on.
  run("cellar", "off");  // no such light
  EXPECT_TRUE(Enabled(0));
  run("", "OFF");  // an empty name finds the first light
  EXPECT_EQ(first->lit, 0);
  EXPECT_FALSE(Enabled(0));
  run("porch", "on");
  EXPECT_TRUE(Enabled(1));

  // The porch light was just switched on, so an "off" that still reached it would show.
  TheCurrentScene = nullptr;
  run("porch", "off");  // no scene: nothing, and no crash
  EXPECT_TRUE(Enabled(1));
}

TEST_F(LightDevice, DeletingALightSwitchesItOff) {
  Scene scene;
  LightObject* light = Add(scene);
  scene.Activate();
  ASSERT_TRUE(Enabled(0));
  // Taken out of the list and the count first, so the scene holds no pointer to the light once it
  // is freed.
  scene.objects->objects.remove(light);
  --scene.objects->count;
  delete light;
  // Deletion disables the light but its index stays defined on the device, so the query still
  // succeeds.
  EXPECT_FALSE(Enabled(0));
}

}  // namespace
