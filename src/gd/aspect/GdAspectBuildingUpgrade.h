#pragma once
// The building upgrades a strategy building has or researches (aspect type
// 18): finished ones raise its health, armour and owner's population, add
// spells and abilities; one research runs at a time, pauses the building's
// production and is refunded in part when cancelled. While a research runs
// the aspect listens to its building, whose death cancels it. Savegames only.

#include <cstdint>
#include <map>
#include <utility>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectResearch.h"
#include "gd/core/GdListenerList.h"
#include "gd/entity/GdBuildingListener.h"

class CGdAspectBuildingUpgrade;
class CGdBuilding;
class CGdPlayerBase;
class CResBuildingUpgrade;
struct SResCost;

class CGdAspectBuildingUpgradeListener : public virtual CGdListener {
 public:
  ~CGdAspectBuildingUpgradeListener() override = default;
  virtual void OnUpgradeStarted(CGdAspectBuildingUpgrade* /*aspect*/, uint32_t /*upgrade*/) {}
  virtual void OnUpgradeFinished(CGdAspectBuildingUpgrade* /*aspect*/) {}
  virtual void OnUpgradeCancelled(CGdAspectBuildingUpgrade* /*aspect*/) {}
  virtual void OnUpgradeRemoved(CGdAspectBuildingUpgrade* /*aspect*/, uint32_t /*upgrade*/) {}
};

class CGdAspectBuildingUpgrade : public CGdAspect, public CGdBuildingListener {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerFinish = 18;
  static constexpr uint8_t kStatusFinished = 1;
  static constexpr uint8_t kStatusRunning = 2;
  // Upgrade 65 starts only while the game's count of its starts, which
  // deaths of unit 196 lower, is not above 0.
  static constexpr uint32_t kGatedUpgrade = 65;
  using Upgrades = std::map<uint32_t, uint8_t>;

  CGdAspectBuildingUpgrade(CGdEntity* building, uint32_t player);
  // Savegames: u8 version 1, Player, RunningUpgrader, StartStep, EndStep,
  // u16 n and n {u32 id, u8 status}; another version, or more entries than
  // the bytes left hold, throws std::runtime_error.
  CGdAspectBuildingUpgrade(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                           CGdListenerLoadSaveLoad* load);
  // The player loses the finished upgrades; a running research is dropped
  // without refund.
  ~CGdAspectBuildingUpgrade() override;

  // 18: the research is finished.
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // Nothing held or running, the record offers it, the owner can pay, the
  // requirements hold (not tested for 61, 62 and 64), 56 after 55 and 57
  // after 54, and no unit upgrade runs at the building.
  bool CanUpgrade(uint32_t id) const;
  // Pays and starts the research; one of duration 0 is finished at once.
  bool DoCmdBuildingUpgrade(uint32_t id);
  // The running research ends with a refund of the share not done, in tens.
  void CancelUpgrade();
  // Entered as finished (a held entry keeps its status) with its effects.
  void AddFinishedUpgrade(uint32_t id, CGdBuilding* building);
  // The finished upgrades count for the new player instead of the old.
  void SetPlayer(uint32_t player);

  bool HasUpgrade(uint32_t id) const { return m_upgrades.count(id) != 0; }
  bool IsUpgradeFinished(uint32_t id) const { return GetUpgradeStatus(id) == kStatusFinished; }
  bool IsUpgradeRunning(uint32_t id) const { return GetUpgradeStatus(id) == kStatusRunning; }
  uint8_t GetUpgradeStatus(uint32_t id) const;
  const Upgrades& GetUpgrades() const { return m_upgrades; }
  uint32_t GetRunningUpgrader() const { return m_research.running; }
  uint32_t GetStartStep() const { return m_research.startStep; }
  uint32_t GetEndStep() const { return m_research.endStep; }
  uint32_t GetPlayer() const { return m_research.player; }
  // The highest finished upgrade (what the building shows itself as), 0 for none.
  uint32_t GetCurrentUpgrade() const;

  void AddListener(CGdAspectBuildingUpgradeListener* listener, const char* tag) { m_listeners.Add(listener, tag); }
  void RemoveListener(CGdAspectBuildingUpgradeListener* listener) { m_listeners.Remove(listener); }

  // Its building dies or goes: the research is cancelled.
  void OnBuildingDying(CGdBuilding* building, uint32_t steps) override;
  void OnBuildingDestroyed(CGdBuilding* building) override;

 private:
  CGdBuilding* GetBuilding() const;
  CGdPlayerBase* GetPlayerEntity() const;
  // The effects of a finished upgrade on the player and the building.
  void ApplyUpgrade(CGdBuilding* building, uint32_t id);
  void ListenToBuilding(bool on);
  template <class Fn>
  void Notify(Fn&& fn) {
    m_listeners.Notify(std::forward<Fn>(fn));
  }

  SGdResearch m_research;
  Upgrades m_upgrades;
  CGdListenerList<CGdAspectBuildingUpgradeListener> m_listeners;
};

// What a research cancelled at the current step refunds of one cost: the
// share not done, truncated to tens. Nothing for a span of 0 steps.
uint32_t GdUpgradeRefund(uint16_t amount, uint32_t startStep, uint32_t endStep, uint32_t now);
// The game data's building upgrade of the id, or null.
const CResBuildingUpgrade* GdFindBuildingUpgrade(uint32_t id);
// Whether the player holds every cost.
bool GdPlayerHasCosts(const CGdPlayerBase& player, const std::vector<SResCost>& costs);
