// Player kits: their records of every version, the kits of a new world,
// handing a kit to a player and renaming a kit with its members.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdPlayerKit.h"
#include "content/GdSimHarness.h"
#include "support/GdTestEntityRecord.h"
#include "support/GdTestGame.h"
#include "content/GdTestGameData.h"
#include "support/GdTestStoredEntity.h"
#include "content/TempFolder.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

using namespace gdtest;

// Checks player kits by writing entity records byte by byte, loading and saving them, and handing
// kits to player objects in a registry-only simulation. The fixture's helpers attach a kit name to
// test buildings and figures, and the tests then drive a transfer or a rename and read the result
// from both sides: the members' logged calls, owner and kit aspect, and the player's goods,
// buildings and limits. A kit and its members are linked by name alone, so both must exist before
// the transfer runs. A successful transfer uses the kit up, which is why later transfers in a test
// need a fresh kit name.
constexpr uint8_t kCompleteRTS = CGdBuilding::kFlagComplete | CGdBuilding::kFlagRTSRecord;

// A computer player that records the goods it is credited, as computer
// clans keep their own accounts.
class CCreditedClan : public CGdPlayerBase {
 public:
  CCreditedClan() : CGdPlayerBase(kGdCategoryAiClan, 2, kTypeComputer, kFaction, 5, 2, CTestRPGRecord()) {}
  uint32_t AddGood(uint32_t good, uint32_t amount) override {
    // Logged before the base class books the amount, so the list shows each credit in order even
    // when the base keeps no stock for that good. Calling the base afterwards keeps GetGoodAmount
    // meaningful.
    credits.push_back({good, amount});
    return CGdPlayerBase::AddGood(good, amount);
  }
  std::vector<std::pair<uint32_t, uint32_t>> credits;
};

// A kit record after category and sub-category: the entity block with the
// tag aspect, then the kit block.
std::string KitRecord(uint32_t mode, const std::string& name, const std::string& block) {
  CTestBytes b;
  b.U32(kGdCategoryPlayerKit).U32(0).U8(2);
  if (mode == kGdModeSavegame) b.U32(700).U16(0).U16(0).U8(1).U16(0);
  b.U16(1).U16(kGdAspectTypeNPCTag);
  if (mode == kGdModeSavegame) b.U8(1).U8(1).U16(0);
  // The name is stored as a four-byte length and then its bytes without a terminator, so "pk_map"
  // takes 4 + 6 bytes.
  b.U8(1).U32(static_cast<uint32_t>(name.size())).Raw(name);
  return b.Bytes() + block;
}

class GdPlayerKitTest : public ::testing::Test {
 protected:
  CGdPlayerKit* Kit(const std::string& name) { return CGdPlayerKit::Create(name); }
  // An empty kit name leaves the building without a kit aspect, and an owner id that finds no
  // player leaves it unowned.
  CTestBuilding* Member(const std::string& kit, uint16_t type, uint32_t owner = 0) {
    auto* b = sim.Spawn<CTestBuilding>(CGeoVector3{}, type, kCompleteRTS);
    if (!kit.empty()) new CGdAspectPlayerKit(b, kit);
    if (CGdPlayerBase* player = GdGetPlayerById(owner)) {
      // The qualified call bypasses the override in the test building that logs "owner ...", so
      // the calls list stays empty until the code under test changes the owner. The player is told
      // separately in the next line, because the tests check ownership on both sides.
      b->CGdBuilding::SetOwner(owner);
      player->AddBuilding(b->GetId(), type);
    }
    return b;
  }
  CTestFigure* Worker(const std::string& kit) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{});
    f->SetUnit(69, CGdFigure::kUnitKindRTS);
    f->SetTask(CGdFigure::kTaskWorker);
    new CGdAspectPlayerKit(f, kit);
    return f;
  }
  // Returns "-" when the kit aspect is absent, which keeps a member released from its kit apart
  // from one whose kit name is merely different. The cast relies on the aspect type id matching
  // the class.
  static std::string KitName(const CGdEntity* e) {
    const auto* kit = static_cast<const CGdAspectPlayerKit*>(e->GetAspectConst(kGdAspectTypePlayerKit));
    return kit ? kit->GetName() : "-";
  }

  // Declared before the simulation so that it is built first and destroyed last.
  CTestGameData data;
  CGdSimHarness sim{CGdSimHarness::RegistryOnly()};
};

