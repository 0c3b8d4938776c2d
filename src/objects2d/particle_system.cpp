/*
 * Emits particles in timed bursts, moves them by formula and draws them as textured point sprites.
 * Update ages the living particles, retires the expired ones to a spare list and then emits, so a
 * newborn is first moved one update later. Render sets the device states and DrawRing streams the
 * positions through a dynamic vertex buffer used as a ring. Ages are differences against the
 * system's own clock, so the clock and the birth times must stay in step. An optional on/off cycle
 * gates both the emission and the ambient sound.
 */
#include "objects2d/particle_system.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "app/device.h"
#include "host/d3d8/d3d8.h"
#include "host/d3dx8/d3dx8.h"
#include "host/granny/camera.h"
#include "platform/copy_text.h"
#include "platform/random.h"
#include "platform/resource_cache.h"
#include "platform/text_file.h"
#include "scene/location.h"
#include "scene/object_sound.h"
#include "scene/record_io.h"
#include "scene/scene.h"

namespace {

constexpr ChunkTag kChunkSystem = MakeTag("SYST");
constexpr DWORD kParticleFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kParticleUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_POINTS | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_WRITEONLY;
constexpr UINT kVertexBytes = sizeof(ParticleVertex);
constexpr float kPi = 3.14159265358979f;
static_assert(sizeof(ParticleVertex) == 16);
static_assert(kParticleFvf == 0x42 && kParticleUsage == 0x258);

// A whole-unit offset from -radius to radius - 1.
float Spread(std::int16_t radius) { return static_cast<float>(-radius + Random() % (2 * radius)); }

DWORD ColourByte(float value) {
  if (value >= 1.0f) return 255;
  // Written as a negation so that a NaN also becomes 0. In the normal range the added half rounds
  // to the nearest value: 0.5 gives 128.
  if (!(value > 0.0f)) return 0;
  return static_cast<DWORD>(value * 255.0f + 0.5f);
}

// SetRenderState takes a DWORD even for float states, so the bits are passed unchanged and not
// converted to an integer.
DWORD FloatState(float value) { return std::bit_cast<DWORD>(value); }

}  // namespace

SceneObject* CreateParticleSystem() { return new ParticleSystem; }

ParticleSystem::ParticleSystem() {
  typeTag = kTagParticles;
  saveFlags = kSavePosition | kSaveRotation | kSaveEvents;
  alphaBlend = 0;
}

ParticleSystem::~ParticleSystem() { ParticleSystem::ReleaseResources(); }

int ParticleSystem::SetName(const char* newName) {
  SceneObject::SetName(newName);
  if (!LoadTexture(newName)) return 0;
  CreateVertexBuffer();
  return 1;
}

int ParticleSystem::LoadTexture(const char* file) {
  if (!TheResourceCache) return 0;
  // Named again: the record of the first texture is given back.
  ImageRecord* previous = texture;
  texture = TheResourceCache->AcquireImage(file);
  if (previous) TheResourceCache->ReleaseImage(previous);
  // The particle texture uses only tile 0 of a shared record, so another system with the same file
  // finds it loaded and can return at once.
  if (texture->tileCount > 0 && texture->tiles[0]) return 1;
  if (!TheDevice) return 0;
  char path[256];
  CopyText(path, file);
  if (FileExists(path, "dkx")) SwapExtensionLetters(path, "dkx");
  D3DXIMAGE_INFO info{};
  IDirect3DTexture8* loaded = nullptr;
  if (FAILED(D3DXCreateTextureFromFileExA(TheDevice, path, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                          D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0, &info, nullptr, &loaded)) ||
      !loaded)
    return 0;
  texture->tiles[0] = loaded;
  texture->tileCount = 1;
  width = static_cast<std::int16_t>(info.Width);
  height = static_cast<std::int16_t>(info.Height);
  return 1;
}

