/*
 * Runs the economy of a computer clan: shares free workers out among gathering, building and
 * repair groups, and turns the unit and building requests of its two production helpers into game
 * commands or construction groups. Decide is the think step and ties the parts together; the event
 * handlers keep the group counts and both helpers up to date between steps. Building costs pass
 * through two arrays: m_planned is a draft for the building being considered, m_reserved holds the
 * goods of constructions already started. The blackboard shares further state, such as the number
 * of running construction tries, ordered buildings and unavailable goods. The clan must have its
 * blackboard, as most decisions end early without one.
 */
#include "ai/AiConstruction.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

#include "ai/AiActivity.h"
#include "ai/AiActivityConstruct.h"
#include "ai/AiActivityConstructResource.h"
#include "ai/AiActivityRepair.h"
#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiGroupFactory.h"
#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgProfiler.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/command/GdCommands.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResBuildingRTS.h"
#include "res/ResCost.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"
#include "res/ResUnitRTS.h"
#include "res/ResUnitUpgrade.h"

namespace {
constexpr const char* kSinkSave = "CAiConstruction::Save/AiGroupListener";
constexpr const char* kSinkLoad = "CAiConstruction::CAiConstruction/AiGroupListener";

// Current game step, the clock for the pause of unavailable goods and for the stamps on ordered
// buildings; 0 without a trigger manager.
uint32_t ConstructionStep() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}

// Reads an array with its count in front. The array has a fixed size, so a record with another
// count is refused before its values are read.
void ReadGoodsArray(CBaseStreamInput& in, CAiConstruction::GoodsArray& goods) {
  const uint32_t count = StreamRead<uint32_t>(in);
  if (count != CAiConstruction::kGoods) {
    throw std::runtime_error("CAiConstruction::CAiConstruction: wrong goods count! (Count: " + std::to_string(count) +
                             ")");
  }
  for (int32_t& v : goods) v = StreamRead<int32_t>(in);
}

// With count set the output matches what ReadGoodsArray expects; the checksum leaves the count
// out.
void WriteGoodsArray(CBaseStreamOutput& out, const CAiConstruction::GoodsArray& goods, bool count) {
  if (count) StreamWrite<uint32_t>(out, CAiConstruction::kGoods);
  for (const int32_t v : goods) StreamWrite<int32_t>(out, v);
}
}  // namespace

CAiConstruction::CAiConstruction(const SGdEntityRef& clan)
    : CAiChiefBase(clan, kCategoryConstruction),
      m_buildings(std::make_unique<CAiBuildingProduction>(clan)),
      m_units(std::make_unique<CAiUnitProduction>(clan)) {
  // Goods without any deposit on the map are not gathered at all.
  CAiMain* main = AiGetMain();
  // The clan must be found through its reference and own its blackboard at this point; otherwise
  // the constructor ends here and no good gets marked.
  const CAiClan* owner = Clan();
  CAiBlackboard* blackboard = owner ? owner->GetBlackboard() : nullptr;
  if (!main || !blackboard) return;
  const std::map<uint32_t, uint32_t>& deposits = main->GetResourceMap().GetDepositCount();
  for (uint32_t good = 1; good <= 5; ++good) {
    const auto it = deposits.find(good);
    // A good that is missing from the deposit count is treated like one with a count of 0.
    if (it == deposits.end() || it->second == 0) blackboard->SetGoodUnavailable(good, 1, 0);
  }
}

// Reads in the order in which Save writes: base, buildings, units, then the own block. The
// initializers consume the stream, and C++ runs them in the order the members are declared in the
// class, so m_buildings has to be declared before m_units.
CAiConstruction::CAiConstruction(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CAiChiefBase(clan, kCategoryConstruction, in, mode, load),
      m_buildings(std::make_unique<CAiBuildingProduction>(clan, in, mode, load)),
      m_units(std::make_unique<CAiUnitProduction>(clan, in, mode)) {
  // Outside savegames the record ends after the two helpers, so nothing more may be read.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kBlockVersion) {
    throw std::runtime_error("CAiConstruction::CAiConstruction: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  ReadGoodsArray(in, m_planned);
  ReadGoodsArray(in, m_reserved);
  m_totalResourceGroups = StreamRead<uint32_t>(in);
  // The 8 matches the size of one entry: a good and its group count, four bytes each.
  for (uint32_t n = StreamReadCount(in, 8); n > 0; --n) {
    const uint32_t good = StreamRead<uint32_t>(in);
    m_resGroups[good] = StreamRead<uint32_t>(in);
  }
  if (load) load->ReadSinkPointer(this, kSinkLoad);
}

// Fixes the teardown order by hand, units before buildings, whatever the order of declaration.
CAiConstruction::~CAiConstruction() {
  m_resGroups.clear();
  m_units.reset();
  m_buildings.reset();
}

// Looks the clan up by its reference on each call instead of keeping a pointer. The result can be
// null, which is why the callers test it.
CAiClan* CAiConstruction::Clan() const { return AiGetClan(m_clan); }

// --- goods -------------------------------------------------------------------------------------

uint32_t CAiConstruction::GetFreeGoodAmount(uint32_t good, uint32_t stock) const {
  // The reserve is signed and the stock unsigned, so the difference is formed in 64 bits and cut
  // off at 0. A stock of 300 with 120 reserved leaves 180; a stock of 100 with 120 reserved leaves
  // 0. Goods outside the array have no reserve.
  const int64_t reserved = good < kGoods ? m_reserved[good] : 0;
  return static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(stock) - reserved));
}

