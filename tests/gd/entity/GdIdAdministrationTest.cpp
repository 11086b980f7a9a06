/*
 * Tests the entity registry: handing out ids, lookup by id, reference, tag and category, listener
 * notices, checksums, dumps and clearing. The fixture installs one registry and one trigger
 * manager as the current services, and the spawned entities take their ids from that registry, so
 * ids count up from 1 within each test unless a test sets the next id. Notices go into a shared
 * text log that is compared as a whole, which checks their order and number as well as their
 * content. Listeners are locals of a test body and die before the fixture's registry, so a test
 * has to remove them or destroy the registry first.
 */
#include "gd/entity/GdIdAdministration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/FsFileSystem.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdTriggerManager.h"
#include "content/GdTestEntities.h"
#include "content/TempFolder.h"

namespace {

using Log = std::vector<std::string>;

// Writes what it hears, by entity id.
class CRecordingListener : public CGdIdAdministrationListener {
 public:
  explicit CRecordingListener(Log& log) : m_log(log) {}
  void OnEntityCreate(CGdEntity* e) override {
    m_log.push_back("create " + std::to_string(e->GetId()));
    // Runs after the line is logged, so whatever the hook causes appears later in the log. The
    // check is needed because calling an empty std::function throws.
    if (onCreate) onCreate(e);
  }
  void OnEntityDestroy(CGdEntity* e) override {
    // The entity is already out of the registry.
    const bool found = GetGdIdAdministration()->GetEntity(e->GetId()) != nullptr;
    // The suffix turns a wrong order into a visible difference: the expected logs hold plain
    // "destroy 1", so an entity still found during its notice fails the comparison.
    m_log.push_back("destroy " + std::to_string(e->GetId()) + (found ? " (still there)" : ""));
  }
  void OnStateChanged(uint32_t n, uint32_t o) override {
    m_log.push_back("state " + std::to_string(n) + " " + std::to_string(o));
  }
  void OnAdministrationDestroyed() override { m_log.push_back("destroyed"); }
  void OnScriptTagAdded(const char* tag, uint32_t id) override {
    m_log.push_back(std::string("tag ") + tag + " " + std::to_string(id));
  }
  std::function<void(CGdEntity*)> onCreate;

