#pragma once
// What must exist before something can be built, produced or researched.

#include <cstdint>
#include <vector>

class CBaseStreamInput;

struct SResRequirements {
  SResRequirements() = default;
  // Stored form: u16 count and u16 unit types, u16 count and u16 building
  // types; an id the list already holds is skipped.
  explicit SResRequirements(CBaseStreamInput& in);

  const std::vector<uint16_t>& GetUnitTypes() const { return UnitTypes; }
  const std::vector<uint16_t>& GetBuildingTypes() const { return BuildingTypes; }
  bool HasUnitTypes() const { return !UnitTypes.empty(); }
  bool HasBuildingTypes() const { return !BuildingTypes.empty(); }
  bool RequiresUnitType(uint16_t type) const;
  bool RequiresBuildingType(uint16_t type) const;

  std::vector<uint16_t> UnitTypes;
  std::vector<uint16_t> BuildingTypes;
};