// Lowers the reserve only when flag is 1; with another flag it is a plain query. Returns the
// reserve that remains, or 0 for a good outside the array.
uint32_t CAiConstruction::ReleaseReservedGoods(uint32_t good, uint32_t amount, uint32_t flag, uint32_t /*value*/) {
  if (good >= kGoods) return 0;
  if (flag == 1) m_reserved[good] -= static_cast<int32_t>(amount);
  return static_cast<uint32_t>(m_reserved[good]);
}

// Tests the free amounts, so goods held for started constructions do not count as available. An
// empty cost list is affordable; without a clan nothing is.
bool CAiConstruction::CanAfford(const std::vector<SResCost>& costs) const {
  const CAiClan* clan = Clan();
  if (!clan) return false;
  return std::all_of(costs.begin(), costs.end(), [&](const SResCost& c) {
    return GetFreeGoodAmount(c.Resource, clan->GetGoodAmount(c.Resource)) >= c.Amount;
  });
}

// Drafts the costs of a building in m_planned and tells whether the free goods cover them. Nothing
// is held back yet: NewConstructActivity moves the draft into m_reserved. On failure the draft is
// all zeros, so no partial costs can be booked later.
bool CAiConstruction::ReserveBuildingCosts(uint32_t type) {
  m_planned.fill(0);
  const CAiClan* clan = Clan();
  const auto& table = CResMain::Instance()->GetBuildingRTSTable();
  // The table has 16-bit keys; without the range test a larger id would be cut down and could find
  // a different building.
  const auto record = type <= 0xFFFF ? table.find(static_cast<uint16_t>(type)) : table.end();
  if (!clan || record == table.end()) return false;
  for (const SResCost& c : record->second.GetCosts()) {
    if (GetFreeGoodAmount(c.Resource, clan->GetGoodAmount(c.Resource)) < c.Amount) {
      m_planned.fill(0);
      return false;
    }
    if (c.Resource < kGoods) m_planned[c.Resource] += c.Amount;
  }
  return true;
}

// A good without a mark is allowed. State 1 refuses it with no time limit, state 2 refuses it
// until kUnavailablePause steps have passed since the mark. With dropExpired the outdated mark is
// also erased, so this query can change the blackboard.
bool CAiConstruction::IsGoodAllowed(uint32_t good, bool dropExpired) {
  const CAiClan* clan = Clan();
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (!blackboard) return true;
  auto& marks = blackboard->GetGoodsUnavailable();
  const auto it = marks.find(good);
  if (it == marks.end()) return true;
  if (it->second.state == 1) return false;
  if (it->second.state != 2) return true;
  if (ConstructionStep() - it->second.step < kUnavailablePause) return false;
  if (dropExpired) marks.erase(it);
  return true;
}

// --- groups ------------------------------------------------------------------------------------

SAiResourcePlan CAiConstruction::PlanResourceGroups(uint32_t pool, uint32_t totalGroups,
                                                    std::vector<SAiResourceCandidate>& candidates) {
  // The choice of one or two workers per group counts two for each existing group. A pool of 3
  // without groups gives 3 and so single workers; a pool of 2 with one group gives 4 and so pairs.
  SAiResourcePlan plan;
  // Small clans gather one by one so that every good is served.
  plan.perGroup = static_cast<uint64_t>(pool) + 2ull * totalGroups < 4 ? 1 : 2;
  if (candidates.empty()) return plan;
  const uint32_t c = plan.perGroup;
  // Rounds up and yields at least one group: 5 workers in pairs make 3 groups, and an empty pool
  // still makes 1.
  plan.newGroups = pool < c ? 1 : pool / c + (pool % c != 0 ? 1 : 0);
  const uint64_t total = static_cast<uint64_t>(totalGroups) + plan.newGroups;
  // One group per candidate is set aside first; extra is what remains to be shared by the relative
  // numbers.
  uint64_t extra = total > candidates.size() ? total - candidates.size() : 0;
  uint64_t sum = 0;
  // Example: weights -1 and -3 (one and three existing groups), relative numbers 3 and 1, a pool
  // of 4. Pairs give 2 new groups, 6 in total and 4 extra. The first good gets 4 × 3 / 4 = 3 extra
  // and ends at -1 + 3 + 1 = 3; the second gets the last one and ends at -3 + 1 + 1 = -1. So three
  // groups are created and one is dissolved, which makes 6.
  for (const SAiResourceCandidate& k : candidates) sum += k.relative;
  for (SAiResourceCandidate& k : candidates) {
    // Without relative numbers nothing is shared out beyond the minimum; a
    // zero sum must not reach the integer cast as a non-finite value.
    double share = sum != 0 ? static_cast<double>(extra) * k.relative / static_cast<double>(sum) : 0.0;
    // While extra groups remain, a candidate is offered at least one, even if its share is a
    // fraction or its relative number is 0.
    if (extra != 0 && share < 1.0) share = 1.0;
    auto n = static_cast<uint64_t>(share);
    if (n > extra) n = extra;
    if (k.hasDeposits) {
      // Limits the extra groups to about one and a half workers per deposit: 4 deposits and pairs
      // give 12 / 4 = 3. A bound that rounds down to 0, such as 1 deposit with pairs, is not
      // applied.
      const uint64_t bound = 3ull * k.deposits / (2ull * c);
      if (bound >= 1 && n > bound) n = bound;
    }
    // The 1 added is the group set aside for this candidate. The caller starts weight at minus the
    // existing groups, so the result is the change needed: positive to create, negative to
    // dissolve.
    k.weight = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(k.weight) + static_cast<int64_t>(n) + 1,
                                                      INT32_MAX));
    extra -= n;
    // Taking this candidate out of both extra and sum lets the later ones share what is left,
    // including groups lost to rounding or to the deposit bound.
    sum -= std::min<uint64_t>(sum, k.relative);
  }
  return plan;
}

