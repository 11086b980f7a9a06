/*
 * Keeps the working state of one computer clan: the constructors set defaults or read a stored
 * block, Save writes that block, and WriteCrc and DumpDesync expose the state for comparison.
 * Loading runs through the default setup first, so whatever the stream lacks keeps its default.
 * Costs looked up by AiAddCosts reach the used-goods totals through AiAddGoods.
 * UpdatePossibleUnits, CountDeposits and UpdateBuildingDeposits work from the clan's registered
 * buildings, the resource tables and the AI's world seam, so their results are only as fresh as
 * the last call.
 */
#include "ai/AiBlackboard.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ai/AiActivity.h"
#include "ai/AiMain.h"
#include "ai/AiSeams.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdChecksumWithoutRebuilt.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResBuildingRTS.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"
#include "res/ResUnitRTS.h"

namespace {

// These types are treated apart in two places: UpdatePossibleUnits does not let them displace a
// producer already found, and UpdateBuildingDeposits gives them a radius of 50 instead of 20 and
// accepts any good.
bool IsSpecialBuildingType(uint16_t type) {
  switch (type) {
    case 131: case 147: case 163: case 168: case 177: case 184: case 191: case 205:
      return true;
    default:
      return false;
  }
}

template <class Map>
void ReadPairs(CBaseStreamInput& in, Map& map) {
  // A pair takes 8 bytes, a 32-bit key and a 32-bit value.
  for (uint32_t n = StreamReadCount(in, 8); n > 0; --n) {
    // The key is read in its own statement because C++ does not fix the order in which call
    // arguments are evaluated; two reads inside emplace could swap key and value.
    const uint32_t key = StreamRead<uint32_t>(in);
    // emplace keeps an entry that is already there, so of two equal keys in the stream the first
    // wins, and a map with preset entries would keep its presets.
    map.emplace(key, StreamRead<typename Map::mapped_type>(in));
  }
}

// Reads and drops a pair list that older versions carry, so that the stream stands at the next
// field.
void SkipPairs(CBaseStreamInput& in) {
  for (uint32_t n = StreamReadCount(in, 8); n > 0; --n) {
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
  }
}

template <class Map>
void WritePairs(CBaseStreamOutput& out, const Map& map) {
  // The count comes first because ReadPairs needs it. Maps iterate in ascending key order, so
  // equal contents give equal bytes.
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(map.size()));
  for (const auto& [key, value] : map) {
    StreamWrite<uint32_t>(out, key);
    StreamWrite(out, value);
  }
}

std::vector<uint32_t> ReadIds(CBaseStreamInput& in) {
  std::vector<uint32_t> ids(StreamReadCount(in, 4));
  for (uint32_t& id : ids) id = StreamRead<uint32_t>(in);
  return ids;
}

CGdPlayerBase* ClanOf(const SGdEntityRef& ref) { return CGdPlayerBase::GetPlayerById(ref.id); }

std::vector<SAiDeposit> Deposits() {
  // Without an AI main object or a world seam the list is empty, so callers simply find no
  // deposits.
  const CAiMain* main = AiGetMain();
  const IAiWorldSeam* source = main ? main->GetWorldSeam() : nullptr;
  return source ? source->GetDeposits() : std::vector<SAiDeposit>();
}

bool Within(const SAiDeposit& d, const CGeoVector3& at, float radius) {
  // Distance is measured on the ground plane, height ignored, and squared to avoid a root. The
  // edge counts as inside: dx 30 and dz 40 give 2500, which passes for radius 50.
  const float dx = d.x - at.x, dz = d.z - at.z;
  return dx * dx + dz * dz <= radius * radius;
}
}  // namespace

CAiBlackboard::CAiBlackboard(const SGdEntityRef& clan, uint32_t faction) : m_clan(clan), m_faction(faction) {
  InitDefaults(faction);
}

