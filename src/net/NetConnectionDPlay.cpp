/*
 * Turns callbacks of the peer layer into calls on one hosted, joined or pending session. Each
 * handler except the join request copies its message into an SEvent and queues it; Update pops the
 * events in order and RunEvent passes them to the session that is current at that moment. A join
 * moves from m_pending to m_joined when its completion event runs, while StartHost fills m_hosted
 * directly. Ending a session follows a fixed order: close the peer, retire the object, clear the
 * queue, initialize the peer again. m_queueMutex may be taken while m_lock is held, but not the
 * other way round.
 */
#include "net/NetConnectionDPlay.h"

#include <algorithm>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "net/NetEnumeratedSessionDPlay.h"
#include "net/NetJoinPendingSessionDPlay.h"
#include "net/NetJoinedSessionDPlay.h"
#include "net/NetMsg.h"
#include "platform/PlatformClock.h"
#include "platform/net/PlatNet.h"

namespace {

constexpr uint32_t kSynchronousSearchQueries = 4;
constexpr size_t kMaxHostNameBytes = 255;

std::vector<uint8_t> Bytes(const CBaseMemoryStreamInput& in) {
  return std::vector<uint8_t>(in.GetData(), in.GetData() + in.GetSize());
}

[[noreturn]] void Fail(const char* text) { throw std::runtime_error(text); }

// "host" or "host:port" entries separated by commas, semicolons or spaces.
std::vector<SNetAddress> ParseSearchList(const std::string& list, uint32_t defaultPort) {
  std::vector<SNetAddress> hosts;
  size_t i = 0;
  while (i < list.size()) {
    const size_t end = list.find_first_of(",; \t", i);
    const std::string entry = list.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? list.size() : end + 1;
    if (entry.empty()) continue;
    SNetAddress a;
    a.port = defaultPort;
    // The last colon splits the entry. Without one, colon is npos and substr(0, npos) takes the
    // whole entry as the host name.
    const size_t colon = entry.rfind(':');
    a.hostName = entry.substr(0, colon);
    if (colon != std::string::npos) {
      char* tail = nullptr;
      const unsigned long port = std::strtoul(entry.c_str() + colon + 1, &tail, 10);
      // A port must be digits up to the end of the entry. "host:" parses as 0 and "host:-1" wraps
      // to a huge value, so both fall out here together with 65536 and above.
      if (*tail != '\0' || port == 0 || port > 65535) continue;
      a.port = uint32_t(port);
    }
    if (!a.hostName.empty()) hosts.push_back(a);
  }
  return hosts;
}

// The broadcast addresses of the setting: "auto" gives those of the
// machine's interfaces.
std::vector<SNetAddress> BroadcastSearchList(const std::string& list, uint32_t defaultPort) {
  if (list != "auto") return ParseSearchList(list, defaultPort);
  std::vector<uint32_t> table;
  std::vector<SNetAddress> out;
  if (!plat::ReadIpv4BroadcastTable(table)) return out;
  for (const uint32_t host : table) {
    SNetAddress a;
    a.hostName = plat::FormatIpv4(host);
    a.port = defaultPort;
    out.push_back(a);
  }
  return out;
}

}  // namespace

std::unique_ptr<CNetConnection> CreateNetConnection(const std::u16string& localPlayerName, bool internet) {
  return std::make_unique<CNetConnectionDPlay>(localPlayerName, internet);
}

// Reads the settings itself and delegates. The bind address is copied out of the settings because
// InitPeer looks at the options' bindAddress, not at the one inside settings.
CNetConnectionDPlay::CNetConnectionDPlay(const std::u16string& localPlayerName, bool internet)
    : CNetConnectionDPlay(localPlayerName, internet, [] {
        SNetConnectionOptions options;
        options.settings = SNetSettings::Read();
        options.bindAddress = options.settings.bindAddress;
        return options;
      }()) {}

// The port mapper's initializers read m_options, not the parameter, which has been moved from by
// then. This works because the header declares m_options before m_portMapper; keep that order.
// With the UPnP setting at anything but 1 the mapper gets an empty factory, even if the options
// supply one.
CNetConnectionDPlay::CNetConnectionDPlay(const std::u16string& localPlayerName, bool internet,
                                         SNetConnectionOptions options)
    : m_localPlayerName(localPlayerName),
      m_internet(internet),
      m_options(std::move(options)),
      m_portMapper(m_options.settings.upnp != 1 ? CUpnpPortMapper::NatFactory()
                   : m_options.createUpnp
                       ? m_options.createUpnp
                       : CUpnpPortMapper::NatFactory([](uint32_t& error) { return plat::CreateUpnpNat(error); }),
                   m_options.readAddressTable
                       ? m_options.readAddressTable
                       : CUpnpPortMapper::AddressTableReader(
                             [](std::vector<uint32_t>& table) { return plat::ReadIpv4AddressTable(table); })) {
  CNetScopedLock lock(m_lock);
  InitPeer();
}