// Keeps the count per good and the total in step; only the sign of delta matters. Counts stop at 0
// and their entries stay in the map, so readers must treat a missing entry and a 0 alike or decide
// on the difference.
void CAiConstruction::CountResourceGroup(uint32_t good, int delta) {
  uint32_t& count = m_resGroups[good];
  if (delta > 0) {
    ++count;
    ++m_totalResourceGroups;
  } else {
    if (count > 0) --count;
    if (m_totalResourceGroups > 0) --m_totalResourceGroups;
  }
}

// The good is known only through the group's activity, so the count is lowered before the base
// class handles the deletion.
void CAiConstruction::OnGroupDeleted(CAiGroup* group) {
  if (group && group->GetGroupType() == CAiGroup::kTypeGather && group->GetActivity()) {
    CountResourceGroup(group->GetActivity()->GetObjectType(), -1);
  }
  CAiChiefBase::OnGroupDeleted(group);
}

// Keeps the counts right when a group is given other work. A change from gathering good 1 to
// gathering good 3 lowers the count of 1 and raises that of 3; a change to construction only
// lowers.
void CAiConstruction::OnGroupActivityChanged(CAiGroup* /*group*/, uint32_t oldType, uint32_t oldObject,
                                             uint32_t newType, uint32_t newObject) {
  if (oldType == kAiActivityGatherRessource) CountResourceGroup(oldObject, -1);
  if (newType == kAiActivityGatherRessource) CountResourceGroup(newObject, 1);
}

// The base class is told of workers only, while the unit production hears of figures of any task.
void CAiConstruction::OnFigureAdded(CGdFigure& figure) {
  if (figure.GetTask() == CGdFigure::kTaskWorker) CAiChiefBase::OnFigureAdded(figure);
  m_units->OnFigureAdded(figure);
}

void CAiConstruction::OnFigureRemoved(CGdFigure& figure) { m_units->OnFigureRemoved(figure); }

void CAiConstruction::OnBuildingUpgradeAdded(uint32_t upgrade) {
  m_buildings->OnUpgradeDone(upgrade);
  m_units->OnUpgradeDone(upgrade);
}

// --- the think step ----------------------------------------------------------------------------

void CAiConstruction::FillGroupsFromPool() {
  // Walks a copy of the group table, so that moving workers cannot disturb the iteration.
  for (const auto& [type, ref] : std::multimap<int32_t, SGdEntityRef>(m_groups)) {
    // Read again for each group because the moves before it use up the pool.
    const uint32_t pool = m_factory->GetPoolSize();
    if (pool == 0) return;
    const CAiGroup* group = AiGetGroup(ref);
    if (!group || group->GetSizeGroup() == 0) continue;
    const auto members = static_cast<uint32_t>(group->GetFigures().size());
    // Moves what the group lacks, limited by the pool: a group of size 4 with 1 member and a pool
    // of 2 gets 2. A size of 0 was skipped above.
    if (group->GetSizeGroup() > members) m_factory->MoveRandom(ref, std::min(group->GetSizeGroup() - members, pool));
  }
}

// Closes ordered buildings by their value in the blackboard. A 0 is replaced by the current step
// and the entry stays; 0xFFFFFFFF is refunded and erased; other values are left alone. The stamp
// keeps a later pass from closing the same plan again.
void CAiConstruction::EndStalePlans() {
  const CAiClan* clan = Clan();
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (!blackboard) return;
  auto& ordered = blackboard->GetOrderedBuildings();
  for (auto it = ordered.begin(); it != ordered.end();) {
    if (it->second != 0 && it->second != 0xFFFFFFFF) {
      ++it;
      continue;
    }
    m_buildings->NotePlanEnded(it->first);
    if (it->second == 0) {
      it->second = ConstructionStep();
      ++it;
      continue;
    }
    // A construction that ended without its building gives back its try
    // and the goods it held.
    blackboard->SetTryToBuild(blackboard->GetTryToBuild() > 0 ? blackboard->GetTryToBuild() - 1 : 0);
    // These are the costs that were reserved when the construction started, computed again from
    // the building type. Goods outside the array were not reserved and are skipped.
    AiGoods costs;
    AiAddCosts(it->first, 2, costs);
    for (const auto& [good, amount] : costs) {
      if (good < kGoods) m_reserved[good] -= static_cast<int32_t>(amount);
    }
    it = ordered.erase(it);
  }
}

// Matches by object type alone, whatever the kind of activity. The pointers are borrowed from the
// groups, so use them before a group changes its activity or goes away.
std::vector<CAiActivity*> CAiConstruction::ActivitiesForObject(uint32_t object) const {
  std::vector<CAiActivity*> found;
  for (const auto& [type, ref] : m_groups) {
    const CAiGroup* group = AiGetGroup(ref);
    CAiActivity* activity = group ? group->GetActivity() : nullptr;
    if (activity && activity->GetObjectType() == object) found.push_back(activity);
  }
  return found;
}

