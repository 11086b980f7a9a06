/*
 * Runs a building's queue of units from order to finished figure. Produce checks and pays an
 * order, appends it and reserves the owner's queue slots; StartNextProduction then starts the
 * countdown of the head entry, and Trigger counts it down, removes the entry and has Spawn and
 * SendOff place the figure and give it its first job. Zero in m_stepsLeft means that no entry is
 * counting, which is what allows the next one to start. Each removal of an entry has to release
 * its slots, and removing the head also has to drop the every-step trigger before the next entry
 * starts.
 */
#include "gd/aspect/GdAspectUnitProductionRTS.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectRallyPoint.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdComputerPlayers.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdResourceSearch.h"
#include "gd/job/GdJobChainCollectResource.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResMain.h"

namespace {
// Size of one saved entry: 4 bytes of production time and 1 of resource kind, which leaves 8 for
// the unit's identity. It must change together with the fields that Save writes per entry.
constexpr uint32_t kUnitProductionRTSEntryBytes = 13;
constexpr float kDropOffRange = 9999.0f;

// Tests for the record first and gives null for an unknown id, so callers can handle a missing
// unit without touching the data.
const CResUnitRTS* RecordRTS(uint32_t id) {
  const CResMain& data = *CResMain::Instance();
  return data.UnitExistsRTS(id) ? &data.UnitGetRTS(id) : nullptr;
}

uint32_t SectorOf(const SGdPoint2& p) {
  const IGdPathGrid* grid = GetGdPathGrid();
  // Sector 0 is what GetSpawnPosition takes as unusable ground. Without a path grid the answer is
  // 1, so the spawn locator is then accepted as it is.
  return grid ? grid->GetSector(CGeoVector3(p.x, 0.0f, p.y)) : 1;
}

// The amount of a cost, scaled for workers by the owner's workforce.
uint16_t CostAmount(const SResCost& cost, bool worker, const CGdPlayerBase& owner) {
  if (!worker) return cost.Amount;
  // The fraction is cut off, not rounded: an amount of 50 with a factor of 1.25 gives 62.5 and so
  // costs 62.
  return static_cast<uint16_t>(static_cast<float>(cost.Amount) * CGdPlayerBase::GetWorkerCountFactor(&owner));
}

// Units that many copies of come out for a computer player's building in a
// co-operative game with several human players.
uint32_t CopiesFor(const CGdPlayerBase& owner, bool worker) {
  const CGtGameSettings* settings = GetGdGameSettings();
  if (worker || !settings || settings->GetGameMode() != kGdGameModeCoop || !owner.IsComputerPlayer()) return 1;
  const uint32_t players = settings->GetPlayerCount();
  // With three players in the settings, a qualifying computer player's order brings out three
  // figures, though it was paid once and holds one queue entry. Workers stay at one.
  return players > 1 && GdAiEntityNotListed(owner) ? players : 1;
}
}  // namespace

void GdPauseProduction(CGdBuilding& building, bool paused) {
  if (auto* production = static_cast<CGdAspectUnitProductionRTS*>(building.GetAspect(kGdAspectTypeUnitProductionRTS))) {
    production->SetPaused(paused ? 1 : 0);
  }
}

CGdAspectUnitProductionRTS::CGdAspectUnitProductionRTS(CGdEntity* building)
    : CGdAspect(building, kGdAspectTypeUnitProductionRTS) {}

