/*
 * Shared figure operations, mostly built on two walks: one over the registry by id, and one over a
 * spatial query by place. A death marks the figure first and then unwinds what hangs on it, and
 * GdKillFigureByDamage adds the die chain. The following code is mutually dependent: FollowFigure
 * resets each figure, a full reset takes a figure off its leader and calls RegroupFollowers, and
 * that calls FollowFigure for whoever is left. Follower aspects are therefore deleted before a
 * group is formed again, and code here looks figures up by id where a step may have removed them.
 */
#include "gd/entity/GdFigureToolBox.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/DbgLogger.h"
#include "base/GeoBox.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectFollower.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/job/GdJobChainDie.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "res/ResMain.h"
#include "res/ResUnitID.h"

namespace {
// A resurrection's grace is shorter than this many steps.
constexpr uint32_t kDeathGrace = 1800;
constexpr float kStuckMargin = 25.0f;
// Starting value of the nearest search, so it is also a hard limit: a worker 9999 m away or
// farther is not found, even with a larger radius.
constexpr float kNoDistance = 9999.0f;

// Null without a registry, for an unknown id and for an id held by something other than a figure,
// so callers need one test only.
CGdFigure* ToolBoxFigureById(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return dynamic_cast<CGdFigure*>(registry ? registry->GetEntity(id) : nullptr);
}

// The cast is unchecked and relies on the aspect type naming the class; a figure that follows
// nobody gives null.
CGdAspectFollower* FollowerOf(const CGdFigure& figure) {
  return static_cast<CGdAspectFollower*>(figure.GetAspect(kGdAspectTypeFollower));
}

// Every figure in id order.
template <class Fn>
void ForEachFigure(Fn&& fn) {
  // The iterator works on a snapshot, so the callback may delete aspects or whole figures: those
  // gone are passed over, and those created meanwhile are not visited.
  CGdEntityIterator it(kGdCategoryFigure);
  while (CGdEntity* e = it.Next()) {
    if (auto* figure = dynamic_cast<CGdFigure*>(e)) fn(*figure);
  }
}

// The current step is put in front of the arguments, so each format has to begin with a %i for it.
void FigureToolBoxLogStep(uint32_t level, const char* format, auto... args) {
  CDbgLogger::Instance()->LogFormatted(level, "GD", format, static_cast<int>(GdCurrentStep()), args...);
}
}  // namespace

// A figure without a job chain, or with a chain that has no current job, counts as not idle.
bool GdIsFigureIdle(const CGdFigure& figure) {
  const CGdJobChain* chain = figure.GetJobManager().GetCurrentJobChain();
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  return job && job->IsIdle();
}

void ResetFigureActivity(CGdFigure& figure, uint32_t full) {
  if (full && figure.GetTask() != CGdFigure::kTaskPet) {
    if (const CGdAspectFollower* follower = FollowerOf(figure)) {
      // The master's id is read before the aspect is deleted. The regrouping comes after the
      // deletion, so this figure is no longer found among the master's followers and is not set to
      // follow again.
      const uint32_t master = follower->GetMaster();
      figure.DeleteAspect(kGdAspectTypeFollower);
      CGdFigureToolBox::RegroupFollowers(master);
    }
    if (CGdAspectCombat* combat = figure.GetAspectCombat(); combat && !figure.HasAspect(kGdAspectTypeClanMember)) {
      combat->Reset();
    }
  }
  // From here on it applies to pets and to partial resets too.
  figure.SetBasePoint(0.0f, 0.0f);
  figure.ClearFlags(CGdFigure::kFlagHoldPosition);
  if (auto* hate = static_cast<CGdAspectHate*>(figure.GetAspect(kGdAspectTypeHate))) hate->ClearHate();
}

