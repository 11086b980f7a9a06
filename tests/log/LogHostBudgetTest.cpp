// The host's order budget on its own: the hub's sessions, a manual clock and
// messages handed straight to the host's trigger.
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

}  // namespace
