/*
 * Turns the game data's requirements for one faction's buildings and upgrades into branches,
 * chains of steps that the chosen strategy later works through. CollectDependencies registers the
 * tree entries and fills a map from prerequisite to dependents; BuildTrunk then uses up that map
 * to link branches, cut disabled steps and set priorities, so the two run in that order and a
 * rebuild needs a freshly collected map. Later events work on the same trunk: a new entry is
 * spliced in, a lost building reopens its branches, and an old save gets its tree rebuilt around
 * the stored counters.
 */
#include "ai/AiMilitaryBuilding.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "base/BaseStream.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResMain.h"
#include "res/ResUnitRTS.h"

namespace {
constexpr uint32_t kAbilityMarksTarget = 102;
constexpr uint32_t kFactionPact = 3;
// RecordEnabledUnits passes over these unit ids, so they neither enter m_enabledUnits nor mark a
// step as one that brings a unit.
constexpr uint32_t kSkippedUnits[] = {80, 95, 107, 177, 194};

template <class TList>
uint32_t CountOf(const TList& steps, const SAiTechTreeStep& step) {
  return static_cast<uint32_t>(std::count(steps.begin(), steps.end(), step));
}
}  // namespace

CAiMilitaryBuilding::CAiMilitaryBuilding(const SGdEntityRef& clan) : CAiBuildingContractor(clan) {
  m_name = "Military";
  m_techTree = std::make_unique<CAiTechTreeBranching>();
  const CGtGameSettings* settings = GetGdGameSettings();
  const uint32_t r = GdRequireRandom("CAiMilitaryBuilding::CAiMilitaryBuilding").Next(100);
  if (settings && settings->GetGameMode() == 3) {
    m_strategy = r < 80 ? kFast : kDeep;
  } else {
    // One draw settles the strategy: a 60 gives kFlat here but would give kFast in game mode 3,
    // where kFlat is not drawn at all.
    m_strategy = r < 50 ? kFast : (r < 75 ? kFlat : kDeep);
  }
}

CAiMilitaryBuilding::CAiMilitaryBuilding(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode,
                                         CGdListenerLoadSaveLoad* load)
    : CAiBuildingContractor(clan, in, mode, load) {
  m_name = "Military";  // not stored: the kind's own, as when new
  m_strategy = kDeep;
  if (mode != kGdModeSavegame) {
    if (!m_techTree) m_techTree = std::make_unique<CAiTechTreeBranching>();
    return;
  }
  m_loadedVersion = StreamRead<uint8_t>(in);
  // The old layouts are read field by field although nothing is kept, because whatever follows in
  // the stream must start at the right position. A count of 2 here consumes four 32-bit values.
  const auto pairs = [&in](uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      StreamRead<uint32_t>(in);
      StreamRead<uint32_t>(in);
    }
  };
  const auto oldBranches = [&] {
    const uint32_t m = StreamRead<uint32_t>(in);
    for (uint32_t i = 0; i < m; ++i) {
      StreamRead<uint32_t>(in);
      StreamRead<uint32_t>(in);
      pairs(StreamRead<uint32_t>(in));
      StreamRead<uint32_t>(in);
    }
  };
  switch (m_loadedVersion) {
    case 4:
    case 3:
      m_strategy = StreamRead<uint32_t>(in);
      if (m_loadedVersion == 4) m_seen = StreamRead<uint8_t>(in);
      if (!m_techTree) m_techTree = std::make_unique<CAiTechTreeBranching>(in, mode, load);
      break;
    case 2:
      pairs(StreamRead<uint32_t>(in));
      oldBranches();
      break;
    case 1:
      pairs(StreamRead<uint32_t>(in));
      pairs(StreamRead<uint32_t>(in));
      oldBranches();
      StreamRead<uint32_t>(in);
      break;
    default:
      throw std::runtime_error("CAiMilitaryBuilding::CAiMilitaryBuilding: wrong file version! (Version: " +
                               std::to_string(m_loadedVersion) + ")");
  }
}

// The order strategy, seen flags, tree has to match the version 4 path of the loading constructor;
// a change of layout needs a new kKindVersion and its own case there. The tree is used without a
// test, so after an old block OnSavegameLoaded has to run before the next save.
void CAiMilitaryBuilding::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const {
  if (mode != kGdModeSavegame) return;
  SaveBase(out);
  StreamWrite<uint8_t>(out, kKindVersion);
  StreamWrite<uint32_t>(out, m_strategy);
  StreamWrite<uint8_t>(out, m_seen);
  m_techTree->Save(out, mode, save);
}

