#pragma once
// The lockstep of network games. Every peer, the host too, runs a
// CLogTriggerMultiPlayer: it sends its local commands to the host and runs
// the steps the host allows (the step limit) with the commands the host
// stamped for them. The host's CLogTriggerMultiPlayerHost, a listener of the
// session beside the host's own client trigger, checks each command with the
// session's validator, stamps it with an execution step beyond every peer's
// limit and sends it to each player, and raises the limit from the steps the
// peers report.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "log/LogTrigger.h"
#include "net/NetListeners.h"

class CNetJoinedSession;

// The host asks it about every command a peer sends, before stamping it:
// false drops the command; it may rewrite the record (the sender's player).
class ILogCommandValidator {
 public:
  virtual ~ILogCommandValidator() = default;
  virtual bool ValidateCommand(uint32_t sender, uint32_t id, std::vector<uint8_t>& record) = 0;
};

class CLogTriggerMultiPlayer : public CLogTriggerBase, public CNetJoinedSessionListener {
 public:
  // A null session throws "CLogTriggerMultiPlayer::CLogTriggerMultiPlayer:
  // m_pJoinedSession is NULL!".
  CLogTriggerMultiPlayer(CNetJoinedSession* session, float stepsPerSecond, const SLogMovieInfo* movie,
                         ILogClock* clock = nullptr);
  ~CLogTriggerMultiPlayer() override;

  void SaveState(CBaseStreamOutput& out) override;
  SLogStepResult PollStep() override;
  uint32_t GetStep() const override { return m_stepCount; }
  void GetTiming(float& startTime, float& stepsPerSecond) const override;
  void SendCommand(uint32_t id, const CBaseMemoryStreamOutput& record) override;
  void SetPaused(bool /*paused*/) override {}
  bool IsPaused() const override { return false; }
  bool CanPause() const override { return false; }
  bool GetReplayEnd(bool& /*atEnd*/) override { return false; }
  void OnGameLoaded() override;
  bool IsReadyToRun() const override { return m_allLoaded && m_locallyLoaded; }

  void OnMessage(uint32_t sender, const CNetMsg& msg) override;
  void OnSessionTerminated(uint32_t result) override;
  void OnSessionLeft() override;

  uint32_t GetStepLimit() const { return m_stepLimit; }
  CNetJoinedSession* GetSession() const { return m_session; }

 private:
  void Unregister();
  // Whether the sender is the session's host: only it may give steps.
  bool FromHost(uint32_t sender) const;

  std::unique_ptr<CBaseMemoryStreamInput> m_current;
  CNetJoinedSession* m_session;
  uint32_t m_stepCount = 0;
  float m_lastReport = 0.0f;
  uint32_t m_stepLimit = 0;
  float m_startTime = 0.0f;
  float m_stepsPerSecond = 10.0f;
  float m_stepLength = 0.1f;
  std::map<uint32_t, std::unique_ptr<CBaseMemoryStreamOutput>> m_pending;
  uint32_t m_allLoaded = 0;
  uint32_t m_locallyLoaded = 0;
};

// What the host allows its players (from the network settings).
struct SLogHostLimits {
  // "net_orders_per_step": orders of one player relayed per execution step;
  // further ones are dropped (an honest player gives a few a step). Unused
  // budget carries over for up to a second of steps: orders reach the host
  // in bursts when the network or a busy machine holds them back, and an
  // honest player's burst must pass; the average stays within the budget.
  uint32_t ordersPerStep = 100;
  // Milliseconds a player may hold the game before it is dropped (the peer
  // time-out): to report loaded, counted from its join when it joined while
  // the others load, else from the host's own load; and, once the game runs,
  // to report a further step while it is behind the step limit and another
  // player waits at it. A player keeping its connection alive is never
  // dropped by the transport, and the others would wait for it for ever.
  uint32_t peerTimeoutMs = 10000;

  static SLogHostLimits Read();
};

class CLogTriggerMultiPlayerHost : public CNetJoinedSessionListener {
 public:
  static constexpr uint32_t kNoCap = 0xFFFFFFFFu;

  // `players` are the network ids of the session's players at the start.
  // Without `limits` they are read from the network settings (a read of the
  // configuration file: callers that make many hosts read them once).
  CLogTriggerMultiPlayerHost(CNetJoinedSession* session, const std::vector<uint32_t>& players, float stepsPerSecond,
                             ILogClock* clock = nullptr, const SLogHostLimits* limits = nullptr);
  ~CLogTriggerMultiPlayerHost() override;
  CLogTriggerMultiPlayerHost(const CLogTriggerMultiPlayerHost&) = delete;
  CLogTriggerMultiPlayerHost& operator=(const CLogTriggerMultiPlayerHost&) = delete;

