#pragma once
// Soul exchange: the corpse of one of the caster's own units becomes a new
// unit of the type the spell names, standing where the corpse lay, with a
// decay spell that wears it down. Acts in its constructor and ends there.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdSpellSoulExchange : public CGdSpellBase {
 public:
  CGdSpellSoulExchange(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  int Trigger(uint32_t /*reason*/) override { return 1; }
};

void GdRegisterSoulExchangeSpell(CGdSpellFactory::Table& table);
