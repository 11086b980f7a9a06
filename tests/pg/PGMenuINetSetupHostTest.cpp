// The Internet host set-up menu over the recording matchmaking service: the
// content switch, the checks of OK in order (a listed game's name first), the
// channel record it asks for, the creation's wait and error boxes with Retry,
// the pace of the channel-list requests, and the versus host room once the
// channel is entered (hosting on loopback, the addresses published).
#include <gtest/gtest.h>

#include <functional>

#include "PgTestShell.h"
#include "base/Config.h"
#include "base/StringConversion.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "net/NetConnectionDPlay.h"
#include "pg/PGINetPrepareHost.h"
#include "pg/PGMenuINetSetupHost.h"
#include "pg/PGMultiplayerTexts.h"
#include "resbuild/ResGameDataWriter.h"
#include "rpg/RPGData.h"
#include "support/NetTestKit.h"
#include "support/PgMtMFake.h"
#include "ui/UIDesktop.h"
#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScrollView.h"

namespace {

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
    auto owned = std::make_unique<CPgRecordingMtM>();
    mtm = owned.get();
    shell->SetMatchmaking(std::move(owned));
  }
  ~PGMenuINetSetupHostTest() override { Stop(); }

  CPGMenuINetSetupHost* Open(uint32_t mode = kPGGameModePvP) {
    menu = new CPGMenuINetSetupHost(&Desktop(), u"Online", shell.get(), mode, kPGMenuINetLobby);
    Desktop().AddChild(menu);
    return menu;
  }
  CUIMessageBoxDialog* Box() const {
    for (CUIWidget* child : menu->GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) return box;
    }
    return nullptr;
  }
  CUIEdit* NameEdit() const {
    return dynamic_cast<CUIEdit*>(menu->FindChild(CPGMenuINetSetupHost::kNames.gameNameEdit));
  }
  CUIButton* Ok() const { return dynamic_cast<CUIButton*>(menu->FindChild(CPGMenuINetSetupHost::kNames.okButton)); }
  void ListGames(const std::vector<std::string>& titles) {
    std::vector<SMtMChannel> list;
    for (const std::string& title : titles) list.emplace_back().Title = title;
    mtm->Queue([list](CMtMCallbacks& c) { c.OnChannelList(list); });
    Frame();
  }

  CPgRecordingMtM* mtm = nullptr;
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
  EXPECT_EQ(mtm->Count("CreateChannel"), 0u);

  // A name that differs from a listed one in case only is a new game.
  NameEdit()->SetText(u"case");
  menu->OnHostClicked(nullptr, nullptr);
  ASSERT_EQ(mtm->createdChannels.size(), 1u);
  const SMtMChannel& channel = mtm->createdChannels[0];
  EXPECT_EQ(channel.Title, "case");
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
  EXPECT_TRUE(channel.Game.HostAddresses.empty());
  // The wait box without buttons, OK disabled, until the answer.
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageCreateGame"));
  EXPECT_FALSE(Ok()->IsEnabled());
  mtm->Queue([](CMtMCallbacks& c) { c.OnChannelCreated(kMtMTimeout); });
  Frame();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetMatchmakingErrorText(kMtMTimeout));
  EXPECT_TRUE(Ok()->IsEnabled());
  // Retry creates again, with the name the edit holds now.
  NameEdit()->SetText(u"Again");
  Box()->Close(kMessageBoxRetry);
  Frames(1);
  ASSERT_EQ(mtm->createdChannels.size(), 2u);
  EXPECT_EQ(mtm->createdChannels[1].Title, "Again");
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageCreateGame"));
  mtm->inChannel = true;
  mtm->current = mtm->createdChannels[1];
  mtm->Queue([](CMtMCallbacks& c) { c.OnChannelCreated(kMtMOk); });
  Frame();
  EXPECT_EQ(Box(), nullptr);
  // Entering fails: its box, and the menu stays.
  mtm->Queue([](CMtMCallbacks& c) { c.OnChannelJoined(kMtMJoinChannelFailed, 0, 0, {}); });
  Frame();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetMatchmakingErrorText(kMtMJoinChannelFailed));
  EXPECT_EQ(MenuId(), kPGMenuINetSetupHost);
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
  ASSERT_EQ(mtm->createdChannels.size(), 1u);
  EXPECT_EQ(mtm->createdChannels[0].Game.Content, kProductAddon1);
  EXPECT_EQ(mtm->createdChannels[0].Game.GameDataCrc, ComputeFilesCrc({kPGGameDataBase, kPGGameDataAddon1}));
}

