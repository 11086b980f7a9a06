#pragma once
// Watches the local player's fights for the battle music and the minimap. Once
// per frame it scans the world's figures, a slice at a time, counting the
// local player's fighting figures and the enemies attacking them; after each
// complete scan it reports both sides, and an enemy attack away from every
// recent alert raises an alert at the attacked figure. It only reads the game
// and runs outside the lockstep, so its results may differ between peers.

#include <cstdint>
#include <vector>

#include "gd/entity/GdEntityRef.h"

class CLogCheckBattleAnalyser;
class CLogTriggerBase;
class CLogTypeBase;
namespace plat {
class IPlatClock;
}

// Both sides of the local player's fights in one scan.
struct SLogBattleSide {
  uint32_t avatarFighting = 0;  // own side only: the avatar fights
  uint32_t figureCount = 0;
  uint32_t levelSum = 0;  // enemy side only
  uint32_t healthSum = 0;  // truncated health values

  bool operator==(const SLogBattleSide&) const = default;
};

class CLogCheckBattleAnalyserListener {
 public:
  virtual ~CLogCheckBattleAnalyserListener() = default;
  // After every complete scan.
  virtual void OnBattleState(CLogCheckBattleAnalyser* /*analyser*/, const SLogBattleSide& /*own*/,
                             const SLogBattleSide& /*enemy*/) {}
  // An enemy attacks a figure of the local player at (x, z) away from the live alerts.
  virtual void OnAttackAlert(CLogCheckBattleAnalyser* /*analyser*/, float /*x*/, float /*y*/) {}
};

class CLogCheckBattleAnalyser {
 public:
  static constexpr uint32_t kStateStart = 1;
  static constexpr uint32_t kStateScanning = 2;
  // An alert lives this long in frame time and silences others within its radius.
  static constexpr float kAlertSeconds = 60.0f;
  static constexpr float kAlertRadius = 40.0f;
  // A figure fights when its combat target is this close.
  static constexpr float kFightRadius = 30.0f;
  // The time one update may spend scanning.
  static constexpr int64_t kBudgetMicroseconds = 40;

  struct SAlert {
    float remaining = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
  };

  // The session is not owned and must outlive the analyser. The clock times
  // the scan's budget; null means the monotonic clock.
  explicit CLogCheckBattleAnalyser(CLogTypeBase& session, plat::IPlatClock* clock = nullptr);
  CLogCheckBattleAnalyser(const CLogCheckBattleAnalyser&) = delete;
  CLogCheckBattleAnalyser& operator=(const CLogCheckBattleAnalyser&) = delete;

  // Once per frame; alerts age by the frame timer's last frame.
  void Update(CLogTriggerBase* trigger);
  // The same with the frame's length given.
  void Update(CLogTriggerBase* trigger, float frameSeconds);
  // An alert lies closer than the alert radius to (x, z).
  bool IsNearAlert(float x, float y) const;

  // Listeners are not owned; each is told once however often it is added.
  void AddListener(CLogCheckBattleAnalyserListener* listener);
  void RemoveListener(CLogCheckBattleAnalyserListener* listener);

  uint32_t GetScanState() const { return m_scanState; }
  uint32_t GetScanIndex() const { return m_scanIndex; }
  const std::vector<SGdEntityRef>& GetFigureList() const { return m_figures; }
  const std::vector<SAlert>& GetAlerts() const { return m_alerts; }

 private:
  void StartScan();
  void Examine(const SGdEntityRef& ref);

  uint32_t m_scanState = kStateStart;
  SLogBattleSide m_own;
  SLogBattleSide m_enemy;
  std::vector<SGdEntityRef> m_figures;
  uint32_t m_scanIndex = 0;
  std::vector<CLogCheckBattleAnalyserListener*> m_listeners;
  CLogTypeBase* m_session;
  std::vector<SAlert> m_alerts;
  plat::IPlatClock* m_clock;
};