CGdAspectUnitProductionRTS::CGdAspectUnitProductionRTS(CGdEntity* building, CBaseStreamInputSeekable& in,
                                                       uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdAspect(building, kGdAspectTypeUnitProductionRTS, in, mode, load) {
  // In a mode without a body nothing more is read, and the aspect keeps its empty queue and zero
  // counters. Save leaves at the same test, so the two stay in step.
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    GdThrowRecordVersion("CGdAspectUnitProductionRTS::CGdAspectUnitProductionRTS", mode, version, kVersion, ")");
  }
  m_stepsLeft = StreamRead<uint32_t>(in);
  m_stepsTotal = StreamRead<uint32_t>(in);
  m_paused = StreamRead<uint32_t>(in);
  const uint16_t count = StreamRead<uint16_t>(in);
  // A longer queue than orders can make, or units that production would
  // look up and not find, would fault later on every peer.
  if (count > kMaxQueue) {
    throw std::runtime_error("CGdAspectUnitProductionRTS::CGdAspectUnitProductionRTS: queue too long (Count: " +
                             std::to_string(count) + ")");
  }
  // Checked before the loop, so a truncated record is noticed before any entry is built. A full
  // queue of 11 entries needs 143 bytes.
  StreamCheckRemaining(in, uint64_t{count} * kUnitProductionRTSEntryBytes);
  for (uint16_t i = 0; i < count; ++i) {
    SGdProductionQueueEntry e;
    e.unit.Load(in);
    e.productionTime = StreamRead<uint32_t>(in);
    e.resourceKind = StreamRead<uint8_t>(in);
    if (e.unit.GetKind() != CResUnitID::kKindRTS || !RecordRTS(e.unit.GetID())) {
      throw std::runtime_error("CGdAspectUnitProductionRTS::CGdAspectUnitProductionRTS: unknown unit (Unit: " +
                               std::to_string(e.unit.GetID()) + ", Kind: " + std::to_string(e.unit.GetKind()) + ")");
    }
    m_queue.push_back(e);
  }
  // Steps without an entry would block the building: Trigger returns on an empty queue and so
  // never counts them down, and StartNextProduction waits for zero. Clearing both counters and the
  // trigger lets the next order start.
  if (m_queue.empty() && m_stepsLeft != 0) {
    m_stepsLeft = m_stepsTotal = 0;
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveEveryStep(this, kTriggerCount);
  }
  if (load) load->ReadSourcePointer(&m_listeners, "CGdAspectUnitProductionRTS::Constructor");
}

CGdAspectUnitProductionRTS::~CGdAspectUnitProductionRTS() { CancelAll(); }

CGdBuilding* CGdAspectUnitProductionRTS::GetBuilding() const { return dynamic_cast<CGdBuilding*>(GetOwner()); }

CGdPlayerBase* CGdAspectUnitProductionRTS::GetOwnerPlayer() const {
  const CGdBuilding* building = GetBuilding();
  return building ? GdGetPlayerById(building->GetOwner()) : nullptr;
}

// Applies the owner's upgrades to the id before the lookup, so costs, slots and flags come from
// the upgraded unit. Without an owner the id is looked up unchanged.
const CResUnitRTS* CGdAspectUnitProductionRTS::UpgradedRecord(uint32_t unitId) const {
  const CGdPlayerBase* owner = GetOwnerPlayer();
  return RecordRTS(owner ? owner->GetUpgradedUnitType(unitId) : unitId);
}

// Adds the unit's slots to the owner's count of queued workers or warriors, which CanProduce adds
// to the living ones. That way orders placed in several buildings cannot together exceed a limit.
// A unit with no record or no slots reserves nothing.
void CGdAspectUnitProductionRTS::ReserveQueueSlots(uint32_t unitId) {
  CGdPlayerBase* owner = GetOwnerPlayer();
  if (!owner) return;
  const uint32_t type = owner->GetUpgradedUnitType(unitId);
  const CResUnitRTS* record = RecordRTS(type);
  const auto slots = static_cast<int16_t>(record ? record->GetUnitSlots() : 0);
  if (slots == 0) return;
  if (IsWorkerUnit(type)) {
    owner->AddWorkerCountQueue(slots);
  } else {
    owner->AddWarriorCountQueue(slots);
  }
}

void CGdAspectUnitProductionRTS::ReleaseQueueSlots(uint32_t unitId) {
  CGdPlayerBase* owner = GetOwnerPlayer();
  if (!owner) return;
  const uint32_t type = owner->GetUpgradedUnitType(unitId);
  const CResUnitRTS* record = RecordRTS(type);
  const uint16_t slots = record ? record->GetUnitSlots() : 0;
  if (slots == 0) return;
  if (IsWorkerUnit(type)) {
    owner->DecreaseWorkerCountQueue(slots);
  } else {
    owner->DecreaseWarriorCountQueue(slots);
  }
}

