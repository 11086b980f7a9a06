/*
 * Runs a worker's round trip: find a deposit, walk there, gather, find a drop-off, deliver, and
 * start again. NextStep is the hub and chooses the direction by whether the figure carries a good;
 * OnJobEnded brings control back to it after a walk, a finished load or a pause. The two search
 * methods register the worker at their target, and ReleaseTarget undoes this through m_target and
 * m_deliverPosition, which therefore have to stay in step with the registrations. The gathering
 * and pause jobs the chain uses follow below it.
 */
#include "gd/job/GdJobChainCollectResource.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/core/GdComputerPlayers.h"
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
#include "gd/job/GdJobChainGoto.h"
#include "gd/world/GdFreeSpot.h"
#include "res/ResMain.h"

namespace {
constexpr const char* kTagResource = "CGdJobChainCollectResource::SearchResource";
constexpr const char* kTagBuilding = "CGdJobChainCollectResource::SearchDeliverTarget";
constexpr float kBaseSpotRange = 2.0f;
// The amount credited for one trip before bonuses. What a trip takes out of the deposit is
// CGdObjectResource::kLoad, a separate constant.
constexpr uint32_t kLoad = 10;
constexpr uint32_t kWorkDone = 100;
constexpr uint32_t kWorkTick = 10;
// Gathering factors outside 1 to 2000 % (a missing key among them) count as 100 %.
constexpr uint32_t kFactorLimit = 2000;

// Answers of the two searches: a walk has been started, the worker can act at once, the place is
// taken and a pause is due, or there is nothing to go to and the chain ends.
enum ESearch : uint32_t { kWalking = 1, kThere = 2, kWait = 3, kNothing = 4 };

// Measured on the ground plane; height is left out.
float Distance(const CGeoVector3& a, float x, float z) {
  const float dx = x - a.x;
  const float dz = z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Null unless the target is a valid building reference that still resolves, so callers can use it
// to ask what kind of target they hold.
CGdBuilding* TargetBuilding(const CGdTarget& t) {
  if (t.ref.category != kGdCategoryBuilding || !t.IsValid()) return nullptr;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<CGdBuilding*>(registry->GetEntity(t.ref.id)) : nullptr;
}

CGdObjectResource* TargetDeposit(const CGdTarget& t) {
  if (t.ref.category != kGdCategoryObjectResource || !t.IsValid()) return nullptr;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<CGdObjectResource*>(registry->GetEntity(t.ref.id)) : nullptr;
}

[[noreturn]] void ThrowVersion(const char* what) { throw std::runtime_error(what); }
}  // namespace

// Ten steps for every 1000 units of duration, rounded down: 2550 gives 25, and 99 gives 0, which
// is raised to 1.
uint32_t GdJobDurationSteps(uint32_t jobType) {
  // A missing duration (0) would end the job before it ran, or never.
  const uint32_t steps = CResMain::Instance()->JobDurationGet(static_cast<uint16_t>(jobType)) * 10 / 1000;
  return steps > 0 ? steps : 1;
}

// --- chain -------------------------------------------------------------------------------

CGdJobChainCollectResource::CGdJobChainCollectResource(CGdFigure* figure, const SGdPoint2& workBase, uint32_t good)
    : CGdJobChainWork(kGdJobChainCollectResource, figure), m_workBase(workBase), m_resource(good) {
  SGdPoint2 spot;
  // If no free spot turns up within the range, the given point stays the work base.
  if (FindFreeSpotForUnitType(workBase, 0, {0.0f, kBaseSpotRange}, 1, 0.0f, false, spot, false)) m_workBase = spot;
}

CGdJobChainCollectResource::CGdJobChainCollectResource(CGdFigure* figure, CBaseStreamInputSeekable& in,
                                                       uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdJobChainWork(kGdJobChainCollectResource, figure, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) {
    ThrowVersion("CGdJobChainCollectResource::CGdJobChainCollectResource: save file: wrong version!");
  }
  m_workBase.x = StreamRead<float>(in);
  m_workBase.y = StreamRead<float>(in);
  m_target.Read(in);
  m_resource = StreamRead<uint8_t>(in);
  m_deliverPosition = StreamRead<uint8_t>(in);
  m_rangeWalk = StreamRead<uint32_t>(in);
  // The listener parts are members of this object, so links to them must be restored for the new
  // addresses, in the order Save wrote them.
  if (load) {
    load->ReadSinkPointer(&m_buildingPart, "CGdJobChainCollectResource::Load/Building");
    load->ReadSinkPointer(&m_resourcePart, "CGdJobChainCollectResource::Load/ObjectResource");
  }
}

CGdJobChainCollectResource::~CGdJobChainCollectResource() {
  ReleaseTarget();
  // Tells the figure just when Start has run, so the end notice is paired with the start notice.
  if (CGdFigure* figure = GetOwner(); figure && HasFlag(kFlagStarted)) figure->NotifyCollectEnded();
}

void CGdJobChainCollectResource::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  if (CGdFigure* figure = GetOwner()) figure->NotifyCollectStarted(m_resource);
  NextStep(false);
}

