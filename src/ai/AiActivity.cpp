/*
 * Holds the part of a computer player's activity that its kinds share: the base record, a rally
 * march and small look-ups that fall back to fixed values while a game service is missing. A new
 * activity stamps its start step. A saved one comes back through AiCreateActivityFromStream, which
 * picks the class, whose constructor then reads the base block first. Save, the stream constructor
 * and WriteCrc keep one field order and must change together. GatherAtTarget keeps no progress of
 * its own and judges the members afresh on each call.
 */
#include "ai/AiActivity.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/AiActivityAttack.h"
#include "ai/AiActivityAttackSimple.h"
#include "ai/AiActivityPatrol.h"
#include "ai/AiActivityConstruct.h"
#include "ai/AiActivityConstructResource.h"
#include "ai/AiActivityGatherRessource.h"
#include "ai/AiActivityRepair.h"
#include "ai/AiActivityScout.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdPathFollower.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"

std::unique_ptr<CAiActivity> AiCreateGatherActivity(const SGdEntityRef& clan, uint32_t good) {
  return std::make_unique<CAiActivityGatherRessource>(clan, good);
}

uint32_t AiSectorAt(float x, float z) {
  const IGdPathGrid* paths = GetGdPathGrid();
  return paths ? paths->GetSector(CGeoVector3(x, 0.0f, z)) : 0;
}

uint32_t AiGameMode() {
  const CGtGameSettings* settings = GetGdGameSettings();
  return settings ? settings->GetGameMode() : 1;
}

uint32_t AiCurrentStep() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}

// Both coordinates must lie within the single-precision epsilon of 0, so (0, 5) counts as set,
// while the exact world origin can never serve as a target.
bool AiIsZeroPoint(const SAiPoint& p) { return std::fabs(p.x) < 1.1920929e-7f && std::fabs(p.z) < 1.1920929e-7f; }

bool AiIsLineWalkable(const IGdPathGrid& paths, const SAiPoint& a, const SAiPoint& b) {
  return paths.IsLineWalkable({a.x, a.z}, {b.x, b.z});
}

// Without a trigger manager the start step stays 0.
CAiActivity::CAiActivity(const SGdEntityRef& clan) : m_clan(clan) {
  if (const CGdTriggerManager* triggers = GetGdTriggerManager()) m_starttime = triggers->GetCurrentStep();
}

// Reads in the order Save writes. The type comes from the stream, so derived stream constructors
// need not set it. The group link is not stored: until the group calls SetGroupLink again,
// GetBiggestRadiusType answers 1.
CAiActivity::CAiActivity(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    throw std::runtime_error("CAiActivity::CAiActivity: wrong file version! (Version: " + std::to_string(version) +
                             ")");
  }
  m_type = StreamRead<uint32_t>(in);
  m_clan.Read(in);
  m_gotoTarget.x = StreamRead<float>(in);
  m_gotoTarget.z = StreamRead<float>(in);
  m_starttime = StreamRead<uint32_t>(in);
}

void CAiActivity::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_type);
  m_clan.Write(out);
  StreamWrite<float>(out, m_gotoTarget.x);
  StreamWrite<float>(out, m_gotoTarget.z);
  StreamWrite<uint32_t>(out, m_starttime);
}

// The fields of Save without the version byte. The checksum object is itself an output stream, so
// the same writing code feeds it.
void CAiActivity::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_type);
  m_clan.Write(out);
  StreamWrite<float>(out, m_gotoTarget.x);
  StreamWrite<float>(out, m_gotoTarget.z);
  StreamWrite<uint32_t>(out, m_starttime);
}

void CAiActivity::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  // WriteCrc is virtual, so the checksum printed here also covers what a derived class adds in its
  // override, although only the base fields are listed below.
  WriteCrc(crc);
  out.Write("# CAiActivity #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
  out.Write("# CAiActivity #\n");
  out.Write("Type: " + std::to_string(m_type) + "\n");
  out.Write("m_GotoTarget x: " + GdFormatFloat(m_gotoTarget.x) + "\n");
  out.Write("m_GotoTarget y: " + GdFormatFloat(m_gotoTarget.z) + "\n");
  out.Write("Starttime: " + std::to_string(m_starttime) + "\n");
  out.Write("# \\CAiActivity #\n");
}

