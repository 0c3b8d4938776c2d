// Particle systems without drawing: emission, flight, bounces, scatter, the on/off cycle and its
// ambient sound on the loopback device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/settings.h"
#include "objects2d/particle_system.h"
#include "platform/random.h"
#include "platform/sound_system.h"
#include "support/data_files.h"
#include "support/sound_loopback.h"
#include "support/wave_files.h"

namespace {

// A shown system that has not been named (no texture: it moves but never draws).
std::unique_ptr<ParticleSystem> ShownSystem() {
  auto system = std::make_unique<ParticleSystem>();
  system->active = 1;
  return system;
}

// One particle launched by hand at clock 0 from the floor.
Particle& Launch(ParticleSystem& system, float vx, float vy, float vz) {
  auto p = std::make_unique<Particle>();
  p->velocity[0] = vx, p->velocity[1] = vy, p->velocity[2] = vz;
  system.particles.push_back(std::move(p));
  ++system.particleCount;
  return *system.particles.back();
}

void RunFor(ParticleSystem& system, float seconds, float dt) {
  for (int frames = static_cast<int>(std::lround(seconds / dt)); frames > 0; --frames) system.Update(dt);
}

TEST(ParticleEmissionTest, DensityEveryIntervalAtMostOncePerFrameUpToTheLimit) {
  struct Case {
    const char* what;
    std::int32_t density;
    float dt;
    int frames;
    std::uint32_t alive;
  } cases[] = {
      {"first emission after one interval", 5, 0.06f, 1, 0},
      {"then density each full interval", 5, 0.06f, 2, 5},
      {"the rest of the frame that ended the timer is lost", 5, 0.06f, 20, 50},
      {"a long frame emits once", 5, 1.0f, 1, 5},
      {"the limit holds", 1000, 0.2f, 5, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto system = ShownSystem();
    system->density = c.density;
    system->ResetEmitter();
    for (int i = 0; i < c.frames; ++i) system->Update(c.dt);
    EXPECT_EQ(system->particleCount, c.alive);
    EXPECT_EQ(system->particles.size(), c.alive);
  }
}

TEST(ParticleEmissionTest, EmittersLaunchUpwardInAConeFromNearTheirPosition) {
  SeedRandom(7);
  auto system = ShownSystem();
  system->position[0] = 100, system->position[1] = 20, system->position[2] = -50;
  system->velocity[0] = 10, system->velocity[1] = 50, system->velocity[2] = 30;
  system->baseRadius = 3;
  system->density = 400;
  system->Update(0.1f);
  ASSERT_EQ(system->particleCount, 400u);
  bool offsets[2][6] = {};
  for (const auto& p : system->particles) {
    const float ox = p->origin[0] - 100, oz = p->origin[2] + 50;
    ASSERT_EQ(ox, std::floor(ox));
    ASSERT_GE(ox, -3);
    ASSERT_LE(ox, 2);
    ASSERT_GE(oz, -3);
    ASSERT_LE(oz, 2);
    offsets[0][static_cast<int>(ox) + 3] = offsets[1][static_cast<int>(oz) + 3] = true;
    EXPECT_EQ(p->origin[1], 20);
    EXPECT_EQ(p->birthTime, system->clock);
    // Upward within 45 degrees of the vertical, at half to full speed.
    const float sx = p->velocity[0] / 10, sz = p->velocity[2] / 30, up = p->velocity[1] / 50;
    const float side = std::sqrt(sx * sx + sz * sz);
    EXPECT_LE(side, std::sin(0.7854f) + 1e-4f);
    EXPECT_GE(up, 0.5f * std::cos(0.7854f) - 1e-4f);
    EXPECT_LE(up, 1.0f + 1e-4f);
  }
  for (const auto& axis : offsets)
    for (bool seen : axis) EXPECT_TRUE(seen);

  // Base radius 0: every particle starts exactly at the position.
  system->particles.clear();
  system->particleCount = 0;
  system->baseRadius = 0;
  system->Update(0.1f);
  for (const auto& p : system->particles) EXPECT_EQ(p->origin[0], 100);
}

// Expired particles make room for later births, which start as fresh as the first ones did.
TEST(ParticleEmissionTest, BirthsAfterExpiriesStartAfresh) {
  SeedRandom(3);
  auto system = ShownSystem();
  system->velocity[0] = 20, system->velocity[1] = 30, system->velocity[2] = 20;
  system->density = 4;
  system->emissionInterval = 0.02f;  // shorter than a frame: four births at the end of every update
  system->maxBounces = 2;
  system->lifespan = 1.5f;
  system->ResetEmitter();
  std::uint32_t expiries = 0;
  for (int frame = 0; frame < 400; ++frame) {
    const std::uint32_t before = system->particleCount;
    system->Update(0.025f);
    ASSERT_GE(system->particles.size(), 4u);
    expiries += before + 4 - system->particleCount;
    auto born = system->particles.rbegin();
    for (int i = 0; i < 4; ++i, ++born) {
      const Particle& p = **born;
      EXPECT_EQ(p.birthTime, system->clock);
      EXPECT_EQ(p.bounces, 0);
      EXPECT_EQ(p.expired, 0u);
      EXPECT_EQ(p.origin[1], 0);
      EXPECT_EQ(p.position[0], p.origin[0]);
      EXPECT_EQ(p.position[1], p.origin[1]);
      EXPECT_EQ(p.position[2], p.origin[2]);
      EXPECT_GT(p.velocity[1], 0);
    }
    EXPECT_EQ(system->particles.size(), system->particleCount);
  }
  EXPECT_GT(expiries, 1000u);  // most births went into the records of expired particles
}

TEST(ParticleMotionTest, FlightIsClosedFormAndTurnedByTheRotation) {
  auto system = ShownSystem();
  system->emissionStopped = 1;
  system->position[1] = 5;
  Particle& p = Launch(*system, 3, 40, 0);
  p.origin[1] = 5;
  system->rotation[1] = 3.14159265f / 2;  // yaw a quarter turn: +x goes to -z
  for (int i = 0; i < 100; ++i) system->Update(0.013f);
  const float t = system->clock;
  EXPECT_NEAR(p.position[0], 0, 1e-3f);
  EXPECT_NEAR(p.position[1], 5 + 40 * t - 4.9f * t * t, 1e-3f);
  EXPECT_NEAR(p.position[2], -3 * t, 1e-3f);
}

struct FloorCase {
  const char* what;
  float bounceFactor;
  std::int16_t maxBounces;
  std::uint32_t floorBounce, screenSpace;
  float lifespan;
  int bounces;          // made before the particle expires
  float expiresBefore;  // seconds
};

TEST(ParticleMotionTest, FloorHitsBounceUntilMaxBouncesAndLifespanEndsFlights) {
  const FloorCase cases[] = {
      // Flights from the floor at 10 units a second last 2.04 s, then 0.51 s, 0.13 s, 0.03 s.
      {"three bounces, then the next hit expires", 0.25f, 3, 1, 0, 99, 3, 2.75f},
      {"bounce factor 0", 0.0f, 3, 1, 0, 99, 0, 2.1f},
      {"max bounces 0", 0.25f, 0, 1, 0, 99, 0, 2.1f},
      {"lifespan runs out in the air", 0.25f, 3, 1, 0, 1.0f, 0, 1.05f},
      {"floor bounce cleared: falls through until the lifespan", 0.25f, 3, 0, 0, 3.0f, 0, 3.05f},
      {"screen space: no floor", 0.25f, 3, 1, 1, 3.0f, 0, 3.05f},
  };
  for (const FloorCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto system = ShownSystem();
    system->emissionStopped = 1;
    system->bounceFactor = c.bounceFactor;
    system->maxBounces = c.maxBounces;
    system->floorBounce = c.floorBounce;
    system->screenSpace = c.screenSpace;
    system->lifespan = c.lifespan;
    Launch(*system, 0, 10, 0);
    int bounces = 0;
    float lowest = 0, launch = 10;
    while (system->particleCount > 0 && system->clock < 10) {
      system->Update(0.005f);
      if (system->particles.empty()) break;
      const Particle& p = *system->particles.front();
      lowest = std::min(lowest, p.position[1]);
      if (p.bounces != bounces) {
        bounces = p.bounces;
        launch *= c.bounceFactor;
        EXPECT_FLOAT_EQ(p.velocity[1], launch);
        EXPECT_EQ(p.origin[1], 0);
        EXPECT_EQ(p.birthTime, system->clock);
      }
    }
    EXPECT_EQ(bounces, c.bounces);
    EXPECT_EQ(system->particleCount, 0u);
    EXPECT_TRUE(system->particles.empty());
    EXPECT_LT(system->clock, c.expiresBefore);
    EXPECT_GT(system->clock, c.expiresBefore - 0.1f);
    EXPECT_EQ(lowest < 0, !c.floorBounce || c.screenSpace) << lowest;
  }
}

TEST(ParticleMotionTest, ScatterParticlesRestNextToThePositionForTheLifespan) {
  SeedRandom(3);
  auto system = ShownSystem();
  system->kind = kParticleScatter;
  system->position[0] = 10, system->position[1] = 20, system->position[2] = 30;
  system->lifespan = 0.5f;
  system->density = 50;
  system->Update(0.1f);
  ASSERT_EQ(system->particleCount, 50u);
  const Particle* first = system->particles.front().get();
  const float rest[3] = {first->position[0], first->position[1], first->position[2]};
  for (const auto& p : system->particles)
    for (int axis = 0; axis < 3; ++axis) {
      const float offset = p->position[axis] - system->position[axis];
      EXPECT_TRUE(offset == -1 || offset == 0) << offset;
    }
  system->emissionStopped = 1;
  RunFor(*system, 0.4f, 0.1f);
  EXPECT_EQ(system->particleCount, 50u);
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(first->position[axis], rest[axis]);
  RunFor(*system, 0.3f, 0.1f);
  EXPECT_EQ(system->particleCount, 0u);
}

TEST(ParticleMotionTest, HiddenSystemsStandStillAndStoppedEmissionResumesAtTheNextTick) {
  auto system = ShownSystem();
  system->Update(0.1f);
  ASSERT_EQ(system->particleCount, 5u);
  const float height = system->particles.front()->position[1];
  for (auto hide : {+[](ParticleSystem& s) { s.active = 0; }, +[](ParticleSystem& s) { s.visible = 0; },
                    +[](ParticleSystem& s) {
                      s.nonEssential = 1;
                      GraphicsSetting = 0;
                    }}) {
    hide(*system);
    RunFor(*system, 1.0f, 0.1f);
    EXPECT_FLOAT_EQ(system->clock, 0.1f);
    EXPECT_EQ(system->particleCount, 5u);
    EXPECT_EQ(system->particles.front()->position[1], height);
    system->active = 1, system->visible = 1, system->nonEssential = 0;
  }

  system->emissionStopped = 1;
  RunFor(*system, 0.5f, 0.1f);
  EXPECT_EQ(system->particleCount, 5u);  // the alive ones fly on
  EXPECT_NE(system->particles.front()->position[1], height);
  system->emissionStopped = 0;
  system->Update(0.05f);  // the timer restarted at the last tick, half an interval ago
  EXPECT_EQ(system->particleCount, 5u);
  system->Update(0.06f);
  EXPECT_EQ(system->particleCount, 10u);
}

class ParticleCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseLoopbackAudio();
    SoundSetting = 10;
    sound_ = new SoundSystem;
    ASSERT_EQ(sound_->Init(nullptr), 0);
    WriteFileBytes("sounds/fountain.wav", WaveBytes(1, 16, 22050, 400, 8192));
  }
  void TearDown() override { delete TheSoundSystem; }
  ScopedDataDir dir_;
  SoundSystem* sound_ = nullptr;
};