// On false no job has been set. The searches take that as being there already and let the worker
// act from where it stands.
bool CGdJobChainCollectResource::Walk(const CGdTarget& target, float range, uint8_t kind, uint32_t runMode) {
  if (!CreatePathFollower(target, {0.0f, range}, kind)) return false;
  SetCurrentJob(std::make_unique<CGdJobGoto>(this, runMode, kGdGotoUndisturbed));
  return true;
}

// When the pause ends, OnJobEnded calls NextStep again, so waiting for a place is a repeated
// search.
void CGdJobChainCollectResource::Pause() { SetCurrentJob(std::make_unique<CGdJobPauseWork>(this)); }

// A carried good means delivering, none means gathering. The parameter tells whether a walk has
// just ended, which lets the searches skip the last approach.
void CGdJobChainCollectResource::NextStep(bool arrived) {
  CGdFigure* figure = GetOwner();
  if (!figure) return;
  if (figure->GetGood() != 0) {
    switch (SearchDeliverTarget(arrived)) {
      case kWalking:
        return;
      case kThere:
        // Deliver reads both the target building and the carried good, so it has to run before
        // they are cleared. With the good at 0, the nested call takes the gathering side and
        // cannot come back here.
        Deliver();
        ReleaseTarget();
        figure->SetGood(0);
        NextStep(false);
        return;
      case kWait:
        Pause();
        return;
      default:
        // With no drop-off to be found the load is given up and the chain ends.
        figure->SetGood(0);
        Finish(kGdJobResultDone);
        return;
    }
  }
  switch (SearchResource(arrived)) {
    case kWalking:
      return;
    case kThere: {
      const SGdPoint2 at = m_target.GetPosition(true);
      figure->TurnTo(at.x, at.y);
      SetCurrentJob(std::make_unique<CGdJobCollectResource>(this, m_target, m_resource));
      return;
    }
    case kWait:
      Pause();
      return;
    default:
      Finish(kGdJobResultDone);
      return;
  }
}

// Usually runs three times per load. From afar it walks to within kNear and sets m_rangeWalk; on
// arrival it signs on as worker and walks the rest; on the second arrival m_rangeWalk is 0 and
// arrived is true, so gathering starts.
uint32_t CGdJobChainCollectResource::SearchResource(bool arrived) {
  CGdFigure* figure = GetOwner();
  // Drops the registration of the previous call, or the incoming count would grow with each
  // search. It also takes the worker off the list, so the list tested below holds other workers.
  if (m_target.ref.category == kGdCategoryObjectResource) ReleaseTarget();
  CGdObjectResource* deposit = FindResourceDeposit(m_workBase, kDepositRadius, m_resource);
  if (!deposit) return kNothing;
  m_target = deposit->GetTarget();
  // The work base moves along with the deposit, so the next search is centred on it.
  m_workBase = {deposit->GetPosition().x, deposit->GetPosition().z};
  deposit->IncIncoming();
  uint32_t result = kThere;
  if (Distance(figure->GetPosition(), m_workBase.x, m_workBase.y) > kNear) {
    result = Walk(m_target, kNear, kGdPathFollowerGotoRangeResource, 1) ? kWalking : kThere;
    m_rangeWalk = 1;
  } else if (!deposit->GetWorkerList().empty()) {
    // One worker gathers at a time; the others near the deposit pause and ask again.
    result = kWait;
  } else {
    deposit->AddWorker(figure->GetId());
    // The earlier walk stopped at kNear, so a final walk to distance 0 is needed, as it is when no
    // walk has just ended.
    if (m_rangeWalk == 1 || !arrived) {
      result = Walk(m_target, 0.0f, kGdPathFollowerGotoRangeResource, 1) ? kWalking : kThere;
    }
    m_rangeWalk = 0;
  }
  deposit->AddListener(&m_resourcePart, kTagResource);
  return result;
}

