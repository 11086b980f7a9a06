// Hosting, joining and leaving again and again: the network threads come and
// go while the main thread runs the events (the thread checker's run).
#include <gtest/gtest.h>

#include "support/NetTestKit.h"

TEST_F(CNetTest, NetThreadHostJoinLeaveCycles) {
  const uint16_t port = NetFreePort();
  CNetConnectionDPlay host(u"Host", false, NetTestOptions(port));
  CNetConnectionDPlay client(u"Client", false, NetTestOptions(port));
  const std::vector<CNetConnection*> all{&host, &client};
  const std::string none, ping = "ping";
  for (int cycle = 0; cycle < 100; ++cycle) {
    SCOPED_TRACE(cycle);
    CNetJoinedSession* hs = host.StartHost(u"S", u"", 4, NetView(none), NetView(none));
    ASSERT_NE(hs, nullptr);
    CNetJoinedSession* cs = Join(client, all, port);
    ASSERT_NE(cs, nullptr);
    CNetSessionRecorder hostRec;
    hs->AddListener(&hostRec, "test");
    cs->SendToAll(kNetChannelLogic, 700, NetView(ping), 0);
    ASSERT_TRUE(NetPump(all, [&] { return hostRec.received.size() == 1; }));
    // Alternate who ends the session.
    if (cycle % 2) {
      cs->Leave();
      ASSERT_TRUE(NetPump(all, [&] { return hostRec.left.size() == 1; }));
      hs->RemoveListener(&hostRec);
      host.StopHost();
    } else {
      hs->RemoveListener(&hostRec);
      host.StopHost();
      ASSERT_TRUE(NetPump(all, [&] { return client.GetClientSession() == nullptr; }));
    }
  }
}
