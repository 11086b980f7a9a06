// The spell base: stacking on creation, ending, resistance, immunity, healing
// share, and the saved block of every version.

#include "gd/spell/GdSpellBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"

namespace {

// A probe spell is driven through the behaviour of the spell base: entering and leaving a figure's
// spell list, scheduling triggers, being resisted, dealing damage and saving. The fixture listens
// to the registry, so hits and resists can be read back as text, while the marker ability serves
// to make a figure immune. Outcomes that hang on chance are fixed by reseeding the simulation's
// generator just before the call. The derived fixture adds a save and load pair for the test that
// edits the raw record.
class CSpellBaseMarker : public CGdAbilityBase {
 public:
  CSpellBaseMarker(CGdEntity* owner, uint32_t type) : CGdAbilityBase(owner, type) {}
  int Trigger(uint32_t) override { return 1; }
};

// Keeps the notifications in the order they arrive, as "hit" or "resisted" followed by target id
// and spell id, so a test can look at the last one or compare the count.
class CSpellBaseEffects : public CGdIdAdministrationListener {
 public:
  void OnEntityEffect(CGdEntity*, CGdEntity* target, uint32_t spell) override {
    told.push_back("resisted " + std::to_string(target->GetId()) + ":" + std::to_string(spell));
  }
  void OnSpellHit(CGdEntity*, CGdEntity* target, uint32_t spell) override {
    told.push_back("hit " + std::to_string(target->GetId()) + ":" + std::to_string(spell));
  }
  std::vector<std::string> told;
};

class GdSpellBaseTest : public ::testing::Test {
 protected:
  GdSpellBaseTest() { sim.Registry().AddListener(&effects, "test"); }
  // The listener must be taken off here: effects is declared after sim and so is destroyed before
  // it, which would leave the registry holding a dead pointer.
  ~GdSpellBaseTest() override { sim.Registry().RemoveListener(&effects); }
  CGdFigure* Figure(uint16_t level = 1) {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {10, 10});
    f->SetLevel(level);
    return f;
  }
  CTestProbeSpell* Cast(uint32_t spellId, float power, CGdEntity* target, uint32_t source = 0) {
    return GdTestSpawn<CTestProbeSpell>(source, uint8_t{1}, spellId, power, target->GetTarget());
  }
  std::vector<uint32_t> ListIds(const CGdEntity* e) {
    std::vector<uint32_t> ids;
    for (const SGdSpellEntry& s : e->GetSpellList()) ids.push_back(s.spellEntityId);
    return ids;
  }

  CTestGameData data;
  CGdSimHarness sim{{.world = false}};
  CSpellBaseEffects effects;
};

TEST_F(GdSpellBaseTest, StackingOnCreation) {
  CGdFigure* target = Figure();
  // Rule 2: the second ends the first before it enters itself.
  CTestProbeSpell* a = Cast(gdtest::kSpellStackAlways, 1.0f, target);
  CTestProbeSpell* b = Cast(gdtest::kSpellStackAlways, 1.0f, target);
  EXPECT_TRUE(a->IsEnded());
  EXPECT_EQ(ListIds(target), (std::vector<uint32_t>{b->GetId()}));
  // Rule 1: a weaker one stays beside the stronger; an equal one replaces
  // the first of the id in list order (the newest of equal ordering).
  CTestProbeSpell* strong = Cast(gdtest::kSpellStackStronger, 3.0f, target);
  CTestProbeSpell* weak = Cast(gdtest::kSpellStackStronger, 1.0f, target);
  EXPECT_FALSE(strong->IsEnded());
  // The three are b, strong and weak; the last two share one spell id.
  EXPECT_EQ(target->GetSpellList().size(), 3u);
  // Power 3.0 meets weak first, as the newer of the two, and ends that one. The search stops
  // there, so strong stays although its power is equal.
  CTestProbeSpell* equal = Cast(gdtest::kSpellStackStronger, 3.0f, target);
  EXPECT_TRUE(weak->IsEnded());
  EXPECT_FALSE(strong->IsEnded());
  EXPECT_FALSE(equal->IsEnded());
  // A world point touches no list.
  auto* atPoint = GdTestSpawn<CTestProbeSpell>(0u, uint8_t{1}, gdtest::kSpellStackAlways, 1.0f,
                                               CGdTarget::AtPoint({5, 5}));
  EXPECT_FALSE(atPoint->IsEnded());
  EXPECT_FALSE(b->IsEnded());
}

