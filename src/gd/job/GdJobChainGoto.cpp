/*
 * Moves a figure leg by leg: NextLeg picks the entity or way point, has a path follower made for
 * it and starts a walking job that updates this follower on its trigger. The job ends with the
 * follower's outcome, and OnJobEnded clears both away and either finishes the chain or plans
 * another leg. The walking job also borrows figure state, namely its combat switch and walking
 * flags, and its destructor gives that back. An old job must thus be gone before the next one is
 * constructed.
 */
#include "gd/job/GdJobChainGoto.h"

#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTarget.h"
#include "gd/world/GdFreeSpot.h"

namespace {
// A free spot for the figure is looked for this far around each way point.
constexpr float kSpotRange = 20.0f;
}  // namespace

// --- chain -------------------------------------------------------------------------

CGdJobChainGoto::CGdJobChainGoto(CGdFigure* figure, uint32_t targetEntity, const SGdRange& range, uint32_t gotoMode,
                                 uint32_t runMode, uint32_t walkStraight)
    : CGdJobChain(kGdJobChainGoto, figure), m_targetEntity(targetEntity), m_range(range), m_walkStraight(walkStraight) {
  SetModes(gotoMode, runMode);
}

CGdJobChainGoto::CGdJobChainGoto(CGdFigure* figure, const std::vector<SGdPoint2>& wayPoints, const SGdRange& range,
                                 uint32_t gotoMode, uint32_t runMode, uint32_t walkStraight, uint32_t swap)
    : CGdJobChain(kGdJobChainGoto, figure), m_range(range), m_walkStraight(walkStraight), m_swap(swap) {
  m_wayPoints.SetWayPoints(wayPoints);
  SetModes(gotoMode, runMode);
}

// A patrol overrides the run mode it was given with 0, so the stored, saved and checksummed run
// mode is 0 as well.
void CGdJobChainGoto::SetModes(uint32_t gotoMode, uint32_t runMode) {
  m_gotoMode = gotoMode;
  m_runMode = runMode;
  if (gotoMode == kGdGotoPatrol) {
    m_wayPoints.SetPatrol(1);
    m_runMode = 0;
  }
}

CGdJobChainGoto::CGdJobChainGoto(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdJobChain(kGdJobChainGoto, figure, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 3 && version != kVersion) {
    throw std::runtime_error("CGdJobChainGoto::CGdJobChainGoto: savefile: wrong version!");
  }
  m_wayPoints.Load(in);
  m_targetEntity = StreamRead<uint32_t>(in);
  m_range.minimum = StreamRead<float>(in);
  m_range.maximum = StreamRead<float>(in);
  m_gotoMode = StreamRead<uint8_t>(in);
  m_runMode = StreamRead<uint32_t>(in);
  m_walkStraight = StreamRead<uint32_t>(in);
  // The surplus value of version 3 has to be consumed here, or m_swap would be read from the wrong
  // four bytes.
  if (version == 3) StreamRead<uint32_t>(in);
  m_swap = StreamRead<uint32_t>(in);
}

void CGdJobChainGoto::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_wayPoints.Save(out);
  WriteFields(out);
}

void CGdJobChainGoto::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  m_wayPoints.WriteCrc(out);
  WriteFields(out);
}

// Order and widths must match the reads in the load constructor after the way points. Save and
// WriteCrc share this method, so a field added here changes the record and the checksum together,
// and needs a new kVersion.
void CGdJobChainGoto::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteRun<uint32_t, float, float, uint8_t, uint32_t, uint32_t, uint32_t>(
      out, m_targetEntity, m_range.minimum, m_range.maximum, static_cast<uint8_t>(m_gotoMode), m_runMode,
      m_walkStraight, m_swap);
}

void CGdJobChainGoto::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  NextLeg(true);
}

void CGdJobChainGoto::Interrupt() {
  CGdJobChain::Interrupt();
  CGdJobChain::Cancel();
}

void CGdJobChainGoto::Resume() {
  CGdJobChain::Resume();
  // The walk goes on: the figure is not to be walked back afterwards.
  if (CGdFigure* figure = GetOwner()) figure->SetBasePoint(0.0f, 0.0f);
  // Takes up the interrupted way point again instead of skipping to the one after it.
  NextLeg(false);
}

