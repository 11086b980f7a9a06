/*
 * Routes each building or upgrade of a computer clan to one of three contractors and boils their
 * proposals down to the single request m_request. ContractorOf makes that choice from the building
 * type, so plan notes, queries and building events reach the contractor whose tech tree should
 * hold the entry. A new clan's trees are filled here from the game data, while a savegame lets the
 * contractors read their own. Decide asks military first, then resource and defence; a pending
 * request holds back the weaker proposals, but an urgent or a resource proposal may still replace
 * it.
 */
#include "ai/AiBuildingProduction.h"

#include <algorithm>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"

// The three contractors exist before anything else is checked, so the getters can be used even
// when the owner, the AI or the blackboard is absent and the filling is skipped.
CAiBuildingProduction::CAiBuildingProduction(const SGdEntityRef& clan)
    : CAiProductionBase(clan),
      m_resource(std::make_unique<CAiResourceBuilding>(clan)),
      m_military(std::make_unique<CAiMilitaryBuilding>(clan)),
      m_defense(std::make_unique<CAiDefenseBuilding>(clan)) {
  const CAiClan* owner = AiGetClan(clan);
  const CAiMain* main = AiGetMain();
  const CAiBlackboard* blackboard = owner ? owner->GetBlackboard() : nullptr;
  if (!owner || !main || !blackboard) return;
  const std::string& profile = owner->GetProfileName();
  const uint32_t faction = owner->GetFraction();
  AiDependencyMap map;
  for (const auto& [type, record] : CResMain::Instance()->GetBuildingRTSTable()) {
    if (record.GetFraction() != faction || !main->IsBuildingAllowed(record)) continue;
    const bool resource = blackboard->IsResourceBuildingType(type);
    if (!resource && !blackboard->IsDefenseBuildingType(type)) {
      // Every allowed type that is neither resource nor defence ends up here. AddMilitaryBuilding
      // is also handed map, which is gathered over the whole table, so BuildBranches has to wait
      // until the loop is done.
      m_military->AddMilitaryBuilding(type, record, map);
      continue;
    }
    CAiTechTreeBase& tree = resource ? *m_resource->GetTechTree() : *m_defense->GetTechTree();
    // A pair listed for the clan's profile keeps the building (0) or upgrade (1) out of the tree.
    // The two are tested apart: a building left out here still gets its upgrades entered by the
    // loop below.
    if (!main->HasPair(profile, type, 0)) {
      uint32_t rank = 0;
      if (resource) {
        const uint32_t good = ClassifyFactionTypeId(type, faction);
        // The rank of a resource building is the key of the first listed good that equals the
        // building's class. If the list holds good 4 under key 2, a type of class 4 starts with
        // rank 2. Class 0 matches nothing and leaves rank 0.
        for (const auto& [key, listed] : blackboard->GetRanksGood()) {
          if (good != 0 && static_cast<uint32_t>(listed) == good) {
            rank = key;
            break;
          }
        }
      }
      tree.AddEntry(type, 0, rank);
    }
    for (const CResBuildingUpgrade& upgrade : record.GetUpgrades()) {
      if (!main->HasPair(profile, upgrade.GetID(), 1)) tree.AddEntry(upgrade.GetID(), 1, 0);
    }
  }
  m_military->BuildBranches(map);
}

CAiBuildingProduction::CAiBuildingProduction(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode,
                                             CGdListenerLoadSaveLoad* load)
    : CAiProductionBase(clan, in, mode) {
  // Save writes nothing outside savegame mode, so nothing of the contractors is read here either
  // and they start afresh, without the filling a new clan gets.
  if (mode != kGdModeSavegame) {
    m_resource = std::make_unique<CAiResourceBuilding>(clan);
    m_military = std::make_unique<CAiMilitaryBuilding>(clan);
    m_defense = std::make_unique<CAiDefenseBuilding>(clan);
    return;
  }
  m_resource = std::make_unique<CAiResourceBuilding>(clan, in, mode, load);
  m_military = std::make_unique<CAiMilitaryBuilding>(clan, in, mode, load);
  m_defense = std::make_unique<CAiDefenseBuilding>(clan, in, mode, load);
}

CAiBuildingProduction::~CAiBuildingProduction() {
  m_defense.reset();
  m_military.reset();
  m_resource.reset();
}

void CAiBuildingProduction::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const {
  if (mode != kGdModeSavegame) return;
  CAiProductionBase::Save(out, mode, save);
  // The contractor blocks carry no marker of their own at this level; the loading constructor
  // finds them by this order alone, so a change here needs the same change there.
  m_resource->Save(out, mode, save);
  m_military->Save(out, mode, save);
  m_defense->Save(out, mode, save);
}

void CAiBuildingProduction::WriteCrc(CBaseStreamOutput& out) const {
  CAiProductionBase::WriteCrc(out);
  m_resource->WriteCrc(out);
  m_military->WriteCrc(out);
  m_defense->WriteCrc(out);
}

