// The Internet host set-up menu over the matchmaking client on a scripted
// server (what the client sends is what the server got; the record it asks
// for is the topic it publishes once the server confirmed the channel): the
// content switch, the checks of OK in order (a listed game's name first), the
// channel record it asks for, the creation's wait and error boxes with Retry,
// the pace of the channel-list requests, and the versus host room once the
// channel is entered (hosting on loopback, the addresses published). On the
// real chat server: a host whose game port another program holds is told so
// and its channel goes from the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "base/Config.h"
#include "base/StringConversion.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogGameSetup.h"
#include "log/LogTeamSetup.h"
#include "mtm/MtMIrcNames.h"
#include "mtm/MtMMainIrc.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetJoinedSession.h"
#include "net/NetPlayer.h"
#include "net/NetSettings.h"
#include "pg/PGINetPrepareHost.h"
#include "pg/PGMenuINetSetupHost.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGPrepareMessages.h"
#include "resbuild/ResGameDataWriter.h"
#include "rpg/RPGData.h"
#include "support/NetTestKit.h"
#include "support/MtMTestServer.h"
#include "ui/UIDesktop.h"
#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScrollView.h"

namespace {

// The message box the menu shows, or null.
CUIMessageBoxDialog* BoxOf(const CUIWidget& menu) {
  for (CUIWidget* child : menu.GetChildren()) {
    if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) return box;
  }
  return nullptr;
}

