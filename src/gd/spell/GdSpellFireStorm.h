#pragma once
// The fire storm: a ring of fire growing from the target point to its full
// radius over its duration, hitting every hostile figure or building it
// reaches once with fire and a lasting burn.

#include <cstdint>
#include <set>

#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

class CGdSpellFireStorm : public CGdSpellBase {
 public:
  static constexpr uint32_t kTrigger = 27;

  CGdSpellFireStorm(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellFireStorm(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);
  ~CGdSpellFireStorm() override;

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;

  float GetCurrentRadius() const { return m_radius; }
  uint32_t GetTargetMarked() const { return m_targetMarked; }
  const std::set<uint32_t>& GetHitEntities() const { return m_hit; }

 private:
  void Step();

  float m_radius = 0.0f;
  uint32_t m_triggerCount = 0;
  uint32_t m_targetMarked = 0;
  std::set<uint32_t> m_hit;
};

void GdRegisterFireStormSpell(CGdSpellFactory::Table& table);
