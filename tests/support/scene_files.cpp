/*
 * Gives scene tests a scratch working folder, hand-built scene files and objects that log what is
 * done to them. SceneFileWriter writes chunks straight to disk in call order, with no check that
 * the sequence makes a complete scene, so a test can also produce short or unusual files.
 * RegisterTestObjectClasses ties type tags to factories of RecordingObject, whose Save and Load
 * mirror each other. The call log, load counter and load delay are static, so they carry over from
 * one test to the next unless reset.
 */
#include "support/scene_files.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "host/win32/files.h"
#include "platform/copy_text.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "scene/scene_object_list.h"
#include "support/thread_clock.h"

namespace fs = std::filesystem;

// mkdtemp fills in the X's within the string itself, hence the mutable local. The old working
// directory is saved before the switch so that the destructor can return to it.
TempDataDir::TempDataDir() {
  std::string pattern = (fs::temp_directory_path() / "dk4scene.XXXXXX").string();
  path_ = mkdtemp(pattern.data());
  previous_ = fs::current_path();
  fs::current_path(path_);
}

// Leaves the folder before deleting it. The error_code overloads keep a failed step from throwing
// out of the destructor.
TempDataDir::~TempDataDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

// For example, "a\b.txt" creates <folder>/a and returns <folder>/a/b.txt; the file itself is not
// created.
std::string TempDataDir::Prepare(const std::string& dataPath) const {
  std::string relative = dataPath;
  for (char& c : relative)
    if (c == '\\') c = '/';
  fs::path full = path_ / relative;
  fs::create_directories(full.parent_path());
  return full.string();
}

void TempDataDir::WriteText(const std::string& dataPath, const std::string& text) const {
  std::ofstream(Prepare(dataPath), std::ios::binary) << text;
}

RecordingObject::RecordingObject(TypeTag tag, std::uint32_t flags, bool layered) : hasLayer(layered) {
  typeTag = tag;
  saveFlags = flags;
}

// Null turns logging off. The vector belongs to whoever sets the pointer, which must be cleared
// before the vector goes away.
std::vector<std::string>* RecordingObject::callLog = nullptr;
int RecordingObject::loads = 0;
double RecordingObject::loadSeconds = 0;

void RecordingObject::RenderBackground() {
  if (callLog) callLog->push_back(std::string("back ") + name);
}

void RecordingObject::Render() {
  if (callLog) callLog->push_back(std::string("draw ") + name);
}

void RecordingObject::Update(float) {
  if (callLog) callLog->push_back(std::string("update ") + name);
}

// Counts and keeps the requested name before the base class handles it, so nameGiven holds the
// argument as passed.
int RecordingObject::SetName(const char* newName) {
  ++setNameCalls;
  nameGiven = newName;
  return SceneObject::SetName(newName);
}

void RecordingObject::Load(std::FILE* file) {
  ++loads;
  // Spins rather than sleeps, because ThreadSeconds advances only while this thread uses the
  // processor. With loadSeconds at 0 the loop ends on its first check.
  for (const double start = ThreadSeconds(); ThreadSeconds() - start < loadSeconds;) {
  }
  SceneObject::Load(file);
  if (!hasLayer) return;
  ChunkReader chunk;
  if (!chunk.Open(file, MakeTag("TEST"))) return;
  for (std::int32_t& value : layer) {
    // A chunk with fewer fields leaves the remaining layer values as they were, by default 7, 8
    // and 9.
    if (!chunk.Next()) break;
    ReadI32(file, &value);
  }
}

// The base record comes first and the class chunk after it, the order in which Load reads them.
void RecordingObject::Save(std::FILE* file) {
  SceneObject::Save(file);
  if (!hasLayer) return;
  ChunkWriter chunk(file, MakeTag("TEST"));
  for (std::int32_t value : layer) WriteI32(file, value), chunk.Field();
  chunk.Finish();
}

void RegisterTestObjectClasses() {
  RegisterSceneObjectClass(kTagTestPicture, [] { return static_cast<SceneObject*>(new RecordingObject(kTagTestPicture, 13)); });
  RegisterSceneObjectClass(kTagTestModel, [] { return static_cast<SceneObject*>(new RecordingObject(kTagTestModel, 15, true)); });
  RegisterSceneObjectClass(kTagPlayer, [] {
    auto* player = new RecordingObject(kTagPlayer, 15);
    player->character = 1;
    return static_cast<SceneObject*>(player);
  });
  // A light's record is its own; the stand-in stores nothing at all.
  struct TestLight : RecordingObject {
    TestLight() : RecordingObject(kTagLight, 1) {}
    void Load(std::FILE*) override {}
    void Save(std::FILE* file) override { WriteU32(file, kTagLight); }
  };
  RegisterSceneObjectClass(kTagLight, [] { return static_cast<SceneObject*>(new TestLight); });
}