class PGMenuINetSetupHostTest : public PgShellTest {
 protected:
  PGMenuINetSetupHostTest() {
    // Two teams of two humans and a computer each: four human places.
    CLogTeamSetup teams;
    for (const char* name : {"North", "South"}) {
      const uint8_t number = teams.AddTeam(name, 1);
      std::vector<SLogTeamSlot>& places = teams.TeamGet(number).Slots;
      places.push_back({"", kPGFractionRandom, kSlotHumanOrComputer, 0, ""});
      places.push_back({"", kPGFractionRandom, kSlotHuman, 1, ""});
      places.push_back({"", kPGFractionClan, kSlotComputer, 2, ""});
    }
    PgWriteTeamMap(game, "base/map/PVP/Six.map", teams, 1);
    resbuild::GameData data;
    game.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));
    data.playerTemplates.emplace_back().id = 46;
    game.WriteFile(resbuild::DataFile("addon1", "GameData.cff"), resbuild::GameDataFile(data));
    port = NetFreePort();
    Start();
    Frames(2);
    shell->SetMatchmaking(service.TakeClient());
    EXPECT_TRUE(service.Welcome(frame));
    service.Client().AddCallbacks(&heard);
  }
  ~PGMenuINetSetupHostTest() override { Stop(); }

  CPGMenuINetSetupHost* Open(uint32_t mode = kPGGameModePvP) {
    menu = new CPGMenuINetSetupHost(&Desktop(), u"Online", shell.get(), mode, kPGMenuINetLobby);
    Desktop().AddChild(menu);
    return menu;
  }
  CUIMessageBoxDialog* Box() const { return BoxOf(*menu); }
  CUIEdit* NameEdit() const {
    return dynamic_cast<CUIEdit*>(menu->FindChild(CPGMenuINetSetupHost::kNames.gameNameEdit));
  }
  CUIButton* Ok() const { return dynamic_cast<CUIButton*>(menu->FindChild(CPGMenuINetSetupHost::kNames.okButton)); }
  // Answers the menu's next LIST (waiting for it) with games of these titles,
  // after the lobby's chat channel (which the client then joins).
  void ListGames(const std::vector<std::string>& titles) {
    ASSERT_TRUE(service.RunUntil(frame, [&] { return service.Got("LIST ") > answeredLists; }));
    ++answeredLists;
    SMtMChannel chat;
    chat.Id = kChatId;
    chat.Title = "Mythbinder Chat";
    chat.Type = kMtMChannelTypeChat;
    chat.MaxUsers = 256;
    chat.NumUsers = 1;
    std::string lines = CMtMScriptedLobby::ListEntry(chat);
    for (const std::string& title : titles) {
      SMtMChannel c;
      c.Id = 0x1000 + answeredLists * 1000 + (&title - titles.data());
      c.Title = title;
      c.MaxUsers = 4;
      c.NumUsers = 1;
      c.Game.MapName = "Vale";
      c.Game.HostAddresses = "127.0.0.1:1";
      lines += CMtMScriptedLobby::ListEntry(c);
    }
    service.Say(lines + CMtMScriptedLobby::ListEnd());
    Frame();
  }
  // The channels the client asked to create (its JOINs of new ids), in order.
  std::vector<uint64_t> Creations() {
    service.Got("");
    std::vector<uint64_t> ids;
    for (const std::string& line : service.server.received) {
      uint64_t id = 0;
      if (line.rfind("JOIN ", 0) == 0 && MtMParseChannelName(line.substr(5), id) && id != kChatId) ids.push_back(id);
    }
    return ids;
  }
  // Waits for creation `n`, has the server confirm it (we are its operator)
  // and gives the record the client published as its first topic.
  SMtMChannel Create(size_t n) {
    EXPECT_TRUE(service.RunUntil(frame, [&] { return Creations().size() > n; }));
    if (Creations().size() <= n) return {};
    SMtMChannel channel;
    channel.Id = Creations()[n];
    service.Say(service.Entered(channel, 0, false));
    EXPECT_TRUE(service.RunUntil(frame, [&] { return service.Got("TOPIC " + MtMFormatChannelName(channel.Id)) > 0; }));
    return Published(channel.Id, true);
  }
  // The last (or first) record the client published as the channel's topic.
  SMtMChannel Published(uint64_t id, bool first = false) {
    const std::string start = "TOPIC " + MtMFormatChannelName(id) + " :";
    SMtMChannel channel;
    service.Got("");
    for (const std::string& line : service.server.received) {
      if (line.rfind(start, 0) != 0) continue;
      MtMLobbyData data;
      std::string error;
      channel = SMtMChannel();
      EXPECT_TRUE(MtMDecodeTopic(line.substr(start.size()), data, error) && channel.Decode(data)) << error;
      channel.Id = id;
      if (first) break;
    }
    return channel;
  }
  // Hosts a versus game named "Game" through the set-up menu up to its room.
  SMtMChannel HostVersusGame() {
    shell->SetConnection(std::make_unique<CNetConnectionDPlay>(u"Online", true, NetTestOptions(port)));
    Open();
    NameEdit()->SetText(u"Game");
    CGUICreateLoadAvatarWidget* avatar = menu->GetAvatarWidget();
    avatar->SetMode(CGUICreateLoadAvatarWidget::kModeShown);
    avatar->SetAvatar(new CRPGData());
    menu->OnHostClicked(nullptr, nullptr);
    const SMtMChannel created = Create(0);
    EXPECT_TRUE(service.RunUntil(frame, [&] { return dynamic_cast<CPGMenuINetPvPPrepareHost*>(Menu()) != nullptr; }));
    Frames(2);
    return created;
  }
  // The member lists the service handed out.
  class UserLists final : public CMtMCallbacks {
   public:
    int lists = 0;
    void OnChannelUserList(const std::vector<uint64_t>&) override { ++lists; }
  };

  static constexpr uint64_t kChatId = 0xC4A7;
  CMtMScriptedLobby service{"Online"};
  UserLists heard;
  size_t answeredLists = 0;
  std::function<void()> frame = [this] { Frame(); };
  CPGMenuINetSetupHost* menu = nullptr;
  uint16_t port = 0;
};

}  // namespace

