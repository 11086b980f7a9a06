// The ability base (record, checksum, dump) and the abilities that change
// damage, regeneration, speeds, kills and hate, with the game data's
// parameters.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityEffectBonus.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/ability/GdAbilityHateModifier.h"
#include "gd/ability/GdAbilityIPRVBase.h"
#include "gd/ability/GdAbilityLifeStealer.h"
#include "gd/ability/GdAbilityRegeneration.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/spell/GdSpellFactory.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

using namespace gdtest;

// The length is passed along because records contain zero bytes, at which a plain C string would
// end. The result is a copy and outlives the stream.
std::string Saved(CGdAbilityBase& ability) {
  CBaseMemoryStreamOutput out;
  ability.Save(out, kGdModeSavegame, nullptr);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

class GdAbilitiesTest : public ::testing::Test {
 protected:
  CTestFigure* Figure() { return sim.Spawn<CTestFigure>(CGeoVector3{10, 0, 10}); }
  // The factory attaches the ability to its owner, so callers may drop the result. A null is
  // reported as a failure but still returned.
  CGdAbilityBase* Give(CGdEntity* owner, uint32_t type) {
    CGdAbilityBase* a = CGdAbilityFactory::Create(owner, type);
    EXPECT_NE(a, nullptr) << type;
    return a;
  }

  // Declared before the simulation, so the game data is there when the simulation is built and
  // goes after it.
  CTestGameData data;
  CGdSimHarness sim{{.world = false}};
};

TEST_F(GdAbilitiesTest, TheBaseRecordChecksumAndDump) {
  auto* owner = sim.Spawn<CTestFigure>(CGeoVector3{});
  CGdAbilityBase* undead = Give(owner, 54);
  // Six bytes: the type 54 (0x36) as 16 bits with the low byte first, the version 1, another byte
  // 1, and a 16-bit zero. The explicit length keeps the zeros in the string.
  EXPECT_EQ(Saved(*undead), std::string("\x36\x00\x01\x01\x00\x00", 6));
  CBaseChecksum32 crc;
  undead->WriteCrc(crc);
  // The checksum takes the type as 16 bits, then category, a zero and the owner's id as 32 bits
  // each. Both order and widths matter to the result.
  const std::string crcBytes = CTestBytes().U16(54).U32(kGdCategoryFigure).U32(0).U32(owner->GetId()).Bytes();
  EXPECT_EQ(crc.GetValue(), CBaseChecksum32::Compute(crcBytes.data(), static_cast<uint32_t>(crcBytes.size())));

  // The dump names the id first, then the category.
  sim.Registry().SetNextID(1200);
  CTestEntity named(kGdCategoryFigure);
  std::unique_ptr<CGdAbilityBase> marker(CGdAbilityFactory::Create(&named, 54));
  CTestTextOutput dump;
  marker->Dump(dump);
  // 1200 is the id set above. Being different from the category 1, it shows which of the two is
  // printed first.
  EXPECT_EQ(dump.Text(), "# CGdAbilityBase #\n Type: 54\n Owner (ID, Category): 1200, 1\n# \\CGdAbilityBase #\n");
  marker.reset();

  // The same record as above with version 2 in place of 1.
  const std::string wrong = CTestBytes().U16(54).U8(2).U8(1).U16(0).Bytes();
  CBaseMemoryStreamInput in(wrong.data(), static_cast<uint32_t>(wrong.size()), false);
  try {
    CGdAbilityFactory::CreateFromStream(owner, in, kGdModeSavegame, nullptr);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "CGdAbilityBase::CGdAbilityBase: save, unhandled version! (Version: 2 / Current: 1\n");
  }
  // The failed load must not leave a half-built ability on its owner; the one given first is still
  // alone.
  EXPECT_EQ(owner->GetAbilities().size(), 1u);

  // Removing one ability leaves the others of its type in their order.
  CGdAbilityBase* second = Give(owner, 54);
  CGdAbilityBase* third = Give(owner, 54);
  // Deleting an ability also takes it off its owner's list. GetAbility then still finds the first
  // one given.
  delete second;
  EXPECT_EQ(owner->GetAbilitiesOfType(54), (std::vector<CGdAbilityBase*>{undead, third}));
  EXPECT_EQ(owner->GetAbility(54), undead);
  // A fixed type keeps its class whatever the parameter tables hold.
  EXPECT_NE(dynamic_cast<CGdAbilityIPRVBase*>(Give(owner, 72)), nullptr);
}

