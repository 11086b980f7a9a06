#pragma once
// A selected building's upgrade buttons: its own building upgrades (command
// 4023) and the unit upgrades it researches for its owner (command 4066).
// Either needs the player's plan for it; while any upgrade of the building
// runs, no other starts there.

#include <cstdint>
#include <string>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUIActionTechTree.h"
#include "res/ResUnitUpgrade.h"

class CGdBuilding;

class CGUIActionUpgradeBuilding : public CGUIActionTechTree {
 public:
  CGUIActionUpgradeBuilding(CGUIActionMain* owner, uint16_t upgradeId, const SGdEntityRef& building);

  int Execute() override;
  // 0 once the player or the building is gone, or the building's record
  // does not list the upgrade.
  int Update() override;
  int IsEqual(const CGUIAction& other) const override;
  std::string GetIconTexture() const override { return m_iconTexture; }
  // The building has the upgrade done.
  int IsSelected() const override;
  std::u16string GetTooltipHeader() const override;
  std::u16string GetDescription() const override;

  // The building upgrades of the requirements' second list, in order, up to
  // the first one this building has done: those before it are missing (the
  // result is then false); the rest are not looked at.
  bool CheckUpgradesOnBuilding(const CGdBuilding& building, const SResRequirements& requirements);
  // The building types whose upgrades look for their required upgrades on
  // the building itself.
  static bool ChecksUpgradesOnBuilding(uint16_t buildingType);

  uint16_t GetUpgradeID() const { return m_upgradeId; }

 private:
  void InitIconTexture();

  uint16_t m_upgradeId;
  SGdEntityRef m_building;
  uint32_t m_hasPlan = 0;
  std::string m_iconTexture;
};

class CGUIActionUpgradeUnit : public CGUIActionTechTree {
 public:
  CGUIActionUpgradeUnit(CGUIActionMain* owner, uint32_t upgradeId, const SGdEntityRef& building);

  int Execute() override;
  // 0 once the player or the building is gone, or the game data lacks the upgrade.
  int Update() override;
  int IsEqual(const CGUIAction& other) const override;
  std::string GetIconTexture() const override;
  // The player's entry of the upgrade is done.
  int IsSelected() const override;
  std::u16string GetTooltipHeader() const override;
  std::u16string GetDescription() const override;

  uint32_t GetUpgradeID() const { return m_upgradeId; }
  uint32_t GetOwned() const { return m_owned; }
  uint32_t GetRunning() const { return m_running; }

 private:
  SGdEntityRef m_building;
  uint32_t m_hasPlan = 0;
  uint32_t m_owned = 0;
  uint32_t m_running = 0;
  uint32_t m_upgradeId;
  bool m_known = false;
  CResUnitUpgrade m_record;  // a copy; empty while m_known is false
};
