#pragma once
// Breath attacks: a cone of acid, fire or frost whose reach grows from where
// the caster stood, one step at a time, striking each entity once as the
// front passes it and leaving a burn on it. The three classes differ in
// damage type, trigger id and whether the fire needs its caster alive.

#include <cstdint>
#include <set>

#include "gd/core/GdPoint2.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"

struct SGdBreathKind;

class CGdSpellBreath : public CGdSpellBase {
 public:
  CGdSpellBreath(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                 uint32_t spellId);
  CGdSpellBreath(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                 uint32_t spellId);
  ~CGdSpellBreath() override;

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;

  float GetCurrentRange() const { return m_currentRange; }
  uint32_t GetTriggerCount() const { return m_triggerCount; }
  const std::set<uint32_t>& GetHit() const { return m_hit; }

 private:
  void Step();
  void WriteFields(CBaseStreamOutput& out) const;

  const SGdBreathKind* m_kind;
  uint32_t m_targetFlying = 0;
  uint16_t m_targetsDone = 0;
  float m_duration = 0.0f;
  float m_range = 0.0f;
  float m_lifeDelta = 0.0f;
  uint32_t m_burnSpell = 0;
  uint32_t m_targetsMax = 0;
  float m_currentRange = 0.0f;
  uint32_t m_triggerCount = 0;
  SGdPoint2 m_source;
  SGdPoint2 m_aim;
  std::set<uint32_t> m_hit;
};

// The stored form of a set of entity ids: u16 count, then the ids in
// ascending order. A count the remaining bytes cannot hold ends the load.
void GdWriteIdSet(CBaseStreamOutput& out, const std::set<uint32_t>& ids);
std::set<uint32_t> GdReadIdSet(CBaseStreamInput& in);

void GdRegisterBreathSpells(CGdSpellFactory::Table& table);
