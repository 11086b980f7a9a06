#pragma once
// The classes of buildings and the economy in the factories: buildings,
// map objects, deposits, script groups, impostors and areas; the dialog,
// lever, production, rally point, construction, upgrade and worker-spawn
// aspects; the gathering and building chains with their jobs.

struct SGdPlugins;

void GdRegisterEconomyClasses(SGdPlugins& plugins);
