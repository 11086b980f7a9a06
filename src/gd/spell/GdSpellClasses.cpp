#include "gd/spell/GdSpellClasses.h"

#include "gd/GdPlugins.h"
#include "gd/job/GdJobChainFreeze.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobHitTargetRanged.h"
#include "gd/spell/GdSpellDamageOverTime.h"
#include "gd/spell/GdSpellInstant.h"
#include "gd/spell/GdSpellLaunch.h"
#include "gd/spell/GdProjectile.h"

void GdRegisterSpellClasses(SGdPlugins& plugins) {
  GdRegisterDOTSpells(plugins.spells);
  GdRegisterInstantSpells(plugins.spells);
  GdRegisterProjectiles(plugins);
  GdRegisterLaunchSpells(plugins.spells);
  CGdJobFactory::RegisterChain(plugins.chains, kGdJobChainFreeze, &CGdJobFactory::LoadChain<CGdJobChainFreeze>);
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobFreeze, &CGdJobFactory::LoadJob<CGdJobFreeze>);
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobHitTargetRanged1, &CGdJobFactory::LoadJob<CGdJobHitTargetRanged1>);
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobHitTargetRanged2, &CGdJobFactory::LoadJob<CGdJobHitTargetRanged2>);
}
