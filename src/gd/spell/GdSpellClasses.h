#pragma once
// Enters the spell subsystem's classes into the plug-in record: spell
// classes, projectile kinds, and the chains and jobs of freezing, shooting
// and casting.

struct SGdPlugins;

void GdRegisterSpellClasses(SGdPlugins& plugins);
// The loaders of the chains and jobs of freezing, shooting and casting
// alone, for plug-in sets that keep their own combat.
void GdRegisterSpellJobs(SGdPlugins& plugins);
