// The visual manager's caches, registry and effect nodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseTimer.h"
#include "dsp/DrwResource.h"
#include "dsp/DspTexture.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "content/DrwResourceWriter.h"
#include "content/TempFolder.h"
#include "vis/base/VisCache.h"
#include "vis/base/VisContent.h"
#include "vis/base/VisFxNode.h"
#include "vis/base/VisManager.h"

namespace {

// A node that notes its own end.
class CTestNoteNode : public CDrwNode {
 public:
  // The log is held by reference and written to in the destructor, so it has to outlive the node.
  // What it collects is the order of the deletions, and a node deleted twice would show up twice.
  explicit CTestNoteNode(std::vector<std::string>& log, std::string name)
      : CDrwNode(nullptr, nullptr), m_log(log), m_name(std::move(name)) {}
  ~CTestNoteNode() override { m_log.push_back(m_name); }

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

class CTestNoteFx : public CDrwNode, public CVisFxNode {
 public:
  // Start and end are in seconds on the base timer. The tests pass 0 as the end for a node that
  // has no end.
  CTestNoteFx(std::vector<std::string>& log, std::string name, double start, double end)
      : CDrwNode(nullptr, nullptr), m_log(log), m_name(std::move(name)), m_start(start), m_end(end) {}
  ~CTestNoteFx() override { m_log.push_back(m_name); }
  double GetStartTime() const override { return m_start; }
  double GetEndTime() const override { return m_end; }

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
  double m_start;
  double m_end;
};

class CVisManagerTest : public testing::Test {
 protected:
  CVisManagerTest() {
    const std::string drs = CTestDrwChunkWriter().Build();
    for (const char* name : {"a.drs", "b.drs", "base/gfx/building_dummy.drs"}) tmp.WriteFile(name, drs);
    manager = CVisManager::CreateInstance();
    // The name is noted before the resource is made, so `loads` counts the attempts, failed ones
    // included.
    manager->GetResourceCache().SetLoader([this](const std::string& name) {
      loads.push_back(name);
      return std::make_unique<CDrwResource>(name, 0u);
    });
  }
  // The manager goes in the body, while the members that its loader and the nodes write to still
  // exist. Destroying the timer keeps the fixed step of one test out of the next.
  ~CVisManagerTest() override {
    CVisManager::DestroyInstance();
    CBaseTimer::Destroy();
  }

