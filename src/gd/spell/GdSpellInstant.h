#pragma once
// Spells that act once, inside their constructor, on their target or their
// caster, and end there: heals, direct damage, drains, a mana restore and a
// purely visual one. They schedule nothing and never reach a savegame, so
// one class serves them all, told apart by their spell class.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdAspectAttributesBase;

class CGdSpellInstant : public CGdSpellBase {
 public:
  // `attackKind` is the simple damage's resistance-test kind (1 for spell
  // 234: never resisted by level, 3 otherwise).
  CGdSpellInstant(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                  uint32_t spellId, uint32_t attackKind = kGdAttackKindSpellTest);
  int Trigger(uint32_t /*reason*/) override { return 1; }

  static constexpr uint32_t kGdAttackKindSpellTest = 3;

 private:
  void Heal();
  void SelfHeal();
  void Death();
  void SimpleDamage(uint32_t attackKind);
  void Shock();
  void LifeTap();
  // Drains the target's health into the pet whose pet aspect the caster has.
  void PetLeech();
  void ManaTap();
  void Meditate();
  // The live target, positioned, alive and attackable; null otherwise.
  CGdEntityPositioned* AttackableTarget() const;
  // Immunity to the type, then the level roll: hate and the resist effect
  // for either; true when the drain goes ahead.
  bool PassesDrainTests(CGdEntityPositioned& target, uint32_t damageType, bool immune442);
};

void GdRegisterInstantSpells(CGdSpellFactory::Table& table);
