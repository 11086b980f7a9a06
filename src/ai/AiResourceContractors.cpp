/*
 * Picks the next building or upgrade order for a computer clan from a flat tech tree that both
 * contractor kinds store and load the same way. Each Decide() walks the tree highest rank first
 * and turns entries into requests through RequestBuilding or RequestUpgrade; a request with ID 0
 * means there is nothing to order. The resource kind may first ask for housing, then weighs its
 * other buildings against the goods on the clan's blackboard. The defence kind prefers upgrades of
 * standing buildings to new ones. Disabled entries sort to the front, so each walk has to skip
 * them.
 */
#include "ai/AiResourceContractors.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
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

namespace {
uint32_t ContractorGameMode() {
  const CGtGameSettings* settings = GetGdGameSettings();
  // Without settings the mode is 1, which means the housing cap of 5 and the plain weighting.
  return settings ? settings->GetGameMode() : 1;
}

const CGdBuilding* ContractorBuilding(uint32_t id) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // Yields null without a registry and, through the dynamic_cast, for an id whose entity is no
  // building; callers test for it.
  return registry ? dynamic_cast<const CGdBuilding*>(registry->GetEntity(id)) : nullptr;
}

const CGdAspectBuildingUpgrade* UpgradeAspect(const CGdBuilding& building) {
  return static_cast<const CGdAspectBuildingUpgrade*>(building.GetAspectConst(kGdAspectTypeBuildingUpgrade));
}
}  // namespace

// --- the flat kinds' block --------------------------------------------------------------------

CAiFlatContractor::CAiFlatContractor(const SGdEntityRef& clan, const char* name) : CAiBuildingContractor(clan) {
  m_name = name;
  m_techTree = std::make_unique<CAiTechTree>();
}