// The grace is the time spent dead before the last resurrection minus the time lived since. Died
// at 1000, resurrected at 2000, dead again at 2400: 1000 - 400 = 600 steps are left, so step 1800
// is recorded. Dead again at 3500 the rest is -500, and the present step is recorded. A rest of
// 1800 or more gives the present step as well. The sums are signed 64-bit because the rest can be
// negative.
uint32_t CGdFigureToolBox::ComputeDeathStep(uint32_t now, uint32_t resurrectStep, uint32_t deathStepPrevious) {
  const int64_t d = (int64_t(resurrectStep) - int64_t(deathStepPrevious)) - (int64_t(now) - int64_t(resurrectStep));
  return d >= 1 && d < kDeathGrace ? static_cast<uint32_t>(int64_t(now) - d) : now;
}

void CGdFigureToolBox::KillFigure(CGdFigure& figure, uint32_t kind) {
  if (!figure.IsAlive()) return;
  // Counted once per figure: a figure killed again is dead already.
  if (figure.GetUnitId() == kKillCountUnit) {
    if (SGdGameValues* values = GetGdGameValues()) values->buildingUpgrade65Counter -= 2;
  }
  // The dead flag comes before the followers are dealt with: RegroupFollowers gives them their
  // leader back only if it is alive, and otherwise just takes their aspect away.
  figure.SetFlags(figure.GetFlags() | CGdFigure::kFlagDead);
  figure.NotifyFigureDied(kind);
  const uint32_t id = figure.GetId();
  {
    CGdEntityIterator it(kGdCategoryFigure);
    while (CGdEntity* e = it.Next()) {
      auto* other = dynamic_cast<CGdFigure*>(e);
      if (!other || other == &figure || !other->IsAlive()) continue;
      const CGdAspectFollower* follower = FollowerOf(*other);
      if (follower && (follower->GetMaster() == id || follower->GetChased() == id)) {
        // Regrouping deletes and creates aspects of many figures at once, so the follower pointer
        // is stale afterwards and the walk stops here.
        RegroupFollowers(follower->GetMaster());
        break;
      }
    }
  }
  // A player who is gone (a savegame without it, one who left) keeps no records.
  CGdPlayerBase* player = GdGetPlayerById(figure.GetOwner());
  const uint32_t now = GdCurrentStep();
  if (figure.GetTask() == CGdFigure::kTaskHero && player) {
    if (const auto* hero = static_cast<const CGdAspectHeroFigure*>(figure.GetAspect(kGdAspectTypeHeroFigure))) {
      const uint16_t slot = hero->GetHeroPosition();
      // A copy, taken before the slot is emptied: the death step is worked out from the
      // resurrection and death steps as they stood before this death.
      const CGdPlayerBase::SPartyFigure record = player->GetHero(slot);
      player->SetHeroFigure(slot, 0);
      player->SetHeroDeathStep(slot, ComputeDeathStep(now, record.resurrectStep, record.deathStepPrevious));
    }
    player->NotifyHeroDied(&figure);
  } else if (figure.GetTask() == CGdFigure::kTaskAvatar && player) {
    const CGdPlayerBase::SPartyFigure record = player->GetAvatar();
    player->SetAvatarFigure(0);
    player->SetAvatarDeathStep(ComputeDeathStep(now, record.resurrectStep, record.deathStepPrevious));
    // In a single-player game the party's avatar carries the story: its death
    // ends that player's game. In co-op and versus games a dead avatar is
    // brought back at a building, so its death is only told.
    const IGdRPGRecord* rpg = player->GetRPGData();
    // Without settings the game counts as single-player.
    const CGtGameSettings* settings = GetGdGameSettings();
    const bool single = !settings || settings->GetGameMode() == kGdGameModeSingle;
    if (single && rpg && rpg->HasAvatar()) {
      player->SetGameOverWithTexts("Avatar and Surian", "Dead");
    } else {
      player->NotifyAvatarDied(&figure);
    }
  }
  // Spells end and the activity is reset while the combat aspect is still there to be reset; the
  // fighting aspects are deleted last.
  figure.EndAllSpells();
  ResetFigureActivity(figure, 1);
  // The tag aspect decides for itself: it stays on the dead figure if MarkDead returns true and is
  // deleted otherwise.
  if (auto* tag = static_cast<CGdAspectNPCTag*>(figure.GetAspect(kGdAspectTypeNPCTag)); tag && !tag->MarkDead()) {
    figure.DeleteAspect(kGdAspectTypeNPCTag);
  }
  for (uint16_t type : {kGdAspectTypeCombat, kGdAspectTypeHealth, kGdAspectTypeMana, kGdAspectTypeAttackable}) {
    figure.DeleteAspect(type);
  }
}

