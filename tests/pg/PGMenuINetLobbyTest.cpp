// The Internet lobby over the matchmaking client on a scripted server, on the
// manual clock: the pace of the channel-list requests (the LIST lines the
// server got), the rows (game channels only,
// new ones at the end, vanished ones removed, titles shown as typed), the
// closed flag's refusal, the join's answers (a refusal's box, the versus
// room with the chat lent on), host set-up's game mode, and the ways back.
#include <gtest/gtest.h>

#include "PgTestShell.h"
#include "base/BaseTimer.h"
#include "base/Config.h"
#include "base/StringConversion.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIINetLobbyChatWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "mtm/MtMIrcNames.h"
#include "mtm/MtMMainIrc.h"
#include "pg/PGINetPrepareClient.h"
#include "pg/PGMenuINetLobby.h"
#include "pg/PGMenuINetSetupHost.h"
#include "pg/PGMultiplayerTexts.h"
#include "resbuild/ResGameDataWriter.h"
#include "rpg/RPGData.h"
#include "support/MtMTestServer.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UILabel.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

// The constructor writes this same map under base/map/PVP/Six.map, so its checksum can be computed
// through this spelling too.
constexpr const char* kLobbyMap = ".\\base\\map\\PVP\\Six.map";

// Brings the shell to the main menu with a scripted service connected. The files are written
// before Start, and two frames let the intro go before the service is handed over. The service,
// the listener and the frame function are declared last but are already initialised when the
// constructor's body uses them.
class PGMenuINetLobbyTest : public PgShellTest {
 protected:
  PGMenuINetLobbyTest() {
    CLogTeamSetup teams;
    const uint8_t number = teams.AddTeam("North", 1);
    teams.TeamGet(number).Slots.push_back({"", kPGFractionRandom, kSlotHuman, 0, ""});
    teams.TeamGet(number).Slots.push_back({"", kPGFractionRandom, kSlotHuman, 1, ""});
    PgWriteTeamMap(game, "base/map/PVP/Six.map", teams, 1);
    resbuild::GameData data;
    game.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));
    Start();
    Frames(2);
    Serve(service);
  }
  void Serve(CMtMScriptedLobby& lobbyService) {
    shell->SetMatchmaking(lobbyService.TakeClient());
    // The counter is added once the welcome is through, so it counts the member lists that come
    // after the login.
    EXPECT_TRUE(lobbyService.Welcome(frame));
    lobbyService.Client().AddCallbacks(&heard);
  }
  // The body runs before the members are destroyed, so the shell stops while the scripted service
  // and the listener still exist.
  ~PGMenuINetLobbyTest() override { Stop(); }

  CPGMenuINetLobby* Open() {
    lobby = new CPGMenuINetLobby(&Desktop(), u"Online", shell.get(), kPGMenuMain);
    Desktop().AddChild(lobby);
    return lobby;
  }
  // A joinable versus game on the map the test wrote.
  SMtMChannel Game(uint64_t id, const std::string& title) const {
    SMtMChannel c;
    c.Id = id;
    c.Title = title;
    c.MaxUsers = 4;
    c.NumUsers = 1;
    c.Game.Version = CPGMenuINetSetupHost::kVersionWord;
    c.Game.BuildKind = 3;
    c.Game.MapName = kLobbyMap;
    // Both checksums are taken from the files on disk, so the record agrees with what this machine
    // has. Changing those files after a record is built would break the match.
    c.Game.MapCrc = ComputeFileCrc(kLobbyMap);
    c.Game.GameDataCrc = ComputeFilesCrc({kPGGameDataBase});
    c.Game.GameMode = kPGGameModePvP;
    c.Game.Content = kProductBase;
    c.Game.HostAddresses = "127.0.0.1:1";
    return c;
  }
  // Answers the lobby's next LIST (waiting for it) with these channels.
  void List(const std::vector<SMtMChannel>& list) {
    // The count of lists already answered makes the second call wait for a second LIST instead of
    // being satisfied by the first. A failed assertion leaves just this helper, and the calling
    // test goes on.
    ASSERT_TRUE(service.RunUntil(frame, [&] { return service.Got("LIST ") > answeredLists; }));
    ++answeredLists;
    std::string lines;
    for (const SMtMChannel& c : list) lines += CMtMScriptedLobby::ListEntry(c);
    service.Say(lines + CMtMScriptedLobby::ListEnd());
    // Waits until the lobby has seen the end of the list, so that the rows can be read as soon as
    // this returns.
    EXPECT_TRUE(service.RunUntil(frame, [&] { return !lobby->IsChannelListRequested(); }));
  }
  // The service's answer to the lobby's join: the channel entered, its record
  // read (`topic` false: it does not read) or refused.
  void Enter(const SMtMChannel& channel, bool topic = true) {
    // An earlier JOIN for the same channel satisfies this wait too, so a test that joins twice has
    // to check the count itself before calling.
    ASSERT_TRUE(service.RunUntil(frame, [&] { return service.Got("JOIN " + MtMFormatChannelName(channel.Id)) > 0; }));
    service.Say(service.Entered(channel, 0x77, topic));
    ASSERT_TRUE(service.RunUntil(frame, [&] { return service.Client().GetCurrentChannelId() == channel.Id; }));
    Frame();
  }
  void Refuse(uint64_t channel) {
    // There is no wait for the JOIN here: the caller runs a frame first so that the request is out
    // before its refusal.
    service.Say(service.Refused(channel));
    Frames(2);
  }
  std::u16string Cell(size_t row, int32_t column) const {
    CUIListView* list = lobby->GetChannelList();
    // The row's position is turned into its id first, because the list view finds rows by id. A
    // negative column reads the row widget itself, which carries the title, and the placeholder
    // tells a missing cell from an empty one.
    const int32_t id = lobby->GetRows().at(row).RowId;
    CUIWidget* cell = column < 0 ? list->GetRowWidget(id) : list->GetCell(id, column);
    return cell ? cell->GetText() : u"<none>";
  }
  void Select(size_t row) {
    CUIListView* list = lobby->GetChannelList();
    // Selection goes through the row's widget, found by its id as in Cell.
    list->SelectEntry(list->GetRowWidget(lobby->GetRows().at(row).RowId));
  }
  CUIMessageBoxDialog* Box() const {
    // Searches the lobby's own children, so a box opened elsewhere does not count; null means that
    // the lobby shows none.
    for (CUIWidget* child : lobby->GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) return box;
    }
    return nullptr;
  }

  // The member lists the service handed out.
  class UserLists final : public CMtMCallbacks {
   public:
    int lists = 0;
    void OnChannelUserList(const std::vector<uint64_t>&) override { ++lists; }
  };

  CMtMScriptedLobby service{"Online"};
  UserLists heard;
  size_t answeredLists = 0;
  std::function<void()> frame = [this] { Frame(); };
  CPGMenuINetLobby* lobby = nullptr;
};

}  // namespace