// Works in two passes: the first looks at every member and collects the idle ones, the second
// gives the orders. A fighting member found late in the list therefore ends the call before anyone
// has been sent.
int CAiActivity::GatherAtTarget(const SGdEntityRef& groupRef) {
  CAiGroup* group = AiGetGroup(groupRef);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!group || !registry) return kFinished;
  SAiPoint t = m_gotoTarget;
  // The clan's home goes into a local copy only. m_gotoTarget stays unset, so the home is looked
  // up anew on each call and a moved home is followed.
  if (AiIsZeroPoint(t)) {
    const CAiClan* clan = AiGetClan(m_clan);
    t = {};
    if (clan) clan->FindHomePosition(t);
  }
  if (AiIsZeroPoint(t)) return kFailed;
  const IGdPathGrid* paths = GetGdPathGrid();
  const SGdPoint2 target{t.x, t.z};
  bool allNear = true, allReachable = true;
  std::vector<uint32_t> send;
  for (const uint32_t id : group->GetFigures()) {
    auto* figure = dynamic_cast<CGdFigure*>(registry->GetEntity(id));
    // Dead or vanished members are passed over and do not hold up the result.
    if (!figure || !figure->IsAlive()) continue;
    if (const CGdAspectCombat* combat = figure->GetAspectCombat()) {
      if (combat->GetStateFlags() & (CGdAspectCombat::kStateEngaged | CGdAspectCombat::kStatePursuing)) {
        return kRunning;
      }
    }
    const SGdPoint2 at{figure->GetWorldPosition().x, figure->GetWorldPosition().z};
    const bool flying = figure->IsFlying();
    const uint32_t sector = paths ? paths->GetSector(figure->GetWorldPosition()) : 0;
    if (!flying && paths && !AiIsLineWalkable(*paths, {at.x, at.y}, {target.x, target.y})) {
      // A walker that cannot reach the target gets no order, but it lets the gathering end below
      // instead of being waited for.
      allReachable = false;
      continue;
    }
    SGdPoint2 spot{0.0f, 0.0f};
    // The spot only tells whether there is room within 10 m of the target; the orders below go to
    // the target itself. A spot still at zero means no room, and the gathering counts as done.
    FindFreeSpotForUnitType(target, sector, {0.0f, 10.0f}, GetBiggestRadiusType(), 0.0f, false, spot, false);
    if (AiIsZeroPoint({spot.x, spot.y})) return kFinished;
    const float dx = at.x - t.x, dz = at.y - t.z;
    // Near means within 4 m, compared squared: offsets 3 and 2 give 13 and are near, 4 and 1 give
    // 17 and are not.
    if (dx * dx + dz * dz > 16.0f) {
      allNear = false;
    } else if (allNear) {
      // A near member is left alone only while no member before it was far. After a far one, idle
      // near members are sent along too.
      continue;
    }
    const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
    const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
    // Members already walking have no idle job and so are not ordered again on every call.
    if (job && job->IsIdle()) send.push_back(id);
  }
  if (!send.empty()) {
    const CGdEntity* clan = registry->GetEntity(m_clan.id);
    for (const uint32_t id : send) {
      CGdCommands::DoCmdFigureGotoPoint(clan ? clan->GetId() : 0, id, target, 3, 1, 0, SGdRange{0.0f, 0.0f}, 0);
    }
    return kRunning;
  }
  // Reached when nobody was idle and in need of an order. A far member still walking keeps the
  // activity running, unless some other member cannot reach the target: then it finishes at once.
  return allNear || !allReachable ? kFinished : kRunning;
}

std::unique_ptr<CAiActivity> AiCreateActivityFromStream(uint32_t type, CBaseStreamInput& in) {
  // The type only selects the class; the record's own type field is read again by the base
  // constructor. A new activity type needs a case here, or groups saved with it are refused on
  // loading.
  switch (type) {
    case kAiActivityNone:
      return std::make_unique<CAiActivityNone>(in);
    case kAiActivityAttackSimple:
      return std::make_unique<CAiActivityAttackSimple>(in);
    case kAiActivityPatrol:
      return std::make_unique<CAiActivityPatrol>(in);
    case kAiActivityGatherRessource:
      return std::make_unique<CAiActivityGatherRessource>(in);
    case kAiActivityAttackPlayer:
      return std::make_unique<CAiActivityAttackPlayer>(in);
    case kAiActivityAttackThing:
      return std::make_unique<CAiActivityAttackThing>(in);
    case kAiActivityAttackUnit:
      return std::make_unique<CAiActivityAttackUnit>(in);
    case kAiActivityAttackAll:
      return std::make_unique<CAiActivityAttackAll>(in);
    case kAiActivityScout:
      return std::make_unique<CAiActivityScout>(in);
    case kAiActivityScoutAerial:
      return std::make_unique<CAiActivityScoutAerial>(in);
    case kAiActivityAttackAllIntruder:
      return std::make_unique<CAiActivityAttackAllIntruder>(in);
    case kAiActivityAttackBase:
      return std::make_unique<CAiActivityAttackBase>(in);
    case kAiActivityConstructBuildingResource:
      return std::make_unique<CAiActivityConstructBuildingResource>(in);
    case kAiActivityConstructBuildingDefense:
      return std::make_unique<CAiActivityConstructBuildingDefense>(in);
    case kAiActivityConstructBuildingNormal:
      return std::make_unique<CAiActivityConstructBuildingNormal>(in);
    case kAiActivityRepairBuilding:
      return std::make_unique<CAiActivityRepairBuilding>(in);
    default:
      throw std::runtime_error("AiCreateActivityFromStream: unknown activity type (Type: " + std::to_string(type) +
                               ")");
  }
}
