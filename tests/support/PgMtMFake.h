#pragma once
// A matchmaking service that records the menus' requests and answers only
// with what a test queues: each queued event is handed to every registered
// callback in the next Update, in queue order (the service's own delivery). Stands in until the Internet menus run over a
// real lobby.

#include <functional>
#include <string>
#include <vector>

#include "mtm/MtMMain.h"

class CPgRecordingMtM final : public CMtMMain {
 public:
  explicit CPgRecordingMtM(const SMtMServiceParams& service = {}) : CMtMMain(service) {}

  // One request as "Name arguments".
  std::vector<std::string> requests;
  std::vector<SMtMChannel> createdChannels;
  std::vector<SMtMGameDescription> publishedGames;
  // What GetCurrentChannelData gives; false outside a channel.
  bool inChannel = false;
  SMtMChannel current;
  bool needsLogin = false;
  bool loggedIn = true;

  void Queue(std::function<void(CMtMCallbacks&)> event) { Post(std::move(event)); }
  size_t Pending() const { return GetPostedCount(); }
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& r : requests) n += r.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  void Login(const std::string& name, const std::string&) override { requests.push_back("Login " + name); }
  void CreateAccount(const std::string& name, const std::string&, const std::string&) override {
    requests.push_back("CreateAccount " + name);
  }
  void CreateChannel(const SMtMChannel& channel, const std::string&) override {
    requests.push_back("CreateChannel " + channel.Title);
    createdChannels.push_back(channel);
  }
  using CMtMMain::CreateChannel;
  void SetNumberOfMaxChannelUser(uint32_t count) override {
    requests.push_back("SetNumberOfMaxChannelUser " + std::to_string(count));
  }
  void SetChannelClosed(bool closed) override { requests.push_back(std::string("SetChannelClosed ") + (closed ? "1" : "0")); }
  void UpdateChannelTypeData(uint32_t type, const SMtMGameDescription& game) override {
    requests.push_back("UpdateChannelTypeData " + std::to_string(type));
    publishedGames.push_back(game);
    if (inChannel) current.Game = game;
  }
  bool GetCurrentChannelData(SMtMChannel& out) override {
    if (!inChannel) return false;
    out = current;
    return true;
  }
  void SendChatMessage(const std::string& text) override { requests.push_back("SendChatMessage " + text); }
  void JoinChannel(uint64_t id, const std::string&) override {
    requests.push_back("JoinChannel " + std::to_string(id));
  }
  void LeaveChannel() override {
    requests.push_back("LeaveChannel");
    inChannel = false;
  }
  void RefreshChannelList(uint32_t maxGames) override {
    requests.push_back("RefreshChannelList " + std::to_string(maxGames));
  }
  void SendChannelNotification(uint64_t user, bool ban) override {
    requests.push_back(std::string(ban ? "Ban " : "Kick ") + std::to_string(user));
  }
  bool FindUserName(uint64_t, std::string&) override { return false; }
  void GetChannelUser() override { requests.push_back("GetChannelUser"); }
  void Update() override { DeliverPosted(); }
  bool IsLoggedIn() const override { return loggedIn; }
  bool NeedsLogin() const override { return needsLogin; }
};
