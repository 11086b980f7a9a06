// The military contractor's decision: which branch, which step, and when a
// unit upgrade takes the request's place.
#include <algorithm>
#include <map>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "ai/AiMilitaryBuilding.h"
#include "ai/AiPersonality.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"
#include "res/ResUnitUpgrade.h"

namespace {
constexpr uint32_t kFactionDemon = 9;
// Building types that Decide may request ahead of the normal branch choice, each until one is
// finished or in construction.
constexpr uint32_t kPvPTypes[] = {122, 140, 156, 185, 196, 211};

// The clan's finished, living buildings of the type with an upgrade aspect.
template <class Fn>
void ForStandingUpgradable(const CAiClan& clan, uint16_t type, Fn&& fn) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  for (const uint32_t id : clan.GetBuildingsOfType(type)) {
    const auto* b = dynamic_cast<const CGdBuilding*>(registry->GetEntity(id));
    if (!b || !b->IsAlive() || !b->IsComplete()) continue;
    const auto* aspect = static_cast<const CGdAspectBuildingUpgrade*>(b->GetAspectConst(kGdAspectTypeBuildingUpgrade));
    if (aspect) fn(*aspect);
  }
}

// Returns 0 for an upgrade missing from the game data, which DecideFaction9 takes as a sign to
// leave that rule out.
uint16_t BuildingOfUpgrade(uint32_t upgrade) {
  const CResMain& data = *CResMain::Instance();
  const auto& table = data.GetBuildingUpgradeTable();
  const auto it = table.find(static_cast<uint16_t>(upgrade));
  return it == table.end() ? 0 : it->second.GetBuildingID();
}
}  // namespace

CAiTechTreeBranchData CAiMilitaryBuilding::StepData(const SAiTechTreeStep& step) const {
  CAiTechTreeBranchData d;
  static_cast<const CAiTechTreeBranching&>(*m_techTree).GetBranchData(d, step.Id, step.Upgrade);
  return d;
}

// Without a clan or blackboard the count is 0, which holds Decide in its opening phase and
// ChooseUnitUpgrade at no result.
uint32_t CAiMilitaryBuilding::PossibleUnitCount() const {
  const CAiClan* clan = GetClan();
  return clan && clan->GetBlackboard() ? static_cast<uint32_t>(clan->GetBlackboard()->GetPossibleUnits().size()) : 0;
}

bool CAiMilitaryBuilding::ClanHasUnit(uint32_t unit) const {
  const CAiClan* clan = GetClan();
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!clan || !registry) return false;
  CGdEntityIterator it(*registry, kGdCategoryFigure);
  while (CGdEntity* e = it.Next()) {
    const auto* f = dynamic_cast<const CGdFigure*>(e);
    if (f && f->GetOwner() == clan->GetId() && f->GetUnitId() == unit) return true;
  }
  return false;
}

bool CAiMilitaryBuilding::DecideFaction9(SAiProductionRequest& out) {
  CAiClan* clan = GetClan();
  // An amount of 499 triggers the extra entry, 500 does not.
  if (clan->GetGoodAmount(1) < 500) clan->AddGoodEntry(1, 2000);
  if (clan->GetGoodAmount(4) < 500) clan->AddGoodEntry(4, 1000);
  m_need61 = m_need62 = m_need64 = false;
  const std::pair<uint32_t, uint8_t> seen[] = {{58, kSeen58}, {59, kSeen59}, {60, kSeen60}};
  for (const auto& [upgrade, flag] : seen) {
    const uint16_t type = BuildingOfUpgrade(upgrade);
    if (type == 0) continue;
    const uint8_t bit = flag;
    const uint32_t u = upgrade;
    ForStandingUpgradable(*clan, type, [&](const CGdAspectBuildingUpgrade& a) {
      // Bits are only added here, so a stage once seen stays unlocked even if the building is lost
      // later.
      if (a.GetRunningUpgrader() != 0 || a.HasUpgrade(u)) m_seen |= bit;
    });
  }
  if (const uint16_t type = BuildingOfUpgrade(61); type != 0) {
    ForStandingUpgradable(*clan, type, [&](const CGdAspectBuildingUpgrade& a) {
      const bool running = a.GetRunningUpgrader() != 0;
      // One building is enough to set a flag. An idle one without 61 sets only the first, one with
      // 61 but not 62 only the second, one with both neither; a running upgrade sets both.
      if (running || !a.HasUpgrade(61)) m_need61 = true;
      if (running || (!a.HasUpgrade(62) && a.HasUpgrade(61))) m_need62 = true;
    });
  }
  CAiTechTreeData x4, x8;
  m_techTree->GetEntryCopy(x4, GetFactionTypeId04(kFactionDemon), 0);
  m_techTree->GetEntryCopy(x8, GetFactionTypeId08(kFactionDemon), 0);
  ForStandingUpgradable(*clan, GetFactionTypeId08(kFactionDemon), [&](const CGdAspectBuildingUpgrade& a) {
    if (a.GetRunningUpgrader() != 0 || !a.HasUpgrade(64)) m_need64 = true;
  });
  // The first rule that applies wins, so their order is the build order. One finished and one
  // growing x4 already make two and end the first rule. If no rule applies, Decide goes on to the
  // branches.
  if (x4.Number + x4.InBuild < 2 && x8.Number >= 1 && (m_seen & kSeen58)) {
    out = RequestBuilding(x4.Id);
  } else if (x4.Number >= 1 && (m_seen & kSeen59) && m_need61) {
    out = RequestUpgrade(61);
  } else if (x4.Number >= 1 && (m_seen & kSeen60) && m_need62) {
    out = RequestUpgrade(62);
  } else if (x8.Number >= 1 && m_need64) {
    out = RequestUpgrade(64);
  } else {
    return false;
  }
  return true;
}