// The job goes before the follower it drives, and both go before NextLeg builds new ones. Were the
// next job constructed first, the old job's destructor would clear the goto flag the new one had
// just set and could switch combat back on in the middle of a walk.
void CGdJobChainGoto::OnJobEnded(uint32_t result) {
  if (GetCurrentJob()) {
    DeleteCurrentJob();
    DeletePathFollower();
  }
  if (IsCancelled() || result == kGdJobResultEndedEarly) {
    Finish(kGdJobResultEndedEarly);
    return;
  }
  // Only a failed leg is planned again to the same way point. An arrival, but also a stuck or
  // unreachable result, moves on to the next one.
  NextLeg(result != kGdJobResultFailed);
}

// The first matching case wins: straight, then swap, then ranged, then plain. A flying figure with
// a maximum range of 2.0 gets the fly-to-range follower, but with m_swap set it gets the swap
// follower, which has no flying variant here. The range is passed on only for the two range kinds;
// the others get an empty one.
bool CGdJobChainGoto::CreateLegFollower(const CGdTarget& target) {
  const CGdFigure* figure = GetOwner();
  uint8_t kind = 0;
  const bool flying = figure && figure->IsFlying();
  const bool ranged = m_range.minimum != 0.0f || m_range.maximum != 0.0f;
  if (m_walkStraight) {
    kind = flying ? kGdPathFollowerFlytoSimple : kGdPathFollowerGotoSimple;
  } else if (m_swap) {
    kind = kGdPathFollowerSwap;
  } else if (ranged) {
    kind = flying ? kGdPathFollowerFlytoRangeOther : kGdPathFollowerGotoRangeOther;
  } else {
    kind = flying ? kGdPathFollowerFlyto : kGdPathFollowerGoto;
  }
  const bool rangeKind = kind == kGdPathFollowerFlytoRangeOther || kind == kGdPathFollowerGotoRangeOther;
  return CreatePathFollower(target, rangeKind ? m_range : SGdRange{}, kind);
}

// With a target entity `advance` has no effect: each leg is planned afresh to where the entity is
// now, and the chain is done once the entity is gone or no follower can be made. Without a figure
// it is done at once.
void CGdJobChainGoto::NextLeg(bool advance) {
  CGdFigure* figure = GetOwner();
  if (!figure) {
    Finish(kGdJobResultDone);
    return;
  }
  if (m_targetEntity != 0) {
    CGdIdAdministration* registry = GetGdIdAdministration();
    CGdEntity* entity = registry ? registry->GetEntity(m_targetEntity) : nullptr;
    if (!entity || !CreateLegFollower(entity->GetTarget())) {
      Finish(kGdJobResultDone);
      return;
    }
  } else {
    // An unset point skips the search and leaves `spot` unset too, so running out of way points
    // ends the chain as done. So does a point with no free spot around it; the points after it are
    // not tried.
    const SGdPoint2 point = advance ? m_wayPoints.NextWayPoint() : m_wayPoints.GetCurrentWayPoint();
    SGdPoint2 spot;
    if (GdIsPointSet(point)) {
      FindFreeSpotForFigure(*figure, figure->GetCylinderRadius(), point, {0.0f, kSpotRange}, spot, false);
    }
    if (!GdIsPointSet(spot) || !CreateLegFollower(CGdTarget::AtPoint(spot))) {
      Finish(kGdJobResultDone);
      return;
    }
  }
  SetCurrentJob(std::make_unique<CGdJobGoto>(this, m_runMode, m_gotoMode));
}

// --- job ---------------------------------------------------------------------------

CGdJobGoto::CGdJobGoto(CGdJobChain* chain, uint32_t runMode, uint32_t walkMode)
    : CGdJob(chain, kGdJobGoto, false), m_runMode(runMode), m_walkMode(walkMode) {
  // Walk, undisturbed and scout orders switch combat off for the walk; crusade, patrol and follow
  // leave it alone. m_combatSwitchedOff records that this job did it, so that the destructor gives
  // back only what the job took.
  CGdFigure* figure = GetFigure();
  if ((walkMode == kGdGotoWalk || walkMode == kGdGotoUndisturbed || walkMode == kGdGotoScout) && figure &&
      figure->GetAspectCombat()) {
    SwitchCombat(false);
    m_combatSwitchedOff = 1;
  }
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleEveryStep(this, kTriggerStep);
  // Adds to the flags already set, since other code may hold flags of its own on the figure.
  if (figure) figure->SetFlags(figure->GetFlags() | CGdFigure::kFlagGotoJob);
}

