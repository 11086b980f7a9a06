#pragma once
// The military chief of a computer clan. Every think it works out how large
// an army the clan may field by now, answers the blackboard's alarms with
// defence groups, attacks the places its gatherers reported, guards the
// defence zones, keeps up to four scout groups, launches the main attack and
// tells unit production whether more warriors are wanted. Co-operative and
// player-versus-player games have their own decision steps.

#include <cstdint>
#include <map>
#include <memory>

#include "ai/AiChiefBase.h"

class CAiActivity;
class CAiActivityAttackBase;
class CAiBlackboard;
class CAiClan;

class CAiMilitary : public CAiChiefBase {
 public:
  static constexpr uint8_t kBlockVersion = 1;
  static constexpr uint32_t kLastAttack = 0;
  static constexpr uint32_t kScouts = 1;
  static constexpr uint32_t kIntruderGroups = 2;
  static constexpr uint32_t kPatrols = 3;
  static constexpr uint32_t kLastSpawn = 4;

  CAiMilitary(const SGdEntityRef& clan, uint32_t category);
  // The chief base, then in savegames the counters (version 1; another
  // throws std::runtime_error naming it).
  CAiMilitary(const SGdEntityRef& clan, uint32_t category, CBaseStreamInput& in, uint32_t mode,
              CGdListenerLoadSaveLoad* load);

  void OnGroupDeleted(CAiGroup* group) override;
  void OnGroupActivityChanged(CAiGroup* group, uint32_t oldType, uint32_t oldObject, uint32_t newType,
                              uint32_t newObject) override;
  void Decide() override;
  void OnBuildingAdded(CGdBuilding& building) override;
  void OnBuildingRemoved(CGdBuilding& building) override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;
  // The reaction to junction 2.
  virtual void BuildDefendGroup(CAiClan& clan, uint32_t m, uint32_t d);

  // The troop size before the jitter: from the start size to the maximum
  // over the ramp; the maximum whenever it is not above the ramp value.
  static uint32_t TroopSize(int32_t start, int32_t max, int32_t rampMinutes, uint32_t elapsed);
  // The reserve: (100 - offensive) × m × 0.01f, at least `minimum`.
  static uint32_t Reserve(int32_t offensive, uint32_t m, uint32_t minimum);
  // m ± 20 % (one draw when 0.2 m > 0.5); never below 0.
  static uint32_t Jitter(uint32_t m);

  // Missing keys read 0 and are inserted.
  uint32_t GetCounter(uint32_t key) { return m_counters[key]; }
  const std::map<uint32_t, uint32_t>& GetCounters() const { return m_counters; }

  bool BuildLossDefendGroup(CAiClan& clan, uint32_t m, uint32_t d);
  bool BuildWorkerDefendGroup(CAiClan& clan, uint32_t m, uint32_t d);
  bool BuildAttackThereGroup(CAiClan& clan, uint32_t m, uint32_t d);
  void GuardDefenceZones(CAiClan& clan);
  std::unique_ptr<CAiActivityAttackBase> ChooseAttackActivity(uint32_t goHome);
  std::unique_ptr<CAiActivityAttackBase> CreateAttackActivity(const SGdEntityRef& target, uint32_t goHome);
  std::unique_ptr<CAiActivityAttackBase> AttackTeamAssets(uint32_t team, uint32_t goHome);

 protected:
  // The group, registered with this chief.
  CAiGroup* NewGroup(std::unique_ptr<CAiActivity> activity, uint32_t type);
  // FillByTask, and only when that fails the composition.
  void FillByTaskElse(CAiGroup& group, uint32_t n, const char* composition);
  void Scout(CAiClan& clan, CAiBlackboard& bb, int32_t passiv, uint32_t d);
  void UpdateDemand(CAiClan& clan, CAiBlackboard& bb, uint32_t m, uint32_t d);
  // The main attack of the co-operative and versus chiefs.
  void MainAttackWithSpecial(uint32_t m);
  // A main attack is due at once with a full pool (reserve d plus troop m);
  // otherwise the first asking starts the wait and later ones compare it
  // with the clan's attack interval.
  bool MainAttackDue(CAiClan& clan, uint32_t now, uint32_t m, uint32_t d);
  uint32_t PoolSize() { return m_factory->GetPoolSize(); }
  uint32_t Now() const;

  std::map<uint32_t, uint32_t> m_counters;
};

class CAiMilitaryCoop : public CAiMilitary {
 public:
  using CAiMilitary::CAiMilitary;
  void Decide() override;
  // The pool as the co-operative chief counts it: a tenth (3 humans) or a
  // fifth (2, or more than 3) of it at the start, the whole of it after
  // 20000 steps.
  static uint32_t EffectivePool(uint32_t pool, uint32_t humans, uint32_t elapsed);
};

class CAiMilitaryPvP : public CAiMilitary {
 public:
  using CAiMilitary::CAiMilitary;
  void Decide() override;
  void BuildDefendGroup(CAiClan& clan, uint32_t m, uint32_t d) override;
  // 0 (intruders anywhere) when n > 3 and the pool exceeds n + 3, else 1.
  static uint32_t DefendIntruderType(uint32_t n, uint32_t pool) { return n > 3 && pool > n + 3 ? 0 : 1; }
};

// The chiefs this subsystem makes: the construction chief (kind 0), the
// military chief by game mode (kind 1) and the clockwork military (kind 3).
class CAiChiefFactory : public IAiChiefFactory {
 public:
  std::unique_ptr<CAiChiefBase> Create(uint32_t kind, const SGdEntityRef& clan) override;
  std::unique_ptr<CAiChiefBase> Load(uint32_t kind, const SGdEntityRef& clan, CBaseStreamInputSeekable& in,
                                     uint32_t mode, CGdListenerLoadSaveLoad* load) override;
};