void ParticleSystem::CreateVertexBuffer() {
  ReleaseVertexBuffer();
  if (!TheDevice) return;
  IDirect3DVertexBuffer8* buffer = nullptr;
  // Default-pool buffers do not survive a device reset: this one must be released before it and
  // created again afterwards. With bufferSize at 2048 it takes 32768 bytes.
  if (FAILED(TheDevice->CreateVertexBuffer(bufferSize * kVertexBytes, kParticleUsage, kParticleFvf, D3DPOOL_DEFAULT,
                                           &buffer)))
    return;
  vertexBuffer = buffer;
}

void ParticleSystem::ReleaseVertexBuffer() {
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
}

void ParticleSystem::ReleaseResources() {
  particles.clear();
  spareParticles.clear();
  particleCount = 0;
  // The texture goes back to the cache and is not released directly, because other objects may
  // share the record.
  if (texture && TheResourceCache) TheResourceCache->ReleaseImage(texture);
  texture = nullptr;
  ReleaseVertexBuffer();
}

void ParticleSystem::ResetEmitter() {
  batchSize = 512;
  // Starting at the end of the ring makes the first advance in DrawRing wrap to 0, so drawing
  // begins with a discarding lock.
  ringPosition = 2048;
  bufferSize = 2048;
  clock = 0;
  particleCount = 0;
  particleLimit = 2048;
  emissionStopped = 0;
  // The first burst comes after one full interval, not at once.
  emissionTimer = emissionInterval;
  if (cycle) {
    cycleOn = 1;
    cycleTimer = onTime;
  }
}

// Computes the place from the start point and the age instead of adding small steps, so the path
// does not depend on the frame rate between bounces. Scatter particles stay where they were born
// and only age.
void ParticleSystem::Move(Particle& p) {
  if (kind == kParticleScatter) {
    if (clock - p.birthTime > lifespan) p.expired = 1;
    return;
  }
  const float t = clock - p.birthTime;
  D3DXMATRIX turn;
  D3DXMatrixRotationYawPitchRoll(&turn, rotation[1], rotation[0], rotation[2]);
  const D3DXVECTOR3 travel(p.velocity[0] * t, p.velocity[1] * t, p.velocity[2] * t);
  D3DXVECTOR3 turned;
  // The rotation turns the whole distance travelled, not just the starting velocity, so turning
  // the system also swings particles already in flight.
  D3DXVec3TransformNormal(&turned, &travel, &turn);
  p.position[0] = p.origin[0] + turned.x;
  // Gravity acts after the rotation, so particles fall straight down however the system is turned.
  // With gravity 10 and an age of 2, the drop is 20.
  p.position[1] = p.origin[1] + turned.y - gravity / 2 * t * t;
  p.position[2] = p.origin[2] + turned.z;
  if (p.position[1] < 0 && floorBounce && !screenSpace) {
    if (bounceFactor > 0 && p.bounces < maxBounces) {
      p.position[1] = 0;
      // A bounce starts a new flight: the floor point becomes the origin and the clock time the
      // birth, so the lifespan also counts afresh. With a factor of 0.5, an upward velocity of 40
      // becomes 20, then 10.
      std::memcpy(p.origin, p.position, sizeof p.origin);
      for (float& v : p.velocity) v *= bounceFactor;
      p.birthTime = clock;
      ++p.bounces;
    } else {
      // Without a bounce factor, or with the bounces used up, the particle ends at the floor
      // whatever lifespan it has left.
      p.expired = 1;
    }
  } else if (t > lifespan) {
    p.expired = 1;
  }
}

// Switches phase at most once per call and starts the new phase at its full length; time overshot
// in a long frame is dropped.
void ParticleSystem::RunCycle(float dt) {
  cycleTimer -= dt;
  if (cycleTimer > 0) return;
  cycleOn = cycleOn ? 0 : 1;
  if (cycleOn) {
    cycleTimer = onTime;
    // The sound follows the phase. The playing test avoids starting it over when it is already
    // running.
    if (ambientSound[0] && AmbientSoundAvailable() && !AmbientSoundPlaying(ambientSound))
      AmbientSoundPlay(ambientSound, ambientSoundMode);
  } else {
    cycleTimer = offTime;
    if (ambientSound[0] && AmbientSoundAvailable()) AmbientSoundStop(ambientSound);
  }
}