CAiFlatContractor::CAiFlatContractor(const SGdEntityRef& clan, const char* name, CBaseStreamInput& in,
                                     uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CAiBuildingContractor(clan, in, mode, load) {
  m_name = name;
  // Only a savegame carries this kind's block. The base constructor has already consumed the base
  // block, matching the order in which Save writes the two.
  if (mode == kGdModeSavegame) {
    const uint8_t version = StreamRead<uint8_t>(in);
    if (version != kKindVersion) {
      throw std::runtime_error("CAiFlatContractor::CAiFlatContractor: wrong file version! (Version: " +
                               std::to_string(version) + ")");
    }
    if (!m_techTree) m_techTree = std::make_unique<CAiTechTree>(in, mode, load);
  }
  // Other modes read no tree here, yet SortedEntries dereferences m_techTree unchecked, so at
  // least an empty one must exist.
  if (!m_techTree) m_techTree = std::make_unique<CAiTechTree>();
}

void CAiFlatContractor::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const {
  if (mode != kGdModeSavegame) return;
  SaveBase(out);
  StreamWrite<uint8_t>(out, kKindVersion);
  m_techTree->Save(out, mode, save);
}

// Sorts in place, so the new order also reaches Save and the tree's WriteCrc. The unchecked cast
// requires m_techTree to be a CAiTechTree.
std::vector<CAiTechTreeData>& CAiFlatContractor::SortedEntries() {
  auto& tree = static_cast<CAiTechTree&>(*m_techTree);
  tree.Sort();
  return tree.GetEntries();
}

// --- resource buildings ---------------------------------------------------------------------

SAiProductionRequest CAiResourceBuilding::Decide() {
  const CAiClan* clan = GetClan();
  if (!clan) return {};
  const auto limit = static_cast<float>(clan->GetWarriorLimitEffective());
  const auto warriors = static_cast<float>(clan->GetWarriorCount() + clan->GetWarriorCountQueue());
  // With a limit of 50, 31 warriors give 0.62 and trigger the housing step, 30 do not; from a
  // limit of 100 on it is skipped. Testing for 0 first keeps the division defined.
  if (limit == 0.0f || (warriors / limit > kArmyRatio && limit < static_cast<float>(kUnitLimit))) {
    bool goOn = true;
    const SAiProductionRequest housing = DecideHousing(goOn);
    if (!goOn) return housing;
  }
  return DecideWeighted();
}

// Needs a clan, which Decide has checked. goOn comes in true and is cleared in two cases: a
// running housing upgrade or an actual request.
SAiProductionRequest CAiResourceBuilding::DecideHousing(bool& goOn) {
  const CAiClan* clan = GetClan();
  const uint32_t faction = clan->GetFraction();
  const uint16_t housing = GetFactionTypeId07(faction);
  uint32_t firstUpgrade = 0;
  if (housing != 0) {
    const auto& upgrades = CResMain::Instance()->BuildingGetRTS(housing).GetUpgrades();
    if (!upgrades.empty()) firstUpgrade = upgrades.front().GetID();
  }
  const uint32_t mode = ContractorGameMode();
  const uint32_t most = mode == 2 || mode == 3 ? 6 : 5;
  bool building = false, upgrade = false;
  for (const CAiTechTreeData& e : SortedEntries()) {
    if (e.Rank == CAiTechTreeData::kDisabled || e.InBuild != 0) continue;
    if (e.Id == housing) {
      // InBuild is 0 here, so the cap tests Number alone: in mode 1 a Number of 5 rules out
      // another building.
      if (e.InBuild + e.Number < most) building = true;
    } else if (firstUpgrade != 0 && e.Id == firstUpgrade) {
      upgrade = true;
    }
  }
  if (!building && !upgrade) return {};
  bool underConstruction = false, busy = false, lacking = false;
  if (building) {
    for (const uint32_t id : clan->GetBuildingsOfType(housing)) {
      const CGdBuilding* b = ContractorBuilding(id);
      if (!b || !b->IsAlive()) continue;
      if (!b->IsComplete()) {
        underConstruction = true;
        continue;
      }
      const CGdAspectBuildingUpgrade* aspect = UpgradeAspect(*b);
      if (!aspect) continue;
      if (aspect->GetRunningUpgrader() != 0) {
        busy = true;
      } else if (!aspect->HasUpgrade(firstUpgrade)) {
        lacking = true;
      }
    }
  }
  // A running upgrade outranks the other findings and holds back the weighted step as well, so
  // this call orders nothing.
  if (busy) {
    goOn = false;
    return {};
  }
  // Unfinished housing blocks only more housing; goOn stays true and the weighted step still runs.
  if (underConstruction) return {};
  SAiProductionRequest r;
  if (lacking && upgrade) {
    r = RequestUpgrade(firstUpgrade);
  } else if (building) {
    r = RequestBuilding(housing);
  }
  // An empty request leaves goOn true, so housing that cannot be ordered does not hold up the
  // other buildings.
  if (r.ID != 0) goOn = false;
  return r;
}

SAiProductionRequest CAiResourceBuilding::DecideWeighted() {
  CAiClan* clan = GetClan();
  CAiBlackboard* blackboard = clan->GetBlackboard();
  if (!blackboard) return {};
  const uint32_t faction = clan->GetFraction();
  const uint16_t housing = GetFactionTypeId07(faction);
  const uint32_t mode = ContractorGameMode();
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const auto players = static_cast<float>(
      registry ? registry->GetCategoryCount(kGdCategoryAiClan) + registry->GetCategoryCount(kGdCategoryPlayer) : 0);
  CAiMain* main = AiGetMain();
  const std::map<uint32_t, uint32_t>* shares =
      main && main->HasResourceMap() ? &main->GetResourceMap().GetDepositCount() : nullptr;
  // Ordered by weight, so begin() is the lowest and wins. emplace keeps the first of equal
  // weights, which is the one earlier in rank order.
  std::map<float, SAiProductionRequest> table;
  // A copy: RequestBuilding may not reorder, but keeps the walk independent.
  const std::vector<CAiTechTreeData> entries = SortedEntries();
  for (const CAiTechTreeData& e : entries) {
    if (e.Rank == CAiTechTreeData::kDisabled || e.Id == housing || e.Upgrade == 1 || e.InBuild > 0) continue;
    const uint32_t good = ClassifyFactionTypeId(static_cast<uint16_t>(e.Id), faction);
    if (!blackboard->IsGoodAvailable(good)) continue;
    const SAiProductionRequest r = RequestBuilding(e.Id);
    if (r.ID == 0) continue;
    uint32_t threshold = 500;
    float share = 0.0f;
    if (mode != 1 && players > 0.0f && shares) {
      const auto v = shares->find(good);
      if (v != shares->end() && v->second > 0) {
        // The share of deposits per clan or player: 12 on the map among 4 give 3. A share below 2
        // is raised to 2 afterwards.
        share = static_cast<float>(v->second) / players;
        threshold = 2000;
      }
    }
    share = std::max(2.0f, share);
    const auto count = blackboard->GetDepositCount().find(good);
    // A good missing from the counts is scarce, just as one missing from the amounts is low.
    const bool scarce = count == blackboard->GetDepositCount().end() || static_cast<float>(count->second) < share;
    const auto amount = blackboard->GetDepositAmount().find(good);
    const bool low = amount == blackboard->GetDepositAmount().end() || amount->second < threshold;
    float u = 1.0f;
    if (mode == 1 || mode == 2) {
      // In these modes u stays 1, and a type already counted drops out once its good is neither
      // scarce nor low.
      if (e.Number > 0 && !scarce && !low) continue;
    } else {
      // Small factors favour a type. Scarce and low give 0.5 * 0.2 = 0.1; neither of them, with
      // Number above 0, gives 50 * 50 = 2500.
      u = scarce ? 0.5f : (e.Number > 0 ? 50.0f : 1.0f);
      if (low) {
        u *= 0.2f;
      } else if (e.Number > 0) {
        u *= 50.0f;
      }
    }
    const auto needed = blackboard->GetGoodsNeeded().find(good);
    // Demand divides the factor: a needed value of 4 turns 0.1 into 0.025.
    if (needed != blackboard->GetGoodsNeeded().end()) u /= static_cast<float>(needed->second);
    // Rank 0 weighs infinite: chosen only without another candidate.
    const float w = u * (static_cast<float>(e.Number) + 1.0f / static_cast<float>(e.Rank));
    if (w > 0.0f) table.emplace(w, r);
  }
  return table.empty() ? SAiProductionRequest() : table.begin()->second;
}

// --- defence buildings ----------------------------------------------------------------------

SAiProductionRequest CAiDefenseBuilding::Decide() {
  const CAiClan* clan = GetClan();
  if (!clan) return {};
  SAiProductionRequest chosen;
  const std::vector<CAiTechTreeData> entries = SortedEntries();
  // The walk goes on after a building qualifies, because a later upgrade entry can still return at
  // once and win over it.
  for (const CAiTechTreeData& e : entries) {
    if (e.Rank == CAiTechTreeData::kDisabled) continue;
    if (e.Upgrade == 1) {
      if (m_numberOfBuildings < kBuildingsBeforeUpgrades) continue;
      const uint16_t type = CResMain::Instance()->BuildingUpgradeGet(static_cast<uint16_t>(e.Id)).GetBuildingID();
      const std::set<uint32_t> standing = clan->GetBuildingsOfType(type);
      // Skips the scan once Number covers the standing buildings of the type: with 3 standing,
      // Number 3 skips and 2 goes on.
      if (e.Number >= standing.size()) continue;
      for (const uint32_t id : standing) {
        const CGdBuilding* b = ContractorBuilding(id);
        if (!b || !b->IsAlive() || !b->IsComplete()) continue;
        const CGdAspectBuildingUpgrade* aspect = UpgradeAspect(*b);
        if (!aspect || aspect->HasUpgrade(e.Id)) continue;
        const SAiProductionRequest r = RequestUpgrade(e.Id);
        // An empty request moves on to the next building instead of ending the search.
        if (r.ID != 0) return r;
      }
    } else if (e.Number < kMaxOfOneType &&
               clan->CheckRequirements(
                   CResMain::Instance()->BuildingGetRTS(static_cast<uint16_t>(e.Id)).GetRequirements())) {
      // Overwrites an earlier choice: if ranks 9 and 4 both qualify, the request for rank 4
      // remains.
      chosen = RequestBuilding(e.Id);
    }
  }
  return chosen;
}
