/*
 * Collects upgrade ids in four per-faction vectors, in order of arrival. The accessors and
 * AddUpgrade share one mapping from faction to vector, while loading, saving, checksum and dump
 * walk the vectors in array order. That order is part of the record layout: no faction number is
 * stored, so rearranging the vectors would hand loaded ids to other factions.
 */
#include "rpg/RPGUnitUpgrade.h"

#include <algorithm>
#include <string>

#include "base/DbgAssert.h"
#include "rpg/RPGGameData.h"
#include "rpg/RPGStream.h"

namespace {

constexpr uint8_t kUpgradeVersion = 1;
// Must keep the order of m_lists, since Dump uses one index for both.
constexpr const char* kListNames[4] = {"Realm", "Clan", "Pact", "Draveth"};

// Index of the faction's list; -1 for other values and for the Demon
// faction, which has no unit upgrades.
int ListIndex(uint32_t faction) {
  // Faction 9 arrives as 4, one past the last list, and becomes -1; an incoming -1 passes through.
  const int index = RPGFactionListIndex(faction);
  return index < 4 ? index : -1;
}

}  // namespace

CRPGUnitUpgrade::List& CRPGUnitUpgrade::GetUnitUpgrades(uint32_t faction) {
  // The added const selects the other overload, without which this would call itself. Casting it
  // away again is valid because this object was reached as non-const.
  return const_cast<List&>(static_cast<const CRPGUnitUpgrade*>(this)->GetUnitUpgrades(faction));
}

const CRPGUnitUpgrade::List& CRPGUnitUpgrade::GetUnitUpgrades(uint32_t faction) const {
  const int index = ListIndex(faction);
  if (index < 0) {
    BaseAssertMsg("RPGUnitUpgrade", __LINE__, "", "CRPGUnitUpgrade::GetUnitUpgrades: unhandled fraction (Fraction: %u)",
                  faction);
    return m_lists[3];
  }
  return m_lists[index];
}

void CRPGUnitUpgrade::AddUpgrade(uint32_t upgradeId) {
  const int index = ListIndex(RPGUnitUpgradeFaction(upgradeId));
  // Leaves quietly, without the assertion that GetUnitUpgrades makes for such a faction.
  if (index < 0) return;
  List& list = m_lists[index];
  if (std::find(list.begin(), list.end(), upgradeId) == list.end()) list.push_back(upgradeId);
}

void CRPGUnitUpgrade::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kUpgradeVersion) throw RPGVersionError("CRPGUnitUpgrade::Load", version);
  for (List& list : m_lists) {
    const uint16_t count = RPGReadCount(in, 4);
    for (uint16_t i = 0; i < count; ++i) list.push_back(StreamRead<uint32_t>(in));
  }
}

void CRPGUnitUpgrade::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kUpgradeVersion);
  for (const List& list : m_lists) {
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(list.size()));
    for (uint32_t id : list) StreamWrite<uint32_t>(out, id);
  }
}

void CRPGUnitUpgrade::WriteCrc(CBaseChecksum32& crc) const {
  for (const List& list : m_lists) {
    // Counts enter as 32 bits, where Save writes 16, so this isn't the checksum of the saved
    // bytes.
    StreamWrite<uint32_t>(crc, static_cast<uint32_t>(list.size()));
    for (uint32_t id : list) StreamWrite<uint32_t>(crc, id);
  }
}

void CRPGUnitUpgrade::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGUnitUpgrade #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  for (size_t l = 0; l < m_lists.size(); ++l) {
    RPGDumpUInt(out, ("UpgradeSize" + std::string(kListNames[l]) + ": ").c_str(),
                static_cast<uint32_t>(m_lists[l].size()));
    for (size_t i = 0; i < m_lists[l].size(); ++i) {
      out.Write("Upgrade (Slot, Upgrade): " + std::to_string(i) + ", " + std::to_string(m_lists[l][i]) + "\n");
    }
  }
  out.Write("# \\CRPGUnitUpgrade #\n");
}
