/*
 * Leads a group to an enemy: Update has ChooseTarget set an attack position, lays a thinned path
 * to it and then sends the members from waypoint to waypoint. Two fields carry the state between
 * calls: a zero attack position means that a target must be chosen, an empty waypoint list that a
 * path must be laid. The kinds of attack differ in how ChooseTarget searches, by enemy reference,
 * by the enemy player's property or by scanning the clan's influence maps, and in the fields they
 * add to the saved block. The spot and entrance tests shared by the activities stand here too,
 * beside the searches that use them.
 */
#include "ai/AiActivityAttack.h"

#include <stdexcept>
#include <string>

#include <vector>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
#include "base/BaseChecksum32.h"
#include "base/DbgProfiler.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/job/GdPathFollower.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "gd/GdMain.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResFactionTables.h"
#include <map>
#include <set>
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"

namespace {
// WriteCrc is virtual, so the checksum is that of the complete object whatever section name is
// given. The dump of an intruder attack prints the same value three times: in its own head, in the
// attack block's head and in the base block.
void Frame(CBaseStreamTextOutput& out, const char* name, const CAiActivity& whole) {
  CBaseChecksum32 crc;
  whole.WriteCrc(crc);
  out.Write(std::string("# ") + name + " #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
}
}  // namespace

// With a position given, Update goes straight to laying the path and calls ChooseTarget only once
// that position has been used up.
CAiActivityAttackBase::CAiActivityAttackBase(const SGdEntityRef& clan, float x, float y, uint32_t goHome)
    : CAiActivity(clan), m_attackPosition{x, y}, m_goHome(goHome) {
  m_type = kAiActivityAttackBase;
}

// Leaves the position unset, so that the first Update chooses a target. The type is a parameter
// because several derived attacks share this constructor.
CAiActivityAttackBase::CAiActivityAttackBase(const SGdEntityRef& clan, const SGdEntityRef& enemy, uint32_t goHome,
                                             uint32_t type)
    : CAiActivity(clan), m_enemy(enemy), m_goHome(goHome) {
  m_type = type;
}

CAiActivityAttackBase::CAiActivityAttackBase(CBaseStreamInput& in) : CAiActivity(in) {
  // Stands in for blocks before version 3, which hold no arrival step: their waiting time then
  // counts from the moment of loading. Newer blocks overwrite it below.
  if (const CGdTriggerManager* triggers = GetGdTriggerManager()) m_arrivalStep = triggers->GetCurrentStep();
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 1 || version > kBlockVersion) {
    throw std::runtime_error("CAiActivityAttackBase::CAiActivityAttackBase: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_enemy.Read(in);
  m_attackPosition.x = StreamRead<float>(in);
  m_attackPosition.z = StreamRead<float>(in);
  m_positionFound = StreamRead<uint32_t>(in);
  m_goHome = StreamRead<uint32_t>(in);
  if (version >= 3) m_arrivalStep = StreamRead<uint32_t>(in);
  // A version 1 block leaves the list empty, and the next Update lays the path anew.
  if (version >= 2) {
    // 8 is the byte size of one waypoint, two floats.
    for (uint32_t n = StreamReadCount(in, 8); n > 0; --n) {
      SAiPoint p;
      p.x = StreamRead<float>(in);
      p.z = StreamRead<float>(in);
      m_waypoints.push_back(p);
    }
  }
}

// The base block comes first, and the arrival step stands before the waypoints. A changed order or
// a new field needs a new block version and its own branch in the stream constructor.
void CAiActivityAttackBase::Save(CBaseStreamOutput& out) const {
  CAiActivity::Save(out);
  StreamWrite<uint8_t>(out, kBlockVersion);
  m_enemy.Write(out);
  StreamWrite<float>(out, m_attackPosition.x);
  StreamWrite<float>(out, m_attackPosition.z);
  StreamWrite<uint32_t>(out, m_positionFound);
  StreamWrite<uint32_t>(out, m_goHome);
  StreamWrite<uint32_t>(out, m_arrivalStep);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_waypoints.size()));
  for (const SAiPoint& p : m_waypoints) {
    StreamWrite<float>(out, p.x);
    StreamWrite<float>(out, p.z);
  }
}