 private:
  // A reference, so that several listeners can write into one log and their order among each other
  // shows.
  Log& m_log;
};

class GdIdAdministrationTest : public ::testing::Test {
 protected:
  CGdTriggerManager tm;
  std::unique_ptr<CGdIdAdministration> ids = std::make_unique<CGdIdAdministration>(1);
  // Declared after the two services it points to: members are built in this order and destroyed in
  // reverse, so the scope ends while both pointers still have their targets.
  CGdServicesScope services{SGdServices{.triggerManager = &tm, .idAdministration = ids.get()}};
  Log log;
};

TEST_F(GdIdAdministrationTest, IdsStartAtOneAndAreNeverReused) {
  auto* a = GdTestSpawn<CTestEntity>(kGdCategoryObject);
  auto* b = GdTestSpawn<CTestEntity>(kGdCategoryObject);
  EXPECT_EQ(a->GetId(), 1u);
  EXPECT_EQ(b->GetId(), 2u);
  delete b;
  // Id 2 is free again by now, yet the next entity gets 3; an old id therefore finds nothing
  // rather than a stranger.
  auto* c = GdTestSpawn<CTestEntity>(kGdCategoryFigure);
  EXPECT_EQ(c->GetId(), 3u);
  EXPECT_EQ(ids->GetEntity(2), nullptr);
  EXPECT_EQ(ids->GetEntity(3), c);
  EXPECT_TRUE(ids->EntityExists(1));
}

TEST_F(GdIdAdministrationTest, TheWorldIsNotInTheIdLookup) {
  auto* world = GdTestSpawn<CTestEntity>(kGdCategoryWorld);
  // The world does get an id and is listed under its category by it; just the general lookup
  // leaves it out.
  EXPECT_EQ(ids->GetEntity(world->GetId()), nullptr);
  EXPECT_EQ(ids->GetWorldEntity(), world);
  EXPECT_EQ(ids->GetCategoryEntities(kGdCategoryWorld).at(world->GetId()), world);
  delete world;
  EXPECT_EQ(ids->GetWorldEntity(), nullptr);
  EXPECT_EQ(ids->GetCategoryCount(kGdCategoryWorld), 0u);
}

TEST_F(GdIdAdministrationTest, LookupByReferenceAndTag) {
  auto* a = GdTestSpawn<CTestEntity>(kGdCategoryObject);
  auto* b = GdTestSpawn<CTestEntity>(kGdCategoryBuilding);
  const SGdEntityRef refA = a->GetRef();
  // Carries the id of b, which is 2, under a category that b does not have. The lookup goes by the
  // id and finds b, while the validity check compares the category too and refuses it.
  const SGdEntityRef otherCategory{kGdCategoryFigure, 0, b->GetId()};
  EXPECT_EQ(ids->GetEntityByRef(otherCategory), b);
  EXPECT_FALSE(ids->IsRefValid(otherCategory));
  EXPECT_TRUE(ids->IsRefValid(refA));
  // Frees id 1, which the tag "gone" names further down.
  delete a;
  EXPECT_EQ(ids->GetEntityByRef(refA), nullptr);
  EXPECT_FALSE(ids->IsRefValid(refA));

  CRecordingListener listener(log);
  ids->AddListener(&listener, "test");
  ids->AddScriptTag("boss", b->GetId());
  // The listener still hears of 77, so a tag notice does not prove that the tag now leads to that
  // id: the lookup below keeps finding b, id 2.
  ids->AddScriptTag("boss", 77);  // an existing tag keeps its id
  // A tag may name an id without an entity; adding it is announced as usual, and the lookup then
  // gives null, just as for an unknown tag.
  ids->AddScriptTag("gone", 1);
  EXPECT_EQ(log, (Log{"tag boss 2", "tag boss 77", "tag gone 1"}));
  EXPECT_EQ(ids->GetEntityByScriptTag("boss"), b);
  EXPECT_EQ(ids->GetEntityByScriptTag("gone"), nullptr);
  EXPECT_EQ(ids->GetEntityByScriptTag("none"), nullptr);
  ids->AddPlayerTag("boss");
  // A player tag takes its id from the script tag of the same name. "unknown" has none and leaves
  // no entry, so the map holds just "BOSS", stored in capitals, with id 2.
  ids->AddPlayerTag("unknown");
  EXPECT_EQ(ids->GetPlayerTags(), (CGdIdAdministration::TagMap{{"BOSS", 2}}));
  // Letter case does not matter anywhere.
  EXPECT_EQ(ids->GetEntityByScriptTag("Boss"), b);
  ids->RemoveScriptTag("bOSS");
  EXPECT_EQ(ids->GetEntityByScriptTag("boss"), nullptr);
  ids->RemoveListener(&listener);
}

TEST_F(GdIdAdministrationTest, CategoriesAreVisitedInAscendingIdOrder) {
  // Created in one order, registered in another.
  std::vector<CTestEntity*> made;
  for (int i = 0; i < 5; ++i) made.push_back(new CTestEntity(kGdCategoryFigure));
  // The ids were given at construction, so made[0] has id 1 and made[3] id 4 although made[3] is
  // registered first. The visiting order must come from the ids, not from this order.
  for (int i : {3, 0, 4, 1, 2}) ids->RegisterEntity(made[i]);
  std::vector<uint32_t> order;
  for (const auto& [id, e] : ids->GetFigures()) order.push_back(e->GetId());
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ids->GetCategoryCount(kGdCategoryFigure), 5u);
  EXPECT_EQ(ids->GetCategoryCount(kGdCategoryAiGroup), 0u);