// The peer is closed before the queue and the retired objects are cleared, so the network thread
// can no longer add events while the rest is torn down. A host ends its session first, while the
// peer can still carry that out.
CNetConnectionDPlay::~CNetConnectionDPlay() {
  CNetScopedLock lock(m_lock);
  m_enumerated.clear();
  if (m_hosted) {
    m_peer.TerminateSession({});
    m_hosted.reset();
  } else if (m_joined) {
    m_joined.reset();
  } else {
    m_pending.reset();
  }
  ClosePeer();
  ClearEvents();
  m_retiredSessions.clear();
  m_retiredJoins.clear();
}

// Brings the peer to its idle state: own name set, no session, timeouts applied. It runs at
// construction and again after each ClosePeer in StopHost and Disconnect, so whatever a fresh peer
// needs belongs here. Failure throws, also out of the constructor.
void CNetConnectionDPlay::InitPeer() {
  if (m_peer.Initialize(this) != kNetOk) Fail("CNetConnectionDPlay::CNetConnectionDPlay: Cannot initialize DPlay!");
  // Built from nothing each time, so no field of an earlier address survives. The NAT resolver is
  // entered for internet connections alone, as "host:port" text, and its password only when one is
  // set.
  m_deviceAddress = SNetAddress();
  m_deviceAddress.hostName = m_options.bindAddress;
  if (m_internet && !m_options.settings.natResolverHost.empty()) {
    m_deviceAddress.natResolver = Utf8ToWide(m_options.settings.natResolverHost + ":" +
                                             std::to_string(kNetNatResolverPort));
    if (!m_options.settings.natResolverPassword.empty()) {
      m_deviceAddress.natResolverUserString = Utf8ToWide(m_options.settings.natResolverPassword);
    }
  }
  SNetPlayerInfo info;
  info.infoFlags = kNetInfoName;
  info.name = m_localPlayerName;
  if (m_peer.SetPeerInfo(info) != kNetOk) Fail("CNetConnectionDPlay::CNetConnectionDPlay: Cannot set peerinfo!");
  // The caps are read, changed and written back, so values not named here keep the peer layer's
  // defaults. The two search timings are overwritten only when the options give a nonzero value.
  SNetPeerCaps caps = m_peer.GetCaps();
  caps.connectTimeoutMs = 500;
  caps.connectRetries = 2;
  caps.peerTimeoutMs = m_options.settings.peerTimeoutMs;
  caps.pendingPerAddress = m_options.settings.pendingPerAddress;
  caps.pendingTotal = m_options.settings.pendingTotal;
  caps.pendingTimeoutMs = m_options.settings.pendingTimeoutMs;
  if (m_options.enumRetryIntervalMs) caps.enumRetryIntervalMs = m_options.enumRetryIntervalMs;
  if (m_options.enumTimeoutMs) caps.enumTimeoutMs = m_options.enumTimeoutMs;
  m_peer.SetCaps(caps);
}

void CNetConnectionDPlay::ClosePeer() {
  // The network thread may be waiting for the lock this thread holds: it
  // gives up when told, and Close then waits for it to end.
  m_closing = true;
  m_lock.WakeWaiters();
  m_peer.Close();
  // Reset so that the next peer's join requests can take the lock again. The handles belonged to
  // the closed peer and must not be used to cancel something in the new one.
  m_closing = false;
  m_enumHandle = 0;
  m_connectHandle = 0;
}

// Milliseconds, cut to 32 bits. At a frequency of 10,000,000 the divisor is 10,000, so 25,000,000
// counts give 2500. A frequency below 1000 would make the divisor 0 and is given 1 instead. The
// value wraps after about 49.7 days, so compare ticks by unsigned subtraction.
uint32_t CNetConnectionDPlay::Tick() const {
  plat::IPlatClock& clock = m_options.clock ? *m_options.clock : plat::MonotonicClock();
  const int64_t frequency = clock.GetFrequency();
  return frequency > 0 ? uint32_t(clock.GetCounter() / (frequency / 1000 ? frequency / 1000 : 1)) : 0;
}

// At most one of the two is set: StartHost refuses while joined, and RunConnectComplete makes no
// joined session while hosting. Null means idle or still joining. Call it with m_lock held.
CNetJoinedSessionDPlay* CNetConnectionDPlay::ActiveSession() {
  return m_hosted ? m_hosted.get() : m_joined.get();
}

// Keeps an ended session alive until no Update is on the stack. Callers outside Update clear the
// list themselves right after, by checking m_updateDepth.
void CNetConnectionDPlay::Retire(std::unique_ptr<CNetJoinedSessionDPlay> session) {
  if (session) m_retiredSessions.push_back(std::move(session));
}

// Events and byte counts go together; clearing only the events would leave senders charged for
// messages that no longer wait. The set of destroyed players is kept and has its own
// ClearDestroyed.
void CNetConnectionDPlay::ClearEvents() {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  m_events.clear();
  m_queuedBytes.clear();
}

// Taken under the lock because listeners are also notified from the network thread, when a join
// request is answered.
void CNetConnectionDPlay::AddListener(CNetConnectionListenerDPlay* listener, const char* tag) {
  CNetScopedLock lock(m_lock);
  CNetConnection::AddListener(listener, tag);
}