TEST_F(PGMenuINetSetupHostTest, TheChecksOfOkInOrderThenTheChannelRecordAndItsBoxes) {
  Open();
  ListGames({"Taken", "Case"});
  ASSERT_EQ(menu->GetMapEntries().size(), 1u);
  EXPECT_EQ(menu->GetPvPSetup().OnlineName, u"Online");
  EXPECT_EQ(menu->GetPvPSetup().Product, kProductBase);
  const struct {
    const char* what;
    std::u16string name;
    const char* refusal;
  } cases[] = {
      {"a listed game's name, before the other checks", u"Taken", "MBSessionNameAlreadyExists"},
      {"no name", u"", "MBMessageNoSessionName"},
      {"only blanks", u"   ", "MBMessageInvalidSessionName"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NameEdit()->SetText(c.name);
    menu->OnHostClicked(nullptr, nullptr);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->GetMessage(), GetLocalizedText(c.refusal));
    Box()->Close(kMessageBoxOk);
    Frames(1);
  }
  Frame();
  EXPECT_TRUE(Creations().empty());
  // A join the server refuses (the lobby chat's): its box, and the menu stays.
  service.Client().JoinChannel(kChatId, "");
  EXPECT_TRUE(service.RunUntil(frame, [&] { return service.Got("JOIN " + MtMFormatChannelName(kChatId)) > 0; }));
  service.Say(service.Refused(kChatId));
  EXPECT_TRUE(service.RunUntil(frame, [&] { return Box() != nullptr; }));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetMatchmakingErrorText(kMtMJoinChannelFailed));
  EXPECT_EQ(MenuId(), kPGMenuINetSetupHost);
  Box()->Close(kMessageBoxCancel);
  Frame();

  // A name that differs from a listed one in case only is a new game.
  NameEdit()->SetText(u"case");
  menu->OnHostClicked(nullptr, nullptr);
  EXPECT_TRUE(service.RunUntil(frame, [&] { return Creations().size() == 1; }));
  // The wait box without buttons, OK disabled, until the answer (none in 15 s).
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageCreateGame"));
  EXPECT_FALSE(Ok()->IsEnabled());
  service.now += CMtMMainIrc::kRequestTimeoutMs;
  EXPECT_TRUE(service.RunUntil(frame, [&] { return Box() && Box()->GetMessage() == GetMatchmakingErrorText(kMtMTimeout); }));
  EXPECT_TRUE(Ok()->IsEnabled());
  // Retry creates again, with the name the edit holds now.
  NameEdit()->SetText(u"Again");
  Box()->Close(kMessageBoxRetry);
  Frames(1);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageCreateGame"));
  const SMtMChannel channel = Create(1);
  EXPECT_EQ(channel.Title, "Again");
  EXPECT_EQ(channel.MaxUsers, 4u);
  EXPECT_EQ(channel.Type, kMtMChannelTypeGame);
  EXPECT_EQ(channel.Closed, 0u);
  EXPECT_EQ(channel.Game.Version, 0x22014F9Eu);
  EXPECT_EQ(channel.Game.BuildKind, 3);
  EXPECT_EQ(channel.Game.MapName, ".\\base\\map\\PVP\\Six.map");
  EXPECT_EQ(channel.Game.MapCrc, ComputeFileCrc(".\\base\\map\\PVP\\Six.map"));
  EXPECT_EQ(channel.Game.GameDataCrc, ComputeFilesCrc({kPGGameDataBase}));
  EXPECT_EQ(channel.Game.GameMode, kPGGameModePvP);
  EXPECT_EQ(channel.Game.Content, kProductBase);
  EXPECT_TRUE(channel.Game.HostAddresses.empty()) << "the room publishes them";
  // Created and entered: the menu leads on (the versus room's test).
}

