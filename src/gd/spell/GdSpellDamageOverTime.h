#pragma once
// The spells that sit on one target and hurt it at intervals: breath and
// fire-ball burns, frost, elemental fire, freeze, poison, bleeding, the decay
// of a soul-exchanged unit and the hallow. One class does the work; the
// classes of the game data differ only in their description (how they start
// and count, damage type, trigger id, stored fields and version).

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

struct SGdDOTKind;

class CGdSpellDamageOverTime : public CGdSpellBase {
 public:
  CGdSpellDamageOverTime(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                         uint32_t spellId);
  CGdSpellDamageOverTime(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load, uint32_t spellId);

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;

  uint32_t GetTriggerCount() const { return m_count; }
  uint32_t GetStepsField() const { return m_steps; }
  float GetAmountField() const { return m_amount; }

  // Whether the class is one of these, and its name.

 private:
  void Start();
  void TickUp();    // counts up, re-reads the amount
  // Counts down; with `reRead` the amount and period come from the data at
  // every tick, otherwise from the fields.
  void TickDown(bool reRead);
  void TickSoul();
  void TickHallow();
  CGdEntityPositioned* LiveTarget() const;
  uint32_t Period() const { return GetParamSteps(12); }
  void Hit(CGdEntityPositioned& target, uint32_t attacker, uint32_t type, float amount);
  void WriteFields(CBaseStreamOutput& out) const;

  const SGdDOTKind* m_kind;
  uint32_t m_count = 0;
  uint32_t m_steps = 0;
  float m_amount = 0.0f;
};

// Enters the classes into the spell factory's table.
void GdRegisterDOTSpells(CGdSpellFactory::Table& table);