// Brings the helpers and the deposit figures up to date first, so that the gatherers told at the
// end work with a blackboard that already knows the building.
void CAiConstruction::OnBuildingAdded(CGdBuilding& building) {
  m_units->OnBuildingAdded(building);
  m_buildings->OnBuildingAdded(building);
  const CAiClan* clan = Clan();
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (!blackboard) return;
  blackboard->CountDeposits();
  blackboard->UpdateBuildingDeposits(building.GetId());
  // A result of 0 means the building belongs to no good, and no gatherer is concerned.
  const uint32_t good = ClassifyFactionTypeId(building.GetTypeId(), clan->GetFraction());
  if (good == 0) return;
  // Gatherers of that good may now have a nearer drop-off.
  for (CAiActivity* activity : ActivitiesForObject(good)) activity->OnBuildingAdded(building, 0);
}

void CAiConstruction::OnBuildingRemoved(CGdBuilding& building) {
  const CAiClan* clan = Clan();
  if (clan) {
    const uint32_t faction = clan->GetFraction();
    // Losing a building of this type drops the pending building request, because Decide treats
    // that type differently once none is owned.
    if (building.GetTypeId() == GetFactionTypeId09(faction)) m_buildings->ClearRequest();
    const uint32_t good = ClassifyFactionTypeId(building.GetTypeId(), faction);
    if (good != 0) {
      for (CAiActivity* activity : ActivitiesForObject(good)) activity->OnBuildingRemoved(building, 0);
    }
  }
  // The helpers are told even if the clan is no longer found, so they do not keep a building that
  // is gone.
  m_units->OnBuildingRemoved(building);
  m_buildings->OnBuildingRemoved(building);
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (blackboard) blackboard->GetResourceBuildings().erase(building.GetId());
}

// Finds repairers in three stages: a new group from the free workers, a group already repairing
// this building, or a busy group that is switched over. Once three repair groups exist, further
// damage is ignored.
void CAiConstruction::OnBuildingDamaged(CGdBuilding& building) {
  constexpr uint32_t kRepairGroup = 5;
  if (m_groups.count(kRepairGroup) > 2) return;
  if (m_factory->GetPoolSize() != 0) {
    CAiGroup* group = AiCreateGroup(std::make_unique<CAiActivityRepairBuilding>(m_clan, building.GetRef(), 1), m_clan,
                                    kRepairGroup, 0);
    // The whole pool goes to the repair, not just a part of it.
    m_factory->FillRandom(group->GetRef(), m_factory->GetPoolSize());
    RegisterGroup(*group, "AiConstruction");
    return;
  }
  const auto repairs = m_groups.equal_range(kRepairGroup);
  for (auto it = repairs.first; it != repairs.second; ++it) {
    const CAiGroup* group = AiGetGroup(it->second);
    const CAiActivity* activity = group ? group->GetActivity() : nullptr;
    // For a repair activity the object type is the id of the building, so this finds a repair of
    // the same building already under way.
    if (activity && activity->GetObjectType() == building.GetId()) return;
  }
  // The copy is needed because the table is keyed by group type and SetActivity is given a new
  // type. Groups come in rising order of type, so gatherers (2) are taken before builders (3).
  // Groups of type 1 and locked groups are left alone.
  for (const auto& [type, ref] : std::multimap<int32_t, SGdEntityRef>(m_groups)) {
    CAiGroup* group = AiGetGroup(ref);
    if (!group || group->GetGroupType() == 1 || group->GetLockChange() != 0) continue;
    if (group->GetGroupType() == 2) {
      // A gathering group qualifies unless its good's count already fell to 0.
      const CAiActivity* activity = group->GetActivity();
      const auto count = activity ? m_resGroups.find(activity->GetObjectType()) : m_resGroups.end();
      if (count != m_resGroups.end() && count->second == 0) continue;
    }
    std::unique_ptr<CAiActivity> repair = std::make_unique<CAiActivityRepairBuilding>(m_clan, building.GetRef(), 1);
    group->SetActivity(repair, kRepairGroup);
    return;
  }
}

// Creates the activity for a building request and commits the clan to it: the try count goes up,
// the plan is noted and the drafted costs are reserved. Call it only with m_planned holding the
// costs of this building and a group ready to take the activity. Null means that nothing was
// committed.
std::unique_ptr<CAiActivity> CAiConstruction::NewConstructActivity(const SAiProductionRequest& request) {
  const CAiClan* clan = Clan();
  std::unique_ptr<CAiActivity> activity;
  const uint32_t faction = clan ? clan->GetFraction() : 0;
  // Buildings with these ids are placed in a defence zone if the personality has any; without
  // zones they are built like normal buildings.
  static constexpr uint32_t kTowers[] = {120, 154, 138, 198, 167, 176};
  const bool tower = std::find(std::begin(kTowers), std::end(kTowers), request.ID) != std::end(kTowers);
  CAiPersonality* personality = clan ? clan->GetPersonality() : nullptr;
  if (request.ID <= 0xFFFF && ClassifyFactionTypeId(static_cast<uint16_t>(request.ID), faction) != 0) {
    activity = std::make_unique<CAiActivityConstructBuildingResource>(m_clan, request.ID, 0);
  } else if (tower && personality && !personality->GetDefenseZones().empty()) {
    for (const auto& [ref, zone] : personality->GetDefenseZones()) {
      // A zone is free while its tower reference is empty, which is the case if either its
      // category or its id is 0. The first free zone is enough to start.
      if (ref.category == kGdCategoryAreaDefense && (zone.Tower.category == 0 || zone.Tower.id == 0)) {
        activity = std::make_unique<CAiActivityConstructBuildingDefense>(m_clan, request.ID, 1);
        break;
      }
    }
  } else {
    activity = std::make_unique<CAiActivityConstructBuildingNormal>(m_clan, request.ID, 1);
  }
  if (!activity) {
    // Every defence area has its tower.
    m_buildings->ClearRequest();
    return nullptr;
  }
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (blackboard) blackboard->SetTryToBuild(blackboard->GetTryToBuild() + 1);
  m_buildings->NotePlanStarted(request);
  // Turns the draft into a reserve and clears it, so the same costs cannot be booked twice. The
  // reserve falls again through ReleaseReservedGoods, or in EndStalePlans if the construction ends
  // without its building.
  for (uint32_t g = 0; g < kGoods; ++g) m_reserved[g] += m_planned[g];
  m_planned.fill(0);
  return activity;
}

