#pragma once
// Spells that change the attack definitions of the figure carrying them:
// combat shooting and trueshot improve its ranged attacks, the ravage
// effect raises every attack while it eats the bearer's health. The
// figure's attack manager rebuilds its list from the base attacks through
// every such spell when one comes or goes.

#include <cstdint>
#include <vector>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdSpellAttackModifier : public CGdSpellBase {
 public:
  CGdSpellAttackModifier(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                         uint32_t spellId);
  CGdSpellAttackModifier(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load, uint32_t spellId);

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  bool IsAttackModifier() const override { return true; }
  void ModifyAttacks(std::vector<CGtAttack>& attacks) override;
  void OnTargetDealsDamage(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage) override;

  float GetDamagePercent() const { return m_damagePercent; }

 private:
  void Start();
  void RavageTick();
  // trunc(ms x 0.001 x 10) of a parameter, in this order.
  uint32_t RavageSteps(uint32_t key) const;

  EGdSpellClass m_cls;
  float m_damageBonus = 0.0f;    // combat shooting, read again when loaded
  float m_damagePercent = 1.0f;  // ravage effect
};

void GdRegisterAttackModifierSpells(CGdSpellFactory::Table& table);