// Walks the owner's living, complete buildings, this one included, because the caps on titans and
// on the limited unit hold for the player and not for one queue. With titans set, unitId is
// ignored and any special unit counts.
uint32_t CGdAspectUnitProductionRTS::CountQueued(bool titans, uint32_t unitId) const {
  const CGdPlayerBase* owner = GetOwnerPlayer();
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!owner || !registry) return 0;
  uint32_t count = 0;
  for (uint32_t id : owner->GetAllBuildings()) {
    const auto* b = dynamic_cast<const CGdBuilding*>(registry->GetEntity(id));
    if (!b || !b->IsAlive() || !b->IsComplete()) continue;
    const auto* production =
        static_cast<const CGdAspectUnitProductionRTS*>(b->GetAspectConst(kGdAspectTypeUnitProductionRTS));
    if (!production) continue;
    for (const SGdProductionQueueEntry& e : production->m_queue) {
      const uint32_t u = e.unit.GetID();
      if (titans ? CGdFigure::IsSpecialUnitId(u) : u == unitId) ++count;
    }
  }
  return count;
}

bool CGdAspectUnitProductionRTS::CanProduce(const CResUnitID& unit) const {
  const CGdPlayerBase* owner = GetOwnerPlayer();
  const CResBuildingRTS* building = GetBuilding() ? GetBuilding()->GetRecordRTS() : nullptr;
  if (!owner || !building) return false;
  // Orders come from peers: only the units the building lists, with records.
  const uint32_t u = unit.GetID();
  // The list is searched for the id as ordered, before upgrades; limits, costs and requirements
  // below are then read from the upgraded record.
  const auto& producible = building->GetProducibleUnits();
  if (unit.GetKind() != CResUnitID::kKindRTS || std::find(producible.begin(), producible.end(), u) == producible.end()) {
    return false;
  }
  const CResUnitRTS* record = UpgradedRecord(u);
  if (!RecordRTS(u) || !record) return false;
  if (m_queue.size() >= kMaxQueue) return false;
  const bool worker = IsWorkerUnit(u);
  if (worker) {
    // Workers count one each, while other units count their slots. With 40 warrior slots living, 5
    // queued and a unit of 3, the sum is 48: a limit of 48 accepts the order and 47 refuses it.
    if (uint32_t{owner->GetWorkerCount()} + owner->GetWorkerCountQueue() + 1 > owner->GetWorkerLimit()) return false;
  } else if (uint32_t{owner->GetWarriorCountQueue()} + owner->GetWarriorCount() + record->GetUnitSlots() >
             owner->GetWarriorLimitEffective()) {
    return false;
  }
  // One titan at a time: an active one, or one waiting in any of the owner's queues, refuses the
  // order.
  if (CGdFigure::IsSpecialUnitId(u) && (owner->GetTitanActive() != 0 || CountQueued(true, 0) != 0)) return false;
  if (u == kLimitedUnit && (owner->IsLimitedUnitCountReached() ||
                            owner->GetLimitedUnitCount() + CountQueued(false, kLimitedUnit) >=
                                CGdPlayerBase::kLimitedUnitMaximum)) {
    return false;
  }
  const bool scaled = IsWorkerUnit(record->GetID());
  for (const SResCost& c : record->GetCosts()) {
    if (owner->GetGoodAmount(c.Resource) < CostAmount(c, scaled, *owner)) return false;
  }
  return owner->CheckRequirements(record->GetRequirements());
}

// CanProduce runs first and vouches for the owner and the record, which are used below without a
// null test. It also leaves room for the new entry, so the queue does not pass kMaxQueue.
bool CGdAspectUnitProductionRTS::Produce(const CResUnitID& unit, uint8_t resourceKind) {
  if (!CanProduce(unit)) return false;
  CGdPlayerBase* owner = GetOwnerPlayer();
  const CResUnitRTS* record = UpgradedRecord(unit.GetID());
  const bool worker = IsWorkerUnit(unit.GetID());
  for (const SResCost& c : record->GetCosts()) {
    owner->TakeGood(c.Resource, CostAmount(c, worker, *owner), 0, unit.GetID());
  }
  SGdProductionQueueEntry entry;
  entry.unit = CResUnitID(record->GetID(), record->GetKind());
  // Integer arithmetic cuts the result down to whole steps: 25000 gives 250 and 1599 gives 15. A
  // value below 100 gives 0, which StartNextProduction raises to 1.
  entry.productionTime = record->GetProductionTime() * 10 / 1000;
  entry.resourceKind = resourceKind;
  m_queue.push_back(entry);
  ReserveQueueSlots(record->GetID());
  // Does nothing while an earlier entry is still counting; the new one then waits its turn.
  StartNextProduction();
  return true;
}