// Returns 1 if a group took on the construction, else 0 with the request left to the caller.
// Gathering groups are preferred; a new group is made only if none can be switched. The limit on
// running tries is tested first.
int CAiConstruction::AssignConstruction(const SAiProductionRequest& request) {
  const CAiClan* clan = Clan();
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (!blackboard || blackboard->GetTryToBuild() >= m_buildingsSimultanous) return 0;
  for (const auto& [type, ref] : std::multimap<int32_t, SGdEntityRef>(m_groups)) {
    CAiGroup* group = AiGetGroup(ref);
    const CAiActivity* current = group ? group->GetActivity() : nullptr;
    if (!current || group->GetGroupType() == 1 || group->GetLockChange() != 0) continue;
    // The activity's object must have a group count above 0, which is true of a good being
    // gathered. Groups without such an object are passed over.
    const auto count = m_resGroups.find(current->GetObjectType());
    if (count == m_resGroups.end() || count->second == 0) continue;
    // Created only after a group is found, because creating the activity already reserves the
    // goods.
    std::unique_ptr<CAiActivity> construct = NewConstructActivity(request);
    if (!construct) return 0;
    group->SetActivity(construct, 3);
    return 1;
  }
  uint32_t stamps = 0;
  for (const auto& [good, mark] : blackboard->GetGoodsUnavailable()) stamps += mark.step;
  // A new group takes two workers and needs a pool of at least three, so it does not use up the
  // last free worker. A good marked with a step other than 0 also prevents it.
  if (m_factory->GetPoolSize() <= 2 || stamps != 0) return 0;
  std::unique_ptr<CAiActivity> construct = NewConstructActivity(request);
  if (!construct) return 0;
  CAiGroup* group = AiCreateGroup(std::move(construct), m_clan, 3, 0);
  m_factory->FillRandom(group->GetRef(), 2);
  RegisterGroup(*group, "AiConstruction");
  return 1;
}

// Handles the building type that Decide singles out while the clan owns none. If goods are short,
// it tries a building that supplies a missing good instead, and the original request stays
// pending. Returns 1 if a construction was assigned or the requested one is already in hand.
int CAiConstruction::BuildFirstBuilding(const SAiProductionRequest& request) {
  const CAiClan* clan = Clan();
  const auto& table = CResMain::Instance()->GetBuildingRTSTable();
  const auto record = request.ID <= 0xFFFF ? table.find(static_cast<uint16_t>(request.ID)) : table.end();
  if (!clan || record == table.end()) return 0;
  const uint32_t faction = clan->GetFraction();
  m_planned.fill(0);
  std::map<uint16_t, int64_t> shortfalls;
  bool affordable = true;
  for (const SResCost& c : record->second.GetCosts()) {
    const uint32_t free = GetFreeGoodAmount(c.Resource, clan->GetGoodAmount(c.Resource));
    if (free < c.Amount) {
      affordable = false;
      // A type of 0 means the faction has no building for this good. One that is already owned or
      // may not be planned cannot help either, so the shortage is then simply waited out.
      const uint16_t producer = GetFactionTypeIdByKind(c.Resource, faction);
      if (producer != 0 && !OwnsBuildingOfType(producer) && m_buildings->MayPlan(producer)) {
        // With costs of 400 and 150 free, 250 is noted for the producer. Types are tried in rising
        // order of id.
        shortfalls[producer] += static_cast<int64_t>(c.Amount) - free;
      }
    }
    if (c.Resource < kGoods) m_planned[c.Resource] += c.Amount;
  }
  if (!shortfalls.empty()) {
    m_planned.fill(0);
    for (const auto& [type, missing] : shortfalls) {
      const SAiProductionRequest resource{2, type, 0, request.Rank};
      // ReserveBuildingCosts comes first because it replaces the draft with the costs of the
      // supplying building, which AssignConstruction then books.
      if (ReserveBuildingCosts(type) && m_buildings->MayPlan(type) && m_buildings->HasPlanInHand(resource) == 0) {
        return AssignConstruction(resource);
      }
    }
    return 0;
  }
  if (affordable) {
    if (m_buildings->HasPlanInHand(request) != 0) {
      m_buildings->ClearRequest();
      return 1;
    }
    const int assigned = AssignConstruction(request);
    if (assigned == 1) m_buildings->ClearRequest();
    return assigned;
  }
  m_planned.fill(0);
  return 0;
}

// Type 0 stands for no building of that kind and counts as not owned.
bool CAiConstruction::OwnsBuildingOfType(uint16_t type) const {
  const CAiClan* clan = Clan();
  return clan && type != 0 && !clan->GetBuildingsOfType(type).empty();
}

