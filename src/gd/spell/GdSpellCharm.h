#pragma once
// The charm spells (168, 319) as the simulation core sees them: a charmed
// figure stays counted for the player it was charmed away from.

#include <cstdint>

#include "gd/spell/GdSpellBase.h"

class CGdSpellCharm : public CGdSpellBase {
 public:
  static constexpr uint32_t kSpellCharm = 168;
  static constexpr uint32_t kSpellCharmLater = 319;

  CGdSpellCharm(uint32_t spellId, uint32_t prevOwner) : CGdSpellBase(spellId), m_prevOwner(prevOwner) {}

  // The player that owned the figure before the charm.
  uint32_t GetPrevOwner() const { return m_prevOwner; }

 private:
  uint32_t m_prevOwner;
};
