/*
 * Takes a chat server connection from the socket through registration and then passes the server's
 * lines to the owner. Update drives it: it runs the socket, sends PASS, NICK and USER once
 * connected, hands the received bytes through Feed to Handle, and checks the timeouts last. Handle
 * deals with PING, PONG, ERROR and 005 itself and queues what else arrives after registration for
 * NextLine. Every ending goes through End, so the first state and error stand. Times are
 * subtracted unsigned, so the clock passed in must not run backwards.
 */
#include "mtm/MtMIrcConnection.h"

#include <charconv>

#include "base/DbgLogger.h"
#include "mtm/MtMIrcNames.h"
#include "platform/net/PlatTcp.h"

namespace {

constexpr const char* kConnectionLog = "Matchmaking";

// The real name as USER carries it: control bytes dropped (they have no place
// in a name and CR or LF would end the line), cut at a character boundary.
std::string ConnectionRealName(const std::string& name) {
  std::string clean;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  }
  // Cut after the cleaning, so dropped bytes do not count towards the limit. A name made up of
  // control bytes alone becomes "?".
  std::string cut(MtMCutUtf8(clean, CMtMIrcConnection::kMaxRealNameBytes));
  return cut.empty() ? std::string("?") : cut;
}

// Returns 0 for another token, a malformed number or one past 32 bits, and callers take 0 as "not
// named". With the key "NICKLEN", "NICKLEN=30" gives 30, while "NICKLEN=" and "NICKLEN=30x" give
// 0. The size test also keeps the look at the '=' inside the token.
uint32_t ConnectionReadLimit(std::string_view token, std::string_view key) {
  if (token.size() <= key.size() || token.substr(0, key.size()) != key || token[key.size()] != '=') return 0;
  const std::string_view digits = token.substr(key.size() + 1);
  uint32_t value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc() && ptr == digits.data() + digits.size() ? value : 0;
}

}  // namespace

// The registration timeout counts from here, so the time the socket takes to connect is part of
// it.
CMtMIrcConnection::CMtMIrcConnection(const std::string& host, uint16_t port, std::string accessKey,
                                     const std::string& realName, IdSource ids, uint64_t nowMs,
                                     const plat::SPlatTlsParams& tls)
    : m_socket(plat::CPlatTcpSocket::Connect(host, port, tls)),
      m_ids(std::move(ids)),
      m_accessKey(std::move(accessKey)),
      m_realName(ConnectionRealName(realName)),
      m_startMs(nowMs),
      m_lastLineMs(nowMs) {}

// Without a socket Update returns at once, so no timeout runs, and Write merely checks the line.
CMtMIrcConnection::CMtMIrcConnection(const std::string& realName, IdSource ids, uint64_t nowMs)
    : m_ids(std::move(ids)),
      m_realName(ConnectionRealName(realName)),
      m_state(EMtMIrcState::Registered),
      m_sentRegistration(true),
      m_startMs(nowMs),
      m_lastLineMs(nowMs) {
  m_userId = m_ids() & kMtMUserIdMask;
  m_nick = MtMFormatUserNick(m_userId);
}

// Defined here because unique_ptr needs the complete CPlatTcpSocket to delete it, and the header
// only declares that class.
CMtMIrcConnection::~CMtMIrcConnection() = default;

void CMtMIrcConnection::End(EMtMIrcState state, std::string error) {
  // A later reason cannot overwrite the first. Lines already queued stay readable through NextLine
  // after the end.
  if (m_state != EMtMIrcState::Connecting && m_state != EMtMIrcState::Registered) return;
  m_state = state;
  m_error = std::move(error);
  m_accessKey.clear();
  if (m_socket) m_socket->Close();
  CDbgLogger::Instance()->Log(kLogInfo, kConnectionLog, "The chat server connection ended: " + m_error);
}

bool CMtMIrcConnection::Write(const SMtMIrcLine& line) {
  std::string text, error;
  if (!MtMWriteIrcLine(line, text, error)) {
    // Names the command and the reason but no parameter, so a refused PASS does not put the access
    // key in the log.
    CDbgLogger::Instance()->Log(kLogWarn, kConnectionLog, line.Command + " not sent: " + error);
    return false;
  }
  return !m_socket || m_socket->Send(text);
}

void CMtMIrcConnection::SendNick() {
  // Runs again for each 433, with a newly drawn id. Until 001 arrives, m_nick is only the nick
  // asked for.
  m_userId = m_ids() & kMtMUserIdMask;
  m_nick = MtMFormatUserNick(m_userId);
  Write({"", "NICK", {m_nick}});
}

bool CMtMIrcConnection::Send(const SMtMIrcLine& line) {
  return m_state == EMtMIrcState::Registered && Write(line);
}

bool CMtMIrcConnection::NextLine(SMtMIrcLine& line) {
  if (m_lines.empty()) return false;
  line = std::move(m_lines.front());
  m_lines.pop_front();
  return true;
}

