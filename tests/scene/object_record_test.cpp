// The scene-object layer of object records: field counts, groups, scale, overrides, class chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "scene/caption_overrides.h"
#include "scene/record_io.h"
#include "support/scene_files.h"

namespace {

// One stored field and the test for its equality in two objects. The place of a Field in the list
// from RecordFields is its place in the record, which is what FieldCountTest compares with the
// stored count.
struct Field {
  const char* name;
  std::uint32_t group;  // save flag that must be set, 0 for always present
  std::function<bool(const SceneObject&, const SceneObject&)> same;
};

// Every stored field of the scene-object layer in record order (a list counts once).
std::vector<Field> RecordFields(std::uint32_t flags) {
  using O = const SceneObject&;
  std::vector<Field> all = {
      {"name", 0, [](O a, O b) { return !std::strcmp(a.name, b.name); }},
      {"defaultCaption", 0, [](O a, O b) { return !std::strcmp(a.defaultCaption, b.defaultCaption); }},
      {"alphaBlend", 0, [](O a, O b) { return a.alphaBlend == b.alphaBlend; }},
      {"lighting", 0, [](O a, O b) { return a.lighting == b.lighting; }},
      {"position x", kSavePosition, [](O a, O b) { return a.position[0] == b.position[0]; }},
      {"position y", kSavePosition, [](O a, O b) { return a.position[1] == b.position[1]; }},
      {"position z", kSavePosition, [](O a, O b) { return a.position[2] == b.position[2]; }},
      {"rotation x", kSaveRotation, [](O a, O b) { return a.rotation[0] == b.rotation[0]; }},
      {"rotation y", kSaveRotation, [](O a, O b) { return a.rotation[1] == b.rotation[1]; }},
      {"rotation z", kSaveRotation, [](O a, O b) { return a.rotation[2] == b.rotation[2]; }},
  };
  const char* colours[4] = {"diffuse", "ambient", "specular", "emissive"};
  // Adds twelve fields, red, green and blue of four colours. Stepping a pointer from Diffuse works
  // because the Direct3D material holds the four colours one after another, so the names above
  // must keep that order. Alpha is not compared. The lambdas capture c and k by value because they
  // outlive the loop.
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 3; ++k) {
      all.push_back({colours[c], kSaveMaterial, [c, k](O a, O b) {
                       const D3DCOLORVALUE* ca = &a.material.Diffuse + c;
                       const D3DCOLORVALUE* cb = &b.material.Diffuse + c;
                       const float fa[3] = {ca->r, ca->g, ca->b}, fb[3] = {cb->r, cb->g, cb->b};
                       return fa[k] == fb[k];
                     }});
    }
  }
  // The order here matters as much as the contents: scale x stands apart from scale y and z, with
  // moveSpeed and visibilityCondition between them. A count that ends between them loads x and
  // leaves y and z at their defaults.
  std::vector<Field> rest = {
      {"power", kSaveMaterial, [](O a, O b) { return a.material.Power == b.material.Power; }},
      {"isDefaultPlayer", 0, [](O a, O b) { return a.isDefaultPlayer == b.isDefaultPlayer; }},
      {"rect left", 0, [](O a, O b) { return a.screenRect.left == b.screenRect.left; }},
      {"rect top", 0, [](O a, O b) { return a.screenRect.top == b.screenRect.top; }},
      {"rect right", 0, [](O a, O b) { return a.screenRect.right == b.screenRect.right; }},
      {"rect bottom", 0, [](O a, O b) { return a.screenRect.bottom == b.screenRect.bottom; }},
      {"defaultEvents", kSaveEvents, [](O a, O b) { return !std::strcmp(a.defaultEvents, b.defaultEvents); }},
      {"caption rules", kSaveEvents,
       [](O a, O b) {
         // Equal sizes are checked first, because the loop tests just the first iterator for its
         // end and would otherwise run past a shorter second list.
         if (a.captionRules.size() != b.captionRules.size()) return false;
         for (auto i = a.captionRules.begin(), j = b.captionRules.begin(); i != a.captionRules.end(); ++i, ++j)
           if (std::strcmp((*i)->condition, (*j)->condition) || std::strcmp((*i)->caption, (*j)->caption)) return false;
         return true;
       }},
      {"event rules", kSaveEvents,
       [](O a, O b) {
         if (a.eventRules.size() != b.eventRules.size()) return false;
         for (auto i = a.eventRules.begin(), j = b.eventRules.begin(); i != a.eventRules.end(); ++i, ++j)
           if (std::strcmp((*i)->condition, (*j)->condition) || std::strcmp((*i)->events, (*j)->events)) return false;
         return true;
       }},
      {"scale x", 0, [](O a, O b) { return a.scale[0] == b.scale[0]; }},
      {"moveSpeed", 0, [](O a, O b) { return a.moveSpeed == b.moveSpeed; }},
      {"visibilityCondition", 0, [](O a, O b) { return !std::strcmp(a.visibilityCondition, b.visibilityCondition); }},
      {"scale y", 0, [](O a, O b) { return a.scale[1] == b.scale[1]; }},
      {"scale z", 0, [](O a, O b) { return a.scale[2] == b.scale[2]; }},
      {"reservedFlag", 0, [](O a, O b) { return a.reservedFlag == b.reservedFlag; }},
      {"locked", 0, [](O a, O b) { return a.locked == b.locked; }},
      {"nonEssential", 0, [](O a, O b) { return a.nonEssential == b.nonEssential; }},
      {"ambientSound", 0, [](O a, O b) { return !std::strcmp(a.ambientSound, b.ambientSound); }},
      {"ambientSoundMode", 0, [](O a, O b) { return a.ambientSoundMode == b.ambientSoundMode; }},
      {"soundFrame", 0, [](O a, O b) { return a.soundFrame == b.soundFrame; }},
      {"sortDepth", 0, [](O a, O b) { return a.sortDepth == b.sortDepth; }},
  };
  all.insert(all.end(), rest.begin(), rest.end());
  std::vector<Field> present;
  // Dropping the fields of groups that are not saved closes the gaps, so later fields move up. Of
  // 43 fields, flags 13 leave out the three rotation fields and give 40, while flags 11 leave out
  // the twelve colour parts and power and give 30.
  for (const Field& f : all)
    if (f.group == 0 || (flags & f.group)) present.push_back(f);
  return present;
}

