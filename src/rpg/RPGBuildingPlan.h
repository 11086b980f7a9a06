#pragma once
// Building plans a campaign party has collected, one list per faction:
// Realm (1), Clan (2), Pact (3), Draveth (8) and Demon (9).

#include <array>
#include <cstdint>
#include <vector>

class CBaseChecksum32;
class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

struct SRPGBuildingPlan {
  uint32_t BuildingID = 0;  // 0: the building the upgrade belongs to
  uint32_t UpgradeID = 0;
  friend bool operator==(const SRPGBuildingPlan&, const SRPGBuildingPlan&) = default;
};

class CRPGBuildingPlan {
 public:
  using List = std::vector<SRPGBuildingPlan>;

  // The list of faction 1, 2, 3, 8 or 9; any other value is a failed
  // assertion, after which the Realm list is answered.
  List& GetBuildingPlans(uint32_t faction);
  const List& GetBuildingPlans(uint32_t faction) const;
  // Appends the plan as given to its building's faction list unless that
  // list holds it already. Unknown buildings and upgrades, and buildings of
  // other factions, change nothing.
  void AddPlan(const SRPGBuildingPlan& plan);

  // Versions 1 (three lists) and 2 (five); stored plans are appended as they
  // are. Throws std::runtime_error on an unknown version.
  void Load(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseChecksum32& crc) const;
  void Dump(CBaseStreamTextOutput& out) const;

 private:
  // Realm, Clan, Pact, Draveth, Demon: the stored order.
  std::array<List, 5> m_lists;
};