// Works in the same two stages as SearchResource, but with numbered places at the building: a
// place is claimed as incoming on the way and occupied once the worker is near.
uint32_t CGdJobChainCollectResource::SearchDeliverTarget(bool arrived) {
  CGdFigure* figure = GetOwner();
  // Gives the earlier place back first, so the worker does not block itself in the search below.
  if (m_target.ref.category == kGdCategoryBuilding) ReleaseTarget();
  const CGeoVector3& at = figure->GetPosition();
  CGdBuilding* building =
      FindNearestDropOff(at.x, at.z, static_cast<uint8_t>(m_resource), figure->GetOwner(), kDropOffRange);
  if (!building) return kNothing;
  CGdEntityPositionList& list = building->GetPositionList();
  const uint8_t sizeClass = figure->GetRadiusClass();
  CGdEntityPositionList::SPosition position = list.FindPosition(*figure, false, m_deliverPosition, false);
  // Nothing has been claimed yet, so the pause leaves no registration behind.
  if (m_deliverPosition == CGdEntityPositionList::kNone || !position.HasTransform(sizeClass)) return kWait;
  m_target = building->GetTarget();
  // From here on m_target and m_deliverPosition describe a claim that ReleaseTarget can take back.
  list.IncIncomingSelf(m_deliverPosition);
  building->AddListener(&m_buildingPart, kTagBuilding);
  CGeoVector3 point = position.GetTransform(sizeClass).translation;
  if (Distance(at, point.x, point.z) > kNear) {
    m_rangeWalk = 1;
    return Walk(CGdTarget::AtPoint({point.x, point.z}), kNear, kGdPathFollowerGotoRangeOther, 0) ? kWalking : kThere;
  }
  const uint32_t occupant = list.GetPosition(m_deliverPosition).entity;
  // Another figure got to the place first. The claim is returned before a new place is looked for
  // and claimed, so the incoming counts stay balanced.
  if (occupant != 0 && occupant != figure->GetId()) {
    list.DecIncomingSelf(m_deliverPosition);
    position = list.FindPosition(*figure, true, m_deliverPosition, true);
    if (m_deliverPosition != CGdEntityPositionList::kNone) list.IncIncomingSelf(m_deliverPosition);
    // The building stays the target during the wait; the next search releases it together with a
    // claim made above.
    if (m_deliverPosition == CGdEntityPositionList::kNone || !position.HasTransform(sizeClass)) {
      m_rangeWalk = 0;
      return kWait;
    }
    point = position.GetTransform(sizeClass).translation;
  }
  list.Occupy(m_deliverPosition, *figure);
  uint32_t result = kThere;
  // Same rule as at the deposit: after the coarse walk, or without one, the worker still has to
  // step onto the place itself.
  if (m_rangeWalk == 1 || !arrived) {
    result = Walk(CGdTarget::AtPoint({point.x, point.z}), 0.0f, kGdPathFollowerGoto, 0) ? kWalking : kThere;
  }
  m_rangeWalk = 0;
  return result;
}

// Bonuses come first, then a computer player's percentage, rounded down: 11 at 150 gives 1650 /
// 100 = 16. A factor of 0 or 2001 is replaced by 100 and leaves 11.
uint32_t CGdJobChainCollectResource::DeliveryAmount(const CGdPlayerBase& player, uint32_t good) {
  uint32_t amount = player.GetGoodAmountWithBonus(good, kLoad);
  if (!player.IsComputerPlayer()) return amount;
  auto factor = static_cast<uint32_t>(GdAiLookupValue(player, kKeyGatherFactor));
  if (factor == 0 || factor > kFactorLimit) factor = 100;
  return static_cast<uint16_t>(amount * factor / 100);
}

void CGdJobChainCollectResource::Deliver() {
  CGdFigure* figure = GetOwner();
  const uint32_t good = figure->GetGood();
  CGdPlayerBase* player = GdGetPlayerById(figure->GetOwner());
  // Without a player nothing is credited, and NextStep still empties the worker's hands.
  if (!player) return;
  const uint32_t amount = DeliveryAmount(*player, good);
  player->AddGood(good, amount);
  if (CGdBuilding* building = TargetBuilding(m_target)) {
    building->NotifyGoodsDelivered(good, amount, figure->GetPosition());
  }
}

