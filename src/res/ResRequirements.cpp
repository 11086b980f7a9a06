#include "res/ResRequirements.h"

#include <algorithm>

#include "base/BaseStream.h"

namespace {

void ReadUniqueList(CBaseStreamInput& in, std::vector<uint16_t>& list) {
  const uint16_t count = StreamRead<uint16_t>(in);
  StreamCheckRemaining(in, uint64_t(count) * 2);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t id = StreamRead<uint16_t>(in);
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  }
}

}  // namespace

SResRequirements::SResRequirements(CBaseStreamInput& in) {
  ReadUniqueList(in, UnitTypes);
  ReadUniqueList(in, BuildingTypes);
}

bool SResRequirements::RequiresUnitType(uint16_t type) const {
  return std::find(UnitTypes.begin(), UnitTypes.end(), type) != UnitTypes.end();
}

bool SResRequirements::RequiresBuildingType(uint16_t type) const {
  return std::find(BuildingTypes.begin(), BuildingTypes.end(), type) != BuildingTypes.end();
}