TEST_F(GdSpellBaseTest, ASpellEndedInItsConstructorLeavesNothingBehind) {
  CGdFigure* target = Figure();
  auto* spell = GdTestSpawn<CTestProbeSpell>(0u, uint8_t{1}, gdtest::kSpellStackAlways, 1.0f, target->GetTarget(),
                                             CTestProbeSpell::kEndAtOnce);
  const uint32_t id = spell->GetId();
  EXPECT_TRUE(target->GetSpellList().empty());
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(spell).empty());
  // Nothing but the ended bit is set, so no trigger flag is left over either.
  EXPECT_EQ(spell->GetFlags(), CGdSpellBase::kFlagEnded);
  spell->End();  // a second end changes nothing
  // An ended spell stays registered until the next step, which is why the pointer may still be
  // used for the second End.
  EXPECT_EQ(sim.Registry().GetEntity(id), spell);
  sim.Step();
  EXPECT_EQ(sim.Registry().GetEntity(id), nullptr);
}

TEST_F(GdSpellBaseTest, TriggerAtAnAbsoluteStepOnlyWhenItLiesAhead) {
  // Moving the clock to 40 gives the test a past: step 12 is behind it, 40 is now, and 41 is the
  // first step that counts as ahead.
  sim.Scheduler().SetCurrentStep(40);
  auto* spell = Cast(gdtest::kSpellStackAlways, 1.0f, Figure());
  const uint32_t before = spell->GetFlags();
  spell->ScheduleTriggerAt(40, 7);  // the current step: nothing
  spell->ScheduleTriggerAt(12, 7);  // the past: nothing
  EXPECT_EQ(spell->GetFlags(), before);
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(spell).empty());
  spell->ScheduleTriggerAt(41, 7);
  spell->ScheduleTriggerAt(90, 8);
  EXPECT_NE(spell->GetFlags() & CGdSpellBase::kFlagTriggers, 0u);
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(spell),
            (std::vector<SGdObjectTrigger>{{41, 7}, {90, 8}}));
  spell->End();
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(spell).empty());
  spell->ScheduleTriggerAt(95, 9);  // an ended spell schedules nothing
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(spell).empty());
}

TEST_F(GdSpellBaseTest, ResistChanceByLevels) {
  // With an attacker of level 10, a victim 5 levels lower never resists, 3 lower gives 3, equal
  // levels give 10, 12 higher gives 85 and 13 higher gives 100. The last row shows that an
  // attacker of level 0 is a case of its own: a gap of one level already gives 100.
  const struct {
    uint16_t attacker, victim;
    uint8_t chance;
  } cases[] = {{10, 10, 10}, {10, 23, 100}, {10, 5, 0}, {10, 7, 3}, {10, 12, 20}, {10, 22, 85}, {0, 1, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.attacker) + " against " + std::to_string(c.victim));
    EXPECT_EQ(GdSpellResistChance(Figure(c.attacker), Figure(c.victim)), c.chance);
  }
  // Without an attacker there are no levels to compare, and the chance is 0.
  EXPECT_EQ(GdSpellResistChance(nullptr, Figure()), 0);
  // Neither figure nor building: level 0.
  EXPECT_EQ(GdSpellResistChance(Cast(gdtest::kSpellStackAlways, 1, Figure()), Figure(1)), 100);
}

