/*
 * Brings a worker to a free place at a building and repeats build jobs there until nothing is left
 * to construct or repair. NextStep reserves a place and decides between walking and working;
 * OnJobEnded calls it again after each completed walk, and after each build job applies one
 * portion of work through DoBuildWork. The place index, the incoming count and the occupancy in
 * the building's place list belong together, and GiveBackPosition undoes them. End is the regular
 * way out and may queue a collecting chain, whereas a cancelled or failed job finishes without
 * that.
 */
#include "gd/job/GdJobChainBuildHouse.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectBuildingBuild.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdResourceSearch.h"
#include "gd/job/GdJobChainCollectResource.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "res/ResMain.h"

namespace {
constexpr const char* kTagStart = "CGdJobChainBuildHouse::Start";
constexpr const char* kDemonicEffect = "base/gfx/effects/Effect_Demonic_Slave.xml";
constexpr float kBuildHousePi = 3.1415927f;
// Health points restored per worker level by one finished build job: a worker of level 5 repairs
// 20.
constexpr float kRepairPerLevel = 4.0f;

// Serves two purposes in this code: it sets the length of a build job's timer, and it is the
// amount of work that one finished job contributes.
uint32_t Duration(uint32_t jobType) {
  return CResMain::Instance()->JobDurationGet(static_cast<uint16_t>(jobType));
}
}  // namespace

// --- chain -------------------------------------------------------------------------------

CGdJobChainBuildHouse::CGdJobChainBuildHouse(CGdFigure* figure, uint32_t building)
    : CGdJobChainWork(kGdJobChainBuildHouse, figure), m_building(building) {
  // A building that is gone already makes the chain fail when it starts.
  if (const CGdBuilding* b = GetBuildingEntity()) m_autoCollect = b->IsComplete() ? 0 : 1;
}

CGdJobChainBuildHouse::CGdJobChainBuildHouse(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                             CGdListenerLoadSaveLoad* load)
    : CGdJobChainWork(kGdJobChainBuildHouse, figure, in, mode, load), m_building(0) {
  // In other modes the building id stays 0 and only the base record is read.
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error("CGdJobChainBuildHouse::CGdJobChainBuildHouse: savefile: wrong version!");
  }
  // Same order and widths as in Save. The place index is restored as a plain number; the incoming
  // count in the building's list is not raised again here.
  m_building = StreamRead<uint32_t>(in);
  m_buildPosition = StreamRead<uint8_t>(in);
  m_autoCollect = StreamRead<uint32_t>(in);
  m_rangeWalk = StreamRead<uint32_t>(in);
  if (load) load->ReadSinkPointer(&m_buildingPart, "CGdJobChainBuildHouse::Load/Building");
}

CGdJobChainBuildHouse::~CGdJobChainBuildHouse() {
  // The place goes back first, while the owner and the building can still be looked up. If End has
  // run already, the index is kNone and this does nothing.
  GiveBackPosition();
  if (CGdBuilding* building = GetBuildingEntity()) building->RemoveListener(&m_buildingPart);
}

// The chain stores only the id and resolves it at each use, so it never holds a pointer to a
// building that is gone. Null means that there is no registry, no such entity, or an entity that
// is not a building; callers must check for it.
CGdBuilding* CGdJobChainBuildHouse::GetBuildingEntity() const {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<CGdBuilding*>(registry->GetEntity(m_building)) : nullptr;
}

void CGdJobChainBuildHouse::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  CGdBuilding* building = GetBuildingEntity();
  if (!building) {
    // Finish is called directly because no place has been reserved yet and there is no building to
    // collect for.
    Finish(kGdJobResultFailed);
    return;
  }
  // The listener is added before the first step, as NextStep can already start a job or end the
  // chain.
  building->AddListener(&m_buildingPart, kTagStart);
  NextStep(false);
}

// Undoes what NextStep did for the current place: the incoming count by index and the occupancy by
// figure id. Resetting the index makes a second call harmless, so the count goes down only once
// per reservation. When the building is gone, only the index is cleared.
void CGdJobChainBuildHouse::GiveBackPosition() {
  if (m_buildPosition == CGdEntityPositionList::kNone) return;
  if (CGdBuilding* building = GetBuildingEntity()) {
    building->GetPositionList().DecIncomingSelf(m_buildPosition);
    if (GetOwner()) building->GetPositionList().Release(GetOwner()->GetId());
  }
  m_buildPosition = CGdEntityPositionList::kNone;
}