TEST(GdPlayerKitWorldTest, ANewWorldHoldsTwoEmptyKitsThatStartWorkers) {
  CTestTempFolder temp{true};
  CTestGame game({.actors = 0});
  const CGdIdAdministration& ids = game.Main().GetIdAdministration();
  for (const char* name : {"pk_kit1", "PK_KIT2"}) {
    SCOPED_TRACE(name);
    // The second name is in capitals on purpose: the tag lookup ignores letter case. The cast also
    // proves that the tag belongs to a kit and not to some other entity.
    auto* kit = dynamic_cast<CGdPlayerKit*>(ids.GetEntityByScriptTag(name));
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(kit->GetGoods().empty());
    EXPECT_EQ(kit->GetStartWorkers(), 1u);
  }
}

TEST_F(GdPlayerKitTest, RecordsOfEveryVersionLoadAndOthersAreRefused) {
  using Goods = std::vector<CGdPlayerKit::SGood>;
  // One count byte, then three bytes per entry: the good in one byte and the amount in two. Here
  // that makes 1 + 2 * 3 = 7 bytes.
  const std::string goods = CTestBytes().U8(2).U8(1).U16(100).U8(4).U16(50).Bytes();
  // Map versions grow step by step: 1 has no goods, 2 adds the goods, 3 adds the start-workers
  // value, and a kit whose record lacks that value gets 1. Savegames count separately, so their
  // version 1 has the layout of map version 3. The last case announces three goods but holds one,
  // so the read runs off the end of the stream.
  const struct {
    uint32_t mode;
    std::string block;
    Goods goods;
    uint32_t startWorkers;
    std::string error;
  } cases[] = {
      {kGdModeMap, CTestBytes().U8(1).Bytes(), {}, 1, ""},
      {kGdModeMap, CTestBytes().U8(2).Raw(goods).Bytes(), {{1, 100}, {4, 50}}, 1, ""},
      {kGdModeMap, CTestBytes().U8(3).Raw(goods).U32(0).Bytes(), {{1, 100}, {4, 50}}, 0, ""},
      {kGdModeSavegame, CTestBytes().U8(1).Raw(goods).U32(0).Bytes(), {{1, 100}, {4, 50}}, 0, ""},
      {kGdModeMap, CTestBytes().U8(0).Bytes(), {}, 0, "CGdPlayerKit::CGdPlayerKit: mapfile: wrong version!"},
      {kGdModeMap,
       CTestBytes().U8(4).Raw(goods).U32(0).Bytes(),
       {},
       0,
       "CGdPlayerKit::CGdPlayerKit: mapfile: wrong version!"},
      {kGdModeSavegame,
       CTestBytes().U8(2).Raw(goods).U32(0).Bytes(),
       {},
       0,
       "CGdPlayerKit::CGdPlayerKit: savegame: wrong version!"},
      {kGdModeMap, CTestBytes().U8(2).U8(3).U8(1).U16(100).Bytes(), {}, 0, "Stream exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block.size());
    const std::string record = KitRecord(c.mode, "pk_map", c.block);
    if (!c.error.empty()) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test
      // and the message may carry more text after it.
      EXPECT_EQ(GdTestEntityLoadError(record, c.mode).rfind(c.error, 0), 0u) << GdTestEntityLoadError(record, c.mode);
      // A refused record must not leave its tag registered.
      EXPECT_EQ(sim.Registry().GetEntityByScriptTag("pk_map"), nullptr);
      continue;
    }
    const SGdTestLoadedEntity loaded = GdTestLoadEntity(record, c.mode);
    auto* kit = dynamic_cast<CGdPlayerKit*>(loaded.entity);
    ASSERT_NE(kit, nullptr);
    // The loader must consume the record to its last byte; a shorter read would shift whatever
    // follows in a real stream.
    EXPECT_EQ(loaded.read, record.size());
    EXPECT_EQ(kit->GetName(), "pk_map");
    EXPECT_EQ(sim.Registry().GetEntityByScriptTag("PK_MAP"), kit);
    EXPECT_EQ(kit->GetGoods(), c.goods);
    EXPECT_EQ(kit->GetStartWorkers(), c.startWorkers);
    // Every case uses the same tag, and the refused ones expect it to be unregistered, so the kit
    // has to go before the next round.
    delete kit;
  }
}