// Starts the head entry if none is counting, and drops entries that no longer fit the limits,
// which may have changed since the order. Only living units are compared here, as the entry's own
// slots are already among the queued ones. With 48 of 50 slots living, a head entry of 3 is
// cancelled and refunded.
void CGdAspectUnitProductionRTS::StartNextProduction() {
  const CGdPlayerBase* owner = GetOwnerPlayer();
  while (m_stepsLeft == 0 && !m_queue.empty() && owner) {
    const uint32_t u = m_queue.front().unit.GetID();
    bool refused = false;
    if (IsWorkerUnit(u)) {
      refused = uint32_t{owner->GetWorkerCount()} + 1 > owner->GetWorkerLimit();
    } else {
      const CResUnitRTS* record = UpgradedRecord(u);
      refused = !record || uint32_t{record->GetUnitSlots()} + owner->GetWarriorCount() > owner->GetWarriorLimitEffective();
    }
    if (refused) {
      CancelProduction(0);  // refunds and starts the next entry itself
      // The nested call may already have started an entry or emptied the queue, so the loop
      // condition has to be tested again before the front is read.
      continue;
    }
    // At least one step, because zero means idle: the loop would otherwise find the same entry not
    // started and never end.
    m_stepsLeft = m_stepsTotal = std::max<uint32_t>(m_queue.front().productionTime, 1);
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleEveryStep(this, kTriggerCount);
  }
}

void CGdAspectUnitProductionRTS::CancelProduction(uint8_t index) {
  if (index >= m_queue.size()) return;
  // A copy, since the erase below destroys the queued entry while its unit id is still needed to
  // release the slots.
  const SGdProductionQueueEntry entry = m_queue[index];
  CGdPlayerBase* owner = GetOwnerPlayer();
  if (owner) {
    if (const CResUnitRTS* record = UpgradedRecord(entry.unit.GetID())) {
      const bool worker = IsWorkerUnit(entry.unit.GetID());
      for (const SResCost& c : record->GetCosts()) owner->AddGood(c.Resource, CostAmount(c, worker, *owner));
    }
  }
  m_queue.erase(m_queue.begin() + index);
  ReleaseQueueSlots(entry.unit.GetID());
  // Only the head has a countdown. Cancelling an entry further back leaves the counters and the
  // trigger of the running one alone.
  if (index != 0) return;
  m_stepsLeft = m_stepsTotal = 0;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveEveryStep(this, kTriggerCount);
  if (owner) StartNextProduction();
}

void CGdAspectUnitProductionRTS::CancelEntriesRequiringBuildingType(uint16_t type) {
  for (size_t i = 0; i < m_queue.size();) {
    const CResUnitRTS* record = UpgradedRecord(m_queue[i].unit.GetID());
    if (record && record->GetRequirements().RequiresUnitType(type)) {
      CancelProduction(static_cast<uint8_t>(i));
      // Cancelling the head can make StartNextProduction drop further entries, so the old index
      // may no longer fit. The search starts over from the front.
      i = 0;
    } else {
      ++i;
    }
  }
}

void CGdAspectUnitProductionRTS::CancelEntriesRequiringUpgrade(uint32_t upgrade) {
  // Larger ids would be cut to 16 bits by the cast below, so that 65541 would wrongly match
  // upgrade 5.
  if (upgrade > 0xFFFF) return;
  for (size_t i = 0; i < m_queue.size();) {
    const CResUnitRTS* record = UpgradedRecord(m_queue[i].unit.GetID());
    if (record && record->GetRequirements().RequiresBuildingType(static_cast<uint16_t>(upgrade))) {
      CancelProduction(static_cast<uint8_t>(i));
      i = 0;
    } else {
      ++i;
    }
  }
}

void CGdAspectUnitProductionRTS::CancelAll() {
  while (!m_queue.empty()) CancelProduction(0);
}