// The collecting chain is appended before Finish, while this chain and its owner are still in
// place. This also happens after a failure, for instance when no place was found, provided the
// building was incomplete when the chain was made.
void CGdJobChainBuildHouse::End(uint32_t result) {
  GiveBackPosition();
  if (m_autoCollect) StartAutoCollect();
  Finish(result);
}

// Runs up to three times for a distant worker: first it walks to within kNear of the place, then
// onto the exact point, and finally it turns and builds. Each run gives back the old place and
// searches again, so the worker may be sent to a different place than before.
void CGdJobChainBuildHouse::NextStep(bool arrived) {
  GiveBackPosition();
  CGdBuilding* building = GetBuildingEntity();
  CGdFigure* figure = GetOwner();
  if (!building || !figure) {
    End(kGdJobResultFailed);
    return;
  }
  CGdEntityPositionList& list = building->GetPositionList();
  const uint8_t sizeClass = figure->GetRadiusClass();
  uint8_t index = CGdEntityPositionList::kNone;
  CGdEntityPositionList::SPosition position = list.FindPosition(*figure, false, index, false);
  // A place must also offer a transform for the figure's radius class, otherwise it is of no use
  // to this worker.
  if (index == CGdEntityPositionList::kNone || !position.HasTransform(sizeClass)) {
    End(kGdJobResultFailed);
    return;
  }
  m_buildPosition = index;
  // Counted as soon as the place is chosen, so that the count covers the walk as well. Every exit
  // from here on must pass through GiveBackPosition to balance it.
  list.IncIncomingSelf(index);
  CGeoVector3 point = position.GetTransform(sizeClass).translation;
  const CGeoVector3& at = figure->GetPosition();
  // Distance on the ground only; height is ignored.
  if (std::hypot(point.x - at.x, point.z - at.z) > kNear) {
    if (CreatePathFollower(CGdTarget::AtPoint({point.x, point.z}), {0.0f, kNear}, kGdPathFollowerGotoRangeOther)) {
      SetCurrentJob(std::make_unique<CGdJobGoto>(this, 1, kGdGotoUndisturbed));
      // Remembers that the walk stopped somewhere within kNear, so the next run still has to make
      // the short walk onto the point.
      m_rangeWalk = 1;
      return;
    }
    End(kGdJobResultFailed);
    return;
  }
  // Whether somebody else stands on the place matters only once the worker is near, because it may
  // have become free or been taken during the walk.
  const uint32_t occupant = list.GetPosition(index).entity;
  if (occupant != 0 && occupant != figure->GetId()) {
    // The count moves together with the index: down for the old place, up for the new one, with
    // m_buildPosition following. If the second search finds nothing, m_buildPosition is kNone and
    // End has nothing to give back.
    list.DecIncomingSelf(index);
    position = list.FindPosition(*figure, true, index, true);
    m_buildPosition = index;
    if (index != CGdEntityPositionList::kNone) list.IncIncomingSelf(index);
    point = position.GetTransform(sizeClass).translation;
    if (index == CGdEntityPositionList::kNone || GdIsNullVector3(point)) {
      // Having no room left at the building counts as done here, not as failed.
      End(kGdJobResultDone);
      return;
    }
  }
  list.Occupy(m_buildPosition, *figure);
  // The exact walk is needed after a range walk, and also on the first run, when the worker
  // started out near the place but not on it. If no follower is made, the worker starts building
  // where it stands.
  if (m_rangeWalk == 1 || !arrived) {
    if (CreatePathFollower(CGdTarget::AtPoint({point.x, point.z}), {0.0f, 0.0f}, kGdPathFollowerGoto)) {
      SetCurrentJob(std::make_unique<CGdJobGoto>(this, 1, kGdGotoUndisturbed));
      m_rangeWalk = 0;
      return;
    }
  }
  const CGeoVector3 axis = position.transform1.rotation.Row(2);
  // Turns the place's z axis into a figure angle. An axis of x 0, z 1 gives pi - 0 = pi, and an
  // axis of x 1, z 0 gives pi - pi/2 = pi/2.
  figure->SetAngle(kBuildHousePi - static_cast<float>(std::atan2(static_cast<double>(axis.x), static_cast<double>(axis.z))),
                   false);
  SetCurrentJob(std::make_unique<CGdJobBuild>(this));
}

