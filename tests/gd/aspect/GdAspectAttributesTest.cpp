/*
 * Checks the health, mana, armour class and attackable aspects: how their parts combine into a
 * maximum, how the current value follows, how regeneration runs on scheduler triggers, and how
 * they are saved, loaded, checksummed and dumped. The fixture supplies a simulation without a
 * world and helpers that run it to a given step or force the next random draw. Regeneration tests
 * set a current value, run past a multiple of ten steps and compare exact floats. The record tests
 * build expected bytes by hand, so they fix field order and versions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityRegeneration.h"
#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/entity/GdEntityFactory.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "content/GdTestPlugins.h"
#include "support/GdTestStoredEntity.h"
#include "content/ResGameDataWriter.h"
#include "content/TempFolder.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

// Gives tests direct control of the level, which health regeneration and a unit's mana
// regeneration multiply by.
class CLevelledFigure : public CTestFigure {
 public:
  explicit CLevelledFigure(uint16_t level) : CTestFigure(CGeoVector3(1.0f, 0.0f, 1.0f)), level(level) {}
  uint16_t GetLevel() const override { return level; }
  uint16_t level;
};

// An ability with regeneration values; only those answering the query count.
class CTestRegenerationAbility : public CGdAbilityRegeneration {
 public:
  CTestRegenerationAbility(CGdEntity* owner, float health, float mana, bool regeneration = true)
      : CGdAbilityRegeneration(owner, 7), m_health(health), m_mana(mana), m_regeneration(regeneration) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  // With false the values below still exist but must be ignored, which lets a test prove that the
  // query is asked.
  bool IsRegeneration() const override { return m_regeneration; }
  float GetHealthRegeneration() const override { return m_health; }
  float GetManaRegeneration() const override { return m_mana; }

 private:
  float m_health, m_mana;
  bool m_regeneration;
};

// Copies by length, so zero bytes inside a record survive and records can be compared and cut as
// strings.
std::string Bytes(const CBaseMemoryStreamOutput& out) {
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string SaveRecord(CGdAspect& aspect, uint32_t mode = kGdModeSavegame) {
  CBaseMemoryStreamOutput out;
  aspect.Save(out, mode, nullptr);
  return Bytes(out);
}

uint32_t Crc(const std::string& bytes) {
  return CBaseChecksum32::Compute(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

class GdAspectAttributesTest : public ::testing::Test {
 protected:
  CLevelledFigure* Figure(uint16_t level, uint32_t task = 0) {
    auto* figure = sim.Spawn<CLevelledFigure>(level);
    figure->SetTask(task);
    return figure;
  }
  CTestEntity* Thing() { return sim.Spawn<CTestEntity>(kGdCategoryObject); }
  // The step is absolute, not a number of steps to run. A step already reached makes this do
  // nothing, so the targets in a test have to rise.
  void RunTo(uint32_t step) {
    while (sim.Scheduler().GetCurrentStep() < step) sim.Step();
  }
  // Reseeds the game's generator so that its next draw with bound 100 gives
  // the value.
  void NextDrawWillBe(uint16_t draw) {
    // Each seed is tried on a throwaway generator, and the game's own is touched only on a match.
    // The draw made here is not lost, because the reseeded generator starts over and yields it
    // again.
    for (uint32_t seed = 0; seed < 0x10000; ++seed) {
      if (CGtRandom(seed).Next(100) == draw) {
        sim.Random().Reseed(seed);
        return;
      }
    }
    // Ends only this helper; the calling test goes on with the generator unchanged.
    FAIL() << "no seed draws " << draw;
  }

  // Declared before sim, so the plugin scope is in place when the simulation is built and lasts
  // until it is gone.
  CTestPluginScope plugins;
  CGdSimHarness sim{{.world = false}};
};

TEST_F(GdAspectAttributesTest, ChangingAPartKeepsTheFractionAndAZeroMaximumRefills) {
  CTestEntity* owner = Thing();
  auto* health = new CGdAspectHealth(owner, 100.0f, 0.0f, 0.0f);
  health->SetCurrent(50.0f);
  // The fraction 50 of 100 is kept when the maximum doubles, giving 100 of 200. The call returns
  // the new base.
  EXPECT_EQ(health->ModifyBase(100.0f), 200.0f);
  EXPECT_EQ(health->GetMaximum(), 200.0f);
  EXPECT_EQ(health->GetCurrent(), 100.0f);
  health->SetBase(0.0f);
  EXPECT_EQ(health->GetMaximum(), 0.0f);
  EXPECT_EQ(health->GetCurrent(), 0.0f);
  // With a maximum of 0 there is no fraction to keep, so the value cannot be rescaled and is
  // filled instead.
  health->SetBase(80.0f);
  EXPECT_EQ(health->GetCurrent(), 80.0f) << "an old maximum of 0 comes back full";
  health->SetCurrent(20.0f);
  health->SetEquip(40.0f);
  // 20 of 80 is a quarter, and a quarter of the new maximum 80 + 40 = 120 is 30.
  EXPECT_EQ(health->GetCurrent(), 30.0f);

  auto* armor = new CGdAspectArmorClass(owner, 100.0f, 0.0f, 0.0f);
  // The part itself may go far below zero and is returned as it is; only the sum, 100 - 150 = -50,
  // is held at 0.
  EXPECT_EQ(armor->ModifyBuff(-150.0f), -150.0f);
  EXPECT_EQ(armor->GetMaximum(), 0.0f) << "never negative";
  EXPECT_EQ(armor->GetCurrent(), 0.0f);

  // The quotient is taken in double: in single precision an unchanged
  // maximum would turn 0.37 into 0.370000035.
  auto* mana = new CGdAspectMana(owner, 0.71f, 0.0f, 0.0f);
  mana->SetCurrent(0.37f);
  // A change of 0 still goes through the rescaling, so it has to reproduce the current value bit
  // for bit.
  mana->ModifyEquip(0.0f);
  EXPECT_EQ(mana->GetCurrent(), 0.37f);
}

TEST_F(GdAspectAttributesTest, RescalingComputesInDoubleLikeEveryPeer) {
  // Extended precision rounds this quotient to 102.368073, double to
  // 102.368065: peers must agree on the double.
  auto* health = new CGdAspectHealth(Thing(), 814.157227f, 0.0f, 0.0f);
  health->SetCurrent(442.997314f);
  health->SetBase(188.13591f);
  // Division and product are both done in double and rounded to float once at the end. Rounding in
  // between could change the last digit.
  EXPECT_EQ(health->GetCurrent(), static_cast<float>(double(442.997314f) / double(814.157227f) * 188.13591f));
  // The literal pins the result itself, so a build that computes both sides in another precision
  // still fails.
  EXPECT_EQ(health->GetCurrent(), 102.368065f);
}

TEST_F(GdAspectAttributesTest, CurrentIsClampedOnlyWhenModified) {
  CTestEntity* owner = Thing();
  // A new attribute starts at the sum of its parts, unclamped.
  CGdAspectArmorClass armor(owner, 10.0f, 5.0f, -20.0f);
  // 10 + 5 - 20 = -5 is kept as the current value, while the maximum of the same sum is held at 0.
  EXPECT_EQ(armor.GetCurrent(), -5.0f);
  EXPECT_EQ(armor.GetMaximum(), 0.0f);

  CGdAspectHealth health(owner, 100.0f, 0.0f, 0.0f);
  health.SetCurrent(500.0f);
  EXPECT_EQ(health.GetCurrent(), 500.0f);
  // SetCurrent stores what it is given, so 500 stood above the maximum; even a change of 0 applies
  // the limits and brings it to 100.
  EXPECT_EQ(health.ModifyCurrent(0.0f), 100.0f);
  EXPECT_EQ(health.ModifyCurrent(-130.0f), 0.0f);
  EXPECT_EQ(health.ModifyCurrent(42.5f), 42.5f);
  health.SetBase(200.0f);
  health.SetCurrentPercent(37);
  // 37 percent of the new base 200. The rescaled value left by SetBase is replaced, not scaled.
  EXPECT_EQ(health.GetCurrent(), 74.0f);
  health.SetCurrentPercent(0);
  EXPECT_EQ(health.GetCurrent(), 0.0f);
}

TEST_F(GdAspectAttributesTest, PetsReserveManaBelowTheMaximum) {
  auto* mana = new CGdAspectMana(Thing(), 100.0f, 0.0f, 0.0f);
  // Returns the total reserved so far. It stays between 0 and the unreserved maximum: 30 + 200
  // ends at 100, and taking away 500 ends at 0.
  EXPECT_EQ(mana->ModifyReservedPet(30.0f), 30.0f);
  EXPECT_EQ(mana->GetMaximum(), 70.0f);
  // Unlike a change of base, equip or buff, a reservation lowers the maximum without rescaling the
  // current value, which may exceed it until the next ModifyCurrent.
  EXPECT_EQ(mana->GetCurrent(), 100.0f) << "follows at its next change";
  EXPECT_EQ(mana->ModifyCurrent(0.0f), 70.0f);
  EXPECT_EQ(mana->ModifyReservedPet(200.0f), 100.0f);
  EXPECT_EQ(mana->GetMaximum(), 0.0f);
  EXPECT_EQ(mana->ModifyReservedPet(-500.0f), 0.0f);

  // A reservation above a lowered base leaves no negative maximum or mana.
  mana->ModifyReservedPet(60.0f);
  mana->SetBase(40.0f);
  // 40 - 60 would be -20. Both the maximum and any gain of mana are held at 0.
  EXPECT_EQ(mana->GetMaximum(), 0.0f);
  EXPECT_EQ(mana->ModifyCurrent(5.0f), 0.0f);
}

TEST_F(GdAspectAttributesTest, CriticalHitsByShareOfTheMaximumAndOneDraw) {
  // A maximum of 200 makes a damage of 2 one percent, so 33.8 is 16.9 percent and falls in the
  // lower band.
  CGdAspectHealth health(Thing(), 200.0f, 0.0f, 0.0f);
  struct SCase {
    float damage;
    uint16_t draw;
    bool critical;
  } cases[] = {
      {50.0f, 100, true},   // 25 %: always
      {48.0f, 33, true},    // 24 %: a draw of 33 or less
      {48.0f, 34, false},   //
      {34.0f, 33, true},    // 17 %
      {33.8f, 20, true},    // just under 17 %: a draw of 20 or less
      {20.0f, 20, true},    // 10 %
      {20.0f, 21, false},   //
      {19.8f, 0, false},    // under 10 %: never
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.damage) + " draw " + std::to_string(c.draw));
    // Has to be repeated for every case, because each IsCriticalHit call uses up a draw.
    NextDrawWillBe(c.draw);
    EXPECT_EQ(health.IsCriticalHit(c.damage), c.critical);
  }

  // Every call draws once, a hit of 0 too.
  CGtRandom expected = sim.Random();
  expected.Next(100);
  EXPECT_FALSE(health.IsCriticalHit(0.0f));
  EXPECT_EQ(sim.Random().GetWord1(), expected.GetWord1());
  EXPECT_EQ(sim.Random().GetWord3(), expected.GetWord3());

  // No share can be formed from a maximum of 0, so the amount decides: above 0 is critical even on
  // the highest draw, 0 is not.
  health.SetBase(0.0f);
  NextDrawWillBe(100);
  EXPECT_TRUE(health.IsCriticalHit(0.5f)) << "any hit against a maximum of 0";
  EXPECT_FALSE(health.IsCriticalHit(0.0f));
}

TEST_F(GdAspectAttributesTest, AttackersAreCountedNeverBelowNone) {
  CGdAspectAttackable attackable(Thing());
  attackable.AddAttackers(2);
  attackable.AddAttackers(1);
  attackable.RemoveAttackers(1);
  EXPECT_EQ(attackable.GetAttackers(), 2u);
  // The count is unsigned, so taking 5 from 2 must stop at 0 instead of wrapping to a huge number.
  attackable.RemoveAttackers(5);
  EXPECT_EQ(attackable.GetAttackers(), 0u);
  EXPECT_EQ(attackable.Trigger(0), 1);
  // This aspect has no periodic work, so it must leave nothing in the scheduler.
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(&attackable).empty());
}

TEST_F(GdAspectAttributesTest, FiguresRegainHealthByLevelEveryTenSteps) {
  CLevelledFigure* figure = Figure(3);
  auto* health = new CGdAspectHealth(figure, 100.0f, 0.0f, 0.0f);
  health->SetCurrent(50.0f);
  // One step short of the period nothing may have been added yet.
  RunTo(9);
  EXPECT_EQ(health->GetCurrent(), 50.0f);
  RunTo(10);
  EXPECT_EQ(health->GetCurrent(), 56.0f) << "level 3 x 2";
  // Regeneration abilities add their fractions to the factor; others count not.
  new CTestRegenerationAbility(figure, 0.5f, 0.0f);
  new CTestRegenerationAbility(figure, 9.0f, 9.0f, false);
  RunTo(20);
  // The counted ability raises the gain to 3 x 2 x 1.5 = 9, so 56 becomes 65. Had the second one
  // counted, the figure would have been full.
  EXPECT_EQ(health->GetCurrent(), 65.0f);
  // Fills the figure to its limit of 100, so the trigger at step 30 has nothing to add and must
  // not overshoot.
  health->ModifyCurrent(100.0f);
  RunTo(30);
  EXPECT_EQ(health->GetCurrent(), 100.0f);
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(health).size(), 1u) << "a full figure keeps its trigger";

  // Level 0 heals nothing; buildings never regenerate.
  auto* novice = new CGdAspectHealth(Figure(0), 100.0f, 0.0f, 0.0f);
  novice->SetCurrent(10.0f);
  auto* wall = new CGdAspectHealth(sim.Spawn<CTestBuilding>(CGeoVector3(9.0f, 0.0f, 9.0f)), 100.0f, 0.0f, 0.0f);
  wall->SetCurrent(10.0f);
  // A building's health does not even schedule a trigger, whereas a figure of level 0 does run one
  // and gains 0.
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(wall).empty());
  RunTo(40);
  EXPECT_EQ(novice->GetCurrent(), 10.0f);
  EXPECT_EQ(wall->GetCurrent(), 10.0f);
}

TEST_F(GdAspectAttributesTest, NestedSwitchOffsStopHealthUntilAllAreUndone) {
  auto* health = new CGdAspectHealth(Figure(1), 100.0f, 0.0f, 0.0f);
  health->SetCurrent(0.0f);
  // False adds one switch-off and true takes one back. The count has to reach 0 before health
  // grows again.
  health->SwitchOffRegen(false);
  health->SwitchOffRegen(false);
  RunTo(10);
  // One of two switch-offs is still open, so the trigger at step 20 must add nothing.
  health->SwitchOffRegen(true);
  RunTo(20);
  EXPECT_EQ(health->GetCurrent(), 0.0f);
  health->SwitchOffRegen(true);
  // One undo too many: the count stays at 0, so a later switch-off would still work.
  health->SwitchOffRegen(true);
  EXPECT_EQ(health->GetSwitchOffRegenCount(), 0u);
  RunTo(30);
  // Level 1 x 2 for the trigger at step 30 alone; what was missed at steps 10 and 20 is not made
  // up.
  EXPECT_EQ(health->GetCurrent(), 2.0f);
}

// The limit in force is the smaller of the player's own and a cap by player type, and an army
// exactly at it still heals. With a limit of 150 a computer is capped at 100, so 101 warriors stop
// the healing.
TEST_F(GdAspectAttributesTest, ArmiesOverTheirPlayersLimitDoNotHeal) {
  struct SCase {
    uint32_t playerType;
    uint16_t limit, count;
    uint32_t unitKind;
    bool heals;
  } cases[] = {
      {CGdPlayerBase::kTypeComputer, 5, 6, CGdFigure::kUnitKindRTS, false},
      {CGdPlayerBase::kTypeComputer, 5, 5, CGdFigure::kUnitKindRTS, true},
      {CGdPlayerBase::kTypeComputer, 150, 101, CGdFigure::kUnitKindRTS, false},  // computers at most 100
      {1, 150, 31, CGdFigure::kUnitKindRTS, false},                              // others at most 30 here
      {1, 150, 30, CGdFigure::kUnitKindRTS, true},
      {CGdPlayerBase::kTypeComputer, 5, 6, 1, true},  // only RTS units count
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.playerType) + " " + std::to_string(c.limit) + " " + std::to_string(c.count));
    // A new player for each case, so no limit or count carries over from the one before.
    auto* player = sim.Spawn<CTestPlayer>(c.playerType, nullptr);
    player->AddWarriorLimit(static_cast<int16_t>(c.limit));
    player->AddWarriorCount(static_cast<int16_t>(c.count));
    CLevelledFigure* figure = Figure(5);
    figure->SetUnit(12, c.unitKind);
    figure->SetOwnerId(player->GetId());
    auto* health = new CGdAspectHealth(figure, 100.0f, 0.0f, 0.0f);
    health->SetCurrent(10.0f);
    // Relative to the current step, because each case creates its health later than the last. The
    // period counts from creation, and level 5 x 2 turns 10 into 20.
    RunTo(sim.Scheduler().GetCurrentStep() + 10);
    EXPECT_EQ(health->GetCurrent(), c.heals ? 20.0f : 10.0f);
  }
}

TEST_F(GdAspectAttributesTest, ManaRegeneratesByTaskAndPausesWhileSwitchedOff) {
  // The second argument of Figure is the task, which selects the rule: tasks 2 and 3 gain a
  // fortieth of the maximum whatever their level, task 4 gains by level.
  auto* hero = new CGdAspectMana(Figure(9, 2), 200.0f, 0.0f, 0.0f);
  auto* avatar = new CGdAspectMana(Figure(9, 3), 100.0f, 20.0f, 0.0f);
  CLevelledFigure* unitFigure = Figure(2, 4);
  auto* unit = new CGdAspectMana(unitFigure, 100.0f, 0.0f, 0.0f);
  // Only the mana share of 0.25 may enter the mana gain; the 7 is for health and would show at
  // once if it were mixed in.
  new CTestRegenerationAbility(unitFigure, 7.0f, 0.25f);
  auto* building = new CGdAspectMana(sim.Spawn<CTestBuilding>(CGeoVector3(9.0f, 0.0f, 9.0f)), 100.0f, 0.0f, 0.0f);
  for (CGdAspectMana* mana : {hero, avatar, unit, building}) mana->SetCurrent(0.0f);
  RunTo(10);
  EXPECT_EQ(hero->GetCurrent(), 5.0f) << "a fortieth of the maximum";
  // The maximum includes the equip part: (100 + 20) / 40 = 3.
  EXPECT_EQ(avatar->GetCurrent(), 3.0f);
  EXPECT_EQ(unit->GetCurrent(), 20.0f) << "level 2 x 8 x 1.25";
  EXPECT_EQ(building->GetCurrent(), 0.0f);
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(building).size(), 1u) << "runs for every owner";

  hero->SwitchOffRegen(false);
  RunTo(20);
  EXPECT_EQ(hero->GetCurrent(), 5.0f);
  hero->SwitchOffRegen(true);
  RunTo(30);
  // The trigger at step 20 was skipped and not made up, so step 30 adds a single 5.
  EXPECT_EQ(hero->GetCurrent(), 10.0f);
}

TEST_F(GdAspectAttributesTest, ALiveManaSpellScalesRegenerationByItsPower) {
  CTestTempFolder temp{true};
  CTestWorkingFolder cwd{temp.Path()};
  resbuild::GameData data;
  resbuild::Spell spell;
  // The game data holds just this one spell, under the number the mana aspect looks for.
  spell.id = CGdAspectMana::kSpellManaRegeneration;
  data.spells.push_back(spell);
  temp.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));
  // Declared after the folder objects, so it runs before them and drops the resources while their
  // folder is still there, even if the test returns early.
  struct SDestroy {
    ~SDestroy() { CResMain::Destroy(); }
  } destroy;

  CLevelledFigure* figure = Figure(1);
  auto* mana = new CGdAspectMana(figure, 100.0f, 0.0f, 0.0f);
  mana->SetCurrent(0.0f);
  auto* boost = sim.Spawn<CTestSpell>();
  boost->SetSpellPower(2.5f);
  // Attached by entity id, so the power is taken from the live spell entity: level 1 x 8 x 2.5 =
  // 20.
  figure->AddSpell(boost->GetId(), CGdAspectMana::kSpellManaRegeneration);
  RunTo(10);
  EXPECT_EQ(mana->GetCurrent(), 20.0f);
}

// The whole records, read back through the entity and aspect factories.
TEST_F(GdAspectAttributesTest, SavegamesKeepEveryAttributeAndMapsNone) {
  // The entity factory needs a creator for this category, or the saved owner could not be built
  // again.
  plugins.RegisterEntity(kGdCategoryObject, {&GdTestCreateStoredEntity<kGdCategoryObject>, nullptr});
  // Starting at step 3 makes the next regeneration due at 13 and not 10, which shows that the
  // record stores the absolute step and not the interval.
  RunTo(3);
  auto* owner = sim.Spawn<CTestStoredEntity>(kGdCategoryObject, 0u, 5u);
  auto* health = new CGdAspectHealth(owner, 100.0f, 20.0f, 5.0f);
  health->SetCurrent(60.0f);
  auto* mana = new CGdAspectMana(owner, 80.0f, 0.0f, 0.0f);
  mana->ModifyReservedPet(30.0f);
  mana->SetCurrent(12.5f);
  new CGdAspectArmorClass(owner, 7.0f, 3.0f, 0.0f);
  (new CGdAspectAttackable(owner))->AddAttackers(3);
  const uint32_t id = owner->GetId();

  // The mana record, byte by byte: its regeneration is due at step 13.
  EXPECT_EQ(SaveRecord(*mana), CTestBytes()
                                   .U16(kGdAspectTypeMana)
                                   .U8(1)
                                   .U8(1)
                                   .U16(1)
                                   .U32(13)
                                   .U8(CGdAspectMana::kTriggerRegenerate)
                                   .U8(2)
                                   .F32(12.5f)
                                   .F32(80.0f)
                                   .F32(0.0f)
                                   .F32(0.0f)
                                   .U32(0)
                                   .U8(2)
                                   .F32(30.0f)
                                   .Bytes());

  CBaseMemoryStreamOutput map;
  owner->Save(map, kGdModeMap, nullptr);
  // The record ends in 14 bytes that matter here: a count of 4, four two-byte types and the
  // four-byte stored value. Cutting 10 from there leaves count and types.
  const std::string mapRecord = Bytes(map);
  // The stored stand-in's value follows the aspects.
  EXPECT_EQ(mapRecord.substr(mapRecord.size() - 14, 10),
            CTestBytes().U16(4).U16(8).U16(9).U16(10).U16(15).Bytes())
      << "four aspects, each its type alone";

  CBaseMemoryStreamOutput saved;
  // Record, checksum and dump are all taken before the owner is deleted, as they are what the
  // loaded copy is measured against.
  owner->Save(saved, kGdModeSavegame, nullptr);
  CBaseChecksum32 crc;
  owner->ComputeChecksum(crc);
  CTestTextOutput dump;
  for (CGdAspect* a : owner->GetAspects()) a->Dump(dump);
  // The loaded entity comes back under the same id, so the first holder has to be gone by then.
  delete owner;

  CBaseMemoryStreamInput in(saved.GetData(), saved.GetSize(), false);
  CGdEntity* loaded = CGdEntityFactory::CreateFromStream(in, kGdModeSavegame, nullptr, 0);
  EXPECT_EQ(in.GetRemaining(), 0u);
  ASSERT_EQ(loaded->GetId(), id);
  CBaseMemoryStreamOutput again;
  loaded->Save(again, kGdModeSavegame, nullptr);
  // Saving the loaded entity again must give the same bytes, which covers every stored field, the
  // pending triggers included.
  EXPECT_EQ(Bytes(again), Bytes(saved));
  CBaseChecksum32 crcAgain;
  loaded->ComputeChecksum(crcAgain);
  EXPECT_EQ(crcAgain.GetValue(), crc.GetValue());
  CTestTextOutput dumpAgain;
  for (CGdAspect* a : loaded->GetAspects()) a->Dump(dumpAgain);
  EXPECT_EQ(dumpAgain.Text(), dump.Text());
  auto* manaAgain = static_cast<CGdAspectMana*>(loaded->GetAspect(kGdAspectTypeMana));
  EXPECT_EQ(manaAgain->GetReservedPet(), 30.0f);
  EXPECT_EQ(static_cast<CGdAspectAttackable*>(loaded->GetAspect(kGdAspectTypeAttackable))->GetAttackers(), 3u);

  // A map builds none of them.
  delete loaded;
  // The aspect types in a map record are read past, so the stream still ends exactly, but no
  // aspect is created from them.
  CBaseMemoryStreamInput mapIn(map.GetData(), map.GetSize(), false);
  CGdEntity* fromMap = CGdEntityFactory::CreateFromStream(mapIn, kGdModeMap, nullptr, 0);
  EXPECT_TRUE(fromMap->GetAspects().empty());
  EXPECT_EQ(mapIn.GetRemaining(), 0u);
}

// The stored count is kept, so a freeze saved while it lasts still holds
// after loading and ends as it would have.
TEST_F(GdAspectAttributesTest, ASavedSwitchOffHoldsAfterLoadingUntilItIsUndone) {
  CLevelledFigure* figure = Figure(4);
  auto* health = new CGdAspectHealth(figure, 100.0f, 0.0f, 0.0f);
  health->SetCurrent(30.0f);
  health->SwitchOffRegen(false);
  health->SwitchOffRegen(false);
  const std::string record = SaveRecord(*health);
  // The last five bytes are the switch-off count, here 2, and the version byte of the health
  // class.
  EXPECT_EQ(record.substr(record.size() - 5), CTestBytes().U32(2).U8(1).Bytes());
  // Removes the first aspect so that the figure holds one health when the record is loaded; the
  // bytes are already copied.
  delete health;

  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  auto* loaded =
      dynamic_cast<CGdAspectHealth*>(CGdAspectFactory::CreateFromStream(figure, in, kGdModeSavegame, nullptr));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetSwitchOffRegenCount(), 2u);
  RunTo(10);
  // The trigger due at step 10 was restored with the record, but the count of 2 holds it back.
  EXPECT_EQ(loaded->GetCurrent(), 30.0f);
  loaded->SwitchOffRegen(true);
  loaded->SwitchOffRegen(true);
  RunTo(20);
  // After both undos the next period adds level 4 x 2 = 8 to 30.
  EXPECT_EQ(loaded->GetCurrent(), 38.0f);
}

TEST_F(GdAspectAttributesTest, OlderRecordsLoadAndCurrentIsClampedToTheMaximum) {
  CTestEntity* owner = Thing();
  // Aspect records begin with a two-byte type, which is absent here because the constructors are
  // called directly and the factory is the one that reads it.
  const std::string noTriggers = CTestBytes().U8(1).U8(1).U16(0).Bytes();
  // Attributes version 1 (no count), mana version 1 (no reservation).
  const std::string record = CTestBytes()
                                 .Raw(noTriggers)
                                 .U8(1)
                                 .F32(500.0f)
                                 .F32(100.0f)
                                 .F32(20.0f)
                                 .F32(0.0f)
                                 .U8(1)
                                 .Bytes();
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  CGdAspectMana mana(owner, in, kGdModeSavegame, nullptr);
  EXPECT_EQ(in.GetRemaining(), 0u);
  // 500 is cut to the maximum of 100 + 20 while loading, unlike SetCurrent, which would keep it.
  EXPECT_EQ(mana.GetCurrent(), 120.0f);
  EXPECT_EQ(mana.GetReservedPet(), 0.0f);
}

TEST_F(GdAspectAttributesTest, UnknownVersionsAreRefusedWithTheirClassesTexts) {
  CTestEntity* owner = Thing();
  const std::string noTriggers = CTestBytes().U8(1).U8(1).U16(0).Bytes();
  // A complete, valid attributes block: version 2, four zero floats and the count. With it in
  // front, the refusal must come from the version byte of the class that follows.
  const std::string attributes = CTestBytes().U8(2).Fill(16, 0).U32(0).Bytes();
  using Reader = void (*)(CGdEntity*, CBaseStreamInputSeekable&);
  struct SCase {
    std::string body;
    Reader read;
    const char* error;
  } cases[] = {
      {CTestBytes().U8(3).Fill(21, 0).Bytes(),
       [](CGdEntity* o, CBaseStreamInputSeekable& in) { CGdAspectHealth aspect(o, in, kGdModeSavegame, nullptr); },
       "CGdAspectAttributesBase::CGdAspectAttributesBase: save, unhandled version! (Version: 3 / Current: 2\n"},
      {attributes + "\2",
       [](CGdEntity* o, CBaseStreamInputSeekable& in) { CGdAspectHealth aspect(o, in, kGdModeSavegame, nullptr); },
       "CGdAspectHealth::CGdAspectHealth: save, unhandled version! (Version: 2 / Current: 1)"},
      {attributes + std::string(1, '\0'),
       [](CGdEntity* o, CBaseStreamInputSeekable& in) { CGdAspectArmorClass aspect(o, in, kGdModeSavegame, nullptr); },
       "CGdAspectArmorClass::CGdAspectArmorClass: save, unhandled version! (Version: 0 / Current: 1\n"},
      {attributes + "\3",
       [](CGdEntity* o, CBaseStreamInputSeekable& in) { CGdAspectMana aspect(o, in, kGdModeSavegame, nullptr); },
       "CGdAspectMana::CGdAspectMana: save, unhandled version! (Version: 3 / Current: 2)"},
      {CTestBytes().U8(2).U32(0).Bytes(),
       [](CGdEntity* o, CBaseStreamInputSeekable& in) { CGdAspectAttackable aspect(o, in, kGdModeSavegame, nullptr); },
       "CGdAspectAttackable::CGdAspectAttackable: save, unhandled version! (Version: 2 / Current: 1\n"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string record = noTriggers + c.body;
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    try {
      c.read(owner, in);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      // The exact text is compared, and its ending is not the same for every class.
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    // The constructor threw halfway, so the parts built before it must have left nothing behind at
    // the owner.
    EXPECT_TRUE(owner->GetAspects().empty());
  }
}

TEST_F(GdAspectAttributesTest, DumpsNestTheAttributesBlockInEachClass) {
  CTestEntity* owner = Thing();
  const uint32_t id = owner->GetId();
  CGdAspectMana mana(owner, 50.0f, 2.5f, 0.0f);
  mana.ModifyReservedPet(1.25f);
  // A third shows the difference between dump and checksum: the text prints 0.333333, while the
  // checksum runs over all bits of the float.
  mana.SetCurrent(1.0f / 3.0f);
  mana.SwitchOffRegen(false);

  // The common part that every aspect's checksum starts with: type, owner category, subcategory
  // and owner id.
  const std::string head = CTestBytes().U16(9).U32(kGdCategoryObject).U32(0).U32(id).Bytes();
  const std::string values =
      CTestBytes().F32(1.0f / 3.0f).F32(50.0f).F32(2.5f).F32(0.0f).U32(1).F32(1.25f).Bytes();
  // The mana block and the attributes block inside it both print this checksum of the whole
  // object; only the innermost block prints the one over the common part.
  const std::string crc = std::to_string(Crc(head + values));
  const std::string ids = std::to_string(id) + ", 3, 0\n";
  CTestTextOutput dump;
  mana.Dump(dump);
  EXPECT_EQ(dump.Text(), "# AspectMana #\nCrc: " + crc + "\n# AspectAttributesBase #\nCrc: " + crc +
                             "\n# CGdAspect #\nCrc: " + std::to_string(Crc(head)) +
                             "\nType: 9\nOwner (Type, Category, SubCategory): " + ids +
                             "# \\CGdAspect #\nCurrent: 0.333333\nBase: 50\nEquip: 2.5\nBuff: 0\n"
                             "SwitchOffRegenCount: 1\n# \\AspectAttributesBase #\nReservedPet: 1.25\n"
                             "# \\AspectMana #\n");

  // Health and armour class wrap the same block in their own names.
  const auto wrapped = [&](uint16_t type, const std::string& name) {
    // Builds the expected dump for a class that adds no field of its own: current and base of 1,
    // eight zero bytes for equip and buff, and a count of 0. Only type number and name differ
    // between the callers.
    const std::string typeHead = CTestBytes().U16(type).U32(kGdCategoryObject).U32(0).U32(id).Bytes();
    const std::string own = std::to_string(Crc(typeHead + CTestBytes().F32(1.0f).F32(1.0f).Fill(8, 0).U32(0).Bytes()));
    return "# " + name + " #\nCrc: " + own + "\n# AspectAttributesBase #\nCrc: " + own + "\n# CGdAspect #\nCrc: " +
           std::to_string(Crc(typeHead)) + "\nType: " + std::to_string(type) +
           "\nOwner (Type, Category, SubCategory): " + ids +
           "# \\CGdAspect #\nCurrent: 1\nBase: 1\nEquip: 0\nBuff: 0\nSwitchOffRegenCount: 0\n"
           "# \\AspectAttributesBase #\n# \\" + name + " #\n";
  };
  CGdAspectHealth health(owner, 1.0f, 0.0f, 0.0f);
  CTestTextOutput healthDump;
  health.Dump(healthDump);
  EXPECT_EQ(healthDump.Text(), wrapped(8, "CGdAspectHealth"));
  CGdAspectArmorClass armor(owner, 1.0f, 0.0f, 0.0f);
  CTestTextOutput armorDump;
  armor.Dump(armorDump);
  EXPECT_EQ(armorDump.Text(), wrapped(10, "AspectArmorClass"));

  CGdAspectAttackable attackable(owner);
  attackable.AddAttackers(4);
  // This aspect has no attributes block, so its checksum is the common part followed directly by
  // the attacker count.
  const std::string attackHead = CTestBytes().U16(15).U32(kGdCategoryObject).U32(0).U32(id).Bytes();
  CTestTextOutput attackDump;
  attackable.Dump(attackDump);
  EXPECT_EQ(attackDump.Text(), "# AspectAttackableBase #\nCrc: " +
                                   std::to_string(Crc(attackHead + CTestBytes().U32(4).Bytes())) +
                                   "\n# CGdAspect #\nCrc: " + std::to_string(Crc(attackHead)) +
                                   "\nType: 15\nOwner (Type, Category, SubCategory): " + std::to_string(id) +
                                   ", 3, 0\n# \\CGdAspect #\nAttacker: 4\n# \\AspectAttackableBase #\n");
}

}  // namespace
