/*
 * Connects the concrete spell, projectile, chain and job classes to the plug-in record, so that
 * code holding only that record can create or load them. GdRegisterSpellClasses installs the
 * combat chain maker and then lets each spell group add its own entries, while GdRegisterSpellJobs
 * adds just the loaders. Chains are made by CreateCombatChain but loaded through the factory
 * tables, so a chain type needs an entry in both places to survive a savegame.
 */
#include "gd/spell/GdSpellClasses.h"

#include <memory>

#include "gd/GdPlugins.h"
#include "gd/job/GdJobChainFreeze.h"
#include "gd/job/GdJobCast.h"
#include "gd/job/GdJobChainAttackRanged.h"
#include "gd/job/GdJobChainCastSpell.h"
#include "gd/job/GdJobChainRod.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobHitTargetRanged.h"
#include "gd/spell/GdSpellArea.h"
#include "gd/spell/GdSpellAreaEffect.h"
#include "gd/spell/GdSpellAttackModifier.h"
#include "gd/spell/GdSpellAttackThis.h"
#include "gd/spell/GdSpellBreath.h"
#include "gd/spell/GdSpellDamageModifier.h"
#include "gd/spell/GdSpellDamageOverTime.h"
#include "gd/spell/GdSpellDegeneration.h"
#include "gd/spell/GdSpellFireStorm.h"
#include "gd/spell/GdSpellInstant.h"
#include "gd/spell/GdSpellLasting.h"
#include "gd/spell/GdSpellLaunch.h"
#include "gd/spell/GdSpellManaFrost.h"
#include "gd/spell/GdSpellPeace.h"
#include "gd/spell/GdSpellSoulExchange.h"
#include "gd/spell/GdSpellSpecialAttack.h"
#include "gd/spell/GdSpellTrance.h"
#include "gd/spell/GdSpellProtectAndSummon.h"
#include "gd/spell/GdProjectile.h"

namespace {
// Picks the chain class from the type number. The attack is used by the ranged and rod chains, the
// spell id only by the casting chain. Another type yields null, which the caller has to expect.
std::unique_ptr<CGdJobChain> CreateCombatChain(uint32_t type, CGdFigure& figure, const CGdTarget& target,
                                               const CGtAttack& attack, uint32_t spell, bool changeJobChain) {
  if (type == kGdJobChainAttackRanged) {
    return std::make_unique<CGdJobChainAttackRanged>(&figure, target, attack, changeJobChain);
  }
  if (type == kGdJobChainCastSpell) {
    return std::make_unique<CGdJobChainCastSpell>(&figure, target, spell, changeJobChain);
  }
  if (type == kGdJobChainRod) return std::make_unique<CGdJobChainRod>(&figure, target, attack, changeJobChain);
  return nullptr;
}
}  // namespace

void GdRegisterSpellClasses(SGdPlugins& plugins) {
  // This pointer is set here and not in GdRegisterSpellJobs, so a plug-in set that calls only the
  // latter keeps its own chain maker.
  plugins.createCombatChain = &CreateCombatChain;
  GdRegisterSpellJobs(plugins);
  GdRegisterDOTSpells(plugins.spells);
  GdRegisterInstantSpells(plugins.spells);
  GdRegisterProjectiles(plugins);
  GdRegisterLaunchSpells(plugins.spells);
  GdRegisterAttackThisSpell(plugins.spells);
  GdRegisterAreaSpells(plugins.spells);
  GdRegisterDamageModifierSpells(plugins.spells);
  GdRegisterAttackModifierSpells(plugins.spells);
  GdRegisterSpecialAttackSpells(plugins.spells);
  GdRegisterTranceSpells(plugins.spells);
  GdRegisterLastingSpells(plugins.spells);
  GdRegisterAreaEffectSpells(plugins.spells);
  GdRegisterBreathSpells(plugins.spells);
  GdRegisterFireStormSpell(plugins.spells);
  GdRegisterDegenerationSpells(plugins.spells);
  GdRegisterManaFrostSpells(plugins.spells);
  GdRegisterPeaceSpell(plugins.spells);
  GdRegisterSoulExchangeSpell(plugins.spells);
  GdRegisterProtectAndSummonSpells(plugins);
}

void GdRegisterSpellJobs(SGdPlugins& plugins) {
  // The type number is the key under which a stored chain finds its loader, so it must match the
  // class named beside it.
  CGdJobFactory::RegisterChain(plugins.chains, kGdJobChainAttackRanged,
                               &CGdJobFactory::LoadChain<CGdJobChainAttackRanged>);
  CGdJobFactory::RegisterChain(plugins.chains, kGdJobChainCastSpell, &CGdJobFactory::LoadChain<CGdJobChainCastSpell>);
  CGdJobFactory::RegisterChain(plugins.chains, kGdJobChainRod, &CGdJobFactory::LoadChain<CGdJobChainRod>);
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobRod, &CGdJobFactory::LoadJob<CGdJobRod>);
  CGdJobFactory::RegisterChain(plugins.chains, kGdJobChainFreeze, &CGdJobFactory::LoadChain<CGdJobChainFreeze>);
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobFreeze, &CGdJobFactory::LoadJob<CGdJobFreeze>);
  // Six job types share the class CGdJobCastTimed. The loader therefore passes the type on to the
  // constructor, which could not tell them apart otherwise. Writing each constant as uint32_t
  // gives the braced list a single element type, which the loop needs.
  for (uint32_t type : {uint32_t{kGdJobCast}, uint32_t{kGdJobCastResolve}, uint32_t{kGdJobInstantCast},
                        uint32_t{kGdJobSpecialAbilityCast}, uint32_t{kGdJobWarCry}, uint32_t{kGdJobEvisceration}}) {
    CGdJobFactory::RegisterJob(plugins.jobs, type,
                               [](CGdJobChain* chain, uint32_t t, CBaseStreamInputSeekable& in, uint32_t mode,
                                  CGdListenerLoadSaveLoad* load) -> CGdJob* {
                                 return new CGdJobCastTimed(chain, t, in, mode, load);
                               });
  }
  // The two ranged hits are separate classes, so each gets its own loader and no type has to be
  // passed on.
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobHitTargetRanged1, &CGdJobFactory::LoadJob<CGdJobHitTargetRanged1>);
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobHitTargetRanged2, &CGdJobFactory::LoadJob<CGdJobHitTargetRanged2>);
}