// Delegates first, so the defaults are in place before the first byte is read. The relative group
// numbers and good ranks are not taken from the stream and always come from there.
CAiBlackboard::CAiBlackboard(CBaseStreamInput& in, const SGdEntityRef& clan, uint32_t faction)
    : CAiBlackboard(clan, faction) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 2 || version > 5) {
    throw std::runtime_error("CAiBlackboard::CAiBlackboard: wrong file version! (Version: " + std::to_string(version) +
                             ")");
  }
  m_starttime = StreamRead<uint32_t>(in);
  m_tryToBuild = StreamRead<uint32_t>(in);
  // Versions 2 and 3 hold no attack points; the list then stays empty.
  if (version >= 4) {
    for (uint32_t n = StreamReadCount(in, 8); n > 0; --n) {
      SAiPoint p;
      p.x = StreamRead<float>(in);
      p.z = StreamRead<float>(in);
      m_attackThere.push_back(p);
    }
  }
  // Junctions inserted by the constructor give way to the stored values.
  std::map<uint32_t, int32_t> junctions;
  // Read into a temporary map because ReadPairs would not overwrite the junctions already set by
  // InitDefaults. A key missing from the stream keeps its default, for example junction 3 stays 1.
  ReadPairs(in, junctions);
  for (const auto& [key, value] : junctions) m_junctions[key] = value;
  // Only version 2 has these two lists, between the junctions and the used goods. They must be
  // consumed or every later field would be read from the wrong place.
  if (version == 2) {
    SkipPairs(in);
    SkipPairs(in);
  }
  ReadPairs(in, m_goodsUsedUnits);
  ReadPairs(in, m_goodsUsedBuilding);
  ReadPairs(in, m_orderedBuildings);
  for (uint32_t n = StreamReadCount(in, 12); n > 0; --n) {
    const uint32_t good = StreamRead<uint32_t>(in);
    SUnavailable u;
    u.state = StreamRead<uint32_t>(in);
    u.step = StreamRead<uint32_t>(in);
    m_goodsUnavailable.emplace(good, u);
  }
  // Up to version 4 the block ends with four numbers and a pair list that are dropped. They are
  // still read, since the clan's record goes on after this block. The resource buildings stay
  // empty for such saves.
  if (version <= 4) {
    for (int k = 0; k < 4; ++k) StreamRead<uint32_t>(in);
    SkipPairs(in);
    return;
  }
  for (uint32_t n = StreamReadCount(in, 5); n > 0; --n) {
    const uint32_t building = StreamRead<uint32_t>(in);
    SResourceBuilding entry;
    const uint8_t pairVersion = StreamRead<uint8_t>(in);
    // Each entry has its own version byte besides that of the block. An unknown one has to stop
    // the load, because the lengths that follow could not be relied on.
    if (pairVersion != 1) {
      throw std::runtime_error("CAiBlackboard::CAiBlackboard: wrong resource building version! (Version: " +
                               std::to_string(pairVersion) + ")");
    }
    entry.groups = ReadIds(in);
    entry.deposits = ReadIds(in);
    m_resourceBuildings.emplace(building, std::move(entry));
  }
}

// emplace leaves existing keys alone, so calling this on a filled blackboard adds missing defaults
// and resets nothing. Junction 3 is the only one that starts at 1.
void CAiBlackboard::InitDefaults(uint32_t faction) {
  for (const uint32_t key : {0u, 2u, 1u}) m_junctions.emplace(key, 0);
  m_junctions.emplace(3, 1);
  for (uint32_t key = 4; key <= 10; ++key) m_junctions.emplace(key, 0);
  m_relativeNumberGroups.emplace(4, 10);
  m_relativeNumberGroups.emplace(1, 8);
  // The key is the rank and the value is the good: rank 1 is good 4, rank 2 is good 1.
  // CountDeposits therefore searches the values, not the keys.
  m_ranksGood.emplace(1, 4);
  m_ranksGood.emplace(2, 1);
  // Factions 5 and 6 get neither group kind 5 nor rank 3, so good 5 is unranked for them and its
  // deposits are left out of CountDeposits.
  if (faction != 6 && faction != 5) {
    m_relativeNumberGroups.emplace(5, 1);
    m_ranksGood.emplace(3, 5);
  }
}

