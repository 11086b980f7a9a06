#pragma once
// The matchmaking service on a chat server: a channel is a chat channel named
// after its id, its data is its topic (kept the owner's by +t), its member
// limit, key and closed state are channel modes, chat is PRIVMSG and the
// owner's kick and ban are KICK and MODE +b. Lines are read in Update, on the
// caller's thread and clock; answers are queued and delivered afterwards.
// Whenever a channel list arrives while the player is in no channel, a chat
// channel with room is joined, or one is created.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mtm/MtMMain.h"

class CMtMIrcConnection;
struct SMtMIrcLine;

struct SMtMIrcOptions {
  // With false the client registers at creation and Login and CreateAccount
  // answer at once; with true it connects on Login or CreateAccount and their
  // answer is the registration's.
  bool needsLogin = false;
  // The display name the client registers with when it needs no login.
  std::string onlineName;
  // Milliseconds of a monotonic clock; the steady clock when empty.
  std::function<uint64_t()> clock;
  // Draws user and channel ids; a random device when empty.
  std::function<uint64_t()> ids;
  // No server: registered at once, lines come only through FeedServerBytes
  // (the fuzz target's way in).
  bool detached = false;
  // "pregame": "mtm_needs_login", "mtm_online_name" (else the service's
  // online name, which the menus choose; an empty name registers as "?").
  static SMtMIrcOptions FromConfig();
};

class CMtMMainIrc final : public CMtMMain {
 public:
  static constexpr uint64_t kRequestTimeoutMs = 15000;
  static constexpr uint64_t kChatPauseAfterKickMs = 30000;
  static constexpr size_t kMaxChatBytes = 360;
  static constexpr uint32_t kChatChannelUsers = 256;
  // Chat channels kept from one list besides the asked number of games.
  static constexpr size_t kMaxListedChatChannels = 500;

  CMtMMainIrc(SMtMServiceParams service, SMtMIrcOptions options);
  ~CMtMMainIrc() override;

  void Login(const std::string& name, const std::string& password) override;
  void CreateAccount(const std::string& name, const std::string& password, const std::string& email) override;
  using CMtMMain::CreateChannel;
  void CreateChannel(const SMtMChannel& channel, const std::string& password) override;
  void SetNumberOfMaxChannelUser(uint32_t count) override;
  void SetChannelClosed(bool closed) override;
  void UpdateChannelTypeData(uint32_t channelType, const SMtMGameDescription& game) override;
  bool GetCurrentChannelData(SMtMChannel& out) override;
  void SendChatMessage(const std::string& text) override;
  void JoinChannel(uint64_t channelId, const std::string& password) override;
  void LeaveChannel() override;
  void RefreshChannelList(uint32_t maxGames) override;
  void SendChannelNotification(uint64_t user, bool ban) override;
  bool FindUserName(uint64_t user, std::string& name) override;
  void GetChannelUser() override;
  void Update() override;
  bool IsLoggedIn() const override;
  bool NeedsLogin() const override { return m_options.needsLogin; }

  // Our user id on the server (0 before registration).
  uint64_t GetUserId() const;
  uint64_t GetCurrentChannelId() const { return m_current; }
  // Bytes as if the server sent them, then an Update (a detached client's input).
  void FeedServerBytes(std::string_view bytes);

 private:
  enum class EPending : uint8_t { None, Join, Create };
  enum class ERequest : uint8_t { None, Login, Account };

  uint64_t Now() const;
  void Connect(const std::string& realName);
  void UpdateConnection(uint64_t now);
  void Handle(const SMtMIrcLine& line, uint64_t now);
  // A lobby id joins the lobby chat channel of that id, whoever opens it
  // first; 0 draws a new id.
  void CreateChannelWithId(const SMtMChannel& channel, const std::string& password, uint64_t lobbyId);
  void HandleJoin(const std::string& nick, uint64_t channel);
  void HandleNames(const SMtMIrcLine& line);
  void HandleNamesEnd(uint64_t channel);
  void HandleListEntry(const SMtMIrcLine& line);
  void HandleTopic(uint64_t channel, const std::string& topic);
  void HandleWho(const SMtMIrcLine& line);
  void HandleChat(const std::string& nick, const std::string& text);
  void HandleKick(const std::string& by, uint64_t channel, const std::string& target, uint64_t now);
  void HandleMode(uint64_t channel, const std::vector<std::string>& params);
  void HandleJoinRefused(uint64_t channel);
  // A channel's record from its topic; false (logged once per channel) for
  // a topic that is not a channel's data.
  bool ReadTopic(const std::string& topic, SMtMChannel& out, uint64_t channel);
  void PostChat(uint64_t user, const std::string& text);
  void FlushHeldChat();
  void PostList();
  void RunChatChannelRoutine();
  // Sends the current channel's record as its topic; false when it does not
  // fit even without the host addresses (then nothing is sent).
  bool PublishTopic();
  bool FitTopic(SMtMChannel& channel, std::string& topic) const;
  bool Send(const SMtMIrcLine& line);
  void PostUserLeft(uint64_t user);

  SMtMIrcOptions m_options;
  std::unique_ptr<CMtMIrcConnection> m_connection;
  ERequest m_request = ERequest::None;
  bool m_wasRegistered = false;
  // Not reachable: every Update tells every callback until a new connection.
  bool m_lost = false;

  EPending m_pending = EPending::None;
  uint64_t m_pendingChannel = 0;
  std::string m_pendingKey;  // the key to set on a channel being created
  uint64_t m_createDeadline = 0;
  bool m_pendingLobby = false;  // creating a lobby chat channel of a known id
  std::set<uint64_t> m_refusedLobbies;
  bool m_pendingJoined = false;  // our JOIN arrived; waiting for the names' end
  std::vector<uint64_t> m_pendingMembers;
  bool m_pendingOperator = false;
  uint64_t m_pendingOwner = 0;
  std::string m_pendingTopic;

  uint64_t m_current = 0;
  SMtMChannel m_currentData;
  bool m_currentValid = false;  // the current channel's topic read as its data
  std::vector<uint64_t> m_members;
  std::vector<std::string> m_hostAddresses;
  SMtMChannel m_creating;

  bool m_listOpen = false;
  bool m_listPosted = false;  // the open list's time-out answer went out
  uint64_t m_listDeadline = 0;
  uint32_t m_maxGames = 0;
  size_t m_listedGames = 0;
  size_t m_listedChats = 0;
  std::vector<SMtMChannel> m_listing;
  std::vector<SMtMChannel> m_lastList;
  bool m_runChatRoutine = false;
  std::set<uint64_t> m_loggedBadTopics;

  uint64_t m_chatPauseUntil = 0;
  std::set<uint64_t> m_banned;
  std::map<uint64_t, std::string> m_names;
  // WHO requests unanswered, and the chat lines that wait for their names.
  uint32_t m_whoOutstanding = 0;
  std::vector<std::pair<uint64_t, std::string>> m_heldChat;
};

// The service the menus use: the chat-server client.
std::unique_ptr<CMtMMain> CreateMatchmaking(const SMtMServiceParams& service);
