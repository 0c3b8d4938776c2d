// A particle effect drawn as point sprites of one texture. The emitter kind launches particles
// upward in a cone from near its position, lets gravity pull them down and bounce them on the floor
// plane; the scatter kind places motionless particles close to its position (sparkles). Emission
// may follow an on/off cycle that also starts and stops the ambient sound. It draws in the world
// through the scene camera, or in screen space through an 800 x 600 orthographic projection.
// The name is the texture file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>

#include "scene/scene_object.h"

class IDirect3DVertexBuffer8;
struct ImageRecord;

struct Particle {
  std::int16_t bounces = 0;
  float position[3] = {0, 0, 0};
  float origin[3] = {0, 0, 0};    // start point of the current flight
  float velocity[3] = {0, 0, 0};  // launch velocity of the current flight
  float birthTime = 0;            // the clock at the start of the current flight
  std::uint32_t expired = 0;
};

// One vertex of the ring: position, then ARGB colour.
struct ParticleVertex {
  float x, y, z;
  std::uint32_t colour;
};

enum ParticleKind : std::int16_t { kParticleEmitter = 0, kParticleScatter = 1 };

class ParticleSystem : public SceneObject {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  int SetName(const char* newName) override;
  void Render() override;
  void Update(float dt) override;
  int HitTest(std::int16_t x, std::int16_t y) override;
  void Save(std::FILE* file) override;
  void Load(std::FILE* file) override;
  void SetActive(int on) override;

  // Slots 25 and 26.
  virtual int LoadTexture(const char* file);
  virtual void ReleaseResources();

  // Start values of the emission, after loading.
  void ResetEmitter();
  // The vertex buffer goes before a device reset and comes back after it; both are safe to repeat.
  void ReleaseVertexBuffer();
  void CreateVertexBuffer();

  std::list<std::unique_ptr<Particle>> particles;  // alive, in emission order
  std::list<std::unique_ptr<Particle>> spareParticles;  // expired, kept for the next births
  ImageRecord* texture = nullptr;                  // one reference held; the texture is its first tile
  std::uint32_t ringPosition = 2048;               // first vertex of the batch being filled
  std::uint32_t batchSize = 512;
  std::uint32_t bufferSize = 2048;
  std::uint32_t particleCount = 0;
  std::uint32_t particleLimit = 2048;
  float clock = 0;  // advances only while visible
  std::int32_t density = 5;
  float velocity[3] = {10, 50, 10};
  float emissionInterval = 0.1f;
  float emissionTimer = 0.1f;
  float particleSize = 4.0f;
  float bounceFactor = 0.25f;
  std::int16_t maxBounces = 3;
  std::int16_t baseRadius = 1;
  std::int16_t intensity = 1;  // points drawn per particle
  float colour[4] = {1, 1, 1, 1};
  float lifespan = 99.0f;
  std::int16_t kind = kParticleEmitter;
  float gravity = 9.8f;
  std::uint32_t cycle = 0;
  float onTime = 3.0f;
  float offTime = 5.0f;
  float cycleTimer = 0;
  std::uint32_t cycleOn = 0;
  std::uint32_t screenSpace = 0;
  std::uint32_t emissionStopped = 0;
  std::uint32_t floorBounce = 1;
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;

 private:
  void Move(Particle& particle);
  Particle* Born();
  void Emit();
  void RunCycle(float dt);
  // Draws the alive particles through the ring; false when a lock or draw failed.
  bool DrawRing();
};

SceneObject* CreateParticleSystem();
