/*
 * Keeps one group collecting one good until no deposit can be found for it. Update holds its
 * choice in m_idResourceFound, where 0 means that FindResource has to search; a held deposit is
 * either reported for attack or given to the group's idle figures. The search weighs deposits by
 * the groups already listed at each building in the blackboard's table, and SetUsedBuilding keeps
 * this group's entry there up to date. That table is shared through the blackboard, so a choice
 * made here shifts the weights of later searches that read it.
 */
#include "ai/AiActivityGatherRessource.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiMain.h"
#include "ai/AiSeams.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgProfiler.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResFactionTables.h"

namespace {
// Null without a main object or a seam; each caller tests for it.
const IAiWorldSeam* GatherSeam() {
  const CAiMain* main = AiGetMain();
  return main ? main->GetWorldSeam() : nullptr;
}

// Without a path grid no line counts as walkable, so the search finds no candidates.
bool LineWalkable(const SAiPoint& a, const SAiPoint& b) {
  const IGdPathGrid* paths = GetGdPathGrid();
  return paths && AiIsLineWalkable(*paths, a, b);
}
}  // namespace

CAiActivityGatherRessource::CAiActivityGatherRessource(const SGdEntityRef& clan, uint32_t good)
    : CAiActivity(clan), m_resourceType(good) {
  m_type = kAiActivityGatherRessource;
}

// The layout grew by version: up to 3 there are two words to skip, and the three ids came in with
// versions 2, 3 and 4. A field the block lacks keeps its initial value.
CAiActivityGatherRessource::CAiActivityGatherRessource(CBaseStreamInput& in) : CAiActivity(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 1 || version > kBlockVersion) {
    throw std::runtime_error("CAiActivityGatherRessource::CAiActivityGatherRessource: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_resourceType = StreamRead<uint32_t>(in);
  if (version <= 3) {
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
  }
  m_startPosition.x = StreamRead<float>(in);
  m_startPosition.z = StreamRead<float>(in);
  if (version >= 2) m_idResourceUsed = StreamRead<uint32_t>(in);
  if (version >= 3) m_idBuildingUsed = StreamRead<uint32_t>(in);
  if (version >= 4) m_idResourceFound = StreamRead<uint32_t>(in);
}

// The version byte stands between the base block and the fields, where the reading constructor
// expects it.
void CAiActivityGatherRessource::Save(CBaseStreamOutput& out) const {
  CAiActivity::Save(out);
  StreamWrite<uint8_t>(out, kBlockVersion);
  WriteFields(out);
}

void CAiActivityGatherRessource::WriteCrc(CBaseStreamOutput& out) const {
  CAiActivity::WriteCrc(out);
  WriteFields(out);
}

// The stored block and the checksum list the same fields in the same order.
void CAiActivityGatherRessource::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_resourceType);
  StreamWrite<float>(out, m_startPosition.x);
  StreamWrite<float>(out, m_startPosition.z);
  StreamWrite<uint32_t>(out, m_idResourceUsed);
  StreamWrite<uint32_t>(out, m_idBuildingUsed);
  StreamWrite<uint32_t>(out, m_idResourceFound);
}

void CAiActivityGatherRessource::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  const auto u = [](uint32_t v) { return std::to_string(v); };
  out.Write("# CAiActivityGatherRessource #\n");
  out.Write("Crc: " + u(crc.GetValue()) + "\n");
  CAiActivity::DumpDesync(out);
  out.Write("# CAiActivityGatherRessource #\n");
  out.Write("Resource type: " + u(m_resourceType) + "\n");
  out.Write("Startposition x: " + GdFormatFloat(m_startPosition.x) + "\n");
  out.Write("Startposition y: " + GdFormatFloat(m_startPosition.z) + "\n");
  out.Write("Id Resource used: " + u(m_idResourceUsed) + "\n");
  out.Write("Id Building used: " + u(m_idBuildingUsed) + "\n");
  out.Write("Id Resource found: " + u(m_idResourceFound) + "\n");
  out.Write("# \\CAiActivityGatherRessource #\n");
}

