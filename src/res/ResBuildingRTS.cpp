/*
 * Loads a player building from one forward pass over the stream and searches its embedded upgrades
 * by ID. The base part comes first, then this class's own version byte and fields. The list of
 * unit upgrades is not in this data; it starts empty and grows through AddUnitUpgrade.
 */
#include "res/ResBuildingRTS.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

namespace {
// The smallest stored upgrade: every string and list empty.
constexpr uint32_t kMinUpgradeBytes = 1 + 2 + 2 + 2 + 4 + 2 + 1 + 1 + 3 * 4 + 4 + 2 + 2 + 4 + 4 + 4 + 5;
}  // namespace

CResBuildingRTS::CResBuildingRTS(CBaseStreamInput& in) : CResBuildingBase(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) throw ResVersionError("CResBuildingRTS::CResBuildingRTS: unhandled version (Version: ", version);
  m_fraction = StreamRead<uint8_t>(in);
  m_parameter = StreamRead<uint32_t>(in);
  m_buttonRow = StreamRead<uint8_t>(in);
  m_buttonColumn = StreamRead<uint8_t>(in);
  m_unitSlots = StreamRead<uint16_t>(in);
  StreamReadString(in, m_icon);
  const uint32_t count = StreamReadCount(in, kMinUpgradeBytes);
  m_upgrades.reserve(count);
  // The stored upgrade does not name its building, so the type is passed in; the base constructor
  // has already read it.
  for (uint32_t i = 0; i < count; ++i) m_upgrades.emplace_back(GetBuildingType(), in);
  m_requirements = SResRequirements(in);
  m_costs = ResReadCostList(in);
  m_producibleUnits = ResReadU32List(in);
}

bool CResBuildingRTS::HasUpgrade(uint16_t upgradeId) const {
  for (const CResBuildingUpgrade& u : m_upgrades) {
    if (u.GetID() == upgradeId) return true;
  }
  return false;
}

// The first match wins. A miss returns a record with ID 0, so HasUpgrade is the clear test for
// presence.
CResBuildingUpgrade CResBuildingRTS::FindBuildingUpgrade(uint16_t upgradeId) const {
  for (const CResBuildingUpgrade& u : m_upgrades) {
    if (u.GetID() == upgradeId) return u;
  }
  return CResBuildingUpgrade();
}