void CNetConnectionDPlay::RemoveListener(CNetConnectionListenerDPlay* listener) {
  CNetScopedLock lock(m_lock);
  CNetConnection::RemoveListener(listener);
}

// ---------------------------------------------------------------------------
// The network thread's side: copy and queue.

bool CNetConnectionDPlay::Queue(SEvent event) {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  if (event.id == EEvent::kDestroyPlayer) m_destroyed.insert(event.playerId);
  if (event.id == EEvent::kReceive) {
    uint64_t& queued = m_queuedBytes[event.playerId];
    // The message is dropped whole and the count stays as it was. With 67,108,800 bytes waiting, a
    // message of 100 would make 67,108,900, above the limit of 67,108,864, while one of 64 still
    // fits. Other senders are not affected.
    if (queued + event.bytes.size() > kMaxQueuedBytesPerSender) {
      m_dropLog.Log("Dropped a message of player %u: %llu bytes of it wait already", event.playerId,
                    static_cast<unsigned long long>(queued));
      return false;
    }
    queued += event.bytes.size();
  }
  m_events.push_back(std::move(event));
  return true;
}

bool CNetConnectionDPlay::IsDestroyed(uint32_t playerId) {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  return m_destroyed.count(playerId) != 0;
}

// Called before hosting or joining begins. A mark left from an earlier session would silence sends
// to a new player who happens to get the same id.
void CNetConnectionDPlay::ClearDestroyed() {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  m_destroyed.clear();
}

void CNetConnectionDPlay::OnConnectComplete(const SNetConnectComplete& message) {
  SEvent e;
  e.id = EEvent::kConnectComplete;
  e.result = message.result;
  // The reply is read as a little-endian number, the byte order in which OnIndicateConnect writes
  // it: 3, 0, 0, 0 gives 3. A shorter reply leaves hasReason false, and JoinFailureReason then
  // falls back to 1.
  if (message.reply.size() >= 4) {
    e.hasReason = true;
    e.reason = uint32_t(message.reply[0]) | uint32_t(message.reply[1]) << 8 | uint32_t(message.reply[2]) << 16 |
               uint32_t(message.reply[3]) << 24;
  }
  Queue(std::move(e));
}

void CNetConnectionDPlay::QueuePlayerEvent(EEvent id, uint32_t playerId) {
  SEvent e;
  e.id = id;
  e.playerId = playerId;
  Queue(std::move(e));
}

void CNetConnectionDPlay::OnCreatePlayer(uint32_t playerId) { QueuePlayerEvent(EEvent::kCreatePlayer, playerId); }
void CNetConnectionDPlay::OnDestroyPlayer(uint32_t playerId) { QueuePlayerEvent(EEvent::kDestroyPlayer, playerId); }

void CNetConnectionDPlay::OnEnumHostsResponse(const SNetEnumHostsResponse& message) {
  SEvent e;
  e.id = EEvent::kEnumHostsResponse;
  e.response = message;
  Queue(std::move(e));
}

void CNetConnectionDPlay::OnPeerInfo(uint32_t playerId) { QueuePlayerEvent(EEvent::kPeerInfo, playerId); }

// The bytes are copied because the event runs later, on another thread, when the caller's buffer
// may be gone. They are still compressed; RunEvent unpacks them.
void CNetConnectionDPlay::OnReceive(uint32_t senderId, const uint8_t* data, uint32_t size) {
  SEvent e;
  e.id = EEvent::kReceive;
  e.playerId = senderId;
  e.bytes.assign(data, data + size);
  Queue(std::move(e));
}

void CNetConnectionDPlay::OnSendComplete(const SNetSendComplete& message) {
  SEvent e;
  e.id = EEvent::kSendComplete;
  e.handle = message.handle;
  Queue(std::move(e));
}

void CNetConnectionDPlay::OnTerminateSession(const SNetTerminateSession& message) {
  SEvent e;
  e.id = EEvent::kTerminateSession;
  e.result = message.result;
  Queue(std::move(e));
}

// The one callback that cannot be queued, since the peer layer needs the answer as its return
// value. When the connection is closing, the lock is not obtained and the join is refused without
// a reason.
uint32_t CNetConnectionDPlay::OnIndicateConnect(const SNetAddress& playerAddress, const uint8_t* connectData,
                                                uint32_t size, std::vector<uint8_t>& reply) {
  if (!m_lock.EnterUnless(&m_closing)) return kNetErrGeneric;
  const uint32_t reason = AnswerJoinRequestLocked(playerAddress, connectData, size);
  // Both are read before the lock is left, because the main thread may stop hosting right
  // afterwards.
  const bool closed = m_hosted && m_hosted->IsClosed();
  const bool hosting = m_hosted != nullptr;
  m_lock.Leave();
  if (reason != 0) {
    reply = {uint8_t(reason), uint8_t(reason >> 8), uint8_t(reason >> 16), uint8_t(reason >> 24)};
    return kNetErrGeneric;
  }
  // A closed session, or none at all, refuses with an empty reply, so the joining side reports the
  // general reason 1.
  return closed || !hosting ? kNetErrGeneric : kNetOk;
}