// Any new building may offer a shorter way, so the held choice is dropped and the next Update
// searches again.
void CAiActivityGatherRessource::OnBuildingAdded(CGdBuilding& /*building*/, uint32_t /*sector*/) {
  m_idResourceFound = 0;
}

// Only the loss of the building in use matters. Its table entry is not touched here; FindResource
// erases entries of dead buildings.
void CAiActivityGatherRessource::OnBuildingRemoved(CGdBuilding& building, uint32_t /*sector*/) {
  if (building.GetId() == m_idBuildingUsed) m_idResourceFound = 0;
}

// Update calls this on both ways of ending for want of a deposit: the search found none, or the
// held one no longer exists.
void CAiActivityGatherRessource::MarkGoodUnavailable() const {
  const CAiClan* clan = AiGetClan(GetClan());
  if (CAiBlackboard* board = clan ? clan->GetBlackboard() : nullptr) {
    board->SetGoodUnavailable(m_resourceType, 2, AiCurrentStep());
  }
}

// Finishes when the group or blackboard is gone or no deposit is left; otherwise it keeps running,
// also while it waits for an attack or has no idle figure to send.
int CAiActivityGatherRessource::Update(uint32_t sector, const SGdEntityRef& groupRef) {
  CDbgProfileScope sample(kDbgProfAiGatherDecideGroup);
  if (!AiGetGroup(groupRef)) return kFinished;
  const CAiClan* clan = AiGetClan(GetClan());
  CAiBlackboard* board = clan ? clan->GetBlackboard() : nullptr;
  if (!board) return kFinished;
  const auto& buildings = board->GetResourceBuildings();
  // With 3 groups and 5 deposits, 6 is above 5 and the choice is dropped; with 2 groups, 4 is not
  // and it stays.
  const auto used = buildings.find(m_idBuildingUsed);
  // Crowded: more groups than half the deposits around the building.
  if (used != buildings.end() && 2 * used->second.groups.size() > used->second.deposits.size()) m_idResourceFound = 0;
  const uint32_t actor = clan->GetId();
  if (m_idResourceFound == 0) {
    // The search may erase entries of the building table, so the iterator used must not be read
    // after this call.
    const uint32_t found = FindResource(sector, groupRef);
    if (found == 0) {
      CGdCommands::DoCmdGroupStop(actor, CollectIdleFigures(groupRef));
      MarkGoodUnavailable();
      return kFinished;
    }
    m_idResourceFound = found;
  }
  const IAiWorldSeam* seam = GatherSeam();
  SAiDeposit deposit;
  // A held deposit can vanish between two updates. The activity then ends instead of searching
  // again in the same call.
  if (!seam || !seam->FindDeposit(m_idResourceFound, deposit)) {
    MarkGoodUnavailable();
    return kFinished;
  }
  const SAiPoint at{deposit.x, deposit.z};
  if (const CAiInfluenceMapStrategic* hostile = clan->GetInfMapEnemy()) {
    // Both layers must exceed 300 to hold the group back. m_idResourceFound is kept, so the next
    // update tests the same deposit again.
    if (hostile->GetValueAt(at.x, at.z, 3) > 300 && hostile->GetValueAt(at.x, at.z, 1) > 300) {
      // The group waits while the military clears the deposit.
      board->AddAttackThere(at);
      return kRunning;
    }
  }
  // Reached only when the deposit is not held by enemies, so a request made by an earlier update
  // is withdrawn here.
  board->RemoveAttackThere(at);
  const std::vector<uint32_t> idle = CollectIdleFigures(groupRef);
  // The choice is used up once it has been given out, and the next update searches afresh. Without
  // idle figures it stays for later.
  if (!idle.empty()) {
    CGdCommands::DoCmdGroupStop(actor, idle);
    CGdCommands::DoCmdGroupCollectResource(actor, idle, deposit.id);
    m_idResourceUsed = deposit.id;
    m_idResourceFound = 0;
  }
  return kRunning;
}

