#pragma once
// Peace: a channelled calm around its caster. On casting it measures the
// enemies around to fix how long the calm lasts (shorter against strong
// enemies, at most 30 seconds) and freezes the caster for that time; during
// it, it regularly puts the peace effect on every living figure in range
// that does not carry one, whatever its side.

#include <cstdint>

#include "gd/entity/GdEntityRef.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/spell/GdSpellTargetCollector.h"

class CGdSpellPeace : public CGdSpellBase {
 public:
  static constexpr uint8_t kPeaceVersion = 1;
  static constexpr uint32_t kTriggerSearch = 43;
  static constexpr uint32_t kNoEnemySteps = 50;
  static constexpr uint32_t kMostSteps = 300;

  // Living figures without a live peace effect. The caster's reference is
  // kept but not tested: the caster calms itself too.
  class CCollectorPeace : public CGdSpellTargetCollector {
   public:
    explicit CCollectorPeace(const SGdEntityRef& caster) : m_caster(caster) {}
    bool Accept(CGdEntityPositioned& entity, SGdPoint2& offset) override;

   private:
    SGdEntityRef m_caster;
  };

  CGdSpellPeace(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId);
  CGdSpellPeace(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId);

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;

  uint32_t GetEndTime() const { return m_endTime; }

 private:
  void Search();

  uint32_t m_endTime = 0;
  uint32_t m_checkSteps = 0;
  float m_range = 0.0f;
};

void GdRegisterPeaceSpell(CGdSpellFactory::Table& table);