  // The iterator walks a snapshot: later entities are not visited, deleted
  // ones are skipped.
  CGdEntityIterator it(kGdCategoryFigure);
  EXPECT_EQ(it.Next(), made[0]);
  // Id 2 is in the snapshot but dead when its turn comes, and the figure spawned next gets id 6,
  // which the snapshot lacks. After id 1 this leaves 3, 4 and 5.
  delete made[1];
  GdTestSpawn<CTestEntity>(kGdCategoryFigure);
  std::vector<uint32_t> rest;
  while (CGdEntity* e = it.Next()) rest.push_back(e->GetId());
  EXPECT_EQ(rest, (std::vector<uint32_t>{3, 4, 5}));
  // Restarting takes up another category; there is no building, so the first step already ends the
  // walk.
  it.Restart(kGdCategoryBuilding);
  EXPECT_EQ(it.Next(), nullptr);
}

TEST_F(GdIdAdministrationTest, ListenersHearEntityLifeAndStateChanges) {
  CRecordingListener first(log);
  CRecordingListener late(log);
  ids->AddListener(&first, "first");
  // A listener registered during a notification is told from the next one on.
  first.onCreate = [&](CGdEntity*) {
    // Without the check the second creation would add the listener again. The walk over the
    // listeners has to withstand this insertion from within a notice.
    if (!ids->HasListener(&late)) ids->AddListener(&late, "late");
  };
  auto* a = GdTestSpawn<CTestEntity>(kGdCategoryObject);
  GdTestSpawn<CTestEntity>(kGdCategoryFigure);
  delete a;
  ids->SetState(kGdStateRunning);  // unchanged, still told
  // "create 1" stands once, as the second listener joined during it; every later event stands
  // twice. The state lines give the new state first and then the old one, here both 7.
  EXPECT_EQ(log, (Log{"create 1", "create 2", "create 2", "destroy 1", "destroy 1", "state 7 7", "state 7 7"}));
  log.clear();
  ids->RemoveListener(&late);

  ids->SetState(kGdStateNewGame);
  log.clear();
  ids.reset();
  // Destroying the registry changes the state from 3 to 6, then says that it goes, and only then
  // deletes the entity that is left, so a listener still hears "destroy 2" after "destroyed".
  EXPECT_EQ(log, (Log{"state 6 3", "destroyed", "destroy 2"}));
}

TEST_F(GdIdAdministrationTest, EndedSpellsAreDeletedAfterTheStepsTriggers) {
  CRecordingListener listener(log);
  ids->AddListener(&listener, "test");
  auto* spell = GdTestSpawn<CTestSpell>();
  auto* other = GdTestSpawn<CTestSpell>();
  tm.Schedule(spell, 1, CTestSpell::kEndReason);
  struct CWatcher : CGdTriggerBase {
    CWatcher(Log& l) : CGdTriggerBase(kGdTriggerKindJob), log(l) {}
    int Trigger(uint32_t) override {
      // Id 1 is the first spell, the first entity of this registry.
      log.push_back(GetGdIdAdministration()->EntityExists(1) ? "spell alive" : "spell gone");
      return 1;
    }
    Log& log;
  } watcher(log);
  // Due at the same step as the spell's end, so it looks at the registry while the triggers of
  // step 1 are being worked off. The spell must still be there then and go before ProcessTick
  // returns.
  tm.Schedule(&watcher, 1, 0);
  log.clear();
  tm.SetCurrentStep(1);
  tm.ProcessTick();
  EXPECT_EQ(log, (Log{"spell alive", "destroy 1"}));
  EXPECT_EQ(ids->GetEntity(other->GetId()), other);
  ids->RemoveListener(&listener);
}

TEST_F(GdIdAdministrationTest, HumanPlayerRpgByteAndCategoryChecksum) {
  EXPECT_EQ(ids->GetHumanPlayerRPGByte(), 0);
  CTestRPGRecord computerData, humanData;
  computerData.flags = 4;
  humanData.flags = 8;
  // The flags 4 of a computer player do not count: the result stays 0 until a human player exists,
  // whose 8 is then given.
  CTestPlayer* computer = GdTestSpawn<CTestPlayer>(CGdPlayerBase::kTypeComputer, &computerData);
  EXPECT_EQ(ids->GetHumanPlayerRPGByte(), 0);
  CTestPlayer* human = GdTestSpawn<CTestPlayer>(1u, &humanData);
  EXPECT_EQ(ids->GetHumanPlayerRPGByte(), 8);

  // The checksums of the category's entities one after the other, by id.
  CBaseChecksum32 crc;
  ids->WriteCategoryCrc(crc, kGdCategoryPlayer);
  CBaseMemoryStreamOutput expected;
  computer->ComputeChecksum(expected);
  human->ComputeChecksum(expected);
  EXPECT_EQ(crc.GetValue(), CBaseChecksum32::Compute(expected.GetData(), expected.GetSize()));
}

