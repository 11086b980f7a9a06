#pragma once
// The one way combat, the cast chains, commands and scripts cast a game-data
// spell for an entity: cooldown and mana (when the caller asks for them), the
// spell's stacking rule on the target, a salvo ability widening the target
// set, and the spell objects through the spell factory.

#include <cstdint>

class CGdTarget;

// Results of the stacking rule: 0 and 2 cast, 3 cast stacking, 1 refused by
// a stronger spell already there, 4 refused.
enum EGdSpellStack : uint32_t {
  kGdSpellStackFree = 0,
  kGdSpellStackRefusedStronger = 1,
  kGdSpellStackNotThere = 2,
  kGdSpellStackStacks = 3,
  kGdSpellStackRefused = 4,
};

// By the spell record's stacking rule: a world position is free; rules 1
// and 3 look at the target's live spells of the id (1: refused while one is
// stronger, 3: refused while one is there), rule 2 always stacks.
uint32_t GdSpellStackCheck(uint32_t spellId, float power, const CGdTarget& target);
// Results 0, 2 and 3.
bool GdIsCastAllowed(uint32_t spellId, float power, const CGdTarget& target);
// With `useMemory` the caster must hold the spell (38, 76 and 390 excepted)
// and pays its cooldown and mana. A spell refused by a stronger one makes
// the target hate the caster (20) and is told to the registry's listeners.
// Nothing for a caster or spell that does not exist.
void GdCastSpell(uint32_t casterId, uint32_t spellId, float power, const CGdTarget& target, uint32_t useMemory);
// What a cast that makes no spell object of its own costs (the special
// blow 68, the salvo, the evisceration): the cooldown in the caster's spell
// memory, the mana unless its player casts for free, and a human party's
// campaign cooldown. No mana or memorised-spell test; nothing for a caster
// without a spell memory.
void GdPaySpellCost(uint32_t casterId, uint32_t spellId, float power);