TEST_F(GdSpellBaseTest, TheDrawIncludesOneHundred) {
  // Levels 10 and 23 give a resist chance of 100. The spell is resisted when the draw lies below
  // the chance, so 99 resists, but a draw of 100 still hits.
  CGdFigure* attacker = Figure(10);
  CGdFigure* victim = Figure(23);
  CTestProbeSpell* spell = Cast(gdtest::kSpellSchool08, 1.0f, victim, attacker->GetId());
  const SGdDamageList damage{{{kGdDamageHoly, 5.0f}}};
  // Seeds whose first draw in 0..100 is 100 and 99.
  uint32_t seed100 = 0, seed99 = 0;
  // A fresh generator per seed shows what its first draw would be. Seeds start at 1 so that 0 can
  // mean "not found yet", and the loop stops once both are known.
  for (uint32_t s = 1; s < 100000 && (!seed100 || !seed99); ++s) {
    CGtRandom r(s);
    const uint16_t d = r.Next(100);
    if (d == 100 && !seed100) seed100 = s;
    if (d == 99 && !seed99) seed99 = s;
  }
  ASSERT_TRUE(seed100 && seed99);
  // The reseed must come directly before the call: the seed was chosen for its first draw, and a
  // draw taken in between would shift the result.
  sim.Random().Reseed(seed100);
  EXPECT_EQ(spell->TestResistance(victim, kGdAttackKindSpell, damage, attacker, true), CGdSpellBase::kHit);
  sim.Random().Reseed(seed99);
  EXPECT_EQ(spell->TestResistance(victim, kGdAttackKindSpell, damage, attacker, true), CGdSpellBase::kResisted);
  // Other kinds draw nothing.
  const CGtRandom before = sim.Random();
  EXPECT_EQ(spell->TestResistance(victim, kGdAttackKindMelee, damage, attacker, true), CGdSpellBase::kHit);
  EXPECT_EQ(sim.Random().GetWord1(), before.GetWord1());
}

TEST_F(GdSpellBaseTest, OneImmuneTypeMakesTheWholeListMiss) {
  // Level 30 against level 1 puts the resist chance at 0, so an unharmed victim can be put down to
  // its immunity and not to a lucky draw.
  CGdFigure* attacker = Figure(30);
  CGdFigure* victim = Figure(1);
  new CSpellBaseMarker(victim, 83);  // immune to fire
  CTestProbeSpell* spell = Cast(gdtest::kSpellSchool08, 1.0f, victim, attacker->GetId());
  const float health = victim->GetAspectHealth()->GetCurrent();
  // The weapon part would do harm by itself, as the later call shows; it is the fire entry beside
  // it that voids the whole list.
  SGdDamageList damage{{{kGdDamageWeapon, 10.0f}, {kGdDamageFire, 5.0f}}};
  spell->ApplyDamage(victim, kGdAttackKindSpell, damage, attacker, true);
  EXPECT_EQ(victim->GetAspectHealth()->GetCurrent(), health);
  // Without the immune entry it hits, always as a spell.
  SGdDamageList weapon{{{kGdDamageWeapon, 10.0f}}};
  spell->ApplyDamage(victim, kGdAttackKindMelee, weapon, attacker, true);
  EXPECT_LT(victim->GetAspectHealth()->GetCurrent(), health);
  EXPECT_EQ(effects.told.back(), "hit " + std::to_string(victim->GetId()) + ":" + std::to_string(gdtest::kSpellSchool08));
  // No attacker: nothing at all.
  const size_t told = effects.told.size();
  spell->ApplyDamage(victim, kGdAttackKindMelee, weapon, nullptr, true);
  EXPECT_EQ(effects.told.size(), told);
}

TEST_F(GdSpellBaseTest, SharesAndConversionsNeverDivideByZero) {
  // The arguments are amount, number of targets and upper limit. No targets gives 0, a limit of 0
  // means no limit, so 12 / 3 = 4, and a limit of 2.5 cuts that 4 down to 2.5.
  EXPECT_EQ(CGdSpellBase::DivideAmount(12.0f, 0, 0.0f), 0.0f);
  EXPECT_EQ(CGdSpellBase::DivideAmount(12.0f, 3, 0.0f), 4.0f);
  EXPECT_EQ(CGdSpellBase::DivideAmount(12.0f, 3, 2.5f), 2.5f);
  // NaN and negative values become 0, fractions are cut off, and values too large stop at the
  // maximum. A plain cast of such out-of-range values would be undefined in C++.
  EXPECT_EQ(GdParamToCount(std::nan("")), 0u);
  EXPECT_EQ(GdParamToCount(-3.5), 0u);
  EXPECT_EQ(GdParamToCount(3.9), 3u);
  EXPECT_EQ(GdParamToCount(1e20), std::numeric_limits<uint32_t>::max());
  // A step is 100 ms, and a part of a step is dropped: 1500 ms are 15 steps, 99 ms are none.
  EXPECT_EQ(GdMsToSteps(1500.0f), 15u);
  EXPECT_EQ(GdMsToSteps(99.0f), 0u);
}