void CAiBuildingProduction::DumpDesync(CBaseStreamTextOutput& out) const {
  CAiProductionBase::DumpDesync(out);
  m_resource->DumpDesync(out);
  m_military->DumpDesync(out);
  m_defense->DumpDesync(out);
}

// Finds the contractor by building type. An upgrade is first traced to its building through the
// upgrade table; an unknown one gives type 0. Whatever is not classed as resource or defence falls
// to military, and so does everything while the clan or its blackboard cannot be found.
CAiBuildingContractor& CAiBuildingProduction::ContractorOf(uint32_t id, uint32_t upgrade) const {
  uint32_t type = id;
  if (upgrade == 1) {
    const auto& table = CResMain::Instance()->GetBuildingUpgradeTable();
    // The table has 16-bit keys. Without the range test an id such as 0x10005 would be cut to 5
    // and find another upgrade.
    const auto it = id <= 0xFFFF ? table.find(static_cast<uint16_t>(id)) : table.end();
    type = it == table.end() ? 0 : it->second.GetBuildingID();
  }
  const CAiClan* clan = AiGetClan(m_clan);
  const CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (blackboard && type <= 0xFFFF) {
    if (blackboard->IsResourceBuildingType(static_cast<uint16_t>(type))) return *m_resource;
    if (blackboard->IsDefenseBuildingType(static_cast<uint16_t>(type))) return *m_defense;
  }
  return *m_military;
}

// --- notes of the chief ----------------------------------------------------------------------

void CAiBuildingProduction::NotePlanPlaced(uint32_t id, uint32_t upgrade) {
  ContractorOf(id, upgrade).OnPlanPlaced(id, upgrade);
}

void CAiBuildingProduction::NotePlanDone(const CGdBuilding& building) {
  ContractorOf(building.GetTypeId(), 0).OnPlanDone(building);
}

// For an upgrade request the ID names the upgrade and Parameter the building that carries it, so
// the contractor is found through that building's type. If the building is gone, type 0 is looked
// up instead. The plan is then counted under the request's own ID.
void CAiBuildingProduction::NotePlanStarted(const SAiProductionRequest& request) {
  uint32_t type = 0;
  if (request.Type == 2) {
    type = request.ID;
  } else if (request.Type == 3) {
    const CGdIdAdministration* registry = GetGdIdAdministration();
    const auto* b = registry ? dynamic_cast<const CGdBuilding*>(registry->GetEntity(request.Parameter)) : nullptr;
    type = b ? b->GetTypeId() : 0;
  }
  ContractorOf(type, 0).OnPlanStarted(request.ID, request.Type == 3 ? 1 : 0);
}

void CAiBuildingProduction::NotePlanEnded(uint32_t type) { ContractorOf(type, 0).OnPlanEnded(type, 0); }

// Tells only whether the tree has an entry for the type, not whether it could be built at this
// moment.
bool CAiBuildingProduction::MayPlan(uint32_t type) const { return ContractorOf(type, 0).HasEntry(type, 0); }

// Returns the number of plans in build rather than a plain yes or no, and takes request.ID as a
// building type.
uint32_t CAiBuildingProduction::HasPlanInHand(const SAiProductionRequest& request) const {
  return ContractorOf(request.ID, 0).GetInBuild(request.ID, 0);
}

CAiTechTreeData* CAiBuildingProduction::ReleaseBoost(uint32_t id, uint32_t upgrade) {
  return ContractorOf(id, upgrade).ReleaseBoost(id, upgrade);
}

void CAiBuildingProduction::ResetRanks() {
  m_resource->ResetRanks();
  m_defense->ResetRanks();
  m_military->ResetRanks();
}

void CAiBuildingProduction::OnSavegameLoaded() {
  m_resource->OnSavegameLoaded();
  m_defense->OnSavegameLoaded();
  m_military->OnSavegameLoaded();
}

// --- buildings ---------------------------------------------------------------------------------

namespace {
// Null for a building without upgrades. The static cast relies on the aspect constant standing for
// exactly this class.
const CGdAspectBuildingUpgrade* UpgradesOf(const CGdBuilding& building) {
  return static_cast<const CGdAspectBuildingUpgrade*>(building.GetAspectConst(kGdAspectTypeBuildingUpgrade));
}
}  // namespace

void CAiBuildingProduction::OnBuildingAdded(CGdBuilding& building) {
  NotePlanPlaced(building.GetTypeId(), 0);
  if (const CGdAspectBuildingUpgrade* upgrades = UpgradesOf(building)) {
    for (const auto& [id, status] : upgrades->GetUpgrades()) NotePlanPlaced(id, 1);
  }
}