// Keeps the first point, then each point at least 40 m (1600 squared) from the last one kept, and
// the end. Points on a line at 0, 15, 30, 45, 60 and 70 m become 0, 45 and 70: 45 is the first
// beyond 40, 70 is only 25 further and is added as the end.
void CAiActivityAttackBase::ThinPath(const std::vector<SAiPoint>& path) {
  m_waypoints.clear();
  if (path.empty()) return;
  if (path.size() == 1) {
    m_waypoints.push_back(path.front());
    return;
  }
  // Both points stay however close they are. The straight path that Update builds without a path
  // finder has this form.
  if (path.size() == 2) {
    m_waypoints.push_back(path.front());
    m_waypoints.push_back(path.back());
    return;
  }
  SAiPoint last = path.front();
  m_waypoints.push_back(last);
  for (size_t k = 1; k < path.size(); ++k) {
    const float dx = path[k].x - last.x, dz = path[k].z - last.z;
    if (dx * dx + dz * dz >= 1600.0f) {
      m_waypoints.push_back(path[k]);
      last = path[k];
    }
  }
  const SAiPoint& end = path.back();
  // The path must end exactly on the target, but an end that the loop has just kept must not stand
  // there twice.
  if (m_waypoints.back().x != end.x || m_waypoints.back().z != end.z) m_waypoints.push_back(end);
}

// Choosing a target and laying the path can happen in one call, which then returns before any
// order is given; the march begins with the next call.
int CAiActivityAttackBase::Update(uint32_t sector, const SGdEntityRef& groupRef) {
  CDbgProfileScope sample(kDbgProfAiAttackDecideGroup);
  CAiGroup* group = AiGetGroup(groupRef);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!group || !registry) return kFinished;
  // A reference without category or id names no enemy and passes, as the attacks on a point or on
  // everything need. A named enemy that is gone ends the activity.
  if (m_enemy.category != 0 && m_enemy.id != 0 && !registry->IsRefValid(m_enemy)) return kFinished;
  if (AiIsZeroPoint(m_attackPosition)) {
    // Old waypoints lead to the previous target; if they stayed, the path for the new one would
    // never be laid.
    m_waypoints.clear();
    ChooseTarget(sector, groupRef);
  }
  // With nothing to attack, a group whose go-home flag is exactly 1 gathers at its rally point and
  // returns that result; any other group fails.
  if (AiIsZeroPoint(m_attackPosition)) return m_goHome == 1 ? GatherAtTarget(groupRef) : kFailed;
  const IGdPathGrid* paths = GetGdPathGrid();
  const auto walkable = [paths](const CGdFigure& f, const SAiPoint& to) {
    return !paths || AiIsLineWalkable(*paths, {f.GetWorldPosition().x, f.GetWorldPosition().z}, to);
  };
  // The first living walker stands for the whole group as the start of the path; flyers are only
  // noted.
  if (m_waypoints.empty()) {
    const CGdFigure* walker = nullptr;
    bool flyer = false;
    for (const uint32_t id : group->GetFigures()) {
      const auto* f = dynamic_cast<const CGdFigure*>(registry->GetEntity(id));
      if (!f || !f->IsAlive()) continue;
      if (f->IsFlying()) {
        flyer = true;
        continue;
      }
      walker = f;
      break;
    }
    if (!walker) {
      if (!group->GetFigures().empty() && flyer) {
        // A group of flyers needs no path: the target itself is its single waypoint.
        m_waypoints.push_back(m_attackPosition);
        return kRunning;
      }
      return kFinished;
    }
    // If the walker cannot reach the target, the list stays empty and the next call tries again.
    if (walkable(*walker, m_attackPosition)) {
      const SAiPoint from{walker->GetWorldPosition().x, walker->GetWorldPosition().z};
      const CAiMain* main = AiGetMain();
      const IAiWorldSeam* seam = main ? main->GetWorldSeam() : nullptr;
      // Without a world seam to find a path, the group heads straight for the target.
      ThinPath(seam ? seam->FindAiPath(from, m_attackPosition, GetClan().id)
                    : std::vector<SAiPoint>{from, m_attackPosition});
    }
    return kRunning;
  }
  const uint32_t now = GetGdTriggerManager() ? GetGdTriggerManager()->GetCurrentStep() : 0;
  SAiPoint w = m_waypoints.front();
  uint32_t n = 0, near = 0;
  std::vector<CGdFigure*> send;
  for (const uint32_t id : group->GetFigures()) {
    auto* f = dynamic_cast<CGdFigure*>(registry->GetEntity(id));
    if (!f || !f->IsAlive()) continue;
    // Counts every living member, also those who fight or cannot reach the waypoint. These are
    // never counted as under way, so they cannot hold the group back at the test below.
    ++n;
    if (!f->IsFlying() && !walkable(*f, w)) continue;
    if (const CGdAspectCombat* combat = f->GetAspectCombat()) {
      if (combat->GetStateFlags() & (CGdAspectCombat::kStateEngaged | CGdAspectCombat::kStatePursuing)) continue;
    }
    const float dx = f->GetWorldPosition().x - w.x, dz = f->GetWorldPosition().z - w.z;
    const float d2 = dx * dx + dz * dz;
    // Zero means that nobody has arrived yet. The first member within 15 m (225 squared) starts
    // the clock, which then runs on over the following waypoints and is cleared only when the list
    // is used up.
    if (m_arrivalStep == 0 && d2 <= 225.0f) m_arrivalStep = now;
    // Once 1200 steps have passed since the stamp, nobody counts as under way, so each further
    // call drops one waypoint whoever is still behind.
    if (m_arrivalStep != 0 && now - m_arrivalStep >= 1200) continue;
    const CGdJobChain* chain = f->GetJobManager().GetCurrentJobChain();
    const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
    // Members busy with other work than standing or walking are left to it, and those within 15 m
    // are done with this waypoint.
    if (!job || !(job->IsIdle() || job->IsGoto()) || d2 <= 225.0f) continue;
    if (chain->GetType() == kGdJobChainGoto) {
      const SGdPoint2 to = static_cast<const CGdJobChainGoto*>(chain)->GetCurrentWayPoint();
      const float ex = to.x - w.x, ez = to.y - w.z;
      // Already walking to within 5 m of the waypoint: counted as under way but not ordered again,
      // which would restart the walk on every call. The order below passes the same 5 m as its
      // range.
      if (ex * ex + ez * ez < 25.0f) {
        ++near;
        continue;
      }
    }
    send.push_back(f);
  }
  // The single-precision 0.1, compared unrounded: 10 members make 1.0000000149.
  if (static_cast<double>(n) * static_cast<double>(0.1f) > static_cast<double>(near + send.size())) {
    // Too few members are still under way, so the group moves on. With 9 living members a single
    // one under way still holds the waypoint (0.9 against 1); with 10 it no longer does.
    m_waypoints.pop_front();
    if (m_waypoints.empty()) {
      m_arrivalStep = 0;
      // The last waypoint is passed. Clearing the position makes the next call choose a new
      // target, so the activity goes on instead of finishing here.
      m_attackPosition = {};
      return kRunning;
    }
    w = m_waypoints.front();
  }
  for (CGdFigure* f : send) {
    // The waypoint may have changed since the members were collected, so reachability is tested
    // again. Members who stood near the old waypoint are not in the list and get the new one in
    // the next call.
    if (!f->IsFlying() && !walkable(*f, w)) continue;
    CGdCommands::DoCmdFigureGotoPoint(GetClan().id, f->GetId(), {w.x, w.z}, 3, 1, 0, SGdRange{0.0f, 5.0f}, 0);
  }
  return kRunning;
}

