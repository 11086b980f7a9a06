#pragma once
// The attack-this effect (spell 95): a marker that makes its bearer's combat
// aspect turn on one given target. The taunt, the charms and the demonic
// assistance hand it out; it does nothing itself after its start, the
// bearer's combat aspect reads it from the bearer's spell list before each
// scan (types 0 and 1: hate 3000 and the target becomes the best one; 2:
// hate 300 and the same; others: a forced attack at once). While it lives,
// orders to the bearer are refused.

#include <cstdint>

#include "gd/aspect/GdAspectCombat.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdSpellAttackThisEffect : public CGdSpellBase, public IGdCombatForceSpell {
 public:
  static constexpr uint32_t kSpellId = 95;
  static constexpr uint8_t kVersion = 3;
  static constexpr uint32_t kTriggerEnd = 50;
  // Steps a one-shot effect (made without an end step) lasts.
  static constexpr uint32_t kOneShotSteps = 20;

  // A new effect on the bearer until the absolute end step; end step 0 makes
  // a one-shot effect that ends 20 steps from now. An end step that is not
  // ahead ends it at the next step.
  CGdSpellAttackThisEffect(uint32_t source, uint8_t team, float power, const CGdTarget& bearer, uint32_t endStep,
                           uint32_t type, const CGdTarget& attackTarget);
  // After the spell record, in savegames: u8 version 3 (u32 OneShot, u16
  // Type, the target: 3 x u32 reference, 2 x f32 point) or 2 (without the
  // target); another version throws std::runtime_error.
  CGdSpellAttackThisEffect(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                           uint32_t spellId);

  // Any trigger ends the effect.
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  bool IsForcedBehaviour() const override { return true; }

  uint32_t GetForceFlag() const override { return m_oneShot; }
  int32_t GetForceMode() const override { return static_cast<int32_t>(m_type); }
  CGdTarget GetForceTarget() const override { return m_attackTarget; }

  uint32_t GetOneShot() const { return m_oneShot; }
  uint32_t GetType() const { return m_type; }
  const CGdTarget& GetAttackTarget() const { return m_attackTarget; }

 private:
  uint32_t m_oneShot = 0;
  uint32_t m_type = 0;
  CGdTarget m_attackTarget;
};

// Makes and registers the effect (null without a running registry).
CGdSpellAttackThisEffect* GdCreateSpellAttackThisEffect(uint32_t source, uint8_t team, float power,
                                                        const CGdTarget& bearer, uint32_t endStep, uint32_t type,
                                                        const CGdTarget& attackTarget);

// Enters the effect's loader into the spell classes (other spells make it
// directly, never through an id).
void GdRegisterAttackThisSpell(CGdSpellFactory::Table& table);
