/*
 * Keeps a figure without orders in a loop of short waits: an idle job ends after its steps,
 * OnJobEnded calls NextJob, and that starts either another wait or a walk back to the base point.
 * Each path through NextJob sets a job, so the chain does not run dry while it lives. Walking home
 * borrows the goto job and a path follower, which OnJobEnded removes along with the job.
 */
#include "gd/job/GdJobChainIdle.h"

#include <cmath>
#include <memory>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspect.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"

namespace {
// How far around the base point a walking figure may look for a free spot.
constexpr float kHomeSpotRange = 10.0f;
// Upper end of the range given to the path length query for the way home.
constexpr float kHomePathRange = 5.0f;
}  // namespace

CGdJobChainIdle::CGdJobChainIdle(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdJobChain(kGdJobChainIdle, figure, in, mode, load) {
  // The value is not used, but the byte must be consumed to leave the stream at the end of this
  // record.
  if (mode == kGdModeSavegame) StreamRead<uint8_t>(in);
}

void CGdJobChainIdle::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode == kGdModeSavegame) StreamWrite<uint8_t>(out, kVersion);
}

void CGdJobChainIdle::Idle() { SetCurrentJob(std::make_unique<CGdJobIdle>(this)); }

void CGdJobChainIdle::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  Idle();
}

void CGdJobChainIdle::Interrupt() {
  CGdJobChain::Interrupt();
  if (CGdJob* job = GetCurrentJob()) job->Cancel();
}

// Does not take up the interrupted job again but decides anew, as the figure may have moved or
// joined a fight meanwhile.
void CGdJobChainIdle::Resume() {
  CGdJobChain::Resume();
  NextJob();
}

void CGdJobChainIdle::OnJobEnded(uint32_t result) {
  const CGdJob* job = GetCurrentJob();
  // The type has to be read before DeleteCurrentJob, after which `job` no longer points to
  // anything. Only a walk home leaves a path follower to remove.
  const uint32_t type = job ? job->GetType() : kGdJobIdle;
  DeleteCurrentJob();
  if (type == kGdJobGoto) DeletePathFollower();
  if (IsCancelled() || result != kGdJobResultDone) {
    Finish(kGdJobResultEndedEarly);
    return;
  }
  NextJob();
}

// A flying figure heads for the base point itself; one on the ground needs a free spot nearby, and
// without one there is no walk.
bool CGdJobChainIdle::WalkHome(const CGdFigure& figure, const SGdPoint2& basePoint) {
  if (figure.IsFlying()) return CreatePathFollower(CGdTarget::AtPoint(basePoint), {}, kGdPathFollowerFlyto);
  SGdPoint2 spot;
  FindFreeSpotForFigure(figure, figure.GetCylinderRadius(), basePoint, {0.0f, kHomeSpotRange}, spot, false);
  if (!GdIsPointSet(spot)) return false;
  return CreatePathFollower(CGdTarget::AtPoint(spot), {}, kGdPathFollowerGoto);
}

void CGdJobChainIdle::NextJob() {
  CGdFigure* figure = GetOwner();
  if (!figure) {
    Idle();
    return;
  }
  if (figure->GetOwner() != 0 && figure->GetTask() == CGdFigure::kTaskHero) {
    if (CGdPlayerBase* player = GdGetPlayerById(figure->GetOwner())) player->ApplyPartyFollow(figure->GetId());
  }
  // Followers and pets lose their base point on each pass, so they end up waiting below and are
  // not drawn back to an old place.
  if (figure->HasAspect(kGdAspectTypeFollower) || figure->GetTask() == CGdFigure::kTaskPet) {
    figure->SetBasePoint(0.0f, 0.0f);
  }
  if (figure->IsCombatStateActive()) {
    Idle();
    return;
  }
  const SGdPoint2 base = figure->GetBasePoint();
  if (!GdIsPointSet(base)) {
    Idle();
    return;
  }
  const CGeoVector3& p = figure->GetPosition();
  // Stays 0 for a figure on the ground when there is no path grid, which means standing still.
  // Flying figures measure the straight line, others the path, so a detour counts in full. The
  // point's y is the world's z: flying at x 13, z 14 with base (10, 10) gives 5, more than 3, so
  // it goes home.
  float d = 0.0f;
  if (figure->IsFlying()) {
    const float dx = base.x - p.x;
    const float dz = base.y - p.z;
    d = std::sqrt(dx * dx + dz * dz);
  } else if (IGdPathGrid* grid = GetGdPathGrid()) {
    d = grid->GetRangePathLength(p.x, p.z, base.x, base.y, 0.0f, kHomePathRange);
  }
  // Written as a negation so that a NaN distance also leads to waiting; exactly 3 metres is still
  // near enough.
  if (!(d > kHomeDistance)) {
    Idle();
    return;
  }
  if (WalkHome(*figure, base)) {
    // The undisturbed mode keeps combat off until the walking job is destroyed.
    SetCurrentJob(std::make_unique<CGdJobGoto>(this, 1, kGdGotoUndisturbed));
  } else {
    Idle();
  }
}

// --- job ---------------------------------------------------------------------------

CGdJobIdle::CGdJobIdle(CGdJobChain* chain) : CGdJob(chain, kGdJobIdle, true) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kSteps, kTriggerEnd);
  if (CGdFigure* figure = GetFigure()) figure->SetFlags(figure->GetFlags() | CGdFigure::kFlagIdleJob);
}

CGdJobIdle::CGdJobIdle(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, kGdJobIdle, in, mode, load) {
  if (mode == kGdModeSavegame) StreamRead<uint8_t>(in);
}

// OnJobEnded deletes the old job before NextJob makes a new one, so this does not clear the flag
// of the following wait.
CGdJobIdle::~CGdJobIdle() {
  if (CGdFigure* figure = GetFigure()) figure->ClearFlags(CGdFigure::kFlagIdleJob);
}

int CGdJobIdle::Trigger(uint32_t /*reason*/) {
  EndJob(kGdJobResultDone);
  return 1;
}

void CGdJobIdle::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode == kGdModeSavegame) StreamWrite<uint8_t>(out, kVersion);
}

void CGdJobIdle::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobIdle #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  out.Write("# \\CGdJobIdle #\n");
}