// The field order must match the version 5 path of the loading constructor. Friends, needed goods,
// possible units and deposit totals are not written, so a loaded blackboard starts without them.
void CAiBlackboard::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_starttime);
  StreamWrite<uint32_t>(out, m_tryToBuild);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_attackThere.size()));
  for (const SAiPoint& p : m_attackThere) {
    StreamWrite<float>(out, p.x);
    StreamWrite<float>(out, p.z);
  }
  WritePairs(out, m_junctions);
  WritePairs(out, m_goodsUsedUnits);
  WritePairs(out, m_goodsUsedBuilding);
  WritePairs(out, m_orderedBuildings);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_goodsUnavailable.size()));
  for (const auto& [good, u] : m_goodsUnavailable) {
    StreamWrite<uint32_t>(out, good);
    StreamWrite<uint32_t>(out, u.state);
    StreamWrite<uint32_t>(out, u.step);
  }
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_resourceBuildings.size()));
  for (const auto& [building, entry] : m_resourceBuildings) {
    StreamWrite<uint32_t>(out, building);
    // The entry version that the loading constructor checks; a change to the entry's layout has to
    // change both.
    StreamWrite<uint8_t>(out, 1);
    StreamWrite<uint32_t>(out, static_cast<uint32_t>(entry.groups.size()));
    for (const uint32_t id : entry.groups) StreamWrite<uint32_t>(out, id);
    StreamWrite<uint32_t>(out, static_cast<uint32_t>(entry.deposits.size()));
    for (const uint32_t id : entry.deposits) StreamWrite<uint32_t>(out, id);
  }
}

const std::map<uint32_t, CAiBlackboard::SProducer>& CAiBlackboard::ComparedPossibleUnits() const {
  // Static because a reference is returned; a local map would be gone by the time the caller
  // iterates over it.
  static const std::map<uint32_t, SProducer> kLeftOut;
  return CGdChecksumWithoutRebuilt::IsActive() ? kLeftOut : m_possibleUnits;
}

// Feeds values without list sizes, so the result serves for comparison only and cannot be read
// back. Changing the order or adding a field changes the checksum of an otherwise equal state.
void CAiBlackboard::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_starttime);
  StreamWrite<uint32_t>(out, m_tryToBuild);
  for (const SAiPoint& p : m_attackThere) {
    StreamWrite<float>(out, p.x);
    StreamWrite<float>(out, p.z);
  }
  const auto pairs = [&out](const auto& map) {
    for (const auto& [key, value] : map) {
      StreamWrite<uint32_t>(out, key);
      StreamWrite(out, value);
    }
  };
  pairs(m_junctions);
  pairs(m_relativeNumberGroups);
  pairs(m_ranksGood);
  pairs(m_goodsUsedUnits);
  pairs(m_goodsUsedBuilding);
  // Not stored: a load works the possible units out afresh, where the saved
  // game may still hold a producer lost since its last update. Compared
  // between loads, not with the saved game.
  for (const auto& [unit, producer] : ComparedPossibleUnits()) {
    StreamWrite<uint32_t>(out, unit);
    StreamWrite<uint32_t>(out, producer.building);
    StreamWrite<uint32_t>(out, producer.type);
  }
  for (const SGdEntityRef& ref : m_friends) {
    StreamWrite<uint32_t>(out, ref.id);
    StreamWrite<uint32_t>(out, ref.category);
  }
}