// An object whose every stored field differs from its default.
void FillEveryField(SceneObject& o) {
  std::strcpy(o.name, "pictures\\lamp.tga");
  std::strcpy(o.defaultCaption, "Old lamp");
  o.alphaBlend = 1;
  o.lighting = 0;
  // Components get different values, such as position 10, 11, 12 and scale 2, 3, 4, so that a load
  // that swaps two of them is noticed.
  for (int i = 0; i < 3; ++i) o.position[i] = 10.0f + i, o.rotation[i] = 0.5f + i, o.scale[i] = 2.0f + i;
  o.material.Diffuse = {0.1f, 0.2f, 0.3f, 1};
  o.material.Ambient = {0.4f, 0.5f, 0.6f, 1};
  o.material.Specular = {0.7f, 0.8f, 0.9f, 1};
  o.material.Emissive = {0.15f, 0.25f, 0.35f, 1};
  o.material.Power = 12;
  o.isDefaultPlayer = 1;
  o.screenRect = {5, 6, 105, 206};
  std::strcpy(o.defaultEvents, "walk 3 4,talk a");
  auto caption = std::make_unique<ObjectCaptionRule>();
  std::strcpy(caption->condition, "use hammer");
  std::strcpy(caption->caption, "Break it");
  o.captionRules.push_back(std::move(caption));
  auto event = std::make_unique<ObjectEventRule>();
  std::strcpy(event->condition, "gotkey");
  std::strcpy(event->events, "open door");
  o.eventRules.push_back(std::move(event));
  o.moveSpeed = 250;
  std::strcpy(o.visibilityCondition, "!gone");
  o.reservedFlag = 0;
  // Zero is the telling value in a picture record: a load that stops before this field leaves
  // locked at 1 there.
  o.locked = 0;
  o.nonEssential = 1;
  std::strcpy(o.ambientSound, "sounds\\hum.wav");
  o.ambientSoundMode = 1;
  o.soundFrame = 4;
  o.sortDepth = -3;
}

// Writes the whole record, starting with its tag of four bytes and its field count of two. A
// second save in the same folder needs its own file name, or it replaces the first.
std::string SaveToFile(TempDataDir& dir, SceneObject& o, const char* file = "record.bin") {
  std::string path = dir.Prepare(file);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  o.Save(f);
  std::fclose(f);
  return path;
}