void CAiBuildingProduction::OnBuildingRemoved(CGdBuilding& building) {
  // An upgrade belongs to the contractor of its building's type, so one lookup serves the building
  // and its upgrades. Only finished upgrades are counted out.
  CAiBuildingContractor& contractor = ContractorOf(building.GetTypeId(), 0);
  contractor.OnBuildingRemoved(building.GetTypeId(), 0, building.IsComplete());
  if (const CGdAspectBuildingUpgrade* upgrades = UpgradesOf(building)) {
    for (const auto& [id, status] : upgrades->GetUpgrades()) {
      if (status == CGdAspectBuildingUpgrade::kStatusFinished) contractor.OnBuildingRemoved(id, 1, true);
    }
  }
}

void CAiBuildingProduction::OnUpgradeDone(uint32_t upgrade) { NotePlanPlaced(upgrade, 1); }

// --- the proposal ------------------------------------------------------------------------------

void CAiBuildingProduction::Decide() {
  CAiClan* clan = AiGetClan(m_clan);
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  CGtGameSettings* settings = GetGdGameSettings();
  if (!clan || !blackboard || !settings || !clan->GetPersonality()) return;
  // Takes the proposal by value, so the contractor's answer keeps its own rank.
  const auto ordinary = [](SAiProductionRequest r) {
    r.Rank = 1;
    return r;
  };
  const uint32_t faction = clan->GetFraction();
  const SAiProductionRequest m = m_military->Decide();
  const uint16_t key = GetFactionTypeId09(faction);
  // A clan without a single building of the key type, the one CAiClan::GetHeadquarters looks for,
  // drops everything else: the request becomes urgent, replaces a pending one, and the other
  // contractors are not asked in this cycle.
  if (m.ID == key && clan->GetBuildingsOfType(key).empty()) {
    m_request = m;
    m_request.Rank = 2;
    return;
  }
  const SAiProductionRequest r = m_resource->Decide();
  const SAiProductionRequest d = m_defense->Decide();
  if (m_military->GetConstructsBuild() > 4) blackboard->SetJunction(CAiBlackboard::kJunctionWantMilitary, 1);
  // Drawn before the branches, even where the result goes unused. Moving it behind a condition
  // would change how often the game's random source is asked.
  const uint32_t draw = GdRandomDraw(*settings, 100);
  const int32_t c = clan->GetPersonality()->GetParameter(CAiPersonality::kConstructionOffensive);
  const auto possible = static_cast<uint32_t>(blackboard->GetPossibleUnits().size());

  if (r.ID != 0) {
    // A resource proposal of class 0 is taken at once, even over a pending request.
    if (ClassifyFactionTypeId(static_cast<uint16_t>(r.ID), faction) == 0) {
      m_request = ordinary(r);
      return;
    }
    if (r.Type == 2) {
      const uint32_t inBuild = m_resource->GetInBuild(r.ID, 0);
      const uint32_t number = m_resource->GetNumber(r.ID, 0);
      if (inBuild == 0) {
        const auto housing = static_cast<uint32_t>(clan->GetBuildingsOfType(GetFactionTypeId07(faction)).size());
        const uint32_t others = m_resource->GetNumberOfBuildings() - housing;
        const float half = static_cast<float>(clan->GetWorkerCount()) * 0.5f;
        // With none of the type in build, the first one is always wanted. A further one needs more
        // than 2 possible units and enough workers: with 6 other buildings the bound is 2 * 6 + 4
        // = 16, so half the workers must reach 16, which takes 32 workers.
        if (number == 0 || (possible > 2 && half >= 2.0f * static_cast<float>(others) + 4.0f)) {
          m_request = ordinary(r);
          return;
        }
      }
    }
  }
  // From here on a request still waiting to be carried out is left alone.
  if (!m_request.IsEmpty()) return;
  // Defence counts as saturated once the clan has as many buildings of the proposed type as
  // defence zones plus 10. With 3 zones, military goes first from 13 such buildings on.
  if (d.Type == 2 && m.ID != 0 && clan->GetPersonality() &&
      clan->GetBuildingsOfType(static_cast<uint16_t>(d.ID)).size() >=
          clan->GetPersonality()->GetDefenseZones().size() + 10) {
    m_request = ordinary(m);
    return;
  }
  // A value of 100 rules defence out altogether, even when military has nothing to propose.
  if (c == 100) {
    if (m.ID != 0) m_request = ordinary(m);
    return;
  }
  const int32_t threshold = std::max(c, 40);
  const bool fewMilitary = settings->GetGameMode() == 3
                               ? m_military->GetNumberOfBuildings() + m_military->GetPlanned() < 4
                               : possible < 3;
  // Defence needs a draw at or above the threshold, which is never below 40. With c at 25, a draw
  // of 39 goes to military and 40 to defence. While military is thin, its proposal wins whatever
  // the draw. If defence loses and military has none, the request stays empty.
  if (d.ID != 0 && !(fewMilitary && m.ID != 0) && static_cast<int32_t>(draw) >= threshold) {
    m_request = ordinary(d);
  } else if (m.ID != 0) {
    m_request = ordinary(m);
  }
}
