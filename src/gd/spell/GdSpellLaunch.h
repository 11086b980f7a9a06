#pragma once
// Spells that launch a projectile carrying them (fire ball, ice comet, the
// projectile spells, uncover shadow), the teleport, and the timed markers
// other code asks about (silence, penetration, dodging).

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

// Launchers act in their constructor and end there.
class CGdSpellLauncher : public CGdSpellBase {
 public:
  CGdSpellLauncher(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                   uint32_t spellId, uint32_t kind);
  int Trigger(uint32_t /*reason*/) override { return 1; }
};

// Moves its caster to the point and brings the friends around it along.
class CGdSpellTeleport : public CGdSpellBase {
 public:
  CGdSpellTeleport(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  int Trigger(uint32_t /*reason*/) override { return 1; }
};

// A marker that sits on its bearer until its one trigger; its record is the
// base's alone.
class CGdSpellMarker : public CGdSpellBase {
 public:
  static constexpr uint32_t kSpellSilenceEffect = 94;
  // Penetration and dodging: p21 / 100 steps; ends at once without a target
  // entity.
  CGdSpellMarker(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                 uint32_t spellId);
  // The silence effect for `steps`.
  CGdSpellMarker(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t steps);
  CGdSpellMarker(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
      : CGdSpellBase(in, mode, load, spellId) {}
  int Trigger(uint32_t reason) override;
};

// Creates and registers the silence effect on the target.
CGdEntity* GdCreateSpellSilenceEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                      uint32_t steps);

void GdRegisterLaunchSpells(CGdSpellFactory::Table& table);

// The salvo cast's effect on its caster for one shot: ranged attacks (weapon
// types 3, 4 and 10) deal parameter 9 more at both ends, and the next shot
// also hits enemies near its target (which ends the effect).
class CGdSpellSalvoEffect : public CGdSpellBase {
 public:
  CGdSpellSalvoEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellSalvoEffect(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
      : CGdSpellBase(in, mode, load, spellId) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  bool IsAttackModifier() const override { return true; }
  void ModifyAttacks(std::vector<CGtAttack>& attacks) override;
};

// Creates and registers the salvo effect (spell 299 or 139) on the target.
CGdEntity* GdCreateSpellSalvoEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                    uint32_t spellId);
