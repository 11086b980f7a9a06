#pragma once
// The lockstep messages 700-706 into ONE peer over a fake session, without a
// game: on the host its client trigger, the host trigger with the command
// check and the sync master; on a client its trigger alone. What the other
// players send is fuzzed; what the peer sends itself comes back to it, as
// the transport delivers a player's messages to itself, and its sends
// complete at the next frame unless the input holds them. The steps the
// trigger lets run are read command by command, as the session reads them
// before running them. Bad data must end in a dropped message, never a
// crash, an assertion or a huge allocation. Playing whole games with what is
// let through is LogLockstepMsgFuzz's part (slower: three games an input).
//
// Input: byte 0 picks the peer (bit 0: host, else the client 2), the game
// mode for the command check (bits 1-2) and the sync period (bits 3-4:
// 1, 2, 4 or 8 steps). Then operations, each one byte:
// - top bit set: a frame, (byte & 15) * 25 ms on the clock (at most 64
//   frames an input; further frame bytes are skipped);
// - 0x40 set: bits 0-1 pick a session event: a new player joins, the
//   player named by the next byte leaves, the next byte's pending send of
//   the peer completes now (or, bit 2 set, a made-up handle), or the peer's
//   sends are held (or let go) until further notice;
// - otherwise a message: bits 0-1 pick the sender (the host 1, the clients 2
//   and 3, or a stranger 9), bit 2 a channel other than the lockstep's; the
//   next byte the kind (700 + byte % 7), a u16 the payload size, then the
//   payload.
//
// Nothing is kept from one input to the next but the host's limits (the
// settings' defaults) and the read-only registry the command check asks who
// owns a figure: entities 1 and 2 are players 1's and 2's, 3 no one's.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogClock.h"
#include "log/LogCmdValidator.h"
#include "log/LogCommands.h"
#include "log/LogMessages.h"
#include "log/LogSync.h"
#include "log/LogTriggerMultiPlayer.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "net/NetPlayer.h"

namespace lockstep_peer {
constexpr uint32_t kHost = 1;
constexpr uint32_t kStranger = 9;
constexpr int kMaxFrames = 64;
constexpr float kStepsPerSecond = 10.0f;

class CClock : public ILogClock {
 public:
  float GetTime() override { return time; }
  void Update() override {}
  float time = 100.0f;
};

class CPlayer : public CNetPlayer {
 public:
  CPlayer(uint32_t id, bool local) : CNetPlayer(id, u"p"), m_local(local) {}
  bool IsLocal() const override { return m_local; }
  bool IsHost() const override { return m_id == kHost; }
  void GetPeerData(CBaseStreamOutput&) const override {}
  void SetPeerData(const CBaseMemoryStreamInput&) override {}
  void Refresh() override {}

 private:
  bool m_local;
};

// The session as the peer under test sees it: players 1 (the host), 2 and 3.
class CFakeSession : public CNetJoinedSession {
 public:
  explicit CFakeSession(uint32_t local) : m_local(local) {
    for (uint32_t id : {1u, 2u, 3u}) m_players.push_back(std::make_unique<CPlayer>(id, id == local));
  }

  uint32_t SendToAll(uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload, uint32_t) override {
    return Send(0, channel, kind, payload);
  }
  uint32_t SendTo(uint32_t to, uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                  uint32_t) override {
    return Send(to, channel, kind, payload);
  }
  CNetPlayer* GetHostPlayer() override { return IsHost() ? FindPlayer(kHost) : nullptr; }
  CNetPlayer* GetLocalPlayer() override { return FindPlayer(m_local); }
  CNetPlayer* FindPlayer(uint32_t id) override {
    for (const auto& p : m_players) {
      if (p->GetId() == id) return p.get();
    }
    return nullptr;
  }
  std::vector<CNetPlayer*> GetPlayers() override {
    std::vector<CNetPlayer*> players;
    for (const auto& p : m_players) players.push_back(p.get());
    return players;
  }
  uint32_t GetLocalPlayerId() const override { return m_local; }
  // 0 on a client, as the transport gives it.
  uint32_t GetHostPlayerId() const override { return IsHost() ? m_local : 0; }
  void OnPeerInfo(uint32_t) override {}
  bool IsHost() const override { return m_local == kHost; }
  void GetApplicationData(CBaseStreamOutput&) override {}
  void SetApplicationData(const CBaseMemoryStreamInput&) override {}
  void SetMaxPlayers(uint8_t) override {}
  bool Close() override {
    m_closed = m_closed || IsHost();
    return IsHost();
  }
  bool IsClosed() const override { return m_closed; }
  void OnCreatePlayer(uint32_t id) override {
    if (FindPlayer(id) || m_closed) return;
    m_players.push_back(std::make_unique<CPlayer>(id, false));
    m_listeners.Notify([&](CNetJoinedSessionListener& l) { l.OnPlayerJoined(id); });
  }
  void OnDestroyPlayer(uint32_t id) override {
    if (id == m_local || !FindPlayer(id)) return;
    std::erase_if(m_players, [&](const std::unique_ptr<CPlayer>& p) { return p->GetId() == id; });
    m_listeners.Notify([&](CNetJoinedSessionListener& l) { l.OnPlayerLeft(id); });
  }
  void KickPlayer(CNetPlayer* player, const CBaseMemoryStreamInput&) override {
    if (IsHost() && player && player->GetId() != m_local) OnDestroyPlayer(player->GetId());
  }
  void BanPlayer(CNetPlayer*, const CBaseMemoryStreamInput&) override {}
  void Leave() override {}
  void Stop() override {}