// Changes the count and nothing else: offset 4 skips the tag, and "r+b" overwrites in place
// without shortening the file. All fields stay stored behind the new count, so what a load leaves
// out is due to the count and not to missing data.
void PatchCount(const std::string& path, std::int16_t count) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  std::fseek(f, 4, SEEK_SET);
  WriteI16(f, count);
  std::fclose(f);
}

// Loads the record after its tag into the object.
void LoadRecord(const std::string& path, SceneObject& o) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::uint32_t tag;
  // The tag has to be consumed here because Load starts at the field count. Its value is not used,
  // since the caller has already built an object of the wanted tag.
  ReadU32(f, &tag);
  o.Load(f);
  std::fclose(f);
}

// Here count is the number patched into the record and expectedRead the number of fields that
// should then come from the file. They differ when the count is negative or larger than the number
// of fields present.
struct CountCase {
  const char* shape;
  TypeTag tag;
  std::uint32_t flags;
  std::int16_t count;
  int expectedRead;
};

class FieldCountTest : public ::testing::TestWithParam<CountCase> {};

// Saves a filled object, patches the count and loads the result into a fresh one. Fields before
// expectedRead must equal the source and the later ones an untouched object, so both a field read
// too few and a field read too many fail.
TEST_P(FieldCountTest, ReadsTheCountedFieldsAndKeepsDefaultsForTheRest) {
  const CountCase c = GetParam();
  TempDataDir dir;
  RecordingObject source(c.tag, c.flags);
  FillEveryField(source);
  const std::string path = SaveToFile(dir, source);
  PatchCount(path, c.count);

  RecordingObject loaded(c.tag, c.flags);
  RecordingObject defaults(c.tag, c.flags);
  // Loading a picture record presets locked to 1 before any field is read, so a newly built object
  // is not yet the right comparison for a field left out.
  if (c.tag == kTagObject2D) defaults.locked = 1;
  LoadRecord(path, loaded);

  const std::vector<Field> fields = RecordFields(c.flags);
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    const SceneObject& expected = i < c.expectedRead ? static_cast<SceneObject&>(source) : defaults;
    EXPECT_TRUE(fields[i].same(loaded, expected)) << c.shape << " count " << c.count << ": field " << i + 1 << " "
                                                  << fields[i].name;
  }
  // The name is handed over once whatever the count. With count 0 that call still happens and
  // passes an empty name.
  EXPECT_EQ(loaded.setNameCalls, 1);
  EXPECT_EQ(loaded.nameGiven, c.expectedRead >= 1 ? source.name : "");
  EXPECT_EQ(loaded.loadedRect.right, loaded.screenRect.right);
}

// Count 0 reads nothing, -1 reads everything, and 41 or 100 stop at the last field present. Others
// end inside a group: model count 9 covers seven fields up to position z, then rotation x and y,
// leaving rotation z at its default. Model count 32 ends right after scale x.
INSTANTIATE_TEST_SUITE_P(
    Records, FieldCountTest,
    ::testing::Values(CountCase{"picture", kTagObject2D, 13, 0, 0}, CountCase{"picture", kTagObject2D, 13, 1, 1},
                      CountCase{"picture", kTagObject2D, 13, 2, 2}, CountCase{"picture", kTagObject2D, 13, 21, 21},
                      CountCase{"picture", kTagObject2D, 13, 40, 40}, CountCase{"picture", kTagObject2D, 13, 41, 40},
                      CountCase{"picture", kTagObject2D, 13, -1, 40}, CountCase{"model", kTagTestModel, 15, 0, 0},
                      CountCase{"model", kTagTestModel, 15, 1, 1}, CountCase{"model", kTagTestModel, 15, 2, 2},
                      CountCase{"model", kTagTestModel, 15, 9, 9}, CountCase{"model", kTagTestModel, 15, 32, 32},
                      CountCase{"model", kTagTestModel, 15, 43, 43}, CountCase{"model", kTagTestModel, 15, 100, 43},
                      CountCase{"particles", kTagParticles, 11, 30, 30}),
    [](const ::testing::TestParamInfo<CountCase>& info) {
      // GoogleTest accepts just letters, digits and underscores in these names, so the minus sign
      // is spelled out: -1 becomes "picture_count_minus1".
      const int count = info.param.count;
      return std::string(info.param.shape) + "_count_" + (count < 0 ? "minus" + std::to_string(-count) : std::to_string(count));
    });

