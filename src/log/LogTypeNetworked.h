#pragma once
// The networked session types: the base that joins the network session (sync
// records, players leaving, the host's check of commands) and the
// player-versus-player start from a map. Network starts give every player
// its network id as global player; a setup without a local player is refused.

#include <cstdint>
#include <memory>

#include "log/LogSync.h"
#include "log/LogTriggerMultiPlayer.h"
#include "log/LogTypeBase.h"
#include "net/NetListeners.h"

class CCnkFileInput;
class CGtLoadProgressListener;
class CNetJoinedSession;

class CLogTypeNetworkedBase : public CLogTypeBase, public CNetJoinedSessionListener, public ILogCommandValidator {
 public:
  CLogTypeNetworkedBase(CLogTriggerBase* trigger, CLogTriggerMultiPlayerHost* host, CNetJoinedSession* session,
                        const SLogSyncSettings& sync);
  ~CLogTypeNetworkedBase() override;

  bool IsNetworked() const override { return true; }

  // After every step: the sync record of steps that are multiples of the
  // period goes to the host.
  void SendSyncRecord();
  // Host: a peer's record; a mismatch sends the desync dump.
  void OnSyncRecord(uint32_t sender, const std::vector<uint8_t>& record);

  void OnPlayerJoined(uint32_t playerId) override;
  void OnPlayerLeft(uint32_t playerId) override;
  void OnMessage(uint32_t sender, const CNetMsg& msg) override;
  void OnSessionTerminated(uint32_t result) override;
  void OnSessionLeft() override;
  bool ValidateCommand(uint32_t sender, uint32_t id, std::vector<uint8_t>& record) override;

  CNetJoinedSession* GetSession() const { return m_session; }

 protected:
  // The sync client, and on the host the master with the session's players.
  void CreateSyncObjects();

  CLogTriggerMultiPlayerHost* m_host;
  CNetJoinedSession* m_session;
  std::unique_ptr<CLogSyncClient> m_syncClient;
  std::unique_ptr<CLogSyncMaster> m_syncMaster;
  SLogSyncSettings m_sync;

 private:
  void Unregister();
};

class CLogTypeGameStartPvP : public CLogTypeNetworkedBase {
 public:
  // Throws std::runtime_error when the setup names no local player.
  CLogTypeGameStartPvP(CLogTriggerBase* trigger, CLogTriggerMultiPlayerHost* host, CNetJoinedSession* session,
                       CCnkFileInput& container, const SGameSetup& setup, const SLogSyncSettings& sync,
                       CGtLoadProgressListener* progress);

  // Runs at most one due step, then sends its sync record; nothing once the
  // game has found a desync.
  void Tick() override;
};
