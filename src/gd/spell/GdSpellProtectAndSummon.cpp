/*
 * Fans one registration call out to the spell families. Families that need only factory entries
 * receive the spell table, while retaliation, the pet aspect and the casting slots receive the
 * whole record; retaliation also sets a slot outside the table.
 */
#include "gd/spell/GdSpellProtectAndSummon.h"

#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilitySpellCasting.h"
#include "gd/aspect/GdAspectPet.h"
#include "gd/spell/GdSpellAmok.h"
#include "gd/spell/GdSpellCharm.h"
#include "gd/spell/GdSpellCreatePet.h"
#include "gd/spell/GdSpellRetaliation.h"
#include "gd/spell/GdSpellShield.h"
#include "gd/spell/GdSpellSummon.h"

void GdRegisterProtectAndSummonSpells(SGdPlugins& plugins) {
  GdRegisterShieldSpells(plugins.spells);
  GdRegisterRetaliationSpells(plugins);
  GdRegisterCharmSpells(plugins.spells);
  GdRegisterForcedAttackSpells(plugins.spells);
  GdRegisterPetSpells(plugins.spells);
  GdRegisterPetAspect(plugins);
  GdRegisterSummonSpells(plugins.spells);
  GdRegisterSpellCastingSlots(plugins);
}