  // The frame's transport work: what the peer sent itself arrives, then its
  // sends complete unless held.
  void Deliver() {
    std::deque<CNetMsg> loopback;
    loopback.swap(m_loopback);
    for (const CNetMsg& msg : loopback) OnReceive(m_local, msg);
    if (m_hold) return;
    std::deque<uint32_t> pending;
    pending.swap(m_pending);
    for (uint32_t handle : pending) OnSendComplete(handle);
  }
  void Complete(uint8_t index) {
    if (m_pending.empty()) return;
    const auto it = m_pending.begin() + index % m_pending.size();
    const uint32_t handle = *it;
    m_pending.erase(it);
    OnSendComplete(handle);
  }
  void Hold(bool hold) { m_hold = hold; }
  uint32_t GetStepSends() const { return m_stepSends; }

 private:
  uint32_t Send(uint32_t to, uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload) {
    if (to != 0 && !FindPlayer(to)) return 0;
    if (kind == kLogMsgStep) ++m_stepSends;
    if (to == 0 || to == m_local) m_loopback.emplace_back(kind, channel, 0, payload);
    const uint32_t handle = m_nextHandle++;
    m_pending.push_back(handle);
    return handle;
  }

  uint32_t m_local;
  bool m_closed = false;
  bool m_hold = false;
  uint32_t m_nextHandle = 1;
  uint32_t m_stepSends = 0;
  std::vector<std::unique_ptr<CPlayer>> m_players;
  std::deque<CNetMsg> m_loopback;
  std::deque<uint32_t> m_pending;
};

// A figure the command check asks about: it answers its owner only.
class COwned : public CGdEntity {
 public:
  explicit COwned(uint32_t owner) : CGdEntity(kGdCategoryFigure, 0), m_owner(owner) {}
  uint32_t GetOwner() const override { return m_owner; }
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return {}; }

 private:
  uint32_t m_owner;
};

// Read-only for the inputs: entity 1 is player 1's figure, 2 player 2's,
// 3 nobody's. Players 1, 2 and 3 are entities 101, 102 and 103.
inline CGdIdAdministration& Registry() {
  static CGdIdAdministration* registry = [] {
    auto* r = new CGdIdAdministration(1);
    // An entity takes its id from the registry of the services in place.
    const CGdServicesScope services(SGdServices{.idAdministration = r});
    for (uint32_t owner : {101u, 102u, 0u}) r->RegisterEntity(new COwned(owner));
    return r;
  }();
  return *registry;
}

// The host's command check, as a networked session asks it of its game.
class CValidator : public ILogCommandValidator {
 public:
  CValidator(const CNetJoinedSession& session, uint32_t gameMode) : m_session(session), m_gameMode(gameMode) {}
  bool ValidateCommand(uint32_t sender, uint32_t id, std::vector<uint8_t>& record) override {
    SLogCmdSenderInfo info;
    info.globalPlayer = sender;
    info.playerEntity = sender >= 1 && sender <= 3 ? 100 + sender : 0;
    info.host = sender == m_session.GetLocalPlayerId();
    info.gameMode = m_gameMode;
    return LogValidateCommand(info, id, record);
  }

 private:
  const CNetJoinedSession& m_session;
  uint32_t m_gameMode;
};

// The host's sync records, as a networked session takes them (keyed by the
// transport's sender, never by what the record claims).
class CSyncListener : public CNetJoinedSessionListener {
 public:
  CSyncListener(CLogSyncMaster& master, const CLogTriggerMultiPlayer& trigger) : m_master(master), m_trigger(trigger) {}
  void OnPlayerJoined(uint32_t id) override { m_master.AddPlayer(id); }
  void OnPlayerLeft(uint32_t id) override { m_master.RemovePlayer(id); }
  void OnMessage(uint32_t sender, const CNetMsg& msg) override {
    if (msg.GetChannel() != kNetChannelLogic || msg.GetKind() != kLogMsgSync) return;
    SLogMsgSync sync;
    if (!LogReadMsg(msg, sync) || sync.globalPlayer != sender || sync.record.size() != SLogSyncRecord::kWireSize) {
      return;
    }
    CBaseMemoryStreamInput in(sync.record.data(), static_cast<uint32_t>(sync.record.size()), false);
    SLogSyncResult result;
    m_master.AddRecord(result, sender, in, m_trigger.GetStep());
  }