TEST_F(PGMenuINetSetupHostTest, AMapPathTheChannelRecordWouldCutIsRefused) {
  // ".\\base\\map\\PVP\\" (15 characters) and the file name: 128 characters.
  const std::string folder = game.Tmp().Path() + "/base/map/PVP/";
  std::filesystem::rename(folder + "Six.map", folder + std::string(128 - 15 - 4, 'm') + ".map");
  Open();
  ListGames({});
  ASSERT_EQ(menu->GetMapEntries().size(), 1u);
  ASSERT_EQ(menu->GetPvPSetup().MapPath.size(), 128u);
  NameEdit()->SetText(u"Long");
  Click(CPGMenuINetSetupHost::kNames.okButton);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageMapPathTooLong"));
  Frame();
  EXPECT_TRUE(Creations().empty());
}

TEST_F(PGMenuINetSetupHostTest, TheAddonSwitchSetsTheContentOnlyWhenTheAddonIsInstalled) {
  CConfig::Instance()->SetInt("pregame", "mp_inet_addon_1_features_enabled", 1);
  Open();
  EXPECT_FALSE(menu->IsAddon1Enabled());  // not installed: the key is not read
  menu->Back();
  Frames(2);
  game.Install("addon1");
  CConfig::Instance()->SetInt("pregame", "mp_inet_addon_1_features_enabled", 1);
  Open();
  EXPECT_TRUE(menu->IsAddon1Enabled());
  EXPECT_EQ(menu->GetPvPSetup().Product, kProductAddon1);
  menu->OnToggleAddon1(nullptr, nullptr);
  EXPECT_FALSE(menu->IsAddon1Enabled());
  EXPECT_EQ(CConfig::Instance()->GetInt("pregame", "mp_inet_addon_1_features_enabled", 1), 0);
  menu->OnToggleAddon1(nullptr, nullptr);
  NameEdit()->SetText(u"Game");
  menu->OnHostClicked(nullptr, nullptr);
  const SMtMChannel created = Create(0);
  EXPECT_EQ(created.Game.Content, kProductAddon1);
  EXPECT_EQ(created.Game.GameDataCrc, ComputeFilesCrc({kPGGameDataBase, kPGGameDataAddon1}));
}

TEST_F(PGMenuINetSetupHostTest, TheChannelListIsAskedForFiveSecondsAfterEachAnswerNeverTwice) {
  Open();
  Frame();
  EXPECT_TRUE(menu->IsChannelListRequested());
  Frame();  // the line goes out in the service's next update
  EXPECT_EQ(service.Got("LIST #mb2-*"), 1u);
  EXPECT_EQ(heard.lists, 1) << "the members asked for with the list";
  Frames(400);  // no answer: no second request, however long
  EXPECT_EQ(service.Got("LIST"), 1u);
  // Of 101 games the service keeps the asked 100: the last one's name is free.
  std::vector<std::string> titles;
  for (int i = 0; i < 100; ++i) titles.push_back("g" + std::to_string(i));
  titles.push_back("Late");
  ListGames(titles);
  Frames(249);  // 20 ms frames: the next one is 5 s after the answer
  EXPECT_FALSE(menu->IsChannelListRequested());
  Frames(2);
  EXPECT_TRUE(menu->IsChannelListRequested());
  Frame();
  EXPECT_EQ(service.Got("LIST"), 2u);
  NameEdit()->SetText(u"g99");
  menu->OnHostClicked(nullptr, nullptr);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBSessionNameAlreadyExists"));
  Box()->Close(kMessageBoxOk);
  Frame();
  NameEdit()->SetText(u"Late");
  menu->OnHostClicked(nullptr, nullptr);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageCreateGame"));
}

