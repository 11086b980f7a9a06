#pragma once
// A unit that players produce in their buildings.

#include <array>
#include <utility>
#include <vector>

#include "res/ResAttackManager.h"
#include "res/ResCost.h"
#include "res/ResRequirements.h"
#include "res/ResUnitBase.h"

class CResUnitRTS : public CResUnitBase {
 public:
  CResUnitRTS() = default;
  CResUnitRTS(uint32_t id, uint32_t kind) : CResUnitBase(id, kind) {}
  // Throws std::runtime_error on a wrong version of either part. The kind is
  // always 2, whatever the stream held.
  explicit CResUnitRTS(CBaseStreamInput& in);

  uint8_t GetUnitSlots() const { return m_unitSlots; }
  uint32_t GetProductionTime() const { return m_productionTime; }  // milliseconds
  uint32_t GetFraction() const { return m_fraction; }
  // Where its projectiles leave the figure, in the figure's own axes before
  // its scaling.
  const std::array<float, 3>& GetVector() const { return m_vector; }
  // Row, then column.
  std::pair<uint8_t, uint8_t> GetButtonPlace() const { return {m_buttonRow, m_buttonColumn}; }
  const CResAttackManager& GetAttackManager() const { return m_attacks; }
  const std::vector<SResCost>& GetCosts() const { return m_costs; }
  const SResRequirements& GetRequirements() const { return m_requirements; }

 private:
  uint8_t m_unitSlots = 0;
  uint32_t m_productionTime = 0;
  uint32_t m_fraction = 0;
  std::array<float, 3> m_vector{};
  uint8_t m_buttonRow = 0;
  uint8_t m_buttonColumn = 0;
  CResAttackManager m_attacks;
  std::vector<SResCost> m_costs;
  SResRequirements m_requirements;
};