TEST_F(GdIdAdministrationTest, CategoryChecksumFollowsEveryChangeOfTheCategory) {
  // The registry keeps each category's walk between sums: after every change
  // the sum is still that of the live entities by ascending id.
  auto expected = [this] {
    // Worked out anew from the category map at each call, so it cannot share a stale walk with the
    // registry. A category without a map gives no bytes.
    CBaseMemoryStreamOutput bytes;
    if (const auto* map = ids->FindCategory(kGdCategoryFigure)) {
      for (const auto& [id, e] : *map) e->ComputeChecksum(bytes);
    }
    return CBaseChecksum32::Compute(bytes.GetData(), bytes.GetSize());
  };
  auto sum = [this] {
    CBaseChecksum32 crc;
    ids->WriteCategoryCrc(crc, kGdCategoryFigure);
    return crc.GetValue();
  };
  EXPECT_EQ(sum(), 0u);
  std::vector<CTestEntity*> made;
  for (int i = 0; i < 4; ++i) made.push_back(new CTestEntity(kGdCategoryFigure));
  ids->RegisterEntity(made[2]);
  EXPECT_EQ(sum(), expected());
  // A lower id registered later goes in front; another category changes nothing.
  ids->RegisterEntity(made[0]);
  ids->RegisterEntity(made[3]);
  GdTestSpawn<CTestEntity>(kGdCategoryBuilding);
  // Covers the ids 1, 3 and 4. Adding id 2 must change the sum, and deleting it must bring back
  // exactly this value.
  const uint32_t three = sum();
  EXPECT_EQ(three, expected());
  ids->RegisterEntity(made[1]);
  EXPECT_EQ(sum(), expected());
  EXPECT_NE(sum(), three);
  delete made[1];
  EXPECT_EQ(sum(), three);
  delete made[0];
  EXPECT_EQ(sum(), expected());
  ids->DeleteAllEntities();
  EXPECT_EQ(sum(), 0u);
  GdTestSpawn<CTestEntity>(kGdCategoryFigure);
  EXPECT_EQ(sum(), expected());
  EXPECT_NE(sum(), 0u);
}

TEST_F(GdIdAdministrationTest, DesyncDumpsGoToTheDiagnosticsFolder) {
  CTestTempFolder temp(true);
  std::filesystem::create_directories(temp / "work");
  CTestWorkingFolder work(temp / "work");
  GdTestSpawn<CTestEntity>(kGdCategoryFigure);
  GdTestSpawn<CTestEntity>(kGdCategoryFigure);
  GdTestSpawn<CTestEntity>(kGdCategoryBuilding);
  ids->WriteDesyncDumps(120);

  const std::string diag = "Documents/Mythbinder2/Diag/";
  for (const char* name : {"DesyncAIGroupDump", "DesyncClanDump", "DesyncFigureDump", "DesyncBuildingDump",
                           "DesyncObjectDump", "DesyncObjectResourceDump", "DesyncPlayerDump",
                           "DesyncProjectileDump", "DesyncSpellDump", "DesyncWoldDump"}) {
    EXPECT_TRUE(std::filesystem::exists(temp / (diag + name + "120.txt"))) << name;
  }
  // Nothing may land in the current folder, which is why the test works in an empty one.
  EXPECT_TRUE(std::filesystem::is_empty(temp / "work"));

  // One block per figure with its own checksum, then the running total.
  CBaseChecksum32 total;
  std::string expected;
  for (uint32_t id : {1u, 2u}) {
    CBaseMemoryStreamOutput bytes;
    // The six words of a bare entity: category 1, subcategory 0, the id and three list sizes of 0,
    // as the text block below shows them.
    for (uint32_t v : {1u, 0u, id, 0u, 0u, 0u}) StreamWrite<uint32_t>(bytes, v);
    // The total runs on over the bytes of all figures; it is not made from the checksums of the
    // blocks.
    total.Write(bytes.GetData(), bytes.GetSize());
    expected += "# Entity #\nCrc: " + std::to_string(CBaseChecksum32::Compute(bytes.GetData(), bytes.GetSize())) +
                "\nID: " + std::to_string(id) +
                "\nCategory/SubCategory: 1, 0\nvAbility size: 0\nvAspect size: 0\nvSpell size: 0\n# \\Entity #\n";
  }
  expected += "Total Crc: " + std::to_string(total.GetValue()) + "\n";
  EXPECT_EQ(temp.ReadFile(diag + "DesyncFigureDump120.txt"), expected);
  // A category without entities still gets its file, but an empty one without a total line.
  EXPECT_EQ(temp.ReadFile(diag + "DesyncSpellDump120.txt"), "");
}