// A fresh record at the end of the list, taken from the expired ones where there are any, so that
// an effect whose population has peaked no longer allocates.
Particle* ParticleSystem::Born() {
  if (spareParticles.empty()) {
    particles.push_back(std::make_unique<Particle>());
  } else {
    // Splicing moves the list node without allocating. The record is then reset, so the old
    // expired flag and bounce count do not carry over to the new particle.
    particles.splice(particles.end(), spareParticles, spareParticles.begin());
    *particles.back() = Particle{};
  }
  return particles.back().get();
}

void ParticleSystem::Emit() {
  const std::int16_t r = baseRadius;
  // One burst adds up to density particles but stops at the limit: with 2040 alive, a limit of
  // 2048 and a density of 20, only eight are born.
  for (std::int32_t i = 0; i < density && particleCount < particleLimit; ++i) {
    Particle* p = Born();
    std::memcpy(p->origin, position, sizeof p->origin);
    if (kind == kParticleScatter) {
      // Scatter fills a cube around the position, while the other kinds spread only over x and z
      // and start at the height of the emitter.
      if (r != 0)
        for (float& axis : p->origin) axis += Spread(r);
    } else {
      // Picks a direction in an upward cone: a runs round the full circle and b leans up to 45
      // degrees from the vertical. With b at 0 the particle goes straight up; at 45 degrees the
      // sideways and upward shares are both about 0.71.
      const float a = Random() / 32767.0f * kPi * 2;
      const float b = Random() / 32767.0f * kPi * 0.25f;
      if (r != 0) {
        p->origin[0] += Spread(r);
        p->origin[2] += Spread(r);
      }
      float s = Random() / 32767.0f;
      // Keeps the vertical factor from 0.5 to 1, so no particle starts with almost no lift: 0.2
      // becomes 0.7, while 0.8 stays.
      if (s < 0.5f) s += 0.5f;
      p->velocity[0] = std::cos(a) * std::sin(b) * velocity[0];
      p->velocity[2] = std::sin(a) * std::sin(b) * velocity[2];
      p->velocity[1] = s * velocity[1] * std::cos(b);
    }
    std::memcpy(p->position, p->origin, sizeof p->position);
    p->birthTime = clock;
    ++particleCount;
  }
}

void ParticleSystem::Update(float dt) {
  // A hidden system stops its clock as well, so its particles do not age and go on from the same
  // place when it is shown again.
  if (!IsVisible()) return;
  clock += dt;
  for (auto& p : particles) Move(*p);
  for (auto it = particles.begin(); it != particles.end();) {
    if ((*it)->expired) {
      // The iterator is advanced before the splice takes effect; afterwards the old one would walk
      // the spare list. The count drops with each move, which makes room under the limit for Emit.
      spareParticles.splice(spareParticles.end(), particles, it++);
      --particleCount;
    } else {
      ++it;
    }
  }
  if (cycle) {
    RunCycle(dt);
    // The off phase stops only new bursts. The particles alive were already moved above and live
    // out their time.
    if (!cycleOn) return;
  }
  emissionTimer -= dt;
  if (emissionTimer > 0) return;
  // The timer restarts from the full interval, so one update gives at most one burst: with an
  // interval of 0.1 and a dt of 0.35 there is one, not three.
  emissionTimer = emissionInterval;
  if (!emissionStopped) Emit();
}