TEST_F(PGMenuINetSetupHostTest, TheEnteredChannelOpensTheVersusRoomWhichPublishesItsAddresses) {
  const SMtMChannel created = HostVersusGame();
  const std::string name = MtMFormatChannelName(created.Id);
  auto* room = dynamic_cast<CPGMenuINetPvPPrepareHost*>(Menu());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetHostSetup().ChannelIdLow, created.IdLow());
  EXPECT_EQ(room->GetHostSetup().ChannelIdHigh, created.IdHigh());
  EXPECT_EQ(room->GetHostSetup().LocalPlayerId, kPGPvPOwnerValue);
  ASSERT_NE(room->GetJoinedSession(), nullptr);
  // The clients connect through the addresses the room publishes.
  EXPECT_FALSE(Published(created.Id).Game.HostAddresses.empty());
  EXPECT_GE(service.Got("MODE " + name + " +l 4"), 1u);
  // The room's own join data names nobody; the host's place shows the name
  // the session gives the host's player.
  CNetJoinedSession* session = room->GetJoinedSession();
  CNetPlayer* own = session->FindPlayer(session->GetLocalPlayerId());
  ASSERT_NE(own, nullptr);
  CBaseMemoryStreamOutput data;
  own->GetPeerData(data);
  SPlayerJoinData joinData;
  ASSERT_TRUE(PGReadJoinData(data.GetData(), data.GetSize(), joinData));
  EXPECT_EQ(joinData.Name, u"");
  EXPECT_TRUE(service.RunUntil(frame, [&] {
    return std::any_of(room->GetSlots().begin(), room->GetSlots().end(),
                       [](const SPlayerSlot& slot) { return slot.HostOwn != 0; });
  }));
  for (const SPlayerSlot& slot : room->GetSlots()) {
    if (slot.HostOwn != 0) {
      EXPECT_EQ(slot.Info.GetName(), u"Online");
    }
  }
  // Back leaves channel, session and connection for the set-up menu.
  room->Back();
  Frames(2);
  EXPECT_EQ(service.Got("PART " + name), 1u);
  EXPECT_EQ(shell->GetConnection(), nullptr);
  EXPECT_EQ(MenuId(), kPGMenuINetSetupHost);
  // The service lost: the main menu, without the service.
  service.server.Hang();
  EXPECT_TRUE(service.RunUntil(frame, [&] { return shell->GetMatchmaking() == nullptr; }));
  EXPECT_EQ(MenuId(), kPGMenuMain);
}

TEST_F(PGMenuINetSetupHostTest, AfterTheGameTheHostLeavesItsChannelForTheLobby) {
  const std::string name = MtMFormatChannelName(HostVersusGame().Id);
  auto* room = dynamic_cast<CPGMenuINetPvPPrepareHost*>(Menu());
  ASSERT_NE(room, nullptr);
  // The game's widget closes (its game-over dialog's menu button posts this).
  CGUIGameWidget::SetStartHook([](CGUIGameWidget&, const SGUIGameStart&) {});
  room->StartGame(room->GetHostSetup().MapPath, SGameSetup(), true);
  ASSERT_NE(room->GetGameWidget(), nullptr);
  EXPECT_EQ(service.Got("PART " + name), 0u);
  Desktop().PostEvent(new CUICloseEvent(room->GetGameWidget()));
  Frames(2);
  CGUIGameWidget::SetStartHook(nullptr);
  EXPECT_EQ(service.Got("PART " + name), 1u);
  EXPECT_EQ(MenuId(), kPGMenuINetLobby);
  EXPECT_NE(shell->GetConnection(), nullptr);
  // Out of every channel, the lobby chat is joined again at the next list.
  ListGames({});
  EXPECT_TRUE(service.RunUntil(frame, [&] { return service.Got("JOIN " + MtMFormatChannelName(kChatId)) > 0; }));
}