// Stays apart from the virtual WriteCrc so that derived classes can put these fields before their
// own. The arrival step is saved but not part of the checksum.
void CAiActivityAttackBase::WriteAttackCrc(CBaseStreamOutput& out) const {
  CAiActivity::WriteCrc(out);
  m_enemy.Write(out);
  StreamWrite<float>(out, m_attackPosition.x);
  StreamWrite<float>(out, m_attackPosition.z);
  StreamWrite<uint32_t>(out, m_positionFound);
  StreamWrite<uint32_t>(out, m_goHome);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_waypoints.size()));
  for (const SAiPoint& p : m_waypoints) {
    StreamWrite<float>(out, p.x);
    StreamWrite<float>(out, p.z);
  }
}

void CAiActivityAttackBase::WriteCrc(CBaseStreamOutput& out) const { WriteAttackCrc(out); }

void CAiActivityAttackBase::DumpAttack(CBaseStreamTextOutput& out) const {
  Frame(out, "CAiActivityAttackBase", *this);
  CAiActivity::DumpDesync(out);
  // The flags are stored unsigned but printed as signed numbers, so 4294967295 appears as -1.
  const auto i = [](uint32_t v) { return std::to_string(static_cast<int32_t>(v)); };
  out.Write("# CAiActivityAttackBase #\n");
  out.Write("m_Enemy ID: " + std::to_string(m_enemy.id) + "\n");
  out.Write("m_Enemy Category: " + std::to_string(m_enemy.category) + "\n");
  out.Write("AttackPosition x: " + GdFormatFloat(m_attackPosition.x) + "\n");
  out.Write("AttackPosition y: " + GdFormatFloat(m_attackPosition.z) + "\n");
  out.Write("m_bAttackPositionFound: " + i(m_positionFound) + "\n");
  out.Write("m_bGoHome: " + i(m_goHome) + "\n");
  out.Write("Size Waypoints: " + std::to_string(m_waypoints.size()) + "\n");
  for (const SAiPoint& p : m_waypoints) {
    out.Write("/t Waypoints x: " + GdFormatFloat(p.x) + "\n");
    out.Write("/t Waypoints y: " + GdFormatFloat(p.z) + "\n");
  }
  out.Write("# \\CAiActivityAttackBase #\n");
}

