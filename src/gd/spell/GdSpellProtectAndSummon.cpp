#include "gd/spell/GdSpellProtectAndSummon.h"

#include "gd/GdPlugins.h"
#include "gd/spell/GdSpellAmok.h"
#include "gd/spell/GdSpellCharm.h"
#include "gd/spell/GdSpellRetaliation.h"
#include "gd/spell/GdSpellShield.h"

void GdRegisterProtectAndSummonSpells(SGdPlugins& plugins) {
  GdRegisterShieldSpells(plugins.spells);
  GdRegisterRetaliationSpells(plugins);
  GdRegisterCharmSpells(plugins.spells);
  GdRegisterForcedAttackSpells(plugins.spells);
}
