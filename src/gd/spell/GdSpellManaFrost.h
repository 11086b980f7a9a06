#pragma once
// Spells that change a figure's resources for a while instead of dealing
// damage: the mana frost scales a hostile figure's mana regeneration while
// it lasts (the Mana aspect asks the newest one for its factor); the reserve
// heals its bearer by a share of its maximum health at intervals.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdSpellManaFrost : public CGdSpellBase {
 public:
  static constexpr uint8_t kManaFrostVersion = 1;
  static constexpr uint32_t kTriggerEnd = 93;

  CGdSpellManaFrost(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellManaFrost(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  ~CGdSpellManaFrost() override;

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  float GetManaRegenFactor() const override { return m_factor; }

 private:
  float m_factor = 1.0f;
};

class CGdSpellReserve : public CGdSpellBase {
 public:
  static constexpr uint8_t kReserveVersion = 1;
  static constexpr uint32_t kTriggerHeal = 55;

  CGdSpellReserve(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  // The share per heal is not stored: it comes from the parameters at the
  // loaded power.
  CGdSpellReserve(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;

  uint32_t GetTriggerCount() const { return m_count; }
  float GetHealPercent() const { return m_percent; }

 private:
  void Heal();

  uint32_t m_count = 0;
  float m_percent = 0.0f;
};

void GdRegisterManaFrostSpells(CGdSpellFactory::Table& table);
