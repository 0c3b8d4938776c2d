// Particle systems on the real device: the stored record through the factory, point sprites read
// back from the screen, the vertex ring's batches, hit tests and the vertex buffer around a reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "host/d3d8/d3d8_testing.h"
#include "host/granny/camera.h"
#include "objects2d/particle_system.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "support/picture_frames.h"
#include "support/scene_files.h"

namespace {

// Every byte is 255, so the texture is opaque white and the colour seen on screen comes from the
// system's own colour.
RgbaPicture White(int size) {
  RgbaPicture picture{size, size, std::vector<std::uint8_t>(static_cast<size_t>(size) * size * 4, 255)};
  return picture;
}

// Takes a pixel with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte is
// ignored and the margins allow for small rounding in the blend.
bool Red(std::uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40; }

// Gives each test a device, a scene and a white 8x8 texture on disk. Members are destroyed in
// reverse order, so scene_ and its objects go while stage_ still exists; keep stage_ declared
// first.
class ParticleDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stage_.ok()) << stage_.why();
    spark_ = stage_.WritePicture("spark.png", White(8));
    ASSERT_FALSE(spark_.empty());
    // The global points at a member of the fixture, so TearDown must clear it before scene_ is
    // destroyed.
    TheCurrentScene = &scene_;
  }
  void TearDown() override { TheCurrentScene = nullptr; }

  // A red, additive system in the scene's list with one particle at `at`; nothing is emitted.
  ParticleSystem* System(const float (&at)[3], std::uint32_t screen = 0) {
    // The cast relies on kTagParticles making CreateObject build a ParticleSystem.
    auto* system = static_cast<ParticleSystem*>(scene_.objects->CreateObject(kTagParticles, 1));
    EXPECT_EQ(system->SetName(spark_.c_str()), 1);
    system->active = 1;
    system->emissionStopped = 1;
    system->screenSpace = screen;
    system->particleSize = 16;
    // Red keeps its default, so white texels come out pure red, which Red() and the exact pixel
    // values below depend on.
    system->colour[1] = system->colour[2] = 0;
    Add(*system, at);
    return system;
  }
  // Position and origin start out equal, as they do for an emitted particle. particleCount is
  // stored apart from the vector and has to be raised with it.
  static void Add(ParticleSystem& system, const float (&at)[3]) {
    auto p = std::make_unique<Particle>();
    // Because `at` is a reference to an array, sizeof gives the full 12 bytes; a plain pointer
    // parameter would give the size of a pointer.
    std::memcpy(p->position, at, sizeof at);
    std::memcpy(p->origin, at, sizeof at);
    system.particles.push_back(std::move(p));
    ++system.particleCount;
  }
  // Window pixel (rows from the top) of a world point through the scene camera.
  std::pair<int, int> Pixel(const float (&at)[3]) {
    float window[3];
    GrannyWorldSpaceToWindowSpace(&scene_.camera.camera, 800, 600, at, window);
    // The projection counts y from the bottom while frames are stored from the top, so y 599
    // becomes row 0 and y 0 becomes row 599.
    return {static_cast<int>(window[0]), static_cast<int>(599 - window[1])};
  }
  // Returns the pixels row by row, 800 to a row, so pixel (x, y) is at y * 800 + x.
  std::vector<std::uint32_t> Frame() {
    return stage_.Frame([&] { scene_.Render(); });
  }

  PictureStage stage_;
  TempDataDir data_;
  Scene scene_;
  std::string spark_;
};

TEST_F(ParticleDrawingTest, PointSpritesInTheWorldAndOnTheScreen) {
  const float world[3] = {-120, 40, 0};
  ParticleSystem* inWorld = System(world);
  const float screen[3] = {100, 50, 500};  // pixels from the centre, y upward
  ParticleSystem* onScreen = System(screen, 1);
  onScreen->position[2] = 1;  // drawn second: the states of the first must not hide it

  const auto frame = Frame();
  const auto [wx, wy] = Pixel(world);
  EXPECT_TRUE(Red(frame[wy * 800 + wx])) << std::hex << frame[wy * 800 + wx];
  EXPECT_TRUE(Red(frame[(wy + 5) * 800 + wx + 5]));  // a sprite, not a single pixel
  // Thirty pixels away the background must be untouched, which bounds the sprite's size from above
  // as the probe at 5 pixels does from below.
  EXPECT_EQ(frame[(wy + 30) * 800 + wx], 0xFF000000u);
  // The centre is (400, 300): 100 to the right and 50 up gives column 500, row 250.
  EXPECT_TRUE(Red(frame[250 * 800 + 500])) << std::hex << frame[250 * 800 + 500];
  EXPECT_TRUE(Red(frame[245 * 800 + 505]));
  EXPECT_EQ(frame[250 * 800 + 540], 0xFF000000u);

  // Hidden or without a texture: nothing is drawn.
  inWorld->visible = 0;
  // Each system is kept from drawing for a different reason: the first is hidden, the second stays
  // visible but its texture record has no tile.
  ImageRecord* texture = onScreen->texture;
  IDirect3DTexture8* tile = texture->tiles[0];
  texture->tiles[0] = nullptr;
  const auto empty = Frame();
  // Put back before any check, since the local variable holds the pointer that the record needs to
  // account for its texture again.
  texture->tiles[0] = tile;
  EXPECT_EQ(empty[wy * 800 + wx], 0xFF000000u);
  EXPECT_EQ(empty[250 * 800 + 500], 0xFF000000u);
}