TEST_F(PGMenuINetLobbyTest, TheListIsAskedForOnceTheClockPassesFiveSecondsThenFiveSecondsAfterEachAnswer) {
  Open();
  EXPECT_EQ(lobby->GetMenuId(), 22);
  EXPECT_EQ(lobby->GetTitleLabel()->GetText(), GetLocalizedText("PGInetLobbyTitle"));
  // The first request in the first frame past 5 s of the clock.
  float before = CBaseTimer::Instance()->GetTime();
  // The clock is read just ahead of each frame. At most 5 s before the frame and more than 5 s
  // after it pins the request to that single frame, and the limit of 10 s ends the loop if no
  // request ever comes.
  while (!lobby->IsChannelListRequested() && before < 10) {
    before = CBaseTimer::Instance()->GetTime();
    Frame();
  }
  EXPECT_LE(before, 5.0f);
  EXPECT_GT(CBaseTimer::Instance()->GetTime(), 5.0f);
  Frame();  // the line goes out in the service's next update
  EXPECT_EQ(service.Got("LIST #mb2-*"), 1u);
  EXPECT_EQ(heard.lists, 1) << "the members asked for with the list";
  // At 20 ms a frame this is 12 s, more than twice the usual pause.
  Frames(600);  // no answer: no second request, however long
  EXPECT_EQ(service.Got("LIST"), 1u);
  // Of 501 games listed the service keeps the asked 500.
  std::vector<SMtMChannel> games;
  for (uint32_t i = 1; i <= 501; ++i) games.push_back(Game(SMtMChannel::MakeId(i, 3), "g" + std::to_string(i)));
  List(games);
  EXPECT_EQ(lobby->GetRows().size(), 500u);
  // The pause counts from the answer, not from the request: 249 frames make 4.98 s and must stay
  // quiet, and two more make 5.02 s, which is past the mark.
  Frames(249);
  EXPECT_FALSE(lobby->IsChannelListRequested());
  Frames(2);
  EXPECT_TRUE(lobby->IsChannelListRequested());
  Frame();
  EXPECT_EQ(service.Got("LIST"), 2u);
}

