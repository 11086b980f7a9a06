// The Internet client rooms over loopback, against a host the test plays and
// the matchmaking client on a scripted server: the host's published address is tried
// behind the "Connecting" box, the room joins and asks for the places; with
// no address left the failure box offers Retry, Cancel goes back to the
// lobby; losing the service ends the room.
#include <gtest/gtest.h>

#include <algorithm>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "mtm/MtMMainIrc.h"
#include "net/NetConnectionDPlay.h"
#include "pg/PGINetPrepareClient.h"
#include "pg/PGMultiplayerTexts.h"
#include "support/NetTestKit.h"
#include "support/MtMTestServer.h"
#include "ui/UIDesktop.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

constexpr const char* kINetVersusMap = ".\\base\\map\\PVP\\Four.map";

class PGINetPrepareClientTest : public PgShellTest {
 protected:
  PGINetPrepareClientTest() {
    CLogTeamSetup teams;
    for (const char* name : {"North", "South"}) {
      const uint8_t number = teams.AddTeam(name, 1);
      teams.TeamGet(number).Slots.push_back({"", kPGFractionRandom, kSlotHumanOrComputer, 0, ""});
      teams.TeamGet(number).Slots.push_back({"", kPGFractionClan, kSlotHuman, 1, ""});
    }
    PgWriteTeamMap(game, "base/map/PVP/Four.map", teams, 1);
    hostPort = NetFreePort();
    pumpAlso = [this] {
      if (host) host->Update();
    };
    Start();
    Frames(2);
    shell->SetConnection(std::make_unique<CNetConnectionDPlay>(u"Guest", true, NetTestOptions(NetFreePort())));
    shell->SetMatchmaking(service.TakeClient());
    EXPECT_TRUE(service.Welcome(frame));
  }
  ~PGINetPrepareClientTest() override {
    if (hostSession) hostSession->RemoveListener(&heard);
    host.reset();
    Stop();
  }

  void Host() {
    host = std::make_unique<CNetConnectionDPlay>(u"Host", true, NetTestOptions(hostPort));
    SSessionInfo info;
    info.MapPath = kINetVersusMap;
    info.TeamSetupIndex = 0;
    CBaseMemoryStreamOutput infoBytes, joinBytes;
    info.Write(infoBytes);
    SPlayerJoinData().Write(joinBytes);
    hostSession = host->StartHost(u"Versus", u"", 4, CBaseMemoryStreamInput(infoBytes.GetData(), infoBytes.GetSize(), false),
                                  CBaseMemoryStreamInput(joinBytes.GetData(), joinBytes.GetSize(), false));
    ASSERT_NE(hostSession, nullptr);
    hostSession->AddListener(&heard, "test");
  }
  // The room of a lobby channel whose host published `published`.
  CPGMenuINetPvPPrepareClient* Open(const std::string& published) {
    SMtMChannel channel;
    channel.Id = 0x42;
    channel.Title = "Versus";
    channel.Game.MapName = kINetVersusMap;
    channel.Game.HostAddresses = published;
    service.Client().JoinChannel(channel.Id, "");
    service.Say(service.Entered(channel));
    EXPECT_TRUE(service.RunUntil(frame, [&] { return service.Client().GetCurrentChannelId() == channel.Id; }));
    SINetClientSetup setup;
    setup.PlayerName = u"Guest";
    setup.HostAddresses = {"127.0.0.1"};
    setup.OwnerValue = kPGPvPOwnerValue;
    room = new CPGMenuINetPvPPrepareClient(nullptr, setup, shell.get(), kPGMenuINetLobby);
    Desktop().AddChild(room);
    return room;
  }
  CUIMessageBoxDialog* Box() const {
    for (CUIWidget* child : room->GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child); box && box == room->GetBox()) return box;
    }
    return nullptr;
  }

  uint16_t hostPort = 0;
  std::unique_ptr<CNetConnectionDPlay> host;
  CNetJoinedSession* hostSession = nullptr;
  CNetSessionRecorder heard;
  CMtMScriptedLobby service{"Guest"};
  std::function<void()> frame = [this] { Frame(); };
  CPGMenuINetPvPPrepareClient* room = nullptr;
};

}  // namespace

TEST_F(PGINetPrepareClientTest, JoinsThroughThePublishedAddressBehindTheConnectingBox) {
  ASSERT_NO_FATAL_FAILURE(Host());
  Open("127.0.0.1:" + std::to_string(hostPort));
  ASSERT_EQ(room->GetConnectCandidates().size(), 1u);
  EXPECT_EQ(room->GetConnectCandidates()[0].Port, hostPort);
  Frame();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageConnecting"));
  ASSERT_TRUE(Pump([&] { return std::any_of(heard.received.begin(), heard.received.end(), [](const SNetReceived& r) {
    return r.kind == kNetMsgSlotRequest;
  }); }));
  EXPECT_EQ(room->GetBox(), nullptr);
  EXPECT_EQ(room->GetSlots().size(), 4u);
  EXPECT_EQ(room->GetClientSetup().MapPath, kINetVersusMap);
  EXPECT_EQ(room->GetMenuId(), kPGMenuINetPvPPrepareClient);
  // The service lost: the room leaves the session and goes back.
  service.server.Hang();
  EXPECT_TRUE(service.RunUntil(frame, [&] { return MenuId() == kPGMenuINetLobby; }));
}

TEST_F(PGINetPrepareClientTest, WithEveryAddressFailedRetryStartsAgainAndCancelGoesBack) {
  // No address published: nothing could connect.
  Open("");
  room->GetConnectCandidates().clear();
  Frame();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageConnectionFailed"));
  Box()->Close(kMessageBoxRetry);
  Frames(2);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageConnectionFailed"));
  Box()->Close(kMessageBoxCancel);
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuINetLobby);
  // Out of the host's channel, so that the lobby's chat is found again, and
  // without the game's connection.
  EXPECT_EQ(service.Client().GetCurrentChannelId(), 0u);
  EXPECT_EQ(shell->GetConnection(), nullptr);
}

TEST_F(PGINetPrepareClientTest, TheHostEndingTheSessionLeavesItsChannelToo) {
  Host();
  Open("127.0.0.1:" + std::to_string(hostPort));
  ASSERT_TRUE(Pump([&] { return std::any_of(heard.received.begin(), heard.received.end(), [](const SNetReceived& r) {
    return r.kind == kNetMsgSlotRequest;
  }); }));
  hostSession->RemoveListener(&heard);
  hostSession->Stop();
  hostSession = nullptr;
  EXPECT_TRUE(service.RunUntil(frame, [&] { return MenuId() == kPGMenuINetLobby; }));
  Frames(2);
  EXPECT_EQ(service.Client().GetCurrentChannelId(), 0u);
  EXPECT_EQ(shell->GetConnection(), nullptr);
}
