// The device's insides, shared by its source files: the GL context and targets, every state the
// game can set, recorded state blocks and the test hooks' switches.
#pragma once

#include <map>
#include <memory>
#include <new>
#include <utility>
#include <unordered_set>
#include <vector>

#include "host/d3d8/d3d8.h"
#include "host/d3d8/gl.h"
#include "host/d3d8/window_pixels.h"

struct LightSlot {
  D3DLIGHT8 light{};
  bool enabled = false;
};

// Everything a state block can hold. Pointers are not counted references here; the device and
// the blocks count them where they store them.
struct DeviceStates {
  DWORD render[kD3dRenderStateCount] = {};
  DWORD stage[kD3dTextureStageCount][kD3dTextureStageStateCount] = {};
  IDirect3DBaseTexture8* textures[kD3dTextureStageCount] = {};
  D3DMATRIX world{}, view{}, projection{};
  D3DVIEWPORT8 viewport{};
  D3DMATERIAL8 material{};
  DWORD vertexShader = 0;
  DWORD pixelShader = 0;
  std::map<DWORD, LightSlot> lights;
  IDirect3DVertexBuffer8* stream = nullptr;
  UINT streamStride = 0;
  IDirect3DIndexBuffer8* indices = nullptr;
  UINT baseVertex = 0;
};

// Which states a block holds.
struct StateMask {
  bool render[kD3dRenderStateCount] = {};
  bool stage[kD3dTextureStageCount][kD3dTextureStageStateCount] = {};
  bool textures[kD3dTextureStageCount] = {};
  bool world = false, view = false, projection = false, viewport = false, material = false;
  bool vertexShader = false, pixelShader = false, stream = false, indices = false;
  std::map<DWORD, bool> lights;  // index -> light record recorded (enable is recorded with it)
};

struct StateBlock {
  StateMask mask;
  DeviceStates values;
};

enum class LossState { Operational, Lost, Resettable };

struct DeviceCore {
  IDirect3DDevice8* self = nullptr;
  SDL_Window* window = nullptr;
  bool ownsWindow = false;
  SDL_GLContext context = nullptr;
  D3DPRESENT_PARAMETERS params{};
  int width = 800, height = 600;
  D3DCAPS8 caps{};

  // The two targets of the flip chain: the next frame is drawn into the back one while the front
  // one holds the image presented last. A frame that the window shows unscaled is drawn into the
  // window itself instead (drawFbo 0), and its image is read back from the window when asked for.
  GLuint backFbo = 0, backColor = 0, backDepth = 0;
  GLuint frontFbo = 0, frontColor = 0;
  GLuint drawFbo = 0;
  bool frontInWindow = false;
  std::unique_ptr<WindowPixels> windowPixels;  // null where the window cannot be read back
  bool windowHasDepthStencil = false;
  GLuint copyFbo = 0, copyColor = 0;  // pixels copied onto a frame drawn in the window pass here
  GLuint whiteTexture = 0;  // bound where a stage combines colours without a texture
  bool presentedOnce = false;
  IDirect3DSurface8* backBuffer = nullptr;

  // What the depth buffer of the draw target holds: while depthKnown, every value outside
  // depthDirty (target pixels, rows from the top) is depthValue (depth_extent.cpp).
  bool depthKnown = false;
  bool depthInWindow = false;  // the knowledge is of the window's depth buffer, not the targets'
  float depthValue = 1.0f;
  RECT depthDirty{};

  bool inScene = false;
  LossState loss = LossState::Operational;
  int failResets = 0;
  int resets = 0;
  int drawCalls = 0;
  int presents = 0;

  DeviceStates state;
  StateBlock* recording = nullptr;
  std::map<DWORD, std::unique_ptr<StateBlock>> blocks;
  DWORD nextBlock = 1;

  std::unordered_set<IDirect3DResource8*> resources;
  std::vector<float> scratch;  // vertices converted for drawing
  std::vector<std::uint32_t> copyPixels;  // a rectangle copied onto the draw target, bottom row first

  ~DeviceCore();
};

// Makes an object whose memory may be large; null when there is not enough memory.
template <typename T, typename... Args>
T* NewOrNull(Args&&... args) {
  try {
    return new T(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Defaults of every state, as a fresh or reset device has them.
void SetDefaultStates(DeviceStates& states, int width, int height);
// Counted references held in a state set.
void AddStateReferences(DeviceStates& states);
void ReleaseStateReferences(DeviceStates& states);

// Creates the GL context and targets; false on failure.
bool CreateGlTargets(DeviceCore& core);
void DestroyGlTargets(DeviceCore& core);
// The colour and depth targets alone, at the core's size, in the current context.
bool MakeTargets(DeviceCore& core);
void DestroyTargets(DeviceCore& core);
// Reads a framebuffer's colour into A8R8G8B8 rows from the top.
std::vector<std::uint32_t> ReadFramebuffer(DeviceCore& core, GLuint fbo);
// The image presented last, rows from the top; empty when it cannot be read back.
std::vector<std::uint32_t> ReadPresented(DeviceCore& core);
// Binds the framebuffer that the current frame is drawn into.
void BindDrawTarget(DeviceCore& core);
// Writes w x h A8R8G8B8 pixels (rows from the bottom) at (x, y) of the frame being drawn.
void CopyOntoDrawTarget(DeviceCore& core, int x, int y, int w, int h, const std::uint32_t* pixels);