TEST_F(PGMenuINetLobbyTest, GameChannelsAreRowsNewOnesAtTheEndVanishedOnesRemovedTitlesAsTyped) {
  Open();
  SMtMChannel chat = Game(1, "Mythbinder Chat");
  chat.Type = kMtMChannelTypeChat;
  // The title holds markup characters on purpose: the row has to show them literally and not read
  // them as formatting.
  SMtMChannel a = Game(SMtMChannel::MakeId(2, 7), "<b>&");
  SMtMChannel b = Game(SMtMChannel::MakeId(2, 8), "Second");
  b.Closed = 2;
  b.Game.Content = kProductAddon1;
  List({chat, a, b});
  ASSERT_EQ(lobby->GetRows().size(), 2u) << "the chat channel gets no row";
  EXPECT_EQ(lobby->GetRows()[0].Channel.Id, a.Id);
  EXPECT_EQ(lobby->GetRows()[0].Channel.Title, "<b>&") << "the whole record after the update";
  EXPECT_EQ(Cell(0, -1), u"<b>&");
  EXPECT_EQ(Cell(0, 1), GetLocalizedText("PGInetPvPSetupGameModePvP"));
  EXPECT_EQ(Cell(0, 2), u"1 / 4");
  EXPECT_EQ(Cell(0, 3), GetLocalizedText("PGMPSessionStateOpen"));
  EXPECT_EQ(Cell(1, 3), GetLocalizedText("PGMPSessionStateClosed"));
  CUIListView* list = lobby->GetChannelList();
  EXPECT_NE(list->GetRowWidget(lobby->GetRows()[1].RowId)->FindChild("pg_menu_lan_pvp_host_addon1_wgt"), nullptr);

  // A gone, B fuller, C new: C after B.
  b.NumUsers = 3;
  const SMtMChannel c = Game(SMtMChannel::MakeId(2, 9), "Third");
  // The server names C before B, yet B keeps its place and C goes below it: the order of the rows
  // is that of first appearance, not that of the answer.
  List({c, b});
  ASSERT_EQ(lobby->GetRows().size(), 2u);
  EXPECT_EQ(lobby->GetRows()[0].Channel.Id, b.Id);
  EXPECT_EQ(lobby->GetRows()[1].Channel.Id, c.Id);
  // The view is counted as well as the records, so a widget left behind by the vanished game would
  // show up.
  EXPECT_EQ(list->GetRowCount(), 2);
  EXPECT_EQ(Cell(0, 2), u"3 / 4");
  EXPECT_EQ(Cell(1, -1), u"Third");
}

TEST_F(PGMenuINetLobbyTest, OnlyClosedFlagOneRefusesAndARefusedJoinShowsItsCode) {
  Open();
  SMtMChannel running = Game(3, "Running");
  running.Closed = 1;
  SMtMChannel closedTwo = Game(4, "Two");
  closedTwo.Closed = 2;
  List({running, closedTwo});
  lobby->GetAvatarWidget()->SetMode(CGUICreateLoadAvatarWidget::kModeShown);

  Select(0);
  lobby->OnJoinClicked(nullptr, nullptr);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageGameRunning"));
  // A request goes out with the service's next update, so a frame has to pass before zero JOIN
  // lines means that nothing was sent.
  Frame();
  EXPECT_EQ(service.Got("JOIN " + MtMFormatChannelName(3)), 0u);
  // The box is closed and gone before the next steps, so that a later box can only come from them.
  Box()->Close(kMessageBoxOk);
  Frame();

  // The chat panel's own refused join is no business of the lobby's.
  service.Client().JoinChannel(9, "");
  Frame();
  Refuse(9);
  EXPECT_EQ(Box(), nullptr);

  Select(1);
  lobby->OnJoinClicked(nullptr, nullptr);
  Frame();
  EXPECT_EQ(service.Got("JOIN " + MtMFormatChannelName(4)), 1u) << "2 shows as running yet may be joined";
  Refuse(4);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetMatchmakingErrorText(kMtMJoinChannelFailed));
  EXPECT_EQ(MenuId(), kPGMenuINetLobby);
}

TEST_F(PGMenuINetLobbyTest, AnEnteredVersusGameOpensTheClientRoomAndLendsItTheChat) {
  Open();
  const SMtMChannel game = Game(SMtMChannel::MakeId(11, 12), "Versus");
  List({game});
  CGUICreateLoadAvatarWidget* avatar = lobby->GetAvatarWidget();
  avatar->SetMode(CGUICreateLoadAvatarWidget::kModeShown);
  avatar->SetAvatar(new CRPGData());
  Select(0);
  lobby->OnJoinClicked(nullptr, nullptr);
  // Joined, but the channel's topic does not read: nothing happens.
  Enter(game, false);
  EXPECT_EQ(service.Got("JOIN " + MtMFormatChannelName(game.Id)), 1u);
  EXPECT_EQ(MenuId(), kPGMenuINetLobby);
  EXPECT_EQ(Box(), nullptr);

  // After the unreadable topic the same row can be joined again. The count of 2 is checked before
  // Enter, whose own wait the first JOIN would already satisfy.
  lobby->OnJoinClicked(nullptr, nullptr);
  Frame();
  ASSERT_EQ(service.Got("JOIN " + MtMFormatChannelName(game.Id)), 2u);
  Enter(game);
  ASSERT_EQ(MenuId(), kPGMenuINetPvPPrepareClient);
  auto* room = dynamic_cast<CPGMenuINetPvPPrepareClient*>(Menu());
  ASSERT_NE(room, nullptr);
  const SINetClientSetup& setup = room->GetINetSetup();
  // The room receives the name given to the lobby when it was opened, and the id 11, 12 arrives
  // split into its low and high halves.
  EXPECT_EQ(setup.PlayerName, u"Online");
  EXPECT_EQ(setup.ChannelIdLow, 11u);
  EXPECT_EQ(setup.ChannelIdHigh, 12u);
  EXPECT_EQ(setup.OwnerValue, kPGPvPOwnerValue);
  EXPECT_TRUE(setup.Password.empty());
}