TEST_F(PGMenuINetSetupHostTest, ACooperativeNewAvatarWithSavegamesIsRefusedOnlyOnceTheChannelIsEntered) {
  CLogTeamSetup keep;
  const uint8_t number = keep.AddTeam("Keep", 1);
  keep.TeamGet(number).Slots.push_back({"", kPGFractionRandom, kSlotHuman, 0, ""});
  keep.TeamGet(number).Slots.push_back({"", kPGFractionRandom, kSlotHuman, 1, ""});
  PgWriteTeamMap(game, "base/map/Coop/Keep.map", keep, 2);
  game.WriteSave("coop/Ayla~3.sav", 0);
  Open(kPGGameModeCoop);
  ASSERT_EQ(menu->GetMapEntries().size(), 1u);
  CGUICreateLoadAvatarWidget* avatar = menu->GetAvatarWidget();
  avatar->SetMode(CGUICreateLoadAvatarWidget::kModeNew);
  dynamic_cast<CUIEdit*>(avatar->FindChild("dlg_create_load_avatar_name_edit"))->SetText(u"Ayla");
  NameEdit()->SetText(u"Campaign");
  menu->OnHostClicked(nullptr, nullptr);
  const SMtMChannel created = Create(0);
  EXPECT_EQ(created.Game.GameMode, kPGGameModeCoop);
  EXPECT_EQ(created.MaxUsers, 2u);
  EXPECT_TRUE(service.RunUntil(frame, [&] {
    return Box() && Box()->GetMessage() == GetLocalizedText("MBMessageAvatarExists");
  }));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageAvatarExists"));
  EXPECT_EQ(MenuId(), kPGMenuINetSetupHost);
}

namespace {

// The Internet host set-up on the real chat server (skipped when it is not
// installed), with the game port held by another game's LAN room on this
// machine: OK creates and enters the game's channel, the room cannot host.
class PGMenuINetSetupHostIrcTest : public PgShellTest {
 protected:
  PGMenuINetSetupHostIrcTest() {
    if (CMtMTestServer::FindProgram().empty()) return;
    game.WriteTexts({{"MBMessageHostPortInUse", u"Port %1% is taken."}, {"MBTopicError", u"Error"}});
    CLogTeamSetup teams;
    for (const char* name : {"North", "South"}) {
      const uint8_t number = teams.AddTeam(name, 1);
      teams.TeamGet(number).Slots.push_back({"", kPGFractionRandom, kSlotHuman, 0, ""});
      teams.TeamGet(number).Slots.push_back({"", kPGFractionRandom, kSlotHuman, 1, ""});
    }
    PgWriteTeamMap(game, "base/map/PVP/Four.map", teams, 1);
    port = NetFreePort();
    pumpAlso = [this] {
      if (lanRoom) lanRoom->Update();
      if (watcher) watcher->Update();
    };
    Start();
    Frames(2);
    CConfig::Instance()->SetUInt(SNetSettings::kSection, "net_port", port);
    CConfig::Instance()->SetString(SNetSettings::kSection, "net_bind_address", "127.0.0.1");
  }
  ~PGMenuINetSetupHostIrcTest() override {
    lanRoom.reset();
    if (shell) Stop();
  }
  void SetUp() override {
    if (CMtMTestServer::FindProgram().empty()) GTEST_SKIP() << "ngircd is not installed";
    ASSERT_TRUE(server.Running()) << "ngircd did not start";
  }
  std::unique_ptr<CMtMMainIrc> Client(const std::string& name) {
    return server.PlainClient(name, [this] { return now; });
  }
  // Another game's LAN room on the game port.
  void HoldPort() {
    lanRoom = std::make_unique<CNetConnectionDPlay>(u"Neighbour", false, NetTestOptions(port));
    CBaseMemoryStreamOutput info, join;
    SSessionInfo().Write(info);
    SPlayerJoinData().Write(join);
    ASSERT_NE(lanRoom->StartHost(u"LAN room", u"", 4, CBaseMemoryStreamInput(info.GetData(), info.GetSize(), false),
                                 CBaseMemoryStreamInput(join.GetData(), join.GetSize(), false)),
              nullptr);
  }
  // The game channels the watcher's next list holds, by title.
  std::vector<std::string> ListedGames() {
    heard.listed.clear();
    heard.lists = 0;
    watcher->RefreshChannelList(500);
    EXPECT_TRUE(Pump([&] { return heard.lists > 0; }));
    return heard.listed;
  }
  CUIMessageBoxDialog* Box() const { return BoxOf(*menu); }
  class CListed final : public CMtMCallbacks {
   public:
    void OnChannelList(const std::vector<SMtMChannel>& channels) override {
      for (const SMtMChannel& c : channels) {
        if (c.Type == kMtMChannelTypeGame) listed.push_back(c.Title);
      }
      ++lists;
    }
    std::vector<std::string> listed;
    int lists = 0;
  };