void CAiBlackboard::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  // The checksum object is itself an output stream, so the value printed comes from the same bytes
  // that WriteCrc hands to any other stream.
  WriteCrc(crc);
  const auto u = [](uint32_t v) { return std::to_string(v); };
  const auto i = [](int32_t v) { return std::to_string(v); };
  out.Write("# CAiBlackboard #\n");
  out.Write("Crc: " + u(crc.GetValue()) + "\n");
  out.Write("# CAiBlackboard #\n");
  out.Write("Starttime: " + u(m_starttime) + "\n");
  out.Write("TryToBuild: " + u(m_tryToBuild) + "\n");
  for (const SAiPoint& p : m_attackThere) {
    // The value labelled y is the point's z coordinate.
    out.Write("AttackThere x: " + GdFormatFloat(p.x) + " y: " + GdFormatFloat(p.z) + "\n");
  }
  for (const auto& [key, value] : m_junctions) out.Write("m_mJunctions: " + u(key) + " Value: " + i(value) + "\n");
  for (const auto& [key, value] : m_relativeNumberGroups) {
    out.Write("m_mRelativeNumberGroups: " + u(key) + " Value: " + u(value) + "\n");
  }
  for (const auto& [key, value] : m_ranksGood) out.Write("m_mRanksGood: " + u(key) + " Value: " + i(value) + "\n");
  for (const auto& [good, amount] : m_goodsUsedUnits) {
    out.Write("m_mGoodsUsedUnits Good: " + u(good) + " Amount: " + u(amount) + "\n");
  }
  for (const auto& [good, amount] : m_goodsUsedBuilding) {
    out.Write("m_mGoodsUsedBuilding Good: " + u(good) + " Amount: " + u(amount) + "\n");
  }
  for (const auto& [unit, p] : ComparedPossibleUnits()) {
    // "Good" carries the unit, "Entity" the id of the producing building and "Amount" that
    // building's type.
    out.Write("m_mPossibleUnits Good: " + u(unit) + " Entity: " + u(p.building) + " Amount: " + u(p.type) + "\n");
  }
  for (const SGdEntityRef& ref : m_friends) {
    out.Write("m_mMyFriends Id: " + u(ref.id) + " Category: " + u(ref.category) + "\n");
  }
}

// emplace returns the existing entry or the freshly inserted 0. Asking for an unknown key thus
// adds a pair that Save and WriteCrc will include.
int32_t CAiBlackboard::GetJunction(uint32_t key) { return m_junctions.emplace(key, 0).first->second; }

bool CAiBlackboard::IsGoodAvailable(uint32_t good) {
  const auto it = m_goodsUnavailable.find(good);
  if (it == m_goodsUnavailable.end()) return true;
  // A state 2 mark lapses lazily, when the good is next asked about. Marked at step 1000, it still
  // blocks at 1599 (difference 599) and is erased at 1600. State 1 never lapses here.
  if (it->second.state == 2 && AiCurrentStep() - it->second.step > 599) {
    m_goodsUnavailable.erase(it);
    return true;
  }
  // Any state other than 1 and 2 leaves the good available, although the entry stays in the map.
  return it->second.state != 1 && it->second.state != 2;
}

uint32_t CAiBlackboard::GetFaction() const {
  // The player object's own faction takes precedence; the one given at construction serves only
  // while the clan cannot be found.
  const CGdPlayerBase* clan = ClanOf(m_clan);
  return clan ? clan->GetFraction() : m_faction;
}

bool CAiBlackboard::IsResourceBuildingType(uint16_t type) const {
  const uint32_t f = GetFaction();
  return type == GetFactionTypeId11(f) || type == GetFactionTypeId01(f) || type == GetFactionTypeId12(f) ||
         type == GetFactionTypeId07(f);
}

bool CAiBlackboard::IsDefenseBuildingType(uint16_t type) const { return type == GetFactionTypeId14(GetFaction()); }

void CAiBlackboard::AddAttackThere(const SAiPoint& p) {
  // Coordinates are compared exactly, so a point a fraction away is a separate entry.
  // RemoveAttackThere compares the same way and needs the very coordinates that were added.
  const auto same = [&p](const SAiPoint& q) { return q.x == p.x && q.z == p.z; };
  if (std::none_of(m_attackThere.begin(), m_attackThere.end(), same)) m_attackThere.push_back(p);
}

void CAiBlackboard::RemoveAttackThere(const SAiPoint& p) {
  const auto same = [&p](const SAiPoint& q) { return q.x == p.x && q.z == p.z; };
  m_attackThere.erase(std::remove_if(m_attackThere.begin(), m_attackThere.end(), same), m_attackThere.end());
}

void CAiBlackboard::AddGoodsUsedUnits(const AiGoods& goods) { AiAddGoods(goods, m_goodsUsedUnits); }
void CAiBlackboard::AddGoodsUsedBuilding(const AiGoods& goods) { AiAddGoods(goods, m_goodsUsedBuilding); }

