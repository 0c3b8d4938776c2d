// The base of everything placed in a scene. The 25 virtual operations keep a fixed order that every
// class follows; classes are told apart by their type tag alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>

#include "host/d3d8/d3d8.h"
#include "host/win32/types.h"
#include "platform/link.h"
#include "scene/type_tag.h"

class EventQueue;

// Truncates toward zero; values a damaged file puts out of range (or NaN) give 0.
LONG TruncateToLong(float value);

// GetCaption evaluates the condition, while GetUseCaption only matches its text. A non-empty
// captionOverride replaces caption.
struct ObjectCaptionRule {
  char condition[256] = "";
  char caption[256] = "";
  char captionOverride[256] = "";
};

// GetEvents evaluates the condition; GetWrongEvents only looks for the verb and "wrong" in its
// text.
struct ObjectEventRule {
  char condition[256] = "";
  char events[256] = "";
};

// Optional groups of the stored record, chosen by each class's save flags.
constexpr std::uint32_t kSavePosition = 1;
// Each group has its own bit, so they combine by OR: position with material is 1 | 4 = 5.
constexpr std::uint32_t kSaveRotation = 2;
constexpr std::uint32_t kSaveMaterial = 4;
constexpr std::uint32_t kSaveEvents = 8;

class SceneObject : public Linkable {
 public:
  SceneObject();
  // Copying goes through CopyFrom, which clones the rules and leaves typeTag, active, visible,
  // lightIndex and notifyQueue of the target alone.
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  // Slots 0 to 24, in this order.
  virtual ~SceneObject();
  virtual int SetName(const char* newName);
  virtual void Render();
  virtual void RenderBackground();
  virtual void Update(float dt);
  virtual void Play();
  virtual int OnKey(std::uint32_t key, std::uint32_t data);
  virtual int HitTest(std::int16_t x, std::int16_t y);
  virtual int ContainsPoint(std::int16_t x, std::int16_t y);
  virtual int IsAbstract();
  virtual void BeginDrag(std::int16_t x, std::int16_t y);
  virtual void Drag(std::int16_t x, std::int16_t y);
  virtual void EndDrag(std::int16_t x, std::int16_t y);
  virtual void CopyFrom(const SceneObject& other);
  virtual void Save(std::FILE* file);
  virtual void Load(std::FILE* file);
  virtual void SetActive(int on);
  virtual void Refresh();
  virtual int IsVisible();
  virtual void Reserved(int value);
  virtual void Hide();
  virtual void Show();
  virtual void Init();
  virtual void AnchorRect();
  virtual int IsCharacter();

  void GetCaption(char* out, int useOnly);
  int GetUseCaption(const char* verb, char* out, SceneObject* other);
  int GetEvents(char* out, int useOnly);
  int GetWrongEvents(const char* verb, char* out);
  int HasEvents();
  float GetSortDepth();

  float rotation[3] = {0, 0, 0};
  float position[3] = {0, 0, 0};
  D3DMATRIX worldMatrix;
  D3DMATERIAL8 material;
  float sortDepth = 0;
  char name[256] = "";
  char defaultCaption[256] = "";
  char defaultCaptionOverride[256] = "";
  char defaultEvents[256] = "";
  char visibilityCondition[256] = "";
  std::list<std::unique_ptr<ObjectCaptionRule>> captionRules;
  std::list<std::unique_ptr<ObjectEventRule>> eventRules;
  TypeTag typeTag = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::uint32_t active = 0;
  std::uint32_t visible = 1;
  std::uint32_t alphaBlend = 0;
  std::uint32_t lighting = 1;
  std::uint32_t isDefaultPlayer = 0;
  std::uint16_t lightIndex = 0;
  RECT screenRect = {0, 0, 0, 0};
  RECT loadedRect = {0, 0, 0, 0};
  POINT anchorOffset = {0, 0};
  float scale[3] = {1, 1, 1};
  std::uint32_t reservedFlag = 1;
  float moveSpeed = 1000;
  Link<EventQueue> notifyQueue;  // none once the queue is deleted
  std::uint32_t classFlag = 0;
  std::uint32_t locked = 0;
  // When set, a GraphicsSetting of 0 makes IsVisible answer 0 and keeps Show from starting the
  // sound.
  std::uint32_t nonEssential = 0;
  std::uint32_t saveFlags = 0;
  char ambientSound[256] = "";
  // With 0, Hide and Show leave the ambient sound alone; other values are handed to
  // AmbientSoundPlay.
  std::uint32_t ambientSoundMode = 0;
  std::int16_t soundFrame = 0;
};
