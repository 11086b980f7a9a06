/*
 * Checks preparation messages against the host's id before they are read and hands the host's on
 * to the room: a place info is applied, a request is answered with the client's own places, a
 * start entry is passed on once. What the client sends goes to that same host, looked up anew in
 * the session each time, so nothing is sent while no host is known. Apart from this, it turns
 * listed and published address texts into one ordered list of candidates.
 */
#include "pg/PGMultiplayerClientBase.h"

#include "base/DbgLogger.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "net/NetPlayer.h"
#include "pg/PGMultiplayerTexts.h"

CPGMultiplayerClientBase::CPGMultiplayerClientBase(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main,
                                                   int32_t previousMenuId)
    : CPGMultiplayerBase(desktop, std::move(layout), main, previousMenuId) {}

CPGMultiplayerClientBase::~CPGMultiplayerClientBase() = default;

bool CPGMultiplayerClientBase::CanEditSlot(const SPlayerSlot& slot) const {
  // A place without a human holds player id 0, which must not count as a match with a local id of
  // 0.
  return m_session && slot.Info.PlayerId != 0 && slot.Info.PlayerId == m_session->GetLocalPlayerId() &&
         slot.Preset.Fraction == kPGFractionRandom;
}

uint32_t CPGMultiplayerClientBase::GetHostId() const {
  if (!m_session) return 0;
  // A client's session reports the host's id as 0 (a send to 0 reaches
  // everybody): the host is the player flagged so.
  for (CNetPlayer* player : m_session->GetPlayers()) {
    if (player->IsHost()) return player->GetId();
  }
  return 0;
}

void CPGMultiplayerClientBase::RequestSlots() {
  const uint32_t host = GetHostId();
  // An id other than 0 also proves that m_session is set, because GetHostId returns 0 without a
  // session.
  if (host != 0) PGSendSlotRequest(*m_session, host);
}

void CPGMultiplayerClientBase::SendOwnSlots() {
  const uint32_t host = GetHostId();
  if (host == 0) return;
  const uint32_t self = m_session->GetLocalPlayerId();
  for (const SPlayerSlot& slot : m_slots) {
    if (slot.Info.PlayerId == self) PGSendSlotInfo(*m_session, host, slot.Info);
  }
}

void CPGMultiplayerClientBase::OnMessage(uint32_t senderId, const CNetMsg& msg) {
  if (msg.GetChannel() != kNetChannelPregame) return;
  const uint16_t kind = msg.GetKind();
  if (kind != kNetMsgSlotInfo && kind != kNetMsgSlotRequest && kind != kNetMsgGameStart) return;
  // GetHostId gives 0 while no host is known, so sender 0 is refused separately or it would pass
  // as the host.
  if (senderId == 0 || senderId != GetHostId()) {
    PGLogDroppedMessage(senderId, msg, "not sent by the host");
    return;
  }
  if (kind == kNetMsgSlotInfo) {
    SPlayerSlotInfo info;
    if (PGReadSlotInfoMessage(senderId, msg, info)) OnSlotInfoReceived(info);
  } else if (kind == kNetMsgSlotRequest) {
    if (PGCheckSlotRequestMessage(senderId, msg)) SendOwnSlots();
  } else if (m_started) {
    PGLogDroppedMessage(senderId, msg, "the game has started");
  } else {
    SPlayerStartEntry entry;
    if (!PGReadGameStartMessage(senderId, msg, entry)) return;
    // Set only after the entry was read, so an unreadable start does not use up the one that
    // counts.
    m_started = true;
    OnGameStartReceived(entry);
  }
}

namespace {

// "host:port": the host before the last colon ("" without one), the port's digits after it.
SPGConnectCandidate SplitHostAddress(const std::string& text, bool withPort, uint32_t defaultPort) {
  SPGConnectCandidate c;
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return c;
  c.Host = text.substr(0, colon);
  c.Port = defaultPort;
  if (!withPort) return c;
  uint64_t port = 0;
  // At most 16 characters are taken, so the sum stays below 10^16 and cannot overflow before it is
  // compared with 65535.
  const std::string digits = text.substr(colon + 1, 16);
  for (char ch : digits) {
    if (ch < '0' || ch > '9') break;
    port = port * 10 + uint64_t(ch - '0');
  }
  c.Port = port > 65535 ? 0 : static_cast<uint32_t>(port);
  if (port > 65535) c.Host.clear();
  return c;
}

bool IsConnectableCandidate(const SPGConnectCandidate& c) {
  return !c.Host.empty() && c.Host.size() <= CPGMultiplayerClientBase::kMaxHostText;
}

}  // namespace

void CPGMultiplayerClientBase::BuildConnectCandidates(const std::vector<std::string>& addresses,
                                                      const std::string& published,
                                                      std::vector<SPGConnectCandidate>& out) {
  std::vector<SPGConnectCandidate> listed;
  for (const std::string& text : addresses) {
    SPGConnectCandidate c = SplitHostAddress(text, false, kHostPort);
    if (IsConnectableCandidate(c)) listed.push_back(std::move(c));
  }
  std::vector<SPGConnectCandidate> words;
  for (size_t start = 0; !published.empty() && start <= published.size();) {
    const size_t blank = published.find(' ', start);
    const size_t end = blank == std::string::npos ? published.size() : blank;
    words.push_back(SplitHostAddress(published.substr(start, end - start), true, 0));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  for (const SPGConnectCandidate& word : words) {
    if (!IsConnectableCandidate(word)) continue;
    bool merged = false;
    for (SPGConnectCandidate& l : listed) {
      if (l.Host == word.Host) {
        // With "a:5" listed and "a:7 b:9" published, a starts on port 2802 and takes 7 here, b
        // finds no listed host, and the result is b:9, then a:7.
        l.Port = word.Port;
        merged = true;
        break;
      }
    }
    if (!merged) out.push_back(word);
  }
  out.insert(out.end(), listed.begin(), listed.end());
}