CGdJobGoto::CGdJobGoto(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, kGdJobGoto, in, mode, load) {
  // Restores members only: unlike the constructor for a new walk, it schedules no trigger and
  // touches neither combat nor flags.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != kVersion) throw std::runtime_error("CGdJobGoto::CGdJobGoto: savefile: wrong version!");
  m_cancelled = StreamRead<uint32_t>(in);
  m_runMode = StreamRead<uint32_t>(in);
  // Version 1 has one more value at this place, which must be read past to reach
  // m_combatSwitchedOff.
  if (version == 1) StreamRead<uint32_t>(in);
  m_combatSwitchedOff = StreamRead<uint32_t>(in);
  m_walkMode = StreamRead<uint8_t>(in);
  m_walkDistance = StreamRead<float>(in);
}

CGdJobGoto::~CGdJobGoto() {
  CGdFigure* figure = GetFigure();
  if (!figure) return;
  // Covers the walks that ended, failed or were cancelled before combat came back on the way. If
  // Trigger already switched it on, the member is 0 and nothing happens.
  if (m_combatSwitchedOff) SwitchCombat(true);
  figure->ClearFlags(CGdFigure::kFlagGotoJob | CGdFigure::kFlagTurning | CGdFigure::kFlagStanding);
}

void CGdJobGoto::SwitchCombat(bool on) {
  CGdFigure* figure = GetFigure();
  if (CGdAspectCombat* combat = figure ? figure->GetAspectCombat() : nullptr) combat->SwitchOn(on);
}

int CGdJobGoto::Trigger(uint32_t /*reason*/) {
  if (m_cancelled) {
    EndJob(kGdJobResultEndedEarly);
    return 1;
  }
  IGdPathFollower* follower = GetChain()->GetPathFollower();
  // A walk without a follower cannot go on: the chain plans the leg again.
  const uint32_t result = follower ? follower->Update() : kGdPathFollowFailed;
  // Only a walk order gets its combat back on the way; undisturbed and scout walks wait for the
  // destructor.
  if (follower && m_combatSwitchedOff && m_walkMode == kGdGotoWalk) {
    const float d = follower->GetRemainingPathLength();
    // The first length the follower reports, 0 or more, is kept as the length of the whole walk;
    // -1 means not measured yet.
    if (m_walkDistance == -1.0f && d >= 0.0f) m_walkDistance = d;
    CGdFigure* figure = GetFigure();
    // Both limits must hold. A 40 metre path brings combat back at 10 metres left, its last
    // quarter; for a 100 metre path the quarter is 25, so the 15 metre limit decides.
    if (d >= 0.0f && d <= m_walkDistance * 0.25f && d <= kCombatOnDistance && figure && figure->GetAspectCombat()) {
      SwitchCombat(true);
      // Stops the check on later steps and keeps the destructor from switching combat on a second
      // time.
      m_combatSwitchedOff = 0;
    }
  }
  switch (result) {
    case kGdPathFollowArrived:
    case kGdPathFollowFailed:
    case kGdPathFollowStuck:
    case kGdPathFollowUnreachable:
      if (SGdGameValues* values = GetGdGameValues(); values && result == kGdPathFollowStuck) ++values->walksStuck;
      if (SGdGameValues* values = GetGdGameValues(); values && result == kGdPathFollowUnreachable) {
        ++values->walksUnreachable;
      }
      // The follower's code is passed on unchanged as the job result, so the follower codes and
      // the kGdJobResult values that chains compare against have to agree. Other outcomes leave
      // the job running until its next trigger.
      EndJob(result);
      break;
    default:
      break;
  }
  return 1;
}

void CGdJobGoto::RequestEnd() {
  // Set before EndJob, so that a later Trigger of this job would end it early again and not move
  // the figure.
  m_cancelled = 1;
  EndJob(kGdJobResultEndedEarly);
}

void CGdJobGoto::Cancel() {
  m_cancelled = 1;
  EndJob(kGdJobResultEndedEarly);
}

void CGdJobGoto::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  WriteFields(out);
}

void CGdJobGoto::WriteCrc(CBaseStreamOutput& out) {
  CGdJob::WriteCrc(out);
  WriteFields(out);
}

// Must match the load constructor's reads field by field; the checksum covers the same values.
void CGdJobGoto::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_cancelled);
  StreamWrite<uint32_t>(out, m_runMode);
  StreamWrite<uint32_t>(out, m_combatSwitchedOff);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_walkMode));
  StreamWrite<float>(out, m_walkDistance);
}

void CGdJobGoto::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobGoto #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  GdDumpLine(out, "Cancelled", m_cancelled);
  GdDumpLine(out, "RunMode", m_runMode);
  GdDumpLine(out, "CombatSwitchedOff", m_combatSwitchedOff);
  GdDumpLine(out, "WalkMode", m_walkMode);
  GdDumpLine(out, "WalkDistance", m_walkDistance);
  out.Write("# \\CGdJobGoto #\n");
}