// Military is whatever the blackboard claims neither as resource nor as defence building. Without
// a clan or blackboard nothing can be ruled out and every type passes.
bool CAiMilitaryBuilding::IsMilitaryType(uint16_t type) const {
  const CAiClan* clan = GetClan();
  const CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  return !blackboard || (!blackboard->IsResourceBuildingType(type) && !blackboard->IsDefenseBuildingType(type));
}

// --- the dependency map ------------------------------------------------------------------------

void CAiMilitaryBuilding::AddMilitaryBuilding(uint16_t type, const CResBuildingRTS& record, AiDependencyMap& map) {
  m_techTree->AddEntry(type, 0, 1);
  const SResRequirements& needs = record.GetRequirements();
  // The first list names building types, the second building upgrades.
  if (needs.HasBuildingTypes()) {
    // The flag decides what the id means: ids from GetBuildingTypes become upgrade steps (1), ids
    // from GetUnitTypes become building steps (0). Only the front id of one list is used, so a
    // building hangs on at most one prerequisite. A building with no requirement gets no place as
    // a dependent and shows up in the map only if something else needs it.
    map[{needs.GetBuildingTypes().front(), 1}].push_back({type, 0});
  } else if (needs.HasUnitTypes()) {
    map[{needs.GetUnitTypes().front(), 0}].push_back({type, 0});
  }
  for (const CResBuildingUpgrade& upgrade : record.GetUpgrades()) {
    const SResRequirements& u = upgrade.GetRequirements();
    const SAiTechTreeStep step{upgrade.GetID(), 1};
    // An upgrade follows another upgrade only when both lists are filled; otherwise it hangs
    // directly on the building it belongs to.
    if (u.HasUnitTypes() && u.HasBuildingTypes()) {
      map[{u.GetBuildingTypes().front(), 1}].push_back(step);
    } else {
      map[{upgrade.GetBuildingID(), 0}].push_back(step);
    }
    m_techTree->AddEntry(upgrade.GetID(), 1, 1);
  }
}

void CAiMilitaryBuilding::CollectDependencies(AiDependencyMap& map, bool allowedOnly) {
  const CAiClan* clan = GetClan();
  const CAiMain* main = AiGetMain();
  if (!clan) return;
  for (const auto& [type, record] : CResMain::Instance()->GetBuildingRTSTable()) {
    if (record.GetFraction() != clan->GetFraction() || !IsMilitaryType(type)) continue;
    if (allowedOnly && main && !main->IsBuildingAllowed(record)) continue;
    AddMilitaryBuilding(type, record, map);
  }
}

// Has to run after CollectDependencies, since FindBranchData can mark only steps that already have
// an entry. If several units need the same step, all are kept in m_enabledUnits, but the entry's
// UnitId ends up as the last one in table order.
void CAiMilitaryBuilding::RecordEnabledUnits() {
  const CAiClan* clan = GetClan();
  if (!clan) return;
  for (const auto& entry : CResMain::Instance()->GetUnitRTSTable()) {
    // Named copies, not structured bindings: the lambda below captures them.
    const auto id = entry.first;
    const auto& unit = entry.second;
    if (std::find(std::begin(kSkippedUnits), std::end(kSkippedUnits), id) != std::end(kSkippedUnits)) continue;
    if (unit.GetFraction() != clan->GetFraction()) continue;
    const SResRequirements& needs = unit.GetRequirements();
    const auto record = [&](const SAiTechTreeStep& key) {
      m_enabledUnits[key].push_back(unit);
      if (CAiTechTreeBranchData* e = Tree().FindBranchData(key.Id, key.Upgrade)) e->UnitId = id;
    };
    if (needs.HasBuildingTypes()) {
      for (const uint16_t u : needs.GetBuildingTypes()) record({u, 1});
    } else {
      for (const uint16_t b : needs.GetUnitTypes()) record({b, 0});
    }
  }
}

// --- branches --------------------------------------------------------------------------------

