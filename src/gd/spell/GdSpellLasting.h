#pragma once
// Spells that change one value of their bearer for a while and change it
// back when they end, whoever ends them (their time, the stacking rule, the
// bearer's death): armour, walking speed, mana regeneration, maximum
// health, the steadfast stance, the rapid fire's attack rate and the life
// bond of the die-too effect; and the two area spells that hand the mana
// freeze and the will power to several figures at once.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdSpellLasting : public CGdSpellBase {
 public:
  CGdSpellLasting(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                  uint32_t spellId, uint32_t steps = 0, float armourDelta = 0.0f);
  CGdSpellLasting(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                  uint32_t spellId);
  ~CGdSpellLasting() override;

  int Trigger(uint32_t reason) override;
  void End() override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  bool IsForcedBehaviour() const override { return m_cls == EGdSpellClass::Steadfast && !IsEnded(); }

  const char* GetClassName() const { return GdSpellClassName(m_cls); }
  uint32_t GetTriggerCount() const { return m_count; }
  float GetPercent() const { return m_percent; }
  float GetWalkSpeedModifier() const { return m_walk; }

 private:
  void Start(uint32_t steps, float armourDelta);
  void StartSlowWalk();
  void StartSteadfast();
  void SteadfastTick();
  void Area(bool friends);
  bool HasBlock() const;

  EGdSpellClass m_cls;
  float m_armour = 0.0f;   // the armour effect's ACModifier
  float m_walk = 0.0f;     // the walk spells' WalkSpeedModifier
  uint32_t m_count = 0;    // the steadfast's TriggerCount
  float m_acBonus = 0.0f;  // the steadfast's ACBonus
  float m_percent = 0.0f;  // the steadfast's Percent
  // The steadfast's start changed armour and combat (every loaded one did).
  bool m_applied = false;
};

// The armour effect on a target for `steps` steps, registered.
CGdEntity* GdCreateSpellACEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId,
                                 uint32_t steps, float armourDelta);

void GdRegisterLastingSpells(CGdSpellFactory::Table& table);
