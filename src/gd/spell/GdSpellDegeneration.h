#pragma once
// Degeneration: an area curse that shares one damage budget among the
// enemy figures around a point; each victim carries an effect that stops
// its health regeneration and drains at most twice its level a tick until
// its share or its ticks are spent.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

// Acts in its constructor and ends there: never saved (ended spells are
// left out of savegames).
class CGdSpellDegenerationArea : public CGdSpellBase {
 public:
  CGdSpellDegenerationArea(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  int Trigger(uint32_t /*reason*/) override { return 1; }
};

class CGdSpellDegenerationEffect : public CGdSpellBase {
 public:
  static constexpr uint8_t kDegenerationVersion = 1;
  static constexpr uint32_t kTriggerTick = 89;

  CGdSpellDegenerationEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellDegenerationEffect(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                             uint32_t spellId);
  ~CGdSpellDegenerationEffect() override;

  int Trigger(uint32_t reason) override;
  void End() override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;

  // The bearer's share of the area's budget; 0 drains nothing.
  void SetMaxDamage(float damage) { m_maxDamage = damage; }
  float GetMaxDamage() const { return m_maxDamage; }

 private:
  // Switches the bearer's health regeneration back on (once).
  void GiveRegenerationBack();

  uint32_t m_count = 0;
  uint32_t m_steps = 1;
  float m_maxDamage = 0.0f;
};

void GdRegisterDegenerationSpells(CGdSpellFactory::Table& table);