 private:
  CLogSyncMaster& m_master;
  const CLogTriggerMultiPlayer& m_trigger;
};

// What the session does with a step's commands before running them: read
// each; an unknown id ends the tick. Returns the commands read.
inline uint32_t ReadStep(CBaseMemoryStreamInput& stream) {
  uint32_t read = 0;
  while (!stream.IsEof()) {
    const uint32_t id = StreamRead<uint32_t>(stream);
    if (!LogCmdIsAssigned(id) || !LogCmdSkip(id, stream)) break;
    ++read;
  }
  return read;
}

// What an input reached, for the seeds' check.
struct SStats {
  uint32_t steps = 0;          // steps the trigger let run
  uint32_t commands = 0;       // commands read from them
  uint32_t relayed = 0;        // sends of the host trigger's stamped steps
  size_t syncRecords = 0;      // kept by the host's sync master
  bool started = false;        // every player reported loaded
};
}  // namespace lockstep_peer

inline lockstep_peer::SStats LogLockstepPeerRun(const uint8_t* data, size_t size) {
  using namespace lockstep_peer;
  SStats stats;
  if (size < 1) return stats;
  static const SLogHostLimits limits;
  CGdServicesScope services(SGdServices{.idAdministration = &Registry()});
  const bool host = data[0] & 1;
  const uint32_t gameMode = (data[0] >> 1) & 3;
  const SLogSyncSettings sync{0, static_cast<uint16_t>(1u << ((data[0] >> 3) & 3))};

  CClock clock;
  CFakeSession session(host ? kHost : 2);
  CLogTriggerMultiPlayer trigger(&session, kStepsPerSecond, nullptr, &clock);
  std::unique_ptr<CLogTriggerMultiPlayerHost> hostTrigger;
  std::unique_ptr<CValidator> validator;
  std::unique_ptr<CLogSyncMaster> master;
  std::unique_ptr<CSyncListener> syncListener;
  if (host) {
    hostTrigger = std::make_unique<CLogTriggerMultiPlayerHost>(&session, std::vector<uint32_t>{1, 2, 3},
                                                               kStepsPerSecond, &clock, &limits);
    validator = std::make_unique<CValidator>(session, gameMode);
    hostTrigger->SetValidator(validator.get());
    master = std::make_unique<CLogSyncMaster>(sync, kHost);
    for (uint32_t id : {1u, 2u, 3u}) master->AddPlayer(id);
    syncListener = std::make_unique<CSyncListener>(*master, trigger);
    session.AddListener(syncListener.get(), "fuzz");
  }
  trigger.OnGameLoaded();

  uint32_t nextPlayer = 4;
  int frames = 0;
  size_t at = 1;
  try {
    while (at < size) {
      const uint8_t op = data[at++];
      if (op & 0x80) {
        if (frames++ >= kMaxFrames) continue;
        clock.time += static_cast<float>(op & 15) * 0.025f;
        if (hostTrigger) hostTrigger->Update();
        session.Deliver();
        const SLogStepResult result = trigger.PollStep();
        stats.steps += result.run;
        if (result.run && result.stream) stats.commands += ReadStep(*result.stream);
        continue;
      }
      if (op & 0x40) {
        const uint8_t arg = at < size ? data[at++] : 0;
        switch (op & 3) {
          case 0:
            session.OnCreatePlayer(nextPlayer++);
            break;
          case 1:
            session.OnDestroyPlayer(arg);
            break;
          case 2:
            if (op & 4) {
              session.OnSendComplete(arg);
            } else {
              session.Complete(arg);
            }
            break;
          default:
            session.Hold(arg & 1);
            break;
        }
        continue;
      }
      if (size - at < 3) break;
      static constexpr uint32_t kSenders[4] = {kHost, 2, 3, kStranger};
      const uint16_t kind = static_cast<uint16_t>(kLogMsgCommand + data[at] % 7);
      size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
      at += 3;
      if (length > size - at) length = size - at;
      const CBaseMemoryStreamInput payload(data + at, static_cast<uint32_t>(length), false);
      at += length;
      const CNetMsg msg(kind, (op & 4) ? kNetChannelLogic + 1 : kNetChannelLogic, 0, payload);
      session.OnReceive(kSenders[op & 3], msg);
    }
  } catch (const std::exception&) {
    // A step whose record is shorter than its fields say ends the tick.
  }
  if (syncListener) session.RemoveListener(syncListener.get());
  stats.started = trigger.IsReadyToRun();
  stats.relayed = session.GetStepSends();
  if (master) {
    for (uint32_t id : {1u, 2u, 3u}) stats.syncRecords += master->GetRecordCount(id);
  }
  return stats;
}
