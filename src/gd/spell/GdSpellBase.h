#pragma once
// Base of the spell entities (category 16). An ended spell is deleted by the
// registry at the end of the step in which it ended. Saved spells carry their
// game-data spell id in front of the entity record, so that the spell
// factory can choose the class that reads the rest.

#include <cstdint>

#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"

class CGdSpellBase : public CGdEntity {
 public:
  static constexpr uint32_t kFlagEnded = 1;

  explicit CGdSpellBase(uint32_t spellId = 0, float spellPower = 1.0f)
      : CGdEntity(kGdCategorySpell, 0), m_spellId(spellId), m_spellPower(spellPower) {}
  // A saved spell, after the spell id, category and sub-category.
  CGdSpellBase(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
      : CGdEntity(kGdCategorySpell, 0, in, mode, load), m_spellId(spellId) {}

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    StreamWrite<uint32_t>(out, m_spellId);
    CGdEntity::Save(out, mode, save);
  }

  uint32_t GetSpellId() const { return m_spellId; }
  // The level at which the spell's parameters are read, set by the caster.
  float GetSpellPower() const { return m_spellPower; }
  void SetSpellPower(float power) { m_spellPower = power; }
  uint32_t GetFlags() const { return m_flags; }
  bool IsEnded() const { return (m_flags & kFlagEnded) != 0; }
  virtual void End() { m_flags |= kFlagEnded; }

 private:
  uint32_t m_spellId;
  float m_spellPower = 1.0f;
  uint32_t m_flags = 0;
};
