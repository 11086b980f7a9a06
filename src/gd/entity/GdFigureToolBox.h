#pragma once
// Operations on figures that commands, scripts, spells, aspects and chains
// share: putting a figure back to a neutral state before a new order, death,
// following a leader in formation, pets, moving figures out of places that
// became blocked, and finding workers. They keep no state of their own.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gd/core/GdPoint2.h"

class CGdFigure;
class CGdIdAdministration;
class CGeoBox;
class CResUnitID;

// Before a new order: with `full` (unless a pet) the follower aspect goes
// (its master's followers regroup) and the combat forgets its targets
// (unless the figure belongs to a clan); always the base point, the hold
// flag and the hate list are cleared.
void ResetFigureActivity(CGdFigure& figure, uint32_t full);

class CGdFigureToolBox {
 public:
  static constexpr uint16_t kKillCountUnit = 196;
  // Followers beyond this many in each list keep the wider distance.
  static constexpr size_t kCloseFollowers = 9;

  // Kind 1 killed by damage, 2 removed by a command or script: the figure is
  // marked dead and everything that depended on it living is settled (its
  // followers, its hero or avatar slot with the death step, the end of the
  // game for a campaign avatar, its spells, tag and fighting aspects). A
  // figure already dead is left as it is: the unit-196 count falls once, at
  // its first death.
  static void KillFigure(CGdFigure& figure, uint32_t kind);
  // The entities of the ids go, in that order; a figure dies first (KillFigure
  // with the kind). By id, since what a death sets off may take another of
  // them: an id already gone is passed over.
  static void KillAndDelete(CGdIdAdministration& registry, const std::vector<uint32_t>& ids, uint32_t kind);
  // The step recorded as a hero's or the avatar's death: now, or earlier by
  // what is left of the last resurrection's grace (1 to 1799 steps).
  static uint32_t ComputeDeathStep(uint32_t now, uint32_t resurrectStep, uint32_t deathStepPrevious);
  // A pet of the unit for the owner's summoning spell on a free spot 1 to
  // 10 m from it, or null (logged).
  static CGdFigure* AddPet(CGdFigure* owner, const CResUnitID& unit, uint32_t spellId);
  // Walking figures within 25 m of the box that stand where they no longer
  // fit are put on a free spot nearby.
  static void MoveStuckFigures(const CGeoBox& box);
  // The figures (fliers first, each list fastest first) follow the leader:
  // the first nine of each list close, the rest wider.
  static void FollowFigure(const std::vector<uint32_t>& ids, uint32_t leader);
  // The followers of the leader follow it anew, or stop when it is gone.
  static void RegroupFollowers(uint32_t leader);
  // The group order's follow; 0 when the leader does not exist.
  static int GroupFollow(const std::vector<uint32_t>& ids, uint32_t leader);
  // Followers of the figure in another sector stop walking after it.
  static void StopBlockedFollowers(CGdFigure& figure);
  // Ends the figure's spells that hold or await a summoned pet.
  static void EndSummonSpells(CGdFigure& figure);
  // The nearest living worker of the owner within the radius (below 9999 m),
  // not excluded and, when asked, idle; null when none.
  static CGdFigure* FindNearestWorker(const SGdPoint2& point, uint32_t owner, const std::vector<uint32_t>& excluded,
                                      bool idleOnly, float radius);
  static uint32_t CountIdleWorkers(uint32_t player);
};

// Whether the figure's current job is an idle job.
bool GdIsFigureIdle(const CGdFigure& figure);
// The job system's hand-off of a figure whose health is gone: the death
// handling (kind 1), then a die chain given with force.
void GdKillFigureByDamage(CGdFigure& figure);
