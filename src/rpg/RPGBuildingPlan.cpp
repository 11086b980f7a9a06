/*
 * Keeps the collected building plans in five lists, one per faction, and stores, checksums and
 * prints them. AddPlan finds the list through the building's faction and filters duplicates, while
 * Load fills the lists straight from the stream. Saving, checksum and dump walk the lists in array
 * order, so that order is part of the stored format.
 */
#include "rpg/RPGBuildingPlan.h"

#include <algorithm>
#include <string>

#include "base/DbgAssert.h"
#include "rpg/RPGGameData.h"
#include "rpg/RPGStream.h"

namespace {

constexpr uint8_t kPlanVersion = 2;
// Dump indexes these with the list number, so they must stay in the order of m_lists.
constexpr const char* kListNames[5] = {"Realm", "Clan", "Pact", "Draveth", "Demon"};


}  // namespace

CRPGBuildingPlan::List& CRPGBuildingPlan::GetBuildingPlans(uint32_t faction) {
  // Casting const away is allowed here because this overload runs on a non-const object.
  return const_cast<List&>(static_cast<const CRPGBuildingPlan*>(this)->GetBuildingPlans(faction));
}

const CRPGBuildingPlan::List& CRPGBuildingPlan::GetBuildingPlans(uint32_t faction) const {
  const int index = RPGFactionListIndex(faction);
  if (index < 0) {
    BaseAssertMsg("RPGBuildingPlan", __LINE__, "", "CRPGBuildingPlan::GetBuildingPlans: unhandled fraction (Fraction: %u)",
                  faction);
    return m_lists[0];
  }
  return m_lists[index];
}

void CRPGBuildingPlan::AddPlan(const SRPGBuildingPlan& plan) {
  // The resolved building only selects the list; the plan itself keeps its 0.
  const uint32_t building = plan.BuildingID != 0 ? plan.BuildingID : RPGBuildingOfUpgrade(plan.UpgradeID);
  if (building == 0) return;
  const int index = RPGFactionListIndex(RPGBuildingFaction(building));
  if (index < 0) return;
  List& list = m_lists[index];
  // Both ids are compared as given. A plan naming a building and one naming only an upgrade of
  // that building are therefore two entries.
  if (std::find(list.begin(), list.end(), plan) == list.end()) list.push_back(plan);
}

void CRPGBuildingPlan::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) throw RPGVersionError("CRPGBuildingPlan::Load", version);
  // A version 1 stream ends after Realm, Clan and Pact, and the last two lists stay as they were.
  const size_t lists = version == 2 ? 5 : 3;
  for (size_t l = 0; l < lists; ++l) {
    const uint16_t count = RPGReadCount(in, 8);
    for (uint16_t i = 0; i < count; ++i) {
      SRPGBuildingPlan plan;
      plan.BuildingID = StreamRead<uint32_t>(in);
      plan.UpgradeID = StreamRead<uint32_t>(in);
      // The lists are not cleared first, so loading into a filled object adds to what it holds.
      m_lists[l].push_back(plan);
    }
  }
}

void CRPGBuildingPlan::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kPlanVersion);
  for (const List& list : m_lists) {
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(list.size()));
    for (const SRPGBuildingPlan& plan : list) {
      StreamWrite<uint32_t>(out, plan.BuildingID);
      StreamWrite<uint32_t>(out, plan.UpgradeID);
    }
  }
}

void CRPGBuildingPlan::WriteCrc(CBaseChecksum32& crc) const {
  for (const List& list : m_lists) {
    // Sizes enter as u32 here but are saved as u16, so the checksum is not that of the saved
    // bytes.
    StreamWrite<uint32_t>(crc, static_cast<uint32_t>(list.size()));
    for (const SRPGBuildingPlan& plan : list) {
      StreamWrite<uint32_t>(crc, plan.BuildingID);
      StreamWrite<uint32_t>(crc, plan.UpgradeID);
    }
  }
}

void CRPGBuildingPlan::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGBuildingPlan #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  for (size_t l = 0; l < m_lists.size(); ++l) {
    RPGDumpUInt(out, ("PlanSize" + std::string(kListNames[l]) + ": ").c_str(),
                static_cast<uint32_t>(m_lists[l].size()));
    for (size_t i = 0; i < m_lists[l].size(); ++i) {
      out.Write("Plan (Slot, Building, Upgrade): " + std::to_string(i) + ", " +
                std::to_string(m_lists[l][i].BuildingID) + ", " + std::to_string(m_lists[l][i].UpgradeID) + "\n");
    }
  }
  out.Write("# \\CRPGBuildingPlan #\n");
}
