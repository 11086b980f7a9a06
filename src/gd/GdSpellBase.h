#pragma once
// Base of the spell entities (category 16). An ended spell is deleted by the
// registry at the end of the step in which it ended.

#include <cstdint>

#include "gd/GdEntity.h"

class CGdSpellBase : public CGdEntity {
 public:
  static constexpr uint32_t kFlagEnded = 1;

  CGdSpellBase() : CGdEntity(kGdCategorySpell, 0) {}

  uint32_t GetFlags() const { return m_flags; }
  bool IsEnded() const { return (m_flags & kFlagEnded) != 0; }
  virtual void End() { m_flags |= kFlagEnded; }

 private:
  uint32_t m_flags = 0;
};