// Rebuilds the list from nothing. A unit enters with the first building able to produce it once
// its requirements hold, and later producers only replace the building recorded for it.
void CAiBlackboard::UpdatePossibleUnits() {
  // Cleared before the early return, so a clan that is gone ends up with no possible units instead
  // of stale ones.
  m_possibleUnits.clear();
  const CGdPlayerBase* clan = ClanOf(m_clan);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!clan || !registry || !CResMain::HasInstance()) return;
  const CResMain& res = *CResMain::Instance();
  // Also applied to the requirement's unit types below: each is looked up as a building type, and
  // one finished building of that type satisfies it.
  const auto hasFinished = [&](uint16_t type) {
    const std::set<uint32_t>* ids = clan->FindBuildingsOfType(type);
    if (!ids) return false;
    for (const uint32_t id : *ids) {
      const auto* b = dynamic_cast<const CGdBuilding*>(registry->GetEntity(id));
      if (b && b->IsComplete()) return true;
    }
    return false;
  };
  for (const uint32_t id : clan->GetAllBuildings()) {
    const auto* building = dynamic_cast<const CGdBuilding*>(registry->GetEntity(id));
    if (!building || !building->IsAlive() || !building->IsComplete()) continue;
    const uint16_t type = building->GetTypeId();
    if (res.GetBuildingRTSTable().count(type) == 0) continue;
    for (const uint32_t unit : res.BuildingGetRTS(type).GetProducibleUnits()) {
      const auto it = m_possibleUnits.find(unit);
      if (it == m_possibleUnits.end()) {
        // This continue skips just this unit. One that fails here or on its requirements is not
        // remembered, so the next building producing it tests it again.
        if (!res.UnitExistsRTS(unit)) continue;
        const SResRequirements& req = res.UnitGetRTS(unit).GetRequirements();
        // all_of is true for an empty list, so a unit without requirements passes.
        const bool ok = std::all_of(req.GetUnitTypes().begin(), req.GetUnitTypes().end(), hasFinished) &&
                        std::all_of(req.GetBuildingTypes().begin(), req.GetBuildingTypes().end(),
                                    [clan](uint16_t up) { return clan->HasBuildingUpgrade(up); });
        if (ok) m_possibleUnits[unit] = {id, type};
      } else if (!IsSpecialBuildingType(type)) {
        // If a special building comes first and an ordinary one follows, the ordinary one takes
        // over. In the reverse order the ordinary one stays.
        it->second = {id, type};
      }
    }
  }
}

bool CAiBlackboard::IsDepositUsable(const SAiDeposit* deposit) const {
  if (!deposit) return false;
  const CGtGameSettings* settings = GetGdGameSettings();
  // The no-build test applies only in game mode 1, and only when a world seam can answer it;
  // otherwise the free amount alone decides.
  if (settings && settings->GetGameMode() == 1) {
    const CAiMain* main = AiGetMain();
    const IAiWorldSeam* source = main ? main->GetWorldSeam() : nullptr;
    if (source && source->IsInNoBuildArea(deposit->x, deposit->z)) return false;
  }
  return deposit->amountFree >= 10;
}

