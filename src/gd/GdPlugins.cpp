/*
 * Assembles the core's record of class tables and function hooks and keeps the process's installed
 * copy. That copy starts as the core set on first access. Installing overwrites it in place, so a
 * reference handed out earlier shows the new set from then on.
 */
#include "gd/GdPlugins.h"

#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdEconomyClasses.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/spell/GdSpellClasses.h"
#include "gd/world/GdPortalPoint.h"

namespace {
SGdPlugins& Installed() {
  // Built on the first call, so the record exists even when a read or an install comes during
  // static initialisation.
  static SGdPlugins plugins = GdCorePlugins();
  return plugins;
}
}  // namespace

SGdPlugins GdCorePlugins() {
  SGdPlugins plugins;
  plugins.entities = CGdEntityFactory::CoreClasses();
  plugins.aspects = CGdAspectFactory::CoreClasses();
  plugins.abilities = CGdAbilityFactory::CoreClasses();
  plugins.chains = CGdJobFactory::CoreChains();
  plugins.jobs = CGdJobFactory::CoreJobs();
  plugins.createFigure = &GdCreateFigure;
  plugins.createIdleChain = [](CGdFigure& figure) -> std::unique_ptr<CGdJobChain> {
    return std::make_unique<CGdJobChainIdle>(&figure);
  };
  plugins.killFigure = &GdKillFigureByDamage;
  // Runs after the table assignments above, which would overwrite any entries put into those
  // tables earlier.
  GdRegisterEconomyClasses(plugins);
  GdRegisterSpellClasses(plugins);
  plugins.createCombatAspect = [](CGdEntity* owner) -> CGdAspect* { return new CGdAspectCombat(owner); };
  plugins.startShadowing = &GdStartShadowing;
  plugins.findStartLocation = &GdFindStartLocation;
  return plugins;
}

const SGdPlugins& GdGetPlugins() { return Installed(); }

void GdInstallPlugins(const SGdPlugins& plugins) { Installed() = plugins; }