TEST_F(GdPlayerKitTest, KitsStoreTheirGoodsAndAddNothingToChecksumAndDump) {
  CGdPlayerKit* kit = Kit("pk_a");
  kit->AddGood(1, 100);
  kit->AddGood(4, 50);
  kit->AddGood(1, 7);
  // Equal goods are not merged, so the list is {1, 100}, {4, 50}, {1, 7} at this point. Removal
  // drops just the first match and keeps the order of the rest.
  kit->RemoveGood(1);
  kit->SetStartWorkers(0);
  EXPECT_EQ(kit->GetGoods(), (std::vector<CGdPlayerKit::SGood>{{4, 50}, {1, 7}}));
  const std::string block = CTestBytes().U8(2).U8(4).U16(50).U8(1).U16(7).U32(0).Bytes();
  std::string map = KitRecord(kGdModeMap, "pk_a", CTestBytes().U8(3).Raw(block).Bytes());
  EXPECT_EQ(GdTestSaveEntity(*kit, kGdModeMap), map);
  const std::string save = GdTestSaveEntity(*kit, kGdModeSavegame);
  // Only the tail is compared: the version byte 1 and the 11 bytes of the block.
  EXPECT_EQ(save.substr(save.size() - block.size() - 1), CTestBytes().U8(1).Raw(block).Bytes());

  // A list longer than its byte count can say keeps its first 255 entries.
  for (int i = 0; i < 300; ++i) kit->AddGood(5, static_cast<uint16_t>(i));
  const std::string longer = GdTestSaveEntity(*kit, kGdModeMap);
  // The list now has 2 + 300 = 302 entries, of which 255 are written. That is 253 more than in the
  // first save, at three bytes each.
  EXPECT_EQ(longer.size(), map.size() + 253 * 3);
  // What precedes the block is the same length in both saves, so this offset from the first one
  // lands on the count byte.
  EXPECT_EQ(static_cast<uint8_t>(longer[map.size() - block.size()]), 255u);

  CBaseChecksum32 kitSum, entitySum;
  // The kit's own checksum is compared with that of its base class called directly; equal values
  // mean the kit's goods and start workers do not enter it. The dump below is compared in the same
  // way.
  kit->ComputeChecksum(kitSum);
  kit->CGdEntity::ComputeChecksum(entitySum);
  EXPECT_EQ(kitSum.GetValue(), entitySum.GetValue());
  CTestTextOutput kitDump, entityDump;
  kit->DumpDesync(kitDump);
  kit->CGdEntity::DumpDesync(entityDump);
  EXPECT_EQ(kitDump.Text(), entityDump.Text());
  EXPECT_EQ(kit->GetTarget().ref, (SGdEntityRef{kGdCategoryPlayerKit, 0, kit->GetId()}));
}

