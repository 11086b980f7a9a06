// The movement orders: walking a group along way points, stopping, holding
// position, following and attacking.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/command/GdCommands.h"
#include "gd/command/GdCommandsCommon.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdRingSpotFinder.h"
#include "gd/world/GdWorld.h"

namespace {
using gdcommands::FigureById;
using gdcommands::HandOver;
using gdcommands::OwnFigure;
using gdcommands::Trace;

constexpr float kGroupSpotRange = 20.0f;
constexpr uint8_t kGroupSpotSizeClass = 1;

// The members that still exist and belong to the actor, in group order.
std::vector<CGdFigure*> OwnMembers(uint32_t actor, const CGdCommands::Ids& members) {
  // Ids that are unknown or belong to another player are dropped without a message, so the result
  // can be shorter than the list or empty.
  std::vector<CGdFigure*> own;
  for (uint32_t id : members) {
    if (CGdFigure* figure = OwnFigure(actor, id)) own.push_back(figure);
  }
  return own;
}

// Every point inside the world (not-a-number is not) and not too many.
bool AreWayPointsInside(const CGdCommands::Points& points) {
  if (points.size() > CGdCommands::kMaxWayPoints) return false;
  // An empty list passes, so callers that need at least one point must test for that themselves.
  return std::all_of(points.begin(), points.end(), [](const SGdPoint2& p) { return GdIsInsideWorld(p); });
}

uint32_t SectorOf(const CGdFigure& figure) {
  const IGdPathGrid* grid = GetGdPathGrid();
  // Without a grid the sector is 0, which DoCmdGroupGoto takes as unknown and leaves out of its
  // comparison.
  return grid ? grid->GetSector(figure.GetPosition()) : 0;
}

}  // namespace

// Accepts null and answers 0, so callers can pass a lookup result directly and use the figure once
// this holds. Ownership is not part of the test.
int CGdCommands::IsCommandable(const CGdFigure* figure) {
  return figure && figure->IsAlive() && figure->GetTask() != CGdFigure::kTaskPet &&
                 !figure->HasForcedBehaviourSpell()
             ? 1
             : 0;
}

int CGdCommands::CheckCmdGoto(uint32_t figureId, const Points& wayPoints, uint32_t quiet, uint32_t scriptWalk,
                              uint32_t skipSectorTest) {
  const CGdFigure* figure = FigureById(figureId);
  if (!IsCommandable(figure) || wayPoints.size() > kMaxWayPoints) return 0;
  const IGdPathGrid* grid = GetGdPathGrid();
  const CGeoVector3& p = figure->GetPosition();
  for (const SGdPoint2& w : wayPoints) {
    // Outside (also not a number): later points are not looked at.
    if (!GdIsInsideWorld(w)) return 0;
    // Flyers are exempt from the sector test, and so is everyone when the caller skips it or there
    // is no grid.
    if (!figure->IsFlying() && !skipSectorTest && grid && !grid->AreInSameSector({p.x, p.z}, w)) {
      if (!quiet) {
        CDbgLogger::Instance()->LogFormatted(
            kLogInfo, "GD",
            "[%i] CGdCommands::CheckCmdGoto: cannot walk to different sector (Entity: %u Owner %u / Source: %.2f, "
            "%.2f / Target: %.2f, %.2f / ScriptWalk %u)",
            static_cast<int>(GdCurrentStep()), figure->GetId(), figure->GetOwner(), static_cast<double>(p.x),
            static_cast<double>(p.z), static_cast<double>(w.x), static_cast<double>(w.y), scriptWalk);
      }
      // A point in another sector is only passed over; a later reachable one can still make the
      // order valid.
      continue;
    }
    // One point that differs from the current position is enough. At (10, 20) the list (10, 20)
    // gives 0, but (10, 20), (12, 20) gives 1. An empty list gives 0. The point's y is compared
    // with the world's z.
    if (w.x != p.x || w.y != p.z) return 1;
  }
  return 0;
}

int CGdCommands::CheckCmdGroupGoto(const Ids& members, const Points& wayPoints, uint32_t scriptWalk, uint32_t quiet) {
  for (uint32_t id : members) {
    if (CheckCmdGoto(id, wayPoints, quiet, scriptWalk, 0)) return 1;
  }
  return 0;
}

void CGdCommands::DoCmdFigureGoto(uint32_t actor, uint32_t figureId, const Points& wayPoints, uint32_t mode,
                                  uint32_t runMode, uint32_t walkStraight, const SGdRange& range,
                                  uint32_t skipSectorTest) {
  CGdFigure* figure = OwnFigure(actor, figureId);
  // Ownership is tested here because CheckCmdGoto does not look at it. Quiet is passed as 0, so a
  // refused sector is logged.
  if (!figure || !CheckCmdGoto(figureId, wayPoints, 0, 0, skipSectorTest)) return;
  HandOver(*figure, std::make_unique<CGdJobChainGoto>(figure, wayPoints, range, mode, runMode, walkStraight), 1);
}