// Returns 0 to admit the player, otherwise the reason sent back in the reply. The caller must hold
// m_lock, which guards the ban list and keeps the listeners from running on two threads at once.
uint32_t CNetConnectionDPlay::AnswerJoinRequestLocked(const SNetAddress& playerAddress, const uint8_t* connectData,
                                                      uint32_t size) {
  // A ban holds for the address, whatever port the player comes from next.
  if (std::find(m_kickList.begin(), m_kickList.end(), playerAddress.hostName) != m_kickList.end()) return 3;
  // Without connect data the host's checks cannot run: refused.
  if (size == 0) return 1;
  uint32_t reason = 0;
  CBaseMemoryStreamInput in(connectData, size, false);
  try {
    m_listeners.Notify([&](CNetConnectionListenerDPlay& l) {
      // Each listener reads the connect data from its start, wherever the one before it stopped.
      in.Seek(0);
      l.OnConnectRequest(in, reason);
    });
  } catch (const std::exception& e) {
    m_dropLog.Log("Refused a join from %s: its connect data could not be read (%s)", playerAddress.hostName.c_str(),
                  e.what());
    // Overrides whatever a listener had decided before the exception: unreadable data is refused.
    reason = 1;
  }
  return reason;
}

// ---------------------------------------------------------------------------
// The main thread's side.

void CNetConnectionDPlay::Update() {
  CNetScopedLock lock(m_lock);
  ++m_updateDepth;
  // A guard object, so that the depth is restored and the retired objects are deleted even when
  // OnFrame or a listener throws. It is declared after the lock and therefore runs before the lock
  // is released. With nested calls only the outermost one deletes.
  struct SDepth {
    CNetConnectionDPlay* self;
    ~SDepth() {
      if (--self->m_updateDepth == 0) {
        self->m_retiredSessions.clear();
        self->m_retiredJoins.clear();
      }
    }
  } depth{this};

  if (CNetJoinedSessionDPlay* session = ActiveSession()) session->OnFrame();

  const uint32_t now = Tick();
  for (size_t i = 0; i < m_enumerated.size();) {
    // Unsigned subtraction stays right across the tick's wrap: an entry stamped 4,294,967,290 seen
    // at tick 10 is 16 ms old. An entry exactly 10,000 ms old is still kept. After an erase the
    // index stays, as the next entry has moved into its place.
    if (now - m_enumerated[i].first > kSessionExpiryMs) {
      const SNetGuid instance = m_enumerated[i].second->GetInstance();
      m_listeners.Notify([&](CNetConnectionListenerDPlay& l) { l.OnSessionLost(instance); });
      // A listener may have changed the list.
      auto it = std::find_if(m_enumerated.begin(), m_enumerated.end(),
                             [&](const auto& entry) { return entry.second->GetInstance() == instance; });
      if (it != m_enumerated.end()) m_enumerated.erase(it);
    } else {
      ++i;
    }
  }

  for (;;) {
    SEvent event;
    {
      std::lock_guard<std::mutex> queue(m_queueMutex);
      if (m_events.empty()) break;
      event = std::move(m_events.front());
      m_events.pop_front();
      if (event.id == EEvent::kReceive) {
        auto queued = m_queuedBytes.find(event.playerId);
        if (queued != m_queuedBytes.end()) {
          // Limited to what is counted, so that the unsigned total cannot wrap to a huge number
          // and block the sender for good.
          queued->second -= std::min<uint64_t>(queued->second, event.bytes.size());
          if (queued->second == 0) m_queuedBytes.erase(queued);
        }
      }
    }
    // One bad event is dropped; the others still run.
    try {
      RunEvent(event);
    } catch (const std::exception& e) {
      CDbgLogger::Instance()->Log(kLogInfo, "NET", e.what());
    }
  }
}

// The session is looked up anew for each event, because an earlier one may have ended or replaced
// it. Events that find no fitting target are ignored. An exception from here costs this one event,
// as Update catches it.
void CNetConnectionDPlay::RunEvent(SEvent& event) {
  CNetJoinedSessionDPlay* session = ActiveSession();
  switch (event.id) {
    case EEvent::kConnectComplete:
      RunConnectComplete(event);
      return;
    case EEvent::kCreatePlayer:
      if (session) {
        session->OnCreatePlayer(event.playerId);
      } else if (m_pending) {
        m_pending->OnCreatePlayer(event.playerId);
      }
      return;
    case EEvent::kDestroyPlayer:
      if (session) {
        session->OnDestroyPlayer(event.playerId);
      } else if (m_pending) {
        m_pending->OnDestroyPlayer(event.playerId);
      }
      return;
    case EEvent::kEnumHostsResponse:
      RunEnumResponse(event);
      return;
    case EEvent::kPeerInfo:
      if (session) session->OnPeerInfo(event.playerId);
      return;
    case EEvent::kReceive: {
      if (!session) return;
      // Checked before unpacking, so no work goes into messages of someone who is not in the
      // session.
      if (!session->FindPlayer(event.playerId)) {
        m_dropLog.Log("Dropped a message from player %u, who is not in the session", event.playerId);
        return;
      }
      const CNetMsg msg = NetMsgDecompress(event.bytes.data(), uint32_t(event.bytes.size()));
      session->OnReceive(event.playerId, msg);
      return;
    }
    case EEvent::kSendComplete:
      if (session) session->OnSendComplete(event.handle);
      return;
    case EEvent::kTerminateSession:
      if (!session) return;
      session->OnTerminate(event.result);
      // A listener may have left or stopped already.
      if (m_hosted.get() == session) {
        Retire(std::move(m_hosted));
      } else if (m_joined.get() == session) {
        Retire(std::move(m_joined));
      }
      if (m_updateDepth == 0) m_retiredSessions.clear();
      return;
  }
}