  CTestTempFolder tmp;
  CTestWorkingFolder cwd{tmp.Path()};
  CVisManager* manager = nullptr;
  std::vector<std::string> loads;
  std::vector<std::string> deleted;
};

}  // namespace

TEST_F(CVisManagerTest, ResourcesLoadOnceAndTheNextWorldsPurgeFreesTheUnused) {
  CDrwResource* a = manager->CreateMeshNode("a.drs");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(manager->CreateMeshNode("a.drs"), a);
  EXPECT_EQ(manager->CreateMeshNode("a.drs"), a);
  EXPECT_EQ(loads.size(), 1u);
  // Three requests for one name count as three uses of a single load.
  EXPECT_EQ(manager->GetResourceCache().GetCount("a.drs"), 3);
  ASSERT_NE(manager->CreateMeshNode("b.drs"), nullptr);
  // The next world uses "b.drs" only: the purge after its build frees "a.drs".
  manager->ResetForNewWorld();
  manager->CreateMeshNode("b.drs");
  manager->PurgeUnusedResources();
  EXPECT_EQ(manager->GetResourceCache().GetCount("a.drs"), -1);
  // 1 and not 2, since the use by the old world no longer counts.
  EXPECT_EQ(manager->GetResourceCache().GetCount("b.drs"), 1);
  // One load for each name: "b.drs" was still there when the new world asked for it.
  EXPECT_EQ(loads.size(), 2u);
}

TEST_F(CVisManagerTest, TheBareExtensionLoadsTheBuildingDummyAndAFailureKeepsNoEntry) {
  ASSERT_NE(manager->CreateMeshNode(".drs"), nullptr);
  EXPECT_EQ(loads.back(), std::string(viscontent::kBuildingDummy) + ".drs");
  EXPECT_EQ(manager->CreateMeshNode("missing.drs"), nullptr);
  EXPECT_EQ(manager->CreateMeshNode("missing.drs"), nullptr);
  // One load for the dummy and two attempts for the missing file make 3.
  EXPECT_EQ(loads.size(), 3u);  // the next request tries again
  EXPECT_EQ(manager->GetResourceCache().GetCount("missing.drs"), -1);
}

TEST_F(CVisManagerTest, TheRegistryOwnsEachTwinOnce) {
  SGdEntityRef r1, r2;
  // The two references differ in their first argument alone, and that must be enough to keep the
  // twins apart.
  r1.Set(1, 0, 7);
  r2.Set(2, 0, 7);
  manager->RegisterVisual(r1, new CTestNoteNode(deleted, "figure"));
  manager->RegisterVisual(r2, new CTestNoteNode(deleted, "building"));
  EXPECT_NE(manager->GetVisual(r1), manager->GetVisual(r2));
  // A twin going by itself leaves the registry undeleted by it.
  std::unique_ptr<CDrwNode> own(manager->UnregisterVisual(r2));
  EXPECT_EQ(manager->GetVisual(r2), nullptr);
  own.reset();
  manager->DeleteAllVisuals();
  EXPECT_EQ(deleted, (std::vector<std::string>{"building", "figure"}));
  EXPECT_EQ(manager->GetVisualCount(), 0u);
}

TEST_F(CVisManagerTest, TimedNodesExpireByTimeAndKeptOnesAreDroppedUndeleted) {
  CBaseTimer::Instance()->SetFixedStep(1.0f);
  CBaseTimer::Instance()->Update();
  // The first update brings the time to 0 and the second adds the fixed step.
  CBaseTimer::Instance()->Update();  // now 1 s
  auto* past = new CTestNoteFx(deleted, "past", 0.5, 0.9);
  auto* future = new CTestNoteFx(deleted, "future", 0.5, 5.0);
  auto* endless = new CTestNoteFx(deleted, "endless", 0.0, 0.0);
  manager->RegisterTimedFxNode(past);
  manager->RegisterTimedFxNode(future);
  manager->RegisterTimedFxNode(endless);
  // An end of 0 means no end, so the node is not entered in the map and no sweep will delete it.
  EXPECT_FALSE(manager->IsTimedFxNode(endless));
  manager->ExpireFxNodes();
  EXPECT_EQ(deleted, std::vector<std::string>{"past"});
  EXPECT_TRUE(manager->IsTimedFxNode(future));
  // Marks the node to be let go. The next sweep takes it out of the map without deleting it,
  // although its end at 5 s is still ahead, and from then on the test has to delete it.
  manager->KeepFxNode(future);
  manager->ExpireFxNodes();
  EXPECT_FALSE(manager->IsTimedFxNode(future));
  EXPECT_EQ(deleted.size(), 1u);
  delete future;
  delete endless;
  // A node deleted by its owner leaves the map: nothing is deleted twice.
  auto* gone = new CTestNoteFx(deleted, "gone", 0.5, 0.6);
  manager->RegisterTimedFxNode(gone);
  // The destructor takes the node out of the map. Without that, the sweep below would find an end
  // of 0.6 s that has passed and delete the node again.
  delete gone;
  EXPECT_FALSE(manager->IsTimedFxNode(gone));
  manager->ExpireFxNodes();
  EXPECT_EQ(deleted, (std::vector<std::string>{"past", "future", "endless", "gone"}));
}

TEST_F(CVisManagerTest, WeakReferencesReadNullOnceTheirNodeIsGoneWhereverTheyWereCopiedOrMoved) {
  auto* a = new CTestNoteFx(deleted, "a", 0.0, 0.0);
  auto* b = new CTestNoteFx(deleted, "b", 0.0, 0.0);
  // Copies that a growing vector moves about, and one re-pointed from a to
  // b: unlinking from the middle and the head of a's list.
  std::vector<TVisFxHandle<CTestNoteFx>> refs;
  // b goes to places 2, 5 and 8, a to the other six. No room is reserved, so the growing vector
  // has to relocate handles that are already linked.
  for (int i = 0; i < 9; ++i) refs.emplace_back(i % 3 == 2 ? b : a);
  TVisFxHandle<CTestNoteFx> moved = a;
  refs[3] = b;
  // Erasing shifts the later handles down by one, so each of them takes over its neighbour's node
  // and has to be linked anew.
  refs.erase(refs.begin() + 1);
  refs.emplace_back(refs.front());
  delete a;
  EXPECT_FALSE(moved);
  EXPECT_EQ(moved.Get(), nullptr);
  for (size_t i = 0; i < refs.size(); ++i) {
    SCOPED_TRACE(i);
    // After the erase, b sits at 1, 2, 4 and 7.
    const bool onB = i == 1 || i == 2 || i == 4 || i == 7;
    // Of the nine places, the five that referred to a must read null, and those on b must be
    // untouched by the end of a.
    EXPECT_EQ(refs[i].Get(), onB ? b : nullptr);
  }
  // A reference that outlives its node can be pointed anew and dropped.
  moved = b;
  // Drops the other handles to b. The one outside the vector must stay linked, or it would not
  // learn of b's end below.
  refs.clear();
  EXPECT_EQ(moved.Get(), b);
  delete b;
  EXPECT_EQ(moved.Get(), nullptr);
  moved = nullptr;
  EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b"}));
}

TEST_F(CVisManagerTest, ASweptNodeThatTakesAnotherExpiredNodeWithItDeletesEachOnce) {
  CBaseTimer::Instance()->SetFixedStep(1.0f);
  CBaseTimer::Instance()->Update();
  CBaseTimer::Instance()->Update();  // now 1 s
  // The sweep goes in registration order: the parent goes first and takes
  // the other along.
  auto* parent = new CTestNoteFx(deleted, "x", 0.5, 0.9);
  auto* child = new CTestNoteFx(deleted, "y", 0.5, 0.9);
  // The link makes the parent take the child along when it is deleted. The sweep finds both
  // expired, so it must not still hold the child's pointer after deleting the parent.
  child->SetParentLink(new CDrwNodeLinkDefault(parent));
  manager->RegisterTimedFxNode(parent);
  manager->RegisterTimedFxNode(child);
  manager->ExpireFxNodes();
  EXPECT_EQ(deleted.size(), 2u);
  EXPECT_FALSE(manager->IsTimedFxNode(parent));
  // The same through a clear at the end of a world.
  auto* outer = new CTestNoteFx(deleted, "outer", 0.5, 9.0);
  auto* inner = new CTestNoteFx(deleted, "inner", 0.5, 9.0);
  inner->SetParentLink(new CDrwNodeLinkDefault(outer));
  manager->RegisterTimedFxNode(outer);
  manager->RegisterTimedFxNode(inner);
  // Both nodes would run until 9 s, so it is the clear and not their time that deletes them.
  manager->ClearFxNodes(false);
  EXPECT_EQ(deleted.size(), 4u);
}

TEST_F(CVisManagerTest, ExpiredNodesGoInRegistrationOrderWhateverTheirAddresses) {
  CBaseTimer::Instance()->SetFixedStep(1.0f);
  CBaseTimer::Instance()->Update();
  CBaseTimer::Instance()->Update();  // now 1 s
  std::vector<CTestNoteFx*> nodes;
  for (const char* name : {"a", "b", "c", "d"}) nodes.push_back(new CTestNoteFx(deleted, name, 0.5, 0.9));
  // Registered from the highest address down, then the lowest last.
  std::vector<CTestNoteFx*> order = nodes;
  // std::greater gives a total order even for pointers to unrelated objects, which the plain
  // operator does not promise.
  std::sort(order.begin(), order.end(), std::greater<>());
  // Brings the last element to the front: addresses 4 3 2 1 become 1 4 3 2. The order is then
  // neither rising nor falling, so a sweep that went by address in either direction would fail.
  std::rotate(order.begin(), order.end() - 1, order.end());
  std::vector<std::string> expected;
  for (CTestNoteFx* node : order) {
    manager->RegisterTimedFxNode(node);
    // Names are given by creation, so the node is looked up among the four to find the name it
    // will log.
    expected.push_back(node == nodes[0] ? "a" : node == nodes[1] ? "b" : node == nodes[2] ? "c" : "d");
  }
  manager->ExpireFxNodes();
  EXPECT_EQ(deleted, expected);
}

TEST_F(CVisManagerTest, NodesThatOutliveTheMapsOrTheirManagerDieWithoutIt) {
  std::vector<std::unique_ptr<CTestNoteFx>> started;
  // The test owns the nodes and the manager gets plain pointers, which lets the nodes outlive the
  // manager here.
  manager->SetEffectStarter([&](const std::string&, const std::string& file) {
    started.push_back(std::make_unique<CTestNoteFx>(deleted, file, 0.0, 0.0));
    return started.back().get();
  });
  auto kept = std::make_unique<CTestNoteFx>(deleted, "kept", 0.5, 9.0);
  manager->RegisterTimedFxNode(kept.get());
  manager->AddNamedEffect("tag", "loop.xml");
  // A new world leaves both undeleted.
  manager->ResetForNewWorld();
  EXPECT_FALSE(manager->IsTimedFxNode(kept.get()));
  EXPECT_EQ(manager->GetNamedEffectCount("tag"), 0u);
  // A named node outliving its manager.
  manager->AddNamedEffect("tag", "left.xml");
  CVisManager::DestroyInstance();
  // The fixture's pointer must follow, because the old one is no longer valid. The new manager
  // knows nothing of the nodes that are still alive.
  manager = CVisManager::CreateInstance();
  // Going now, they ask no manager to forget them (the sanitizer sees any).
  EXPECT_TRUE(deleted.empty());
  started.clear();
  kept.reset();
  // "loop.xml", "left.xml" and "kept", each deleted by its owner in this test.
  EXPECT_EQ(deleted.size(), 3u);
}

TEST_F(CVisManagerTest, NamedEffectsRememberOnlyEndlessNodesAndForgetNodesThatWentElsewhere) {
  std::vector<std::unique_ptr<CTestNoteFx>> started;
  manager->SetEffectStarter([&](const std::string&, const std::string& file) {
    // The file name decides the kind of node: "timed.xml" ends at 3 s, others have no end.
    const double end = file == "timed.xml" ? 3.0 : 0.0;
    started.push_back(std::make_unique<CTestNoteFx>(deleted, file, end == 0.0 ? 0.0 : 1.0, end));
    return started.back().get();
  });
  manager->AddNamedEffect("tag", "timed.xml");
  manager->AddNamedEffect("tag", "loop.xml");
  manager->AddNamedEffect("tag", "");
  // The empty file name starts nothing, and of the two nodes started only the endless one is
  // remembered under the tag.
  EXPECT_EQ(started.size(), 2u);
  EXPECT_EQ(manager->GetNamedEffectCount("tag"), 1u);
  // The remembered node went with its bearer's visual: it left the list.
  started[1].reset();
  EXPECT_EQ(manager->GetNamedEffectCount("tag"), 0u);
  // Without a running game no entity bears the tag: forgotten, not deleted.
  manager->AddNamedEffect("tag", "loop.xml");
  manager->RemoveNamedEffects("tag");
  EXPECT_EQ(manager->GetNamedEffectCount("tag"), 0u);
  manager->RemoveNamedEffects("unknown");
  // Just the loop that was reset above. The second one is forgotten by the manager but still held
  // by `started`.
  EXPECT_EQ(deleted, std::vector<std::string>{"loop.xml"});
}

TEST_F(CVisManagerTest, WithoutAVisualMainTheSessionIsNull) {
  EXPECT_EQ(manager->GetLogType(), nullptr);
  EXPECT_EQ(manager->GetLogType(), nullptr);
  EXPECT_EQ(manager->GetHeightField(), nullptr);
  EXPECT_EQ(manager->GetVisTerrain(), nullptr);
}

TEST_F(CVisManagerTest, DecalTexturesAreLoadedOncePerKey) {
  std::vector<std::string> textures;
  manager->SetTextureLoader([&](const std::string& path) {
    textures.push_back(path);
    // The loader gives no texture at all, yet the second request for the same decal must not call
    // it again: the key is remembered even when the result is null.
    return std::unique_ptr<CDspTexture>();
  });
  manager->GetSelectionDecalTexture(true);
  manager->GetSelectionDecalTexture(true);
  // The size becomes part of the file name, so it is a key of its own next to the avatar decal.
  manager->GetSizedSelectionDecalTexture(3);
  EXPECT_EQ(textures, (std::vector<std::string>{viscontent::kDecalAvatar,
                                                std::string(viscontent::kDecalSizePrefix) + "3.dds"}));
}
