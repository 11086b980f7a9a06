/*
 * Carries out matchmaking requests as IRC traffic. A request sends a line and notes what it waits
 * for; Update then reads the server's lines, Handle turns them into state and posted events, and
 * deadlines end a creation or list left unanswered. A channel becomes current when its name list
 * ends after our own JOIN, not when the request is made. The channel's record travels as its
 * topic, and display names come from WHO answers, for which chat lines may be held back.
 */
#include "mtm/MtMMainIrc.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <random>

#include "base/BaseTimer.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "mtm/MtMIrcConnection.h"
#include "mtm/MtMIrcNames.h"

namespace {

constexpr const char* kMainIrcLog = "Matchmaking";
constexpr std::string_view kChatChannelTitle = "Mythbinder Chat";
// The id of the first lobby chat channel ("mb2lobby"); the n-th is n above it.
constexpr uint64_t kLobbyChannelIdBase = 0x6d62326c6f626279ull;
// Chat lines held while their senders' names are being asked for.
constexpr size_t kMaxHeldChat = 64;

void MainIrcLog(const std::string& text) { CDbgLogger::Instance()->Log(kLogInfo, kMainIrcLog, text); }

// The whole text must be a number that fits 32 bits: an empty text, "12a" and an overflowing value
// all fail.
bool MainIrcReadCount(std::string_view text, uint32_t& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

uint64_t MainIrcSteadyMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

bool MainIrcIsLoopback(const std::string& host) {
  return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1";
}

}  // namespace

SMtMIrcOptions SMtMIrcOptions::FromConfig() {
  CConfig* config = CConfig::Instance();
  SMtMIrcOptions o;
  o.needsLogin = config->GetUInt("pregame", "mtm_needs_login", 0) != 0;
  o.onlineName = config->GetString("pregame", "mtm_online_name", "");
  return o;
}

// The service's name, when set, takes precedence over the one the options read from the settings.
std::unique_ptr<CMtMMain> CreateMatchmaking(const SMtMServiceParams& service) {
  SMtMIrcOptions options = SMtMIrcOptions::FromConfig();
  if (!service.onlineName.empty()) options.onlineName = service.onlineName;
  // The application's clock: the manual one under test.
  options.clock = [] { return static_cast<uint64_t>(CBaseTimer::Instance()->GetClockSeconds() * 1000.0); };
  return std::make_unique<CMtMMainIrc>(service, options);
}

// The clock and id source are filled in first because creating the connection below already uses
// both.
CMtMMainIrc::CMtMMainIrc(SMtMServiceParams service, SMtMIrcOptions options)
    : CMtMMain(std::move(service)), m_options(std::move(options)) {
  if (!m_options.clock) m_options.clock = MainIrcSteadyMs;
  if (!m_options.ids) {
    // Shared because std::function needs a copyable callable and random_device cannot be copied.
    auto device = std::make_shared<std::random_device>();
    m_options.ids = [device] { return uint64_t((*device)()) << 32 | (*device)(); };
  }
  // A detached object opens no connection to a host; its input arrives through FeedServerBytes.
  // Otherwise we connect at once unless a login is required, in which case Login or CreateAccount
  // does it.
  if (m_options.detached) {
    m_connection = std::make_unique<CMtMIrcConnection>(m_options.onlineName, m_options.ids, Now());
  } else if (!m_options.needsLogin) {
    Connect(m_options.onlineName);
  }
}

void CMtMMainIrc::FeedServerBytes(std::string_view bytes) {
  if (m_connection) m_connection->Feed(bytes, Now());
  Update();
}

// Sends the PART while the connection member still exists.
CMtMMainIrc::~CMtMMainIrc() { LeaveChannel(); }

uint64_t CMtMMainIrc::Now() const { return m_options.clock(); }

// Zero stands for "not registered", and IsLoggedIn rests on that.
uint64_t CMtMMainIrc::GetUserId() const {
  return m_connection && m_connection->GetState() == EMtMIrcState::Registered ? m_connection->GetUserId() : 0;
}

bool CMtMMainIrc::IsLoggedIn() const { return GetUserId() != 0; }

// Replaces any earlier connection. Clearing m_lost ends the disconnected state in Update, and
// clearing m_wasRegistered lets the new registration be announced.
void CMtMMainIrc::Connect(const std::string& realName) {
  const SMtMServiceParams& service = GetServiceParams();
  m_lost = false;
  m_wasRegistered = false;
  plat::SPlatTlsParams tls;
  tls.enabled = service.tls;
  tls.caFile = service.tlsCaFile;
  tls.pinSha256 = service.tlsPinSha256;
  if (!tls.enabled && !MainIrcIsLoopback(service.host)) {
    // The key, names and chat must not cross a network in the clear.
    MainIrcLog("TLS may be off only for a loopback host: on for " + service.host);
    tls.enabled = true;
  }
  m_connection = std::make_unique<CMtMIrcConnection>(service.host, service.port, service.accessKey, realName,
                                                     m_options.ids, Now(), tls);
  MainIrcLog("Connecting to the chat server " + service.host + ":" + std::to_string(service.port));
}

// False also when there is no connection, so callers need no check of their own.
bool CMtMMainIrc::Send(const SMtMIrcLine& line) { return m_connection && m_connection->Send(line); }

// Only notes the request; the answer is posted by UpdateConnection when registration succeeds or
// fails. If a connection is already under way it is kept, and the name given here is not used.
void CMtMMainIrc::Login(const std::string& name, const std::string& /*password*/) {
  // The password is a stand-in's: not checked, not kept.
  if (IsLoggedIn()) {
    Post([](CMtMCallbacks& c) { c.OnLoggedIn(kMtMOk); });
    return;
  }
  m_request = ERequest::Login;
  if (!m_connection) Connect(name.empty() ? m_options.onlineName : name);
}

void CMtMMainIrc::CreateAccount(const std::string& name, const std::string& /*password*/,
                                const std::string& /*email*/) {
  if (IsLoggedIn()) {
    Post([](CMtMCallbacks& c) { c.OnAccountCreated(kMtMOk); });
    return;
  }
  m_request = ERequest::Account;
  if (!m_connection) Connect(name.empty() ? m_options.onlineName : name);
}

// Works in a fixed order: advance the connection, announce a new registration, handle the received
// lines, then tear down if the connection has ended.
void CMtMMainIrc::UpdateConnection(uint64_t now) {
  if (!m_connection) return;
  m_connection->Update(now);
  const EMtMIrcState state = m_connection->GetState();
  // The flag makes this run once per connection. Our own name is stored here so that our chat
  // lines can show it without a WHO.
  if (state == EMtMIrcState::Registered && !m_wasRegistered) {
    m_wasRegistered = true;
    m_names[m_connection->GetUserId()] = MtMCleanDisplayText(m_connection->GetRealName());
    if (m_request == ERequest::Login) Post([](CMtMCallbacks& c) { c.OnLoggedIn(kMtMOk); });
    if (m_request == ERequest::Account) Post([](CMtMCallbacks& c) { c.OnAccountCreated(kMtMOk); });
    m_request = ERequest::None;
  }
  // Lines received before the connection ended are handled too, which is why this precedes the
  // teardown.
  SMtMIrcLine line;
  while (m_connection->NextLine(line)) Handle(line, now);
  if (state == EMtMIrcState::Connecting || state == EMtMIrcState::Registered) return;

  // The connection ended: a login waiting for it hears why, anyone else that
  // the service is gone.
  const uint32_t result = state == EMtMIrcState::Refused    ? kMtMFailed
                          : state == EMtMIrcState::TimedOut ? kMtMTimeout
                                                            : kMtMConnectionFailed;
  MainIrcLog("The chat server is not reachable: " + m_connection->GetError());
  if (m_request == ERequest::Account) {
    Post([result](CMtMCallbacks& c) { c.OnAccountCreated(result); });
  } else if (m_request == ERequest::Login && result != kMtMConnectionFailed) {
    // A login that ends in kMtMConnectionFailed is not answered through OnLoggedIn: it takes the
    // branch below and is told by OnDisconnected. Refusals and time-outs are answered with their
    // result.
    Post([result](CMtMCallbacks& c) { c.OnLoggedIn(result); });
  } else {
    m_lost = true;
  }
  m_request = ERequest::None;
  // GetError was read above, before the connection goes. Everything tied to the session is reset
  // with it, including the WHO count, whose answers can no longer come; known names, bans and
  // refused lobbies are kept.
  m_connection.reset();
  m_wasRegistered = false;
  m_current = 0;
  m_members.clear();
  m_pending = EPending::None;
  m_pendingKey.clear();
  m_listOpen = false;
  m_heldChat.clear();
  m_whoOutstanding = 0;
}

// Deadlines are checked after the incoming lines, so an answer that arrived in time for this call
// wins over its time-out.
void CMtMMainIrc::Update() {
  const uint64_t now = Now();
  UpdateConnection(now);
  // Clearing m_pending also makes a late JOIN answer unwanted: HandleJoin then parts from that
  // channel again.
  if (m_pending == EPending::Create && now >= m_createDeadline) {
    MainIrcLog("The channel's creation was not answered in time");
    m_pending = EPending::None;
    m_pendingKey.clear();
    Post([](CMtMCallbacks& c) { c.OnChannelCreated(kMtMTimeout); });
  }
  if (m_listOpen && !m_listPosted && now >= m_listDeadline) {
    // The list as it stands; the server's late end gives a second one. The
    // request stays open so that no second LIST piles onto a slow server.
    MainIrcLog("The channel list was not answered in time");
    m_listPosted = true;
    PostList();
  }
  if (m_lost) {
    // Answers still queued come from a service that is gone, so the disconnection replaces them.
    DropPosted();
    Post([](CMtMCallbacks& c) { c.OnDisconnected(); });
    DeliverPosted();
    return;
  }
  DeliverPosted();
  // Runs after delivery so that a callback which joined or created a channel on seeing the list
  // goes first: the routine stops when m_pending or m_current is set.
  if (m_runChatRoutine) {
    m_runChatRoutine = false;
    RunChatChannelRoutine();
  }
}

// The event carries its own copy, so later list entries do not alter what the callbacks receive.
// m_lastList is the copy the chat routine searches.
void CMtMMainIrc::PostList() {
  m_lastList = m_listing;
  m_runChatRoutine = true;
  Post([list = m_listing](CMtMCallbacks& c) { c.OnChannelList(list); });
}

// Puts a player who is in no channel into a lobby chat: the first listed chat with room and no ban
// on us, else the first free numbered lobby. Does nothing while a join is pending or during the
// pause after a kick.
void CMtMMainIrc::RunChatChannelRoutine() {
  if (!IsLoggedIn() || m_current != 0 || m_pending != EPending::None || Now() < m_chatPauseUntil) return;
  for (const SMtMChannel& channel : m_lastList) {
    if (channel.Type == kMtMChannelTypeChat && channel.NumUsers < channel.MaxUsers && !m_banned.count(channel.Id)) {
      JoinChannel(channel.Id, std::string());
      return;
    }
  }
  const auto taken = [this](const std::string& title) {
    return std::any_of(m_lastList.begin(), m_lastList.end(),
                       [&](const SMtMChannel& c) { return c.Title == title; });
  };
  // The n-th lobby has an id known to every client: players who arrive
  // together, before either's channel is listed, meet in the same one.
  SMtMChannel chat;
  chat.Type = kMtMChannelTypeChat;
  chat.MaxUsers = kChatChannelUsers;
  uint32_t n = 0;
  // Title and id advance together. If "Mythbinder Chat" is listed and the lobby with n = 1 refused
  // us, n becomes 2: title "Mythbinder Chat 2", id two above the base. Both sets are finite, so
  // the search ends.
  for (;; ++n) {
    chat.Title = n == 0 ? std::string(kChatChannelTitle) : std::string(kChatChannelTitle) + " " + std::to_string(n);
    if (!taken(chat.Title) && !m_refusedLobbies.count(kLobbyChannelIdBase + n)) break;
  }
  CreateChannelWithId(chat, std::string(), kLobbyChannelIdBase + n);
}

// Encodes the record and shortens its address list until the topic fits, changing `channel` as it
// goes. False means that it is too long even without addresses, or is no game; the addresses may
// be gone by then.
bool CMtMMainIrc::FitTopic(SMtMChannel& channel, std::string& topic) const {
  size_t limit = kMtMMaxTopicBytes;
  // A length of 0 leaves our own limit in force; a server's larger value does not raise it.
  if (m_connection && m_connection->GetTopicLength() != 0) {
    limit = std::min<size_t>(limit, m_connection->GetTopicLength());
  }
  for (;;) {
    MtMLobbyData data;
    channel.Encode(data);
    topic = MtMEncodeTopic(data);
    if (topic.size() <= limit) return true;
    // Whole addresses leave the end of the list first.
    std::string& addresses = channel.Game.HostAddresses;
    if (channel.Type != kMtMChannelTypeGame || addresses.empty()) return false;
    const size_t blank = addresses.rfind(' ');
    // Each round drops the last address: "A B C" becomes "A B", then "A", then empty. The list
    // only shrinks, so the loop ends.
    addresses.resize(blank == std::string::npos ? 0 : blank);
  }
}

bool CMtMMainIrc::PublishTopic() {
  // Fitting works on a copy, so a failure leaves the current record with all its addresses. On
  // success the shortened record is kept, to match what others read.
  SMtMChannel fitted = m_currentData;
  std::string topic;
  if (!FitTopic(fitted, topic)) {
    MainIrcLog("The channel's data is too long for its topic: not published");
    return false;
  }
  m_currentData = fitted;
  return Send({"", "TOPIC", {MtMFormatChannelName(m_current), topic}});
}

void CMtMMainIrc::CreateChannel(const SMtMChannel& channel, const std::string& password) {
  CreateChannelWithId(channel, password, 0);
}

// A lobbyId of 0 asks for a random id. The request is complete only in HandleNamesEnd, where the
// server's name list shows whether we are the channel's operator.
void CMtMMainIrc::CreateChannelWithId(const SMtMChannel& channel, const std::string& password, uint64_t lobbyId) {
  MainIrcLog("CreateChannel " + channel.Title);
  // The old channel is left before any check, so a creation that fails still ends outside a
  // channel.
  LeaveChannel();
  if (!IsLoggedIn()) {
    Post([](CMtMCallbacks& c) { c.OnChannelCreated(kMtMFailed); });
    return;
  }
  m_creating = channel;
  // These fields are set here whatever the caller's record held: a new channel is open, with us as
  // its one user and owner.
  m_creating.ExtraA = 0;
  m_creating.Closed = 0;
  m_creating.NumUsers = 1;
  m_creating.Owner = GetUserId();
  std::string topic;
  if (!FitTopic(m_creating, topic)) {
    MainIrcLog("CreateChannel: the channel's data is too long for its topic");
    Post([](CMtMCallbacks& c) { c.OnChannelCreated(kMtMInvalidParameter); });
    return;
  }
  if (m_pending != EPending::None) MainIrcLog("CreateChannel cancels the join under way");
  // Zero is redrawn because m_current uses it for "no channel".
  uint64_t id = lobbyId;
  while (id == 0) id = m_options.ids();
  m_pending = EPending::Create;
  m_pendingLobby = lobbyId != 0;
  m_pendingOwner = 0;
  m_pendingTopic.clear();
  m_pendingChannel = id;
  // The key is kept for the MODE line sent once we are operator; the JOIN itself carries none.
  m_pendingKey = password;
  m_pendingJoined = false;
  m_pendingMembers.clear();
  m_pendingOperator = false;
  m_createDeadline = Now() + kRequestTimeoutMs;
  // The send's result is not needed: if no answer comes, the deadline in Update reports the
  // time-out.
  Send({"", "JOIN", {MtMFormatChannelName(id)}});
}

// Success is posted by HandleNamesEnd and a refusal by HandleJoinRefused; failures known at once
// are posted here.
void CMtMMainIrc::JoinChannel(uint64_t channelId, const std::string& password) {
  MainIrcLog("JoinChannel " + MtMFormatChannelName(channelId));
  // Checked before leaving, so asking for a channel that bans us does not cost us the current one.
  if (m_banned.count(channelId)) {
    MainIrcLog("JoinChannel refused: banned from the channel");
    Post([](CMtMCallbacks& c) { c.OnChannelJoined(kMtMJoinChannelFailed, 0, 0, {}); });
    return;
  }
  LeaveChannel();
  if (!IsLoggedIn()) {
    Post([](CMtMCallbacks& c) { c.OnChannelJoined(kMtMFailed, 0, 0, {}); });
    return;
  }
  if (m_pending != EPending::None) MainIrcLog("JoinChannel cancels the join under way");
  m_pending = EPending::Join;
  m_pendingChannel = channelId;
  m_pendingKey.clear();
  m_pendingJoined = false;
  m_pendingMembers.clear();
  m_pendingOperator = false;
  m_pendingOwner = 0;
  // The topic and names gathered for an earlier join must not be taken for this channel's, hence
  // the full reset of the pending fields.
  m_pendingTopic.clear();
  SMtMIrcLine join{"", "JOIN", {MtMFormatChannelName(channelId)}};
  if (!password.empty()) join.Params.push_back(password);
  if (!Send(join)) {
    m_pending = EPending::None;
    Post([](CMtMCallbacks& c) { c.OnChannelJoined(kMtMJoinChannelFailed, 0, 0, {}); });
  }
}

// Takes effect at once without waiting for the server, so later lines for the old channel no
// longer match m_current. A pending join is not touched.
void CMtMMainIrc::LeaveChannel() {
  if (m_current == 0) return;
  MainIrcLog("LeaveChannel");
  Send({"", "PART", {MtMFormatChannelName(m_current)}});
  m_current = 0;
  m_members.clear();
  m_hostAddresses.clear();
}

// The MODE makes the server enforce the limit, while the topic tells players who read the list;
// both have to be sent.
void CMtMMainIrc::SetNumberOfMaxChannelUser(uint32_t count) {
  if (m_current == 0) return;
  Send({"", "MODE", {MtMFormatChannelName(m_current), "+l", std::to_string(count)}});
  m_currentData.MaxUsers = count;
  PublishTopic();
}

void CMtMMainIrc::SetChannelClosed(bool closed) {
  if (m_current == 0) return;
  Send({"", "MODE", {MtMFormatChannelName(m_current), closed ? "+i" : "-i"}});
  m_currentData.Closed = closed ? 1 : 0;
  PublishTopic();
}

void CMtMMainIrc::UpdateChannelTypeData(uint32_t channelType, const SMtMGameDescription& game) {
  MainIrcLog("UpdateChannelTypeData");
  if (channelType != kMtMChannelTypeGame || m_current == 0) return;
  m_currentData.Game = game;
  PublishTopic();
}

// Id and user count are filled in from live state, since the stored record's count is not updated
// as members come and go. False also when the joined channel's topic could not be read.
bool CMtMMainIrc::GetCurrentChannelData(SMtMChannel& out) {
  if (m_current == 0 || !m_currentValid) return false;
  out = m_currentData;
  out.Id = m_current;
  out.NumUsers = static_cast<uint32_t>(m_members.size());
  return true;
}

void CMtMMainIrc::SendChatMessage(const std::string& text) {
  if (m_current == 0) return;
  const std::string clean = MtMCleanDisplayText(text);
  if (clean.empty()) return;
  // Others receive one line per piece, while our own callbacks below get the whole text once.
  for (const std::string& piece : MtMSplitUtf8(clean, kMaxChatBytes)) {
    Send({"", "PRIVMSG", {MtMFormatChannelName(m_current), piece}});
  }
  // The server does not echo our own lines.
  Post([name = m_names[GetUserId()], clean](CMtMCallbacks& c) { c.OnChatMessage(name, clean); });
}

void CMtMMainIrc::SendChannelNotification(uint64_t user, bool ban) {
  if (m_current == 0) return;
  const std::string channel = MtMFormatChannelName(m_current);
  const std::string nick = MtMFormatUserNick(user);
  // The ban goes first, so the removed member cannot come back between the two lines.
  if (ban) Send({"", "MODE", {channel, "+b", nick + "!*@*"}});
  Send({"", "KICK", {channel, nick}});
}

// Starts one list at a time. If the LIST cannot be sent, m_listOpen stays false and a later call
// may try again. While a list is open, a new call changes only the game limit.
void CMtMMainIrc::RefreshChannelList(uint32_t maxGames) {
  MainIrcLog("RefreshChannelList");
  m_maxGames = maxGames;
  if (m_listOpen) {
    MainIrcLog("RefreshChannelList: a list is still open");
    return;
  }
  if (!Send({"", "LIST", {std::string(kMtMChannelPrefix) + "*"}})) return;
  MainIrcLog("LIST sent");
  m_listOpen = true;
  m_listPosted = false;
  m_listDeadline = Now() + kRequestTimeoutMs;
  m_listing.clear();
  m_listedGames = 0;
  m_listedChats = 0;
}

bool CMtMMainIrc::FindUserName(uint64_t user, std::string& name) {
  const auto it = m_names.find(user);
  name = it == m_names.end() ? std::string() : it->second;
  return !name.empty();
}

void CMtMMainIrc::GetChannelUser() {
  // Answers from the member list kept here, without asking the server.
  Post([users = m_members](CMtMCallbacks& c) { c.OnChannelUserList(users); });
}

// Posts nothing for someone who is not a member. That lets QUIT, which names no channel, be passed
// on unfiltered.
void CMtMMainIrc::PostUserLeft(uint64_t user) {
  const auto it = std::find(m_members.begin(), m_members.end(), user);
  if (it == m_members.end()) return;
  m_members.erase(it);
  Post([user](CMtMCallbacks& c) {
    c.OnUserLeft(static_cast<uint32_t>(user), static_cast<uint32_t>(user >> 32));
  });
}

// Sends each server line to its handler after checking the parameter count. Numeric replies carry
// our nick as the first parameter, so their channel stands at index 1 or later, while commands
// have it at 0.
void CMtMMainIrc::Handle(const SMtMIrcLine& line, uint64_t now) {
  const std::string& c = line.Command;
  const std::vector<std::string>& p = line.Params;
  const std::string nick(MtMIrcPrefixNick(line.Prefix));
  uint64_t channel = 0;
  // Also writes the parsed id into `channel`, so it must be called before `channel` is read.
  const auto channelAt = [&](size_t i) { return p.size() > i && MtMParseChannelName(p[i], channel); };
  if (c == "JOIN") {
    if (channelAt(0)) HandleJoin(nick, channel);
  } else if (c == "PART") {
    uint64_t user = 0;
    // Our own PART is ignored: LeaveChannel has already cleared the state, and by now another
    // channel may be current.
    if (channelAt(0) && channel == m_current && MtMParseUserNick(nick, user) && user != GetUserId()) {
      PostUserLeft(user);
    }
  } else if (c == "QUIT") {
    uint64_t user = 0;
    if (MtMParseUserNick(nick, user) && user != GetUserId()) PostUserLeft(user);
  } else if (c == "KICK") {
    if (channelAt(0) && p.size() >= 2) HandleKick(nick, channel, p[1], now);
  } else if (c == "TOPIC") {
    if (channelAt(0) && p.size() >= 2) HandleTopic(channel, p[1]);
  } else if (c == "PRIVMSG") {
    if (channelAt(0) && p.size() >= 2 && channel == m_current) HandleChat(nick, p[1]);
  } else if (c == "MODE") {
    if (channelAt(0) && p.size() >= 2) HandleMode(channel, p);
  } else if (c == "322") {
    HandleListEntry(line);
  } else if (c == "323") {
    // The end of a list is taken once per request. After a time-out the list is still open, so
    // this posts the completed one.
    if (m_listOpen) {
      MainIrcLog("LIST answered");
      m_listOpen = false;
      PostList();
    }
  } else if (c == "332") {
    // The topic of the channel being joined comes before the end of its names; it is stored and
    // read in HandleNamesEnd.
    if (channelAt(1) && p.size() >= 3 && m_pending != EPending::None && channel == m_pendingChannel) {
      m_pendingTopic = p[2];
    }
  } else if (c == "353") {
    HandleNames(line);
  } else if (c == "366") {
    if (channelAt(1)) HandleNamesEnd(channel);
  } else if (c == "352") {
    HandleWho(line);
  } else if (c == "315") {
    // Several WHO requests may be open at once, so held chat waits for the last end reply. The
    // check for zero keeps an unexpected reply from wrapping the count.
    if (m_whoOutstanding > 0 && --m_whoOutstanding == 0) FlushHeldChat();
  } else if (c == "403" || c == "405" || c == "437" || c == "471" || c == "473" || c == "474" || c == "475" ||
             c == "476") {
    if (channelAt(1)) {
      // A 474 reply means that we are banned, which is remembered so that later joins fail here
      // and the chat routine passes over the channel.
      if (c == "474") m_banned.insert(channel);
      HandleJoinRefused(channel);
    }
  }
}

void CMtMMainIrc::HandleJoin(const std::string& nick, uint64_t channel) {
  uint64_t user = 0;
  if (!MtMParseUserNick(nick, user)) return;
  if (user == GetUserId()) {
    // Our own JOIN does not yet make the channel current; it lets the name lines that follow be
    // accepted.
    if (m_pending != EPending::None && channel == m_pendingChannel) {
      m_pendingJoined = true;
    } else {
      // A join we no longer want (cancelled, or answered after its time-out).
      Send({"", "PART", {MtMFormatChannelName(channel)}});
    }
    return;
  }
  if (channel != m_current) return;
  // A repeated JOIN adds no second entry, so the user count stays right.
  if (std::find(m_members.begin(), m_members.end(), user) == m_members.end()) m_members.push_back(user);
  // Only a WHO that was really sent is counted; otherwise held chat would wait for an answer that
  // cannot come.
  if (Send({"", "WHO", {nick}})) ++m_whoOutstanding;
  Post([user](CMtMCallbacks& c) {
    c.OnUserJoined(static_cast<uint32_t>(user), static_cast<uint32_t>(user >> 32));
  });
}

// A name list may span several lines, so members are collected until HandleNamesEnd. Lines for a
// channel other than the one being joined are ignored.
void CMtMMainIrc::HandleNames(const SMtMIrcLine& line) {
  // "353 me = #channel :@nick nick ..."
  const std::vector<std::string>& p = line.Params;
  uint64_t channel = 0;
  if (p.size() < 4 || !MtMParseChannelName(p[2], channel)) return;
  if (m_pending == EPending::None || channel != m_pendingChannel || !m_pendingJoined) return;
  std::string_view names = p[3];
  while (!names.empty()) {
    const size_t end = std::min(names.find(' '), names.size());
    std::string_view name = names.substr(0, end);
    names.remove_prefix(end == names.size() ? end : end + 1);
    // The operator mark is read before the prefixes are removed: "@+m00000011" is an operator with
    // the nick "m00000011".
    const bool op = !name.empty() && name.front() == '@';
    while (!name.empty() && (name.front() == '@' || name.front() == '+')) name.remove_prefix(1);
    uint64_t user = 0;
    // Nicks that are not in our form belong to other clients and do not count as members.
    if (!MtMParseUserNick(name, user)) continue;
    if (std::find(m_pendingMembers.begin(), m_pendingMembers.end(), user) == m_pendingMembers.end()) {
      m_pendingMembers.push_back(user);
    }
    // Being operator is the proof that the channel was new, as the server gives that to whoever
    // opens it.
    if (op && user == GetUserId()) m_pendingOperator = true;
    if (op) m_pendingOwner = user;
  }
}

// Completes a join in one of three ways: a lobby that someone else opened, a channel we created,
// or an ordinary join. All three set the current channel, its members and its record before the
// shared WHO and OnChannelJoined at the end.
void CMtMMainIrc::HandleNamesEnd(uint64_t channel) {
  if (m_pending == EPending::None || channel != m_pendingChannel || !m_pendingJoined) return;
  const std::string name = MtMFormatChannelName(channel);
  const EPending pending = m_pending;
  // Cleared before the branches, so each of them, including the early return, leaves no request
  // pending.
  m_pending = EPending::None;
  if (pending == EPending::Create && !m_pendingOperator && m_pendingLobby) {
    // Another player opened this lobby first: we are in it all the same,
    // described by its topic, or by what we meant to publish until that comes.
    m_current = channel;
    m_members = m_pendingMembers;
    m_currentData = SMtMChannel();
    if (!ReadTopic(m_pendingTopic, m_currentData, channel) || m_currentData.Type != kMtMChannelTypeChat) {
      m_currentData = m_creating;
    }
    m_currentData.Id = channel;
    m_currentData.Owner = m_pendingOwner;
    m_currentValid = true;
    m_hostAddresses.clear();
    m_pendingKey.clear();
    // No OnChannelCreated is posted on this path; the callbacks hear OnChannelJoined alone.
    MainIrcLog("Lobby joined: " + name);
  } else if (pending == EPending::Create) {
    if (!m_pendingOperator) {
      // The id was someone's already: not ours to describe.
      MainIrcLog("CreateChannel: the new channel already existed");
      Send({"", "PART", {name}});
      Post([](CMtMCallbacks& c) { c.OnChannelCreated(kMtMFailed); });
      return;
    }
    m_current = channel;
    m_members = m_pendingMembers;
    m_currentData = m_creating;
    m_currentData.Id = channel;
    m_currentData.Owner = GetUserId();
    m_currentValid = true;
    m_hostAddresses.clear();
    // The parameters follow the letters that take one: the limit for "l" comes first, then the key
    // for "k".
    SMtMIrcLine mode{"", "MODE", {name, m_pendingKey.empty() ? "+ntl" : "+ntlk",
                                  std::to_string(m_currentData.MaxUsers)}};
    if (!m_pendingKey.empty()) mode.Params.push_back(m_pendingKey);
    m_pendingKey.clear();
    Send(mode);
    // The topic is sent after the record and m_current are set, because PublishTopic builds its
    // line from both.
    PublishTopic();
    MainIrcLog("Channel created: " + name);
    Post([](CMtMCallbacks& c) { c.OnChannelCreated(kMtMOk); });
  } else {
    m_current = channel;
    m_members = m_pendingMembers;
    m_currentData = SMtMChannel();
    // An unreadable topic does not undo the join. The record is then marked invalid, and
    // GetCurrentChannelData returns false until HandleTopic reads a good one.
    m_currentValid = ReadTopic(m_pendingTopic, m_currentData, channel);
    m_currentData.Id = channel;
    m_currentData.Owner = m_pendingOwner;
    m_hostAddresses.clear();
    if (m_currentValid && m_currentData.Type == kMtMChannelTypeGame) {
      m_hostAddresses = m_currentData.Game.SplitHostAddresses();
    }
    MainIrcLog("Channel joined: " + name);
  }
  // Asks for the display names of everyone already present; chat from members without a known name
  // is held until the answers end.
  if (Send({"", "WHO", {name}})) ++m_whoOutstanding;
  const uint64_t id = channel;
  Post([id, addresses = m_hostAddresses](CMtMCallbacks& c) {
    c.OnChannelJoined(kMtMOk, static_cast<uint32_t>(id), static_cast<uint32_t>(id >> 32), addresses);
  });
}

void CMtMMainIrc::HandleJoinRefused(uint64_t channel) {
  // A refusal for a join that was cancelled or replaced no longer matches and is dropped.
  if (m_pending == EPending::None || channel != m_pendingChannel) return;
  const EPending pending = m_pending;
  m_pending = EPending::None;
  m_pendingKey.clear();
  MainIrcLog("The server refused to let us into " + MtMFormatChannelName(channel));
  // A lobby someone closed to others: the next list leads to the next one.
  if (pending == EPending::Create && m_pendingLobby) m_refusedLobbies.insert(channel);
  if (pending == EPending::Create) {
    Post([](CMtMCallbacks& c) { c.OnChannelCreated(kMtMFailed); });
  } else {
    Post([](CMtMCallbacks& c) { c.OnChannelJoined(kMtMJoinChannelFailed, 0, 0, {}); });
  }
}

// Decodes into a local record, so `out` is left alone unless the topic is sound and its type
// known. Chat and game are the types accepted.
bool CMtMMainIrc::ReadTopic(const std::string& topic, SMtMChannel& out, uint64_t channel) {
  MtMLobbyData data;
  std::string error;
  SMtMChannel record;
  bool unknownType = false;
  if (!MtMDecodeTopic(topic, data, error)) {
  } else if (!record.Decode(data)) {
    error = "malformed numbers";
  } else if (record.Type != kMtMChannelTypeGame && record.Type != kMtMChannelTypeChat) {
    unknownType = true;
  } else {
    out = std::move(record);
    return true;
  }
  // One line per channel, however often a hostile server repeats it.
  if (m_loggedBadTopics.insert(channel).second) {
    if (unknownType) {
      MtMReportInvalidChannelType(record.Type);
    } else {
      MainIrcLog("The topic of " + MtMFormatChannelName(channel) + " is not a channel's data: " + error);
    }
  }
  return false;
}

void CMtMMainIrc::HandleTopic(uint64_t channel, const std::string& topic) {
  if (channel != m_current) return;
  SMtMChannel record;
  if (!ReadTopic(topic, record, channel)) return;
  record.Id = m_current;
  // The topic does not carry the id or the owner, so both are taken over from the present state.
  record.Owner = m_currentData.Owner;
  m_currentData = std::move(record);
  m_currentValid = true;
  Post([data = m_currentData, users = m_members.size()](CMtMCallbacks& c) {
    SMtMChannel channel = data;
    // The member count known here replaces the number in the topic, which dates from when it was
    // written.
    channel.NumUsers = static_cast<uint32_t>(users);
    c.OnChannelData(channel);
  });
}

void CMtMMainIrc::HandleListEntry(const SMtMIrcLine& line) {
  // "322 me #channel count :topic"
  const std::vector<std::string>& p = line.Params;
  uint64_t channel = 0;
  uint32_t count = 0;
  // Entries after the list's time-out are still accepted, because the request stays open until its
  // end reply.
  if (!m_listOpen || p.size() < 4 || !MtMParseChannelName(p[1], channel) || !MainIrcReadCount(p[2], count)) return;
  SMtMChannel record;
  if (!ReadTopic(p[3], record, channel)) return;
  record.Id = channel;
  // The server's count is the live one and replaces the topic's.
  record.NumUsers = count;
  if (record.Type == kMtMChannelTypeGame) {
    // A game is listed once its host has published where to reach it.
    if (m_listedGames >= m_maxGames || record.Game.MapName.empty() || record.Game.HostAddresses.empty()) return;
    ++m_listedGames;
  } else {
    // Chats have a limit of their own, so they cannot use up the places the caller asked for
    // games.
    if (m_listedChats >= kMaxListedChatChannels) return;
    ++m_listedChats;
  }
  m_listing.push_back(std::move(record));
}

void CMtMMainIrc::HandleWho(const SMtMIrcLine& line) {
  // "352 me channel user host server nick flags :hops real name"
  const std::vector<std::string>& p = line.Params;
  uint64_t user = 0;
  if (p.size() < 8 || !MtMParseUserNick(p[5], user)) return;
  std::string_view real = p[7];
  // The last parameter joins hop count and name: "0 Ann Lee" gives "Ann Lee". Without a blank the
  // name is empty, and PostChat shows the nick instead.
  const size_t blank = real.find(' ');
  real = blank == std::string_view::npos ? std::string_view() : real.substr(blank + 1);
  m_names[user] = MtMCleanDisplayText(MtMCutUtf8(real, CMtMIrcConnection::kMaxRealNameBytes));
}

void CMtMMainIrc::HandleChat(const std::string& nick, const std::string& text) {
  uint64_t user = 0;
  // Only members speak in a channel; their name is the server's, never the text's.
  if (!MtMParseUserNick(nick, user) || std::find(m_members.begin(), m_members.end(), user) == m_members.end()) {
    return;
  }
  const std::string clean = MtMCleanDisplayText(text);
  if (clean.empty()) return;
  // A line is held if its sender's name is unknown, or if others are held already, so that lines
  // keep their order. When the store is full, everything held is shown at once, followed by this
  // line.
  if (m_whoOutstanding > 0 && (!m_names.count(user) || !m_heldChat.empty()) && m_heldChat.size() < kMaxHeldChat) {
    m_heldChat.emplace_back(user, clean);
    return;
  }
  FlushHeldChat();
  PostChat(user, clean);
}

void CMtMMainIrc::PostChat(uint64_t user, const std::string& text) {
  const auto it = m_names.find(user);
  // A missing or empty name falls back to the nick.
  const std::string name = it != m_names.end() && !it->second.empty() ? it->second : MtMFormatUserNick(user);
  Post([name, text](CMtMCallbacks& c) { c.OnChatMessage(name, text); });
}

void CMtMMainIrc::FlushHeldChat() {
  std::vector<std::pair<uint64_t, std::string>> held;
  // The store is emptied before posting, so each held line is shown once.
  held.swap(m_heldChat);
  for (const auto& [user, text] : held) PostChat(user, text);
}

void CMtMMainIrc::HandleKick(const std::string& /*by*/, uint64_t channel, const std::string& target, uint64_t now) {
  uint64_t user = 0;
  // The target may be anyone in the channel; a kick of another member is reported like a
  // departure.
  if (channel != m_current || !MtMParseUserNick(target, user)) return;
  if (user != GetUserId()) {
    PostUserLeft(user);
    return;
  }
  // Only the channel's operator, its owner, can kick on the server.
  MainIrcLog("Kicked from " + MtMFormatChannelName(channel));
  m_current = 0;
  m_members.clear();
  m_hostAddresses.clear();
  // Without the pause, the next list would make the chat routine put the player straight into a
  // lobby again.
  m_chatPauseUntil = now + kChatPauseAfterKickMs;
  Post([](CMtMCallbacks& c) { c.OnKicked(1); });
}

void CMtMMainIrc::HandleMode(uint64_t channel, const std::vector<std::string>& p) {
  // Only a ban on our own nick matters: joins there are refused at once.
  const std::string own = MtMFormatUserNick(GetUserId()) + "!";
  bool adding = true;
  size_t arg = 2;
  for (const char m : p[1]) {
    if (m == '+' || m == '-') {
      adding = m == '+';
      continue;
    }
    // Parameters are matched to letters by position, so letters we ignore must still consume
    // theirs. "l" takes one only when set: in "-l+b mask" the mask belongs to "b", in "+l+b 8
    // mask" the 8 goes to "l" first.
    const bool takesArg = m == 'b' || m == 'k' || m == 'o' || m == 'v' || m == 'e' || m == 'I' || (m == 'l' && adding);
    if (!takesArg) continue;
    // A letter without its parameter ends the reading, as the rest could no longer be matched.
    if (arg >= p.size()) return;
    const std::string& value = p[arg++];
    // Compared in lower case because the server may change the case of nicks, while our formatted
    // nick is lower case.
    if (m == 'b' && adding && StringToLower(value.substr(0, own.size())) == own) {
      MainIrcLog("Banned from " + MtMFormatChannelName(channel));
      m_banned.insert(channel);
    }
  }
}