// The counterpart of both searches: takes off the listener, the incoming count and the occupied
// place or worker entry. Clearing the two fields at the end keeps a later call from taking the
// same counts back twice.
void CGdJobChainCollectResource::ReleaseTarget() {
  const uint32_t figureId = GetOwner() ? GetOwner()->GetId() : 0;
  if (CGdBuilding* building = TargetBuilding(m_target)) {
    building->RemoveListener(&m_buildingPart);
    if (m_deliverPosition != CGdEntityPositionList::kNone) {
      building->GetPositionList().DecIncomingSelf(m_deliverPosition);
      building->GetPositionList().Release(figureId);
    }
  } else if (CGdObjectResource* deposit = TargetDeposit(m_target)) {
    deposit->RemoveListener(&m_resourcePart);
    deposit->DecIncoming();
    deposit->RemoveWorker(figureId);
  }
  m_deliverPosition = CGdEntityPositionList::kNone;
  m_target = CGdTarget();
}

void CGdJobChainCollectResource::OnJobEnded(uint32_t result) {
  const CGdJob* job = GetCurrentJob();
  const uint32_t type = job ? job->GetType() : kGdJobIdle;
  // The type was read above because the job is deleted here; the path follower goes after the
  // walking job that used it.
  DeleteCurrentJob();
  if (type == kGdJobGoto) DeletePathFollower();
  CGdFigure* figure = GetOwner();
  if (IsCancelled() || result != kGdJobResultDone) {
    ReleaseTarget();
    // A worker that was merely interrupted keeps its load and can deliver it later; otherwise the
    // load is lost.
    if (!HasFlag(kFlagInterrupted) && figure) figure->SetGood(0);
    // A failed or stuck walk is not the end: the worker pauses and searches afresh. Other results,
    // and a cancelled chain, finish.
    if (!IsCancelled() && (result == kGdJobResultFailed || result == kGdJobResultStuck)) {
      Pause();
    } else {
      Finish(kGdJobResultEndedEarly);
    }
    return;
  }
  switch (type) {
    case kGdJobGoto:
      NextStep(true);
      return;
    case kGdJobCollectResource: {
      figure->SetGood(m_resource);
      // Looked up before ReleaseTarget, which clears m_target; the pointer is needed again for the
      // emptiness test.
      CGdObjectResource* deposit = TargetDeposit(m_target);
      if (deposit) deposit->TakeAmount(CGdObjectResource::kLoad);
      // The next search starts from where the worker stood, which keeps it in the same area when
      // this deposit runs out.
      m_workBase = {figure->GetPosition().x, figure->GetPosition().z};
      // Has to come before the delete below: it takes this chain's listener off the deposit, whose
      // destruction would otherwise cancel the chain.
      ReleaseTarget();
      // The worker that takes the last load clears the deposit away.
      if (deposit && deposit->GetResourceAmountCurrent() == 0) delete deposit;
      NextStep(false);
      return;
    }
    case kGdJobPauseWork:
      NextStep(false);
      return;
    default:
      return;
  }
}

void CGdJobChainCollectResource::CBuildingPart::OnBuildingDying(CGdBuilding* /*building*/, uint32_t /*steps*/) {
  // The drop-off is being torn down: another one at once.
  m_chain.ReleaseTarget();
  m_chain.DeleteCurrentJob();
  m_chain.DeletePathFollower();
  m_chain.NextStep(false);
}

void CGdJobChainCollectResource::CBuildingPart::OnBuildingDestroyed(CGdBuilding* /*building*/) { m_chain.Cancel(); }

void CGdJobChainCollectResource::CResourcePart::OnObjectResourceDestroyed(CGdObjectResource* /*deposit*/) {
  m_chain.Cancel();
}

// The part that Save and WriteCrc share. The good is left out because Save stores it in one byte
// and WriteCrc uses four.
void CGdJobChainCollectResource::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<float>(out, m_workBase.x);
  StreamWrite<float>(out, m_workBase.y);
  m_target.Write(out);
}

void CGdJobChainCollectResource::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  WriteFields(out);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_resource));
  StreamWrite<uint8_t>(out, m_deliverPosition);
  StreamWrite<uint32_t>(out, m_rangeWalk);
  if (!save) return;
  save->SaveSinkInfo(&m_buildingPart, "CGdJobChainCollectResource::Save/Building");
  save->SaveSinkInfo(&m_resourcePart, "CGdJobChainCollectResource::Save/ObjectResource");
}

void CGdJobChainCollectResource::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  WriteFields(out);
  StreamWriteRun<uint32_t, uint8_t, uint32_t>(out, m_resource, m_deliverPosition, m_rangeWalk);
}

