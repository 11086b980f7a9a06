// Buildings: map blocks of every version, damage, death and refunds, the
// owner's population slots, and save and load of the full block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "gd/aspect/GdAspectBuildingBuild.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameRecords.h"
#include "content/TempFolder.h"
#include "res/ResMeshCache.h"
#include "support/GdTestEconomy.h"
#include "support/GdTestEntityRecord.h"
#include "content/GdTestGameData.h"
#include "support/GdTestStoredEntity.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

// Records what the building tells its listeners.
class CBuildingEars : public CGdBuildingListener {
 public:
  // Notices are kept as text in the order they arrive, so a test can compare order and amounts
  // together. std::to_string writes six decimals, so a sum of 0.1 is heard as "damaged 0.100000".
  void OnBuildingDying(CGdBuilding*, uint32_t steps) override { heard.push_back("dying " + std::to_string(steps)); }
  void OnBuildingDestroyed(CGdBuilding*) override { heard.push_back("destroyed"); }
  void OnBuildingDamaged(CGdBuilding*, uint32_t, uint32_t, const SGdDamageList& damage, uint32_t) override {
    heard.push_back("damaged " + std::to_string(damage.Sum()));
  }
  void OnBuildingDone(CGdBuilding*) override { heard.push_back("done"); }
  std::vector<std::string> heard;
};

class GdBuildingTest : public ::testing::Test {
 protected:
  // Buildings made here share one spot; Create does not refuse ground that is already taken, and
  // the headquarters test relies on that.
  CGdBuilding* Make(uint16_t type, bool complete, uint32_t owner = 0, bool npc = false) {
    return CGdBuilding::Create(CGeoVector3{20, 0, 20}, 0.0f, type, npc, 1, owner, complete, 1);
  }
  CTestPlayer* Player() { return sim.Spawn<CTestPlayer>(1u); }
  static SGdDamageList Damage(uint32_t type, float amount) {
    SGdDamageList d;
    d.damage.push_back({type, amount});
    return d;
  }

  // The game data comes before the simulation so that it is there first and outlives the buildings
  // that refer to it.
  CTestGameData data;
  CGdSimHarness sim;
};

TEST_F(GdBuildingTest, MapBlocksOfVersionsFourToSevenLoadAndOthersThrow) {
  CGdBuilding* b = Make(gdtest::kStoneDropOff, true);
  const std::string saved = GdTestSaveEntity(*b, kGdModeMap);
  // Version 7 with no upgrade ids: 15 bytes after the positioned block.
  const std::string head = saved.substr(0, saved.size() - 15);
  // Builds the building's own block as each version lays it out: 11 bytes for version 4, 13 for
  // version 5, 14 for version 6 and 15 for version 7. The upgrade count stays last, so the flag
  // bytes of versions 6 and 7 go in front of it.
  const auto block = [&](uint8_t version) {
    CTestBytes t;
    t.U8(version).U16(gdtest::kStoneDropOff).U8(3).U16(2).U32(0).U8(1);
    if (version >= 6) t.U8(1);
    if (version >= 7) t.U8(1);
    if (version >= 5) t.U16(0);
    return head + t.Bytes();
  };
  for (uint8_t version : {4, 5, 6, 7}) {
    SCOPED_TRACE(int(version));
    const SGdTestLoadedEntity loaded = GdTestLoadEntity(block(version), kGdModeMap);
    auto* read = dynamic_cast<CGdBuilding*>(loaded.entity);
    ASSERT_NE(read, nullptr);
    // The loader must consume exactly the whole block; a wrong guess about the optional bytes
    // would shift whatever is read next.
    EXPECT_EQ(loaded.read, block(version).size());
    EXPECT_EQ(read->GetTypeId(), gdtest::kStoneDropOff);
    EXPECT_EQ(read->GetTeam(), 3u);
    EXPECT_TRUE(read->IsComplete());
    EXPECT_TRUE(read->IsRTSBuilding());
    // A flag byte that the version does not have reads as off, not as on.
    EXPECT_EQ((read->GetBuildingFlags() & CGdBuilding::kFlagExactFootprint) != 0, version >= 6);
    EXPECT_EQ((read->GetBuildingFlags() & CGdBuilding::kFlagNew) != 0, version >= 7);
    // Health is rebuilt from the record at the level read.
    EXPECT_FLOAT_EQ(read->GetAspectHealth()->GetMaximum(), 100.0f);
    delete read;
  }
  // These are the versions just outside the accepted range. Their blocks are otherwise shaped like
  // those of versions 4 and 7, so the version alone makes them fail.
  for (uint8_t version : {3, 8}) {
    EXPECT_EQ(GdTestEntityLoadError(block(version), kGdModeMap), "CGdBuilding::CGdBuilding: map-file: wrong version!");
  }
  // A type the game data lacks ends the load naming it.
  std::string unknown = block(7);
  // The version byte sits at head.size(), and the low byte of the type id follows it.
  unknown[head.size() + 1] = 99;
  EXPECT_NE(GdTestEntityLoadError(unknown, kGdModeMap).find("(Type: 99)"), std::string::npos);
}