void CAiActivityAttackBase::DumpDesync(CBaseStreamTextOutput& out) const { DumpAttack(out); }

CAiActivityAttackTarget::CAiActivityAttackTarget(CBaseStreamInput& in) : CAiActivityAttackBase(in) {
  // The value is not used, but the byte must be consumed, or whatever follows in the stream would
  // be read one byte too early.
  StreamRead<uint8_t>(in);
}

void CAiActivityAttackTarget::Save(CBaseStreamOutput& out) const {
  CAiActivityAttackBase::Save(out);
  StreamWrite<uint8_t>(out, 1);
}

CAiActivityAttackAllIntruder::CAiActivityAttackAllIntruder(const SGdEntityRef& clan, uint32_t goHome,
                                                           uint32_t intruderType)
    : CAiActivityAttackBase(clan, SGdEntityRef(), goHome, kAiActivityAttackAllIntruder), m_intruderType(intruderType) {}

CAiActivityAttackAllIntruder::CAiActivityAttackAllIntruder(CBaseStreamInput& in) : CAiActivityAttackBase(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // Version 1 holds no type and counts as type 1; any version other than 1 and 2 gives 0, which
  // lifts the distance limit in ChooseTarget. Only version 2 has the extra four bytes.
  m_intruderType = version == 2 ? StreamRead<uint32_t>(in) : version == 1 ? 1 : 0;
}

void CAiActivityAttackAllIntruder::Save(CBaseStreamOutput& out) const {
  CAiActivityAttackBase::Save(out);
  StreamWrite<uint8_t>(out, 2);
  StreamWrite<uint32_t>(out, m_intruderType);
}

void CAiActivityAttackAllIntruder::WriteCrc(CBaseStreamOutput& out) const {
  WriteAttackCrc(out);
  StreamWrite<uint32_t>(out, m_intruderType);
}

void CAiActivityAttackAllIntruder::DumpDesync(CBaseStreamTextOutput& out) const {
  Frame(out, "CAiActivityAttackAllIntruder", *this);
  DumpAttack(out);
  out.Write("# CAiActivityAttackAllIntruder #\n");
  out.Write("Type: " + std::to_string(m_intruderType) + "\n");
  out.Write("# \\CAiActivityAttackAllIntruder #\n");
}

CAiActivityAttackAll::CAiActivityAttackAll(const SGdEntityRef& clan, uint32_t goHome)
    : CAiActivityAttackBase(clan, SGdEntityRef(), goHome, kAiActivityAttackAll) {}

CAiActivityAttackAll::CAiActivityAttackAll(CBaseStreamInput& in) : CAiActivityAttackBase(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // Only version 2 carries the flag. Other blocks begin with 0, and ChooseTarget raises it when it
  // finds no candidate.
  m_creepsToo = version == 2 ? StreamRead<uint32_t>(in) : 0;
}

void CAiActivityAttackAll::Save(CBaseStreamOutput& out) const {
  CAiActivityAttackBase::Save(out);
  StreamWrite<uint8_t>(out, 2);
  StreamWrite<uint32_t>(out, m_creepsToo);
}

void CAiActivityAttackAll::WriteCrc(CBaseStreamOutput& out) const { StreamWrite<uint32_t>(out, m_creepsToo); }

void CAiActivityAttackAll::DumpDesync(CBaseStreamTextOutput& out) const {
  Frame(out, "CAiActivityAttackAll", *this);
  DumpAttack(out);
  out.Write("# CAiActivityAttackAll #\n");
  out.Write("m_bCreepsToo: " + std::to_string(static_cast<int32_t>(m_creepsToo)) + "\n");
  out.Write("# \\CAiActivityAttackAll #\n");
}

// --- target choice ---------------------------------------------------------------------------

