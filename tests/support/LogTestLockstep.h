#pragma once
// Network games of the session tests: a map with a human slot per peer,
// the setup a network start gives (every player's global player is its
// network id), and a harness that runs N peers frame by frame over any
// transport (the in-process hub or real connections), each on a clock of
// its own, and keeps every peer's checksum after each step it ran.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "log/LogGameStart.h"
#include "log/LogSync.h"
#include "support/LogTestSession.h"

class CNetJoinedSession;
struct SGdPlugins;

// A map whose team "left" has `slots` human slots "pl_P1" ... with kits
// "kit1" ...; a quiet map has neither the fighting figures nor the stand-in
// actors.
void LogTestWriteNetworkMap(const std::string& path, uint32_t seed, uint32_t slots, bool quiet = false);
// Human players with the network ids as global players, in slot order.
SGameSetup LogTestNetworkSetup(const std::vector<uint32_t>& ids, uint32_t local, uint32_t gameMode = 1);

class CTestLockstep {
 public:
  struct SPeer {
    CNetJoinedSession* session = nullptr;
    CTestClock clock;
    std::unique_ptr<CLogGameStart> game;
    std::map<uint32_t, uint32_t> sums;  // step -> checksum after it
    bool silent = false;                // neither updates nor ticks
  };
  // The transport's part of a frame: deliver what is due to peer i.
  using Update = std::function<void(size_t peer)>;
  // Commands given before peer i's tick of the frame.
  using Commands = std::function<void(size_t peer, uint32_t frame, CLogCmdSender& sender)>;

  // `scripts` installs a script runtime in place of the test one (for tests
  // that link the game's own).
  explicit CTestLockstep(void (*scripts)(SGdPlugins&) = nullptr);
  ~CTestLockstep();

  // Starts every peer's game on the map; sessions[0] hosts. The host's
  // limits are read from the network settings unless given; with a movie
  // path the host records its replay there.
  void Start(const std::string& mapPath, const std::vector<CNetJoinedSession*>& sessions,
             const SLogSyncSettings& sync = {}, const SLogHostLimits* hostLimits = nullptr,
             const std::string& hostMovie = {});
  // One frame: every live peer gets its transport update, its commands, then
  // `dt` seconds on its clock and a tick.
  void Frame(const Update& update, float dt = 0.1f);
  // From now on the clocks follow the real clock, `rate` game seconds a
  // second, and frames ignore their `dt`: for real transports, whose round
  // trips take real time.
  void FollowRealTime(float rate = 1.0f);
  // Frames until every live peer ran `steps` steps or a peer found a desync;
  // false when `maxFrames` ran out first.
  bool RunSteps(uint32_t steps, const Update& update, uint32_t maxFrames, float dt = 0.1f);

  void SetCommands(Commands commands) { m_commands = std::move(commands); }
  // Whether each step's checksum is kept (on by default; costly).
  void KeepChecksums(bool keep) { m_checksums = keep; }
  SPeer& Peer(size_t i) { return *m_peers[i]; }
  size_t Size() const { return m_peers.size(); }
  uint32_t GetFrame() const { return m_frame; }
  uint32_t GetStep(size_t i) { return m_peers[i]->game->GetTrigger().GetStep(); }
  bool IsDesynced(size_t i);
  // Steps that peer i ran whose checksum differs on another peer that ran them.
  std::vector<uint32_t> Differences() const;
  // Drops peer i's game (it left).
  void Drop(size_t i) { m_peers[i]->game.reset(); }

 private:
  CTestLogSession m_env;
  std::vector<std::unique_ptr<SPeer>> m_peers;
  Commands m_commands;
  uint32_t m_frame = 0;
  bool m_checksums = true;
  float m_realRate = 0.0f;
  std::chrono::steady_clock::time_point m_realStart;
  float m_realBase = 0.0f;
};