// The number told to the listeners. A refusal by the host passes the host's own reason through,
// such as 3 for a banned address, or 1 if the reply held none. The peer layer's own errors start
// at 6, a full session gives 15, and results not listed give 16.
uint32_t CNetConnectionDPlay::JoinFailureReason(const SEvent& event) {
  switch (event.result) {
    case kNetErrHostRejectedConnection:
      return event.hasReason ? event.reason : 1;
    case kNetErrInvalidApplication:
      return 6;
    case kNetErrInvalidDeviceAddress:
      return 7;
    case kNetErrInvalidFlags:
      return 8;
    case kNetErrInvalidHostAddress:
      return 9;
    case kNetErrInvalidInstance:
      return 10;
    case kNetErrInvalidInterface:
      return 11;
    case kNetErrInvalidPassword:
      return 12;
    case kNetErrNoConnection:
      return 13;
    case kNetErrNotHost:
      return 14;
    case kNetErrSessionFull:
      return 15;
    default:
      return 16;
  }
}

// A completion that arrives after CancelJoin finds no pending join and is ignored. Otherwise the
// join ends here either way: it is told the outcome, turned into m_joined on success, and retired.
void CNetConnectionDPlay::RunConnectComplete(const SEvent& event) {
  if (!m_pending) return;
  CNetJoinPendingSessionDPlay* pending = m_pending.get();
  if (event.result != kNetOk) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "Connection failed, result %u", event.result);
    pending->NotifyFailed(JoinFailureReason(event));
  } else {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "Connection succeeded, result %u", event.result);
    CBaseMemoryStreamOutput data;
    // Fetched before the listeners hear of the success, since one of them may disconnect, which
    // resets the peer and its session description.
    GetApplicationData(data);
    pending->NotifySucceeded();
    // A listener may have cancelled the join.
    if (m_pending.get() == pending && !m_joined && !m_hosted) {
      m_joined = std::make_unique<CNetJoinedSessionDPlay>(
          this, std::vector<uint8_t>(data.GetData(), data.GetData() + data.GetSize()), false, pending);
    }
  }
  // Retired only after the joined session is built, because its constructor is given the pending
  // join. If a listener has already cancelled or replaced the join, the current m_pending is not
  // this one and stays.
  if (m_pending.get() == pending) m_retiredJoins.push_back(std::move(m_pending));
  if (m_updateDepth == 0) m_retiredJoins.clear();
}

// Keeps one entry for each session instance. A repeated answer replaces the old object and moves
// the entry to the end with a fresh tick, which puts off its expiry; the listeners then get an
// update instead of a find. Pointers to the replaced object become invalid.
void CNetConnectionDPlay::RunEnumResponse(SEvent& event) {
  auto session = std::make_unique<CNetEnumeratedSessionDPlay>(this, event.response.sender, event.response.device,
                                                              event.response.desc);
  const SNetGuid instance = session->GetInstance();
  auto it = std::find_if(m_enumerated.begin(), m_enumerated.end(),
                         [&](const auto& entry) { return entry.second->GetInstance() == instance; });
  const bool replaced = it != m_enumerated.end();
  if (replaced) m_enumerated.erase(it);
  m_enumerated.emplace_back(Tick(), std::move(session));
  if (replaced) {
    m_listeners.Notify([&](CNetConnectionListenerDPlay& l) { l.OnSessionUpdated(instance); });
  } else {
    m_listeners.Notify([&](CNetConnectionListenerDPlay& l) { l.OnSessionFound(instance); });
  }
}

