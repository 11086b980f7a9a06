#pragma once
// A shadow creature (ability 101): while it stays out of fights and no enemy
// is near it becomes shadowed (the figure's shadow flag); enemies then forget
// it and only teams that detected it can see it. The ability keeps the set
// of teams that detect its owner, scans for detectors every 20 steps, counts
// down to the next try to hide (the countdown of spell 114), follows its
// owner's combat state and tells its listeners (the visual twin) whenever
// the shadowed state or the detecting teams change.

#include <cstdint>

#include "gd/ability/GdAbilityBase.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdListenerList.h"

class CGdAbilityShadowCreature;
class CGdFigure;

// Observers of a shadow creature; empty by default.
class CGdAbilityShadowCreatureListener : public virtual CGdListener {
 public:
  virtual void OnShadowStateChanged(uint32_t /*shadowed*/, uint32_t /*detectedBy*/) {}
  virtual void OnShadowAbilityDestroyed(CGdAbilityShadowCreature* /*ability*/) {}
};

class CGdAbilityShadowCreature : public CGdAbilityBase, public CGdAspectCombatStateChangeListener {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kType = 101;
  static constexpr uint32_t kTriggerCountdown = 54;
  static constexpr uint32_t kTriggerDetect = 61;
  static constexpr uint32_t kDetectPeriod = 20;
  // Hostiles this close keep the creature from hiding.
  static constexpr float kHideRadius = 25.0f;
  // The spell whose parameters time the countdown.
  static constexpr uint32_t kCountdownSpell = 114;

  // Not yet counting down nor listening: the figure's set-up starts both.
  CGdAbilityShadowCreature(CGdEntity* owner, uint32_t type);
  // In savegames after the base record: u8 version 1 and the three u32
  // fields; another version throws std::runtime_error.
  CGdAbilityShadowCreature(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                           CGdListenerLoadSaveLoad* load);
  ~CGdAbilityShadowCreature() override;

  int Trigger(uint32_t reason) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;

  // A new shadow creature hides at once and follows its combat state.
  void StartShadowing(CGdFigure& owner);
  // Hides unless engaged or a live hostile is within 25 m (then the
  // countdown starts again).
  void EnterShadow(CGdFigure& owner);
  // Uncovered: visible, and the countdown starts again.
  void LeaveShadow();
  void AddDetectingTeam(uint8_t team);
  uint32_t GetState() const { return m_detectedBy; }
  bool IsOwnerShadowed() const;
  uint32_t GetRearmDelay() const { return m_rearmDelay; }
  uint32_t GetCountdown() const { return m_countdown; }

  void AddListener(CGdAbilityShadowCreatureListener* listener, const char* tag) { m_listeners.Add(listener, tag); }
  void RemoveListener(CGdAbilityShadowCreatureListener* listener) { m_listeners.Remove(listener); }

  void OnCombatIdle(CGdAspectCombat* aspect) override;
  void OnCombatAlert(CGdAspectCombat* aspect) override;
  void OnCombatEngaged(CGdAspectCombat* aspect) override;
  void OnCombatAspectDestroyed(CGdAspectCombat* aspect) override;

 private:
  CGdFigure* OwnerFigure() const;
  void RestartCountdown();
  void StopCountdown();
  void Detect();
  void Tell();

  uint32_t m_rearmDelay = 0;
  uint32_t m_countdown = 0;
  uint32_t m_detectedBy = 0;
  CGdListenerList<CGdAbilityShadowCreatureListener> m_listeners;
};

// The figure set-up's start of a shadow creature (the plug-in record's
// startShadowing): its ability 101 hides and listens to the combat.
void GdStartShadowing(CGdFigure& figure);