  CMtMTestServer server;
  uint64_t now = 1000;
  uint16_t port = 0;
  std::unique_ptr<CNetConnectionDPlay> lanRoom;
  std::unique_ptr<CMtMMainIrc> watcher;
  CListed heard;
  CPGMenuINetSetupHost* menu = nullptr;
};

}  // namespace

// OK with the port held: the box names the port in the player's words, the
// channel is left at once so that nobody else lists a game nobody hosts, and
// once the port is free OK hosts the game.
TEST_F(PGMenuINetSetupHostIrcTest, AHostThatCannotHostTakesItsListingDownAndSaysWhichPortIsTaken) {
  watcher = Client("Ayla");
  watcher->AddCallbacks(&heard);
  ASSERT_TRUE(Pump([&] { return watcher->IsLoggedIn(); }));
  auto* host = dynamic_cast<CMtMMainIrc*>(shell->SetMatchmaking(Client("Hosta")));
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(Pump([&] { return host->IsLoggedIn(); }));
  ASSERT_NO_FATAL_FAILURE(HoldPort());

  menu = new CPGMenuINetSetupHost(&Desktop(), u"Hosta", shell.get(), kPGGameModePvP, kPGMenuINetLobby);
  Desktop().AddChild(menu);
  ASSERT_TRUE(Pump([&] { return menu->IsChannelListRequested(); }));
  CGUICreateLoadAvatarWidget* avatar = menu->GetAvatarWidget();
  avatar->SetMode(CGUICreateLoadAvatarWidget::kModeShown);
  avatar->SetAvatar(new CRPGData());
  ASSERT_FALSE(menu->GetMapEntries().empty());
  ASSERT_NE(menu->GetMapView()->GetSelectedEntry(), nullptr);
  dynamic_cast<CUIEdit*>(menu->FindChild(CPGMenuINetSetupHost::kNames.gameNameEdit))->SetText(u"My game");
  Click(CPGMenuINetSetupHost::kNames.okButton);
  ASSERT_TRUE(Pump([&] { return Box() && Box()->GetMessage() != GetLocalizedText("MBMessageCreateGame"); }));
  EXPECT_EQ(Box()->GetMessage(), u"Port " + Utf8ToWide(std::to_string(port)) + u" is taken.");
  EXPECT_EQ(MenuId(), kPGMenuINetSetupHost);
  EXPECT_EQ(shell->GetConnection(), nullptr);
  // Out of the game's channel on the server: no list holds it any more.
  EXPECT_TRUE(Pump([&] {
    SMtMChannel current;
    return !host->GetCurrentChannelData(current) || current.Type != kMtMChannelTypeGame;
  }));
  std::vector<std::string> listed = ListedGames();
  for (int i = 0; i < 20 && !listed.empty(); ++i) listed = ListedGames();
  EXPECT_TRUE(listed.empty()) << listed.front();

  // The LAN room closed: OK again (the box answered) hosts, listed.
  Box()->Close(kMessageBoxOk);
  Frames(2);
  lanRoom.reset();
  dynamic_cast<CUIEdit*>(menu->FindChild(CPGMenuINetSetupHost::kNames.gameNameEdit))->SetText(u"Our game");
  Click(CPGMenuINetSetupHost::kNames.okButton);
  ASSERT_TRUE(Pump([&] { return dynamic_cast<CPGMenuINetPvPPrepareHost*>(Menu()) != nullptr; }));
  EXPECT_NE(shell->GetConnection(), nullptr);
  EXPECT_EQ(ListedGames(), (std::vector<std::string>{"Our game"}));
}
