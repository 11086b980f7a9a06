// The host's relay on its own (its order budget, its tracking of sends): the
// hub's sessions, a manual clock and messages handed straight to the host's
// trigger.
#include <gtest/gtest.h>

#include <fstream>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "log/LogCommands.h"
#include "log/LogMessages.h"
#include "log/LogTriggerMultiPlayer.h"
#include "net/NetMsg.h"
#include "support/LogTestSession.h"
#include "support/NetTestHub.h"
#include "support/NetTestKit.h"

namespace {

class LogHostBudgetTest : public CNetTest {
 protected:
  void SetUp() override {
    CNetTest::SetUp();
    // The trigger's lines reach the history.
    std::ofstream("logconfig.xml") << "<config><log><rules><rule module=\"GD\" warnlevel=\"INFO\" output=\"CONSOLE\"/>"
                                      "</rules></log></config>";
    CDbgLogger::Instance()->LoadRules();
  }

  static void Send(CLogTriggerMultiPlayerHost& host, uint32_t sender, uint16_t kind, const CBaseMemoryStreamOutput& p) {
    const CBaseMemoryStreamInput in(p.GetData(), p.GetSize(), false);
    host.OnMessage(sender, CNetMsg(kind, kNetChannelLogic, 0, in));
  }
  static void Order(CLogTriggerMultiPlayerHost& host, uint32_t sender) {
    CBaseMemoryStreamOutput record(0);
    LogCmdWrite(record, SLogCmdKillFigure{sender, 7});
    CBaseMemoryStreamOutput payload(0);
    LogWriteMsg(payload, SLogMsgCommand{kLogCmdKillFigure,
                                        std::vector<uint8_t>(record.GetData(), record.GetData() + record.GetSize())});
    Send(host, sender, kLogMsgCommand, payload);
  }
  size_t Lines(const std::string& text) {
    size_t n = 0;
    for (const std::string& line : NetLines()) n += line.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(LogHostBudgetTest, AFloodingPlayerLosesWhatIsOverItsBudgetWithALineASecond) {
  CNetTestHub hub;
  CNetJoinedSession* session = hub.AddPeer();
  hub.AddPeer();
  hub.AddPeer();
  CTestClock clock;
  clock.time = 10.0f;
  CLogTriggerMultiPlayerHost host(session, {1, 2, 3}, 10.0f, &clock);
  SLogHostLimits limits;
  limits.ordersPerStep = 5;
  host.SetLimits(limits);
  const CBaseMemoryStreamOutput none(0);
  for (uint32_t id : {1u, 2u, 3u}) Send(host, id, kLogMsgLoaded, none);
  // 3 s: player 2 gives 20 orders a step, player 3 its budget of 5.
  for (uint32_t step = 1; step <= 30; ++step) {
    clock.time += 0.1f;
    for (uint32_t id : {1u, 2u, 3u}) {
      CBaseMemoryStreamOutput report(4);
      StreamWrite<uint32_t>(report, step);
      Send(host, id, kLogMsgStepReport, report);
    }
    host.Update();
    for (int k = 0; k < 20; ++k) Order(host, 2);
    for (int k = 0; k < 5; ++k) Order(host, 3);
  }
  // At first what the steps before left (the execution step starts at 6),
  // then 5 a step (a step's worth more or less as the float clock crosses
  // the step boundaries).
  EXPECT_NEAR(double(host.GetDroppedOrderCount()), 30.0 * 20.0 - (30.0 + 29.0 * 5.0), 5.0);
  EXPECT_EQ(Lines("player 2 gives more than 5 orders a step;"), 3u);
  EXPECT_EQ(Lines("player 3 gives more"), 0u);
  // A player silent for 30 steps may give a second's worth at once (ten
  // steps of budget), no more.
  const uint64_t before = host.GetDroppedOrderCount();
  for (int k = 0; k < 100; ++k) Order(host, 1);
  EXPECT_EQ(host.GetDroppedOrderCount() - before, 50u);
}

// A session may complete a relayed send before the send returns its handle.
// Completions of sends the host never tracked (its step limits, its own
// reports: thousands in a long game) must not crowd those out: the relayed
// orders complete and the step limit moves on past their step.
TEST_F(LogHostBudgetTest, CompletionsOfUntrackedSendsNeverHoldTheLimit) {
  class CCompletingSession : public CNetTestHubSession {
   public:
    using CNetTestHubSession::CNetTestHubSession;
    uint32_t SendTo(uint32_t playerId, uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                    uint32_t context) override {
      const uint32_t handle = CNetTestHubSession::SendTo(playerId, channel, kind, payload, context);
      if (handle) OnSendComplete(handle);
      return handle;
    }
  };
  CNetTestHub hub;
  for (int i = 0; i < 3; ++i) hub.AddPeer();
  CCompletingSession session(hub, 1, true);
  for (uint32_t id : {1u, 2u, 3u}) session.OnCreatePlayer(id);
  CTestClock clock;
  clock.time = 10.0f;
  CLogTriggerMultiPlayerHost host(&session, {1, 2, 3}, 10.0f, &clock);
  const CBaseMemoryStreamOutput none(0);
  for (uint32_t id : {1u, 2u, 3u}) Send(host, id, kLogMsgLoaded, none);
  for (uint32_t handle = 1000000; handle < 1005000; ++handle) session.OnSendComplete(handle);
  for (int k = 0; k < 10; ++k) Order(host, 2);
  EXPECT_EQ(host.GetOutstandingCount(), 0u);
  for (uint32_t id : {1u, 2u, 3u}) {
    CBaseMemoryStreamOutput report(4);
    StreamWrite<uint32_t>(report, 100);
    Send(host, id, kLogMsgStepReport, report);
  }
  clock.time += 0.2f;
  host.Update();
  EXPECT_GE(host.GetStepLimit(), 100u);
}

}  // namespace

namespace {

// Every player reports the last step a step number holds: the limits the
// host computes from it stay at that step.
TEST_F(LogHostBudgetTest, AStepReportAtTheLastStepNumberKeepsTheLimitsInRange) {
  CNetTestHub hub;
  for (int i = 0; i < 2; ++i) hub.AddPeer();
  CNetTestHubSession session(hub, 1, true);
  for (uint32_t id : {1u, 2u}) session.OnCreatePlayer(id);
  CTestClock clock;
  clock.time = 10.0f;
  CLogTriggerMultiPlayerHost host(&session, {1, 2}, 10.0f, &clock);
  const CBaseMemoryStreamOutput none(0);
  for (uint32_t id : {1u, 2u}) Send(host, id, kLogMsgLoaded, none);
  for (uint32_t id : {1u, 2u}) {
    CBaseMemoryStreamOutput report(4);
    StreamWrite<uint32_t>(report, 0xFFFFFFF0u);
    Send(host, id, kLogMsgStepReport, report);
  }
  clock.time += 0.2f;
  host.Update();
  EXPECT_GE(host.GetStepLimit(), 100u);
}

}  // namespace