// Adds up what the pending requests and the unit production want. The result goes to the
// blackboard and decides whether goods of rank 1 are gathered.
AiGoods CAiConstruction::NeededGoods() const {
  AiGoods needed;
  const SAiProductionRequest& b = m_buildings->GetRequest();
  if (b.ID != 0) {
    AiAddCosts(b.ID, b.Type, needed);
  } else {
    // Without a building request a fixed amount of good 1 is asked for, so the list is not empty
    // and gathering goes on.
    needed[1] += 200;
  }
  const SAiProductionRequest& u = m_units->GetRequest();
  if (u.ID != 0) AiAddCosts(u.ID, u.Type, needed);
  for (const auto& [good, amount] : m_units->GetNeededUnitGoods()) needed[good] += amount;
  const CAiClan* clan = Clan();
  const CGtGameSettings* settings = GetGdGameSettings();
  if (clan && settings && settings->GetGameMode() == 3 && OwnsBuildingOfType(GetFactionTypeId08(clan->GetFraction()))) {
    needed[5] += 250;
  }
  return needed;
}

// Compares the gathering groups with the share each good should have, dissolves the surplus and
// creates what is missing. Candidates follow the order of the rank table, which matters when the
// pool runs short.
void CAiConstruction::DecideResourceGroups() {
  CAiClan* clan = Clan();
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (!blackboard) return;
  AiGoods needed = NeededGoods();
  // Must be read before the list is moved to the blackboard, after which its content can no longer
  // be relied on.
  const bool anyNeeded = !needed.empty();
  blackboard->GetGoodsNeeded() = std::move(needed);

  const uint32_t faction = clan->GetFraction();
  const bool ownsHome = OwnsBuildingOfType(GetFactionTypeId09(faction));
  std::vector<SAiResourceCandidate> candidates;
  for (const auto& [rank, good32] : blackboard->GetRanksGood()) {
    if (rank == 0) continue;
    const auto good = static_cast<uint32_t>(good32);
    if (!IsGoodAllowed(good, true)) continue;
    // Without the home building a good is considered only if the clan owns the building that
    // belongs to it.
    if (!ownsHome && !OwnsBuildingOfType(GetFactionTypeIdByKind(good, faction))) continue;
    if (!anyNeeded && rank == 1) continue;
    SAiResourceCandidate k;
    k.good = good;
    const auto groups = m_resGroups.find(good);
    // Starts at minus the existing groups; PlanResourceGroups adds the target, so its sign then
    // tells surplus from need.
    k.weight = groups == m_resGroups.end() ? 0 : -static_cast<int32_t>(std::min<uint32_t>(groups->second, INT32_MAX));
    const auto rel = blackboard->GetRelativeNumberGroups().find(good);
    k.relative = rel == blackboard->GetRelativeNumberGroups().end() ? 0 : rel->second;
    const auto deposits = blackboard->GetDepositCount().find(good);
    k.hasDeposits = deposits != blackboard->GetDepositCount().end();
    k.deposits = k.hasDeposits ? deposits->second : 0;
    candidates.push_back(k);
  }
  const SAiResourcePlan plan = PlanResourceGroups(m_factory->GetPoolSize(), m_totalResourceGroups, candidates);
  if (plan.newGroups == 0) return;

  // Dissolve gathering groups of goods that have more groups than their share.
  std::vector<CAiGroup*> dissolve;
  for (const auto& [type, ref] : m_groups) {
    CAiGroup* group = AiGetGroup(ref);
    const CAiActivity* activity = group ? group->GetActivity() : nullptr;
    if (!activity || activity->GetType() != kAiActivityGatherRessource) continue;
    for (SAiResourceCandidate& k : candidates) {
      if (k.good == activity->GetObjectType() && k.weight < 0) {
        dissolve.push_back(group);
        // Each chosen group covers one of the surplus: a weight of -2 selects two groups and then
        // stands at 0.
        ++k.weight;
        break;
      }
    }
  }
  // Released only after the search, since a deleted group may leave m_groups and would disturb the
  // loop above.
  for (CAiGroup* group : dissolve) group->Release();

  for (SAiResourceCandidate& k : candidates) {
    for (; k.weight > 0; --k.weight) {
      std::unique_ptr<CAiActivity> gather = AiCreateGatherActivity(m_clan, k.good);
      if (!gather) break;
      CAiGroup* group = AiCreateGroup(std::move(gather), m_clan, 2, 2);
      m_factory->FillRandom(group->GetRef(), plan.perGroup);
      RegisterGroup(*group, "AiConstruction");
      // The group was created with its activity already in place, so it is counted here rather
      // than as a change of activity.
      CountResourceGroup(k.good, 1);
    }
    // Stops once the pool cannot fill another group; the goods further down wait for a later step.
    if (m_factory->GetPoolSize() < plan.perGroup) break;
  }

  // More workers than the goods can use in pairs: top every group up by one.
  if (static_cast<uint64_t>(blackboard->GetRanksGood().size()) * plan.perGroup < clan->GetWorkerCount()) {
    // With 5 ranked goods and pairs this starts at 11 workers. The copy protects the loop while
    // workers are moved.
    for (const auto& [type, ref] : std::multimap<int32_t, SGdEntityRef>(m_groups)) {
      if (m_factory->GetPoolSize() == 0) break;
      m_factory->MoveRandom(ref, 1);
    }
  }
}