TEST_F(GdIdAdministrationTest, DeleteAllEntitiesRestartsTheIds) {
  GdTestSpawn<CTestEntity>(kGdCategoryObject);
  GdTestSpawn<CTestEntity>(kGdCategoryWorld);
  ids->AddScriptTag("t", 1);
  ids->DeleteAllEntities();
  EXPECT_TRUE(ids->GetIdMap().empty());
  EXPECT_EQ(ids->GetWorldEntity(), nullptr);
  EXPECT_EQ(ids->GetEntityByScriptTag("t"), nullptr);
  // Ids 1 and 2 were in use before the clearing, so an id kept across it may later name another
  // entity.
  EXPECT_EQ(ids->GetNewID(), 1u);
}

// Small ids are answered from a table and large ones from the map: both
// follow registering, unregistering and deleting everything.
TEST_F(GdIdAdministrationTest, LookupFollowsEntitiesAtSmallAndLargeIds) {
  // The second start puts the two entities on either side of 2^20, at 1048575 and 1048576; the
  // third lies far above.
  for (uint32_t first : {5u, (1u << 20) - 1, 0x80000000u}) {
    SCOPED_TRACE(first);
    ids->SetNextID(first);
    auto* a = GdTestSpawn<CTestEntity>(kGdCategoryObject);
    auto* b = GdTestSpawn<CTestEntity>(kGdCategoryFigure);
    EXPECT_EQ(a->GetId(), first);
    EXPECT_EQ(ids->GetEntity(first), a);
    EXPECT_EQ(ids->GetEntity(first + 1), b);
    EXPECT_EQ(ids->GetEntity(first + 2), nullptr);
    EXPECT_EQ(ids->GetEntity(first + 4096), nullptr);
    delete a;
    EXPECT_EQ(ids->GetEntity(first), nullptr);
    EXPECT_EQ(ids->GetEntity(first + 1), b);
    ids->DeleteAllEntities();
    EXPECT_EQ(ids->GetEntity(first + 1), nullptr);
  }
}

TEST(GdEntityIdList, Helpers) {
  CGdEntityIdList list = {4, 5, 4};
  EXPECT_TRUE(GdIdListContains(list, 5));
  // Removes both copies of 4 at once and leaves {5}, so the second call finds nothing and returns
  // false.
  EXPECT_TRUE(GdIdListRemove(list, 4));
  EXPECT_FALSE(GdIdListRemove(list, 4));
  GdIdListAppend(list, {6, 7});
  EXPECT_EQ(list, (CGdEntityIdList{5, 6, 7}));
  EXPECT_EQ(GdIdListCount(list), 3u);
}

using GdIdAdministrationDeathTest = GdIdAdministrationTest;

TEST_F(GdIdAdministrationDeathTest, RunningOutOfIdsIsReported) {
  ids->SetNextID(0xFFFFFFFD);
  EXPECT_EQ(ids->GetNewID(), 0xFFFFFFFDu);
  // 0xFFFFFFFE is not handed out any more: the call ends the process with code 255. GoogleTest
  // runs the statement in a child process, so the test itself goes on.
  EXPECT_EXIT(ids->GetNewID(), ::testing::ExitedWithCode(255), "no more ID's left");
}

}  // namespace
