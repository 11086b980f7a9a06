/*
 * Runs a game on top of a joined network session. After a step, a peer writes a sync record and
 * sends it to the host, where OnMessage filters and checks it before OnSyncRecord hands it to the
 * sync master; a mismatch goes back into the game as a desync dump command. The master is created
 * only where a host trigger was given, so its null pointer turns the record handling off on the
 * other peers. CreateSyncObjects has to come after the world is built and the local player is
 * bound, because it reads both.
 */
#include "log/LogTypeNetworked.h"

#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogCmdSender.h"
#include "log/LogCmdValidator.h"
#include "log/LogGameSetup.h"
#include "log/LogMessages.h"
#include "log/LogPlayers.h"
#include "log/LogTypes.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "net/NetPlayer.h"

CLogTypeNetworkedBase::CLogTypeNetworkedBase(CLogTriggerBase* trigger, CLogTriggerMultiPlayerHost* host,
                                             CNetJoinedSession* session, const SLogSyncSettings& sync)
    : CLogTypeBase(trigger), m_host(host), m_session(session), m_sync(sync) {
  if (m_session) m_session->AddListener(this, "CLogTypeNetworkedBase::CLogTypeNetworkedBase()");
  if (m_host) m_host->SetValidator(this);
}

CLogTypeNetworkedBase::~CLogTypeNetworkedBase() {
  // The trigger and the session hold raw pointers to this object, so both are detached before
  // anything is released; otherwise a late message or command would reach a half-destroyed object.
  if (m_host) m_host->SetValidator(nullptr);
  Unregister();
  m_syncMaster.reset();
  m_syncClient.reset();
}

// Can be called repeatedly: the first call nulls m_session, so the destructor does not remove the
// listener again after the session has ended.
void CLogTypeNetworkedBase::Unregister() {
  if (m_session) m_session->RemoveListener(this);
  m_session = nullptr;
}

void CLogTypeNetworkedBase::CreateSyncObjects() {
  m_syncClient = std::make_unique<CLogSyncClient>(m_main.get(), m_sync);
  if (!m_host) return;
  const auto* local = dynamic_cast<const CGdPlayerBase*>(m_sender->GetLocalPlayer());
  m_syncMaster = std::make_unique<CLogSyncMaster>(m_sync, local ? local->GetGlobalPlayer() : 0);
  if (m_session) {
    // Joins reported before the master existed were ignored by OnPlayerJoined, so the master
    // starts from the session's present list and follows joins from there.
    for (CNetPlayer* p : m_session->GetPlayers()) m_syncMaster->AddPlayer(p->GetId());
  }
}

void CLogTypeNetworkedBase::SendSyncRecord() {
  if (!m_syncClient || !m_session) return;
  const uint16_t period = m_syncClient->GetPeriod();
  // A period of 0 turns the records off, and testing it first keeps the modulo from dividing by
  // zero. With a period of 10, steps 10, 20 and 30 send a record and step 25 does not.
  if (period == 0 || m_trigger->GetStep() % period != 0) return;
  const auto* local = dynamic_cast<const CGdPlayerBase*>(m_sender->GetLocalPlayer());
  CBaseMemoryStreamOutput record(SLogSyncRecord::kWireSize);
  m_syncClient->Write(record);
  CBaseMemoryStreamOutput payload(8 + SLogSyncRecord::kWireSize);
  LogWriteMsg(payload, SLogMsgSync{local ? local->GetGlobalPlayer() : 0,
                                   std::vector<uint8_t>(record.GetData(), record.GetData() + record.GetSize())});
  LogSendToHost(*m_session, kLogMsgSync, CBaseMemoryStreamInput(payload.GetData(), payload.GetSize(), false));
}

void CLogTypeNetworkedBase::OnSyncRecord(uint32_t sender, const std::vector<uint8_t>& record) {
  // Anything but the exact wire size is dropped, so the master's reader is given neither a
  // truncated record nor one with trailing bytes.
  if (!m_syncMaster || record.size() != SLogSyncRecord::kWireSize) return;
  m_main->MakeCurrent();
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  SLogSyncResult result;
  // The records are keyed by the transport's sender, never by what the
  // record claims.
  m_syncMaster->AddRecord(result, sender, in, m_trigger->GetStep());
  if (result.mismatch) m_sender->SendCmdDesyncDump(result.player, static_cast<uint16_t>(result.bits));
}