// Returns the requests to try now, in order. One left out usually stays pending for the next step.
// With two requests, urgency (rank 2) decides first, then a small army, then whether both need the
// same goods.
std::vector<SAiProductionRequest> CAiConstruction::OrderRequests() {
  const SAiProductionRequest u = m_units->GetRequest();
  const SAiProductionRequest b = m_buildings->GetRequest();
  const bool hasU = u.ID != 0, hasB = b.ID != 0;
  if (!hasU && !hasB) return {};
  if (!hasB) return {u};
  if (!hasU) return {b};
  const CAiClan* clan = Clan();
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (!clan || !blackboard || !clan->GetPersonality()) return {};
  // An urgent building goes before units, except for an urgent worker, which the clan needs to
  // build at all.
  if (b.Rank == 2) return u.Rank == 2 && IsWorkerUnit(u.ID) ? std::vector{u} : std::vector{b};
  if (u.Rank == 2) return {u};
  // With fewer than five warriors, counting those in production, units go before defence
  // buildings.
  if (clan->GetWarriorCount() + clan->GetWarriorCountQueue() < 5 && b.Type == 2 &&
      blackboard->IsDefenseBuildingType(static_cast<uint16_t>(b.ID))) {
    return {u};
  }
  float x = clan->GetPersonality()->GetFactorUnitBuilding();
  if (m_buildings->GetMilitary().GetNumberOfBuildings() > 2 && m_buildings->GetResource().GetNumberOfBuildings() > 2) {
    // Raises the threshold below, so an established clan may spend more on units before a building
    // gets its turn.
    x += 0.1f;
  }
  AiGoods buildingCosts, unitCosts;
  AiAddCosts(b.ID, b.Type, buildingCosts);
  AiAddCosts(u.ID, 1, unitCosts);
  const bool compete = std::any_of(buildingCosts.begin(), buildingCosts.end(), [&](const auto& c) {
    const auto other = unitCosts.find(c.first);
    return c.second != 0 && other != unitCosts.end() && other->second != 0;
  });
  // Nothing is shared, so both can be tried in the same step.
  if (!compete) return {b, u};
  const AiGoods& usedUnits = blackboard->GetGoodsUsedUnits();
  const AiGoods& usedBuildings = blackboard->GetGoodsUsedBuilding();
  for (uint32_t good = 1; good <= 5; ++good) {
    const auto unitsUsed = usedUnits.find(good);
    const auto buildingsUsed = usedBuildings.find(good);
    // With x = 0.5, 1000 of a good spent on buildings and 600 on units, 600 > 500 gives the turn
    // to the building; at 400 units would go on. One such good among 1 to 5 is enough, and goods
    // missing from either list are ignored.
    if (unitsUsed != usedUnits.end() && buildingsUsed != usedBuildings.end() &&
        static_cast<float>(unitsUsed->second) > x * static_cast<float>(buildingsUsed->second)) {
      return {b};
    }
  }
  // The losing building request is dropped rather than kept waiting.
  m_buildings->ClearRequest();
  return {u};
}

// The order matters. Existing groups are filled before new ones use the pool, and gathering is
// planned with the requests left from the previous step. Stale plans are closed before the helpers
// decide, so that their tries and goods are available again. A request that cannot be met is left
// pending.
void CAiConstruction::Decide() {
  CDbgProfileScope sample(kDbgProfAiConstructionDecide);
  CAiClan* clan = Clan();
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (!blackboard) return;
  FillGroupsFromPool();
  DecideResourceGroups();
  EndStalePlans();
  m_units->Decide();
  // No new building is chosen while the unit production objects or the limit of running
  // constructions is reached.
  if (m_units->MayBuild() && blackboard->GetTryToBuild() < m_buildingsSimultanous) m_buildings->Decide();
  const CResMain& data = *CResMain::Instance();
  for (const SAiProductionRequest& r : OrderRequests()) {
    if (r.Type == 3) {
      const auto& table = data.GetBuildingUpgradeTable();
      const auto upgrade = table.find(static_cast<uint16_t>(r.ID));
      if (upgrade == table.end() || !CanAfford(upgrade->second.GetCosts()) ||
          CGdCommands::CheckCmdBuildingUpgrade(r.Parameter, r.ID) == 0) {
        continue;
      }
      // Upgrades do not pass through m_reserved, unlike buildings: the command is issued at once.
      m_buildings->NotePlanStarted(r);
      CGdCommands::DoCmdBuildingUpgrade(clan->GetId(), r.Parameter, static_cast<uint16_t>(r.ID));
      m_buildings->ClearRequest();
      AiGoods costs;
      AiAddCosts(r.ID, 3, costs);
      // The spending noted here and for units below is what OrderRequests compares to balance the
      // two.
      blackboard->AddGoodsUsedBuilding(costs);
    } else if (r.Type == 4) {
      const auto& table = data.GetUnitUpgradeTable();
      const auto upgrade = table.find(static_cast<uint16_t>(r.ID));
      if (upgrade == table.end()) continue;
      // The set is ordered, so the building with the lowest id does the research.
      const std::set<uint32_t> labs = clan->GetBuildingsOfType(upgrade->second.GetBuildingType());
      if (labs.empty() || !CanAfford(upgrade->second.GetCosts()) ||
          CGdCommands::CheckCmdUnitUpgrade(*labs.begin(), r.ID) == 0) {
        continue;
      }
      CGdCommands::DoCmdUnitUpgrade(clan->GetId(), *labs.begin(), r.ID);
      m_buildings->ClearRequest();
      AiGoods costs;
      AiAddCosts(r.ID, 4, costs);
      blackboard->AddGoodsUsedBuilding(costs);
    } else if (r.Type == 1) {
      if (!data.UnitExistsRTS(r.ID)) continue;
      std::vector<SResCost> costs = data.UnitGetRTS(r.ID).GetCosts();
      if (IsWorkerUnit(r.ID)) {
        const float factor = CGdPlayerBase::GetWorkerCountFactor(clan);
        // Worker prices depend on the number of workers, and fractions are cut off: 25 × 1.25
        // becomes 31.
        for (SResCost& c : costs) c.Amount = static_cast<uint16_t>(static_cast<float>(c.Amount) * factor);
      }
      const CGdIdAdministration* registry = GetGdIdAdministration();
      // The request holds only an id, and the entity may be gone or be something else by now; both
      // end in null.
      auto* building = registry ? dynamic_cast<CGdBuilding*>(registry->GetEntity(r.Parameter)) : nullptr;
      auto* production = building ? static_cast<CGdAspectUnitProductionRTS*>(
                                        building->GetAspect(kGdAspectTypeUnitProductionRTS))
                                  : nullptr;
      // Units are ordered only into an empty queue, so goods are not tied up behind other
      // production.
      if (!CanAfford(costs) || !production || production->GetQueueLength() != 0) continue;
      const CResUnitID unit(r.ID, 2);
      if (!production->CanProduce(unit) || !production->Produce(unit, 0)) {
        // The building refused the unit, so the list of possible units is renewed and the request
        // waits.
        blackboard->UpdatePossibleUnits();
        continue;
      }
      m_units->ClearRequest();
      if (CGdFigure::IsSpecialUnitId(r.ID)) m_units->SetSpecialQueued();
      AiGoods used;
      for (const SResCost& c : costs) used[c.Resource] += c.Amount;
      blackboard->AddGoodsUsedUnits(used);
      m_units->NoteUnitOrdered(r.ID);
    } else if (r.Type == 2) {
      // The first building of this type takes its own path, which may start a supplying building
      // instead and clears the request itself when appropriate.
      const bool first = r.ID == GetFactionTypeId09(clan->GetFraction()) &&
                         !OwnsBuildingOfType(static_cast<uint16_t>(r.ID));
      if (first) {
        BuildFirstBuilding(r);
      } else if (ReserveBuildingCosts(r.ID) && AssignConstruction(r) == 1) {
        // Cleared only once a group has the work; otherwise the same building is tried again in
        // the next step.
        m_buildings->ClearRequest();
      }
    }
  }
}

