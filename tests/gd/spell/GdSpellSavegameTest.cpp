// Savegames of a test game in the middle of every saved spell class,
// projectile kind, shooting and casting chain and cast job: each loads twice
// into the state it was taken in. With MB2_SPELL_SEEDS naming a folder, the
// savegames are also written there ("spell-start", "spell-later") as seeds
// of the game-load fuzz target (the mode byte, then the file).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChainAttackRanged.h"
#include "gd/job/GdJobChainCastSpell.h"
#include "gd/job/GdJobChainRod.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdProjectile.h"
#include "gd/spell/GdSpellAttackThis.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellCreatePet.h"
#include "gd/spell/GdSpellDegeneration.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/spell/GdSpellLaunch.h"
#include "gd/spell/GdSpellLasting.h"
#include "gd/spell/GdSpellSpecialAttack.h"
#include "gd/spell/GdSpellTrance.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "res/GtAttack.h"
#include "support/GdTestGame.h"
#include "content/GdTestGameData.h"
#include "content/GdTestProtectSummon.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestSpells.h"
#include "content/TempFolder.h"

namespace {

// A caster of the west and its victim of the east, a few metres apart in a
// row of their own, both without their own fighting.
struct SSpellSavePair {
  CGdFigure* caster;
  CGdFigure* victim;
};
SSpellSavePair SpellSavePair(uint32_t unit, int row, float x = 30.0f) {
  const float z = 4.0f + 2.5f * static_cast<float>(row);
  SSpellSavePair pair{GdTestSpellFigure(unit, 0, {x, z}, kGdTestWest),
                      GdTestSpellFigure(gdtest::kUnitWarrior, 0, {x + 1.5f, z}, kGdTestEast)};
  for (CGdFigure* f : {pair.caster, pair.victim}) {
    if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
  }
  // Sturdy enough to outlive everything cast at it.
  pair.victim->GetAspectHealth()->SetBase(5000.0f);
  pair.victim->GetAspectHealth()->SetCurrent(5000.0f);
  return pair;
}

CGtAttack SpellSaveAttack(uint8_t weaponType) {
  CGtAttack attack;
  attack.FightDuration = 1500;
  attack.WeaponType = weaponType;
  attack.Range[1] = 20.0f;
  attack.Damage.push_back({kGdDamageWeapon, 2.0f, 5.0f});
  if (weaponType == 9) {
    attack.RodSpell = gdtest::kSpellLifeTap;
    attack.RodSpellPower = 1.0f;
  }
  return attack;
}

// Every order at once, in the running game.
void StartEverySpell(CGdIdAdministration& registry) {
  GdTestSpellTeams(*registry.GetTeamManager());
  int row = 0;
  const uint32_t casts[] = {gdtest::kSpellSlowCast,     gdtest::kSpellWarCry,       gdtest::kSpellEvisceration,
                            gdtest::kSpellAbilityCast,  gdtest::kSpellInstantPlain, gdtest::kSpellBlowBonusSpell,
                            gdtest::kSpellSalvo};
  for (uint32_t spell : casts) {
    const SSpellSavePair p = SpellSavePair(spell == gdtest::kSpellSalvo ? gdtest::kUnitBeast : gdtest::kUnitWarrior,
                                           row++);
    p.caster->GetJobManager().PushJobChain(
        std::make_unique<CGdJobChainCastSpell>(p.caster, p.victim->GetTarget(), spell, false));
  }
  SSpellSavePair p = SpellSavePair(gdtest::kUnitWarrior, row++);
  p.caster->GetJobManager().PushJobChain(
      std::make_unique<CGdJobChainAttackRanged>(p.caster, p.victim->GetTarget(), SpellSaveAttack(3), false));
  p = SpellSavePair(gdtest::kUnitWarrior, row++);
  p.caster->GetJobManager().PushJobChain(
      std::make_unique<CGdJobChainRod>(p.caster, p.victim->GetTarget(), SpellSaveAttack(9), false));
  // Spells that stay: damage over time of every class, the freeze, markers.
  p = SpellSavePair(gdtest::kUnitWarrior, row++);
  const uint32_t id = p.caster->GetId();
  for (uint32_t spell : {gdtest::kSpellFireBallDOT, gdtest::kSpellIceCometDOT, gdtest::kSpellSoulExchangeDOT,
                         gdtest::kSpellPoisonStingDOT, gdtest::kSpellHallow, gdtest::kSpellFreeze,
                         gdtest::kSpellPenetrate, gdtest::kSpellHalfHitChanceToo}) {
    GdCreateSpellById(id, kGdTestWest, 1.0f, spell, p.victim->GetTarget());
  }
  for (uint32_t spell : gdtest::kSpellMoreDOTs) {
    if (spell != gdtest::kSpellBleed) GdCreateSpellById(id, kGdTestWest, 1.0f, spell, p.victim->GetTarget());
  }
  // Bleeding is an effect that others put on their victims, not a cast.
  const GdSpellCreator bleed = GdGetPlugins().spells[static_cast<size_t>(EGdSpellClass::BleedEffect)].create;
  registry.RegisterEntity(bleed(id, kGdTestWest, 1.0f, p.victim->GetTarget(), gdtest::kSpellBleed, 0));
  GdCreateSpellSilenceEffect(id, kGdTestWest, 1.0f, p.victim->GetTarget(), 50);
  GdCreateSpellAttackThisEffect(id, kGdTestWest, 1.0f, p.victim->GetTarget(), 0, 2, p.caster->GetTarget());
  // Damage and attack modifiers, on the caster and on its victim.
  p = SpellSavePair(gdtest::kUnitBeast, row++);
  for (uint32_t spell : {gdtest::kSpellBitingWrath, gdtest::kSpellFrenzyArena, gdtest::kSpellWarCryEffect,
                         gdtest::kSpellRage, gdtest::kSpellDeathblows, gdtest::kSpellBerserk,
                         gdtest::kSpellCombatShooting, gdtest::kSpellTrueshot}) {
    GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, spell, p.caster->GetTarget());
  }
  for (uint32_t spell : {gdtest::kSpellFrailty, gdtest::kSpellMarkOfDraveth}) {
    GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, spell, p.victim->GetTarget());
  }
  const GdSpellCreator ravage = GdGetPlugins().spells[static_cast<size_t>(EGdSpellClass::RavageEffect)].create;
  registry.RegisterEntity(ravage(p.caster->GetId(), kGdTestWest, 1.0f, p.victim->GetTarget(),
                                 gdtest::kSpellRavageEffect, 0));
  // Special attacks waiting for their blow, and a stun marker.
  p = SpellSavePair(gdtest::kUnitWarrior, row++);
  for (uint32_t spell : {gdtest::kSpellPoisonSting, gdtest::kSpellScythe, gdtest::kSpellThunderstrike}) {
    GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, spell, p.caster->GetTarget());
  }
  GdCreateSpellStunEffect(p.caster->GetId(), kGdTestWest, 1.0f, p.victim->GetTarget(), gdtest::kSpellStunMarker, 50);
  // Trances and lasting effects.
  p = SpellSavePair(gdtest::kUnitBeast, row++);
  for (uint32_t spell : {gdtest::kSpellInvisible, gdtest::kSpellFastWalk, gdtest::kSpellWillPower,
                         gdtest::kSpellSteadfast, gdtest::kSpellRapidFire}) {
    GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, spell, p.caster->GetTarget());
  }
  p.caster->SetLevel(30);  // never resisted by level
  p.victim->SetLevel(1);
  for (uint32_t spell : {gdtest::kSpellHypnotize, gdtest::kSpellSlowWalk, gdtest::kSpellManaFreeze,
                         gdtest::kSpellDieToo}) {
    GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, spell, p.victim->GetTarget());
  }
  {
    // Apart: the armour effect provokes its bearer, which would end the
    // invisibility and the hypnosis.
    const SSpellSavePair q = SpellSavePair(gdtest::kUnitWarrior, row++);
    GdCreateSpellACEffect(q.caster->GetId(), kGdTestWest, 1.0f, q.caster->GetTarget(), gdtest::kSpellACEffect, 50,
                          3.0f);
    GdCreateSpellPeaceEffect(q.caster->GetId(), kGdTestWest, 1.0f, q.victim->GetTarget(),
                             GetGdTriggerManager()->GetCurrentStep() + 50);
  }
  // A second column.
  int column = 0;
  // Resource spells, a degeneration share and a calm with its effects.
  p = SpellSavePair(gdtest::kUnitWarrior, column++, 12.0f);
  p.victim->SetLevel(1);
  for (uint32_t spell : {gdtest::kSpellManaFrost, gdtest::kSpellDegenerationEffect}) {
    GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, spell, p.victim->GetTarget());
  }
  if (auto* share = dynamic_cast<CGdSpellDegenerationEffect*>(
          registry.GetEntity(p.victim->GetSpellEntityId(gdtest::kSpellDegenerationEffect)))) {
    share->SetMaxDamage(40.0f);
  }
  GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, gdtest::kSpellReserve, p.caster->GetTarget());
  p = SpellSavePair(gdtest::kUnitWarrior, column++, 12.0f);
  GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, gdtest::kSpellPeace, p.caster->GetTarget());
  // Shields and retaliation on a bearer; the curses on its foe.
  p = SpellSavePair(gdtest::kUnitWarrior, column++, 12.0f);
  for (uint32_t spell : {gdtest::kSpellElementalShield, gdtest::kSpellEndure, gdtest::kSpellChannelDamage,
                         gdtest::kSpellVoodoo, gdtest::kSpellRiposte, gdtest::kSpellBloodOfAncestors,
                         gdtest::kSpellHolyRevenge, gdtest::kSpellEdgedArmor, gdtest::kSpellRedCloud}) {
    GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, spell, p.caster->GetTarget());
  }
  GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, gdtest::kSpellBloodCurse, p.victim->GetTarget());
  // Take-over and forced attack, each on a victim of its own.
  for (uint32_t spell : {gdtest::kSpellCharmP, gdtest::kSpellAmok, gdtest::kSpellTauntAnnounced}) {
    p = SpellSavePair(gdtest::kUnitWarrior, column++, 12.0f);
    p.caster->SetLevel(30);
    p.victim->SetLevel(1);
    GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, spell, p.victim->GetTarget());
  }
  // Pets: a mana-bound one, an assisting one with its shield and lifetime,
  // and a summoned unit under its count limit.
  p = SpellSavePair(gdtest::kUnitWarrior, column++, 12.0f);
  p.caster->SetLevel(10);
  static_cast<CGdAspectAttributesBase*>(p.caster->GetAspect(kGdAspectTypeMana))->SetBase(100.0f);
  for (uint32_t spell : {gdtest::kSpellPetManaBound, gdtest::kSpellPetAssisting}) {
    GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, spell, p.caster->GetTarget());
  }
  GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, gdtest::kSpellSummonLimited, p.victim->GetTarget());
  // A breath and a storm on their way.
  p = SpellSavePair(gdtest::kUnitBeast, row++);
  GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, gdtest::kSpellAcidBreath, p.victim->GetTarget());
  GdCreateSpellById(p.caster->GetId(), kGdTestWest, 1.0f, gdtest::kSpellFireStorm, p.victim->GetTarget());
  // Projectiles of every kind, at the figure and at a point.
  p = SpellSavePair(gdtest::kUnitWarrior, row++);
  GdLaunchArrow(1, p.caster->GetId(), kGdTestWest, p.victim->GetTarget(), SpellSaveAttack(3));
  const SGdPoint2 far{38.0f, 30.0f};
  for (uint32_t kind : {kGdProjectileFireBall, kGdProjectileFireBallLobbed, kGdProjectileRockBullet,
                        kGdProjectileRockBulletLarge, kGdProjectileElemental, kGdProjectileIceComet,
                        kGdProjectileUncoverShadow, kGdProjectileTowerArrow}) {
    const uint32_t spell = kind == kGdProjectileFireBall || kind == kGdProjectileFireBallLobbed ? gdtest::kSpellFireBall
                                                                                                 : gdtest::kSpellRock;
    GdLaunchSpellProjectile(kind, p.caster->GetId(), kGdTestWest, CGdTarget::AtPoint(far), 2.0f, spell, 1.0f, 0, 0);
  }
}