TEST_F(ParticleDrawingTest, AdditiveUnlessTheAlphaBlendFlagIsSet) {
  const float at[3] = {0, 0, 0};
  ParticleSystem* system = System(at);
  const auto [x, y] = Pixel(at);
  // Additive blending sums the channels: red saturates at FF, while green and blue stay at 0 + 40
  // = 40. Alpha blending with an opaque texel replaces the grey, leaving FF0000.
  struct Case {
    std::uint32_t alphaBlend;
    std::uint32_t pixel;  // over a grey screen
  } cases[] = {{0, 0xFFFF4040u}, {1, 0xFFFF0000u}};
  for (const Case& c : cases) {
    system->alphaBlend = c.alphaBlend;
    EXPECT_EQ(stage_.Frame([&] { scene_.Render(); }, 0xFF404040u)[y * 800 + x], c.pixel) << c.alphaBlend;
  }
}

TEST_F(ParticleDrawingTest, TheRingDrawsBatchesOfAtMost512Points) {
  const float at[3] = {0, 0, 0};
  ParticleSystem* system = System(at);
  // Drops the particle System() placed, so that exactly 200 remain and, at intensity 3, each
  // counts three times.
  system->particles.clear();
  system->particleCount = 0;
  for (int i = 0; i < 200; ++i) Add(*system, at);
  system->intensity = 3;  // 600 points: 512 and 88
  // The ring advances by 512 per batch, even for the one with 88 points. The batches go to 0 and
  // 512, then 1024 and 1536, and then wrap to 0 and 512 again.
  struct Step {
    int draws;
    std::uint32_t ring;  // where the last batch went
  } steps[] = {{2, 512}, {2, 1536}, {2, 512}};
  for (const Step& step : steps) {
    d3d8test::ResetDrawCallCount(stage_.device());
    // Renders the system directly, so the count covers its draws and nothing else the scene might
    // add.
    stage_.Frame([&] { system->Render(); });
    EXPECT_EQ(d3d8test::DrawCallCount(stage_.device()), step.draws);
    EXPECT_EQ(system->ringPosition, step.ring);
  }
  system->particles.clear();
  system->particleCount = 0;
  d3d8test::ResetDrawCallCount(stage_.device());
  stage_.Frame([&] { system->Render(); });
  EXPECT_EQ(d3d8test::DrawCallCount(stage_.device()), 0);
}

TEST_F(ParticleDrawingTest, VertexBuffersGoAroundADeviceResetThroughTheScene) {
  const float at[3] = {0, 30, 0};
  ParticleSystem* system = System(at);
  // System() stopped the emission; it has to run here so that the update between release and
  // restore can show new births.
  system->emissionStopped = 0;
  scene_.objects->CreateObject(kTagObject2D, 1);  // other objects are left alone
  const auto [x, y] = Pixel(at);
  ASSERT_TRUE(Red(Frame()[y * 800 + x]));
  const std::uint32_t ring = system->ringPosition;

  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = 800;
  params.BackBufferHeight = 600;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 2;
  params.SwapEffect = D3DSWAPEFFECT_FLIP;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D16;
  // The same parameters are accepted further down once ReleaseParticles has run, which shows that
  // the particle buffer is what blocks the reset.
  EXPECT_EQ(stage_.device()->Reset(&params), D3DERR_INVALIDCALL);  // the buffer is in the default pool

  scene_.ReleaseParticles();
  scene_.ReleaseParticles();  // a failed reset runs the release again
  EXPECT_EQ(system->vertexBuffer, nullptr);
  system->Update(0.1f);  // emission and motion go on without the buffer
  // One particle placed by hand plus the default density of 5, emitted once because 0.1 s is one
  // full default interval.
  EXPECT_EQ(system->particleCount, 6u);
  d3d8test::ResetDrawCallCount(stage_.device());
  // Render must cope with a null vertex buffer, as it can be called between release and restore.
  system->Render();
  EXPECT_EQ(d3d8test::DrawCallCount(stage_.device()), 0);
  ASSERT_EQ(stage_.device()->Reset(&params), D3D_OK);

  scene_.RestoreParticles();
  ASSERT_NE(system->vertexBuffer, nullptr);
  EXPECT_EQ(system->particleCount, 6u);
  // Restoring recreates only the buffer; the particles and the place in the ring carry over.
  EXPECT_EQ(system->ringPosition, ring);
  // New particles are appended, so the oldest is in front. Gravity has moved it by only 4.9 * 0.1
  // * 0.1 = 0.049 units, so the same pixel still lies within its sprite.
  system->particles.resize(1);  // the particle placed by hand
  system->particleCount = 1;
  EXPECT_TRUE(Red(Frame()[y * 800 + x]));
  scene_.RestoreParticles();  // again: the buffer is replaced, not leaked
  // The baseline is taken with a buffer already in place, so a further restore that failed to
  // release the old one would raise the count.
  const int live = d3d8test::LiveResourceCount(stage_.device());
  scene_.RestoreParticles();
  EXPECT_EQ(d3d8test::LiveResourceCount(stage_.device()), live);
}