// Works in two passes, a wide one around one building type for every ranked good and a narrow one
// around each gathering kind for its own good. The totals are cleared first, so a missing clan
// leaves them empty.
void CAiBlackboard::CountDeposits() {
  m_depositCount.clear();
  m_depositAmount.clear();
  const CGdPlayerBase* clan = ClanOf(m_clan);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!clan || !registry) return;
  const std::vector<SAiDeposit> deposits = Deposits();
  // Shared by both passes so that a deposit is counted once. With two buildings in range of the
  // same deposit, the count rises by 1 and the amount is added a single time.
  std::set<uint32_t> counted;
  const auto ranked = [this](uint32_t good) {
    return std::any_of(m_ranksGood.begin(), m_ranksGood.end(),
                       [good](const auto& e) { return static_cast<uint32_t>(e.second) == good; });
  };
  const auto count = [&](const SAiDeposit& d) {
    counted.insert(d.id);
    m_depositCount[d.good] += 1;
    m_depositAmount[d.good] += d.amount;
  };
  const auto around = [&](uint16_t type, float radius, auto&& take) {
    // Type 0 is taken as the faction having no such building.
    if (type == 0) return;
    const std::set<uint32_t>* ids = clan->FindBuildingsOfType(type);
    if (!ids) return;
    for (const uint32_t id : *ids) {
      const auto* b = dynamic_cast<const CGdBuilding*>(registry->GetEntity(id));
      if (!b) continue;
      for (const SAiDeposit& d : deposits) {
        if (Within(d, b->GetWorldPosition(), radius) && counted.count(d.id) == 0) take(d);
      }
    }
  };
  const uint32_t faction = GetFaction();
  around(GetFactionTypeId09(faction), 50.0f, [&](const SAiDeposit& d) {
    if (ranked(d.good)) count(d);
  });
  // The kind number doubles as the good number. With the default ranks only kinds 1, 4 and 5 can
  // add anything, and 5 only for factions that rank it.
  for (uint32_t kind = 1; kind <= 5; ++kind) {
    around(GetFactionTypeIdByKind(kind, faction), 20.0f, [&](const SAiDeposit& d) {
      if (ranked(kind) && d.good == kind) count(d);
    });
  }
}

bool CAiBlackboard::UpdateBuildingDeposits(uint32_t buildingId) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* b = registry ? dynamic_cast<const CGdBuilding*>(registry->GetEntity(buildingId)) : nullptr;
  if (!b || !b->IsAlive()) return false;
  float radius = 20.0f;
  // 0 means any good. It stands for special buildings and for types whose classification yields 0.
  uint32_t good = 0;
  if (IsSpecialBuildingType(b->GetTypeId())) {
    radius = 50.0f;
  } else {
    good = ClassifyFactionTypeId(b->GetTypeId(), GetFaction());
  }
  // Creates the entry even when no deposit qualifies, so the building is listed from here on. A
  // missing or dead building has already returned without one.
  SResourceBuilding& entry = m_resourceBuildings[buildingId];
  for (const SAiDeposit& d : Deposits()) {
    if (Within(d, b->GetWorldPosition(), radius) && IsDepositUsable(&d) && (good == 0 || d.good == good)) {
      entry.deposits.push_back(d.id);
    }
  }
  return true;
}

void AiAddCosts(uint32_t id, uint32_t kind, AiGoods& goods) {
  if (!CResMain::HasInstance()) return;
  const CResMain& res = *CResMain::Instance();
  const std::vector<SResCost>* costs = nullptr;
  switch (kind) {
    case 1:
      if (res.UnitExistsRTS(id)) costs = &res.UnitGetRTS(id).GetCosts();
      break;
    case 2:
      // Building and upgrade ids are cut to 16 bits before the lookup, so a larger id would
      // address another record: 65541 becomes 5.
      if (res.GetBuildingRTSTable().count(static_cast<uint16_t>(id)) != 0) costs = &res.BuildingGetRTS(static_cast<uint16_t>(id)).GetCosts();
      break;
    case 3:
      if (res.GetBuildingUpgradeTable().count(static_cast<uint16_t>(id)) != 0) {
        costs = &res.BuildingUpgradeGet(static_cast<uint16_t>(id)).GetCosts();
      }
      break;
    case 4:
      if (res.UnitUpgradeExists(static_cast<uint16_t>(id))) costs = &res.UnitUpgradeGet(static_cast<uint16_t>(id)).GetCosts();
      break;
    default:
      break;
  }
  // An unknown kind or id leaves the goods unchanged; the caller gets no sign of it.
  if (!costs) return;
  // Adds to what is already there, a missing good starting at 0, so costs of several items can be
  // summed in one map.
  for (const SResCost& c : *costs) goods[c.Resource] += c.Amount;
}

void AiAddGoods(const AiGoods& source, AiGoods& target) {
  for (const auto& [good, amount] : source) target[good] += amount;
}

std::string AiGetFactionName(uint32_t faction) {
  switch (faction) {
    case 1: return "Realm";
    case 2: return "Clan";
    case 3: return "Pact";
    case 5: return "Undead";
    case 6: return "Beast";
    case 8: return "Draveth";
    case 9: return "Demonic";
    default: return "";
  }
}