TEST_F(GdPlayerKitTest, AComputerPlayerTakesOverTheKitsBuildingsGoodsAndStartsItsWorkers) {
  auto* clan = sim.Spawn<CCreditedClan>();
  CTestBuilding* ownHq = Member("", kHeadquarters, clan->GetId());
  new CTestStoredAspect(ownHq, kGdAspectTypeInitialWorkerSpawn, 0);
  auto* previous = sim.Spawn<CTestPlayer>(1u);
  // A map kit of version 2: goods {1, 100} and {4, 50}, StartWorkers read as 1.
  const std::string record = KitRecord(
      kGdModeMap, "pk_kit1", CTestBytes().U8(2).U8(4).U8(1).U16(100).U8(4).U16(50).U8(5).U16(0).U8(2).U16(9).Bytes());
  // Besides the two goods named above, the record holds {5, 0} and {2, 9}, which exercise the zero
  // amount and the good the player has no entry for.
  ASSERT_NE(GdTestLoadEntity(record, kGdModeMap).entity, nullptr);
  CTestBuilding* hq = Member("pk_kit1", kHeadquarters);
  // Starts with another owner, so the transfer has to take it out of that player's books as well
  // as enter it in the new ones.
  CTestBuilding* taken = Member("pk_kit1", kStoneDropOff, previous->GetId());
  // Only the headquarters gets these aspects, so its log shows their calls while the other
  // building's log ends after the owner and the attributes.
  for (uint16_t type : {kGdAspectTypeInitialWorkerSpawn, kGdAspectTypeBuildingUpgrade, kGdAspectTypeUnitUpgrade}) {
    new CTestStoredAspect(hq, type, 0);
  }
  CTestBuilding* dead = Member("pk_kit1", 40);
  dead->alive = false;
  CTestBuilding* stranger = Member("PK_KIT1", 41);
  CTestFigure* worker = Worker("pk_kit1");

  // With 1 as second argument the members also log "attributes"; the transfers with 0 further down
  // do not.
  clan->TransferPlayerKit("pk_kit1", 1);
  const std::string id = std::to_string(clan->GetId());
  EXPECT_EQ(clan->GetInitialWorkersStarted(), 1u);
  EXPECT_EQ(ownHq->calls, std::vector<std::string>{"workers"}) << "its own headquarters first";
  // The order matters: the owner is set before the workers start and before the upgrades are told
  // their player, so these steps already see the new owner.
  EXPECT_EQ(hq->calls, (std::vector<std::string>{"owner " + id, "attributes", "workers", "upgrade player " + id,
                                                 "unit upgrade player " + id}));
  EXPECT_EQ(taken->calls, (std::vector<std::string>{"owner " + id, "attributes"}));
  for (CTestBuilding* b : {hq, taken}) {
    EXPECT_EQ(b->GetOwner(), clan->GetId());
    EXPECT_EQ(b->GetTeam(), 5u);
    EXPECT_FALSE(b->HasAspect(kGdAspectTypePlayerKit));
  }
  EXPECT_FALSE(previous->HasBuilding(taken->GetId(), kStoneDropOff));
  EXPECT_TRUE(clan->HasBuilding(taken->GetId(), kStoneDropOff));
  EXPECT_EQ(clan->GetGoodStatus(CGdPlayerBase::kGoodStone), CGdPlayerBase::kGoodStatusBonus);
  EXPECT_EQ(clan->GetBuildingsOfType(kHeadquarters), (std::set<uint32_t>{ownHq->GetId(), hq->GetId()}));
  // Dead members and other names keep their kit aspect and stay where they are.
  EXPECT_EQ(KitName(dead), "pk_kit1");
  EXPECT_TRUE(dead->calls.empty());
  EXPECT_EQ(KitName(stranger), "PK_KIT1");
  EXPECT_EQ(worker->GetOwner(), clan->GetId());
  EXPECT_EQ(worker->GetTeam(), 5u);
  EXPECT_EQ(worker->unitRecordApplied, 1);
  EXPECT_EQ(clan->GetWorkerCount(), 1u);
  EXPECT_EQ(KitName(worker), "-");
  // Goods of amount 0 are skipped; one without entry is lost.
  EXPECT_EQ(clan->credits, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 100}, {4, 50}, {2, 9}}));
  EXPECT_EQ(clan->GetGoodAmount(CGdPlayerBase::kGoodStone), 100u);
  EXPECT_EQ(clan->GetGoodAmount(CGdPlayerBase::kGoodSilver), 50u);
  EXPECT_EQ(clan->GetGoods().size(), 3u);
  // The kit is gone: a second transfer finds nothing.
  EXPECT_EQ(sim.Registry().GetEntityByScriptTag("pk_kit1"), nullptr);
  CTestBuilding* late = Member("pk_kit1", 42);
  clan->TransferPlayerKit("pk_kit1", 1);
  EXPECT_EQ(KitName(late), "pk_kit1");
  EXPECT_EQ(clan->credits.size(), 3u);
}