namespace {
const CGdWorld* RunningWorld() {
  const CGdMain* game = CGdMain::GetCurrent();
  return game ? game->GetWorld() : nullptr;
}

uint32_t SectorOf(const SAiPoint& p) {
  const IGdPathGrid* paths = GetGdPathGrid();
  // A missing path grid counts as sector 1 here, whereas AiSectorAt gives 0, which the target
  // searches treat as no sector for walkers.
  return paths ? paths->GetSector(CGeoVector3(p.x, 0.0f, p.z)) : 1;
}

SAiPoint GroundOf(const CGdEntity& e) {
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(&e);
  // An entity without a place in the world yields the zero point, which counts as not set.
  return positioned ? SAiPoint{positioned->GetWorldPosition().x, positioned->GetWorldPosition().z} : SAiPoint{};
}

// The good a gathering building takes, by its type.
uint32_t ResourceKindOf(uint16_t type) {
  // The search for a player's buildings only asks whether the result is 0, which marks a building
  // that gathers nothing.
  switch (type) {
    case 115: case 133: case 149: case 166: case 193: case 206:
      return 1;
    case 116: case 134: case 150: case 194:
      return 4;
    case 118: case 136: case 152: case 195: case 208:
      return 5;
    default:
      return 0;
  }
}

bool FlyingGroup(const SGdEntityRef& group) {
  const CAiGroup* g = AiGetGroup(group);
  // A group that no longer exists counts as walking, so the stricter ground tests apply.
  return g && g->GetHasOnlyFlying() != 0;
}
}  // namespace

bool CAiActivity::Fits(const SAiPoint& p) const {
  const IGdPathGrid* paths = GetGdPathGrid();
  // The clearance at the point must be at least the size class of the group's largest member.
  // Without a path grid every point fits.
  return !paths || paths->GetClearance(CGeoVector3(p.x, 0.0f, p.z)) >= GetBiggestRadiusType();
}

bool CAiActivity::Inside(const SAiPoint& p) {
  const CGdWorld* world = RunningWorld();
  // Without a running world no point is inside, so ReachableSpot and Entrance then refuse
  // everything.
  return world && world->IsInside({p.x, p.z});
}

bool CAiActivity::ReachableSpot(const SAiPoint& q, float range, uint32_t searchSector, uint32_t sector,
                                bool inSector, SAiPoint& spot) const {
  SGdPoint2 p{0.0f, 0.0f};
  if (!FindFreeSpotForUnitType({q.x, q.z}, searchSector, {0.0f, range}, GetBiggestRadiusType(), 0.0f, false, p,
                               false)) {
    return false;
  }
  // The spot is written before the last tests, so its value means something only when the result
  // is true.
  spot = {p.x, p.y};
  return Fits(spot) && Inside(spot) && (!inSector || SectorOf(spot) == sector);
}

bool CAiActivity::Entrance(uint32_t buildingId, uint32_t sector, SAiPoint& entrance) const {
  const CAiMain* main = AiGetMain();
  const IAiWorldSeam* seam = main ? main->GetWorldSeam() : nullptr;
  SAiPoint p;
  if (seam) {
    // The building's first place in the sector wide enough for the group's
    // largest member.
    if (!seam->GetDeliveryPoint(buildingId, GetBiggestRadiusType(), sector, p)) return false;
  } else if (const CGdIdAdministration* registry = GetGdIdAdministration()) {
    const CGdEntity* b = registry->GetEntity(buildingId);
    if (!b) return false;
    // Without a world seam the building's own position stands in for its entrance.
    p = GroundOf(*b);
  }
  // Applies to both sources. With neither seam nor registry the point is still unset and is
  // refused here; the caller's entrance is written only on success.
  if (AiIsZeroPoint(p) || SectorOf(p) != sector || !Inside(p)) return false;
  entrance = p;
  return true;
}

SAiPoint CAiActivityAttackBase::ReferencePoint() const {
  const CAiClan* clan = AiGetClan(GetClan());
  SAiPoint home;
  if (!clan) return home;
  // Falls back to the home coordinates kept in the clan when no home is found or the one found is
  // the zero point; the clan's Y is the ground z.
  if (!clan->FindHomePosition(home) || AiIsZeroPoint(home)) home = {clan->GetHomeX(), clan->GetHomeY()};
  return home;
}

void CAiActivityAttackUnit::ChooseTarget(uint32_t sector, const SGdEntityRef& group) {
  // Cleared first, so that each early return leaves it at 0. The other target searches begin in
  // the same way.
  m_positionFound = 0;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* e = registry ? registry->GetEntity(m_enemy.id) : nullptr;
  if (!e || !e->IsAlive()) return;
  const SAiPoint at = GroundOf(*e);
  // Flyers, and groups without a sector, aim at the enemy's exact place, provided the largest
  // member fits there.
  if (sector == 0 || FlyingGroup(group)) {
    if (Fits(at)) SetPosition(at);
    return;
  }
  SGdPoint2 p{0.0f, 0.0f};
  // Sector 0 searches in any sector: the spot within 5 m of the enemy need not lie in the group's
  // own.
  if (FindFreeSpotForUnitType({at.x, at.z}, 0, {0.0f, 5.0f}, GetBiggestRadiusType(), 0.0f, false, p, false) &&
      Fits({p.x, p.y})) {
    SetPosition({p.x, p.y});
  }
}