void CGdFigureToolBox::KillAndDelete(CGdIdAdministration& registry, const std::vector<uint32_t>& ids,
                                     uint32_t kind) {
  for (uint32_t id : ids) {
    CGdEntity* entity = registry.GetEntity(id);
    if (!entity) continue;
    // Only figures have a death to settle; entities of other kinds are deleted straight away.
    if (auto* figure = dynamic_cast<CGdFigure*>(entity)) KillFigure(*figure, kind);
    delete entity;
  }
}

void GdKillFigureByDamage(CGdFigure& figure) {
  CGdFigureToolBox::KillFigure(figure, 1);
  // The dead are nobody's target.
  CGdAspectHate::RemoveFromAllHateLists(figure.GetRef());
  figure.GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainDie>(&figure), true);
}

CGdFigure* CGdFigureToolBox::AddPet(CGdFigure* owner, const CResUnitID& unit, uint32_t spellId) {
  if (!owner) {
    FigureToolBoxLogStep(kLogError, "[%i] CGdFigureToolBox::AddPet: pOwner == NULL!");
    return nullptr;
  }
  const CResMain* res = CResMain::Instance();
  // The unit number is looked up in the table of its kind. Another kind or an unknown number
  // leaves no record, and then no spot is searched.
  const CResUnitBase* record = nullptr;
  if (res && unit.GetKind() == CGdFigure::kUnitKindRTS && res->UnitExistsRTS(unit.GetID())) {
    record = &res->UnitGetRTS(unit.GetID());
  } else if (res && unit.GetKind() == CGdFigure::kUnitKindNPC && res->UnitExistsNPC(unit.GetID())) {
    record = &res->UnitGetNPC(unit.GetID());
  }
  SGdPoint2 spot;
  const CGeoVector3& p = owner->GetPosition();
  if (record && FindFreeSpotForUnitType({p.x, p.z}, 0, {1.0f, 10.0f}, record->GetSizeClass(), 0.0f, false, spot, true)) {
    SGdFigureCreateInfo info;
    info.x = spot.x;
    info.z = spot.y;
    info.owner = owner->GetOwner();
    info.unit = record;
    info.task = CGdFigure::kTaskPet;
    info.team = owner->GetTeam();
    CGdFigure* pet = CreateGdFigure(info);
    if (!pet) return nullptr;
    // The pet aspect comes from a plugin hook and ties the pet to the spell and the owner's id;
    // without the hook the pet is made without it. The unit record is applied after that.
    if (const GdPetAspectCreator create = GdGetPlugins().createPetAspect) create(*pet, spellId, owner->GetId());
    pet->ApplyUnitRecord();
    return pet;
  }
  // Reached without a free spot and also without a unit record.
  FigureToolBoxLogStep(kLogError, "[%i] CGdFigureToolBox::AddPet: cant find spot for pet!");
  return nullptr;
}