void CGdJobChainCollectResource::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChainCollectResource #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  GdDumpLine(out, "WorkBase", GdFormatFloat(m_workBase.x) + ", " + GdFormatFloat(m_workBase.y));
  m_target.Dump(out);
  GdDumpLine(out, "Resource", m_resource);
  GdDumpLine(out, "BuildingDeliverPosition", static_cast<uint32_t>(m_deliverPosition));
  GdDumpLine(out, "RangeWalk", m_rangeWalk);
  out.Write("# \\CGdJobChainCollectResource #\n");
}

// --- gathering job -------------------------------------------------------------------------

CGdJobCollectResource::CGdJobCollectResource(CGdJobChain* chain, const CGdTarget& target, uint32_t good)
    : CGdJob(chain, kGdJobCollectResource, true), m_target(target), m_resource(good) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    // The first trigger comes after the job's full duration, the later ones kTickSteps apart.
    triggers->Schedule(this, GdJobDurationSteps(kGdJobCollectResource), kTriggerWork);
  }
}

CGdJobCollectResource::CGdJobCollectResource(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                                             CGdListenerLoadSaveLoad* load)
    : CGdJob(chain, kGdJobCollectResource, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) {
    ThrowVersion("CGdJobCollectResource::CGdJobCollectResource: save file: wrong version!");
  }
  m_workValue = StreamRead<uint32_t>(in);
  m_target.Read(in);
  m_cancelled = StreamRead<uint32_t>(in);
  m_resource = StreamRead<uint8_t>(in);
}

// Starting from a work value of 0, ten work triggers of 10 reach 100 and complete the load, so the
// job lasts its duration plus nine times kTickSteps. Other trigger reasons are ignored.
int CGdJobCollectResource::Trigger(uint32_t reason) {
  if (reason != kTriggerWork) return 1;
  if (m_cancelled) {
    EndJob(kGdJobResultEndedEarly);
    return 1;
  }
  m_workValue += kWorkTick;
  if (m_workValue < kWorkDone) {
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kTickSteps, kTriggerWork);
    return 1;
  }
  // Comes last because the chain's OnJobEnded deletes the current job; no member may be touched
  // after it.
  EndJob(kGdJobResultDone);
  return 1;
}

// Ends at once, without waiting for the next trigger. The flag is set first, since EndJob hands
// control to the chain.
void CGdJobCollectResource::RequestEnd() {
  m_cancelled = 1;
  EndJob(kGdJobResultEndedEarly);
}

void CGdJobCollectResource::Cancel() {
  m_cancelled = 1;
  EndJob(kGdJobResultEndedEarly);
}

void CGdJobCollectResource::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_workValue);
  m_target.Write(out);
  StreamWrite<uint32_t>(out, m_cancelled);
}

void CGdJobCollectResource::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJob::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  WriteFields(out);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_resource));
}

void CGdJobCollectResource::WriteCrc(CBaseStreamOutput& out) {
  CGdJob::WriteCrc(out);
  WriteFields(out);
  StreamWrite<uint32_t>(out, m_resource);
}

void CGdJobCollectResource::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobCollectResource #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJob::Dump(out);
  GdDumpLine(out, "WorkValue", m_workValue);
  m_target.Dump(out);
  GdDumpLine(out, "Cancelled", m_cancelled);
  GdDumpLine(out, "Reource", m_resource);
  out.Write("# \\CGdJobCollectResource #\n");
}

// --- pause ------------------------------------------------------------------------------------

CGdJobPauseWork::CGdJobPauseWork(CGdJobChain* chain) : CGdJobTimedWork(chain, kGdJobPauseWork) {
  // The pause lasts its duration from the game data, at least one step, and the figure is brought
  // to a stop for it.
  StartTimer(GdJobDurationSteps(kGdJobPauseWork));
  if (CGdFigure* figure = GetFigure()) figure->SetWalkSpeedCurrent(0.0f, true);
}

namespace {
// Passed to the base constructor, so that an unknown version is reported under this job's name.
[[noreturn]] void ThrowPauseJobVersion(uint32_t /*type*/, uint8_t version) {
  GdThrowUnhandledVersion("CGdJobPauseWork::CGdJobPauseWork", version, CGdJobTimedWork::kVersion);
}
}  // namespace

CGdJobPauseWork::CGdJobPauseWork(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdJobTimedWork(chain, kGdJobPauseWork, in, mode, load, &ThrowPauseJobVersion) {}

void CGdJobPauseWork::Dump(CBaseStreamTextOutput& out) { DumpSteps(out, "CGdJobPauseWork"); }