void CAiActivityAttackThing::ChooseTarget(uint32_t sector, const SGdEntityRef& group) {
  m_positionFound = 0;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* e = registry ? registry->GetEntityByRef(m_enemy) : nullptr;
  if (!e) return;
  const SAiPoint at = GroundOf(*e);
  // Flyers take the enemy's place as it is, without any test of room or sector.
  if (FlyingGroup(group)) {
    SetPosition(at);
    return;
  }
  // A walking group without a sector gets no target, because the building, figure and object cases
  // below compare against it.
  if (sector == 0) return;
  SAiPoint spot;
  switch (m_enemy.category) {
    case kGdCategoryBuilding:
      if (Entrance(e->GetId(), sector, spot)) SetPosition(spot);
      break;
    case kGdCategoryAreaDefense: {
      const auto* area = dynamic_cast<const CGdEntityAreaDefense*>(e);
      const float radius = area ? area->GetRadius() : 0.0f;
      SGdPoint2 p{0.0f, 0.0f};
      // Any free spot within the area's radius will do, in whatever sector. The result is judged
      // by the spot, which starts at zero, and not by the return value.
      FindFreeSpotForUnitType({at.x, at.z}, 0, {0.0f, radius}, GetBiggestRadiusType(), 0.0f, false, p, false);
      if (!AiIsZeroPoint({p.x, p.y})) SetPosition({p.x, p.y});
      break;
    }
    case kGdCategoryFigure:
    case kGdCategoryObject:
      // Figures and objects need a spot within 10 m that lies in the group's own sector.
      if (ReachableSpot(at, 10.0f, sector, sector, true, spot)) SetPosition(spot);
      break;
    default:
      break;
  }
}

// Tries the player's property in a fixed order and stops at the first success: the least defended
// gathering building, the buildings of one faction type, the avatar, those of a second type, and
// last the building or figure where the hostile map is highest. Flying groups, and groups without
// a sector, only get the avatar step.
void CAiActivityAttackPlayer::ChooseTarget(uint32_t sector, const SGdEntityRef& group) {
  m_positionFound = 0;
  CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(m_enemy.id);
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CAiClan* clan = AiGetClan(GetClan());
  if (!player || !registry) return;
  const bool walking = sector != 0 && !FlyingGroup(group);
  const CAiInfluenceMapStrategic* hostile = clan ? clan->GetInfMapEnemy() : nullptr;
  const std::set<uint32_t> buildings = player->GetAllBuildings();
  SAiPoint spot;
  if (walking) {
    float best = 0.0f;
    SAiPoint chosen;
    for (const uint32_t id : buildings) {
      const auto* b = dynamic_cast<const CGdBuilding*>(registry->GetEntity(id));
      if (!b || ResourceKindOf(b->GetTypeId()) == 0) continue;
      SAiPoint entrance;
      const bool has = Entrance(id, sector, entrance);
      const SAiPoint at = has ? entrance : GroundOf(*b);
      const uint16_t v = hostile ? hostile->GetValueAt(at.x, at.z, 0) : 0;
      // Weaker defence scores higher: map values 0 and 1 both give 1, a value of 4 gives 0.25.
      // Equal scores keep the earlier building, which is the one with the lower id because the set
      // is ordered. Without a map the first building with a usable entrance wins.
      const float score = v > 0 ? 1.0f / static_cast<float>(v) : 1.0f;
      if (score > best && has) {
        best = score;
        chosen = entrance;
      }
    }
    if (!AiIsZeroPoint(chosen)) {
      SetPosition(chosen);
      return;
    }
    const std::set<uint32_t> hq = player->GetBuildingsOfType(GetFactionTypeId09(player->GetFraction()));
    for (const uint32_t id : hq) {
      if (registry->GetEntity(id) && Entrance(id, sector, spot)) {
        SetPosition(spot);
        return;
      }
    }
  }
  if (const uint32_t avatarId = player->GetAvatarFigure()) {
    if (const CGdEntity* avatar = registry->GetEntity(avatarId)) {
      const SAiPoint at = GroundOf(*avatar);
      if (FlyingGroup(group)) {
        // Flyers need room at the avatar's exact place, while walkers below accept a spot within 5
        // m in their sector.
        if (Fits(at) && Inside(at)) {
          SetPosition(at);
          return;
        }
      } else if (ReachableSpot(at, 5.0f, sector, sector, true, spot)) {
        SetPosition(spot);
        return;
      }
    }
  }
  // What remains are entrances and ground spots, of use only to walkers.
  if (!walking) return;
  const std::set<uint32_t> other = player->GetBuildingsOfType(GetFactionTypeId08(player->GetFraction()));
  for (const uint32_t id : other) {
    if (registry->GetEntity(id) && Entrance(id, sector, spot)) {
      SetPosition(spot);
      return;
    }
  }
  SAiPoint best;
  uint32_t b = 0;
  for (const uint32_t id : buildings) {
    const CGdEntity* e = registry->GetEntity(id);
    if (!e) continue;
    const SAiPoint at = GroundOf(*e);
    // Buildings count four times as much as figures, and the figures below must beat the best
    // building: one on a cell of value 3 scores 12, so a figure needs 13. Without a hostile map
    // all values are 0 and nothing is chosen.
    const uint32_t v = 4u * (hostile ? hostile->GetValueAt(at.x, at.z, 3) : 0u);
    SAiPoint entrance;
    if (v > b && Entrance(id, sector, entrance)) {
      b = v;
      best = entrance;
    }
  }
  CGdEntityIterator figures(*registry, kGdCategoryFigure);
  while (CGdEntity* f = figures.Next()) {
    const SAiPoint at = GroundOf(*f);
    const uint32_t v = hostile ? hostile->GetValueAt(at.x, at.z, 3) : 0u;
    // The cheap comparison comes first, so the spot search runs only for figures that would
    // improve the result.
    if (v > b && ReachableSpot(at, 5.0f, sector, sector, true, spot)) {
      b = v;
      best = spot;
    }
  }
  if (!AiIsZeroPoint(best)) SetPosition(best);
}