// A kit building that a map gave to a party moves its population slots to
// the player that takes the kit; a headquarters counts once per party.
TEST_F(GdPlayerKitTest, AnOwnedKitBuildingMovesItsSlotsToTheNewOwner) {
  struct SCase {
    uint16_t type;
    bool takerHasOne;  // the taker owns one of the type already
    int previousLoses, takerGains;
  };
  const SCase cases[] = {{kStoneDropOff, false, 5, 5}, {kHeadquarters, false, 10, 10}, {kHeadquarters, true, 10, 0}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.takerHasOne);
    auto* clan = sim.Spawn<CCreditedClan>();
    auto* previous = sim.Spawn<CTestPlayer>(1u);
    // Real buildings are used here instead of the logging ones, so that the population slots are
    // actually booked.
    if (c.takerHasOne) CGdBuilding::Create(CGeoVector3{}, 0.0f, c.type, false, 1, clan->GetId(), true, 5);
    // The clan's id makes the name unique in each round, since entities of earlier rounds are
    // still in the simulation.
    const std::string name = "pk_owned" + std::to_string(clan->GetId());
    Kit(name);
    CGdBuilding* b = CGdBuilding::Create(CGeoVector3{}, 0.0f, c.type, false, 1, previous->GetId(), true, 1);
    ASSERT_NE(b, nullptr);
    new CGdAspectPlayerKit(b, name);
    const int previousBefore = previous->GetWarriorLimit();
    const int takerBefore = clan->GetWarriorLimit();
    // The previous owner's whole limit comes from this one building, so losing it brings the limit
    // down to 0.
    ASSERT_EQ(previousBefore, c.previousLoses);
    clan->TransferPlayerKit(name, 1);
    EXPECT_EQ(b->GetOwner(), clan->GetId());
    EXPECT_EQ(previousBefore - previous->GetWarriorLimit(), c.previousLoses);
    // Measured as a difference because a taker with its own headquarters starts with slots
    // already; a second headquarters then adds 0 while the previous owner still loses 10.
    EXPECT_EQ(clan->GetWarriorLimit() - takerBefore, c.takerGains);
  }
}

TEST_F(GdPlayerKitTest, AHumanPlayerStartsNoWorkersButItsNewHeadquartersDoes) {
  auto* human = sim.Spawn<CGdPlayer>(1u, 1u, kFaction, uint8_t{3}, uint8_t{1}, CTestRPGRecord());
  CTestBuilding* ownHq = Member("", kHeadquarters, human->GetId());
  new CTestStoredAspect(ownHq, kGdAspectTypeInitialWorkerSpawn, 0);
  Kit("pk_kit2");
  CTestBuilding* hq = Member("pk_kit2", kHeadquarters);
  new CTestStoredAspect(hq, kGdAspectTypeInitialWorkerSpawn, 0);
  human->TransferPlayerKit("pk_kit2", 0);
  EXPECT_TRUE(ownHq->calls.empty());
  // The headquarters already owned stays idle, while the one from the kit starts its workers after
  // the change of owner.
  EXPECT_EQ(hq->calls, (std::vector<std::string>{"owner " + std::to_string(human->GetId()), "workers"}));

  // A computer player whose kit does not start workers starts none.
  auto* clan = sim.Spawn<CCreditedClan>();
  CGdPlayerKit* kit = Kit("pk_lazy");
  kit->SetStartWorkers(0);
  CTestBuilding* lazy = Member("pk_lazy", kHeadquarters);
  new CTestStoredAspect(lazy, kGdAspectTypeInitialWorkerSpawn, 0);
  clan->TransferPlayerKit("pk_lazy", 0);
  EXPECT_EQ(clan->GetInitialWorkersStarted(), 0u);
  EXPECT_EQ(lazy->calls, std::vector<std::string>{"owner " + std::to_string(clan->GetId())});
}

