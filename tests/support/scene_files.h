// Scene-file writing for tests: a temporary data folder, chunk writers and stand-in object classes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "scene/scene_object.h"

// A fresh temporary folder that becomes the working directory for the test's lifetime.
class TempDataDir {
 public:
  TempDataDir();
  ~TempDataDir();
  const std::filesystem::path& path() const { return path_; }
  // Creates the parent folders of a data path (backslashes allowed) and returns its real path.
  std::string Prepare(const std::string& dataPath) const;
  void WriteText(const std::string& dataPath, const std::string& text) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A scene object as the record layer sees it: records its SetName calls, optionally reads and
// writes a three-field 'TEST' class chunk.
class RecordingObject : public SceneObject {
 public:
  RecordingObject(TypeTag tag, std::uint32_t flags, bool hasLayer = false);
  int SetName(const char* newName) override;
  int IsAbstract() override { return 0; }
  void Load(std::FILE* file) override;
  void Save(std::FILE* file) override;
  int HitTest(std::int16_t, std::int16_t) override { return hitAll; }
  int IsCharacter() override { return character || SceneObject::IsCharacter(); }
  void RenderBackground() override;
  void Render() override;
  void Update(float dt) override;

  // Every draw and update call of every recording object, as "back <name>", "draw <name>", "update <name>".
  static std::vector<std::string>* callLog;
  // Load calls of every recording object, and the processor time each of them takes (none unless set).
  static int loads;
  static double loadSeconds;

  int setNameCalls = 0;
  std::string nameGiven;
  bool hasLayer;
  std::int32_t layer[3] = {7, 8, 9};
  int hitAll = 0;
  int character = 0;
};

// Tags registered with the factory for the tests: a screen-shaped and a model-shaped stand-in,
// the model-shaped one with a class chunk, and a stand-in light.
constexpr TypeTag kTagTestPicture = MakeTag("TPIC");
constexpr TypeTag kTagTestModel = MakeTag("TMOD");
void RegisterTestObjectClasses();

class Scene;

// Names an object, appends it to the scene's list (which owns it from now on) and activates it.
SceneObject* AddToScene(Scene& scene, SceneObject* object, const char* name);
template <typename T>
T* AddToScene(Scene& scene, const char* name) {
  T* object = new T;
  AddToScene(scene, object, name);
  return object;
}

// Scene-file writer: chunks in the order the test calls them.
class SceneFileWriter {
 public:
  explicit SceneFileWriter(const std::string& realPath);
  ~SceneFileWriter();
  std::FILE* file() { return file_; }
  SceneFileWriter& Name(const char* name);
  SceneFileWriter& Music(const std::vector<std::pair<std::string, std::string>>& rules);
  SceneFileWriter& Events(const std::vector<std::pair<std::string, std::string>>& rules);
  SceneFileWriter& Camera(std::uint16_t count);
  SceneFileWriter& Object(SceneObject& object);
  SceneFileWriter& Tag(std::uint32_t tag);
  SceneFileWriter& Bytes(const std::string& bytes);
  SceneFileWriter& Done();
  void Close();

 private:
  std::FILE* file_;
};

// What the object's Save writes: its whole record, type tag first.
std::string RecordBytes(SceneObject& object);

// A location file of (default flag, path) entries.
void WriteLocationFile(const std::string& realPath, const std::vector<std::pair<std::int16_t, std::string>>& entries);
