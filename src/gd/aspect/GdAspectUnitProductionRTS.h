#pragma once
// The production queue of a finished strategy building that trains units
// (aspect type 4): an order is checked against the owner's limits and
// goods and paid at once; the head of the queue counts down step by step
// (unless a research pauses it) and the finished unit appears next to the
// building, a combat unit walking to the rally point, a worker ordered for
// a good to the nearest deposit of it. Savegames only.

#include <cstdint>
#include <vector>

#include "gd/aspect/GdAspect.h"
#include "gd/core/GdListenerList.h"
#include "res/ResUnitID.h"

class CGdBuilding;
class CGdFigure;
class CGdPlayerBase;
class CGeoVector3;
class CResUnitRTS;

struct SGdProductionQueueEntry {
  CResUnitID unit;  // the upgraded unit's identity
  uint32_t productionTime = 0;  // steps
  uint8_t resourceKind = 0;     // a worker's good to gather, 0 none
  bool operator==(const SGdProductionQueueEntry&) const = default;
};

// Observers kept, saved and relinked with the aspect; by design no one
// registers and nothing is sent through them.
class CGdAspectUnitProductionRTSListener : public virtual CGdListener {
 public:
  ~CGdAspectUnitProductionRTSListener() override = default;
};

class CGdAspectUnitProductionRTS : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerCount = 6;
  static constexpr uint32_t kMaxQueue = 11;
  static constexpr uint32_t kLimitedUnit = 193;
  static constexpr float kSpawnRadius = 25.0f;
  static constexpr float kCopyRadius = 50.0f;
  static constexpr float kRallyRadius = 20.0f;
  static constexpr float kResourceRadius = 120.0f;

  explicit CGdAspectUnitProductionRTS(CGdEntity* building);
  // Savegames: u8 version 1, StepsLeft, StepsTotal, Paused, u16 count and
  // the entries. Another version, more than 11 entries, or an entry of a
  // unit without an RTS record throws std::runtime_error.
  CGdAspectUnitProductionRTS(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                             CGdListenerLoadSaveLoad* load);
  // Cancels every entry, with refund.
  ~CGdAspectUnitProductionRTS() override;

  // 6: one step of the head entry's countdown.
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;

  // The owner may order the unit now: an RTS unit the building lists, room
  // in the queue and in the owner's limits, titans and unit 193 within
  // theirs, the goods and the requirements.
  bool CanProduce(const CResUnitID& unit) const;
  // Checks, pays, queues and starts; false when refused.
  bool Produce(const CResUnitID& unit, uint8_t resourceKind);
  // Removes the entry with full refund; past the queue nothing.
  void CancelProduction(uint8_t index);
  // Entries needing the building type (first requirement list) or the
  // building upgrade (second list) are cancelled.
  void CancelEntriesRequiringBuildingType(uint16_t type);
  void CancelEntriesRequiringUpgrade(uint32_t upgrade);
  void CancelAll();
  void SetPaused(uint32_t value) { m_paused = value; }
  uint32_t GetPaused() const { return m_paused; }

  uint32_t GetQueueLength() const { return static_cast<uint32_t>(m_queue.size()); }
  std::vector<CResUnitID> GetQueuedUnits() const;
  SGdProductionQueueEntry GetQueueEntry(uint8_t index) const;
  uint32_t GetStepsLeft() const { return m_stepsLeft; }
  uint32_t GetStepsTotal() const { return m_stepsTotal; }
  // Where finished units appear: the spawn locator, or a free spot near the
  // building when that lies in no sector.
  CGeoVector3 GetSpawnPosition() const;

  void AddListener(CGdAspectUnitProductionRTSListener* listener, const char* tag) { m_listeners.Add(listener, tag); }
  void RemoveListener(CGdAspectUnitProductionRTSListener* listener) { m_listeners.Remove(listener); }

 private:
  CGdBuilding* GetBuilding() const;
  CGdPlayerBase* GetOwnerPlayer() const;
  // The record the owner's upgrades make of the unit; null when missing.
  const CResUnitRTS* UpgradedRecord(uint32_t unitId) const;
  void ReserveQueueSlots(uint32_t unitId);
  void ReleaseQueueSlots(uint32_t unitId);
  void StartNextProduction();
  // Entries of the unit ids in the queues of the owner's producing buildings.
  uint32_t CountQueued(bool titans, uint32_t unitId) const;
  void SendOff(CGdFigure& figure, const SGdProductionQueueEntry& entry) const;
  void Spawn(const SGdProductionQueueEntry& entry, const CResUnitRTS& record);

  std::vector<SGdProductionQueueEntry> m_queue;
  uint32_t m_stepsLeft = 0;
  uint32_t m_stepsTotal = 0;
  uint32_t m_paused = 0;
  CGdListenerList<CGdAspectUnitProductionRTSListener> m_listeners;
};

// Pauses (or resumes) the building's production, when it has one.
void GdPauseProduction(CGdBuilding& building, bool paused);