SAiProductionRequest CAiMilitaryBuilding::Decide() {
  CAiClan* clan = GetClan();
  if (!clan) return {};
  const uint32_t faction = clan->GetFraction();
  const uint16_t key = GetFactionTypeId09(faction);
  // Nothing else is planned, not even a unit upgrade, until the key building is counted.
  if (GetCount(key, 0) < 1) return RequestBuilding(key);
  if (faction == kFactionDemon) {
    SAiProductionRequest r;
    if (DecideFaction9(r)) return r;
  }

  const uint32_t pu = PossibleUnitCount();
  auto& trunk = Tree().GetTrunk();
  SAiTechTreeBranch* chosen = nullptr;
  uint32_t chosenState = 0;
  CAiTechTreeBranchData step;
  // Lower priority wins, and the strict comparison leaves ties to the branch that comes first in
  // the trunk.
  uint32_t best = 0xFFFFFFFF;
  bool firstStep = false;
  bool haveStep = false;

  // Producer rule: a player-versus-player building not yet had.
  if ((faction == kFactionDemon && pu >= 1) || (faction != kFactionDemon && pu > 3)) {
    for (SAiTechTreeBranch& branch : trunk) {
      if (branch.State == SAiTechTreeBranch::kExhausted) continue;
      const auto s = std::find_if(branch.Steps.begin(), branch.Steps.end(), [](const SAiTechTreeStep& x) {
        return x.Upgrade == 0 && std::find(std::begin(kPvPTypes), std::end(kPvPTypes), x.Id) != std::end(kPvPTypes);
      });
      if (s == branch.Steps.end()) continue;
      const CAiTechTreeBranchData d = StepData(*s);
      if (d.Number + d.InBuild >= 1) continue;
      chosen = &branch;
      chosenState = branch.State;
      step = d;
      if (d.Id != 0) {
        haveStep = true;
        break;
      }
    }
  }

  if (!haveStep) {
    for (SAiTechTreeBranch& branch : trunk) {
      // Read as unsigned, a priority still at -1 becomes 0xFFFFFFFF and so is not below the
      // starting value of best.
      const auto h = static_cast<uint32_t>(branch.Priority);
      const uint32_t s = branch.State;
      const auto choose = [&] {
        chosen = &branch;
        chosenState = s;
      };
      // With fewer than two possible units the strategy is ignored: only a branch whose first step
      // brings a unit (priority 1) will do, and the first such branch is taken.
      if (pu < 2) {
        if (h == 1) {
          choose();
          firstStep = true;
          break;
        }
        continue;
      }
      if (h == 0 && s != SAiTechTreeBranch::kExhausted) {
        choose();
        break;
      }
      if (m_strategy == kFast) {
        if (h == 1 && s != SAiTechTreeBranch::kExhausted) {
          choose();
          break;
        }
        if (s != SAiTechTreeBranch::kExhausted && h < best) {
          choose();
          best = h;
        }
      } else if (m_strategy == kDeep) {
        // A later branch must beat the current choice in state and in priority. Once a branch with
        // priority 30 is chosen, one with 20 in the same state does not replace it.
        if (static_cast<int32_t>(s) > static_cast<int32_t>(chosenState) && h < best) {
          choose();
          best = h;
        }
      } else if (m_strategy == kFlat) {
        if (h < best && (s == SAiTechTreeBranch::kOpen || s == SAiTechTreeBranch::kWorked)) {
          choose();
          best = h;
        }
      }
    }
    // Both changes last beyond this decision. With no branch left, kFlat turns into kDeep but this
    // call still returns nothing, so the deep search starts with the next one. kFast turns into
    // kFlat before the step is picked, so a branch chosen the fast way is already advanced by
    // NextStepFlat.
    if (m_strategy == kFlat && chosenState == 0) m_strategy = kDeep;
    if (m_strategy == kFast && pu >= 3) m_strategy = kFlat;
    if (chosenState == 0 || !chosen) return {};
    if (firstStep) {
      step = NextStepFirst(*chosen);
    } else if (m_strategy == kDeep || m_strategy == kFast) {
      step = NextStepDeep(*chosen, chosenState);
    } else {
      step = NextStepFlat(*chosen);
    }
  }

  SAiProductionRequest r;
  if (step.Id != 0) r = step.Upgrade == 1 ? RequestUpgrade(step.Id) : RequestBuilding(step.Id);
  // The upgrade replaces the branch step, which is not lost: its count is still 0, so a later walk
  // through the branch comes to it again.
  if (const uint32_t u = ChooseUnitUpgrade(); u != 0) {
    r.Type = 4;
    r.ID = u;
  }
  if (r.ID == 0) return {};
  // Tested against the current state, because the step search may have just marked the branch as
  // exhausted.
  if (chosen && chosen->State == SAiTechTreeBranch::kOpen) chosen->State = SAiTechTreeBranch::kWorked;
  return r;
}