// True while construction work remains or the building is damaged. A missing building needs no
// work, so OnJobEnded then ends the chain as done.
bool CGdJobChainBuildHouse::NeedsWork() const {
  const CGdBuilding* building = GetBuildingEntity();
  if (!building) return false;
  const auto* build = static_cast<const CGdAspectBuildingBuild*>(building->GetAspectConst(kGdAspectTypeBuildingBuild));
  return (build && build->GetRemaining() > 0) || building->IsDamaged();
}

void CGdJobChainBuildHouse::DoBuildWork(CGdFigure& worker, CGdBuilding& building) {
  const bool demonic = IsDemonic(building.GetTypeId());
  CGdAspectHealth* health = building.GetAspectHealth();
  // Repair comes before construction: while the building is damaged, a finished job only heals and
  // adds no building progress.
  if (building.IsDamaged()) {
    if (!health) return;
    const float h = static_cast<float>(worker.GetLevel()) * kRepairPerLevel;
    health->ModifyCurrent(h);
    const float maximum = health->GetMaximum();
    // Hate is the repaired share of the maximum in percent. With 20 points repaired out of 400 it
    // is 5. The check on the maximum avoids a division by zero.
    if (maximum > 0.0f) CGdAspectHate::SpreadHate(worker.GetRef(), building.GetRef(), h * 100.0f / maximum);
    building.NotifyRepaired();
    return;
  }
  auto* build = static_cast<CGdAspectBuildingBuild*>(building.GetAspect(kGdAspectTypeBuildingBuild));
  if (!build || build->GetRemaining() == 0 || building.IsComplete()) return;
  // Durations the game data lacks (0) count as 1: nothing divides by 0 and
  // every tick does some work.
  const uint32_t duration = std::max<uint32_t>(Duration(kGdJobBuild), 1);
  const CResBuildingRTS* record = building.GetRecordRTS();
  if (health && record) {
    // Health grows in step with construction. With a record health of 500, level 2, a total of 100
    // and a duration of 20, full is 1000, there are 5 steps, and each job adds 200 to both the
    // base and the current value.
    const float full = record->GetHealth() * static_cast<float>(building.GetLevel());
    // Integer division rounds down, and the minimum of 1 covers a total smaller than one job's
    // duration.
    const uint32_t steps = std::max<uint32_t>(build->GetTotal() / duration, 1);
    float inc = full / static_cast<float>(steps);
    if (demonic) inc *= kDemonicFactor;
    float current = inc + health->GetCurrent();
    // The enlarged demonic step may overshoot, so it is cut to fit: at 900 of 1000 a step of 200
    // becomes 100, and the base value rises by that same 100.
    if (demonic && current > full) {
      inc = full - health->GetCurrent();
      current = full;
    }
    health->ModifyBase(inc);
    health->SetCurrent(current);
  }
  const auto work = demonic ? static_cast<uint32_t>(static_cast<float>(duration) * kDemonicFactor) : duration;
  build->DoWork(work);
}

void CGdJobChainBuildHouse::StartAutoCollect() {
  CGdFigure* figure = GetOwner();
  const CGdBuilding* building = GetBuildingEntity();
  const CGdPlayerBase* player = figure ? GdGetPlayerById(figure->GetOwner()) : nullptr;
  // Only workers of human players go on to collect by themselves.
  if (!building || !player || player->IsComputerPlayer()) return;
  // A good of 0 means the building accepts nothing that could be gathered for it.
  const uint32_t good = building->GetAcceptedGood();
  if (good == 0) return;
  const SGdPoint2 at{figure->GetPosition().x, figure->GetPosition().z};
  CGdObjectResource* deposit = FindResourceDeposit(at, kGatherRadius, good);
  if (!deposit) return;
  const SGdPoint2 target{deposit->GetPosition().x, deposit->GetPosition().z};
  // The new chain receives the deposit's position and the good, not the deposit object, and waits
  // in the figure's queue behind this chain.
  figure->GetJobManager().AppendJobChain(std::make_unique<CGdJobChainCollectResource>(figure, target, good));
}