// Works in two passes: first the deposits listed at the clan's gathering buildings, then, if that
// gives nothing, all deposits of the good in the sector. Returns the deposit id or 0. It also has
// lasting effects: dead buildings leave the table, m_startPosition may be set, and a hit changes
// the building in use.
uint32_t CAiActivityGatherRessource::FindResource(uint32_t sector, const SGdEntityRef& groupRef) {
  const CAiClan* clan = AiGetClan(GetClan());
  CAiBlackboard* board = clan ? clan->GetBlackboard() : nullptr;
  CGdIdAdministration* registry = GetGdIdAdministration();
  const IAiWorldSeam* seam = GatherSeam();
  if (!board || !registry || !seam) return 0;
  const uint32_t faction = clan->GetFraction();
  const uint8_t sizeClass = GetBiggestRadiusType();
  std::vector<SCandidate> candidates;
  // Ascending keys; an equal key goes after the earlier ones.
  const auto add = [&candidates](const SCandidate& c) {
    const auto at = std::upper_bound(candidates.begin(), candidates.end(), c.key,
                                     [](float key, const SCandidate& e) { return key < e.key; });
    candidates.insert(at, c);
  };
  uint32_t count = 0;
  auto& table = board->GetResourceBuildings();
  // The loop advances by hand because erase hands back the next entry; the id and the reference
  // are taken before the step forward.
  for (auto it = table.begin(); it != table.end();) {
    const auto* building = dynamic_cast<const CGdBuilding*>(registry->GetEntity(it->first));
    if (!building || !building->IsAlive()) {
      it = table.erase(it);
      continue;
    }
    const auto& entry = it->second;
    const uint32_t buildingId = it->first;
    ++it;
    if (!CGdBuilding::IsSpecialBuildingType(building->GetTypeId()) &&
        ClassifyFactionTypeId(building->GetTypeId(), faction) != m_resourceType) {
      continue;
    }
    // Counted before the drop-off test, so a building without a reachable delivery point still
    // allows the fallback below.
    ++count;
    SAiPoint r;
    if (!seam->GetDeliveryPoint(buildingId, sizeClass, sector, r)) continue;
    // Set once, from the first delivery point found, and kept from then on, also across saves; the
    // fallback measures from it.
    if (AiIsZeroPoint(m_startPosition)) m_startPosition = r;
    // The group count multiplies the squared distance. A deposit 20 m away gets 400 with one group
    // and 1200 with three, but 0.0004 with none, so unused buildings come first.
    const float w = entry.groups.empty() ? 0.000001f : static_cast<float>(entry.groups.size());
    for (const uint32_t id : entry.deposits) {
      SAiDeposit d;
      if (!IsResourceUsable(sector, id) || !seam->FindDeposit(id, d)) continue;
      const SAiPoint at{d.x, d.z};
      if (!LineWalkable(at, r)) continue;
      const float dx = r.x - d.x, dz = r.z - d.z;
      add({(dx * dx + dz * dz) * w, id, buildingId, r, at});
    }
  }
  if (const uint32_t chosen = PickNearestCandidate(candidates, groupRef)) return chosen;
  // Without a gathering building there is nowhere to deliver, so the fallback is skipped and the
  // remembered ids are cleared.
  if (count == 0) {
    m_idResourceUsed = 0;
    m_idBuildingUsed = 0;
    return 0;
  }
  // Fallback: any deposit near the first drop-off point, away from enemies.
  candidates.clear();
  // The zero point means that no delivery point has been found so far, which leaves nothing to
  // measure from.
  if (AiIsZeroPoint(m_startPosition)) return 0;
  const CAiInfluenceMapStrategic* hostile = clan->GetInfMapEnemy();
  for (const SAiDeposit& d : seam->GetDeposits()) {
    if (!IsResourceUsable(sector, d.id)) continue;
    const uint16_t h1 = hostile ? hostile->GetValueAt(d.x, d.z, 1) : 0;
    const uint16_t h0 = hostile ? hostile->GetValueAt(d.x, d.z, 0) : 0;
    const SAiPoint at{d.x, d.z};
    if (h0 != 0 || h1 >= 300 || !LineWalkable(at, m_startPosition)) continue;
    const float dx = m_startPosition.x - d.x, dz = m_startPosition.z - d.z;
    // Hostility lengthens the distance: 30 m with h1 200 gives 900 * 1.2 = 1080. Building 0 marks
    // a choice tied to no building.
    add({(dx * dx + dz * dz) * (static_cast<float>(h1) * 0.001f + 1.0f), d.id, 0, m_startPosition, at});
  }
  return PickNearestCandidate(candidates, groupRef);
}