TEST_F(ParticleDrawingTest, HitSquareAroundTheProjectedPosition) {
  const float at[3] = {0, 0, 0};
  ParticleSystem* system = System(at);
  const auto [cx, cy] = Pixel(at);
  // The square is half open, from -r up to but not including r. Radius 1 is widened to 50, so -50
  // hits and 50 misses; radius 80 is used as it is, so -80 and 79 hit and 80 misses.
  struct Case {
    std::int16_t radius;
    int dx, dy;
    int hit;
  } cases[] = {{1, 0, 0, 1}, {1, 49, 49, 1}, {1, -50, -50, 1}, {1, 50, 0, 0}, {1, 0, -51, 0}, {80, 79, -80, 1}, {80, 80, 0, 0}};
  for (const Case& c : cases) {
    system->baseRadius = c.radius;
    EXPECT_EQ(system->HitTest(static_cast<std::int16_t>(cx + c.dx), static_cast<std::int16_t>(cy + c.dy)), c.hit)
        << c.radius << " " << c.dx << "," << c.dy;
  }
  // A hidden system cannot be hit, even at its exact centre.
  system->visible = 0;
  EXPECT_EQ(system->HitTest(static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy)), 0);
}

TEST_F(ParticleDrawingTest, TheRecordReadsBackWhatSaveWrote) {
  ParticleSystem written;
  ASSERT_EQ(written.SetName(spark_.c_str()), 1);
  EXPECT_EQ(written.width, 8);  // the system that loads the texture takes its size
  written.position[0] = 12, written.rotation[1] = 0.5f;
  std::snprintf(written.defaultEvents, sizeof written.defaultEvents, "say hot");
  const float values[] = {0.5f, 0.25f, 0.125f, 1, 2, 3};
  std::memcpy(written.colour, values, 3 * sizeof(float));
  std::memcpy(written.velocity, values + 3, 3 * sizeof(float));
  written.density = 70000;  // kept as its low 16 bits
  written.emissionInterval = 0.5f;
  written.intensity = 2, written.baseRadius = 7, written.bounceFactor = 0.75f, written.maxBounces = 9;
  written.particleSize = 6, written.lifespan = 4, written.kind = kParticleScatter;
  written.cycle = 1, written.onTime = 1.5f, written.offTime = 2.5f, written.screenSpace = 1;
  written.clock = 9, written.emissionStopped = 1;  // running state: not stored
  {
    // The writer lives in its own block, so it is gone before the scene file is loaded.
    SceneFileWriter writer(data_.Prepare("scenes\\yard.dk4"));
    writer.Name("yard").Object(written).Done();
  }
  std::FILE* f = std::tmpfile();
  written.Save(f);
  // The chunk ends the record and is found from the back: 4 bytes of tag, 2 of count and 66 of
  // values, 72 in all. Storing a further value shifts this offset.
  std::fseek(f, -(4 + 2 + 66), SEEK_END);
  std::uint32_t tag = 0;
  std::uint16_t count = 0;
  ReadU32(f, &tag), ReadU16(f, &count);
  std::fclose(f);
  EXPECT_EQ(tag, MakeTag("SYST"));
  EXPECT_EQ(count, 19);

  Scene loaded;
  ASSERT_EQ(loaded.Load("scenes\\yard.dk4"), 1);
  ASSERT_EQ(loaded.objects->count, 1u);
  // This must stop the test on a mismatch, because the cast below is valid only for a particle
  // system.
  ASSERT_EQ(loaded.objects->objects.front()->typeTag, kTagParticles);
  auto& read = *static_cast<ParticleSystem*>(loaded.objects->objects.front());
  EXPECT_EQ(read.saveFlags, 11u);
  EXPECT_FLOAT_EQ(read.position[0], 12);
  EXPECT_FLOAT_EQ(read.rotation[1], 0.5f);
  EXPECT_STREQ(read.defaultEvents, "say hot");
  EXPECT_EQ(read.texture, written.texture);  // the texture record is shared
  EXPECT_NE(read.vertexBuffer, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(read.colour[i], values[i]);
    EXPECT_FLOAT_EQ(read.velocity[i], values[3 + i]);
  }
  EXPECT_FLOAT_EQ(read.colour[3], 1);
  // 70000 - 65536 = 4464 is what survives the 16-bit field.
  EXPECT_EQ(read.density, 70000 & 0xFFFF);
  EXPECT_FLOAT_EQ(read.emissionInterval, 0.5f);
  EXPECT_EQ(read.intensity, 2);
  EXPECT_EQ(read.baseRadius, 7);
  EXPECT_FLOAT_EQ(read.bounceFactor, 0.75f);
  EXPECT_EQ(read.maxBounces, 9);
  EXPECT_FLOAT_EQ(read.particleSize, 6);
  EXPECT_FLOAT_EQ(read.lifespan, 4);
  EXPECT_EQ(read.kind, kParticleScatter);
  EXPECT_EQ(read.cycle, 1u);
  EXPECT_FLOAT_EQ(read.onTime, 1.5f);
  EXPECT_FLOAT_EQ(read.offTime, 2.5f);
  EXPECT_EQ(read.screenSpace, 1u);
  // The emission starts afresh, in the "on" phase.
  EXPECT_EQ(read.clock, 0);
  EXPECT_EQ(read.emissionStopped, 0u);
  // Both timers are derived from loaded values, 0.5 from the interval and 1.5 from the "on" time,
  // so they can be set only after those have been read.
  EXPECT_FLOAT_EQ(read.emissionTimer, 0.5f);
  EXPECT_EQ(read.cycleOn, 1u);
  EXPECT_FLOAT_EQ(read.cycleTimer, 1.5f);
  // 2048 is the end of the ring, so the first batch drawn wraps to 0.
  EXPECT_EQ(read.ringPosition, 2048u);

  // Without the chunk every default stays.
  std::FILE* g = std::tmpfile();
  // The qualified call writes the base part alone; the foreign tag after it is what the loader
  // meets where its own chunk would be.
  written.SceneObject::Save(g);
  WriteU32(g, MakeTag("MODL"));
  std::rewind(g);
  // Load starts behind the object's leading tag, so those four bytes are consumed first.
  ReadU32(g, &tag);
  ParticleSystem plain;
  plain.Load(g);
  std::fclose(g);
  EXPECT_EQ(plain.density, 5);
  EXPECT_FLOAT_EQ(plain.velocity[1], 50);
  EXPECT_FLOAT_EQ(plain.emissionTimer, 0.1f);
  EXPECT_EQ(plain.maxBounces, 3);
  EXPECT_EQ(plain.cycle, 0u);
  // The texture is still found because its name is stored in the base part.
  EXPECT_EQ(plain.texture, written.texture);
}

