#pragma once
// The shared memory of one computer clan: numbered switches (junctions) that
// its listeners, chiefs and activities raise and reset, the clan's start
// step, goods accounting, the units it can produce now, its resource
// buildings with their deposits, the places to attack and its friends.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/AiGridMap.h"
#include "gd/entity/GdEntityRef.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
struct SAiDeposit;

// Orders entity references by category, sub-category, id.
struct SAiRefLess {
  bool operator()(const SGdEntityRef& a, const SGdEntityRef& b) const {
    if (a.category != b.category) return a.category < b.category;
    if (a.subCategory != b.subCategory) return a.subCategory < b.subCategory;
    return a.id < b.id;
  }
};

using AiGoods = std::map<uint32_t, uint32_t>;

class CAiBlackboard {
 public:
  static constexpr uint8_t kVersion = 5;
  // Junction keys.
  static constexpr uint32_t kJunctionAttacked = 0;
  static constexpr uint32_t kJunctionIntruder = 1;
  static constexpr uint32_t kJunctionDamaged = 2;
  static constexpr uint32_t kJunctionWantMilitary = 3;
  static constexpr uint32_t kJunctionNoHostileCell = 4;
  static constexpr uint32_t kJunctionNoScouting = 5;
  static constexpr uint32_t kJunctionWorkerLostOutside = 6;
  static constexpr uint32_t kJunctionHostileFlyer = 7;
  static constexpr uint32_t kJunctionHostileAbility101 = 8;
  static constexpr uint32_t kJunctionHostileSpellUser = 9;
  static constexpr uint32_t kJunctionPactFound = 10;

  struct SUnavailable {
    uint32_t state = 0;  // 1 permanently, 2 since the step
    uint32_t step = 0;
  };
  struct SResourceBuilding {
    std::vector<uint32_t> groups;
    std::vector<uint32_t> deposits;
  };
  struct SProducer {
    uint32_t building = 0;
    uint32_t type = 0;
  };

  CAiBlackboard(const SGdEntityRef& clan, uint32_t faction);
  // The stored block (savegames, inside the clan's record): versions 2 to 5;
  // another version throws std::runtime_error naming it, since the rest of
  // the clan record would be misread.
  CAiBlackboard(CBaseStreamInput& in, const SGdEntityRef& clan, uint32_t faction);

  void InitDefaults(uint32_t faction);
  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseStreamOutput& out) const;
  void DumpDesync(CBaseStreamTextOutput& out) const;

  // A missing key reads 0 and is inserted.
  int32_t GetJunction(uint32_t key);
  void SetJunction(uint32_t key, int32_t value) { m_junctions[key] = value; }
  const std::map<uint32_t, int32_t>& GetJunctions() const { return m_junctions; }

  uint32_t GetStarttime() const { return m_starttime; }
  void SetStarttime(uint32_t step) { m_starttime = step; }
  uint32_t GetTryToBuild() const { return m_tryToBuild; }
  void SetTryToBuild(uint32_t n) { m_tryToBuild = n; }

  // Available unless marked: a state-2 mark older than 599 steps goes.
  bool IsGoodAvailable(uint32_t good);
  void SetGoodUnavailable(uint32_t good, uint32_t state, uint32_t step) { m_goodsUnavailable[good] = {state, step}; }
  std::map<uint32_t, SUnavailable>& GetGoodsUnavailable() { return m_goodsUnavailable; }

  bool IsResourceBuildingType(uint16_t type) const;
  bool IsDefenseBuildingType(uint16_t type) const;

  // Without duplicates, in insertion order.
  void AddAttackThere(const SAiPoint& p);
  void RemoveAttackThere(const SAiPoint& p);
  const std::vector<SAiPoint>& GetAttackThere() const { return m_attackThere; }

  std::set<SGdEntityRef, SAiRefLess>& GetFriends() { return m_friends; }
  AiGoods& GetGoodsUsedUnits() { return m_goodsUsedUnits; }
  AiGoods& GetGoodsUsedBuilding() { return m_goodsUsedBuilding; }
  void AddGoodsUsedUnits(const AiGoods& goods);
  void AddGoodsUsedBuilding(const AiGoods& goods);
  std::map<uint32_t, uint32_t>& GetOrderedBuildings() { return m_orderedBuildings; }
  AiGoods& GetGoodsNeeded() { return m_goodsNeeded; }
  const AiGoods& GetRelativeNumberGroups() const { return m_relativeNumberGroups; }
  const std::map<uint32_t, int32_t>& GetRanksGood() const { return m_ranksGood; }
  std::map<uint32_t, SResourceBuilding>& GetResourceBuildings() { return m_resourceBuildings; }
  const std::map<uint32_t, SProducer>& GetPossibleUnits() const { return m_possibleUnits; }
  std::map<uint32_t, SProducer>& GetPossibleUnits() { return m_possibleUnits; }
  const AiGoods& GetDepositCount() const { return m_depositCount; }
  const AiGoods& GetDepositAmount() const { return m_depositAmount; }

  // The units the clan's finished living buildings can produce now, each
  // with the last non-special building of the clan's list that produces it.
  void UpdatePossibleUnits();
  bool IsDepositUsable(const SAiDeposit* deposit) const;
  // Deposits of ranked goods near the clan's headquarters and gathering
  // buildings (from the AI's deposit source).
  void CountDeposits();
  // 0 when the id names no living building.
  bool UpdateBuildingDeposits(uint32_t buildingId);

 private:
  uint32_t GetFaction() const;

  AiGoods m_relativeNumberGroups;
  std::map<uint32_t, int32_t> m_ranksGood;
  uint32_t m_tryToBuild = 0;
  AiGoods m_goodsUsedUnits;
  AiGoods m_goodsUsedBuilding;
  std::map<uint32_t, uint32_t> m_orderedBuildings;
  std::map<uint32_t, SUnavailable> m_goodsUnavailable;
  AiGoods m_goodsNeeded;
  std::vector<SAiPoint> m_attackThere;
  SGdEntityRef m_clan;
  uint32_t m_starttime = 0;
  std::map<uint32_t, int32_t> m_junctions;
  std::map<uint32_t, SResourceBuilding> m_resourceBuildings;
  std::set<SGdEntityRef, SAiRefLess> m_friends;
  // The possible units as the checksum and dump take them: none while
  // CGdChecksumWithoutRebuilt is active.
  const std::map<uint32_t, SProducer>& ComparedPossibleUnits() const;

  std::map<uint32_t, SProducer> m_possibleUnits;
  AiGoods m_depositCount;
  AiGoods m_depositAmount;
  uint32_t m_faction = 0;
};

// Adds the costs of a unit (kind 1), building (2), building upgrade (3) or
// unit upgrade (4) to the goods.
void AiAddCosts(uint32_t id, uint32_t kind, AiGoods& goods);
void AiAddGoods(const AiGoods& source, AiGoods& target);
// "Realm", "Clan", "Pact", "Undead", "Beast", "Draveth", "Demonic", else "".
std::string AiGetFactionName(uint32_t faction);
