#include "gd/GdPlugins.h"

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
  return plugins;
}

const SGdPlugins& GdGetPlugins() { return Installed(); }

void GdInstallPlugins(const SGdPlugins& plugins) { Installed() = plugins; }