TEST_F(ParticleDrawingTest, TexturesComeFromTheConvertedTwinOrLeaveTheSystemUndrawn) {
  // Only the extension changes, so afterwards no glow.tga exists and SetName has to fall back to
  // the .dka file beside it.
  std::filesystem::rename(stage_.WritePicture("glow.tga", White(16)), stage_.dir() / "glow.dka");
  ParticleSystem twin;
  EXPECT_EQ(twin.SetName((stage_.dir() / "glow.tga").c_str()), 1);
  EXPECT_EQ(twin.width, 16);
  EXPECT_EQ(twin.texture->tileCount, 1);

  ParticleSystem missing;
  missing.active = 1;
  EXPECT_EQ(missing.SetName("nowhere.png"), 0);
  EXPECT_EQ(missing.vertexBuffer, nullptr);
  // A failed SetName still leaves a texture record, one without tiles, so callers cannot take a
  // non-null texture as a sign of success.
  ASSERT_NE(missing.texture, nullptr);
  EXPECT_EQ(missing.texture->tileCount, 0);
  missing.Update(0.1f);
  EXPECT_EQ(missing.particleCount, 5u);  // it emits, but is never drawn
  d3d8test::ResetDrawCallCount(stage_.device());
  stage_.Frame([&] { missing.Render(); });
  EXPECT_EQ(d3d8test::DrawCallCount(stage_.device()), 0);
  missing.ReleaseResources();
  // A second release must find nothing left to free and do no harm.
  missing.ReleaseResources();
  EXPECT_EQ(missing.texture, nullptr);
  EXPECT_TRUE(missing.particles.empty());
}

}  // namespace