// A host name comes first, then the host inside the URL, then the search lists of the settings.
// The game port from the settings replaces a port given in the URL. Found sessions appear in the
// list when Update runs the queued answers, also after a synchronous search. A URL that cannot be
// parsed returns false, with the old list already cleared.
bool CNetConnectionDPlay::EnumSessions(const std::string& hostName, const std::string& addressUrl,
                                       bool synchronous) {
  CNetScopedLock lock(m_lock);
  m_enumerated.clear();
  const uint32_t port = m_options.settings.gamePort;
  std::vector<SNetAddress> hosts;
  std::vector<SNetAddress> broadcasts;
  SNetAddress address;
  if (!addressUrl.empty() && !address.BuildFromUrl(addressUrl)) return false;
  if (!hostName.empty()) {
    address.hostName = hostName;
    address.port = port;
    hosts.push_back(address);
  } else if (!address.hostName.empty()) {
    address.port = port;
    hosts.push_back(address);
  } else {
    hosts = ParseSearchList(m_options.settings.searchHosts, port);
    broadcasts = BroadcastSearchList(m_options.settings.searchBroadcast, port);
  }
  uint32_t result;
  uint32_t handle = 0;
  if (synchronous) {
    // The answers are queued by the network thread while this one waits.
    CNetScopedRelease release(m_lock);
    result = m_peer.EnumHosts(kNetAppGuidLan, hosts, m_deviceAddress, kSynchronousSearchQueries, true, &handle,
                              broadcasts);
  } else {
    result = m_peer.EnumHosts(kNetAppGuidLan, hosts, m_deviceAddress, 0, false, &handle, broadcasts);
    // Kept for CancelEnumSessions. A synchronous search is over when the call returns and leaves
    // the stored handle alone.
    m_enumHandle = handle;
  }
  return NetSucceeded(result);
}

bool CNetConnectionDPlay::CancelEnumSessions() {
  CNetScopedLock lock(m_lock);
  const uint32_t result = m_peer.CancelAsyncOperation(m_enumHandle, kNetCancelEnum);
  m_enumHandle = 0;
  return NetSucceeded(result);
}

// Gives copies, which stay valid when the list changes later, unlike the pointer from
// FindEnumeratedSession.
std::vector<SNetEnumeratedEntry> CNetConnectionDPlay::GetEnumeratedSessions() {
  CNetScopedLock lock(m_lock);
  std::vector<SNetEnumeratedEntry> list;
  for (const auto& [tick, session] : m_enumerated) {
    SNetEnumeratedEntry entry;
    entry.tick = tick;
    entry.session = std::make_unique<CNetEnumeratedSessionDPlay>(*session);
    list.push_back(std::move(entry));
  }
  return list;
}

// The object still belongs to the list. The pointer holds until the entry is refreshed or expires,
// a new search starts or the connection is dropped; null means no such instance is listed.
CNetEnumeratedSession* CNetConnectionDPlay::FindEnumeratedSession(const SNetGuid& instance) {
  CNetScopedLock lock(m_lock);
  uint32_t wanted[4];
  instance.GetWords(wanted);
  for (const auto& [tick, session] : m_enumerated) {
    uint32_t words[4];
    session->GetInstance().GetWords(words);
    if (std::equal(words, words + 4, wanted)) return session.get();
  }
  return nullptr;
}

// Returns null when already hosting or joined, and throws when the peer cannot host. The lock is
// held throughout, so a join request that arrives right after Host waits until the peer info is
// set. The returned session stays owned by the connection.
CNetJoinedSession* CNetConnectionDPlay::StartHost(const std::u16string& sessionName, const std::u16string& password,
                                                  uint32_t maxPlayers, const CBaseMemoryStreamInput& applicationData,
                                                  const CBaseMemoryStreamInput& peerData) {
  CNetScopedLock lock(m_lock);
  ClearDestroyed();
  if (m_hosted || m_joined) return nullptr;
  SNetAddress device = m_deviceAddress;
  device.port = m_options.settings.gamePort;

  SNetAppDesc desc;
  desc.flags = kNetSessionNoServer;
  if (!password.empty()) {
    desc.flags |= kNetSessionRequirePassword;
    desc.password = password;
  }
  // An internet session is announced with the internet id, while EnumSessions searches with the
  // LAN id.
  desc.application = m_internet ? kNetAppGuidInternet : kNetAppGuidLan;
  desc.maxPlayers = std::min(maxPlayers, kNetMaxPlayers);
  desc.sessionName = sessionName;
  desc.reservedData = Bytes(applicationData);

  m_hosted = std::make_unique<CNetJoinedSessionDPlay>(this, desc.reservedData, true, nullptr);
  const uint16_t port = uint16_t(m_options.settings.gamePort);
  m_portMapper.AddMapping(port, CUpnpPortMapper::kProtocolUdp, u"Mythbinder 2");
  m_portMapper.AddMapping(uint16_t(kNetNatResolverPort), CUpnpPortMapper::kProtocolUdp, u"Mythbinder 2");

  if (const uint32_t result = m_peer.Host(desc, device); result != kNetOk) {
    throw CNetHostError("CNetConnectionDPlay::StartHost: DPlay::Host failed!", result, port);
  }
  SNetPlayerInfo info;
  info.infoFlags = kNetInfoName | kNetInfoData;
  info.name = m_localPlayerName;
  info.data = Bytes(peerData);
  if (m_peer.SetPeerInfo(info) != kNetOk) Fail("CNetConnectionDPlay::StartHost: Cannot set peerinfo!");

  if (m_internet) {
    // The lobby tells no public address: the local host addresses are what
    // a player behind the same router can reach.
    std::vector<SNetAddress> addresses;
    m_peer.GetLocalHostAddresses(addresses);
    for (size_t i = 0; i < addresses.size(); ++i) {
      const std::string text = addresses[i].hostName + ":" + std::to_string(addresses[i].port);
      m_localAddresses.push_back(Utf8ToWide(text));
      CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "Local-Host-Address #%d (NAT resolved): %s", int(i),
                                           text.c_str());
    }
  }
  return m_hosted.get();
}