TEST_F(PGMenuINetLobbyTest, HostOpensTheSetUpInTheConfiguredModeAndBackEndsTheService) {
  // The setting is compared with case: "coop" selects the cooperative mode, while "Coop" does not
  // match and ends in versus mode like "pvp".
  const struct {
    const char* value;
    uint32_t mode;
  } cases[] = {{"coop", kPGGameModeCoop}, {"pvp", kPGGameModePvP}, {"Coop", kPGGameModePvP}};
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CConfig::Instance()->SetString("pregame", "host_game_mode_inet", c.value);
    lobby->OnHostClicked(nullptr, nullptr);
    Frame();
    auto* setup = dynamic_cast<CPGMenuINetSetupHost*>(Menu());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetGameMode(), c.mode);
    EXPECT_EQ(setup->GetPreviousMenuId(), kPGMenuINetLobby);
    setup->Back();
    Frame();
    // Going back is followed by a fresh lookup, because the lobby now current need not be the
    // object that the pointer held. The next round clicks through it.
    lobby = dynamic_cast<CPGMenuINetLobby*>(Menu());
    ASSERT_NE(lobby, nullptr);
  }

  Frame();
  // Leaving by Escape has to end three things together: the menu, the matchmaking service and the
  // chat panel.
  Escape();
  Frame();
  EXPECT_EQ(MenuId(), kPGMenuMain);
  EXPECT_EQ(shell->GetMatchmaking(), nullptr);
  EXPECT_EQ(CGUIINetLobbyChatWidget::GetInstance(), nullptr);

  // Losing the service leads to the main menu as well.
  CMtMScriptedLobby again("Online");
  // The first service ended with the lobby, so the shell needs a new connected one before the
  // lobby can be opened again.
  Serve(again);
  Open();
  again.server.Hang();
  EXPECT_TRUE(again.RunUntil(frame, [&] { return MenuId() == kPGMenuMain; }));
  EXPECT_EQ(shell->GetMatchmaking(), nullptr);
}

TEST_F(PGMenuINetLobbyTest, LongMapNamesAreCutAndAnAddonGameWithoutTheAddonHidesTheAvatar) {
  Open();
  // No such maps here: the file's name is shown, 26 characters.
  const std::string name = "Abcdefghijklmnopqrstuvwxyz";
  SMtMChannel versus = Game(SMtMChannel::MakeId(21, 1), "Versus");
  versus.Game.MapName = ".\\base\\map\\PVP\\" + name + ".map";
  SMtMChannel coop = Game(SMtMChannel::MakeId(22, 1), "Coop");
  coop.Game.GameMode = kPGGameModeCoop;
  coop.Game.MapName = ".\\base\\map\\Coop\\" + name + ".map";
  SMtMChannel addon = Game(SMtMChannel::MakeId(23, 1), "Addon");
  addon.Game.Content = kProductAddon1;
  List({versus, coop, addon});
  ASSERT_EQ(lobby->GetRows().size(), 3u);
  // The versus name keeps 25 of its 26 letters and loses just the z; the cooperative one keeps 18
  // and ends after the r. Both get three dots.
  EXPECT_EQ(Cell(0, 0), Utf8ToWide(name.substr(0, 25)) + u"...");
  EXPECT_EQ(Cell(1, 0), Utf8ToWide(name.substr(0, 18)) + u"...");

  CGUICreateLoadAvatarWidget* avatar = lobby->GetAvatarWidget();
  Select(0);
  // The map of this game is absent here as well, and that does not change the view; the add-on
  // content of the third row does.
  EXPECT_EQ(avatar->GetView(), 1u) << "a versus game of the base game";
  Select(2);
  EXPECT_EQ(avatar->GetView(), 3u) << "the first add-on is not installed";
}