std::vector<CResUnitID> CGdAspectUnitProductionRTS::GetQueuedUnits() const {
  std::vector<CResUnitID> units;
  for (const SGdProductionQueueEntry& e : m_queue) units.push_back(e.unit);
  return units;
}

// An index past the end gives a default entry, with no time and no resource kind, so callers need
// not test the length first.
SGdProductionQueueEntry CGdAspectUnitProductionRTS::GetQueueEntry(uint8_t index) const {
  return index < m_queue.size() ? m_queue[index] : SGdProductionQueueEntry();
}

CGeoVector3 CGdAspectUnitProductionRTS::GetSpawnPosition() const {
  CGeoVector3 p;
  const CGdBuilding* building = GetBuilding();
  if (!building) return p;
  if (const CResBuildingBase* record = building->GetRecord()) {
    const CResBuildingBase::Transform spawn = record->GetSpawnPosition();
    // Elements 9 to 11 of the locator are taken as a point in the building's own space, which its
    // transform carries into the world.
    p = building->GetTransform().TransformPoint(CGeoVector3(spawn[9], spawn[10], spawn[11]));
  }
  if (SectorOf({p.x, p.z}) != 0) return p;
  SGdPoint2 spot;
  const SGdPoint2 centre{building->GetPosition().x, building->GetPosition().z};
  // Looks up to 25 m around the building's position, not around the rejected locator. If nothing
  // is free there either, the locator's point is returned after all, so callers still have to
  // search for a spot of their own.
  if (FindFreeSpotForUnitType(centre, 0, {0.0f, kSpawnRadius}, 1, 0.0f, false, spot, true)) {
    return CGeoVector3(spot.x, 0.0f, spot.y);
  }
  return p;
}

// Gives a new figure its first job. It stays where it appeared if it is a combat unit without a
// rally point or a free spot near it, or a worker with no good ordered or no deposit within 120 m.
// The aspect must still have its owner, which is used without a null test.
void CGdAspectUnitProductionRTS::SendOff(CGdFigure& figure, const SGdProductionQueueEntry& entry) const {
  const SGdPoint2 at{figure.GetPosition().x, figure.GetPosition().z};
  if (!IsWorkerUnit(entry.unit.GetID())) {
    const auto* rally = static_cast<const CGdAspectRallyPoint*>(GetOwner()->GetAspectConst(kGdAspectTypeRallyPoint));
    if (!rally) return;
    const CGeoVector3& r = rally->GetRallyPoint();
    SGdPoint2 spot;
    if (!FindFreeSpotForFigure(figure, figure.GetCylinderRadius(), {r.x, r.z}, {0.0f, kRallyRadius}, spot, true)) {
      return;
    }
    figure.GetJobManager().SetNextJobChain(
        std::make_unique<CGdJobChainGoto>(&figure, std::vector<SGdPoint2>{spot}, SGdRange{}, kGdGotoFollow, 1, 0),
        false);
    return;
  }
  if (entry.resourceKind == 0) return;
  CGdObjectResource* deposit = FindResourceDepositForWorker(figure, at, kResourceRadius, entry.resourceKind);
  if (!deposit) return;
  const uint32_t owner = figure.GetOwner();
  // A worker is sent only if there is somewhere to deliver the deposit's good, searched from the
  // worker's place. Otherwise the player is told that gathering failed.
  if (FindNearestDropOff(at.x, at.y, static_cast<uint8_t>(deposit->GetGood()), owner, kDropOffRange)) {
    const SGdPoint2 target{deposit->GetPosition().x, deposit->GetPosition().z};
    figure.GetJobManager().SetNextJobChain(
        std::make_unique<CGdJobChainCollectResource>(&figure, target, entry.resourceKind), false);
  } else if (CGdPlayerBase* player = GdGetPlayerById(owner)) {
    player->NotifyCollectResourceFailed(&figure);
  }
}