void CAiMilitaryBuilding::LinkPrerequisite(const SAiTechTreeStep& prerequisite, const SAiTechTreeStep& dependent) {
  bool held = false;
  for (SAiTechTreeBranch& branch : Tree().GetTrunk()) {
    const uint32_t n = CountOf(branch.Steps, dependent);
    for (uint32_t i = 0; i < n; ++i) branch.Steps.push_front(prerequisite);
    held = held || n > 0;
  }
  if (!held) {
    SAiTechTreeBranch branch;
    branch.State = SAiTechTreeBranch::kOpen;
    branch.Steps = {prerequisite, dependent};
    Tree().GetTrunk().push_back(branch);
  }
}

// Works depth first, so the chains behind a dependent exist before the key is put in front of
// them. Each list is emptied as it is used; a key met again, through recursion or the caller's
// loop, adds nothing, and the map cannot serve a second build.
void CAiMilitaryBuilding::ExtendBranches(AiDependencyMap& map, const SAiTechTreeStep& key) {
  const auto it = map.find(key);
  if (it == map.end()) return;
  // Taken out first: requirements that loop back end here.
  const std::vector<SAiTechTreeStep> dependents = std::move(it->second);
  it->second.clear();
  for (const SAiTechTreeStep& d : dependents) {
    ExtendBranches(map, d);
    LinkPrerequisite(key, d);
  }
}

// Removes the dependents before the step itself. The done set ends the recursion when requirements
// form a loop or two paths meet in one step.
void CAiMilitaryBuilding::RemoveWithDependents(AiDependencyMap& map, const SAiTechTreeStep& step) {
  std::set<SAiTechTreeStep, SAiStepLess> done;
  const auto remove = [&](const auto& self, const SAiTechTreeStep& x) -> void {
    if (!done.insert(x).second) return;
    const auto it = map.find(x);
    if (it != map.end()) {
      const std::vector<SAiTechTreeStep> dependents = it->second;
      for (const SAiTechTreeStep& d : dependents) self(self, d);
    }
    m_techTree->RemoveEntry(x.Id, x.Upgrade);
  };
  remove(remove, step);
}

void CAiMilitaryBuilding::Prune(AiDependencyMap& map) {
  // Cutting is order-free: each cut takes the step and the rest of every
  // branch that holds it.
  std::vector<SAiTechTreeStep> disabled;
  // The disabled steps are gathered first because the removals shorten the very branches this loop
  // walks.
  for (const SAiTechTreeBranch& branch : Tree().GetTrunk()) {
    for (const SAiTechTreeStep& s : branch.Steps) {
      const CAiTechTreeData* e = m_techTree->GetEntry(s.Id, s.Upgrade);
      if (e && e->Rank == CAiTechTreeData::kDisabled) disabled.push_back(s);
    }
  }
  for (const SAiTechTreeStep& s : disabled) RemoveWithDependents(map, s);
  // BuildTrunk reads the front step of each branch after this, so no empty branch may stay in the
  // trunk.
  Tree().GetTrunk().remove_if([](const SAiTechTreeBranch& b) { return b.Steps.empty(); });
}