TEST_F(GdPlayerKitTest, KitsAreFoundInAnyLetterCaseTheirMembersByTheExactName) {
  auto* clan = sim.Spawn<CCreditedClan>();
  Kit("pk_case")->AddGood(CGdPlayerBase::kGoodStone, 5);
  CTestBuilding* member = Member("pk_case", 40);
  // The kit is found despite the capitals, so its goods are credited and it is removed. Members
  // are compared with the name as passed, so "pk_case" does not match and the building keeps the
  // name of a kit that no longer exists.
  clan->TransferPlayerKit("PK_CASE", 1);
  EXPECT_EQ(clan->GetGoodAmount(CGdPlayerBase::kGoodStone), 5u);
  EXPECT_EQ(sim.Registry().GetEntityByScriptTag("pk_case"), nullptr);
  EXPECT_EQ(KitName(member), "pk_case");
  EXPECT_TRUE(member->calls.empty());
}

TEST_F(GdPlayerKitTest, OnlyAKitIsHandedOver) {
  auto* clan = sim.Spawn<CCreditedClan>();
  // An entity of another class under the requested tag must survive the transfer, and a building
  // that names it as its kit must stay untouched. The second call covers a tag that nothing holds.
  auto* tagged = sim.Spawn<CTestEntity>(kGdCategoryObject);
  new CGdAspectNPCTag(tagged, "pk_fake");
  CTestBuilding* member = Member("pk_fake", 40);
  clan->TransferPlayerKit("pk_fake", 1);
  clan->TransferPlayerKit("pk_none", 1);
  EXPECT_EQ(sim.Registry().GetEntityByScriptTag("pk_fake"), tagged);
  EXPECT_TRUE(member->calls.empty());
  EXPECT_EQ(clan->GetInitialWorkersStarted(), 0u);
}

TEST_F(GdPlayerKitTest, RenamingAKitRenamesItsMembers) {
  CGdPlayerKit* kit = Kit("pk_kit1");
  CTestBuilding* member = Member("pk_kit1", 40);
  CTestFigure* figure = Worker("pk_kit1");
  // No kit named "pk_kit2" is created, which the last step needs: the rename must reach members
  // through their aspect even without a kit entity.
  CTestBuilding* other = Member("pk_kit2", 40);
  CTestBuilding* upper = Member("PK_KIT1", 40);
  sim.Registry().RenameScriptTag("pk_kit1", "pk_new");
  EXPECT_EQ(kit->GetName(), "pk_new");
  EXPECT_EQ(sim.Registry().GetEntityByScriptTag("pk_new"), kit);
  EXPECT_EQ(sim.Registry().GetEntityByScriptTag("pk_kit1"), nullptr);
  EXPECT_EQ(KitName(member), "pk_new");
  EXPECT_EQ(KitName(figure), "pk_new");
  EXPECT_EQ(KitName(other), "pk_kit2");
  EXPECT_EQ(KitName(upper), "PK_KIT1") << "members by the exact name";
  // A name no entity holds still renames the members.
  sim.Registry().RenameScriptTag("pk_kit2", "pk_other");
  EXPECT_EQ(KitName(other), "pk_other");
}

}  // namespace