void CGdCommands::DoCmdFigureGotoPoint(uint32_t actor, uint32_t figure, const SGdPoint2& point, uint32_t mode,
                                       uint32_t runMode, uint32_t walkStraight, const SGdRange& range,
                                       uint32_t skipSectorTest) {
  DoCmdFigureGoto(actor, figure, Points{point}, mode, runMode, walkStraight, range, skipSectorTest);
}

void CGdCommands::DoCmdGroupGoto(uint32_t actor, const Ids& members, const Points& wayPoints, uint8_t mode,
                                 uint32_t option, uint32_t extra) {
  Trace("DoCmdGroupGoto", actor, members, wayPoints, uint32_t{mode}, option, extra);
  if (members.empty() || wayPoints.empty() || !AreWayPointsInside(wayPoints)) return;
  const std::vector<CGdFigure*> own = OwnMembers(actor, members);
  uint32_t gotoMode = mode;
  std::set<uint32_t> sectors;
  for (const CGdFigure* figure : own) {
    // A single member in combat switches the whole group from walking to undisturbed going; any
    // other requested mode is kept.
    if (figure->IsCombatStateActive() && gotoMode == kGdGotoWalk) gotoMode = kGdGotoUndisturbed;
    if (figure->IsFlying()) continue;
    // Sector 0 is not collected, so a walker whose sector is unknown does not block the group.
    if (const uint32_t sector = SectorOf(*figure)) sectors.insert(sector);
  }
  // Walkers in different sectors cannot walk together: no order at all.
  if (sectors.size() > 1) return;
  const uint32_t sector = sectors.empty() ? 0 : *sectors.begin();
  Ids ownIds;
  for (const CGdFigure* figure : own) ownIds.push_back(figure->GetId());
  std::map<uint32_t, Points> spots;
  for (const SGdPoint2& w : wayPoints) {
    // Each way point gets its own finder, which is then asked once for every member in group
    // order, so the members get individual spots instead of one shared point.
    CGdRingSpotFinder finder(w, sector, {0.0f, kGroupSpotRange}, kGroupSpotSizeClass, ownIds, 0);
    for (const CGdFigure* figure : own) {
      const SGdPoint2 spot = finder.GetSpot(figure->IsFlying() ? 1 : 0, figure->GetSizeClass());
      // A spot at the origin is taken as none found. The member loses only this way point: if the
      // second of three fails, it walks the first and third.
      if (std::fabs(spot.x) < 1.1920929e-7f && std::fabs(spot.y) < 1.1920929e-7f) continue;
      spots[figure->GetId()].push_back(spot);
    }
  }
  for (const CGdFigure* figure : own) {
    const auto it = spots.find(figure->GetId());
    if (it == spots.end()) continue;
    // Each figure's path is checked again on its own, so one member may be refused while the
    // others set off.
    DoCmdFigureGoto(actor, figure->GetId(), it->second, gotoMode, option, extra, SGdRange{}, 0);
  }
}

int CGdCommands::CheckCmdFigureStop(uint32_t actor, uint32_t figureId, uint32_t /*unused*/) {
  const CGdFigure* figure = FigureById(figureId);
  if (!IsCommandable(figure) || figure->GetOwner() != actor) return 0;
  const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
  // Without a current chain there is nothing to stop, and a chain that cannot be interrupted is
  // left running.
  return chain && chain->IsInterruptible() ? 1 : 0;
}

void CGdCommands::DoCmdFigureStop(uint32_t actor, uint32_t figureId) {
  Trace("DoCmdFigureStop", actor, figureId);
  if (!CheckCmdFigureStop(actor, figureId, 0)) return;
  CGdFigure* figure = FigureById(figureId);
  // Stopping means handing over an idle chain in place of the current one.
  HandOver(*figure, std::make_unique<CGdJobChainIdle>(figure), 1);
}

void CGdCommands::DoCmdGroupStop(uint32_t actor, const Ids& members) {
  Trace("DoCmdGroupStop", actor, members);
  // Iterating over a copy keeps the loop valid should an order change the caller's list, which is
  // only held by reference.
  const Ids copy = members;
  for (uint32_t id : copy) DoCmdFigureStop(actor, id);
}

void CGdCommands::DoCmdFigureHoldPosition(uint32_t actor, uint32_t figureId) {
  CGdFigure* figure = OwnFigure(actor, figureId);
  if (!IsCommandable(figure)) return;
  HandOver(*figure, std::make_unique<CGdJobChainIdle>(figure), 1);
  // Looked up again: the handover may have ended the figure's walk.
  if ((figure = OwnFigure(actor, figureId))) figure->SetFlags(figure->GetFlags() | CGdFigure::kFlagHoldPosition);
}