void CGdFigureToolBox::MoveStuckFigures(const CGeoBox& box) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdWorld* world = registry ? registry->GetWorld() : nullptr;
  IGdPathGrid* grid = GetGdPathGrid();
  if (!world || !grid) return;
  // The box grows by the margin on each side and is cut off at the world's edges: x from 10 to 30
  // becomes 0 to 55. The height range is fixed at 0 to 1000, whatever the box says.
  CGeoBox area;
  area.min = {std::max(box.min.x - kStuckMargin, 0.0f), 0.0f, std::max(box.min.z - kStuckMargin, 0.0f)};
  area.max = {std::min(box.max.x + kStuckMargin, world->GetWorldSizeXMeter()), 1000.0f,
              std::min(box.max.z + kStuckMargin, world->GetWorldSizeYMeter())};
  CGdSpatialQuery query;
  query.QueryBox(area, SGdCategoryMask::Of(kGdCategoryFigure));
  // The hits are collected first, so that no figure is moved while the query is still being read.
  std::vector<CGdFigure*> figures;
  while (CGdEntityPositioned* e = query.Next()) {
    if (auto* figure = dynamic_cast<CGdFigure*>(e)) figures.push_back(figure);
  }
  for (CGdFigure* figure : figures) {
    if (figure->IsFlying() || !figure->IsAlive()) continue;
    // A figure fits where the clearance is at least its radius class; only those with less are
    // moved.
    if (grid->GetClearance(figure->GetPosition()) >= figure->GetRadiusClass()) continue;
    const CGeoVector3 p = figure->GetPosition();
    SGdPoint2 spot;
    // With no free spot 1 to 20 m away the figure stays where it is.
    if (!FindFreeSpotForFigure(*figure, 0.1f, {p.x, p.z}, {1.0f, 20.0f}, spot, true)) continue;
    FigureToolBoxLogStep(kLogInfo, "[%i] MOVE Figure Id:%u, Pos:X:%f Y:%f", figure->GetId(), static_cast<double>(spot.x),
            static_cast<double>(spot.y));
    figure->SetPosition({spot.x, 0.0f, spot.y});
  }
}

void CGdFigureToolBox::FollowFigure(const std::vector<uint32_t>& ids, uint32_t leader) {
  std::vector<uint32_t> list = ids;
  // A leader that is in the list must not follow itself.
  if (auto it = std::find(list.begin(), list.end(), leader); it != list.end()) list.erase(it);
  std::vector<CGdFigure*> flying;
  std::vector<CGdFigure*> walking;
  for (uint32_t id : list) {
    if (CGdFigure* figure = ToolBoxFigureById(id)) (figure->IsFlying() ? flying : walking).push_back(figure);
  }
  // Stable sorting keeps figures of equal speed in the order of the given ids.
  const auto faster = [](const CGdFigure* a, const CGdFigure* b) { return a->GetWalkSpeedRun() > b->GetWalkSpeedRun(); };
  std::stable_sort(flying.begin(), flying.end(), faster);
  std::stable_sort(walking.begin(), walking.end(), faster);
  for (const std::vector<CGdFigure*>* group : {&flying, &walking}) {
    for (size_t i = 0; i < group->size(); ++i) {
      CGdFigure* figure = (*group)[i];
      ResetFigureActivity(*figure, 1);
      figure->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainIdle>(figure), false);
      // The reset above may have regrouped followers onto this figure.
      figure->DeleteAspect(kGdAspectTypeFollower);
      // The place counts within its own list: with 12 walkers and 3 fliers, walkers 0 to 8 and all
      // the fliers get 0, walkers 9 to 11 get 1. The leader is passed both as master and as the
      // one chased.
      new CGdAspectFollower(figure, leader, leader, i < kCloseFollowers ? 0 : 1, 0);
    }
  }
}

void CGdFigureToolBox::RegroupFollowers(uint32_t leader) {
  // All aspects go before anyone follows again. FollowFigure's reset then finds none on these
  // figures and does not start another regrouping for the same leader.
  std::vector<uint32_t> ids;
  ForEachFigure([&](CGdFigure& figure) {
    const CGdAspectFollower* follower = FollowerOf(figure);
    if (!follower || follower->GetMaster() != leader) return;
    figure.DeleteAspect(kGdAspectTypeFollower);
    ids.push_back(figure.GetId());
  });
  const CGdFigure* master = ToolBoxFigureById(leader);
  if (master && master->IsAlive() && !ids.empty()) FollowFigure(ids, leader);
}

