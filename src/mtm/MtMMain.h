#pragma once
// The matchmaking service as the pre-game menus see it: requests return at
// once; every answer and event is queued by the implementation and handed to
// the registered callbacks only inside Update, on the main thread, each event
// to every callback (in registration order) before the next. Update works on
// a copy of the callback list taken at its start, so a callback added during
// delivery hears from the next Update on.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mtm/MtMDefines.h"

// Result codes of the answers.
enum EMtMResult : uint32_t {
  kMtMOk = 0,
  kMtMFailed = 1,
  kMtMConnectionFailed = 2,
  kMtMTimeout = 5,
  kMtMInvalidParameter = 16,
  kMtMJoinChannelFailed = 17,
};

// "Ok", "Failed" ... for the service's result codes; "Unknown" for others.
const char* MtMResultText(uint32_t code);

class CMtMCallbacks {
 public:
  virtual ~CMtMCallbacks() = default;
  virtual void OnAccountCreated(uint32_t /*result*/) {}
  virtual void OnLoggedIn(uint32_t /*result*/) {}
  virtual void OnChannelCreated(uint32_t /*result*/) {}
  virtual void OnChannelList(const std::vector<SMtMChannel>& /*channels*/) {}
  // The id is the now current channel (0 after a failure); the addresses are
  // those the game's host published (none for chat channels).
  virtual void OnChannelJoined(uint32_t /*result*/, uint32_t /*idLow*/, uint32_t /*idHigh*/,
                               const std::vector<std::string>& /*hostAddresses*/) {}
  virtual void OnKicked(uint32_t /*reason*/) {}
  virtual void OnUserJoined(uint32_t /*userLow*/, uint32_t /*userHigh*/) {}
  virtual void OnUserLeft(uint32_t /*userLow*/, uint32_t /*userHigh*/) {}
  virtual void OnChannelUserList(const std::vector<uint64_t>& /*users*/) {}
  virtual void OnChannelData(const SMtMChannel& /*channel*/) {}
  // A chat line of the current channel and its sender's display name.
  virtual void OnChatMessage(const std::string& /*sender*/, const std::string& /*text*/) {}
  virtual void OnDisconnected() {}
};

// Where the service is: section "pregame", keys "mtm_host", "mtm_port"
// (30140) and "mtm_access_key" ("kq4tz"). The key, names and chat travel
// over TLS ("mtm_tls", 1), the server's certificate checked against
// "mtm_tls_pin_sha256" when set, else against "mtm_tls_ca_file" (else the
// system's trust store); TLS may be off only for a loopback host.
struct SMtMServiceParams {
  std::string host;
  uint16_t port = 30140;
  std::string accessKey;
  bool tls = true;
  std::string tlsCaFile;
  std::string tlsPinSha256;
  // The name others see where no login gives one ("pregame"/"mtm_online_name",
  // else the menu's).
  std::string onlineName;
  static SMtMServiceParams FromConfig();
};

class CMtMMain {
 public:
  explicit CMtMMain(SMtMServiceParams service) : m_service(std::move(service)) {}
  virtual ~CMtMMain() = default;
  CMtMMain(const CMtMMain&) = delete;
  CMtMMain& operator=(const CMtMMain&) = delete;

  virtual void Login(const std::string& name, const std::string& password) = 0;
  virtual void CreateAccount(const std::string& name, const std::string& password, const std::string& email) = 0;
  // Leaves the current channel, creates one from the record and enters it:
  // OnChannelCreated, then OnChannelJoined.
  virtual void CreateChannel(const SMtMChannel& channel, const std::string& password) = 0;
  void CreateChannel(const SMtMChannel& channel) { CreateChannel(channel, std::string()); }
  virtual void SetNumberOfMaxChannelUser(uint32_t count) = 0;
  virtual void SetChannelClosed(bool closed) = 0;
  // Publishes the current channel's game description (type 0 only).
  virtual void UpdateChannelTypeData(uint32_t channelType, const SMtMGameDescription& game) = 0;
  // The current channel's record; false (the record unchanged) outside a channel.
  virtual bool GetCurrentChannelData(SMtMChannel& out) = 0;
  virtual void SendChatMessage(const std::string& text) = 0;
  virtual void JoinChannel(uint64_t channelId, const std::string& password) = 0;
  virtual void LeaveChannel() = 0;
  // At most `maxGames` channels in the answer.
  virtual void RefreshChannelList(uint32_t maxGames) = 0;
  // The channel's owner removes a member; with `ban` for good.
  virtual void SendChannelNotification(uint64_t user, bool ban) = 0;
  // The user's display name; false when it is empty.
  virtual bool FindUserName(uint64_t user, std::string& name) = 0;
  virtual void GetChannelUser() = 0;
  // Delivers the queued events.
  virtual void Update() = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual bool NeedsLogin() const = 0;

  // Registers a callback once; removing drops every occurrence.
  void AddCallbacks(CMtMCallbacks* callbacks);
  void RemoveCallbacks(CMtMCallbacks* callbacks);
  const std::vector<CMtMCallbacks*>& GetCallbacks() const { return m_callbacks; }
  const SMtMServiceParams& GetServiceParams() const { return m_service; }

 protected:
  // Queues an answer or event for the next DeliverPosted; requests only post,
  // so that no callback runs inside a request.
  void Post(std::function<void(CMtMCallbacks&)> event) { m_posted.push_back(std::move(event)); }
  // Forgets the queued events (the service went away before they were told).
  void DropPosted() { m_posted.clear(); }
  // Hands every posted event, in order, to the callbacks registered when it
  // starts; one removed meanwhile hears nothing more (it may be gone). Events
  // posted during delivery wait for the next call.
  void DeliverPosted();

 private:
  SMtMServiceParams m_service;
  std::vector<CMtMCallbacks*> m_callbacks;
  std::vector<std::function<void(CMtMCallbacks&)>> m_posted;
};