void CGdCommands::DoCmdGroupHoldPosition(uint32_t actor, const Ids& members) {
  Trace("DoCmdGroupHoldPosition", actor, members);
  const Ids copy = members;
  for (uint32_t id : copy) DoCmdFigureHoldPosition(actor, id);
}

int CGdCommands::CheckCmdFollow(uint32_t figureId, uint32_t leaderId, uint32_t /*unused*/) {
  const CGdFigure* figure = FigureById(figureId);
  const CGdFigure* leader = FigureById(leaderId);
  if (!figure || !leader || figure == leader) return 0;
  if (!figure->IsAlive() || figure->GetTask() == CGdFigure::kTaskPet || figure->HasForcedBehaviourSpell()) return 0;
  if (!leader->IsAlive()) return 0;
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdTeamManager* teams = registry ? registry->GetTeamManager() : nullptr;
  const uint8_t relation = teams ? teams->GetRelation(leader->GetTeam(), figure->GetTeam()) : 0;
  // Relation 0 also results when there is no registry or team manager, so following is then
  // allowed; otherwise the leader's team must be unrelated or allied.
  return relation == 0 || GdIsAlliedRelation(relation) ? 1 : 0;
}

int CGdCommands::CheckCmdGroupFollow(uint32_t actor, const Ids& members, uint32_t leader) {
  for (const CGdFigure* figure : OwnMembers(actor, members)) {
    if (CheckCmdFollow(figure->GetId(), leader, 0)) return 1;
  }
  return 0;
}

void CGdCommands::DoCmdGroupFollow(uint32_t actor, const Ids& members, uint32_t leader) {
  Trace("DoCmdGroupFollow", actor, members, leader);
  if (!CheckCmdGroupFollow(actor, members, leader)) return;
  Ids own;
  for (const CGdFigure* figure : OwnMembers(actor, members)) own.push_back(figure->GetId());
  // One valid follower is enough to get here, and then all own members are passed on, including
  // those that failed the check.
  CGdFigureToolBox::GroupFollow(own, leader);
}

int CGdCommands::CheckCmdGroupAttack(const Ids& members, const CGdTarget& target) {
  for (uint32_t id : members) {
    const CGdFigure* figure = FigureById(id);
    CGdAspectCombat* combat = figure ? figure->GetAspectCombat() : nullptr;
    // Members without a combat aspect are skipped, and one able attacker is enough. Ownership is
    // not tested here; the command itself does that.
    if (combat && combat->CanAttackTarget(target)) return 1;
  }
  return 0;
}

void CGdCommands::DoCmdGroupAttack(uint32_t actor, const Ids& members, const CGdTarget& target, uint8_t attackFlag) {
  Trace("DoCmdGroupAttack", actor, members, target, uint32_t{attackFlag});
  if (target.ref.category == kGdCategoryWorld) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* entity = registry ? registry->GetEntityByRef(target.ref) : nullptr;
  if (!entity || members.empty()) return;
  // The id is kept because the entity may be gone after an attack, when the pointer could no
  // longer be used even to ask.
  const uint32_t targetId = entity->GetId();
  Ids rest;
  for (uint32_t id : Ids(members)) {
    CGdFigure* figure = OwnFigure(actor, id);
    if (!figure) continue;
    CGdAspectCombat* combat = figure->GetAspectCombat();
    if (!combat) {
      rest.push_back(id);
      continue;
    }
    // The order matters: PrepareUserAttack runs only for a target that can be attacked, and the
    // activity is reset only once both have agreed.
    if (combat->CanAttackTarget(target) && combat->PrepareUserAttack(entity, attackFlag)) {
      ResetFigureActivity(*figure, 0);
      combat->SetUserTarget(target, attackFlag);
    } else if (figure->GetFlags() & CGdFigure::kFlagCombatMode) {
      // A member in combat mode that cannot attack goes to within its own attack range of the
      // target. The final 1 skips the sector test.
      DoCmdFigureGotoPoint(actor, id, target.GetPoint(), kGdGotoUndisturbed, 1, 0, {0.0f, combat->GetAttackRange()},
                           1);
    } else {
      rest.push_back(id);
    }
    // An attack may have ended the target.
    if (!registry->GetEntity(targetId)) return;
  }
  CGdEntity* still = registry->GetEntity(targetId);
  if (rest.empty() || !still) return;
  CGdTarget where = still->GetTarget();
  // Those without a combat aspect, or neither attacking nor in combat mode, go as a group to where
  // the target stands now, read after the attacks have been ordered.
  DoCmdGroupGoto(actor, rest, {where.GetPosition(true)}, kGdGotoUndisturbed, 1, 0);
}
