#pragma once
// The building contractors with a flat tech tree: resource buildings (the
// faction's buildings of roles 1, 7, 11 and 12) and defence buildings.

#include "ai/AiBuildingContractor.h"

// What both kinds share: the flat tree and its stored block.
class CAiFlatContractor : public CAiBuildingContractor {
 public:
  static constexpr uint8_t kKindVersion = 2;

  CAiFlatContractor(const SGdEntityRef& clan, const char* name);
  // The base block, then the kind's: version 2 holds the tree unless the
  // base block brought one. Another version throws std::runtime_error. The
  // name is the kind's, not stored: a loaded contractor keeps it, so that its
  // checksum equals the saved one's.
  CAiFlatContractor(const SGdEntityRef& clan, const char* name, CBaseStreamInput& in, uint32_t mode,
                    CGdListenerLoadSaveLoad* load);
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;
  // The tree's entries, highest rank first, stable.
  std::vector<CAiTechTreeData>& SortedEntries();
};

class CAiResourceBuilding : public CAiFlatContractor {
 public:
  static constexpr float kArmyRatio = 0.6f;
  static constexpr uint32_t kUnitLimit = 100;

  explicit CAiResourceBuilding(const SGdEntityRef& clan) : CAiFlatContractor(clan, "Resource") {}
  CAiResourceBuilding(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CAiFlatContractor(clan, "Resource", in, mode, load) {}
  // Housing first when the army nears the limit, then the gathering
  // building of the good most needed and least found near the base.
  SAiProductionRequest Decide() override;

 private:
  // The unit-limit step; `goOn` tells whether the weighted step follows.
  SAiProductionRequest DecideHousing(bool& goOn);
  SAiProductionRequest DecideWeighted();
};

class CAiDefenseBuilding : public CAiFlatContractor {
 public:
  static constexpr uint32_t kBuildingsBeforeUpgrades = 3;
  static constexpr uint32_t kMaxOfOneType = 20;

  explicit CAiDefenseBuilding(const SGdEntityRef& clan) : CAiFlatContractor(clan, "Defense") {}
  CAiDefenseBuilding(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CAiFlatContractor(clan, "Defense", in, mode, load) {}
  // Upgrades of standing defence buildings first, else the request of the
  // last qualifying building entry by rank.
  SAiProductionRequest Decide() override;
};
