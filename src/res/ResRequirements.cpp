#include "res/ResRequirements.h"

#include <algorithm>
#include <bitset>

#include "base/BaseStream.h"

namespace {

void ReadUniqueList(CBaseStreamInput& in, std::vector<uint16_t>& list) {
  const uint16_t count = StreamRead<uint16_t>(in);
  StreamCheckRemaining(in, uint64_t(count) * 2);
  // Ids seen so far, one bit per possible id: a stored list may hold 65,535
  // ids, and searching the list for each would cost their square.
  std::bitset<65536> seen;
  for (const uint16_t id : list) seen.set(id);
  list.reserve(list.size() + count);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t id = StreamRead<uint16_t>(in);
    if (seen.test(id)) continue;
    seen.set(id);
    list.push_back(id);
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