void CMtMIrcConnection::Update(uint64_t nowMs) {
  if (!m_socket || (m_state != EMtMIrcState::Connecting && m_state != EMtMIrcState::Registered)) return;
  m_socket->Update();
  // Read before Receive and acted on after Feed, so the last bytes of a closed stream still count.
  // An ERROR line followed by a close while registering ends as Refused, not Disconnected.
  const plat::EPlatTcpState socketState = m_socket->GetState();
  if (socketState == plat::EPlatTcpState::Connected && !m_sentRegistration) {
    m_sentRegistration = true;
    // The protocol wants PASS ahead of NICK and USER.
    if (!m_accessKey.empty()) Write({"", "PASS", {m_accessKey}});
    // The key goes with the first bytes and is not kept.
    m_accessKey.clear();
    SendNick();
    Write({"", "USER", {"mb2", "0", "*", m_realName}});
    m_socket->Update();
  }
  std::string bytes;
  m_socket->Receive(bytes);
  Feed(bytes, nowMs);
  // Feed may have ended the connection through ERROR, 464 or a low nick limit.
  if (m_state != EMtMIrcState::Connecting && m_state != EMtMIrcState::Registered) return;
  if (socketState == plat::EPlatTcpState::Failed || socketState == plat::EPlatTcpState::Closed) {
    End(EMtMIrcState::Disconnected, m_socket->GetError());
  } else if (m_state == EMtMIrcState::Connecting && nowMs - m_startMs >= kRegisterTimeoutMs) {
    End(EMtMIrcState::TimedOut, "no welcome from the chat server");
  } else if (m_state == EMtMIrcState::Registered) {
    // With the last line at 0 ms, PING goes out at 30000 and the connection ends at 60000. Any
    // complete line in between, not just PONG, clears m_pingSent and starts the count again.
    if (!m_pingSent && nowMs - m_lastLineMs >= kPingAfterMs) {
      m_pingSent = true;
      Write({"", "PING", {"mb2"}});
    } else if (m_pingSent && nowMs - m_lastLineMs >= kPingAfterMs + kPingTimeoutMs) {
      End(EMtMIrcState::Disconnected, "no answer to PING");
    }
  }
}

void CMtMIrcConnection::Feed(std::string_view bytes, uint64_t nowMs) {
  if (!bytes.empty()) m_reader.Feed(bytes);
  std::string text, error;
  while (m_reader.Next(text)) {
    // Checked for each line, because Handle can end the connection in the middle of a batch; the
    // lines after that are not handled.
    if (m_state != EMtMIrcState::Connecting && m_state != EMtMIrcState::Registered) return;
    // Empty and malformed lines also count as a sign of life. Over-long ones do not, since the
    // reader never returns them.
    m_lastLineMs = nowMs;
    m_pingSent = false;
    SMtMIrcLine line;
    if (text.empty()) continue;
    if (!MtMParseIrcLine(text, line, error)) {
      CDbgLogger::Instance()->Log(kLogWarn, kConnectionLog, "A line from the chat server is dropped: " + error);
      continue;
    }
    Handle(line, nowMs);
  }
  if (const size_t dropped = m_reader.TakeDroppedCount()) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, kConnectionLog, "%zu over-long lines from the chat server dropped",
                                         dropped);
  }
}

void CMtMIrcConnection::HandleSupport(const SMtMIrcLine& line) {
  // "005 nick TOKEN... :are supported": the tokens between the nick and the text.
  for (size_t i = 1; i + 1 < line.Params.size(); ++i) {
    // A 0 does not overwrite, so a limit from an earlier 005 survives a later one that lacks the
    // token.
    if (const uint32_t n = ConnectionReadLimit(line.Params[i], "NICKLEN")) m_nickLength = n;
    if (const uint32_t n = ConnectionReadLimit(line.Params[i], "TOPICLEN")) m_topicLength = n;
  }
  // 0 means that no limit was named and passes; 8 ends the connection, 9 does not.
  if (m_nickLength != 0 && m_nickLength < 9) {
    End(EMtMIrcState::Refused, "the chat server's nicks are shorter than 9 characters");
  }
}

void CMtMIrcConnection::Handle(const SMtMIrcLine& line, uint64_t /*nowMs*/) {
  const std::string& c = line.Command;
  if (c == "PING") {
    Write({"", "PONG", line.Params.empty() ? std::vector<std::string>{} : std::vector<std::string>{line.Params.back()}});
    return;
  }
  if (c == "PONG") return;
  if (c == "ERROR") {
    End(m_state == EMtMIrcState::Registered ? EMtMIrcState::Disconnected : EMtMIrcState::Refused,
        "ERROR from the chat server");
    return;
  }
  // Before the welcome, lines other than the ones tested here are discarded and never reach
  // NextLine.
  if (m_state == EMtMIrcState::Connecting) {
    if (c == "001") {
      m_state = EMtMIrcState::Registered;
      CDbgLogger::Instance()->Log(kLogInfo, kConnectionLog, "Registered as " + m_nick);
    } else if (c == "433") {
      SendNick();  // taken: another id
    } else if (c == "464") {
      End(EMtMIrcState::Refused, "the chat server refused the access key");
    } else if (c == "005") {
      HandleSupport(line);
    }
    return;
  }
  if (c == "005") {
    HandleSupport(line);
    return;
  }
  m_lines.push_back(line);
}