TEST_F(GdAbilitiesTest, DamageRulesOfEachClass) {
  using L = std::vector<SGdDamage>;
  // Three kinds of damage, so that each row shows which of them a rule touches. The numbers 1, 4
  // and 2 in the expected lists are these kinds in this order. A row that expects this list
  // unchanged tests that the rule does not apply.
  const L mixed = {{kGdDamageWeapon, 40}, {kGdDamageFire, 20}, {kGdDamageMental, 10}};
  const struct {
    const char* name;
    uint32_t ability;  // on the victim, or the attacker when `dealt`
    bool dealt;
    uint32_t kind;
    L expected;
    bool building = false;
  } cases[] = {
      {"immune to fire", 83, false, kGdAttackKindSpell, {{1, 40}, {4, 0}, {2, 10}}},
      {"protected from arrows", 71, false, kGdAttackKindProjectile, {{1, (1.0f - 0.725f) * 40}, {4, 20}, {2, 10}}},
      {"protected, but in melee", 71, false, kGdAttackKindMelee, mixed},
      {"vulnerable to the mind", 80, false, kGdAttackKindMelee, {{1, 40}, {4, 20}, {2, 30}}},
      {"resists melee", 72, false, kGdAttackKindMelee, {{1, (1.0f - 0.4f) * 40}, {4, (1.0f - 0.4f) * 20}, {2, (1.0f - 0.4f) * 10}}},
      {"resists melee, but an arrow", 72, false, kGdAttackKindProjectile, mixed},
      {"resists fire", 73, false, kGdAttackKindSpell, {{1, 40}, {4, 10}, {2, 10}}},
      {"ghost in melee", 438, false, kGdAttackKindMelee, {{1, 10}, {4, 20}, {2, 10}}},
      {"ghost against a spell", 438, false, kGdAttackKindSpell, mixed},
      {"bonus to all", 210, true, kGdAttackKindSpell, {{1, 50}, {4, 25}, {2, 12.5f}}},
      {"recast bonus", 211, true, kGdAttackKindMelee, mixed},
      {"gain on buildings, a figure", 230, true, kGdAttackKindMelee, mixed},
      {"gain on buildings, a building", 230, true, kGdAttackKindMelee, {{1, 60}, {4, 30}, {2, 15}}, true},
      {"gain on humans", 231, true, kGdAttackKindMelee, {{1, 80}, {4, 40}, {2, 20}}},
      {"gain on animals, a human", 232, true, kGdAttackKindMelee, mixed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New entities for each row, so abilities from earlier rows do not add up.
    CTestFigure* attacker = Figure();
    CGdEntityPositioned* victim =
        c.building ? static_cast<CGdEntityPositioned*>(sim.Spawn<CTestBuilding>(CGeoVector3{11, 0, 10})) : Figure();
    // The gain rows need a human: one ability must apply to it, and the one for animals must not.
    if (auto* figure = dynamic_cast<CTestFigure*>(victim)) figure->SetRace(kRaceHuman);
    // The cast gives both branches a common pointer type; the victim converts to the base by
    // itself.
    Give(c.dealt ? static_cast<CGdEntity*>(attacker) : victim, c.ability);
    SGdDamageList damage;
    damage.damage = mixed;
    // The damage list is changed in place, and the attacker is passed by id, from which its
    // abilities have to be found.
    victim->TakeDamage(attacker->GetId(), c.kind, damage);
    EXPECT_EQ(damage.damage, c.expected);
  }
}

TEST_F(GdAbilitiesTest, ResistanceRulesBelongToTheGameAndLoadedAbilitiesBringThem) {
  CTestFigure* victim = Figure();
  CGdAbilityBase* fresh = Give(victim, 72);
  const std::string record = Saved(*fresh);
  // The ability goes before the rules are cleared, so what is found afterwards can come from the
  // loaded record alone.
  delete fresh;
  sim.Values().resistanceRules.clear();  // a new game
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  ASSERT_NE(CGdAbilityFactory::CreateFromStream(victim, in, kGdModeSavegame, nullptr), nullptr);
  ASSERT_EQ(sim.Values().resistanceRules.count(72), 1u);
  SGdDamageList damage;
  damage.damage = {{kGdDamageWeapon, 40}};
  // Id 0 stands for no attacker; the resistance works without one. 40 becomes 24.
  victim->TakeDamage(0, kGdAttackKindMelee, damage);
  EXPECT_EQ(damage.damage[0].amount, (1.0f - 0.4f) * 40);
  // A type without a resistance entry enters no rule.
  Give(victim, 74);
  EXPECT_EQ(sim.Values().resistanceRules.count(74), 0u);
}

TEST_F(GdAbilitiesTest, BonusesRegenerationKillsAndHate) {
  CTestFigure* f = Figure();
  auto* recast = static_cast<CGdAbilityEffectBonus*>(Give(f, 211));
  EXPECT_TRUE(recast->IsEffectBonus());
  // Type 211 carries the recast bonus and 212 the one for piercing armour. A bonus that a type
  // does not carry reads as 0.
  EXPECT_EQ(recast->GetRecastBonus(), 0.25f);
  EXPECT_EQ(recast->GetArmorPierceBonus(), 0.0f);
  EXPECT_EQ(static_cast<CGdAbilityEffectBonus*>(Give(f, 212))->GetArmorPierceBonus(), 20.0f * 0.01f);

  // Health regeneration: 1 + 0.2 + 0.3.
  Give(f, 240);
  Give(f, 241);
  // The aspect attaches itself to the figure it is given, so the test does not delete it.
  auto* health = new CGdAspectHealth(f, 100.0f, 0.0f, 0.0f);
  health->SetCurrent(50.0f);
  f->SetLevel(2);
  while (sim.Scheduler().GetCurrentStep() < 10) sim.Step();
  // The factor 1.5 applied to 4 gives 6, so the health goes from 50 to 56. A second application
  // within these steps would show as 62.
  EXPECT_EQ(health->GetCurrent(), 50.0f + 1.5f * 4.0f);

  // Kill results: a permanent tenth of the maximum, then a current share.
  CTestFigure* killer = Figure();
  auto* killerHealth = new CGdAspectHealth(killer, 200.0f, 0.0f, 0.0f);
  auto* killerMana = new CGdAspectMana(killer, 100.0f, 0.0f, 0.0f);
  killerMana->SetCurrent(10.0f);
  Give(killer, 250);
  EXPECT_TRUE(killer->GetAbility(250)->IsKillResult());
  killer->OnKill(f);
  // A tenth of the maximum of 200. It stays, so the maximum counts as 220 in the next kill.
  EXPECT_EQ(killerHealth->GetBuff(), 20.0f);
  Give(killer, 251);
  // Removed so that the second kill does not raise the maximum again.
  killer->RemoveAbility(250);
  // Leaves room below the maximum of 220, so the gain is not cut off: 20 percent of 220 is 44,
  // giving 144.
  killerHealth->SetCurrent(100.0f);
  killer->OnKill(f);
  // Mana rises from 10 by 50, which is half of its maximum of 100.
  EXPECT_EQ(killerMana->GetCurrent(), 60.0f);
  EXPECT_EQ(killerHealth->GetCurrent(), 100.0f + 220.0f * 20.0f * 0.01f);
  killer->alive = false;
  killer->OnKill(f);
  EXPECT_EQ(killerMana->GetCurrent(), 60.0f) << "the dead gain nothing";

  auto* hate = static_cast<CGdAbilityHateModifier*>(Give(f, 270));
  // Passed by reference and doubled in place.
  float amount = 3.0f;
  hate->ModifyHate(amount);
  EXPECT_EQ(amount, 6.0f);
  EXPECT_TRUE(hate->IsHateModifier());
}

TEST_F(GdAbilitiesTest, SkillBoundAbilitiesCountWhileTheSkillIsEquipped) {
  CTestPlayer* player = sim.Spawn<CTestPlayer>(1);
  CTestRPGRecord& rpg = player->Record();
  CTestFigure* avatar = Figure();
  avatar->SetOwnerId(player->GetId());
  // The task marks this figure as the player's avatar. The other one becomes a hero at position 2
  // through its aspect.
  avatar->SetTask(CGdFigure::kTaskAvatar);
  CTestFigure* hero = Figure();
  hero->SetOwnerId(player->GetId());
  new CGdAspectHeroFigure(hero, 2);
  auto* avatarBonus = static_cast<CGdAbilityEffectBonus*>(Give(avatar, 213));
  auto* heroRegeneration = static_cast<CGdAbilityRegeneration*>(Give(hero, 242));
  // Nothing is equipped yet. The values below change without giving the abilities again, so the
  // equipment is looked up at each query and not remembered.
  EXPECT_EQ(avatarBonus->GetHealthBonus(), 0.0f);
  EXPECT_EQ(heroRegeneration->GetHealthRegeneration(), 0.0f);
  rpg.equipment[0][5] = kBoundSkill;
  // The first index is the hero position plus one, and row 0 belongs to the avatar. The skill in
  // row 2 therefore does nothing for the hero at position 2, who needs row 3.
  rpg.equipment[2][6] = kBoundSkill;  // hero position 1
  EXPECT_EQ(avatarBonus->GetHealthBonus(), 10.0f * 0.01f);
  EXPECT_EQ(heroRegeneration->GetHealthRegeneration(), 0.0f);
  rpg.equipment[3][6] = kBoundSkill;  // hero position 2
  EXPECT_EQ(heroRegeneration->GetHealthRegeneration(), 40.0f * 0.01f);
  EXPECT_EQ(heroRegeneration->GetManaRegeneration(), 0.0f);
  // Without an owner there is no player record to look in, and the bonus falls back to 0.
  hero->SetOwnerId(0);
  EXPECT_EQ(heroRegeneration->GetHealthRegeneration(), 0.0f) << "without a player";
}

TEST_F(GdAbilitiesTest, SpeedsAndTheCatapultActOnTheirOwnersWhenGiven) {
  CTestFigure* f = Figure();
  Give(f, 44);
  EXPECT_EQ(f->GetWalkSpeedRun(), 6.0f);
  EXPECT_EQ(f->GetWalkSpeedWalk(), 3.0f);
  Give(f, 46);  // no titan walk type in the data
  EXPECT_EQ(f->GetWalkSpeedRun(), 2.0f);

  EXPECT_EQ(f->GetFightSpeedFactor(), 1.0f);
  CGdAbilityBase* quick = Give(f, 62);
  // Two abilities share one flag and one factor. The flag may be cleared when the last of them
  // goes, not when the first does.
  Give(f, 64);
  EXPECT_EQ(f->GetFlags() & CGdFigure::kFlagFightSpeed, CGdFigure::kFlagFightSpeed);
  EXPECT_EQ(f->GetFightSpeedFactor(), 0.66f);
  delete quick;
  EXPECT_EQ(f->GetFightSpeedFactor(), 0.66f) << "the other one still holds";
  f->RemoveAbility(64);
  EXPECT_EQ(f->GetFlags() & CGdFigure::kFlagFightSpeed, 0u);
  EXPECT_EQ(f->GetFightSpeedFactor(), 1.0f);

  // Buildings carry abilities too: nothing happens to them.
  CTestBuilding* building = sim.Spawn<CTestBuilding>(CGeoVector3{});
  // These abilities act on their owner as soon as they are given, so each has to cope with an
  // owner that is not a figure, both when given and when removed.
  Give(building, 44);
  Give(building, 61);
  building->RemoveAbility(61);
  Give(building, 93);
  EXPECT_EQ(building->GetPositionedFlags(), kGdPositionedFlagAlignNormal);

  // A restored fight-speed ability leaves the flags to the figure's record.
  CTestFigure* g = Figure();
  const std::string record = CTestBytes().U16(61).U8(1).U8(1).U16(0).Bytes();
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  CGdAbilityFactory::CreateFromStream(g, in, kGdModeSavegame, nullptr);
  // A newly given ability of this kind sets the flag at once, as shown above. Loading the same
  // ability must not touch it.
  EXPECT_EQ(g->GetFlags(), 0u);
}

// The effect a life stealer puts on its victim: it drains the damage the
// victim takes next.
class CTestLifeStealerEffect : public CTestSpell {
 public:
  CTestLifeStealerEffect(uint32_t spellId, CGdAbilityLifeStealer* ability) : CTestSpell(spellId), m_ability(ability) {}
  void OnTargetTakesDamage(CGdEntityPositioned*, uint32_t, SGdDamageList& damage) override {
    // The effect ends itself first, so it drains one hit and no more. The sum is read at this
    // moment, after earlier rules have reduced the list.
    End();
    m_ability->Drain(damage.Sum());
  }

 private:
  // Not owned: the ability must live until the victim's next hit.
  CGdAbilityLifeStealer* m_ability;
};

TEST_F(GdAbilitiesTest, TheLifeStealerDrainsWhatItsVictimTakes) {
  CTestPluginScope plugins;
  plugins.Edit([](SGdPlugins& p) {
    p.createLifeStealerEffect = [](uint32_t, uint32_t, float, const CGdTarget& target, uint32_t spellId,
                                   CGdAbilityLifeStealer* ability) -> CGdEntity* {
      auto* effect = new CTestLifeStealerEffect(spellId, ability);
      CGdEntity* victim = GetGdIdAdministration()->GetEntity(target.ref.id);
      // The effect is registered here, before it attaches to the victim, and null is returned so
      // that the caller has nothing left to register.
      GetGdIdAdministration()->RegisterEntity(effect);
      effect->AttachToTarget(*victim);
      return nullptr;  // registered already
    };
  });
  CTestFigure* vampire = Figure();
  auto* health = new CGdAspectHealth(vampire, 100.0f, 0.0f, 0.0f);
  health->SetCurrent(10.0f);
  Give(vampire, 260);
  CTestFigure* victim = Figure();
  Give(victim, 72);  // melee resistance acts before the drain
  SGdDamageList damage;
  damage.damage = {{kGdDamageWeapon, 40}, {kGdDamageFire, 10}};
  victim->TakeDamage(vampire->GetId(), kGdAttackKindMelee, damage);
  // Resistance leaves 24 and 6 of the 40 and 10. Half of these 30 goes to the attacker, whose
  // health rises from 10 to 25 within the same call.
  EXPECT_EQ(health->GetCurrent(), 10.0f + 0.5f * ((1.0f - 0.4f) * 40 + (1.0f - 0.4f) * 10));
  EXPECT_TRUE(victim->GetSpellList().empty());
  victim->TakeDamage(vampire->GetId(), kGdAttackKindSpell, damage);
  // The one spell counted is the ended effect of the first hit, which is still registered because
  // no step has run since. A second effect would make it 2.
  EXPECT_EQ(sim.Registry().GetCategoryCount(kGdCategorySpell), 1u) << "spells do not steal";
}

}  // namespace