// What the running game holds: "chain <type>", "job <type>", "projectile
// <kind>", "spell <id>", "pet" for a figure with a pet aspect.
std::set<std::string> SpellSaveContents(CGdIdAdministration& registry) {
  std::set<std::string> found;
  for (const auto& [entityId, e] : registry.GetIdMap()) {
    if (const auto* f = dynamic_cast<CGdFigure*>(e)) {
      if (f->GetAspect(kGdAspectTypePet)) found.insert("pet");
      const CGdJobChain* chain = const_cast<CGdFigure*>(f)->GetJobManager().GetCurrentJobChain();
      if (!chain) continue;
      found.insert("chain " + std::to_string(chain->GetType()));
      if (const CGdJob* job = chain->GetCurrentJob()) found.insert("job " + std::to_string(job->GetType()));
    } else if (e->GetCategory() == kGdCategoryProjectile) {
      found.insert("projectile " + std::to_string(e->GetSubCategory()));
    } else if (const auto* spell = dynamic_cast<const CGdSpellBase*>(e)) {
      if (!spell->IsEnded()) found.insert("spell " + std::to_string(spell->GetSpellId()));
    }
  }
  return found;
}

// Saves the game, loads it twice, compares, and writes the seed when asked.
void SaveAndLoadSpells(CTestGame& game, const CTestTempFolder& temp, const std::string& name) {
  SCOPED_TRACE(name);
  const std::string path = temp / name;
  game.Save(path, 2);
  CTestGame first(path, 2, 3);
  CTestGame second(path, 2, 3);
  // The dumps are long: compared without printing them.
  const std::string loaded = first.Dump(false);
  EXPECT_TRUE(loaded == second.Dump(false)) << "two loads differ";
  EXPECT_TRUE(loaded == game.Dump(false)) << "the load differs from the saved game";
  // A seed's first byte selects the load mode: odd for savegames.
  if (const char* seeds = std::getenv("MB2_SPELL_SEEDS")) {
    std::ifstream in(path, std::ios::binary);
    std::ofstream(std::filesystem::path(seeds) / name, std::ios::binary) << '\x01' << in.rdbuf();
  }
}

