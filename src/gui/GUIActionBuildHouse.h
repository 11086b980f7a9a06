#pragma once
// The worker's house buttons: one per building plan of the player's faction.
// Pressing one makes the build-house tool current for its building (or
// leaves the tool when it is already current with it); while the tool is
// current the action tells it every refresh whether the building may be
// placed now.

#include <cstdint>
#include <string>

#include "gui/GUIActionTechTree.h"

class CGUIActionBuildHouse : public CGUIActionTechTree {
 public:
  CGUIActionBuildHouse(CGUIActionMain* owner, uint16_t buildingType);

  int Execute() override;
  // 0 once the player holds no plan for the building.
  int Update() override;
  int IsEqual(const CGUIAction& other) const override;
  // The player's finished and unfinished buildings of the type.
  std::u16string GetInfoText() const override;
  std::string GetIconTexture() const override;
  int IsSelected() const override;
  // The building record's time to build, for the tooltip.
  uint32_t GetBuildTime() const override;
  std::u16string GetDescription() const override;

  uint16_t GetBuildingType() const { return m_buildingType; }
  // " f+u" with unfinished ones, " f" without; empty when there are none.
  static std::u16string FormatCounts(uint32_t finished, uint32_t unfinished);

 private:
  uint16_t m_buildingType;
};