TEST(ObjectRecord, WritesTheCountOfPresentFieldsForEachClassShape) {
  struct Shape {
    std::uint32_t flags;
    std::uint16_t fields;
  };
  // The tag is the same for the three shapes, which shows that the save flags decide the count and
  // not the class tag.
  for (Shape shape : {Shape{13, 40}, Shape{11, 30}, Shape{15, 43}}) {
    TempDataDir dir;
    RecordingObject o(kTagTestModel, shape.flags);
    const std::string path = SaveToFile(dir, o);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::uint32_t tag = 0;
    std::uint16_t count = 0;
    ReadU32(f, &tag);
    ReadU16(f, &count);
    std::fclose(f);
    EXPECT_EQ(tag, kTagTestModel);
    EXPECT_EQ(count, shape.fields) << "save flags " << shape.flags;
  }
}

TEST(ObjectRecord, TagIsStoredLittleEndianSoTheCharactersAppearReversed) {
  TempDataDir dir;
  RecordingObject o(kTagObject2D, 13);
  const std::string path = SaveToFile(dir, o);
  char bytes[4];
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_EQ(std::fread(bytes, 1, 4, f), 4u);
  std::fclose(f);
  // The lowest byte is stored first: 0x42 is B, then 0x4F is O, 0x44 is D and 0x32 is 2.
  EXPECT_EQ(std::string(bytes, 4), "BOD2");
  EXPECT_EQ(kTagObject2D, 0x32444F42u);
}

TEST(ObjectRecord, ScreenObjectsStoreNoRotationGroup) {
  // Name, caption, two flags and the position lead; what follows is material in a screen object
  // and rotation in a model.
  const long afterPosition = 4 + 2 + 256 + 256 + 4 + 4 + 12;
  // The offset comes to 538 bytes. The float found there is the red of Diffuse, 0.1, when rotation
  // is left out, and rotation x, 0.5, when it is stored. Exact comparison works because the same
  // float bits are written and read back.
  for (auto [flags, expected] : {std::pair<std::uint32_t, float>{13, 0.1f}, {15, 0.5f}}) {
    TempDataDir dir;
    RecordingObject o(kTagTestModel, flags);
    FillEveryField(o);
    const std::string path = SaveToFile(dir, o);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, afterPosition, SEEK_SET);
    float next = 0;
    ReadF32(f, &next);
    std::fclose(f);
    EXPECT_EQ(next, expected) << "save flags " << flags;
  }
}

TEST(ObjectRecord, ScaleMinusOneMeansEqualToScaleX) {
  struct Case {
    float y, z, wantY, wantZ;
  };
  // Exactly -1 is the marker, not negative numbers in general: -1.5 is kept as it is, while -1
  // takes the 2 of scale x. Y and z are resolved separately.
  for (Case c : {Case{-1.0f, -1.0f, 2.0f, 2.0f}, Case{-1.5f, -1.0f, -1.5f, 2.0f}, Case{3.0f, -1.0f, 3.0f, 2.0f}}) {
    TempDataDir dir;
    RecordingObject o(kTagTestModel, 15);
    o.scale[0] = 2.0f, o.scale[1] = c.y, o.scale[2] = c.z;
    const std::string path = SaveToFile(dir, o);
    RecordingObject loaded(kTagTestModel, 15);
    LoadRecord(path, loaded);
    EXPECT_EQ(loaded.scale[1], c.wantY);
    EXPECT_EQ(loaded.scale[2], c.wantZ);
  }
}

TEST(ObjectRecord, LockedIsSetForThePictureTagsUnlessStored) {
  for (TypeTag tag : {kTagObject2D, kTagAnimation2D, kTagVideo, kTagHotspot, kTagTestModel}) {
    TempDataDir dir;
    RecordingObject o(tag, 13);
    const std::string path = SaveToFile(dir, o);
    // Count 2 ends after the name and the default caption, so locked is not read and shows what
    // the load presets. The flags are the same for all five tags, which leaves the tag as the
    // thing that decides.
    PatchCount(path, 2);
    RecordingObject loaded(tag, 13);
    LoadRecord(path, loaded);
    const bool picture = tag == kTagObject2D || tag == kTagAnimation2D || tag == kTagVideo;
    EXPECT_EQ(loaded.locked, picture ? 1u : 0u);
  }
}