// --- record ------------------------------------------------------------------------------------

void CAiConstruction::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const {
  // The order must stay the same as in the loading constructor, and a change to the block needs a
  // new kBlockVersion.
  CAiChiefBase::Save(out, mode, save);
  m_buildings->Save(out, mode, save);
  m_units->Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kBlockVersion);
  WriteGoodsArray(out, m_planned, true);
  WriteGoodsArray(out, m_reserved, true);
  StreamWrite<uint32_t>(out, m_totalResourceGroups);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_resGroups.size()));
  for (const auto& [good, count] : m_resGroups) {
    StreamWrite<uint32_t>(out, good);
    StreamWrite<uint32_t>(out, count);
  }
  if (save) save->SaveSinkInfo(this, kSinkSave);
}

// Feeds the state behind the decisions into the checksum. A change of order or content changes the
// value, so games being compared must write it identically.
void CAiConstruction::WriteCrc(CBaseStreamOutput& out) const {
  CAiChiefBase::WriteCrc(out);
  StreamWrite<uint8_t>(out, m_buildingsSimultanous);
  m_buildings->WriteCrc(out);
  m_units->WriteCrc(out);
  WriteGoodsArray(out, m_planned, false);
  WriteGoodsArray(out, m_reserved, false);
  StreamWrite<uint32_t>(out, m_totalResourceGroups);
  for (const auto& [good, count] : m_resGroups) {
    StreamWrite<uint32_t>(out, good);
    StreamWrite<uint32_t>(out, count);
  }
}

// Writes the checksum first and then the values behind it as text, so that two dumps can be
// compared part by part.
void CAiConstruction::DumpDesync(CBaseStreamTextOutput& out) const {
  // The checksum is itself an output stream, so WriteCrc can write straight into it.
  CBaseChecksum32 crc;
  WriteCrc(crc);
  const auto i = [](int64_t v) { return std::to_string(v); };
  out.Write("# CAiConstruction #\nCrc: " + i(crc.GetValue()) + "\n");
  CAiChiefBase::DumpDesync(out);
  out.Write("# CAiConstruction #\nBuildings Simultanous: " + i(m_buildingsSimultanous) + "\n");
  m_buildings->DumpDesync(out);
  m_units->DumpDesync(out);
  for (const auto& [label, goods] : {std::pair<const char*, const GoodsArray*>{"m_aPlanedGoodsAmount", &m_planned},
                                     {"m_aReservedGoodsAmount", &m_reserved}}) {
    out.Write(std::string(label) + " size: " + i(kGoods) + "\n");
    for (const int32_t v : *goods) out.Write("\t Amount : " + i(v) + "\n");
  }
  out.Write("TotalRessourceGroups : " + i(m_totalResourceGroups) + "\n");
  out.Write("m_mResGroups size: " + i(static_cast<int64_t>(m_resGroups.size())) + "\n");
  for (const auto& [good, count] : m_resGroups) out.Write("\t Good : " + i(good) + "\t Amount : " + i(count));
  out.Write("# \\CAiConstruction #\n");
}