// Needs candidates in ascending key order: the loop stops at the first key above the best length,
// as every later key would be above it too. Returns 0 for an empty list; otherwise it also records
// the chosen building.
uint32_t CAiActivityGatherRessource::PickNearestCandidate(const std::vector<SCandidate>& candidates,
                                                          const SGdEntityRef& groupRef) {
  IGdPathGrid* paths = GetGdPathGrid();
  const auto length = [paths](const SCandidate& c) {
    return paths ? std::fabs(paths->GetPathLength({c.point.x, c.point.z}, {c.depositAt.x, c.depositAt.z}, 0))
                 : 0.0f;
  };
  float best = 0.0f;
  const SCandidate* chosen = nullptr;
  for (const SCandidate& c : candidates) {
    if (best == 0.0f) {
      best = length(c);
      chosen = &c;
      continue;
    }
    if (c.key > best) break;
    const float d = length(c);
    if (d < best) {
      best = d;
      chosen = &c;
    }
  }
  if (!chosen) return 0;
  SetUsedBuilding(chosen->building, groupRef);
  return chosen->deposit;
}

// Moves the group's id from the old building's list to the new one. Nothing happens for an empty
// group reference, and an unchanged building is not listed twice, which would double the group's
// weight. Building 0 just takes the group off its old list, as long as the table has no entry 0.
void CAiActivityGatherRessource::SetUsedBuilding(uint32_t building, const SGdEntityRef& groupRef) {
  if (groupRef.category == 0 || groupRef.id == 0) return;
  if (building != m_idBuildingUsed) {
    const CAiClan* clan = AiGetClan(GetClan());
    if (CAiBlackboard* board = clan ? clan->GetBlackboard() : nullptr) {
      auto& table = board->GetResourceBuildings();
      if (const auto old = table.find(m_idBuildingUsed); old != table.end()) {
        auto& groups = old->second.groups;
        const auto it = std::find(groups.begin(), groups.end(), groupRef.id);
        if (it != groups.end()) groups.erase(it);
      }
      if (const auto now = table.find(building); now != table.end()) now->second.groups.push_back(groupRef.id);
    }
  }
  m_idBuildingUsed = building;
}

// The deposit must exist, be accepted by the blackboard, hold this activity's good and lie in the
// given sector. Sector 0 is refused at once, so it can never match a point outside all sectors.
bool CAiActivityGatherRessource::IsResourceUsable(uint32_t sector, uint32_t depositId) const {
  if (sector == 0) return false;
  const IAiWorldSeam* seam = GatherSeam();
  const CAiClan* clan = AiGetClan(GetClan());
  const CAiBlackboard* board = clan ? clan->GetBlackboard() : nullptr;
  SAiDeposit d;
  if (!seam || !board || !seam->FindDeposit(depositId, d)) return false;
  if (!board->IsDepositUsable(&d) || d.good != m_resourceType) return false;
  return AiSectorAt(d.x, d.z) == sector;
}

std::vector<uint32_t> CAiActivityGatherRessource::CollectIdleFigures(const SGdEntityRef& groupRef) const {
  std::vector<uint32_t> idle;
  const CAiGroup* group = AiGetGroup(groupRef);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!group || !registry) return idle;
  for (const uint32_t id : group->GetFigures()) {
    const auto* figure = dynamic_cast<const CGdFigure*>(registry->GetEntity(id));
    if (!figure || !figure->IsAlive()) continue;
    // A figure without a job chain or current job is not listed; only one whose current job
    // reports itself idle is.
    const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
    const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
    if (job && job->IsIdle()) idle.push_back(id);
  }
  return idle;
}