TEST(GdSpellSavegameTest, EverySavedSpellChainAndJobLoadsAsSaved) {
  CTestTempFolder temp{true};
  CTestGame::SOptions options;
  options.seed = 5;
  options.actors = 0;
  CTestGame game(options);
  game.Step();
  game.GetStep();  // makes the game current
  CGdIdAdministration& registry = *GetGdIdAdministration();
  StartEverySpell(registry);
  const std::set<std::string> start = SpellSaveContents(registry);
  for (const char* want :
       {"chain 6", "chain 7", "chain 14", "chain 17", "job 6", "job 8", "job 12", "job 14", "job 16", "job 23",
        "job 28", "job 29", "job 30", "projectile 1", "projectile 3", "projectile 4", "projectile 5", "projectile 6",
        "projectile 7", "projectile 8", "projectile 9", "projectile 10", "spell 36", "spell 83", "spell 394",
        "spell 211", "spell 34", "spell 59", "spell 91", "spell 292", "spell 94", "spell 299", "spell 432",
        "spell 391", "spell 430", "spell 41", "spell 62", "spell 209", "spell 95", "spell 358", "spell 360",
        "spell 403", "spell 99", "spell 89", "spell 127", "spell 124", "spell 90", "spell 355", "spell 356",
        "spell 170", "spell 210", "spell 130", "spell 128", "spell 160",
        "spell 449", "spell 450", "spell 349", "spell 122", "spell 123", "spell 86", "spell 388", "spell 376",
        "spell 134", "spell 98", "spell 85", "spell 431", "spell 40", "spell 389", "spell 379", "spell 121",
        "spell 84", "spell 56", "spell 126", "spell 81", "spell 58", "spell 63", "spell 359", "spell 57",
        "spell 120", "spell 351", "spell 346", "spell 168", "spell 49", "spell 352", "spell 353",
        "spell 110", "spell 173", "pet"}) {
    EXPECT_TRUE(start.count(want)) << want;
  }
  // Saved between steps, as the game saves: what ended in the step is gone.
  game.Step();
  SaveAndLoadSpells(game, temp, "spell-start");
  // The shots recover and the slow cast releases; the damage ticks on.
  for (int i = 0; i < 11; ++i) game.Step();
  game.GetStep();
  const std::set<std::string> later = SpellSaveContents(*GetGdIdAdministration());
  EXPECT_TRUE(later.count("job 7"));
  EXPECT_TRUE(later.count("job 9"));
  SaveAndLoadSpells(game, temp, "spell-later");
}