int CGdFigureToolBox::GroupFollow(const std::vector<uint32_t>& ids, uint32_t leader) {
  if (!ToolBoxFigureById(leader)) return 0;
  std::vector<uint32_t> collected;
  for (uint32_t id : ids) {
    CGdFigure* figure = ToolBoxFigureById(id);
    if (!figure) continue;
    if (figure->GetTask() == CGdFigure::kTaskHero) {
      const CGdPlayerBase* owner = GdGetPlayerById(figure->GetOwner());
      // A hero whose owner has the party follow switched on is not taken from the given ids. If it
      // already follows this leader, the walk below still picks it up.
      if (owner && owner->GetPartyFollow()) continue;
    }
    // Removed here and not by the reset in FollowFigure, which would regroup the old master's
    // followers for each figure.
    figure->DeleteAspect(kGdAspectTypeFollower);
    collected.push_back(id);
  }
  // Those already following the leader join behind the given ones, so that places are handed out
  // over the whole group.
  ForEachFigure([&](CGdFigure& figure) {
    const CGdAspectFollower* follower = FollowerOf(figure);
    if (!follower || follower->GetMaster() != leader) return;
    figure.DeleteAspect(kGdAspectTypeFollower);
    if (std::find(collected.begin(), collected.end(), figure.GetId()) == collected.end()) {
      collected.push_back(figure.GetId());
    }
  });
  FollowFigure(collected, leader);
  return 1;
}

void CGdFigureToolBox::StopBlockedFollowers(CGdFigure& figure) {
  IGdPathGrid* grid = GetGdPathGrid();
  const uint32_t id = figure.GetId();
  ForEachFigure([&](CGdFigure& other) {
    const CGdAspectFollower* follower = FollowerOf(other);
    if (!follower || follower->GetMaster() != id) return;
    // Without a path grid the sectors can't be compared, and each follower counts as cut off.
    if (grid && grid->GetSector(other.GetPosition()) == grid->GetSector(figure.GetPosition())) return;
    const auto* chain = dynamic_cast<const CGdJobChainGoto*>(other.GetJobManager().GetCurrentJobChain());
    // Only a walk towards this very figure is ended. Other chains go on, and the follower aspect
    // stays.
    if (chain && chain->GetTargetEntity() == id) other.GetJobManager().RequestEndCurrentJobChain();
  });
}

void CGdFigureToolBox::EndSummonSpells(CGdFigure& figure) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  // Ending a spell takes it out of the list: the ids are taken first.
  std::vector<uint32_t> ids;
  for (const SGdSpellEntry& entry : figure.GetSpellList()) ids.push_back(entry.spellEntityId);
  for (uint32_t id : ids) {
    // Looked up again by id, since ending one spell may already have removed another of the list.
    auto* spell = dynamic_cast<CGdSpellBase*>(registry->GetEntity(id));
    if (spell && (spell->GetSummonedPet() != 0 || spell->IsSummonPending())) spell->End();
  }
}

CGdFigure* CGdFigureToolBox::FindNearestWorker(const SGdPoint2& point, uint32_t owner,
                                               const std::vector<uint32_t>& excluded, bool idleOnly, float radius) {
  CGdSpatialQuery query;
  query.QueryCircle(point, radius, SGdCategoryMask::Of(kGdCategoryFigure));
  CGdFigure* best = nullptr;
  float bestDistance = kNoDistance;
  while (CGdEntityPositioned* e = query.Next()) {
    auto* figure = dynamic_cast<CGdFigure*>(e);
    if (!figure || !figure->IsAlive() || figure->GetOwner() != owner || figure->GetTask() != CGdFigure::kTaskWorker) {
      continue;
    }
    if (std::find(excluded.begin(), excluded.end(), figure->GetId()) != excluded.end()) continue;
    if (idleOnly && !GdIsFigureIdle(*figure)) continue;
    // The point is two-dimensional: its y is the world's z.
    const float dx = figure->GetPosition().x - point.x;
    const float dz = figure->GetPosition().z - point.y;
    const float d = std::sqrt(dx * dx + dz * dz);
    // At equal distance the worker the query gave first is kept.
    if (d < bestDistance) {
      bestDistance = d;
      best = figure;
    }
  }
  return best;
}

uint32_t CGdFigureToolBox::CountIdleWorkers(uint32_t player) {
  uint32_t count = 0;
  ForEachFigure([&](CGdFigure& figure) {
    // A worker without any current job is not counted, as GdIsFigureIdle demands an idle job.
    if (figure.IsAlive() && figure.GetOwner() == player && figure.GetTask() == CGdFigure::kTaskWorker &&
        GdIsFigureIdle(figure)) {
      ++count;
    }
  });
  return count;
}
