#pragma once
// Special attacks: spells a figure casts on itself to empower its next
// melee blow (stun, blood freeze, scythe, bleed, poison sting,
// thunderstrike, shadow attack), acting on each victim of the blow; the
// stun cast directly on a target; and the timed marker a stun leaves on
// its victim. One class does the work, told apart by its spell class.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdSpellSpecialAttack : public CGdSpellBase {
 public:
  CGdSpellSpecialAttack(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                        uint32_t spellId, uint32_t stunSteps = 0);
  CGdSpellSpecialAttack(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                        CGdListenerLoadSaveLoad* load, uint32_t spellId);

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void OnTargetHits(CGdEntityPositioned* victim, uint32_t attackKind) override;
  void OnTargetKills(CGdEntityPositioned* victim) override;

  const char* GetClassName() const { return GdSpellClassName(m_cls); }
  uint32_t GetUnitCount() const { return m_unitCount; }

  // The freeze of the blood freeze and the scythe: trunc((ms x 0.001 +
  // power / level) x 10), 150 at most (also for level 0).
  static uint32_t FreezeSteps(float ms, float power, uint32_t level);

 private:
  void Start(uint32_t stunSteps);
  // Hit effect, the stun marker `markerId` for `steps` and the freeze.
  void FreezeAndMark(CGdEntityPositioned& victim, uint32_t casterId, uint8_t casterTeam, uint32_t steps,
                     uint32_t markerId);
  void LeaveShadow();

  EGdSpellClass m_cls;
  uint32_t m_unitCount = 0;  // poison sting
};

// The stun marker on a victim for `steps` steps, registered; null without
// a registry.
CGdEntity* GdCreateSpellStunEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                   uint32_t spellId, uint32_t steps);
// The bleeding a bleed blow leaves on its victim, registered.
CGdEntity* GdCreateSpellBleedEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                    uint32_t spellId);

void GdRegisterSpecialAttackSpells(CGdSpellFactory::Table& table);
