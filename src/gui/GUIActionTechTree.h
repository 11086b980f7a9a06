#pragma once
// Actions whose availability follows the game data's tech tree: costs,
// required buildings and building upgrades, and unit slots, checked against
// the local player and listed in the tooltip green when met, red when not.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUIAction.h"

class CGdPlayerBase;
class CResUnitRTS;
struct SResCost;
struct SResRequirements;

struct SGUIRequirementCost {
  uint32_t good = 0;
  uint16_t amount = 0;
  bool operator==(const SGUIRequirementCost&) const = default;
};

struct SGUIRequirementList {
  std::vector<SGUIRequirementCost> costs;
  std::vector<uint16_t> buildings;
  std::vector<uint16_t> upgrades;
  uint32_t slots = 0;
  void Clear() {
    costs.clear();
    buildings.clear();
    upgrades.clear();
    slots = 0;
  }
};

// The localized name of a good (stone 1, silver 4, Verdin 5); empty otherwise.
std::u16string GetGoodName(uint32_t good);

class CGUIActionTechTree : public CGUIAction {
 public:
  using CGUIAction::CGUIAction;

  virtual uint32_t GetBuildTime() const { return 0; }
  virtual std::u16string GetTooltipHeader() const { return {}; }
  virtual std::u16string GetTooltipBody() const { return {}; }
  virtual std::u16string GetDescription() const { return {}; }

  bool CheckCosts(const CGdPlayerBase& player, const std::vector<SResCost>& costs, float factor);
  bool CheckRequiredBuildings(const CGdPlayerBase& player, const SResRequirements& requirements);
  bool CheckRequiredUpgrades(const CGdPlayerBase& player, const SResRequirements& requirements);
  bool CheckUnitSlots(const CGdPlayerBase& player, const CResUnitRTS& unit);
  void BuildTooltipText();

  const SGUIRequirementList& GetMissing() const { return m_missing; }
  const SGUIRequirementList& GetAll() const { return m_all; }

 protected:
  SGUIRequirementList m_missing;
  SGUIRequirementList m_all;
};