// Returns the first step the clan does not have yet. With A finished and B missing it returns B;
// with B in construction it returns nothing and leaves the state alone, so the branch waits. A
// step without an entry or with a disabled rank ends the branch.
CAiTechTreeBranchData CAiMilitaryBuilding::NextStepDeep(SAiTechTreeBranch& branch, uint32_t chosenState) {
  for (const SAiTechTreeStep& s : branch.Steps) {
    const CAiTechTreeBranchData d = StepData(s);
    if (d.Id == 0 || d.Rank == CAiTechTreeData::kDisabled) {
      branch.State = SAiTechTreeBranch::kExhausted;
      return {};
    }
    if (d.InBuild > 0) return {};
    if (d.Number == 0) return d;
  }
  // All steps are there. A branch chosen as open or worked is closed; one chosen in another state,
  // such as kUnitReached, keeps it.
  if (chosenState == SAiTechTreeBranch::kOpen || chosenState == SAiTechTreeBranch::kWorked) {
    branch.State = SAiTechTreeBranch::kExhausted;
  }
  return {};
}

CAiTechTreeBranchData CAiMilitaryBuilding::NextStepFlat(SAiTechTreeBranch& branch) {
  for (const SAiTechTreeStep& s : branch.Steps) {
    const CAiTechTreeBranchData d = StepData(s);
    if (d.Id == 0 || d.Rank == CAiTechTreeData::kDisabled) {
      branch.State = SAiTechTreeBranch::kExhausted;
      return {};
    }
    // Tested before the construction check, so a unit's step counts as reached while it is still
    // being built. In [A, B, C] with B bringing a unit, the walk stops at B and leaves C to
    // NextStepDeep, which does not stop at units.
    if (d.Number + d.InBuild > 0 && d.UnitId != 0) {
      branch.State = SAiTechTreeBranch::kUnitReached;
      return {};
    }
    if (d.InBuild > 0) return {};
    if (d.Number == 0) return d;
  }
  branch.State = SAiTechTreeBranch::kExhausted;
  return {};
}

CAiTechTreeBranchData CAiMilitaryBuilding::NextStepFirst(SAiTechTreeBranch& branch) {
  auto s = branch.Steps.begin();
  const CAiClan* clan = GetClan();
  const uint16_t key = clan ? GetFactionTypeId09(clan->GetFraction()) : 0;
  // Decide has already made sure of the key building, so it is passed over at the head and only
  // the one step after it is considered.
  if (s != branch.Steps.end() && s->Upgrade == 0 && s->Id == key) ++s;
  if (s == branch.Steps.end()) {
    branch.State = SAiTechTreeBranch::kExhausted;
    return {};
  }
  const CAiTechTreeBranchData d = StepData(*s);
  if (d.Id == 0 || d.Rank == CAiTechTreeData::kDisabled) {
    branch.State = SAiTechTreeBranch::kExhausted;
    return {};
  }
  if (d.InBuild > 0 || d.Number >= 1) {
    branch.State = SAiTechTreeBranch::kWorked;
    return {};
  }
  return d;
}