// Copies the particles into successive batches of the ring and draws each batch when it is full.
// With 300 particles and an intensity of 2 there are 600 vertices: one batch of 512 and a last one
// of 88.
bool ParticleSystem::DrawRing() {
  const DWORD argb = ColourByte(colour[3]) << 24 | ColourByte(colour[0]) << 16 | ColourByte(colour[1]) << 8 |
                     ColourByte(colour[2]);
  BYTE* bytes = nullptr;
  auto lockNext = [&] {
    ringPosition += batchSize;
    if (ringPosition >= bufferSize) ringPosition = 0;
    // NOOVERWRITE promises not to touch vertices the device may still be reading, which holds
    // because the ring only moves forward. At the wrap, DISCARD asks for fresh memory instead.
    // With 2048 vertices and batches of 512, the offsets run 0, 512, 1024, 1536 and back to 0.
    const DWORD flags = ringPosition == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
    return SUCCEEDED(vertexBuffer->Lock(ringPosition * kVertexBytes, batchSize * kVertexBytes, &bytes, flags)) &&
           bytes != nullptr;
  };
  if (!lockNext()) return false;
  std::uint32_t filled = 0;
  for (const auto& p : particles) {
    // The same point is written intensity times; with additive blending each repeat brightens it.
    // An intensity of 0 draws nothing.
    for (std::int16_t k = 0; k < intensity; ++k) {
      const ParticleVertex vertex{p->position[0], p->position[1], p->position[2], argb};
      std::memcpy(bytes + filled * kVertexBytes, &vertex, kVertexBytes);
      if (++filled < batchSize) continue;
      // The buffer has to be unlocked before it is drawn. The next batch is locked straight away,
      // so the code after the loops finds a locked buffer even when the last batch came out
      // exactly full.
      vertexBuffer->Unlock();
      if (FAILED(TheDevice->DrawPrimitive(D3DPT_POINTLIST, ringPosition, batchSize))) return false;
      filled = 0;
      if (!lockNext()) return false;
    }
  }
  vertexBuffer->Unlock();
  if (filled > 0 && FAILED(TheDevice->DrawPrimitive(D3DPT_POINTLIST, ringPosition, filled))) return false;
  return true;
}

void ParticleSystem::Render() {
  if (!IsVisible() || !texture || texture->tileCount == 0 || !texture->tiles[0] || !vertexBuffer || !TheDevice) return;
  if (!screenSpace && !TheCurrentScene) return;  // the world view belongs to the current scene's camera
  IDirect3DDevice8* device = TheDevice;
  device->SetRenderState(D3DRS_ZENABLE, screenSpace ? FALSE : TRUE);
  // Particles do not write depth, so overlapping ones do not hide each other, though in the world
  // view the scene's depth can still hide them.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  // Without alphaBlend the colours are added to the background, so the texture's black parts leave
  // no trace.
  device->SetRenderState(D3DRS_SRCBLEND, alphaBlend ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, alphaBlend ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);

  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  if (screenSpace) {
    D3DXMATRIX ortho;
    // This projection is centred: x runs from -400 to 400 and y from -300 to 300 with up positive,
    // unlike the top-left pixel coordinates used for pictures.
    D3DXMatrixOrthoLH(&ortho, 800, 600, -100, 10000);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &ortho);
  } else {
    device->SetTransform(D3DTS_VIEW, &TheCurrentScene->camera.camera.View4x4);
    device->SetTransform(D3DTS_PROJECTION, &TheCurrentScene->camera.camera.Projection4x4);
  }

  device->SetTexture(0, texture->tiles[0]);
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
  device->SetRenderState(D3DRS_POINTSIZE, FloatState(particleSize));
  device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatState(0.0f));
  device->SetRenderState(D3DRS_POINTSCALE_A, FloatState(0.0f));
  device->SetRenderState(D3DRS_POINTSCALE_B, FloatState(0.0f));
  // With A and B at 0 and C at 1, the point size shrinks in proportion to the distance:
  // particleSize times the viewport height, divided by the distance. A size of 2 at distance 100
  // covers 12 pixels on a 600-pixel viewport.
  device->SetRenderState(D3DRS_POINTSCALE_C, FloatState(1.0f));
  device->SetStreamSource(0, vertexBuffer, kVertexBytes);
  device->SetVertexShader(kParticleFvf);

  DrawRing();
  // The device lets go of the buffer, so that releasing it before a device reset frees it.
  device->SetStreamSource(0, nullptr, 0);

  // Only the states below are put back. The depth test, lighting, culling, blend factors and
  // transforms keep the values set above, so later drawing cannot count on its earlier settings.
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
}

