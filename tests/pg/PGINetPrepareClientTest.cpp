// The Internet client rooms over loopback, against a host the test plays and
// the matchmaking client on a scripted server: the host's published address is tried
// behind the "Connecting" box, the room joins and asks for the places; with
// no address left the failure box offers Retry, Cancel goes back to the
// lobby; losing the service ends the room.
#include <gtest/gtest.h>

#include <algorithm>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "mtm/MtMMainIrc.h"
#include "net/NetConnectionDPlay.h"
#include "pg/PGINetPrepareClient.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGPrepareMessages.h"
#include "support/NetTestKit.h"
#include "support/MtMTestServer.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

constexpr const char* kINetVersusMap = ".\\base\\map\\PVP\\Four.map";

// The versus map of two teams of two and the host's session the test plays
// on loopback.
class PGINetVersusHostTest : public PgShellTest {
 protected:
  PGINetVersusHostTest() {
    CLogTeamSetup teams;
    for (const char* name : {"North", "South"}) {
      const uint8_t number = teams.AddTeam(name, 1);
      teams.TeamGet(number).Slots.push_back({"", kPGFractionRandom, kSlotHumanOrComputer, 0, ""});
      teams.TeamGet(number).Slots.push_back({"", kPGFractionClan, kSlotHuman, 1, ""});
    }
    PgWriteTeamMap(game, "base/map/PVP/Four.map", teams, 1);
    hostPort = NetFreePort();
  }
  // Before the shell stops.
  void EndHost() {
    if (hostSession) hostSession->RemoveListener(&heard);
    hostSession = nullptr;
    host.reset();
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

  uint16_t hostPort = 0;
  std::unique_ptr<CNetConnectionDPlay> host;
  CNetJoinedSession* hostSession = nullptr;
  CNetSessionRecorder heard;
};

class PGINetPrepareClientTest : public PGINetVersusHostTest {
 protected:
  PGINetPrepareClientTest() {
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
    EndHost();
    Stop();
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

namespace {

// What a matchmaking client on the real chat server hears.
class CIrcHeard final : public CMtMCallbacks {
 public:
  void OnChannelJoined(uint32_t result, uint32_t, uint32_t, const std::vector<std::string>&) override {
    if (result == kMtMOk) ++joined;
  }
  void OnUserJoined(uint32_t low, uint32_t high) override { usersJoined.push_back(SMtMChannel::MakeId(low, high)); }
  void OnUserLeft(uint32_t low, uint32_t high) override { usersLeft.push_back(SMtMChannel::MakeId(low, high)); }
  void OnChannelUserList(const std::vector<uint64_t>& list) override { users = list; }
  int joined = 0;
  std::vector<uint64_t> usersJoined, usersLeft, users;
};

// The client room of an Internet versus game on the real chat server
// (skipped when it is not installed): the shell's matchmaking client is the
// game's own, another player sits in the lobby's chat, and the host the test
// plays has made the game's channel and published its address.
class PGINetPrepareClientIrcTest : public PGINetVersusHostTest {
 protected:
  PGINetPrepareClientIrcTest() {
    if (CMtMTestServer::FindProgram().empty()) return;
    pumpAlso = [this] {
      if (host) host->Update();
      for (auto* c : {watcher.get(), hostIrc.get()})
        if (c) c->Update();
    };
    Start();
    Frames(2);
    shell->SetConnection(std::make_unique<CNetConnectionDPlay>(u"Guest", true, NetTestOptions(NetFreePort())));
  }
  ~PGINetPrepareClientIrcTest() override {
    EndHost();
    if (shell) Stop();
  }
  void SetUp() override {
    if (CMtMTestServer::FindProgram().empty()) GTEST_SKIP() << "ngircd is not installed";
    ASSERT_TRUE(server.Running()) << "ngircd did not start";
  }
  std::unique_ptr<CMtMMainIrc> Client(const std::string& name) {
    return server.PlainClient(name, [this] { return now; });
  }

  CMtMTestServer server;
  uint64_t now = 1000;
  std::unique_ptr<CMtMMainIrc> watcher, hostIrc;
  CIrcHeard watcherHeard, hostHeard;
};

}  // namespace

// After the game the room goes back to the lobby, out of the host's
// channel, and the lobby joins its chat again on the server: the player in
// the chat sees the guest come in and among the channel's members.
TEST_F(PGINetPrepareClientIrcTest, AfterTheGameTheLobbyJoinsTheChatAgainOnTheServer) {
  watcher = Client("Ayla");
  watcher->AddCallbacks(&watcherHeard);
  ASSERT_TRUE(Pump([&] { return watcher->IsLoggedIn(); }));
  watcher->RefreshChannelList(500);  // in no channel: it makes the lobby's chat
  ASSERT_TRUE(Pump([&] { return watcherHeard.joined == 1; }));
  const uint64_t chat = watcher->GetCurrentChannelId();
  ASSERT_NE(chat, 0u);

  ASSERT_NO_FATAL_FAILURE(Host());
  hostIrc = Client("Hosta");
  hostIrc->AddCallbacks(&hostHeard);
  ASSERT_TRUE(Pump([&] { return hostIrc->IsLoggedIn(); }));
  SMtMChannel versus;
  versus.Title = "Versus";
  versus.MaxUsers = 4;
  versus.Type = kMtMChannelTypeGame;
  hostIrc->CreateChannel(versus, "");
  ASSERT_TRUE(Pump([&] { return hostHeard.joined == 1; }));
  const uint64_t channel = hostIrc->GetCurrentChannelId();
  SMtMGameDescription description;
  description.MapName = kINetVersusMap;
  description.HostAddresses = "127.0.0.1:" + std::to_string(hostPort);
  hostIrc->UpdateChannelTypeData(kMtMChannelTypeGame, description);

  // The guest enters the game's channel from the lobby, whose chat it left.
  shell->SetMatchmaking(Client("Guest"));
  auto* guest = dynamic_cast<CMtMMainIrc*>(shell->GetMatchmaking());
  ASSERT_NE(guest, nullptr);
  ASSERT_TRUE(Pump([&] { return guest->IsLoggedIn(); }));
  const uint64_t guestId = guest->GetUserId();
  guest->JoinChannel(channel, "");
  ASSERT_TRUE(Pump([&] {
    SMtMChannel current;
    return guest->GetCurrentChannelData(current) && current.Id == channel && !current.Game.HostAddresses.empty();
  }));
  ASSERT_TRUE(Pump([&] { return !hostHeard.usersJoined.empty(); }));
  EXPECT_EQ(hostHeard.usersJoined.back(), guestId);
  SINetClientSetup setup;
  setup.PlayerName = u"Guest";
  setup.OwnerValue = kPGPvPOwnerValue;
  auto* room = new CPGMenuINetPvPPrepareClient(nullptr, setup, shell.get(), kPGMenuINetLobby);
  Desktop().AddChild(room);
  ASSERT_TRUE(Pump([&] { return room->GetJoinedSession() != nullptr && room->GetSlots().size() == 4u; }));

  // The game starts and ends (its game-over dialog's menu button closes it).
  CGUIGameWidget::SetStartHook([](CGUIGameWidget&, const SGUIGameStart&) {});
  const uint32_t self = room->GetJoinedSession()->GetLocalPlayerId();
  SPlayerStartEntry entry;
  entry.PlayerId = self;
  entry.Setup.LocalPlayer = self;
  entry.Setup.GameMode = kPGGameModePvP;
  PGSendGameStart(*hostSession, self, entry);
  ASSERT_TRUE(Pump([&] { return room->GetGameWidget() != nullptr; }));
  Desktop().PostEvent(new CUICloseEvent(room->GetGameWidget()));
  ASSERT_TRUE(Pump([&] { return MenuId() == kPGMenuINetLobby; }));
  CGUIGameWidget::SetStartHook(nullptr);

  // Out of the host's channel on the server, and into the lobby's chat.
  EXPECT_TRUE(Pump([&] { return !hostHeard.usersLeft.empty() && hostHeard.usersLeft.back() == guestId; }));
  ASSERT_TRUE(Pump([&] {
    return std::count(watcherHeard.usersJoined.begin(), watcherHeard.usersJoined.end(), guestId) > 0;
  })) << "the guest never came back into the lobby's chat";
  EXPECT_TRUE(Pump([&] { return guest->GetCurrentChannelId() == chat; }));
  // The chat's member list on the server holds the guest.
  watcherHeard.users.clear();
  watcher->GetChannelUser();
  ASSERT_TRUE(Pump([&] { return !watcherHeard.users.empty(); }));
  EXPECT_NE(std::find(watcherHeard.users.begin(), watcherHeard.users.end(), guestId), watcherHeard.users.end());
  EXPECT_EQ(shell->GetConnection(), nullptr);
}
