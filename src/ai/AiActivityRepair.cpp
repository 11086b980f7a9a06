/*
 * Keeps a group working at a damaged building by ordering its free members there on each Update,
 * until the building no longer qualifies and GatherAtTarget takes over. The building is held as a
 * reference and looked up anew each time, so no pointer outlives a call. AiSendGroupToWorkAt is a
 * free function that needs only the clan, the group and a building id.
 */
#include "ai/AiActivityRepair.h"

#include <stdexcept>
#include <string>

#include "ai/AiGroup.h"
#include "base/BaseStream.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"

void AiSendGroupToWorkAt(const SGdEntityRef& clan, const SGdEntityRef& groupRef, uint32_t building) {
  const CAiGroup* group = AiGetGroup(groupRef);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!group || !registry) return;
  CGdCommands::Ids workers;
  for (const uint32_t id : group->GetFigures()) {
    const auto* figure = dynamic_cast<const CGdFigure*>(registry->GetEntity(id));
    if (!figure || !figure->IsAlive()) continue;
    const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
    // Members already in a build chain are left alone, so repeated calls do not order them again.
    // Only the chain's type is checked, so one building elsewhere is left there too. A member with
    // no chain counts as free.
    if (chain && chain->GetType() == kGdJobChainBuildHouse) continue;
    workers.push_back(id);
  }
  // One command carries all the workers; with none free, no command is issued.
  if (!workers.empty()) CGdCommands::DoCmdGroupStartWorkAtBuilding(clan.id, workers, building);
}

CAiActivityRepairBuilding::CAiActivityRepairBuilding(const SGdEntityRef& clan, const SGdEntityRef& building,
                                                     uint32_t goHome)
    : CAiActivity(clan), m_building(building), m_goHome(goHome) {
  m_type = kAiActivityRepairBuilding;
}

// The base class reads its own part before the version byte, matching the order in Save.
CAiActivityRepairBuilding::CAiActivityRepairBuilding(CBaseStreamInput& in) : CAiActivity(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kBlockVersion) {
    throw std::runtime_error("CAiActivityRepairBuilding::CAiActivityRepairBuilding: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_building.Read(in);
  m_goHome = StreamRead<uint32_t>(in);
}

void CAiActivityRepairBuilding::Save(CBaseStreamOutput& out) const {
  CAiActivity::Save(out);
  StreamWrite<uint8_t>(out, kBlockVersion);
  m_building.Write(out);
  StreamWrite<uint32_t>(out, m_goHome);
}

void CAiActivityRepairBuilding::WriteCrc(CBaseStreamOutput& out) const {
  CAiActivity::WriteCrc(out);
  m_building.Write(out);
  StreamWrite<uint32_t>(out, m_goHome);
}

int CAiActivityRepairBuilding::Update(uint32_t /*sector*/, const SGdEntityRef& group) {
  if (!AiGetGroup(group)) return kFinished;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* entity = registry ? registry->GetEntity(m_building.id) : nullptr;
  const auto* building = dynamic_cast<const CGdBuilding*>(entity);
  // The id alone is not enough: the entity found must also have the stored category. A missing
  // registry or entity makes the cast yield null, so entity is read only when it exists.
  if (building && entity->GetRef().category == m_building.category && building->IsAlive() &&
      building->IsDamaged()) {
    AiSendGroupToWorkAt(GetClan(), group, m_building.id);
    return kRunning;
  }
  // Covers a building that is repaired, dead, gone or of another category; the gathering's own
  // result is returned.
  return GatherAtTarget(group);
}