TEST_F(GdBuildingTest, ASavegameBlockLoadsBackWithEqualChecksumAndDump) {
  CTestPlayer* owner = Player();
  // An owned, unfinished building, so the record also has to carry the construction aspect and the
  // owner.
  CGdBuilding* b = Make(gdtest::kStoneDropOff, false, owner->GetId());
  const std::string saved = GdTestSaveEntity(*b, kGdModeSavegame);
  CBaseChecksum32 before;
  b->ComputeChecksum(before);
  CTestTextOutput dumpBefore;
  b->DumpDesync(dumpBefore);
  const uint32_t id = b->GetId();
  // A savegame record brings its own id back, so the original must leave the registry first. The
  // checksum, dump and id are taken beforehand because the building is gone after this call.
  b->Kill(true);
  ASSERT_EQ(sim.Registry().GetEntity(id), nullptr);
  auto* read = dynamic_cast<CGdBuilding*>(GdTestLoadEntity(saved, kGdModeSavegame).entity);
  ASSERT_NE(read, nullptr);
  CBaseChecksum32 after;
  read->ComputeChecksum(after);
  CTestTextOutput dumpAfter;
  read->DumpDesync(dumpAfter);
  EXPECT_EQ(before.GetValue(), after.GetValue());
  EXPECT_EQ(dumpBefore.Text(), dumpAfter.Text());
  EXPECT_NE(dumpAfter.Text().find("# CGdBuilding #\nCrc: "), std::string::npos);
}

TEST_F(GdBuildingTest, AConstructionSiteDiesOfATenthButNotOfMentalOrBlackDamage) {
  for (uint32_t type : {1u, 3u, 4u, 2u, 7u}) {
    SCOPED_TRACE(type);
    CGdBuilding* site = Make(gdtest::kStoneDropOff, false);
    // A site starts with 0.1 health, so a hit of 0.1 is just enough to destroy it.
    ASSERT_FLOAT_EQ(site->GetAspectHealth()->GetCurrent(), 0.1f);
    CBuildingEars ears;
    site->AddListener(&ears, "test");
    SGdDamageList d = Damage(type, 0.1f);
    site->TakeDamage(0, 1, d);
    const bool immune = type == 2 || type == 7;
    EXPECT_EQ(site->IsAlive(), immune);
    // The notice comes either way, with those amounts set to 0.
    ASSERT_FALSE(ears.heard.empty());
    // Only the last notice is compared, since a deadly hit is also announced as dying beforehand.
    EXPECT_EQ(ears.heard.back(), immune ? "damaged 0.000000" : "damaged 0.100000");
    // The listener lives only for this pass of the loop, so it is detached before it goes out of
    // scope. The pointer to the site is still good even after a deadly hit, because removal waits
    // for the dying steps.
    site->RemoveListener(&ears);
    site->Kill(true);
  }
}