// The listener links of the pet spell, the pet aspect and the unit-count
// limit come back with a savegame: after the load a pet's death still ends
// its spell and gives its mana back, and a unit's death still counts. The
// used-up limit still refuses its summon after the load (its block is not
// stored: it comes back from the count), and a war cry saved before its cry
// still cries the spell of its chain.
TEST(GdSpellSavegameTest, PetsCountedUnitsAndAWarCryComeBackWithALoad) {
  struct SHeard : CGdFigureListener {
    std::vector<uint32_t> cries;
    void OnWarCry(CGdFigure* /*figure*/, uint32_t spellId) override { cries.push_back(spellId); }
  };
  CTestTempFolder temp{true};
  CTestGame::SOptions options;
  options.actors = 0;
  CTestGame game(options);
  game.Step();
  game.GetStep();
  CGdIdAdministration& registry = *GetGdIdAdministration();
  GdTestSpellTeams(*registry.GetTeamManager());
  const SSpellSavePair p = SpellSavePair(gdtest::kUnitWarrior, 0);
  p.caster->SetLevel(10);
  static_cast<CGdAspectAttributesBase*>(p.caster->GetAspect(kGdAspectTypeMana))->SetBase(100.0f);
  const uint32_t casterId = p.caster->GetId();
  GdCreateSpellById(casterId, kGdTestWest, 1.0f, gdtest::kSpellPetManaBound, p.caster->GetTarget());
  std::vector<CGdCommands::SItemFound> items;
  const auto summonRefused = [&](const CGdTarget& at) {
    return (CGdCommands::CheckCmdCastSpell(casterId, gdtest::kSpellSummonLimited, at, 0, items) & 0x20) != 0;
  };
  for (int i = 0; i < 3; ++i) {
    GdCreateSpellById(casterId, kGdTestWest, 1.0f, gdtest::kSpellSummonLimited, p.victim->GetTarget());
  }
  EXPECT_TRUE(summonRefused(p.victim->GetTarget()));
  const SSpellSavePair crier = SpellSavePair(gdtest::kUnitWarrior, 1);
  crier.caster->GetJobManager().PushJobChain(
      std::make_unique<CGdJobChainCastSpell>(crier.caster, crier.victim->GetTarget(), gdtest::kSpellWarCry, false));
  game.Step();
  const CGdJob* cry = crier.caster->GetJobManager().GetCurrentJobChain()->GetCurrentJob();
  ASSERT_NE(cry, nullptr);
  ASSERT_EQ(cry->GetType(), uint32_t{kGdJobWarCry});
  const std::string path = temp / "relink";
  game.Save(path, 2);

  CTestGame loaded(path, 2, 3);
  loaded.GetStep();
  CGdIdAdministration& again = *GetGdIdAdministration();
  auto* caster = dynamic_cast<CGdFigure*>(again.GetEntity(casterId));
  ASSERT_NE(caster, nullptr);
  const auto spellOf = [&](uint32_t spellId) {
    return dynamic_cast<CGdSpellBase*>(again.GetEntity(caster->GetSpellEntityId(spellId)));
  };
  auto* limit = dynamic_cast<CGdSpellLimitUnitCountEffect*>(spellOf(gdtest::kSpellLimitUnitCount));
  CGdSpellBase* petSpell = spellOf(gdtest::kSpellPetManaBound);
  ASSERT_NE(limit, nullptr);
  ASSERT_NE(petSpell, nullptr);
  ASSERT_EQ(limit->GetTrackedFigures().size(), 3u);
  const uint32_t possible = limit->GetPossibleUnits();
  ASSERT_EQ(possible, 0u);
  const CGdTarget victim = again.GetEntity(p.victim->GetId())->GetTarget();
  EXPECT_TRUE(summonRefused(victim)) << "refused after the load";
  auto* mana = static_cast<CGdAspectMana*>(caster->GetAspect(kGdAspectTypeMana));
  EXPECT_EQ(mana->GetReservedPet(), 8.0f);
  CGdFigure* pet = nullptr;
  for (const auto& [id, e] : again.GetFigures()) {
    if (e->GetAspect(kGdAspectTypePet)) pet = static_cast<CGdFigure*>(e);
  }
  ASSERT_NE(pet, nullptr);
  SGdDamageList kill{{{kGdDamageHoly, 100000.0f}}};
  pet->TakeDamage(0, kGdAttackKindMelee, kill);
  EXPECT_TRUE(petSpell->IsEnded());
  EXPECT_EQ(mana->GetReservedPet(), 0.0f);
  const uint32_t unitId = limit->GetTrackedFigures().front();
  auto* unit = dynamic_cast<CGdFigure*>(again.GetEntity(unitId));
  ASSERT_NE(unit, nullptr);
  unit->TakeDamage(0, kGdAttackKindMelee, kill);
  EXPECT_EQ(limit->GetTrackedFigures().size(), 2u);
  EXPECT_EQ(limit->GetPossibleUnits(), possible + 1);
  EXPECT_FALSE(summonRefused(victim));

  auto* crying = dynamic_cast<CGdFigure*>(again.GetEntity(crier.caster->GetId()));
  ASSERT_NE(crying, nullptr);
  SHeard heard;
  crying->AddListener(&heard, "test");
  for (int i = 0; i < 10; ++i) loaded.Step();
  crying->RemoveListener(&heard);
  EXPECT_EQ(heard.cries, (std::vector<uint32_t>{gdtest::kSpellWarCry}));
}

}  // namespace
