#pragma once
// The connection to the chat server up to a registered user: PASS with the
// access key, NICK and USER, a new nick when the server says it is taken, the
// server's limits from its 005 reply, answers to its PINGs and our own PING
// after a silence. Lines past registration are handed to the owner. Runs on
// the owner's thread from Update, on the owner's clock.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "mtm/MtMIrcLine.h"

#include "platform/net/PlatTls.h"

namespace plat {
class CPlatTcpSocket;
}

enum class EMtMIrcState : uint8_t {
  Connecting,   // connecting and registering
  Registered,   // welcomed (001)
  Refused,      // the server refused us (464, ERROR, a nick limit below 9)
  TimedOut,     // no welcome within kRegisterTimeoutMs
  Disconnected, // no connection, the stream ended, ERROR, or no answer to our PING
};

class CMtMIrcConnection {
 public:
  static constexpr uint64_t kRegisterTimeoutMs = 15000;
  // A silence this long is broken by our PING; as long again without any line
  // ends the connection.
  static constexpr uint64_t kPingAfterMs = 30000;
  static constexpr uint64_t kPingTimeoutMs = 30000;
  static constexpr size_t kMaxRealNameBytes = 31;
  // Draws a user id (its low 40 bits are used).
  using IdSource = std::function<uint64_t()>;

  // Starts connecting. The access key is sent once and not kept.
  CMtMIrcConnection(const std::string& host, uint16_t port, std::string accessKey, const std::string& realName,
                    IdSource ids, uint64_t nowMs, const plat::SPlatTlsParams& tls = {});
  // Without a server: registered at once as the first id's nick, sending
  // nothing; lines arrive only through Feed (the fuzz target's way in).
  CMtMIrcConnection(const std::string& realName, IdSource ids, uint64_t nowMs);
  ~CMtMIrcConnection();
  CMtMIrcConnection(const CMtMIrcConnection&) = delete;
  CMtMIrcConnection& operator=(const CMtMIrcConnection&) = delete;

  void Update(uint64_t nowMs);
  // Handles bytes as the server's (Update feeds what the socket read).
  void Feed(std::string_view bytes, uint64_t nowMs);
  // Queues a line once registered; false when the writer refuses it or the
  // connection is not registered.
  bool Send(const SMtMIrcLine& line);
  // The next line past registration that is not a PING.
  bool NextLine(SMtMIrcLine& line);

  EMtMIrcState GetState() const { return m_state; }
  const std::string& GetError() const { return m_error; }
  uint64_t GetUserId() const { return m_userId; }
  const std::string& GetNick() const { return m_nick; }
  // The real name as registered (control bytes dropped, cut to 31 bytes).
  const std::string& GetRealName() const { return m_realName; }
  // From the server's 005 reply; 0 when it named none.
  uint32_t GetNickLength() const { return m_nickLength; }
  uint32_t GetTopicLength() const { return m_topicLength; }

 private:
  void Handle(const SMtMIrcLine& line, uint64_t nowMs);
  void HandleSupport(const SMtMIrcLine& line);
  void SendNick();
  bool Write(const SMtMIrcLine& line);
  void End(EMtMIrcState state, std::string error);

  std::unique_ptr<plat::CPlatTcpSocket> m_socket;
  CMtMIrcLineReader m_reader;
  std::deque<SMtMIrcLine> m_lines;
  IdSource m_ids;
  std::string m_accessKey;
  std::string m_realName;
  EMtMIrcState m_state = EMtMIrcState::Connecting;
  bool m_sentRegistration = false;
  std::string m_error;
  uint64_t m_userId = 0;
  std::string m_nick;
  uint32_t m_nickLength = 0;
  uint32_t m_topicLength = 0;
  uint64_t m_startMs = 0;
  uint64_t m_lastLineMs = 0;
  bool m_pingSent = false;
};
