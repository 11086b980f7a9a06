#pragma once
// A unit that no player produces: monsters, animals, townsfolk.

#include <array>

#include "res/ResAttackManager.h"
#include "res/ResUnitBase.h"

class CResUnitNPC : public CResUnitBase {
 public:
  CResUnitNPC() = default;
  CResUnitNPC(uint32_t id, uint32_t kind) : CResUnitBase(id, kind) {}
  // Throws std::runtime_error on a wrong version of either part.
  explicit CResUnitNPC(CBaseStreamInput& in);

  // Where its projectiles leave the figure, in the figure's own axes before
  // its scaling.
  const std::array<float, 3>& GetVector() const { return m_vector; }
  const CResAttackManager& GetAttackManager() const { return m_attacks; }

 private:
  std::array<float, 3> m_vector{};
  CResAttackManager m_attacks;
};
