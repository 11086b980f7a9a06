/*
 * Runs several peers of one network game in a single process over a simulated hub and checks that
 * their games stay in lockstep. The fixture builds the hub, one session per peer and a shared map,
 * then hands them to a lockstep driver; tests script orders by peer and frame, advance frames, and
 * compare steps, recorded game-data calls and checksums. Peer 0 is the host, whose step limit
 * paces everyone. Game services are reached through a current game, so code that reads or changes
 * one peer's game makes that game current first. The command validator is tested without a
 * network, on serialized records.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/BaseMemoryStream.h"
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogCmdSender.h"
#include "log/LogCmdValidator.h"
#include "log/LogCommands.h"
#include "log/LogMessages.h"
#include "log/LogPlayers.h"
#include "log/LogTriggerMultiPlayer.h"
#include "log/LogTypeNetworked.h"
#include "net/NetMsg.h"
#include "content/GdTestEntities.h"
#include "support/LogTestLockstep.h"
#include "support/NetTestHub.h"
#include "content/TempFolder.h"

namespace {
// Game-data calls with the step of the game that made them.
class CStepRecorder : public CGdCommandsObserver {
 public:
  // Installing the recorder hands back the observer it replaces, which the destructor puts back.
  // Nested recorders must therefore end in the reverse order of their creation, as locals do.
  CStepRecorder() : m_previous(CGdCommands::SetObserver(this)) {}
  ~CStepRecorder() override { CGdCommands::SetObserver(m_previous); }
  void OnCommand(const std::string& call) override {
    const CGdTriggerManager* t = GetGdTriggerManager();
    // One recorder hears the games of all peers, since they share the process, so an order
    // executed by two peers shows up twice. The step is taken from whichever game is current
    // during the call, or 0 when there is no trigger manager.
    calls.push_back(std::to_string(t ? t->GetCurrentStep() : 0) + ": " + call);
  }
  std::vector<std::string> calls;

 private:
  CGdCommandsObserver* m_previous;
};

// The sync records that reach the host: sender and step.
class CSyncTap : public CNetJoinedSessionListener {
 public:
  void OnMessage(uint32_t sender, const CNetMsg& msg) override {
    SLogMsgSync sync;
    // Other kinds and sync messages that cannot be read are passed over, so the tap can listen to
    // all the traffic of a session.
    if (msg.GetKind() != kLogMsgSync || !LogReadMsg(msg, sync)) return;
    // The message carries the sync record as a serialized block of its own, which needs a second
    // read to get at its step.
    CBaseMemoryStreamInput in(sync.record.data(), static_cast<uint32_t>(sync.record.size()), false);
    steps[sender].push_back(SLogSyncRecord::Read(in).step);
  }
  std::map<uint32_t, std::vector<uint32_t>> steps;
};

class LogLockstepTest : public ::testing::Test {
 protected:
  // The order matters: sessions come from the hub, and the map must be on disk before the lockstep
  // driver loads it. The first peer added becomes index 0, the host. The same seed goes to the hub
  // and the map, so a case can be repeated.
  void Start(uint32_t peers, uint32_t seed = 1, const SLogSyncSettings& sync = {}) {
    hub = std::make_unique<CNetTestHub>(seed);
    std::vector<CNetJoinedSession*> sessions;
    for (uint32_t i = 0; i < peers; ++i) sessions.push_back(hub->AddPeer());
    const std::string map = tmp.Path() + "/net.map";
    LogTestWriteNetworkMap(map, seed, peers);
    lockstep.Start(map, sessions, sync);
  }
  // The driver calls the result for a peer by its index. The hub's clock moves on only at index 0,
  // once per round over the peers, so that a frame is equally long for all. The lambda keeps a
  // pointer to the fixture and must not outlive it.
  CTestLockstep::Update Update() {
    return [this](size_t i) {
      if (i == 0) hub->NextFrame();
      // A peer whose game has been dropped gets no more hub updates; its session may already be
      // gone.
      if (lockstep.Peer(i).game) hub->Update(lockstep.Peer(i).session->GetLocalPlayerId());
    };
  }
  // Goods of kind 1 of peer i's player, as peer 0's game has them.
  uint32_t Goods(size_t i) {
    // The player lookup takes only the network id and searches the current game. Peer 0's game
    // stays current afterwards.
    lockstep.Peer(0).game->GetSession().GetGdMain()->MakeCurrent();
    const CGdPlayerBase* player = LogGetPlayerByGlobalPlayer(lockstep.Peer(i).session->GetLocalPlayerId());
    return player ? player->GetGoodAmount(1) : 0;
  }
  // Once the game runs, peer 1 gives `flood` orders a frame (a step), peer 2
  // one, for 40 frames; the host lets each player 10 a step. Then everything
  // settles.
  void Flood(uint32_t flood) {
    // Three peers, so that the flooding player, a modest player and the host are all different.
    Start(3);
    SLogHostLimits limits;
    limits.ordersPerStep = 10;
    lockstep.Peer(0).game->GetHost()->SetLimits(limits);
    // Goods held before the flood are noted, so the tests compare what was gained, whatever the
    // players started with.
    base1 = Goods(1);
    base2 = Goods(2);
    lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender& sender) {
      // Orders go out in frames 5 to 44, which is 40 frames: a flood of 25 makes 1000 orders from
      // peer 1 against 40 from peer 2.
      if (frame < 5 || frame >= 45) return;
      const uint32_t count = peer == 1 ? flood : peer == 2 ? 1 : 0;
      for (uint32_t k = 0; k < count; ++k) sender.SendConsoleCmdGiveGood(1);
    });
    for (int f = 0; f < 5; ++f) lockstep.Frame(Update());
    const uint32_t before = lockstep.GetStep(0);
    for (int f = 0; f < 40; ++f) lockstep.Frame(Update());
    // Only the 40 flooded frames count here; the 30 that follow let orders still under way be
    // executed before the goods are compared.
    stepsDuringFlood = lockstep.GetStep(0) - before;
    for (int f = 0; f < 30; ++f) lockstep.Frame(Update());
  }
  uint32_t base1 = 0, base2 = 0, stepsDuringFlood = 0;

  // Gives the id of the player's entity inside the game, which is not the network id that the
  // session knows. The peer asked about is left as the current game.
  uint32_t PlayerEntity(size_t peer) {
    CLogTypeBase& s = lockstep.Peer(peer).game->GetSession();
    s.GetGdMain()->MakeCurrent();
    return s.GetCmdSender()->GetLocalPlayer()->GetId();
  }

  // Members are destroyed from the last to the first: the games go before the hub that made their
  // sessions, and both go before the folder that holds the map.
  CTestTempFolder tmp{true};
  std::unique_ptr<CNetTestHub> hub;
  CTestLockstep lockstep;
};
}  // namespace

TEST_F(LogLockstepTest, HostLimitsWithoutReportsAndSameFrameCommands) {
  Start(2);
  CLogTriggerMultiPlayerHost* host = lockstep.Peer(0).game->GetHost();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(lockstep.Peer(1).game->GetHost(), nullptr);
  // Before any report the limit is five steps past step 0, and new orders are meant for the step
  // just after it.
  EXPECT_EQ(host->GetStepLimit(), 5u);
  EXPECT_EQ(host->GetExecutionStep(), 6u);

  // Both peers give an order in the same frame; the client's names the
  // host's player, which the host's check replaces by the client's own.
  const uint32_t hostPlayer = PlayerEntity(0), clientPlayer = PlayerEntity(1);
  lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (frame != 12) return;
    // Both peers send the host's player id; the second number, 500 or 501, tells afterwards whose
    // order a recorded call came from.
    sender.Send(SLogCmdKillFigure{hostPlayer, 500u + static_cast<uint32_t>(peer)});
  });
  CStepRecorder recorder;
  ASSERT_TRUE(lockstep.RunSteps(40, Update(), 400));
  // Two orders, each executed by two games, make four calls.
  ASSERT_EQ(recorder.calls.size(), 4u);
  // Takes the step in front of the colon, so "17: DoCmdKillFigure ..." gives "17". The step itself
  // is left open; what counts is that all four calls carry the same one.
  const std::string step = recorder.calls[0].substr(0, recorder.calls[0].find(':'));
  const std::vector<std::string> once = {step + ": DoCmdKillFigure " + std::to_string(hostPlayer) + " 500",
                                         step + ": DoCmdKillFigure " + std::to_string(clientPlayer) + " 501"};
  // Each game executes its whole step before the other's turn, so the calls come in pairs by game.
  // Equal pairs mean the same orders in the same sequence, the host's first.
  EXPECT_EQ(std::vector<std::string>(recorder.calls.begin(), recorder.calls.begin() + 2), once);
  EXPECT_EQ(std::vector<std::string>(recorder.calls.begin() + 2, recorder.calls.end()), once);
  EXPECT_TRUE(lockstep.Differences().empty());
}

TEST_F(LogLockstepTest, ASilentPeerHoldsEveryoneAtItsReportPlusFive) {
  Start(3);
  ASSERT_TRUE(lockstep.RunSteps(30, Update(), 300));
  lockstep.Peer(2).silent = true;
  // The step at which the peer falls silent. The host hears of no later one, so the limit can rise
  // to five past it and no further.
  const uint32_t last = lockstep.GetStep(2);
  // Five seconds: within the peer time-out.
  for (int i = 0; i < 50; ++i) lockstep.Frame(Update());
  EXPECT_EQ(lockstep.GetStep(0), last + 5);
  EXPECT_EQ(lockstep.GetStep(1), last + 5);
  EXPECT_EQ(lockstep.Peer(0).game->GetHost()->GetStepLimit(), last + 5);
  // Back again, it catches up and all go on.
  lockstep.Peer(2).silent = false;
  // The target lies well beyond the held limit, so reaching it proves that the reports of the
  // returning peer raise the limit again.
  ASSERT_TRUE(lockstep.RunSteps(last + 40, Update(), 400));
  EXPECT_TRUE(lockstep.Differences().empty());
}

// A player who stays behind the limit without a further step is dropped
// after the peer time-out, and the others go on; a hitch of the host's own
// frame is not counted against the players.
TEST_F(LogLockstepTest, APlayerBehindTheLimitIsDroppedAfterThePeerTimeOutAHostHitchNotCounted) {
  Start(3);
  SLogHostLimits limits;
  // Two seconds, or 20 ordinary frames of a tenth of a second, keep the wait short enough to count
  // out below.
  limits.peerTimeoutMs = 2000;
  lockstep.Peer(0).game->GetHost()->SetLimits(limits);
  ASSERT_TRUE(lockstep.RunSteps(30, Update(), 300));
  const uint32_t stuck = lockstep.Peer(2).session->GetLocalPlayerId();
  lockstep.Peer(2).silent = true;
  const uint32_t last = lockstep.GetStep(2);
  // The others wait at the limit after five frames; then a frame of five
  // seconds counts as half of one.
  for (int i = 0; i < 10; ++i) lockstep.Frame(Update());
  EXPECT_EQ(lockstep.GetStep(0), last + 5);
  // The wait so far is about half a second. Counted in full, this frame would bring it to 5.5
  // seconds and the player would be kicked at once.
  lockstep.Frame(Update(), 5.0f);
  // Half a second of waiting, half a second for the long frame and half a second here make about
  // 1.5 seconds, still under the limit of 2.
  for (int i = 0; i < 5; ++i) lockstep.Frame(Update());
  EXPECT_NE(hub->Peer(stuck), nullptr) << "held for about one and a half seconds";
  // Another second brings the wait to about 2.5 seconds, past the time-out.
  for (int i = 0; i < 10; ++i) lockstep.Frame(Update());
  EXPECT_EQ(hub->Peer(stuck), nullptr) << "kicked";
  // The hub has removed the player, so the driver must stop running its game before the remaining
  // peers go on.
  lockstep.Drop(2);
  ASSERT_TRUE(lockstep.RunSteps(last + 30, Update(), 300));
  // Asked of a client's session, to show that the removal reached the other players and not just
  // the host.
  EXPECT_EQ(lockstep.Peer(1).session->FindPlayer(stuck), nullptr);
  EXPECT_TRUE(lockstep.Differences().empty());
}

TEST_F(LogLockstepTest, UnacknowledgedStepsCapTheLimit) {
  Start(2);
  hub->SetCompletions(0, 100);  // no completion ever arrives
  lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    // A single order in the middle of the run, so that the held steps include one with content.
    if (peer == 1 && frame == 20) sender.SendConsoleCmdGiveGood(5);
  });
  for (int i = 0; i < 120; ++i) lockstep.Frame(Update());
  CLogTriggerMultiPlayerHost* host = lockstep.Peer(0).game->GetHost();
  EXPECT_GT(host->GetOutstandingCount(), 0u);
  // The limit stays under the execution step, as it does at the start with 5 against 6. That the
  // game is really held shows in the next twenty frames, during which the host's step must not
  // move.
  EXPECT_LT(host->GetStepLimit(), host->GetExecutionStep());
  const uint32_t held = lockstep.GetStep(0);
  for (int i = 0; i < 20; ++i) lockstep.Frame(Update());
  EXPECT_EQ(lockstep.GetStep(0), held);
}

// Messages for the host (commands, reports, sync records, loaded) go to
// the host alone: on a client the session's send to the host reaches every
// player, and the others would only drop them.
TEST_F(LogLockstepTest, MessagesForTheHostReachTheHostAlone) {
  // Counts the messages a session receives by kind; a kind that never came reads as 0.
  struct CKindTap : CNetJoinedSessionListener {
    void OnMessage(uint32_t, const CNetMsg& msg) override { ++kinds[msg.GetKind()]; }
    std::map<uint16_t, int> kinds;
  };
  Start(3);
  // Peer 2 is the witness: it neither sends the orders nor hosts, so a message for the host that
  // turns up there was spread too widely.
  CKindTap host, client;
  lockstep.Peer(0).session->AddListener(&host, "test");
  lockstep.Peer(2).session->AddListener(&client, "test");
  lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (peer == 1 && frame % 5 == 0) sender.SendConsoleCmdGiveGood(1);
  });
  ASSERT_TRUE(lockstep.RunSteps(40, Update(), 400));
  for (uint16_t kind : {kLogMsgCommand, kLogMsgStepReport, kLogMsgSync}) {
    SCOPED_TRACE(kind);
    EXPECT_GT(host.kinds[kind], 0);
    EXPECT_EQ(client.kinds[kind], 0);
  }
  // Proves that the client's tap does hear traffic; without this, the zeros above would also hold
  // for a tap that receives nothing.
  EXPECT_GT(client.kinds[kLogMsgStep], 0);
  // The taps are locals while the sessions live on in the fixture, so they are taken off before
  // the test body ends.
  lockstep.Peer(0).session->RemoveListener(&host);
  lockstep.Peer(2).session->RemoveListener(&client);
}

// Getting on and off the mount is part of the command: on both peers the
// avatar flies while it rides and steps aside by (1, -1, 0) each time, at
// the same step, and the checksums stay equal.
TEST_F(LogLockstepTest, TheMountCommandMovesTheAvatarAlikeOnEveryPeer) {
  Start(2);
  const uint32_t owner = PlayerEntity(1);
  uint32_t avatarId = 0;
  // The avatar is created directly in each game and not by a command, so both games must do
  // exactly the same before the first frame. Otherwise the ids or checksums would differ from the
  // outset.
  for (size_t i = 0; i < 2; ++i) {
    lockstep.Peer(i).game->GetSession().GetGdMain()->MakeCurrent();
    CTestFigure* avatar = GdTestSpawn<CTestFigure>(CGeoVector3{20.0f, 0.0f, 20.0f});
    avatar->SetOwnerId(owner);
    avatar->SetTask(3);
    auto* player = dynamic_cast<CGdPlayerBase*>(GetGdIdAdministration()->GetEntity(owner));
    ASSERT_NE(player, nullptr);
    player->SetAvatarFigure(avatar->GetId());
    if (i == 0) avatarId = avatar->GetId();
    // The command and the later lookups use one id for both games, which works only if both gave
    // the avatar the same one.
    EXPECT_EQ(avatar->GetId(), avatarId);
  }
  lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (peer != 1) return;
    // The second value is 1 to get on and 0 to get off; thirty frames between the two leave time
    // to see the riding state.
    if (frame == 10) sender.Send(SLogCmdDragonToggle{owner, 1, 7});
    if (frame == 40) sender.Send(SLogCmdDragonToggle{owner, 0, 0});
  });
  struct SState {
    uint32_t flags;
    CGeoVector3 position;
  };
  auto state = [&](size_t i) {
    lockstep.Peer(i).game->GetSession().GetGdMain()->MakeCurrent();
    const auto* avatar = dynamic_cast<const CGdFigure*>(GetGdIdAdministration()->GetEntity(avatarId));
    // A missing avatar gives flags that no state here has, so it is noted as one more change and
    // breaks the count of three below.
    return avatar ? SState{avatar->GetFlags(), avatar->GetPosition()} : SState{0xFFFFFFFFu, {}};
  };
  std::vector<std::pair<uint32_t, SState>> seen[2];
  for (int f = 0; f < 80; ++f) {
    lockstep.Frame(Update());
    for (size_t i = 0; i < 2; ++i) {
      const SState s = state(i);
      // A state is noted only when the flags or x differ from the last one. Height is left out,
      // since it may change while the avatar rises or sinks and would add entries.
      if (seen[i].empty() || seen[i].back().second.flags != s.flags ||
          seen[i].back().second.position.x != s.position.x)
        seen[i].push_back({lockstep.GetStep(i), s});
    }
  }
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The three states are before, riding and after. Asserted first, because the checks below
    // index all three.
    ASSERT_EQ(seen[i].size(), 3u);
    EXPECT_EQ(seen[i][0].second.flags & 1u, 0u);
    EXPECT_EQ(seen[i][1].second.flags & 1u, 1u);
    EXPECT_EQ(seen[i][2].second.flags & 1u, 0u);
    // The height follows the ground (a flier's is 7 m above it): alike on both.
    const float expected[3][3] = {{20, 0, 20}, {21, -1, 20}, {22, -2, 20}};
    for (int k = 0; k < 3; ++k) {
      // Each command adds 1 to x, so it runs 20, 21, 22 while z stays at 20.
      EXPECT_FLOAT_EQ(seen[i][k].second.position.x, expected[k][0]);
      EXPECT_FLOAT_EQ(seen[i][k].second.position.z, expected[k][2]);
      // Height has no fixed expected value; it must equal peer 0's exactly, as any rounding
      // difference between the games would be a lockstep error.
      EXPECT_EQ(seen[i][k].second.position.y, seen[0][k].second.position.y);
    }
  }
  EXPECT_TRUE(lockstep.Differences().empty());
}

// One network condition for the long run: {4, 10, 5} is four peers, random message delays with 10
// as their bound, and seed 5 for both hub and map.
struct SLockstepCase {
  uint32_t peers;
  uint32_t maxDelay;
  uint32_t seed;
};

class LogLockstepRun : public LogLockstepTest, public ::testing::WithParamInterface<SLockstepCase> {};

TEST_P(LogLockstepRun, TwoThousandStepsWithIdenticalChecksums) {
  const SLockstepCase c = GetParam();
  Start(c.peers, c.seed);
  hub->SetRandomDelays(c.maxDelay);
  hub->SetCompletions(1, 0);
  CSyncTap tap;
  lockstep.Peer(0).session->AddListener(&tap, "test");
  lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    // Each peer orders every seventh frame, shifted by its index: peer 1 at frames 6, 13, 20, peer
    // 2 at 5, 12, 19. The value differs too, such as 12 for peer 1 at frame 6, so orders from
    // different peers are seldom alike.
    if ((frame + peer) % 7 == 0) sender.SendConsoleCmdGiveGood(static_cast<uint32_t>(frame * (peer + 1)));
  });
  ASSERT_TRUE(lockstep.RunSteps(2000, Update(), 40000));
  for (size_t i = 0; i < lockstep.Size(); ++i) {
    EXPECT_GE(lockstep.GetStep(i), 2000u);
    // Reaching the step count is not enough by itself; no peer may have noticed a difference on
    // the way.
    EXPECT_FALSE(lockstep.IsDesynced(i));
  }
  EXPECT_TRUE(lockstep.Differences().empty());
  // Every peer's sync records go to the host after steps 8, 16, 24 ...
  for (uint32_t id : hub->PeerIds()) {
    const std::vector<uint32_t>& steps = tap.steps[id];
    // Looking up a peer that sent nothing creates an empty list, which stops here before the first
    // three entries are read.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(steps.begin(), steps.begin() + 3), (std::vector<uint32_t>{8, 16, 24}));
  }
  lockstep.Peer(0).session->RemoveListener(&tap);
  // The goods the peers gave themselves arrived (and, by the checksums,
  // alike everywhere).
  lockstep.Peer(0).game->GetSession().GetGdMain()->MakeCurrent();
  // Reads the last peer's player in peer 0's game, so the goods must have travelled through the
  // host's steps.
  EXPECT_GT(LogGetPlayerByGlobalPlayer(hub->PeerIds().back())->GetGoods().at(1).amount, 0u);
}

// The first case has no delays and serves as the plain run; the others add delays and then more
// peers.
INSTANTIATE_TEST_SUITE_P(Peers, LogLockstepRun,
                         ::testing::Values(SLockstepCase{2, 0, 3}, SLockstepCase{2, 10, 4}, SLockstepCase{4, 10, 5},
                                           SLockstepCase{4, 3, 6}));

TEST_F(LogLockstepTest, APlantedDifferenceStopsEveryPeerAtOneStep) {
  Start(3);
  ASSERT_TRUE(lockstep.RunSteps(20, Update(), 200));
  // One peer's generator runs one draw ahead.
  lockstep.Peer(2).game->GetSession().GetGdMain()->MakeCurrent();
  // The generator belongs to the current game, so the call before this one decides which peer goes
  // astray. The drawn value is not needed; the draw alone shifts everything drawn later.
  GetGdRandom()->Next(100);
  // Sync records come every eight steps, so the difference is noticed some steps after it was
  // planted; 200 frames leave ample room.
  for (int i = 0; i < 200; ++i) lockstep.Frame(Update());
  std::vector<uint32_t> stopped;
  for (size_t i = 0; i < lockstep.Size(); ++i) {
    EXPECT_TRUE(lockstep.IsDesynced(i));
    stopped.push_back(lockstep.GetStep(i));
  }
  // All must stop at the same step, including the two peers that agree with each other, so each
  // entry is compared with the first.
  EXPECT_EQ(stopped, std::vector<uint32_t>(stopped.size(), stopped.front()));
  // Only the random word differs: no dump files.
  const std::string folder = CFsFileSystem::MakeUserFilePath("");
  // Iterating over a folder that does not exist would throw, and a missing folder also means no
  // dump was written.
  if (std::filesystem::exists(folder)) {
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      // Searching backwards from position 0 can match only at the very start, so this asks whether
      // the name begins with "Desync".
      EXPECT_EQ(e.path().filename().string().rfind("Desync", 0), std::string::npos) << e.path();
    }
  }
}

TEST_F(LogLockstepTest, APlayerWhoLeavesIsRemovedEverywhereAtOneStep) {
  Start(3);
  ASSERT_TRUE(lockstep.RunSteps(20, Update(), 200));
  // Both ids are read while the peer is still there; after the drop neither its session nor its
  // game can be asked.
  const uint32_t leaver = lockstep.Peer(2).session->GetLocalPlayerId();
  const uint32_t entity = PlayerEntity(2);
  CStepRecorder recorder;
  struct CStartTap : CNetJoinedSessionListener {
    // Attached when the game has already run 20 steps, so any start message counted here would be
    // a second start.
    void OnMessage(uint32_t, const CNetMsg& msg) override { starts += msg.GetKind() == kLogMsgStart; }
    int starts = 0;
  } starts;
  lockstep.Peer(1).session->AddListener(&starts, "test");
  // The driver lets go of the peer first, because its session comes from the hub, which removes it
  // next.
  lockstep.Drop(2);
  hub->RemovePeer(leaver);
  ASSERT_TRUE(lockstep.RunSteps(60, Update(), 300));
  lockstep.Peer(1).session->RemoveListener(&starts);
  EXPECT_EQ(starts.starts, 0) << "the game started once";
  // One call from each of the two remaining games. The text includes the step, so equal strings
  // also mean the same step.
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0], recorder.calls[1]);
  EXPECT_NE(recorder.calls[0].find("DoCmdPlayerLeft " + std::to_string(entity)), std::string::npos);
  for (size_t i = 0; i < 2; ++i) {
    lockstep.Peer(i).game->GetSession().GetGdMain()->MakeCurrent();
    EXPECT_EQ(LogGetPlayerByGlobalPlayer(leaver), nullptr);
  }
  EXPECT_TRUE(lockstep.Differences().empty());
}

// Checks the host's gate for commands: ids that say who is acting are overwritten with the
// sender's own, while records the sender may not give are refused.
TEST(CLogCmdValidator, StampsAndRefuses) {
  CTestLogSession kit;
  CGdMain main(64, 64, false);
  // The fields are the network player, its player entity (0 for none), whether it is the host, and
  // the game mode, where 1 is a single-player game.
  const SLogCmdSenderInfo client{7, 0, false, 1};
  // Serializes the record as a sender would and returns only the verdict. Stamping happens in the
  // byte buffer, which is local here, so the stamped bytes are checked separately below.
  auto check = [](const SLogCmdSenderInfo& sender, const auto& record) {
    CBaseMemoryStreamOutput out;
    LogCmdWrite(out, record);
    std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
    return LogValidateCommand(sender, std::decay_t<decltype(record)>::kId, bytes);
  };
  struct SCase {
    const char* what;
    bool expected;
    bool result;
  };
  const SLogCmdSenderInfo withPlayer{7, 3, false, 1};
  const SLogCmdSenderInfo coop{7, 3, false, kGdGameModeCoop};
  const SLogCmdSenderInfo versus{7, 3, false, kGdGameModeVersus};
  const SLogCmdSenderInfo host{1, 2, true, kGdGameModeCoop};
  // The verdicts are computed while the table is built; the loop below only compares them. A wrong
  // player id such as 99 is corrected and passes, but a figure id such as 12345 that is not the
  // sender's is refused.
  const SCase cases[] = {
      {"player field without a player entity", false, check(client, SLogCmdKillFigure{3, 4})},
      {"player field stamped", true, check(withPlayer, SLogCmdKillFigure{99, 4})},
      {"global player stamped", true, check(client, SLogCmdGroupDelete{99, 1})},
      {"actor not the sender's", false, check(withPlayer, SLogCmdCastSpell{12345, 1, {}, 0})},
      {"stop of a figure not the sender's", false, check(withPlayer, SLogCmdFigureStop{3, 12345})},
      {"cheat in co-op", false, check(coop, SLogCmdActivateCheat{3, 1, 0, 0, 0, 5, 0})},
      {"avatar to a point in versus", false, check(versus, SLogCmdActivateCheat{3, 4, 0, 12.5f, 30.25f, 0, 0})},
      {"cheat in single mode", true, check(withPlayer, SLogCmdActivateCheat{3, 1, 0, 0, 0, 5, 0})},
      // The console's script changes (4043: 2 a quest's state, 5 a machine's)
      // and placed units (4038) go only in single-player games.
      {"quest state in co-op", false, check(coop, SLogCmdScriptCheat{3, 2, 0, 0, 0, 1, 0, "Quest", ""})},
      {"machine state in co-op", false, check(coop, SLogCmdScriptCheat{3, 5, 0, 0, 0, 0, 0, "Machine", "State"})},
      {"placed unit in co-op", false, check(coop, SLogCmdPlaceUnit{{}, 5, 6, "RTS", "", 1, 1})},
      {"quest state in versus", false,
       check(SLogCmdSenderInfo{7, 3, false, kGdGameModeVersus}, SLogCmdScriptCheat{3, 2, 0, 0, 0, 1, 0, "Quest", ""})},
      {"machine state in versus", false,
       check(SLogCmdSenderInfo{7, 3, false, kGdGameModeVersus},
             SLogCmdScriptCheat{3, 5, 0, 0, 0, 0, 0, "Machine", "State"})},
      {"placed unit in versus", false,
       check(SLogCmdSenderInfo{7, 3, false, kGdGameModeVersus}, SLogCmdPlaceUnit{{}, 5, 6, "RTS", "", 1, 1})},
      {"machine state in single mode", true,
       check(withPlayer, SLogCmdScriptCheat{3, 5, 0, 0, 0, 0, 0, "Machine", "State"})},
      {"placed unit in single mode", true, check(withPlayer, SLogCmdPlaceUnit{{}, 5, 6, "RTS", "", 1, 1})},
      {"tutorial answer in co-op", false, check(coop, SLogCmdTutorialAnswer{3, "k", 1})},
      {"tutorial answer in versus", false,
       check(SLogCmdSenderInfo{7, 3, false, kGdGameModeVersus}, SLogCmdTutorialAnswer{3, "k", 1})},
      {"tutorial answer in single mode", true, check(withPlayer, SLogCmdTutorialAnswer{3, "k", 1})},
      {"desync dump from a client", false, check(withPlayer, SLogCmdDesyncDump{1, 1})},
      {"desync dump from the host", true, check(host, SLogCmdDesyncDump{7, 1})},
      {"player left from a client", false, check(withPlayer, SLogCmdPlayerLeft{3})},
      {"player left from the host", true, check(host, SLogCmdPlayerLeft{3})},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, c.expected);
  }
  // The stamped record, and records that do not read exactly.
  CBaseMemoryStreamOutput out;
  LogCmdWrite(out, SLogCmdKillFigure{99, 4});
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  ASSERT_TRUE(LogValidateCommand(withPlayer, kLogCmdKillFigure, bytes));
  // The claimed player 99 has become the sender's entity 3, while the figure id 4 is untouched;
  // both are 32-bit values with the low byte first.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 0, 0, 0, 4, 0, 0, 0}));
  // One byte too many is refused, so nothing can ride along behind a valid record; the three bytes
  // tried next are too short even for the first field.
  bytes.push_back(0);
  EXPECT_FALSE(LogValidateCommand(withPlayer, kLogCmdKillFigure, bytes));
  bytes.resize(3);
  EXPECT_FALSE(LogValidateCommand(withPlayer, kLogCmdKillFigure, bytes));
  EXPECT_FALSE(LogValidateCommand(withPlayer, 4020, bytes));
  // A refused cheat goes no further and is not stamped either.
  CBaseMemoryStreamOutput cheat;
  LogCmdWrite(cheat, SLogCmdActivateCheat{99, 4, 0, 12.5f, 30.25f, 0, 0});
  const std::vector<uint8_t> sent(cheat.GetData(), cheat.GetData() + cheat.GetSize());
  for (const SLogCmdSenderInfo& sender : {coop, versus}) {
    // Each sender starts from a fresh copy. After the refusal it must still hold the claimed 99,
    // byte for byte as sent.
    std::vector<uint8_t> record = sent;
    EXPECT_FALSE(LogValidateCommand(sender, kLogCmdActivateCheat, record));
    EXPECT_EQ(record, sent);
  }
}

TEST_F(LogLockstepTest, OrdersOverAPlayersBudgetForAStepAreDroppedAndTheGameKeepsItsPace) {
  Flood(25);
  CLogTriggerMultiPlayerHost* host = lockstep.Peer(0).game->GetHost();
  // About 15 of each 25 go, besides what the budget kept from the steps
  // before (at most ten steps' worth); the honest player loses nothing.
  const uint32_t executed = Goods(1) - base1;
  // Each order gives one good, so goods gained and orders dropped must add up to the 1000 sent;
  // none may vanish uncounted.
  EXPECT_EQ(executed + host->GetDroppedOrderCount(), 40u * 25u);
  // The upper bound is 510: 41 steps at 10 orders, plus 100 saved up from quiet steps. The lower
  // bound of 380 shows that the flooder still gets its regular share.
  EXPECT_LE(executed, 41u * 10u + 10u * 10u);
  EXPECT_GE(executed, 38u * 10u);
  EXPECT_EQ(Goods(2) - base2, 40u);
  // At most five of the 40 frames may pass without a step, so the flood does not slow the others
  // down.
  EXPECT_GE(stepsDuringFlood, 35u);
  EXPECT_EQ(host->GetOutstandingCount(), 0u);
  EXPECT_TRUE(lockstep.Differences().empty());
}

TEST_F(LogLockstepTest, OrdersWithinTheBudgetAreAllRelayed) {
  // Eight orders a frame stay under the budget of ten, so all 320 must arrive and the drop count
  // must stay at zero.
  Flood(8);
  EXPECT_EQ(lockstep.Peer(0).game->GetHost()->GetDroppedOrderCount(), 0u);
  EXPECT_EQ(Goods(1) - base1, 40u * 8u);
  EXPECT_EQ(Goods(2) - base2, 40u);
  EXPECT_TRUE(lockstep.Differences().empty());
}

// The host closes the session once everyone loaded; a player that joined
// while the others loaded and never reports is dropped after the time-out,
// and the game starts without it.
TEST_F(LogLockstepTest, AJoinerThatNeverLoadsIsDroppedAfterTheTimeOutAndTheSessionCloses) {
  Start(2);
  SLogHostLimits limits;
  limits.peerTimeoutMs = 2000;
  lockstep.Peer(0).game->GetHost()->SetLimits(limits);
  // Joins the hub but is not handed to the lockstep driver, so no game runs for it and it never
  // reports having loaded.
  CNetTestHubSession* stranger = hub->AddPeer();
  const uint32_t strangerId = stranger->GetLocalPlayerId();
  CNetJoinedSession* hostSession = lockstep.Peer(0).session;
  // Fifteen frames are about 1.5 seconds, under the time-out of 2, so the host must still be
  // waiting with its session open.
  for (int f = 0; f < 15; ++f) lockstep.Frame(Update());
  EXPECT_EQ(lockstep.GetStep(0), 0u) << "the game waits for the joiner while it may still load";
  EXPECT_FALSE(hostSession->IsClosed());
  // The time-out passes within the first few of these frames; the rest leave more than enough for
  // the 30 steps expected below.
  for (int f = 0; f < 60; ++f) lockstep.Frame(Update());
  EXPECT_EQ(hub->Peer(strangerId), nullptr) << "kicked";
  EXPECT_EQ(hostSession->FindPlayer(strangerId), nullptr);
  EXPECT_GE(lockstep.GetStep(0), 30u);
  EXPECT_GE(lockstep.GetStep(1), 30u);
  EXPECT_TRUE(hostSession->IsClosed());
  EXPECT_TRUE(lockstep.Differences().empty());
}