void CGdJobChainBuildHouse::OnJobEnded(uint32_t result) {
  const CGdJob* job = GetCurrentJob();
  const uint32_t type = job ? job->GetType() : kGdJobIdle;
  DeleteCurrentJob();
  // The path follower belongs to the walk and goes with it, whatever the result was.
  if (type == kGdJobGoto) DeletePathFollower();
  if (IsCancelled() || result != kGdJobResultDone) {
    // Skips End on purpose of the result: an interrupted worker gives back its place but is not
    // sent collecting.
    GiveBackPosition();
    Finish(kGdJobResultEndedEarly);
    return;
  }
  if (type == kGdJobGoto) {
    // Others may have completed the building during the walk, in which case the worker stops
    // without starting a job.
    if (NeedsWork()) {
      NextStep(true);
    } else {
      End(kGdJobResultDone);
    }
    return;
  }
  if (type != kGdJobBuild) return;
  CGdBuilding* building = GetBuildingEntity();
  // Work is credited only when a job has run to its end, so an interrupted build job adds nothing.
  if (building && GetOwner()) DoBuildWork(*GetOwner(), *building);
  if (NeedsWork()) {
    // The next job starts on the same place; the reservation is kept and no new search is made.
    SetCurrentJob(std::make_unique<CGdJobBuild>(this));
  } else {
    End(kGdJobResultDone);
  }
}

void CGdJobChainBuildHouse::CBuildingPart::OnBuildingDying(CGdBuilding* /*building*/, uint32_t /*steps*/) {
  // Work stops as soon as the building begins to die, without waiting for its removal.
  m_chain.Cancel();
}

void CGdJobChainBuildHouse::CBuildingPart::OnBuildingDestroyed(CGdBuilding* /*building*/) { m_chain.Cancel(); }

void CGdJobChainBuildHouse::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  // The loading constructor reads these fields in exactly this order and accepts only the current
  // kVersion.
  StreamWrite<uint32_t>(out, m_building);
  StreamWrite<uint8_t>(out, m_buildPosition);
  StreamWrite<uint32_t>(out, m_autoCollect);
  StreamWrite<uint32_t>(out, m_rangeWalk);
  if (save) save->SaveSinkInfo(&m_buildingPart, "CGdJobChainBuildHouse::Save/Building");
}

// Includes each saved field of this chain, so two game states that differ in one of them also
// differ in the data checksummed.
void CGdJobChainBuildHouse::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_building);
  StreamWrite<uint8_t>(out, m_buildPosition);
  StreamWrite<uint32_t>(out, m_autoCollect);
  StreamWrite<uint32_t>(out, m_rangeWalk);
}

void CGdJobChainBuildHouse::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChainBuildHouse #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  GdDumpLine(out, "Building", m_building);
  GdDumpLine(out, "BuildPosition", static_cast<uint32_t>(m_buildPosition));
  GdDumpLine(out, "RangeWalk", m_rangeWalk);
  out.Write("# \\CGdJobChainBuildHouse #\n");
}

// --- build jobs --------------------------------------------------------------------------

CGdJobBuild::CGdJobBuild(CGdJobChain* chain, uint32_t type) : CGdJobTimedWork(chain, type) {
  // The timer length is worked out once, at creation. In the ordinary case a duration of 2000
  // gives 2000 * 10 / 1000 = 20 steps; multiplying first keeps precision, yet a duration below 100
  // still rounds down to 0.
  CGdFigure* figure = GetFigure();
  uint32_t steps = 0;
  if (type == kGdJobBuildDemonic) {
    steps = Duration(kGdJobBuildDemonic) * 10 / 1000;
  } else if (figure && figure->GetUnitId() == kFastWorker) {
    steps = Duration(kGdJobBuild) * 10 / 200;
    // The effect hook is optional: without a plugin that supplies it, the job runs the same but
    // shows no effect.
    if (const GdFigureEffectAttacher attach = GdGetPlugins().attachFigureEffect) attach(*figure, kDemonicEffect);
  } else {
    steps = Duration(kGdJobBuild) * 10 / 1000;
  }
  StartTimer(steps);
}

namespace {
// Handed to the timed work base as a callback, so its signature must stay as it is even though the
// version is not used. The job type selects which class name the message carries.
[[noreturn]] void ThrowBuildJobVersion(uint32_t type, uint8_t /*version*/) {
  throw std::runtime_error(type == kGdJobBuildDemonic ? "CGdJobBuildDemonic::CGdJobBuildDemonic: savefile: wrong version!"
                                                      : "CGdJobBuild::CGdJobBuild: savefile: wrong version!");
}
}  // namespace

// The base restores the job from the stream; this constructor neither computes a new timer length
// nor attaches the effect again.
CGdJobBuild::CGdJobBuild(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load)
    : CGdJobTimedWork(chain, type, in, mode, load, &ThrowBuildJobVersion) {}

void CGdJobBuild::Dump(CBaseStreamTextOutput& out) {
  // One class serves both build job types, so the printed name has to be chosen by type.
  DumpSteps(out, GetType() == kGdJobBuildDemonic ? "CGdJobBuildDemonic" : "CGdJobBuild");
}