SceneFileWriter::SceneFileWriter(const std::string& realPath) : file_(std::fopen(realPath.c_str(), "wb+")) {}
SceneFileWriter::~SceneFileWriter() { Close(); }

// Clearing the pointer makes a second call harmless, so a test may close the file early and still
// let the destructor run.
void SceneFileWriter::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

SceneFileWriter& SceneFileWriter::Name(const char* name) {
  WriteU32(file_, MakeTag("SCEN"));
  WriteText(file_, name, 256);
  return *this;
}

// The count precedes the pairs and is stored in 16 signed bits, which limits a list to 32767
// rules.
static void WriteRules(std::FILE* file, std::uint32_t tag, const std::vector<std::pair<std::string, std::string>>& rules) {
  WriteU32(file, tag);
  WriteI16(file, static_cast<std::int16_t>(rules.size()));
  for (const auto& [first, second] : rules) WriteText(file, first.c_str(), 256), WriteText(file, second.c_str(), 256);
}

SceneFileWriter& SceneFileWriter::Music(const std::vector<std::pair<std::string, std::string>>& rules) {
  WriteRules(file_, MakeTag("MUSC"), rules);
  return *this;
}

SceneFileWriter& SceneFileWriter::Events(const std::vector<std::pair<std::string, std::string>>& rules) {
  WriteRules(file_, MakeTag("EVNT"), rules);
  return *this;
}

// Writes only the first `count` of 20 fields, to imitate shorter camera records. With 16, the 15
// floats and the 800 are written and the rest is left out; above 20, the stored count grows but no
// data follows.
SceneFileWriter& SceneFileWriter::Camera(std::uint16_t count) {
  // Ambient, position, angles, offset, lens and clip planes, two unused words, spacing, a 64 x 64 grid.
  WriteU32(file_, MakeTag("CAMR"));
  WriteU16(file_, count);
  const float floats[15] = {0.25f, 0.5f, 0.75f, 0, 100, 800, 0.3f, 0, 0, 0, 0, 0, 0.6108652f, 10, 10000};
  int written = 0;
  // The counter advances for skipped floats too, so it is 15 after the loop whatever `count` is.
  for (float f : floats)
    if (written++ < count) WriteF32(file_, f);
  if (written++ < count) WriteU16(file_, 800);
  if (written++ < count) WriteU16(file_, 0);
  if (written++ < count) WriteI16(file_, 50);
  if (written++ < count) WriteI16(file_, 64);
  if (written++ < count) {
    std::string grid(64 * 64, '\0');
    // One nonzero cell, at 1 * 64 + 36, lets a test tell a loaded grid from an empty one.
    grid[100] = 1;
    std::fwrite(grid.data(), 1, grid.size(), file_);
  }
  return *this;
}

SceneFileWriter& SceneFileWriter::Object(SceneObject& object) {
  object.Save(file_);
  return *this;
}

SceneFileWriter& SceneFileWriter::Tag(std::uint32_t tag) {
  WriteU32(file_, tag);
  return *this;
}

SceneFileWriter& SceneFileWriter::Bytes(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  return *this;
}

SceneFileWriter& SceneFileWriter::Done() { return Tag(MakeTag("DONE")); }

void WriteLocationFile(const std::string& realPath, const std::vector<std::pair<std::int16_t, std::string>>& entries) {
  std::FILE* file = std::fopen(realPath.c_str(), "wb");
  WriteI16(file, static_cast<std::int16_t>(entries.size()));
  for (const auto& [flag, path] : entries) WriteI16(file, flag), WriteText(file, path.c_str(), 256);
  std::fclose(file);
}

// The file position after Save gives the record's length, and the final resize trims the string if
// fewer bytes are read back. Empty when no temporary file can be made.
std::string RecordBytes(SceneObject& object) {
  std::FILE* file = std::tmpfile();
  if (!file) return {};
  object.Save(file);
  std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return bytes;
}

// Copies the name directly, so this step does not add to a RecordingObject's setNameCalls. The
// separate count is raised along with the list, and activation comes last, once the object is
// named and listed.
SceneObject* AddToScene(Scene& scene, SceneObject* object, const char* name) {
  CopyText(object->name, name);
  scene.objects->objects.push_back(object);
  ++scene.objects->count;
  object->SetActive(1);
  return object;
}
