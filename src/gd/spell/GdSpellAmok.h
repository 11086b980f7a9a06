#pragma once
// Spells that change whom a figure fights without changing its side: the
// amok makes a figure attack anybody for a while, the taunt turns the enemies
// in front of the caster on it, and the evasion takes the caster out of its
// enemies' minds, leaving a short evasion effect on each that the combat
// aspect reads.

#include <cstdint>

#include "gd/aspect/GdAspectCombat.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdFigure;

// Puts the figure back to a neutral state and gives it a new idle chain (not
// forced): what a figure does when a spell changes its side or its fight.
void GdSpellIdleFigure(CGdFigure& figure);

class CGdSpellAmok : public CGdSpellBase {
 public:
  static constexpr uint32_t kTrigger = 32;
  static constexpr uint8_t kVersion = 1;
  CGdSpellAmok(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  // After the spell record, in savegames: u8 version 1.
  CGdSpellAmok(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  // Hands the figure back: the caster forgets its hate, the figure's allies
  // forget the figure, it hates the caster and stands idle.
  void End() override;
  bool IsForcedBehaviour() const override { return true; }

 private:
  // Whether it took the figure (a loaded amok did).
  bool m_applied = false;
};

// Acts in its constructor and ends there.
class CGdSpellTaunt : public CGdSpellBase {
 public:
  static constexpr uint32_t kSpellAnnounced = 164;
  static constexpr float kHalfAngle = 12.5f;
  static constexpr float kRadius = 5.0f;
  CGdSpellTaunt(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  int Trigger(uint32_t /*reason*/) override { return 1; }
};

// Acts in its constructor and ends there.
class CGdSpellEvade : public CGdSpellBase {
 public:
  static constexpr uint32_t kEffectSteps = 20;
  CGdSpellEvade(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  int Trigger(uint32_t /*reason*/) override { return 1; }

 private:
  // Stops an attack (and with `includeCasting` a cast) and marks the figure
  // with an evasion effect.
  void DropOutOfCombat(CGdFigure& figure, bool includeCasting);
};

// The marker of an evasion on one figure (spell 161); no class block.
// The combat aspects read whom it records: its source, the evader.
class CGdSpellEvadeEffect : public CGdSpellBase, public IGdCombatMarkSpell {
 public:
  static constexpr uint32_t kSpellId = 161;
  static constexpr uint32_t kTrigger = 42;
  CGdSpellEvadeEffect(uint32_t source, uint8_t team, float power, const CGdTarget& bearer, uint32_t steps);
  CGdSpellEvadeEffect(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
      : CGdSpellBase(in, mode, load, spellId) {}
  int Trigger(uint32_t reason) override;
  uint32_t GetMarkedEntityId() const override { return GetSource(); }
};

void GdRegisterForcedAttackSpells(CGdSpellFactory::Table& table);