// Scans every cell of the hostile map for the greatest strength per squared distance from home.
// Entries on the clan's blackboard can narrow the scan to cells where the friendly map has a value
// as well.
void CAiActivityAttackAllIntruder::ChooseTarget(uint32_t sector, const SGdEntityRef& group) {
  m_positionFound = 0;
  CAiClan* clan = AiGetClan(GetClan());
  if (!clan || !clan->GetInfMapEnemy() || !clan->GetInfMapFriend() || !clan->GetBlackboard()) return;
  const CAiInfluenceMapStrategic& hostile = *clan->GetInfMapEnemy();
  const CAiInfluenceMapStrategic& friendly = *clan->GetInfMapFriend();
  CAiBlackboard& bb = *clan->GetBlackboard();
  const CAiGridMap& grid = hostile.GetGrid();
  // Junctions 1 and 2 take precedence: while either is set, junction 6 has no effect. The first
  // two ask for a friendly value in layer 2, the last for one in layer 3 together with a hostile
  // one in layer 0.
  const bool area = bb.GetJunction(1) != 0 || bb.GetJunction(2) != 0;
  const bool workers = !area && bb.GetJunction(6) != 0;
  const bool flying = FlyingGroup(group);
  const SAiPoint ref = ReferencePoint();
  SAiPoint best;
  float bestScore = 0.0f;
  for (uint32_t i = 0; i < grid.GetCountX(); ++i) {
    for (uint32_t j = 0; j < grid.GetCountZ(); ++j) {
      if (area && friendly.GetValue(i, j, 2) == 0) continue;
      if (workers && (friendly.GetValue(i, j, 3) == 0 || hostile.GetValue(i, j, 0) == 0)) continue;
      // The added half aims at the middle of the cell and not at its corner.
      const SAiPoint c = grid.CellToWorldF(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f);
      const float dx = c.x - ref.x, dz = c.z - ref.z;
      float d2 = dx * dx + dz * dz;
      // For every intruder type but 0, cells more than 80 m (6400 squared) from the reference
      // point are left out.
      if (m_intruderType != 0 && d2 > 6400.0f) continue;
      // Keeps a cell at the reference point itself from dividing by zero.
      if (d2 < 1.0f) d2 = 1.0f;
      // Distance weighs by its square: strength 8 at 20 m gives 8 / 400 = 0.02, strength 2 at 5 m
      // gives 2 / 25 = 0.08 and wins.
      const float score =
          static_cast<float>(hostile.GetValue(i, j, 2) + hostile.GetValue(i, j, 0)) / d2;
      // The best score starts at 0, so cells without hostile strength never pass. Only an
      // improvement is worth the spot search, and the score is raised only after a spot has been
      // found, so an unreachable cell does not shut out weaker ones.
      if (!(score > bestScore)) continue;
      SAiPoint taken;
      if (flying) {
        if (!Fits(c) || !Inside(c)) continue;
        taken = c;
      } else if (!ReachableSpot(c, 5.0f, sector, sector, true, taken)) {
        continue;
      }
      bestScore = score;
      best = taken;
    }
  }
  if (!AiIsZeroPoint(best)) {
    SetPosition(best);
    return;
  }
  // Nothing was found under the present restriction. Clearing the entries lets the next choice
  // scan all cells.
  for (const uint32_t key : {1u, 2u, 6u}) {
    if (bb.GetJunction(key) != 0) bb.SetJunction(key, 0);
  }
}