TEST_F(GdBuildingTest, KillingTellsTwentyStepsAheadAndRemovesTheBuildingThen) {
  CGdBuilding* b = Make(gdtest::kStoneDropOff, true);
  CBuildingEars ears;
  b->AddListener(&ears, "test");
  const uint32_t id = b->GetId();
  sim.Step();
  const uint32_t killed = sim.Scheduler().GetCurrentStep();
  SGdDamageList d = Damage(1, 1000.0f);
  b->TakeDamage(0, 1, d);
  EXPECT_FALSE(b->IsAlive());
  // Death is dealt with inside the hit, so the dying notice comes before the damage notice. The
  // damage is reported as the full 1000, not cut down to the health that was left.
  EXPECT_EQ(ears.heard, (std::vector<std::string>{"dying 20", "damaged 1000.000000"}));
  // Further damage no longer reaches health.
  SGdDamageList more = Damage(1, 5.0f);
  EXPECT_EQ(b->TakeDamage(0, 1, more), 0.0f);
  sim.StepTo(killed + 19);
  // At step 19 after the kill the building is still registered; at step 20 it is gone.
  EXPECT_NE(sim.Registry().GetEntity(id), nullptr);
  sim.StepTo(killed + 20);
  EXPECT_EQ(sim.Registry().GetEntity(id), nullptr);
  EXPECT_EQ(ears.heard.back(), "destroyed");
}

TEST_F(GdBuildingTest, DemolishingASiteRefundsNinetyPercentLessTheShareBuilt) {
  const struct {
    uint32_t work;  // of 100 units of construction
    // With nothing built the refund is 90 percent of a cost of 200, that is 180. Half built leaves
    // half of that, 90, and a fully built site gives nothing back.
    uint32_t stone;
  } cases[] = {{0, 180}, {50, 90}, {100, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.work);
    CTestPlayer* owner = Player();
    CGdBuilding* site = Make(gdtest::kStoneDropOff, false, owner->GetId());
    auto* build = static_cast<CGdAspectBuildingBuild*>(site->GetAspect(kGdAspectTypeBuildingBuild));
    ASSERT_NE(build, nullptr);
    if (c.work == 100) {
      // Fully built but not yet finished: a saved aspect with nothing to do.
      site->DeleteAspect(kGdAspectTypeBuildingBuild);
      // The old aspect is deleted first so that this one takes its place. With 0 work left its
      // progress reads 100 percent, which the assertion below confirms.
      build = new CGdAspectBuildingBuild(site, 0);
    } else if (c.work > 0) {
      build->DoWork(c.work);
    }
    ASSERT_EQ(build->GetProgressPercent(), c.work);
    // The refund is measured as a difference, so whatever stock the player starts with does not
    // matter.
    const uint32_t stoneBefore = owner->GetGoodAmount(CGdPlayerBase::kGoodStone);
    const uint32_t silverBefore = owner->GetGoodAmount(CGdPlayerBase::kGoodSilver);
    // No step runs before the checks, so the refund must be paid at the kill and not at the later
    // removal.
    site->Kill(false);
    EXPECT_EQ(owner->GetGoodAmount(CGdPlayerBase::kGoodStone) - stoneBefore, c.stone);
    // Costs after an entry of good 0 are not refunded.
    EXPECT_EQ(owner->GetGoodAmount(CGdPlayerBase::kGoodSilver), silverBefore);
  }
}

TEST_F(GdBuildingTest, TwoHeadquartersOfOnePartyProvideTheirSlotsOnce) {
  CTestPlayer* owner = Player();
  const uint16_t start = owner->GetWarriorLimit();
  CGdBuilding* first = Make(gdtest::kHeadquarters, true, owner->GetId());
  EXPECT_EQ(owner->GetWarriorLimit(), start + 10);
  CGdBuilding* second = Make(gdtest::kHeadquarters, true, owner->GetId());
  // The second headquarters adds nothing: the limit stays at 10 above the start instead of rising
  // to 20.
  EXPECT_EQ(owner->GetWarriorLimit(), start + 10);
  // Losing one keeps the slots while the other stands.
  first->Kill(false);
  EXPECT_EQ(owner->GetWarriorLimit(), start + 10);
  // The slots go as soon as the last headquarters is killed, while it is still dying and
  // registered.
  second->Kill(false);
  EXPECT_EQ(owner->GetWarriorLimit(), start);
  // Other types add theirs each.
  Make(gdtest::kStoneDropOff, true, owner->GetId());
  Make(gdtest::kStoneDropOff, true, owner->GetId());
  // Each drop-off gives 5, so two make 10; counted once per type they would give only 5.
  EXPECT_EQ(owner->GetWarriorLimit(), start + 10);
}

