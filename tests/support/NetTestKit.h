#pragma once
// Connections on 127.0.0.1 for the network tests: free ports, recording
// listeners, an Update pump with a deadline, and the "NET" log lines.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseSingleton.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetJoinPendingSession.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "net/NetPlayer.h"
#include "platform/PlatformClock.h"
#include "content/TempFolder.h"

// A UDP port nobody on 127.0.0.1 uses right now.
uint16_t NetFreePort();

// Options of a test connection: loopback only, the given game port, quick
// searches.
SNetConnectionOptions NetTestOptions(uint16_t port, uint32_t peerTimeoutMs = 10000);

inline CBaseMemoryStreamInput NetView(const std::string& bytes) {
  return CBaseMemoryStreamInput(bytes.data(), uint32_t(bytes.size()), false);
}

inline std::string NetText(const CNetMsg& msg) {
  return std::string(reinterpret_cast<const char*>(msg.GetData()), msg.GetSize());
}

struct SNetReceived {
  uint32_t sender;
  uint16_t kind;
  uint8_t channel;
  std::string payload;
};

class CNetSessionRecorder : public CNetJoinedSessionListener {
 public:
  void OnPlayerJoined(uint32_t id) override { joined.push_back(id); }
  void OnPlayerLeft(uint32_t id) override { left.push_back(id); }
  void OnPlayerInfoChanged(uint32_t id) override { infoChanged.push_back(id); }
  void OnMessage(uint32_t sender, const CNetMsg& msg) override {
    received.push_back({sender, msg.GetKind(), msg.GetChannel(), NetText(msg)});
    if (onMessage) onMessage(sender, msg);
  }
  void OnSendComplete(uint32_t handle) override {
    completed.push_back(handle);
    if (onComplete) onComplete(handle);
  }
  void OnSessionTerminated(uint32_t result) override { terminated.push_back(result); }
  void OnSessionLeft() override { ++leftCount; }

  std::vector<uint32_t> joined, left, infoChanged, completed, terminated;
  std::vector<SNetReceived> received;
  int leftCount = 0;
  std::function<void(uint32_t, const CNetMsg&)> onMessage;
  std::function<void(uint32_t)> onComplete;
};

class CNetJoinRecorder : public CNetJoinPendingSessionListener {
 public:
  void OnJoinFailed(uint32_t reason) override { failed.push_back(reason); }
  void OnJoinSucceeded() override { ++succeeded; }
  std::vector<uint32_t> failed;
  int succeeded = 0;
};

class CNetConnectionRecorder : public CNetConnectionListenerDPlay {
 public:
  void OnSessionFound(SNetGuid instance) override { found.push_back(instance); }
  void OnSessionUpdated(SNetGuid instance) override { updated.push_back(instance); }
  void OnSessionLost(SNetGuid instance) override { lost.push_back(instance); }
  void OnConnectRequest(CBaseMemoryStreamInput& data, uint32_t& reason) override {
    std::string bytes(data.GetSize(), '\0');
    if (!bytes.empty()) data.Read(bytes.data(), uint32_t(bytes.size()));
    requests.push_back(bytes);
    reason = answer;
  }
  std::vector<SNetGuid> found, updated, lost;
  std::vector<std::string> requests;  // written on the network thread, read after joins settled
  uint32_t answer = 0;
};

// Calls Update on the connections until `done` or the deadline; false on time-out.
bool NetPump(const std::vector<CNetConnection*>& connections, const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A session hosted on `port` with the client joined to it, both knowing
// both players; nulls when a step timed out (the test has failed then).
std::pair<CNetJoinedSession*, CNetJoinedSession*> NetHostAndJoin(CNetConnectionDPlay& host,
                                                                 CNetConnectionDPlay& client, uint16_t port);

// A fixture with a temporary user folder whose "NET" lines go to the
// logger's history.
class CNetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::vector<std::string> NetLines() const;
  bool HasLine(const std::string& line) const;
  bool HasLineStartingWith(const std::string& prefix) const;

  // The reason a join of the host on 127.0.0.1 fails with, or 0 when it succeeds.
  uint32_t TryJoin(CNetConnectionDPlay& client, const std::vector<CNetConnection*>& pump, uint16_t port,
                   const std::string& connectData, const std::u16string& password = u"");
  // A client of `host` on 127.0.0.1 that joined; returns its session.
  CNetJoinedSession* Join(CNetConnectionDPlay& client, const std::vector<CNetConnection*>& pump, uint16_t port,
                          const std::string& connectData = "hello", const std::u16string& password = u"");

  std::unique_ptr<CTestTempFolder> m_folder;
  std::unique_ptr<CTestWorkingFolder> m_cwd;
};

// A clock the test sets, in milliseconds.
class CNetTestClock : public plat::IPlatClock {
 public:
  int64_t GetCounter() override { return now; }
  int64_t GetFrequency() override { return 1000; }
  int64_t now = 1000000;
};
