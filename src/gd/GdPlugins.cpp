#include "gd/GdPlugins.h"

#include "gd/entity/GdFigure.h"

namespace {
SGdPlugins& Installed() {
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
  return plugins;
}

const SGdPlugins& GdGetPlugins() { return Installed(); }

void GdInstallPlugins(const SGdPlugins& plugins) { Installed() = plugins; }
