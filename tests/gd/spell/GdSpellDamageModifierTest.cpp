// Damage modifiers: the pools of frailty, the mark and biting wrath, the
// frenzy's growing gain and its fight-speed flag, berserk's doubling and
// its marker, deathblows' strength and the war cry effect.

#include "gd/spell/GdSpellDamageModifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "base/BaseMemoryStream.h"

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestSpells.h"

namespace {

class GdSpellDamageModifierTest : public ::testing::Test {
 protected:
  // One hit of the attacker on the victim through the hooks of the damage
  // pass (not the figure's own handling after them); the list as the hooks
  // left it.
  static std::vector<float> Hit(CGdFigure* victim, CGdFigure* attacker, std::vector<SGdDamage> entries,
                                uint32_t kind = kGdAttackKindMelee) {
    SGdDamageList list{entries};
    victim->CGdEntityPositioned::TakeDamage(attacker->GetId(), kind, list);
    std::vector<float> out;
    for (const SGdDamage& d : list.damage) out.push_back(d.amount);
    return out;
  }
  static std::vector<SGdDamage> Weapon(std::initializer_list<float> amounts) {
    std::vector<SGdDamage> out;
    for (float a : amounts) out.push_back({kGdDamageWeapon, a});
    return out;
  }
  static CGdFigure* Beast(SGdPoint2 at) {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitBeast, 0, at, kGdTestEast);
    f->GetAspectHealth()->SetBase(10000.0f);
    f->GetAspectHealth()->SetCurrent(10000.0f);
    return f;
  }
  CGdTestSpellArena arena;
  // A beast: no race ability resists melee blows.
  CGdFigure* enemy = Beast({32, 20});
};

TEST_F(GdSpellDamageModifierTest, FrailtyRaisesTakenDamageFromItsPoolThenEnds) {
  CGdSpellBase* frailty = arena.Cast(gdtest::kSpellFrailty, enemy);
  ASSERT_FALSE(frailty->IsEnded());
  // The bearer's own hit is never raised.
  EXPECT_EQ(Hit(enemy, enemy, Weapon({20})), (std::vector<float>{20}));
  EXPECT_EQ(Hit(enemy, arena.Caster(), Weapon({20, 40})), (std::vector<float>{30, 60}));
  EXPECT_TRUE(frailty->IsEnded());
  EXPECT_EQ(Hit(enemy, arena.Caster(), Weapon({20})), (std::vector<float>{20}));
  // Above its level limit the bearer resists.
  CGdFigure* strong = arena.Enemy({33, 20}, 11, 1000.0f);
  EXPECT_TRUE(arena.Cast(gdtest::kSpellFrailty, strong)->IsEnded());
}

TEST_F(GdSpellDamageModifierTest, MarkOfDravethRaisesOnlyBloodDamage) {
  arena.Cast(gdtest::kSpellMarkOfDraveth, enemy);
  EXPECT_EQ(Hit(enemy, arena.Caster(), {{kGdDamageWeapon, 10}, {kGdDamageBlood, 10}, {kGdDamageFire, 10}}),
            (std::vector<float>{10, 15, 10}));
}

TEST_F(GdSpellDamageModifierTest, BitingWrathPassesItsShareAndHealsTheRest) {
  CGdFigure* bearer = arena.Ally({31, 20}, 1, 1000.0f);
  bearer->GetAspectHealth()->SetCurrent(100.0f);
  arena.Cast(gdtest::kSpellBitingWrath, bearer);
  EXPECT_EQ(Hit(enemy, bearer, Weapon({100})), (std::vector<float>{40}));
  EXPECT_EQ(arena.Health(bearer), 160.0f);
  // A spell hit dealt by the bearer is not touched.
  EXPECT_EQ(Hit(enemy, bearer, Weapon({100}), kGdAttackKindSpell), (std::vector<float>{100}));
}

TEST_F(GdSpellDamageModifierTest, FrenzyGainsOneIncrementMorePerBlowUpToItsCap) {
  CGdFigure* bearer = arena.Ally({31, 20});
  const float before = bearer->GetFightSpeedFactor();
  CGdSpellBase* frenzy = arena.Cast(gdtest::kSpellFrenzyArena, bearer);
  EXPECT_FLOAT_EQ(bearer->GetFightSpeedFactor(), before - 0.2f);
  std::vector<float> gains;
  for (int i = 0; i < 5; ++i) gains.push_back(Hit(enemy, bearer, Weapon({10}))[0] - 10.0f);
  EXPECT_EQ(gains, (std::vector<float>{0, 5, 10, 12, 12}));
  frenzy->End();
  EXPECT_EQ(bearer->GetFlags() & CGdFigure::kFlagFightSpeed, 0u);
  EXPECT_FLOAT_EQ(bearer->GetFightSpeedFactor(), before);
}