TEST_F(GdBuildingTest, LevelZeroBecomesOneAndAnOwnedBuildingTakesItsOwnersUnitLevel) {
  // The level passed in is 0, and the building must come out at level 1 with its health taken from
  // the record for that level.
  CGdBuilding* npc = CGdBuilding::Create(CGeoVector3{20, 0, 20}, 0.0f, gdtest::kNpcBuilding, true, 0, 0, true, 1);
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc->GetLevel(), 1u);
  EXPECT_FALSE(npc->IsRTSBuilding());
  EXPECT_FLOAT_EQ(npc->GetAspectHealth()->GetMaximum(), 40.0f);
  // An unknown type gives null here, whereas loading a map block with an unknown type ends in an
  // error.
  EXPECT_EQ(CGdBuilding::Create(CGeoVector3{20, 0, 20}, 0.0f, 999, false, 1, 0, true, 1), nullptr);
}

TEST_F(GdBuildingTest, AbilityNinetyFiveIgnoresDamageAndNinetyFourKeepsATenth) {
  CGdBuilding* immune = Make(gdtest::kStoneDropOff, true);
  // The pointer is not kept: constructing the ability on the building is enough for it to take
  // effect.
  new CTestStoredAbility(immune, 95, 100000);
  CBuildingEars ears;
  immune->AddListener(&ears, "test");
  SGdDamageList d = Damage(1, 1000.0f);
  // The return value is not 0 even though the hit is ignored and no notice is sent, so it does not
  // tell whether damage was done. Ability 94 below returns a tenth of it, 5.
  EXPECT_FLOAT_EQ(immune->TakeDamage(0, 1, d), 50.0f);
  EXPECT_TRUE(ears.heard.empty()) << "not even the notice";
  immune->RemoveListener(&ears);

  CGdBuilding* tough = Make(gdtest::kStoneDropOff, true);
  new CTestStoredAbility(tough, 94, 100000);
  SGdDamageList heavy = Damage(1, 1000.0f);
  EXPECT_FLOAT_EQ(tough->TakeDamage(0, 1, heavy), 5.0f);
  EXPECT_TRUE(tough->IsAlive());
}

// A model whose box tree is of a version this build does not know still
// gives the building its collision box and aspect; only picks through the
// tree find nothing.
TEST_F(GdBuildingTest, ABoxTreeOfAnUnknownVersionKeepsTheCollisionBox) {
  // Version 1 is the readable tree and 4 the unknown one; running both shows that the ray itself
  // is able to hit the house.
  for (const uint32_t version : {1u, 4u}) {
    SCOPED_TRACE(version);
    CTestTempFolder folder{true};
    // Empties the mesh cache so that this pass reads the model file written below and not a copy
    // from an earlier pass or test.
    CResMeshCache::Destroy();
    folder.WriteFile(std::string(gdtest::kModelledHouseModel) + ".drs", GdTestBuildingModel(2, 3, 8, 0.0f, version));
    // Declared after the folder, so it is destroyed first, while the folder still exists.
    CTestWorkingFolder cwd(folder.Path());
    CGdBuilding* house = GdTestCreateHouse(30, 30, 1);
    ASSERT_NE(house, nullptr);
    // The height of 3 has to be there for both versions, which shows that the box does not depend
    // on the tree.
    EXPECT_FLOAT_EQ(house->GetBoundingBox().max.y, 3.0f);
    auto* collision = static_cast<CGdAspectCollisionBase*>(house->GetAspect(kGdAspectTypeCollision));
    ASSERT_NE(collision, nullptr);
    SGdCollisionHit hit;
    // The ray starts at x = 20 and runs along +x at height 1, towards the house at (30, 30) and
    // below its top at 3.
    collision->IntersectRay(hit, {20, 1, 30}, {20, 0, 0});
    EXPECT_EQ(hit.hit != 0, version == 1);
    // Clears the cache again so that no later test meets this model.
    CResMeshCache::Destroy();
  }
}

}  // namespace