TEST(ObjectRecord, SaveThenLoadGivesBackEveryStoredField) {
  TempDataDir dir;
  RecordingObject source(kTagTestModel, 15);
  FillEveryField(source);
  // A second event rule makes the list longer than one, so its length and order are tested too.
  auto second = std::make_unique<ObjectEventRule>();
  std::strcpy(second->condition, "use key");
  std::strcpy(second->events, "anim x");
  source.eventRules.push_back(std::move(second));
  const std::string path = SaveToFile(dir, source);
  RecordingObject loaded(kTagTestModel, 15);
  LoadRecord(path, loaded);
  for (const Field& f : RecordFields(15)) EXPECT_TRUE(f.same(loaded, source)) << f.name;
  // Saving the loaded object writes the same bytes again.
  const std::string again = SaveToFile(dir, loaded, "again.bin");
  // Comparing bytes goes further than the field list, which ignores the colours' alpha and
  // whatever follows the end of a text inside its 256 bytes.
  std::ifstream a(path, std::ios::binary), b(again, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

TEST(ObjectRecord, LongStoredTextsAreCutAndTerminated) {
  TempDataDir dir;
  const std::string path = dir.Prepare("long.bin");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  WriteU32(f, kTagTestModel);
  WriteU16(f, 1);
  // The text fills its 256 bytes without a terminator. The last byte has to give way to one, so
  // 255 characters remain.
  const std::string full(256, 'x');
  std::fwrite(full.data(), 1, 256, f);
  std::fclose(f);
  RecordingObject loaded(kTagTestModel, 15);
  LoadRecord(path, loaded);
  EXPECT_EQ(std::strlen(loaded.name), 255u);
}

TEST(ObjectRecord, AFileEndingInsideTheRecordKeepsTheRestAndStillNamesTheObject) {
  TempDataDir dir;
  RecordingObject source(kTagTestModel, 15);
  FillEveryField(source);
  // The cut below adds up the stored sizes: tag 4, count 2, two texts of 256, two flags 8,
  // position 12, rotation 12, thirteen material floats 52, isDefaultPlayer 4, rectangle 16,
  // default events 256 and the rule count 2. The last 100 bytes end inside the first caption rule.
  const std::string path = SaveToFile(dir, source);
  // Cut inside the caption rules: name and caption survive, the rule count reads, rules do not.
  std::filesystem::resize_file(path, 4 + 2 + 256 + 256 + 8 + 12 + 12 + 52 + 4 + 16 + 256 + 2 + 100);
  RecordingObject loaded(kTagTestModel, 15);
  // Neither the stored 250 nor a value set by the constructor, so finding 77 afterwards proves
  // that the load did not touch a field behind the cut.
  loaded.moveSpeed = 77;
  LoadRecord(path, loaded);
  EXPECT_STREQ(loaded.name, source.name);
  EXPECT_STREQ(loaded.defaultEvents, source.defaultEvents);
  // The stored count promises one rule, but a rule that is cut off is not kept half filled.
  EXPECT_TRUE(loaded.captionRules.empty());
  EXPECT_TRUE(loaded.eventRules.empty());
  EXPECT_EQ(loaded.moveSpeed, 77);
  EXPECT_EQ(loaded.setNameCalls, 1);
}

TEST(ObjectRecord, CaptionsTakeOverridesButEventsNever) {
  TempDataDir dir;
  // The third line is bait: its key equals the event texts set below, so an override wrongly
  // applied to events would turn them into "never".
  dir.WriteText("scenes\\scenes.txt", "Old lamp=Brass lamp\nBreak it=Smash it\nopen door=never\n");
  // The table has to be filled before LoadRecord, because the overrides are expected beside the
  // stored texts as soon as the record is loaded.
  LoadCaptionOverrides();
  RecordingObject source(kTagTestModel, 15);
  FillEveryField(source);
  std::strcpy(source.defaultCaption, "OLD LAMP");
  std::strcpy(source.defaultEvents, "open door");
  // An empty condition lets the rule apply without any game state, so GetEvents, and GetCaption
  // through the caption rule below, reach the rule texts.
  source.eventRules.front()->condition[0] = '\0';
  std::strcpy(source.eventRules.front()->events, "open door");
  source.captionRules.front()->condition[0] = '\0';
  const std::string path = SaveToFile(dir, source);
  RecordingObject loaded(kTagTestModel, 15);
  LoadRecord(path, loaded);
  EXPECT_STREQ(loaded.defaultCaption, "OLD LAMP");
  EXPECT_STREQ(loaded.defaultCaptionOverride, "Brass lamp");
  EXPECT_STREQ(loaded.captionRules.front()->caption, "Break it");
  EXPECT_STREQ(loaded.captionRules.front()->captionOverride, "Smash it");
  char out[256];
  loaded.GetCaption(out, 0);
  EXPECT_STREQ(out, "Smash it");
  loaded.GetEvents(out, 0);
  EXPECT_STREQ(out, "open door");
  // A matching caption rule comes before the default caption. With the rules gone, GetCaption
  // falls back to the default, again preferring its override.
  loaded.captionRules.clear();
  loaded.GetCaption(out, 0);
  EXPECT_STREQ(out, "Brass lamp");
}

// The source writes no class chunk while the loading object looks for one and meets the tag NEXT
// instead. It must step back over those four bytes, or whatever is stored next would be read from
// the wrong place.
TEST(ClassChunk, AMissingChunkLeavesItsFourBytesAndTheLayerItsDefaults) {
  TempDataDir dir;
  const std::string path = dir.Prepare("chunk.bin");
  RecordingObject source(kTagTestModel, 15, false);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  source.Save(f);
  WriteU32(f, MakeTag("NEXT"));
  std::fclose(f);
  RecordingObject loaded(kTagTestModel, 15, true);
  f = std::fopen(path.c_str(), "rb");
  std::uint32_t tag;
  ReadU32(f, &tag);
  loaded.Load(f);
  // NEXT is the last thing in the file, so this read would fail if Load had kept the four bytes.
  ASSERT_TRUE(ReadU32(f, &tag));
  std::fclose(f);
  EXPECT_EQ(tag, MakeTag("NEXT"));
  EXPECT_EQ(loaded.layer[0], 7);
  EXPECT_EQ(loaded.layer[2], 9);
}

TEST(ClassChunk, CountOneReadsTheFirstFieldAndCountZeroReadsThemAll) {
  struct Case {
    std::int16_t count;
    std::int32_t want[3];
  };
  // Unlike the record's own count, where 0 means no fields, a chunk count of 0 or below reads them
  // all. Count 1 gives 1, 8, 9: the first value from the file, the other two as they were.
  for (Case c : {Case{1, {1, 8, 9}}, Case{2, {1, 2, 9}}, Case{0, {1, 2, 3}}, Case{3, {1, 2, 3}}, Case{-4, {1, 2, 3}}, Case{9, {1, 2, 3}}}) {
    TempDataDir dir;
    const std::string path = dir.Prepare("chunk.bin");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    WriteU32(f, MakeTag("TEST"));
    WriteI16(f, c.count);
    // All three values are written whatever the count says, so a short read comes from the count
    // and not from the end of the file.
    for (std::int32_t v : {1, 2, 3}) WriteI32(f, v);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    ChunkReader chunk;
    ASSERT_TRUE(chunk.Open(f, MakeTag("TEST")));
    std::int32_t got[3] = {7, 8, 9};
    // Next is asked before each read and ends the loop once the count is used up. For counts 0, -4
    // and 9 it is the size of the array that ends it.
    for (std::int32_t& v : got) {
      if (!chunk.Next()) break;
      ReadI32(f, &v);
    }
    std::fclose(f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], c.want[i]) << "count " << c.count << " field " << i;
  }
}

TEST(ClassChunk, AnotherTagOrTheEndOfFileRestoresThePosition) {
  TempDataDir dir;
  const std::string path = dir.Prepare("chunk.bin");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  WriteU32(f, MakeTag("ELSE"));
  std::fputc('x', f);
  std::fclose(f);
  f = std::fopen(path.c_str(), "rb");
  ChunkReader chunk;
  EXPECT_FALSE(chunk.Open(f, MakeTag("TEST")));
  EXPECT_EQ(std::ftell(f), 0);
  // The file has five bytes, so from offset 3 just two are left and the tag cannot be read whole.
  // The position must return to 3, not to where the short read stopped.
  std::fseek(f, 3, SEEK_SET);
  EXPECT_FALSE(chunk.Open(f, MakeTag("TEST")));
  EXPECT_EQ(std::ftell(f), 3);
  std::fclose(f);
}

}  // namespace