// Port mappings are removed even when no session is hosted. The queue is cleared only after the
// peer has closed; done earlier, the network thread could still add events of the old session, and
// the next one would receive them. Bans end with the session.
void CNetConnectionDPlay::StopHost() {
  CNetScopedLock lock(m_lock);
  m_portMapper.RemoveMappings();
  if (!m_hosted) return;
  m_peer.TerminateSession({});
  ClosePeer();
  m_kickList.clear();
  Retire(std::move(m_hosted));
  if (m_updateDepth == 0) m_retiredSessions.clear();
  ClearEvents();
  InitPeer();
}

// Leaves a joined session or gives up a pending join. A listener may call it during Update, which
// is why the objects are retired and deleted only when no Update is running.
void CNetConnectionDPlay::Disconnect() {
  CNetScopedLock lock(m_lock);
  ClosePeer();
  m_enumerated.clear();
  if (m_joined) {
    Retire(std::move(m_joined));
  } else if (m_pending) {
    m_retiredJoins.push_back(std::move(m_pending));
  }
  if (m_updateDepth == 0) {
    m_retiredSessions.clear();
    m_retiredJoins.clear();
  }
  ClearEvents();
  InitPeer();
}

// A name of 255 bytes is accepted, one of 256 throws. The new object is owned by m_pending once it
// has passed itself to JoinSession, so the caller must not delete the returned pointer.
CNetJoinPendingSession* CNetConnectionDPlay::Connect(const std::string& hostName, uint32_t port,
                                                     const std::u16string& password,
                                                     const CBaseMemoryStreamInput& connectData, bool internet) {
  ClearDestroyed();
  if (hostName.size() > kMaxHostNameBytes) {
    Fail("CNetConnectionDPlay::Connect: Cannot set address for host address instance!");
  }
  SNetAddress address;
  address.hostName = hostName;
  address.port = port;
  address.traversalMode = 0;
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "Trying to connect to %s, Port %u", hostName.c_str(), port);
  // The join object hands itself over to JoinSession.
  return new CNetJoinPendingSessionDPlay(this, password, connectData, address, m_deviceAddress, internet);
}

void CNetConnectionDPlay::JoinSession(CNetJoinPendingSession* pending, const CBaseMemoryStreamInput& connectData) {
  // The type is checked before ownership passes: when this throws, the connection has not taken
  // the object.
  auto* join = dynamic_cast<CNetJoinPendingSessionDPlay*>(pending);
  if (!join) throw std::invalid_argument("CNetConnectionDPlay::JoinSession: not a join of this connection");
  CNetScopedLock lock(m_lock);
  if (m_pending) m_retiredJoins.push_back(std::move(m_pending));
  m_pending.reset(join);
  ClearDestroyed();
  uint32_t handle = 0;
  const uint32_t result = m_peer.Connect(join->GetDesc(), join->GetHostAddress(), join->GetDeviceAddress(),
                                         Bytes(connectData), &handle);
  m_connectHandle = handle;
  if (!NetSucceeded(result)) {
    // Hosting or joined already: the join fails like any other.
    SEvent e;
    e.id = EEvent::kConnectComplete;
    e.result = result;
    Queue(std::move(e));
  }
  if (m_updateDepth == 0) m_retiredJoins.clear();
}

// The join is retired without a notice from here. A completion event that still comes in finds
// m_pending empty and does nothing.
void CNetConnectionDPlay::CancelJoin() {
  CNetScopedLock lock(m_lock);
  m_peer.CancelAsyncOperation(m_connectHandle, kNetCancelConnect);
  m_connectHandle = 0;
  if (m_pending) m_retiredJoins.push_back(std::move(m_pending));
  if (m_updateDepth == 0) m_retiredJoins.clear();
}

// Writes nothing when the session has no data. RunConnectComplete calls this with m_lock already
// held, so the lock has to allow its owner to enter again.
void CNetConnectionDPlay::GetApplicationData(CBaseStreamOutput& out) {
  CNetScopedLock lock(m_lock);
  SNetAppDesc desc;
  if (m_peer.GetApplicationDesc(desc) != kNetOk) {
    Fail("CNetConnectionDPlay::GetApplicationData: Can't retrieve application data!");
  }
  if (!desc.reservedData.empty()) out.Write(desc.reservedData.data(), uint32_t(desc.reservedData.size()));
}

// Reads the whole description and changes one field, so the session's name, password and player
// limit are written back as they were. SetMaxPlayers works the same way but returns quietly when
// there is no description.
void CNetConnectionDPlay::SetApplicationData(const CBaseMemoryStreamInput& data) {
  CNetScopedLock lock(m_lock);
  SNetAppDesc desc;
  if (m_peer.GetApplicationDesc(desc) != kNetOk) {
    Fail("CNetConnectionDPlay::SetApplicationData: Can't retrieve application data!");
  }
  desc.reservedData = Bytes(data);
  if (m_peer.SetApplicationDesc(desc) != kNetOk) {
    Fail("CNetConnectionDPlay::SetApplicationData: Can't set application data!");
  }
}