void CLogTypeNetworkedBase::OnPlayerJoined(uint32_t playerId) {
  if (m_syncMaster) m_syncMaster->AddPlayer(playerId);
}

void CLogTypeNetworkedBase::OnPlayerLeft(uint32_t playerId) {
  if (m_syncMaster) m_syncMaster->RemovePlayer(playerId);
  // The master forgets the player on any peer that has one, but only the session's host turns the
  // departure into a command. If every peer did so, the game would receive the same departure
  // several times. The host's own departure sends nothing.
  if (!m_session || !m_session->IsHost() || playerId == m_session->GetLocalPlayerId()) return;
  m_main->MakeCurrent();
  if (CGdPlayerBase* player = LogGetPlayerByGlobalPlayer(playerId)) m_sender->SendCmdPlayerLeft(player->GetId());
}

void CLogTypeNetworkedBase::OnMessage(uint32_t sender, const CNetMsg& msg) {
  if (msg.GetChannel() != kNetChannelLogic || msg.GetKind() != kLogMsgSync || !m_syncMaster) return;
  SLogMsgSync sync;
  // The record is read first, since the claimed player has no value until that succeeds. A record
  // that claims player 5 but arrives from sender 3 is logged and dropped.
  if (!LogReadMsg(msg, sync) || sync.globalPlayer != sender) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", "CLogTypeNetworkedBase: sync record from player %u dropped",
                                         sender);
    return;
  }
  OnSyncRecord(sender, sync.record);
}

// Losing the session leaves the world and the sync objects in place. Steps can still run, but
// SendSyncRecord returns at once because m_session is null.
void CLogTypeNetworkedBase::OnSessionTerminated(uint32_t /*result*/) { Unregister(); }
void CLogTypeNetworkedBase::OnSessionLeft() { Unregister(); }

bool CLogTypeNetworkedBase::ValidateCommand(uint32_t sender, uint32_t id, std::vector<uint8_t>& record) {
  m_main->MakeCurrent();
  SLogCmdSenderInfo info;
  info.globalPlayer = sender;
  const CGdPlayerBase* player = LogGetPlayerByGlobalPlayer(sender);
  // A sender without a player in the world is not refused here: it goes on with entity 0, and
  // LogValidateCommand decides.
  info.playerEntity = player ? player->GetId() : 0;
  // Marks commands the host itself issued: the local machine must host the session and the sender
  // must be its own player. Once the session is gone this is false for everyone.
  info.host = m_session && m_session->IsHost() && sender == m_session->GetLocalPlayerId();
  info.gameMode = m_main->GetGameSettings().GetGameMode();
  // The host's trigger logs refusals, a line a second per player: a peer
  // sending thousands of them must not make the host write thousands of lines.
  return LogValidateCommand(info, id, record);
}

CLogTypeGameStartPvP::CLogTypeGameStartPvP(CLogTriggerBase* trigger, CLogTriggerMultiPlayerHost* host,
                                           CNetJoinedSession* session, CCnkFileInput& container,
                                           const SGameSetup& setup, const SLogSyncSettings& sync,
                                           CGtLoadProgressListener* progress)
    : CLogTypeNetworkedBase(trigger, host, session, sync) {
  // The wide layouts are each peer's own choice: a script that read them
  // would run differently on the peers.
  LogStartMap(*this, container, setup, progress, false);
  // Checked after LogStartMap, which is where the setup is applied. The base class is fully
  // constructed by now, so throwing still runs its destructor, which detaches the validator and
  // the listener.
  if (!m_sender->GetLocalPlayer()) {
    throw std::runtime_error("CLogTypeGameStartPvP::CLogTypeGameStartPvP: the setup has no local player " +
                             std::to_string(setup.LocalPlayer));
  }
  CreateSyncObjects();
}

// One call can run several steps: the loop polls again as long as the trigger reports catch-up,
// and ends after the first poll that reports 0. The desync test comes before each poll, so a
// desync found during one step stops the next.
void CLogTypeGameStartPvP::Tick() {
  bool keepGoing = true;
  while (keepGoing) {
    if (m_main->IsDesynced()) return;
    const SLogStepResult result = m_trigger->PollStep();
    if (result.run) {
      RunStep(result.stream);
      SendSyncRecord();
    }
    keepGoing = result.catchUp != 0;
  }
}