// Works in two passes: the table is reduced to candidates with their alternatives, then a fixed
// list of pairs decides between them. It starts at three possible units, or four when the
// offensive parameter is 50 or more.
uint32_t CAiMilitaryBuilding::ChooseUnitUpgrade() {
  CAiClan* clan = GetClan();
  const CAiMain* main = AiGetMain();
  if (!clan || !clan->GetPersonality() || !clan->GetBlackboard()) return 0;
  const int32_t p3 = clan->GetPersonality()->GetParameter(CAiPersonality::kConstructionOffensive);
  const uint32_t pu = PossibleUnitCount();
  if (pu < (p3 >= 50 ? 4u : 3u)) return 0;
  const auto& possible = clan->GetBlackboard()->GetPossibleUnits();
  const auto listed = [&](uint32_t id) { return main && main->HasListValue(clan->GetProfileName(), id); };
  const auto usable = [&](const CResUnitUpgrade& v) {
    // The scan over all figures comes last, so it runs only for upgrades that pass the cheaper
    // tests.
    return clan->CheckRequirements(v.GetRequirements()) && possible.count(v.GetUnitID()) != 0 &&
           ClanHasUnit(v.GetUnitID());
  };
  const auto& table = CResMain::Instance()->GetUnitUpgradeTable();
  std::map<uint32_t, int64_t> t;
  for (const auto& [id, v] : table) {
    if (listed(id) || clan->HasUnitUpgrade(id) || !usable(v)) continue;
    const uint32_t conditionId = v.GetConditionID();
    // The condition id names the alternative of a pair: owning one rules out the other.
    if (conditionId != 0 && clan->HasUnitUpgrade(conditionId)) continue;
    int64_t e = conditionId;
    const auto f = table.find(static_cast<uint16_t>(conditionId));
    if (listed(conditionId)) {
      // The stored value tells the second pass about the alternative: -1 when the profile lists
      // it, 0 when it is not available now, otherwise its id.
      e = -1;
    } else if (f == table.end() || !usable(f->second)) {
      e = 0;
    }
    // A pair is entered once. If 9 and 10 name each other and 9 is visited first, t holds 9 with
    // the value 10, and 10 is skipped.
    if (t.count(id) != 0 || (e != 0 && t.count(static_cast<uint32_t>(e)) != 0)) continue;
    t.emplace(id, e);
  }
  const auto junction = [&](uint32_t j) { return clan->GetBlackboard()->GetJunction(j) != 0; };
  CGtRandom& random = GdRequireRandom("CAiMilitaryBuilding::ChooseUnitUpgrade");
  struct SPair {
    uint32_t first, second;
  };
  // Earlier pairs have precedence, and random numbers are drawn only for pairs that reach their
  // rule.
  const SPair pairs[] = {{9, 10}, {12, 11}, {14, 13}, {15, 16}, {17, 18}};
  for (size_t i = 0; i < std::size(pairs); ++i) {
    auto it = t.find(pairs[i].first);
    if (it == t.end()) it = t.find(pairs[i].second);
    if (it == t.end()) continue;
    const uint32_t k = it->first;
    const int64_t v = it->second;
    // The alternative is barred by the profile, so the candidate is taken without applying the
    // preference.
    if (v == -1) return k;
    uint32_t x = 0;
    switch (i) {
      case 0:
        x = p3 <= 50 ? 9 : 10;
        break;
      case 1:
        x = random.Next(100) <= 50 ? 11 : 12;
        break;
      case 2:
        x = junction(CAiBlackboard::kJunctionHostileFlyer) ? 14 : 13;
        break;
      case 3:
        x = junction(CAiBlackboard::kJunctionHostileSpellUser) || junction(CAiBlackboard::kJunctionPactFound) ? 16 : 15;
        break;
      default:
        x = random.Next(100) > 80 ? 18 : 17;
        break;
    }
    // The preferred id must be the candidate or its available alternative. If only 10 is available
    // and the parameter is 30, the rule prefers 9, neither test holds and the search moves on to
    // the next pair.
    if (k == x || v == static_cast<int64_t>(x)) return x;
  }
  return 0;
}
