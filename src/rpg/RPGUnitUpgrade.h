#pragma once
// Unit upgrades a campaign party has collected, one list per faction: Realm
// (1), Clan (2), Pact (3) and Draveth (8).

#include <array>
#include <cstdint>
#include <vector>

class CBaseChecksum32;
class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

class CRPGUnitUpgrade {
 public:
  using List = std::vector<uint32_t>;

  // The list of faction 1, 2, 3 or 8; any other value is a failed
  // assertion, after which the Draveth list is answered.
  List& GetUnitUpgrades(uint32_t faction);
  const List& GetUnitUpgrades(uint32_t faction) const;
  // Appends the id to the list of its unit's faction unless it is there.
  // Unknown upgrades or units, and other factions, change nothing.
  void AddUpgrade(uint32_t upgradeId);

  // Version 1; stored ids are appended as they are. Throws
  // std::runtime_error on an unknown version.
  void Load(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseChecksum32& crc) const;
  void Dump(CBaseStreamTextOutput& out) const;

 private:
  std::array<List, 4> m_lists;  // Realm, Clan, Pact, Draveth
};
