// The shared cache of pictures and models: sharing by name, reference counts, the second-object
// rule for models, the reset hooks and what the cache frees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/d3d8/d3d8_testing.h"
#include "host/d3dx8/d3dx8.h"
#include "models/model_resource.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "support/d3d8_device.h"

namespace {

// Records what the cache does to the models it owns.
std::vector<std::string> Calls;

class LoggedModel : public ModelResource {
 public:
  explicit LoggedModel(std::string name) : name_(std::move(name)) {}
  ~LoggedModel() override { Calls.push_back("delete " + name_); }
  void ReleaseDynamicBuffers() override { Calls.push_back("release " + name_); }
  void CreateDynamicBuffers() override { Calls.push_back("create " + name_); }

 private:
  std::string name_;
};

TEST(ResourceCacheTest, ConstructorStoresTheGlobal) {
  auto* cache = new ResourceCache;
  EXPECT_EQ(TheResourceCache, cache);
  delete cache;
  EXPECT_EQ(TheResourceCache, nullptr);
}

TEST(ResourceCacheTest, ImagesAreSharedByNameIgnoringCaseAndFreedByTheLastRelease) {
  TestDevice t;
  std::string why;
  ASSERT_TRUE(OpenTestDevice(&t, &why)) << why;
  {
    ResourceCache cache;
    ImageRecord* a = cache.AcquireImage("elements\\a.tga");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->refs, 1);
    EXPECT_EQ(a->tileCount, 0);  // to be loaded by the caller
    for (int i = 0; i < 2; ++i)
      ASSERT_EQ(D3DXCreateTexture(t.device, 256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &a->tiles[i]), D3D_OK);
    a->tileCount = 2;
    const int live = d3d8test::LiveResourceCount(t.device);

    ImageRecord* same = cache.AcquireImage("ELEMENTS\\A.TGA");
    EXPECT_EQ(same, a);
    EXPECT_EQ(a->refs, 2);
    ImageRecord* other = cache.AcquireImage("elements\\a.tga2");
    EXPECT_NE(other, a);
    EXPECT_EQ(cache.images().size(), 2u);

    cache.ReleaseImage(a);
    EXPECT_EQ(a->refs, 1);
    EXPECT_EQ(d3d8test::LiveResourceCount(t.device), live);
    cache.ReleaseImage(a);
    EXPECT_EQ(d3d8test::LiveResourceCount(t.device), live - 2);
    EXPECT_EQ(cache.images().size(), 1u);
    cache.ReleaseImage(a);  // released once too often: not in the list any more, ignored
    cache.ReleaseImage(nullptr);
    EXPECT_EQ(cache.images().size(), 1u);

    // A new acquisition of the freed name starts over with an empty record.
    ImageRecord* again = cache.AcquireImage("Elements\\A.tga");
    EXPECT_EQ(again->refs, 1);
    EXPECT_EQ(again->tileCount, 0);

    // The destructor frees tiles whatever the counts say.
    ASSERT_EQ(D3DXCreateTexture(t.device, 256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other->tiles[0]), D3D_OK);
    other->tileCount = 1;
    cache.AcquireImage("elements\\a.tga2");
  }
  EXPECT_EQ(d3d8test::LiveResourceCount(t.device), 0);
  CloseTestDevice(&t);
}

TEST(ResourceCacheTest, LongNamesAreCut) {
  ResourceCache cache;
  const std::string longName(300, 'x');
  ImageRecord* image = cache.AcquireImage(longName.c_str());
  EXPECT_EQ(std::string(image->name), std::string(255, 'x'));
  ModelRecord* model = cache.AcquireModel(longName.c_str());
  EXPECT_EQ(std::string(model->name), std::string(255, 'x'));
}

SceneObject* AddObject(Scene& scene, const char* name) {
  auto* object = new SceneObject;
  object->SetName(name);
  scene.objects->objects.push_back(object);
  ++scene.objects->count;
  return object;
}

TEST(ResourceCacheTest, ASecondObjectOfTheModelInTheSceneGetsACopyOfItsOwn) {
  ResourceCache cache;
  Scene reading;
  TheSceneBeingLoaded = &reading;
  AddObject(reading, "door.gr2");
  ModelRecord* first = cache.AcquireModel("door.gr2");
  AddObject(reading, "DOOR.gr2");
  ModelRecord* second = cache.AcquireModel("door.gr2");
  EXPECT_NE(second, first);
  EXPECT_EQ(first->refs, 1);
  EXPECT_EQ(second->refs, 1);
  EXPECT_STREQ(second->name, "door.gr2");
  EXPECT_EQ(cache.models().size(), 2u);

  // With one such object in the scene every acquisition shares, the first record in list order.
  Scene current;
  AddObject(current, "door.gr2");
  TheSceneBeingLoaded = nullptr;
  TheCurrentScene = &current;
  EXPECT_EQ(cache.AcquireModel("Door.GR2"), first);
  EXPECT_EQ(first->refs, 2);
  // Without a scene, sharing by name as well.
  TheCurrentScene = nullptr;
  EXPECT_EQ(cache.AcquireModel("door.gr2"), first);
  EXPECT_EQ(first->refs, 3);
}

TEST(ResourceCacheTest, ModelsAreDeletedShadowFirstAndReachedByTheResetHooks) {
  Calls.clear();
  {
    ResourceCache cache;
    ModelRecord* a = cache.AcquireModel("a.gr2");
    a->model = new LoggedModel("a");
    a->shadow = new LoggedModel("a-shadow");
    ModelRecord* b = cache.AcquireModel("b.gr2");
    b->model = new LoggedModel("b");
    cache.AcquireModel("empty.gr2");  // a model that failed to load: no calls

    cache.InvalidateModels();
    cache.RestoreModels();
    EXPECT_EQ(Calls, (std::vector<std::string>{"release a", "release a-shadow", "release b", "create a",
                                               "create a-shadow", "create b"}));
    Calls.clear();

    EXPECT_EQ(cache.AcquireModel("A.GR2"), a);
    cache.ReleaseModel(a);
    EXPECT_TRUE(Calls.empty());
    cache.ReleaseModel(a);
    EXPECT_EQ(Calls, (std::vector<std::string>{"delete a-shadow", "delete a"}));
    cache.ReleaseModel(a);  // ignored
    Calls.clear();
    cache.AcquireModel("b.gr2");  // two references left at destruction
  }
  EXPECT_EQ(Calls, (std::vector<std::string>{"delete b"}));
}

}  // namespace