TEST_F(PGMenuINetSetupHostTest, TheChannelListIsAskedForFiveSecondsAfterEachAnswerNeverTwice) {
  Open();
  Frame();
  EXPECT_EQ(mtm->Count("RefreshChannelList 100"), 1u);
  EXPECT_EQ(mtm->Count("GetChannelUser"), 1u);
  Frames(400);  // no answer: no second request, however long
  EXPECT_EQ(mtm->Count("RefreshChannelList"), 1u);
  ListGames({});
  Frames(249);  // 20 ms frames: the next one is 5 s after the answer
  EXPECT_EQ(mtm->Count("RefreshChannelList"), 1u);
  Frames(2);
  EXPECT_EQ(mtm->Count("RefreshChannelList"), 2u);
}

TEST_F(PGMenuINetSetupHostTest, TheEnteredChannelOpensTheVersusRoomWhichPublishesItsAddresses) {
  shell->SetConnection(std::make_unique<CNetConnectionDPlay>(u"Online", true, NetTestOptions(port)));
  Open();
  NameEdit()->SetText(u"Game");
  CGUICreateLoadAvatarWidget* avatar = menu->GetAvatarWidget();
  avatar->SetMode(CGUICreateLoadAvatarWidget::kModeShown);
  avatar->SetAvatar(new CRPGData());
  menu->OnHostClicked(nullptr, nullptr);
  ASSERT_EQ(mtm->createdChannels.size(), 1u);
  mtm->inChannel = true;
  mtm->current = mtm->createdChannels[0];
  mtm->current.Id = SMtMChannel::MakeId(5, 6);
  mtm->Queue([](CMtMCallbacks& c) { c.OnChannelCreated(kMtMOk); });
  mtm->Queue([](CMtMCallbacks& c) { c.OnChannelJoined(kMtMOk, 5, 6, {}); });
  Frames(3);
  auto* room = dynamic_cast<CPGMenuINetPvPPrepareHost*>(Menu());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetHostSetup().ChannelIdLow, 5u);
  EXPECT_EQ(room->GetHostSetup().ChannelIdHigh, 6u);
  EXPECT_EQ(room->GetHostSetup().LocalPlayerId, kPGPvPOwnerValue);
  ASSERT_NE(room->GetJoinedSession(), nullptr);
  // The clients connect through the addresses the room publishes.
  ASSERT_FALSE(mtm->publishedGames.empty());
  EXPECT_FALSE(mtm->publishedGames.back().HostAddresses.empty());
  EXPECT_GE(mtm->Count("SetNumberOfMaxChannelUser 4"), 1u);
  // Back leaves channel, session and connection for the set-up menu.
  room->Back();
  Frames(2);
  EXPECT_EQ(mtm->Count("LeaveChannel"), 1u);
  EXPECT_EQ(shell->GetConnection(), nullptr);
  EXPECT_EQ(MenuId(), kPGMenuINetSetupHost);
  // The service lost: the main menu, without the service.
  mtm->Queue([](CMtMCallbacks& c) { c.OnDisconnected(); });
  Frames(2);
  EXPECT_EQ(shell->GetMatchmaking(), nullptr);
  EXPECT_EQ(MenuId(), kPGMenuMain);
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
  ASSERT_EQ(mtm->createdChannels.size(), 1u);
  EXPECT_EQ(mtm->createdChannels[0].Game.GameMode, kPGGameModeCoop);
  EXPECT_EQ(mtm->createdChannels[0].MaxUsers, 2u);
  mtm->inChannel = true;
  mtm->current = mtm->createdChannels[0];
  mtm->Queue([](CMtMCallbacks& c) { c.OnChannelCreated(kMtMOk); });
  mtm->Queue([](CMtMCallbacks& c) { c.OnChannelJoined(kMtMOk, 1, 0, {}); });
  Frames(2);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageAvatarExists"));
  EXPECT_EQ(MenuId(), kPGMenuINetSetupHost);
}