void CAiMilitaryBuilding::BuildTrunk(AiDependencyMap& map) {
  RecordEnabledUnits();
  for (const auto& [key, dependents] : map) ExtendBranches(map, key);
  Prune(map);

  // A hostile faction-3 player (else clan) makes the contractor deep and
  // prefers the branch of the unit that marks its targets.
  CAiClan* clan = GetClan();
  CGdIdAdministration* registry = GetGdIdAdministration();
  bool found = false;
  if (clan && registry) {
    // Clans are searched only when no hostile player of that faction was found, and only a player
    // sets the junction on the blackboard.
    for (const uint32_t category : {kGdCategoryPlayer, kGdCategoryAiClan}) {
      CGdEntityIterator it(*registry, category);
      while (CGdEntity* e = it.Next()) {
        const auto* player = dynamic_cast<const CGdPlayerBase*>(e);
        if (!player || player->GetFraction() != kFactionPact ||
            !registry->GetTeamManager()->IsHostile(clan->GetTeam(), player->GetTeam())) {
          continue;
        }
        found = true;
        if (category == kGdCategoryPlayer && clan->GetBlackboard()) {
          clan->GetBlackboard()->SetJunction(CAiBlackboard::kJunctionPactFound, 1);
        }
      }
      if (found) break;
    }
  }
  // Points into the tree's data list, so entries must not be added or removed before the priority
  // loop below is done.
  const CAiTechTreeBranchData* preferred = nullptr;
  if (found) {
    m_strategy = kDeep;
    const CResMain& data = *CResMain::Instance();
    for (const CAiTechTreeBranchData& e : Tree().GetDataList()) {
      if (e.UnitId == 0 || !data.UnitExistsRTS(e.UnitId)) continue;
      const auto& abilities = data.UnitGetRTS(e.UnitId).GetAbilities();
      if (std::find(abilities.begin(), abilities.end(), kAbilityMarksTarget) != abilities.end()) {
        preferred = &e;
        break;
      }
    }
  }
  for (SAiTechTreeBranch& branch : Tree().GetTrunk()) {
    if (preferred && CountOf(branch.Steps, SAiTechTreeStep{preferred->Id, preferred->Upgrade}) > 0) {
      branch.Priority = 0;
    }
    // Lower priorities are chosen first: 0 for the preferred unit's branch, 1 when the very first
    // step brings a unit, otherwise 10 plus a draw, so a draw of 25 gives 35. A branch that
    // already has a priority keeps it and uses no random number.
    if (branch.Priority != -1) continue;
    CAiTechTreeBranchData first;
    Tree().GetBranchData(first, branch.Steps.front().Id, branch.Steps.front().Upgrade);
    branch.Priority =
        first.UnitId != 0 ? 1 : 10 + static_cast<int32_t>(GdRequireRandom("CAiMilitaryBuilding::BuildTrunk").Next(90));
  }
  Tree().Validate();
}

void CAiMilitaryBuilding::BuildBranches(AiDependencyMap& map) {
  BuildTrunk(map);
  Tree().Validate();
  const CAiClan* clan = GetClan();
  const CAiMain* main = AiGetMain();
  const auto* pairs = clan && main ? main->GetPairs(clan->GetProfileName()) : nullptr;
  if (!pairs) return;
  // The profile's excluded steps are removed once the branches stand, so that each removal also
  // cuts off the steps that come after it.
  for (const auto& [id, flag] : *pairs) m_techTree->RemoveEntry(id, flag);
}

// Splices a single step into the existing trunk, trying three places in turn: before its
// dependents, in a branch of its own, or behind its prerequisites. A step that the map knows
// neither as key nor as dependent changes nothing.
void CAiMilitaryBuilding::InsertIntoBranches(AiDependencyMap& map, const SAiTechTreeStep& x) {
  std::vector<SAiTechTreeStep> prerequisites;
  bool isKey = false;
  for (const auto& [key, dependents] : map) {
    if (key == x) {
      isKey = true;
      bool inserted = false;
      for (const SAiTechTreeStep& d : dependents) {
        for (SAiTechTreeBranch& branch : Tree().GetTrunk()) {
          bool here = false;
          for (auto s = branch.Steps.begin(); s != branch.Steps.end(); ++s) {
            if (*s == d) {
              // With B needed by C, [A, C] becomes [A, B, C]. An exhausted branch goes back to
              // worked because it now has a step to do again.
              branch.Steps.insert(s, x);
              here = true;
            }
          }
          if (here && branch.State == SAiTechTreeBranch::kExhausted) branch.State = SAiTechTreeBranch::kWorked;
          inserted = inserted || here;
        }
      }
      if (inserted) return;
    } else if (CountOf(dependents, x) > 0) {
      prerequisites.insert(prerequisites.end(), CountOf(dependents, x), key);
    }
  }
  if (isKey && prerequisites.empty()) {
    SAiTechTreeBranch branch;
    branch.State = SAiTechTreeBranch::kOpen;
    branch.Steps = {x};
    Tree().GetTrunk().push_back(branch);
    return;
  }
  bool newBranch = false;
  for (const SAiTechTreeStep& q : prerequisites) {
    for (SAiTechTreeBranch& branch : Tree().GetTrunk()) {
      const auto s = std::find(branch.Steps.begin(), branch.Steps.end(), q);
      if (s == branch.Steps.end()) continue;
      // A prerequisite at the end of a branch is simply extended, [A] to [A, x]. If other steps
      // already follow it, as in [A, B], that chain stays as it is and a separate [A, x] is added
      // after the walk over the trunk.
      if (std::next(s) != branch.Steps.end()) {
        newBranch = true;
      } else {
        branch.Steps.push_back(x);
        if (branch.State == SAiTechTreeBranch::kExhausted) branch.State = SAiTechTreeBranch::kWorked;
      }
    }
    if (newBranch) {
      SAiTechTreeBranch branch;
      branch.State = SAiTechTreeBranch::kOpen;
      branch.Steps = {q, x};
      Tree().GetTrunk().push_back(branch);
    }
  }
}

