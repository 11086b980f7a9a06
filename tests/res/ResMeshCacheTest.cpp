#include "res/ResMeshCache.h"

#include <gtest/gtest.h>

#include "ResTestUtil.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "geo/GeoMesh.h"
#include "geo/GeoOBBTree.h"
#include "res/ResBuildingNPC.h"
#include "content/DrwResourceWriter.h"
#include "content/OBBTreeWriter.h"
#include "content/TempFolder.h"

using namespace resbuild;

namespace {

class MeshCacheTest : public ::testing::Test {
 protected:
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd{tmp.Path()};

  void TearDown() override {
    CResMeshCache::Destroy();
    CDbgLogger::Destroy();
    CFsFileSystem::Destroy();
  }

  // A model file with a triangle as collision mesh, box trees, a placement
  // mesh of an unknown version and, when given, a locator list under the
  // entry name.
  void WriteModel(const std::string& file, const std::string& locators = "",
                  const char* locatorEntry = "CGdLocatorList") const {
    CTestDrwResourceWriter w;
    const int mesh = w.Add(0, "CGeoMesh");
    w.Add(mesh, "collisionShape", WriteTestGeoMesh({0, 1, 2}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}}));
    w.Add(mesh, "placementShape", WriteTestGeoMesh({0, 1, 2}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}}, 2));
    const int tree = w.Add(0, "CGeoOBBTree");
    w.Add(tree, "collisionShape", WriteTestOBBTree(1, {STestOBBNode::Box(0, 0, 0, 1, 1, 1)}));
    w.Add(tree, "placementShape", WriteTestOBBTree(1, {STestOBBNode::Box(0, 0, 0, 2, 2, 2)}));
    if (!locators.empty()) w.Add(0, locatorEntry, locators);
    tmp.WriteFile(file, w.Build());
  }
};

}  // namespace

TEST_F(MeshCacheTest, PresentModelGivesItsShapesOnce) {
  WriteModel("models/house.drs");
  CResMeshCache* cache = CResMeshCache::Instance();
  const CGeoMesh* mesh = cache->Get("models/house");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetTriangleCount(), 1u);
  EXPECT_EQ(mesh->GetVertices().GetCount(), 3u);
  ASSERT_NE(cache->GetCollisionOBBTree("models/house"), nullptr);
  // A shape that fails to read stays null; the next one is still read.
  EXPECT_EQ(cache->GetPlacementMesh("models/house"), nullptr);
  ASSERT_NE(cache->GetPlacementOBBTree("models/house"), nullptr);
  EXPECT_NE(cache->GetPlacementOBBTree("models/house"), cache->GetCollisionOBBTree("models/house"));
  EXPECT_EQ(cache->Get("models/house"), mesh);
  EXPECT_EQ(cache->GetEntryCount(), 1u);

  // The main model of a record reaches the same shapes.
  const CResModelList models = ReadAll<CResModelList>(Bytes(ModelList{{0, 1, 0, "models/house", ""}}));
  EXPECT_EQ(models.GetMainMesh(), mesh);
  EXPECT_EQ(models.GetMainShape1(), cache->GetCollisionOBBTree("models/house"));
  EXPECT_EQ(models.GetMainShape2(), nullptr);
  EXPECT_EQ(models.GetMainShape3(), cache->GetPlacementOBBTree("models/house"));
}

TEST_F(MeshCacheTest, MissingOrBrokenFilesAreCachedEmptyAndNotReadAgain) {
  tmp.WriteFile("empty.drs", "");
  tmp.WriteFile("broken.drs", std::string("\x1F\xF1\x7C\xC5\x02\x00\x00\x00", 8) + std::string(40, '\0'));
  CResMeshCache* cache = CResMeshCache::Instance();
  for (const std::string name : {"missing", "empty", "broken", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cache->Get(name), nullptr);
    EXPECT_EQ(cache->GetCollisionOBBTree(name), nullptr);
    EXPECT_EQ(cache->GetPlacementMesh(name), nullptr);
    EXPECT_EQ(cache->GetPlacementOBBTree(name), nullptr);
  }
  EXPECT_EQ(cache->GetEntryCount(), 4u);
  // The file appearing later changes nothing: the name is not tried again.
  WriteModel("missing.drs");
  EXPECT_EQ(cache->Get("missing"), nullptr);
  // The key is the name as given: another spelling is another entry.
  EXPECT_NE(cache->Get("./missing"), nullptr);
}