TEST_F(ParticleCycleTest, EmitsDuringTheOnPhaseAndTheAmbientSoundFollowsIt) {
  auto system = ShownSystem();
  std::snprintf(system->ambientSound, sizeof system->ambientSound, "sounds\\fountain.wav");
  system->ambientSoundMode = 1;
  system->cycle = 1;
  system->lifespan = 0.05f;  // no particle outlives the next emission
  system->ResetEmitter();
  EXPECT_EQ(system->cycleOn, 1u);
  system->SetActive(1);
  EXPECT_TRUE(sound_->IsPlaying("fountain"));
  system->SetActive(1);  // already playing: not started again
  int playing = 0;
  for (int c = 0; c < kSoundChannels; ++c) playing += sound_->IsChannelPlaying(c);
  EXPECT_EQ(playing, 1);

  // Tenths of a second for 15 s: on for 3, off for 5, on for 3, off again. A particle lives
  // only until the next update, so the ones alive after an update were emitted in it.
  std::vector<int> emitted, sounding;
  for (int frame = 1; frame <= 150; ++frame) {
    system->Update(0.1f);
    emitted.push_back(system->particleCount > 0);
    sounding.push_back(sound_->IsPlaying("fountain"));
  }
  auto phase = [](const std::vector<int>& v, int from, int to) {
    int on = 0;
    for (int i = from; i < to; ++i) on += v[i];
    return on;
  };
  // (A frame either side of each phase change is left out: the timers count in float tenths.)
  EXPECT_GT(phase(emitted, 0, 28), 10);
  EXPECT_EQ(phase(emitted, 32, 78), 0);
  EXPECT_GT(phase(emitted, 82, 108), 10);
  EXPECT_EQ(phase(emitted, 112, 148), 0);
  EXPECT_EQ(phase(sounding, 0, 28), 28);
  EXPECT_EQ(phase(sounding, 32, 78), 0);
  EXPECT_EQ(phase(sounding, 82, 108), 26);
  EXPECT_EQ(phase(sounding, 112, 148), 0);

  // In the off phase, activation does not start the sound (a looping ambient sound is the base
  // class's to start, so this shows with a sound played once); leaving the scene stops it.
  EXPECT_EQ(system->cycleOn, 0u);
  system->ambientSoundMode = 0;
  system->SetActive(1);
  EXPECT_FALSE(sound_->IsPlaying("fountain"));
  system->cycleOn = 1;
  system->SetActive(1);
  EXPECT_TRUE(sound_->IsPlaying("fountain"));
  system->SetActive(0);
  EXPECT_FALSE(sound_->IsPlaying("fountain"));
}

TEST(ParticleCycleSilentTest, WithoutASoundSystemTheCycleRunsSilently) {
  ASSERT_EQ(TheSoundSystem, nullptr);
  auto system = ShownSystem();
  std::snprintf(system->ambientSound, sizeof system->ambientSound, "sounds\\fountain.wav");
  system->cycle = 1, system->onTime = 0.2f, system->offTime = 0.2f;
  system->ResetEmitter();
  system->SetActive(1);
  RunFor(*system, 1.0f, 0.1f);
  EXPECT_GT(system->particleCount, 0u);
}

}  // namespace