  // The per-frame work: the limit, and 702 every 0.1 s once all loaded.
  void Update();
  virtual bool IsStarted() const { return m_started != 0; }
  // Without a validator only commands whose record reads exactly are relayed.
  void SetValidator(ILogCommandValidator* validator) { m_validator = validator; }
  void SetLimits(const SLogHostLimits& limits) { m_limits = limits; }
  // Stamps the command with the execution step and sends it to each player.
  void BroadcastStep(uint32_t id, const std::vector<uint8_t>& record);

  void OnPlayerJoined(uint32_t playerId) override;
  void OnPlayerLeft(uint32_t playerId) override;
  void OnMessage(uint32_t sender, const CNetMsg& msg) override;
  void OnSendComplete(uint32_t handle) override;
  void OnSessionTerminated(uint32_t result) override;
  void OnSessionLeft() override { OnSessionTerminated(0); }

  uint32_t GetStepLimit() const { return m_stepLimit; }
  uint32_t GetExecutionStep() const { return m_executionStep; }
  size_t GetOutstandingCount() const { return m_outstanding.size(); }
  // Orders dropped over the budget, all players together.
  uint64_t GetDroppedOrderCount() const { return m_droppedOrders; }

 private:
  struct SOutstanding {
    uint32_t player = 0;
    uint32_t time = 0;
    uint32_t step = 0;
    uint32_t packet = 0;
  };
  // A player's orders left, refilled as the execution step moves on, and the
  // drops and refusals still to be logged (a line a second each).
  struct SBudget {
    uint32_t step = 0;
    uint32_t left = 0;
    uint32_t dropped = 0;
    float lastLog = -1.0f;
    uint32_t refused = 0;
    float lastRefusedLog = -1.0f;
  };

  void ComputeLimits();
  void Start();
  float Now() const;
  // Counts the order against the sender's budget; false drops it.
  bool TakeBudget(uint32_t sender);
  // Logs a refused order: the first, then a line a second with the count.
  void LogRefused(uint32_t sender, uint32_t command);
  void AddOutstanding(uint32_t handle, const SOutstanding& record);
  void EraseOutstanding(std::map<uint32_t, SOutstanding>::iterator it);
  // Advances the watch by the frame's time, a hitch of the host's own
  // frame counting as a short frame: the players did not hold the game then.
  void AdvanceWatch();
  // Drops the players that hold the game beyond the time-out.
  void DropStalledPlayers();
  void DropPlayer(uint32_t playerId, const char* what);
  // Forgets what the host keeps of a player who left or was dropped.
  void ForgetPlayer(uint32_t playerId);
  // Starts the load clock of every loading player whose clock is not running.
  void TimeLoaders();

  // Loading players, with the watch time their load clock started (when it runs).
  std::map<uint32_t, double> m_loading;
  // Loading players whose load clock runs: those who joined after the start
  // of loading (from their join: they never were in the game's set-up), and
  // every player once the host's own game has loaded.
  std::set<uint32_t> m_timedLoaders;
  // Running game: the watch time since which each player has been behind the
  // step limit without reporting a further step.
  std::map<uint32_t, double> m_behindSince;
  // The time the time-outs count: the clock's, with host hitches cut short
  // (a sum of frames over hours of play: double).
  double m_watch = 0.0;
  float m_lastWatchTime = 0.0f;
  CNetJoinedSession* m_session;
  ILogClock* m_clock;
  ILogCommandValidator* m_validator = nullptr;
  std::map<uint32_t, uint32_t> m_reported;
  uint32_t m_cap = kNoCap;
  uint32_t m_limitLookAhead = 500;
  uint32_t m_executionLookAhead = 500;
  uint32_t m_stepLimit = 0;
  uint32_t m_executionStep = 0;
  float m_stepLength = 0.1f;
  uint32_t m_packetCounter = 1;
  // Sends not yet completed by handle, and how many of them each execution
  // step has: completion is a lookup, the step cap the first key.
  std::map<uint32_t, SOutstanding> m_outstanding;
  std::map<uint32_t, uint32_t> m_outstandingSteps;
  // Completions that came while a relayed send was still under way, before
  // its handle was known; emptied after each relay.
  std::set<uint32_t> m_earlyCompletions;
  bool m_sending = false;
  SLogHostLimits m_limits;
  std::map<uint32_t, SBudget> m_budgets;
  uint64_t m_droppedOrders = 0;
  float m_lastLimit = 0.0f;
  uint32_t m_firstPlayer = 0;
  uint32_t m_started = 0;
};