TEST_F(MeshCacheTest, GenericBoxesAreSharedByTheirSixDecimalKey) {
  CResMeshCache* cache = CResMeshCache::Instance();
  const CGeoMesh* box = cache->GetGeneric(0.2f, 2.0f);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(cache->GetGeneric(0.2f, 2.0f), box);
  EXPECT_EQ(cache->GetGeneric(0.2000001f, 2.0f), box);  // differs past the sixth decimal
  EXPECT_NE(cache->GetGeneric(0.3f, 2.0f), box);
  // The generated key is an ordinary name of the table.
  EXPECT_EQ(cache->Get("Generic_0.2000002.000000"), box);
  EXPECT_EQ(cache->GetEntryCount(), 2u);

  ASSERT_EQ(box->GetVertices().GetCount(), 8u);
  ASSERT_EQ(box->GetTriangleCount(), 8u);
  EXPECT_TRUE(box->IsValid());
  const SGeoMeshVertex& top = box->GetVertices()[2];
  EXPECT_FLOAT_EQ(top.x, 0.1f);
  EXPECT_FLOAT_EQ(top.y, 2.0f);
  EXPECT_FLOAT_EQ(top.z, 0.1f);
  EXPECT_EQ(box->GetVertices()[7].y, 0.0f);
  // Every triangle is upright: it has corners at both heights, so top and bottom stay open.
  for (uint32_t t = 0; t < 8; ++t) {
    int high = 0;
    for (uint32_t k = 0; k < 3; ++k) high += box->GetVertices()[box->GetIndices()[3 * t + k]].y > 0 ? 1 : 0;
    EXPECT_TRUE(high == 1 || high == 2) << "triangle " << t;
  }
  const CGeoBox bounds = box->GetBoundingBox();
  EXPECT_FLOAT_EQ(bounds.min.x, -0.1f);
  EXPECT_FLOAT_EQ(bounds.max.y, 2.0f);
}

TEST_F(MeshCacheTest, BuildingsReadTheLocatorsOfTheirMainModel) {
  LocatorList list;
  const std::array<float, 12> door = {1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, -4};
  const std::array<float, 12> spot = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1};
  list.locators = {{door, 1}, {spot, 4}, {door, 4}, {spot, 7}, {spot, 8}};
  WriteModel("hut.drs", Bytes(list));
  // Model files our tools wrote under the older entry name.
  WriteModel("staged_hut.drs", Bytes(list), "CGeoLocatorList");
  list.formatVersion = 1;
  WriteModel("old_hut.drs", Bytes(list));

  BuildingNPC stored;
  stored.base.buildingType = 9;
  stored.base.models = {{0, 1, 0, "hut", ""}};
  const CResBuildingNPC hut = ReadAll<CResBuildingNPC>(Bytes(stored));
  EXPECT_EQ(hut.GetSpawnPosition(), door);
  EXPECT_EQ(hut.GetRallyPoint(), CResBuildingBase::kIdentity);
  EXPECT_EQ(hut.GetWorkPositions(), (std::vector<CResBuildingBase::Transform>{spot, door}));
  EXPECT_EQ(hut.GetAttackPositionsRanged().size(), 1u);
  EXPECT_EQ(hut.GetFlamePositions().size(), 1u);
  EXPECT_EQ(CDbgLogger::Instance()->GetHistoryCount(), 0u);
  // A copy keeps the locators read so far.
  const CResBuildingNPC copy = hut;
  EXPECT_EQ(copy.GetLocators(4).size(), 2u);

  stored.base.models = {{0, 1, 0, "staged_hut", ""}};
  const CResBuildingNPC staged = ReadAll<CResBuildingNPC>(Bytes(stored));
  EXPECT_EQ(staged.GetSpawnPosition(), door);
  EXPECT_EQ(staged.GetWorkPositions(), (std::vector<CResBuildingBase::Transform>{spot, door}));

  stored.base.models = {{0, 1, 0, "old_hut", ""}};
  const CResBuildingNPC old = ReadAll<CResBuildingNPC>(Bytes(stored));
  EXPECT_EQ(old.GetSpawnPosition(), CResBuildingBase::kIdentity);
  EXPECT_TRUE(old.GetLocators(4).empty());
}