void CGdAspectUnitProductionRTS::Spawn(const SGdProductionQueueEntry& entry, const CResUnitRTS& record) {
  CGdPlayerBase* owner = GetOwnerPlayer();
  if (!owner) return;
  const bool worker = IsWorkerUnit(entry.unit.GetID());
  const bool flying = (record.GetFlags() & 0x2) != 0;
  for (uint32_t copy = CopiesFor(*owner, worker); copy > 0; --copy) {
    // Position and free spot are looked up again for each copy, since the figures placed before it
    // may now take up the room. A copy that finds no spot within 50 m is left out and not tried
    // again.
    const CGeoVector3 p = GetSpawnPosition();
    SGdPoint2 spot;
    if (!FindFreeSpotForUnitType({p.x, p.z}, SectorOf({p.x, p.z}), {0.0f, kCopyRadius}, record.GetSizeClass(), 0.0f,
                                 flying, spot, true)) {
      continue;
    }
    SGdFigureCreateInfo info;
    info.x = spot.x;
    info.z = spot.y;
    info.owner = owner->GetId();
    info.unit = &record;
    info.task = worker ? CGdFigure::kTaskWorker : CGdFigure::kTaskUnit;
    info.team = owner->GetTeam();
    CGdFigure* figure = CreateGdFigure(info);
    if (!figure) continue;
    figure->NotifyFigurePlaced(1, 1);
    SendOff(*figure, entry);
  }
}

int CGdAspectUnitProductionRTS::Trigger(uint32_t reason) {
  // Without an owner nothing counts: the limits and the spawn read it.
  if (reason != kTriggerCount || m_paused != 0 || m_queue.empty() || !GetOwnerPlayer()) return 1;
  // An entry with 3 steps left goes to 2, then 1, and is finished on the third trigger. A paused
  // building returns above and keeps its count.
  if (m_stepsLeft > 0) --m_stepsLeft;
  if (m_stepsLeft != 0) return 1;
  const SGdProductionQueueEntry entry = m_queue.front();
  const CResUnitRTS* record = UpgradedRecord(entry.unit.GetID());
  if (!record) {
    CancelProduction(0);
    return 1;
  }
  const CGeoVector3 p = GetSpawnPosition();
  SGdPoint2 spot;
  if (!FindFreeSpotForUnitType({p.x, p.z}, SectorOf({p.x, p.z}), {0.0f, kSpawnRadius}, record->GetSizeClass(), 0.0f,
                               (record->GetFlags() & 0x2) != 0, spot, true)) {
    // The entry stays at the head, and the next trigger counts 1 down to 0 and tries again. Left
    // at 0, the counter would claim that nothing is running.
    m_stepsLeft = 1;  // again next step
    return 1;
  }
  // The order matters. The trigger goes first because StartNextProduction schedules it anew, the
  // entry and its slots go before the figure is made, and the next entry starts last, so that its
  // limits are tested once the new figure exists.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveEveryStep(this, kTriggerCount);
  m_queue.erase(m_queue.begin());
  ReleaseQueueSlots(entry.unit.GetID());
  Spawn(entry, *record);
  StartNextProduction();
  return 1;
}

// The fields must keep the order in which the loading constructor reads them, with the count ahead
// of the entries. The listener links need the save listener and are left out without one.
void CGdAspectUnitProductionRTS::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_stepsLeft);
  StreamWrite<uint32_t>(out, m_stepsTotal);
  StreamWrite<uint32_t>(out, m_paused);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_queue.size()));
  for (const SGdProductionQueueEntry& e : m_queue) {
    e.unit.Save(out);
    StreamWrite<uint32_t>(out, e.productionTime);
    StreamWrite<uint8_t>(out, e.resourceKind);
  }
  if (!save) return;
  save->SaveSourceInfo(&m_listeners, "CGdAspectUnitProductionBase::Save");
  for (const auto& e : m_listeners.GetEntries()) {
    save->SaveLinkInfo(&m_listeners, e.listener, "CGdAspectUnitProductionBase::Save");
  }
}

void CGdAspectUnitProductionRTS::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_stepsLeft);
  StreamWrite<uint32_t>(out, m_stepsTotal);
  // Entries go in from the front, so two queues with the same units in a different order give
  // different data.
  for (const SGdProductionQueueEntry& e : m_queue) {
    StreamWrite<uint32_t>(out, e.unit.GetID());
    StreamWrite<uint32_t>(out, e.unit.GetKind());
    StreamWrite<uint32_t>(out, e.productionTime);
    StreamWrite<uint8_t>(out, e.resourceKind);
  }
}