class GdSpellBaseRecordTest : public GdSpellBaseTest {
 protected:
  // Writes the record in savegame form and returns a copy of the bytes, which a test can alter
  // before giving them to Load.
  std::vector<uint8_t> Saved(CTestProbeSpell& spell) {
    CBaseMemoryStreamOutput out;
    spell.Save(out, kGdModeSavegame, nullptr);
    return {out.GetData(), out.GetData() + out.GetSize()};
  }
  std::unique_ptr<CTestProbeSpell> Load(const std::vector<uint8_t>& bytes) {
    // The three leading numbers are read here because the constructor starts behind them and takes
    // the spell id as an argument.
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    const uint32_t spellId = StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    return std::make_unique<CTestProbeSpell>(in, kGdModeSavegame, nullptr, spellId);
  }
};

TEST_F(GdSpellBaseRecordTest, BlockVersions) {
  CGdFigure* target = Figure();
  CTestProbeSpell* spell = Cast(gdtest::kSpellStackAlways, 2.5f, target, 77);
  std::vector<uint8_t> bytes = Saved(*spell);
  // The class's u32 after the 34-byte block.
  const size_t block = bytes.size() - 4 - 34;
  ASSERT_EQ(bytes[block], 2);
  {
    auto loaded = Load(bytes);
    EXPECT_EQ(loaded->GetSource(), 77u);
    EXPECT_EQ(loaded->GetTeam(), 1);
    EXPECT_EQ(loaded->GetSpellTarget(), spell->GetSpellTarget());
    EXPECT_EQ(loaded->GetSpellPower(), 2.5f);
    EXPECT_EQ(Saved(*loaded), bytes);
  }
  // Version 1: no power, and only the ended bit of the flags.
  std::vector<uint8_t> v1 = bytes;
  v1[block] = 1;
  // Every flag bit is set in the record, so the check below shows that loading version 1 masks off
  // all but the ended one.
  for (size_t i = 0; i < 4; ++i) v1[block + 26 + i] = 0xFF;
  v1.erase(v1.begin() + static_cast<long>(block) + 30, v1.begin() + static_cast<long>(block) + 34);
  EXPECT_EQ(Load(v1)->GetFlags(), CGdSpellBase::kFlagEnded);
  std::vector<uint8_t> v3 = bytes;
  v3[block] = 3;
  try {
    Load(v3);
    FAIL() << "version 3 loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CGdSpellBase::CGdSpellBase: save file: wrong version!");
  }
  // Map files carry no block: the record reads back to its end with an
  // empty target.
  CBaseMemoryStreamOutput map;
  spell->Save(map, kGdModeMap, nullptr);
  CBaseMemoryStreamInput in(map.GetData(), map.GetSize(), false);
  const uint32_t spellId = StreamRead<uint32_t>(in);
  StreamRead<uint32_t>(in);
  StreamRead<uint32_t>(in);
  // Built directly, because Load is fixed to savegame mode.
  CTestProbeSpell fromMap(in, kGdModeMap, nullptr, spellId);
  // Reaching the end exactly proves that reading in map mode consumes as much as saving in map
  // mode wrote.
  EXPECT_TRUE(in.IsEof());
  EXPECT_EQ(fromMap.GetSpellTarget(), CGdTarget{});
  EXPECT_EQ(fromMap.GetFlags(), 0u);
}

}  // namespace