// Gathers hostile cells ordered by squared distance from home and picks one of the nearer ones at
// random. The distance is shortened where resources lie.
void CAiActivityAttackAll::ChooseTarget(uint32_t sector, const SGdEntityRef& group) {
  m_positionFound = 0;
  CAiClan* clan = AiGetClan(GetClan());
  CAiMain* main = AiGetMain();
  if (!clan || !main || !clan->GetInfMapEnemy()) return;
  const CAiInfluenceMapStrategic& hostile = *clan->GetInfMapEnemy();
  const CAiGridMap& grid = hostile.GetGrid();
  const CAiInfluenceMapResource& resources = main->GetResourceMap();
  const bool flying = FlyingGroup(group);
  const SAiPoint ref = ReferencePoint();
  std::multimap<float, SAiPoint> candidates;
  uint32_t count = 0;
  for (uint32_t i = 0; i < grid.GetCountX(); ++i) {
    for (uint32_t j = 0; j < grid.GetCountZ(); ++j) {
      if (hostile.GetValue(i, j, 2) + hostile.GetValue(i, j, 0) < 1) continue;
      // Counted before the owner and distance tests, so it stays 0 only when the hostile map is
      // empty in both layers.
      ++count;
      const SAiPoint c = grid.CellToWorldF(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f);
      const float dx = c.x - ref.x, dz = c.z - ref.z;
      float d2 = dx * dx + dz * dz;
      // Unless creeps are wanted too, the cell needs a figure or building with an owner other than
      // 0 within 20 m of its middle.
      if (m_creepsToo == 0) {
        CGdSpatialQuery query;
        query.QueryCircle({c.x, c.z}, 20.0f, SGdCategoryMask{6, 0});
        bool owned = false;
        while (CGdEntityPositioned* e = query.Next()) {
          if ((e->GetCategory() == kGdCategoryFigure || e->GetCategory() == kGdCategoryBuilding) &&
              e->GetOwner() != 0) {
            owned = true;
          }
        }
        if (!owned) continue;
      }
      // A hundredth of the squared distance is a tenth of the distance: a resource cell 200 m away
      // (40000 becomes 400) ranks like a plain one at 20 m.
      if (resources.GetValue(i, j, 0) != 0) d2 *= 0.01f;
      // Only cells at least as near as the nearest so far are added, so the result depends on the
      // scan order: squared distances 900, 400, 600, 100 leave 100, 400 and 900, and 600 is
      // dropped.
      if (!candidates.empty() && d2 > candidates.begin()->first) continue;
      if (flying) {
        if (Inside(c)) candidates.emplace(d2, c);
      } else {
        SAiPoint spot;
        if (ReachableSpot(c, 5.0f, sector, sector, true, spot)) candidates.emplace(d2, spot);
      }
    }
  }
  if (candidates.empty()) {
    // From the next call on, cells without an owned figure or building count as well. The flag is
    // saved and is not lowered again by this search.
    m_creepsToo = 1;
    if (count == 0) {
      if (CAiBlackboard* bb = clan->GetBlackboard()) {
        // No hostile value anywhere on the map: this is noted for the clan under junctions 4 and
        // 5.
        bb->SetJunction(4, 1);
        bb->SetJunction(5, 1);
      }
    }
    return;
  }
  // The bound for the draw is the number of candidates less one, at most 5: one candidate gives 0,
  // four give 3, twenty give 5. The list is not empty here, so the subtraction cannot wrap.
  const uint16_t k = static_cast<uint16_t>(std::min<size_t>(candidates.size() - 1, 5));
  const uint16_t r = GdRequireRandom("CAiActivityAttackAll::ChooseTarget").Next(k);
  auto it = candidates.begin();
  // The map is sorted by distance, so the drawn number counts steps away from the nearest
  // candidate.
  std::advance(it, r);
  if (!AiIsZeroPoint(it->second)) SetPosition(it->second);
}