void CNetConnectionDPlay::SetMaxPlayers(uint8_t count) {
  CNetScopedLock lock(m_lock);
  SNetAppDesc desc;
  if (m_peer.GetApplicationDesc(desc) != kNetOk) return;
  desc.maxPlayers = count;
  m_peer.SetApplicationDesc(desc);
}

CNetJoinedSession* CNetConnectionDPlay::GetHostSession() {
  CNetScopedLock lock(m_lock);
  return m_hosted.get();
}

CNetJoinedSession* CNetConnectionDPlay::GetClientSession() {
  CNetScopedLock lock(m_lock);
  return m_joined.get();
}

uint32_t CNetConnectionDPlay::SendToAll(uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                                        uint32_t context) {
  return SendTo(kNetAllPlayers, channel, kind, payload, context);
}

// Returns the handle that OnSendComplete later reports, or 0 when nothing was sent: the player has
// left or the payload is over the limit. A lost connection does not throw, as its own event ends
// the session; other errors do.
uint32_t CNetConnectionDPlay::SendTo(uint32_t playerId, uint8_t channel, uint16_t kind,
                                     const CBaseMemoryStreamInput& payload, uint32_t context) {
  CNetScopedLock lock(m_lock);
  if (IsDestroyed(playerId)) return 0;
  if (payload.GetSize() > CNetMsg::kMaxPayload) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET",
                                         "CNetConnectionDPlay::SendTo: payload of %u bytes is over the limit of %u; "
                                         "not sent (kind %u, channel %u)",
                                         payload.GetSize(), CNetMsg::kMaxPayload, unsigned(kind), unsigned(channel));
    return 0;
  }
  const uint8_t* bytes = payload.GetData();
  const uint32_t size = payload.GetSize();
  // The sizes must be compared before the bytes, because std::equal reads as many bytes from
  // m_lastPayload as the new payload has. An empty m_lastWire means there is nothing to reuse.
  if (m_lastWire.empty() || kind != m_lastKind || channel != m_lastChannel || size != m_lastPayload.size() ||
      !std::equal(bytes, bytes + size, m_lastPayload.begin())) {
    if (!NetMsgCompress(CNetMsg(kind, channel, 0, payload), m_lastWire)) {
      // Emptied so that the next call compresses again and cannot send a half-written buffer.
      m_lastWire.clear();
      Fail("CNetConnectionDPlay::SendTo: Error while compressing data!");
    }
    m_lastKind = kind;
    m_lastChannel = channel;
    m_lastPayload.assign(bytes, bytes + size);
  }
  uint32_t handle = 0;
  const uint32_t result = m_peer.SendTo(playerId, m_lastWire.data(), uint32_t(m_lastWire.size()), context, &handle);
  if (NetSucceeded(result) || result == kNetErrNoConnection || result == kNetErrConnectionLost) return handle;
  // A player who has just left, before its departure reached this thread.
  if (result == kNetErrInvalidPlayer) return 0;
  Fail("CNetConnectionDPlay::SendTo: Error while sending message!");
}

// For a ban the address is looked up first, while the peer layer still knows the player. Only the
// host part is stored, which is what AnswerJoinRequestLocked compares, so a new port does not get
// around it.
void CNetConnectionDPlay::DestroyRemotePeer(uint32_t playerId, const CBaseMemoryStreamInput& data, bool ban) {
  CNetScopedLock lock(m_lock);
  if (IsDestroyed(playerId)) return;
  if (ban) {
    SNetAddress address;
    if (m_peer.GetPeerAddress(playerId, address) != kNetOk) {
      Fail("CNetConnectionDPlay::GetPeerAddress(): Can't retrieve peer address!");
    }
    m_kickList.push_back(address.hostName);
  }
  if (m_peer.DestroyPeer(playerId, Bytes(data)) != kNetOk) {
    Fail("CNetConnectionDPlay::DestroyRemotePeer: Error while destroying remote peer!");
  }
}

// Filled by StartHost for internet sessions, as "host:port" text. The caller gets a copy.
std::vector<std::u16string> CNetConnectionDPlay::GetLocalAddresses() {
  CNetScopedLock lock(m_lock);
  return m_localAddresses;
}

void CNetConnectionDPlay::SetPeerData(const SNetPlayerInfo& info) {
  CNetScopedLock lock(m_lock);
  if (m_peer.SetPeerInfo(info) != kNetOk) Fail("CNetConnectionDPlay::SetPeerData: Can't set peer data!");
}

// For a destroyed player info is left as the caller passed it, so fill it with defaults first.
void CNetConnectionDPlay::GetPeerData(uint32_t playerId, SNetPlayerInfo& info) {
  CNetScopedLock lock(m_lock);
  if (IsDestroyed(playerId)) return;
  if (m_peer.GetPeerInfo(playerId, info) != kNetOk) Fail("CNetConnectionDPlay::GetPeerData: Can't retrieve peer data!");
}
