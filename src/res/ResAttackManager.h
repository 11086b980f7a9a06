#pragma once
// The ordered attacks of a unit or weapon record.

#include <cstdint>
#include <vector>

#include "res/GtAttack.h"

class CBaseStreamInput;

class CResAttackManager {
 public:
  // Appends the stored attacks; throws std::runtime_error on a version other than 1.
  void Load(CBaseStreamInput& in);

  const std::vector<CGtAttack>& GetAttacks() const { return m_attacks; }

 private:
  uint8_t m_version = 0;
  std::vector<CGtAttack> m_attacks;
};