// The fresh entries start at rank 1, so the saved rank and counts are copied over them; saved
// steps that no longer have an entry are dropped. Disabled steps must be removed again here,
// because the pruning inside BuildTrunk ran before their rank was restored.
void CAiMilitaryBuilding::RebuildKeepingEntries(AiDependencyMap& map, const std::vector<CAiTechTreeData>& entries) {
  BuildTrunk(map);
  for (const CAiTechTreeData& copy : entries) {
    CAiTechTreeData* e = m_techTree->GetEntry(copy.Id, copy.Upgrade);
    if (!e) continue;
    e->Rank = copy.Rank;
    e->Number = copy.Number;
    e->InBuild = copy.InBuild;
    if (copy.Rank == CAiTechTreeData::kDisabled) m_techTree->RemoveEntry(copy.Id, copy.Upgrade);
  }
  Tree().Validate();
}

// --- events ------------------------------------------------------------------------------------

void CAiMilitaryBuilding::AddTechTreeEntry(uint32_t id, uint32_t upgrade, uint32_t rank) {
  if (upgrade == 0) {
    const CAiMain* main = AiGetMain();
    const auto type = static_cast<uint16_t>(id);
    if (!IsMilitaryType(type)) return;
    if (main && !main->IsBuildingAllowed(CResMain::Instance()->BuildingGetRTS(type))) return;
  }
  const auto units = m_enabledUnits.find({id, upgrade});
  // Stays 0 until RecordEnabledUnits has filled m_enabledUnits, and also for steps that bring no
  // unit.
  const uint32_t unit = units != m_enabledUnits.end() && !units->second.empty() ? units->second.front().GetID() : 0;
  Tree().AddEntryWithUnit(id, upgrade, rank, unit);
  AiDependencyMap map;
  // Collected without the allowed check, so the new step also finds neighbours that are not
  // allowed at present.
  CollectDependencies(map, false);
  if (!map.empty()) {
    InsertIntoBranches(map, {id, upgrade});
    Tree().Validate();
  }
}

void CAiMilitaryBuilding::ResetRanks() {
  m_techTree->ResetRanks();
  AiDependencyMap map;
  CollectDependencies(map);
  for (const auto& [key, dependents] : map) ExtendBranches(map, key);
  Prune(map);
}

void CAiMilitaryBuilding::OnBuildingRemoved(uint32_t id, uint32_t upgrade, bool finished) {
  CAiBuildingContractor::OnBuildingRemoved(id, upgrade, finished);
  for (SAiTechTreeBranch& branch : Tree().GetTrunk()) {
    if (CountOf(branch.Steps, SAiTechTreeStep{id, upgrade}) == 0) continue;
    // Under kDeep an exhausted branch returns as worked; in all other cases the branch becomes
    // open, including one that had stopped at kUnitReached.
    branch.State = m_strategy == kDeep && branch.State == SAiTechTreeBranch::kExhausted ? SAiTechTreeBranch::kWorked
                                                                                           : SAiTechTreeBranch::kOpen;
  }
}

void CAiMilitaryBuilding::OnSavegameLoaded() {
  // Blocks before version 3 left a flat tree or none: the decision needs
  // branches, so they are rebuilt keeping the stored counters.
  if (m_techTree && m_techTree->IsBranching()) return;
  std::vector<CAiTechTreeData> entries;
  // The cast relies on the test above having ruled out a branching tree. The entries are copied
  // out before the old tree is replaced.
  if (m_techTree) entries = static_cast<CAiTechTree&>(*m_techTree).GetEntries();
  m_techTree = std::make_unique<CAiTechTreeBranching>();
  AiDependencyMap map;
  CollectDependencies(map);
  RebuildKeepingEntries(map, entries);
}