void ParticleSystem::SetActive(int on) {
  SceneObject::SetActive(on);
  if (!ambientSound[0] || !AmbientSoundAvailable()) return;
  if (on && IsVisible()) {
    // In the off phase the sound stays silent, and RunCycle starts it when the next on phase
    // begins.
    if (cycle && !cycleOn) return;
    if (!AmbientSoundPlaying(ambientSound)) AmbientSoundPlay(ambientSound, ambientSoundMode);
  } else {
    AmbientSoundStop(ambientSound);
  }
}

int ParticleSystem::HitTest(std::int16_t x, std::int16_t y) {
  if (!IsVisible() || !TheCurrentScene) return 0;
  float window[3] = {0, 0, 0};
  GrannyWorldSpaceToWindowSpace(&TheCurrentScene->camera.camera, 800, 600, position, window);
  // The projected height is counted from the bottom of the window and the mouse from the top,
  // hence the flip: 100 becomes 499.
  const float cx = window[0], cy = 599.0f - window[1];
  // The clickable square ignores the particles themselves. It reaches at least 50 pixels each way
  // from the projected position, and a larger baseRadius is taken directly as pixels.
  const float half = baseRadius > 50 ? baseRadius : 50;
  return x >= cx - half && x < cx + half && y >= cy - half && y < cy + half ? 1 : 0;
}

void ParticleSystem::Save(std::FILE* file) {
  SceneObject::Save(file);
  ChunkWriter chunk(file, kChunkSystem);
  const auto f32 = [&](float value) {
    WriteF32(file, value);
    chunk.Field();
  };
  const auto i16 = [&](std::int16_t value) {
    WriteI16(file, value);
    chunk.Field();
  };
  const auto u32 = [&](std::uint32_t value) {
    WriteU32(file, value);
    chunk.Field();
  };
  f32(colour[0]), f32(colour[1]), f32(colour[2]);
  f32(velocity[0]), f32(velocity[1]), f32(velocity[2]);
  // Stored in 16 bits, so a density from 0 to 65535 comes back unchanged.
  WriteU16(file, static_cast<std::uint16_t>(density));
  chunk.Field();
  f32(emissionInterval);
  i16(intensity), i16(baseRadius);
  f32(bounceFactor);
  i16(maxBounces);
  // The order here is the format, and Load repeats it call for call. The colour's fourth
  // component, gravity and the floor switch are not part of this chunk.
  f32(particleSize), f32(lifespan);
  i16(kind);
  u32(cycle);
  f32(onTime), f32(offTime);
  u32(screenSpace);
  chunk.Finish();
}

void ParticleSystem::Load(std::FILE* file) {
  SceneObject::Load(file);
  ChunkReader chunk;
  if (!chunk.Open(file, kChunkSystem)) return;
  const auto f32 = [&](float* value) {
    if (chunk.Next()) ReadF32(file, value);
  };
  const auto i16 = [&](std::int16_t* value) {
    if (chunk.Next()) ReadI16(file, value);
  };
  const auto u32 = [&](std::uint32_t* value) {
    if (chunk.Next()) ReadU32(file, value);
  };
  f32(&colour[0]), f32(&colour[1]), f32(&colour[2]);
  f32(&velocity[0]), f32(&velocity[1]), f32(&velocity[2]);
  // Read through a 16-bit temporary, so density changes only when the read succeeds.
  std::uint16_t storedDensity = 0;
  if (chunk.Next() && ReadU16(file, &storedDensity)) density = storedDensity;
  f32(&emissionInterval);
  i16(&intensity), i16(&baseRadius);
  f32(&bounceFactor);
  i16(&maxBounces);
  f32(&particleSize), f32(&lifespan);
  i16(&kind);
  u32(&cycle);
  f32(&onTime), f32(&offTime);
  u32(&screenSpace);
  // Has to come last, because the timers start from the emissionInterval, cycle and onTime just
  // read. If the chunk cannot be opened, the method has already returned and the emitter is not
  // reset.
  ResetEmitter();
}
