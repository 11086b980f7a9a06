#pragma once
// Area spells that find a group around a point once and put a lasting
// effect spell on each of its members instead of acting themselves: area
// hypnosis, area decay and area shield (armour), the war cry, ravage and
// silence. They end at once and are never saved.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdSpellAreaEffect : public CGdSpellBase {
 public:
  CGdSpellAreaEffect(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                     uint32_t spellId);
  int Trigger(uint32_t /*reason*/) override { return 1; }

  // A silence's length in steps: base / level x 0.01, at most 300 (also
  // for level 0).
  static uint32_t SilenceSteps(float base, uint32_t level);

 private:
  void AreaHypnotize();
  void AreaArmour(bool decay);
  void WarCry();
  void Ravage();
  void Silence();
};

// The resistance test of the area spells against a list of one entry of
// the type and 0: immune gives hate +10, resisted +20, and either shows the
// resist effect. True when the entity is hit.
bool GdSpellPassesResistance(CGdSpellBase& spell, CGdEntityPositioned& entity, uint32_t damageType,
                             CGdEntity* caster);

// Whether the stacking rule lets the spell onto the target (answers 0, 2
// and 3).
bool GdCanApplySpell(uint32_t spellId, float power, const CGdTarget& target);

void GdRegisterAreaEffectSpells(CGdSpellFactory::Table& table);