TEST_F(GdSpellDamageModifierTest, FrenzyLeavesTheFightSpeedFlagToAFightSpeedAbility) {
  CGdFigure* bearer = arena.Ally({31, 20});
  CGdAbilityFactory::Create(bearer, 63);
  CGdSpellBase* frenzy = arena.Cast(gdtest::kSpellFrenzyArena, bearer);
  frenzy->End();
  EXPECT_NE(bearer->GetFlags() & CGdFigure::kFlagFightSpeed, 0u);
  EXPECT_FLOAT_EQ(bearer->GetFightSpeedFactor(), 0.8f);
}

TEST_F(GdSpellDamageModifierTest, BerserkDoublesBlowsWithinItsLimitAndHalvesWhatItTakes) {
  // The caster's melee attack reaches 12 at most; with p9 5 the limit is 17.
  CGdFigure* bearer = arena.Caster();
  bearer->GetAspectHealth()->SetBase(1000.0f);
  bearer->GetAspectHealth()->SetCurrent(1000.0f);
  CGdSpellBase* berserk = arena.Cast(gdtest::kSpellBerserk, bearer);
  EXPECT_TRUE(bearer->HasAbility(91));
  EXPECT_TRUE(bearer->HasForcedBehaviourSpell());
  EXPECT_EQ(Hit(enemy, bearer, Weapon({10})), (std::vector<float>{20}));
  // Doubled to 60, 30 added over the limit of 17: scaled to twice the limit.
  EXPECT_EQ(Hit(enemy, bearer, Weapon({30})), (std::vector<float>{34}));
  EXPECT_EQ(Hit(enemy, bearer, Weapon({10}), kGdAttackKindProjectile), (std::vector<float>{10}));
  EXPECT_EQ(Hit(bearer, enemy, Weapon({30}), kGdAttackKindSpell), (std::vector<float>{15}));
  // Ended by anything but its time, it still takes its marker away.
  berserk->End();
  EXPECT_FALSE(bearer->HasAbility(91));
  EXPECT_FALSE(bearer->HasForcedBehaviourSpell());
}

TEST_F(GdSpellDamageModifierTest, DeathblowsEndWhenTheirStrengthIsSpent) {
  CGdFigure* bearer = arena.Ally({31, 20});
  auto* blows = static_cast<CGdSpellDamageModifier*>(arena.Cast(gdtest::kSpellDeathblows, bearer));
  Hit(enemy, bearer, Weapon({60}));
  EXPECT_FALSE(blows->IsEnded());
  Hit(enemy, bearer, Weapon({39.5f}));
  EXPECT_TRUE(blows->IsEnded());
}

TEST_F(GdSpellDamageModifierTest, WarCryEffectAndRageAddToMeleeBlowsUntilTheirTime) {
  CGdFigure* bearer = arena.Ally({31, 20});
  const uint32_t cry = arena.Cast(gdtest::kSpellWarCryEffect, bearer)->GetId();
  EXPECT_EQ(Hit(enemy, bearer, Weapon({10, 10})), (std::vector<float>{14, 14}));
  EXPECT_EQ(Hit(enemy, bearer, Weapon({10}), kGdAttackKindProjectile), (std::vector<float>{10}));
  arena.Cast(gdtest::kSpellRage, bearer);
  EXPECT_EQ(Hit(enemy, bearer, Weapon({10, 10})), (std::vector<float>{21, 14}));
  for (int i = 0; i < 10; ++i) arena.Sim().Step();
  EXPECT_FALSE(bearer->HasSpell(gdtest::kSpellWarCryEffect));
  EXPECT_EQ(GetGdIdAdministration()->GetEntity(cry), nullptr);
}

}  // namespace

namespace {

TEST(GdSpellDamageModifierRecordTest, ClassBlockVersion1RoundTripsAndOthersAreRefused) {
  CGdTestSpellArena arena;
  CGdFigure* enemy = arena.Enemy({32, 20}, 1, 1000.0f);
  CGdSpellBase* frailty = arena.Cast(gdtest::kSpellFrailty, enemy);
  CBaseMemoryStreamOutput out;
  frailty->Save(out, kGdModeSavegame, nullptr);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  // Version 1, then DamageShield and DamageAdditionalPercent.
  ASSERT_EQ(bytes[bytes.size() - 9], 1);
  auto load = [](const std::vector<uint8_t>& b) {
    CBaseMemoryStreamInput in(b.data(), static_cast<uint32_t>(b.size()), false);
    const uint32_t spellId = StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    return std::make_unique<CGdSpellDamageModifier>(EGdSpellClass::Frailty, in, kGdModeSavegame, nullptr, spellId);
  };
  EXPECT_EQ(load(bytes)->GetDamageShield(), 30.0f);
  bytes[bytes.size() - 9] = 2;
  try {
    load(bytes);
    FAIL() << "version 2 loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CGdSpellFrailty::CGdSpellFrailty: savefile: wrong version!");
  }
}

}  // namespace
