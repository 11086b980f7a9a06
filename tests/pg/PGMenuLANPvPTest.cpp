// The LAN session browser against a host the test plays over the real
// network layer on loopback: the session's row and its cells, the running
// game's refusal, and a session whose description is short left out; the
// map cell's text.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUILocalization.h"
#include "net/NetConnectionDPlay.h"
#include "base/Config.h"
#include "pg/PGLANPrepareClient.h"
#include "pg/PGMenuLANPvP.h"
#include "pg/PGMenuLANPvPSetupHost.h"
#include "pg/PGMultiplayerTexts.h"
#include "support/NetTestKit.h"
#include "ui/UIDesktop.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

// Guest and host run in one process here: the guest is the connection given to the shell, the host
// a second connection that the test makes itself. Both are built with the same free port, which is
// how the browser's search reaches the host.
class PGMenuLANPvPTest : public PgShellTest {
 protected:
  PGMenuLANPvPTest() {
    port = NetFreePort();
    // The callback reads the member at each call, so it does nothing until Host() has made a
    // connection and picks up that connection from then on.
    pumpAlso = [this] {
      if (host) host->Update();
    };
    Start();
    Frames(2);
    shell->SetConnection(std::make_unique<CNetConnectionDPlay>(u"Guest", false, NetTestOptions(port)));
  }
  // The host goes first and leaves a null pointer, so the pumpAlso callback has nothing to update
  // while the shell is stopped.
  ~PGMenuLANPvPTest() override {
    host.reset();
    Stop();
  }
  // The ASSERT inside can only leave this helper, not the test, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE. The description is passed as raw bytes, which lets a test announce
  // one that is cut short.
  void Host(const std::vector<uint8_t>& description, const std::u16string& name = u"Ayla's game") {
    host = std::make_unique<CNetConnectionDPlay>(u"Host", false, NetTestOptions(port));
    CBaseMemoryStreamOutput join;
    SPlayerJoinData().Write(join);
    ASSERT_NE(host->StartHost(name, u"", 4,
                              CBaseMemoryStreamInput(description.data(), static_cast<uint32_t>(description.size()), false),
                              CBaseMemoryStreamInput(join.GetData(), join.GetSize(), false)),
              nullptr);
  }
  static std::vector<uint8_t> Description(const SSessionInfo& info) {
    CBaseMemoryStreamOutput out;
    info.Write(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
  }
  // The browser is put on the desktop directly, without a click through the main menu. The last
  // argument is the menu that Back() leads to.
  CPGMenuLANPvP* Open() {
    browser = new CPGMenuLANPvP(&Desktop(), u"Guest", shell.get(), kPGMenuMain);
    Desktop().AddChild(browser);
    return browser;
  }
  // Looks at the browser's direct children only, and needs Open() to have been called before.
  CUIMessageBoxDialog* Box() const {
    for (CUIWidget* child : browser->GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) return box;
    }
    return nullptr;
  }

  uint16_t port = 0;
  std::unique_ptr<CNetConnectionDPlay> host;
  CPGMenuLANPvP* browser = nullptr;
};

}  // namespace

// A cooperative name keeps 18 characters and a versus name 25; the dots come on top of that.
// Nineteen characters thus lose one and gain three, while exactly 18 stay whole. The level range
// is added for the cooperative mode only: the versus case that asks for it shows none.
TEST(PGSessionMapName, CutAfterTheLimitOfItsMode) {
  const struct {
    std::u16string name;
    uint8_t mode;
    bool levels;
    std::u16string shown;
  } cases[] = {
      {u"Nineteen characters", kPGGameModeCoop, true, u"Nineteen character... (5 - 12)"},
      {u"Eighteen character", kPGGameModeCoop, true, u"Eighteen character (5 - 12)"},
      {u"Nineteen characters", kPGGameModeCoop, false, u"Nineteen character..."},
      {std::u16string(25, u'p'), kPGGameModePvP, true, std::u16string(25, u'p')},
      {std::u16string(26, u'p'), kPGGameModePvP, false, std::u16string(25, u'p') + u"..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(PGFormatSessionMapName(c.name, c.mode, c.levels, 5, 12), c.shown);
  }
}

TEST_F(PGMenuLANPvPTest, ListsTheSessionAndRefusesItsRunningGame) {
  SSessionInfo info;
  info.MapPath = ".\\base\\map\\PVP\\four.map";
  info.GameMode = kPGGameModePvP;
  info.TeamSetupIndex = 0;
  // The host's name for its game is shown as a chat line is: without
  // direction controls and invisible spaces.
  ASSERT_NO_FATAL_FAILURE(Host(Description(info), u"\u202EAyla's\u200F game\u2066\u200B"));
  Open();
  // The host's answer comes over a socket, so the row appears some frames later and has to be
  // waited for.
  ASSERT_TRUE(Pump([&] { return browser->GetRows().size() == 1; }));
  CUIListView* list = browser->GetSessionList();
  // The id is kept for the whole test: a later answer from the same host must change this row, not
  // add another.
  const int32_t row = browser->GetRows()[0].RowId;
  EXPECT_EQ(list->GetRowWidget(row)->GetText(), u"Ayla's game");
  // The map cell is the file name without folders and extension.
  EXPECT_EQ(list->GetCell(row, 0)->GetText(), u"four");
  EXPECT_EQ(list->GetCell(row, 1)->GetText(), GetLocalizedText("PGInetPvPSetupGameModePvP"));
  // The host itself counts as the one player; 4 is the limit passed to StartHost.
  EXPECT_EQ(list->GetCell(row, 2)->GetText(), u"1 / 4");
  EXPECT_EQ(list->GetCell(row, 3)->GetText(), GetLocalizedText("PGMPSessionStateOpen"));

  // The host starts: the next answer shows it, and Join is refused.
  info.Running = 1;
  const std::vector<uint8_t> running = Description(info);
  host->SetApplicationData(CBaseMemoryStreamInput(running.data(), static_cast<uint32_t>(running.size()), false));
  ASSERT_TRUE(Pump([&] { return list->GetCell(row, 3)->GetText() == GetLocalizedText("PGMPSessionStateClosed"); }));
  // Join acts on the selected row, so the selection has to come first.
  list->SelectEntry(list->GetRowWidget(row));
  browser->OnJoinClicked(nullptr, nullptr);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageGameRunning"));
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);

  // Back ends the LAN connection.
  Box()->Close(kMessageBoxOk);
  Frames(1);
  browser->Back();
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuMain);
  EXPECT_EQ(shell->GetConnection(), nullptr);
}

TEST_F(PGMenuLANPvPTest, ASessionWithAShortDescriptionIsNotListed) {
  std::vector<uint8_t> shortDescription = Description(SSessionInfo());
  // A single missing byte is enough for the session to be dropped.
  shortDescription.pop_back();  // 587 bytes
  ASSERT_NO_FATAL_FAILURE(Host(shortDescription));
  Open();
  // That a row never appears can only be shown by waiting: Pump has to run out its 600 ms and
  // return false.
  EXPECT_FALSE(Pump([&] { return !browser->GetRows().empty(); }, std::chrono::milliseconds(600)));
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
}

TEST_F(PGMenuLANPvPTest, ACooperativeJoinNeedsAnAvatarAndOpensTheClientRoom) {
  Open();
  // Written once the avatar panel has read its (absent) game data: only summed here.
  game.WriteFile("base/data/Gamedata.cff", "game data");
  game.WriteMap("base/map/Coop/Two.map", "two");
  SSessionInfo info;
  info.MapPath = ".\\base\\map\\Coop\\Two.map";
  // Both checksums are taken after the files are written, so the host's description agrees with
  // what the guest has on disk.
  info.MapCrc = ComputeFileCrc(info.MapPath);
  info.GameDataCrc = ComputeFilesCrc({kPGGameDataBase});
  info.GameMode = kPGGameModeCoop;
  info.TeamSetupIndex = 0;
  ASSERT_NO_FATAL_FAILURE(Host(Description(info)));
  ASSERT_TRUE(Pump([&] { return browser->GetRows().size() == 1; }));
  CUIListView* list = browser->GetSessionList();
  list->SelectEntry(list->GetRowWidget(browser->GetRows()[0].RowId));
  // The panel is shown but holds no avatar, which is the state that Join must refuse.
  browser->GetAvatarWidget()->SetAvatar(nullptr);
  browser->GetAvatarWidget()->SetMode(CGUICreateLoadAvatarWidget::kModeShown);
  browser->OnJoinClicked(nullptr, nullptr);
  ASSERT_NE(Box(), nullptr);  // refused while the search goes on
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("PGSkrmshAvatarLoadError"));
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
  Box()->Close(kMessageBoxOk);
  Frames(1);

  // The row is still selected after the refusal, so giving the panel an avatar is all that the
  // second attempt needs.
  browser->GetAvatarWidget()->SetAvatar(new CRPGData());
  browser->OnJoinClicked(nullptr, nullptr);
  EXPECT_EQ(MenuId(), kPGMenuLANCoopPrepareClient);
}

// Same course as the cooperative join, but the avatar is left as the panel made it, and Join goes
// through at the first attempt.
TEST_F(PGMenuLANPvPTest, AVersusJoinOpensTheVersusClientRoomWithTheOwnerValue) {
  Open();
  game.WriteFile("base/data/Gamedata.cff", "game data");
  game.WriteMap("base/map/PVP/Four.map", "four");
  SSessionInfo info;
  info.MapPath = ".\\base\\map\\PVP\\Four.map";
  info.MapCrc = ComputeFileCrc(info.MapPath);
  info.GameDataCrc = ComputeFilesCrc({kPGGameDataBase});
  info.GameMode = kPGGameModePvP;
  info.TeamSetupIndex = 0;
  ASSERT_NO_FATAL_FAILURE(Host(Description(info)));
  ASSERT_TRUE(Pump([&] { return browser->GetRows().size() == 1; }));
  CUIListView* list = browser->GetSessionList();
  list->SelectEntry(list->GetRowWidget(browser->GetRows()[0].RowId));
  browser->GetAvatarWidget()->SetMode(CGUICreateLoadAvatarWidget::kModeShown);
  browser->OnJoinClicked(nullptr, nullptr);
  // The cast checks the class of the new menu as well, and its result gives access to the setup
  // values below.
  auto* room = dynamic_cast<CPGMenuLANPvPPrepareClient*>(Menu());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetClientSetup().OwnerValue, kPGPvPOwnerValue);
  // The name is the one Open() gave to the browser.
  EXPECT_EQ(room->GetClientSetup().PlayerName, u"Guest");
}

TEST_F(PGMenuLANPvPTest, HostOpensTheSetUpMenuInTheRememberedGameMode) {
  // Set before the Host button's handler runs, since that is what chooses the mode of the menu it
  // opens.
  CConfig::Instance()->SetString("pregame", "host_game_mode_lan", "coop");
  Open();
  browser->OnHostClicked(nullptr, nullptr);
  Frames(1);
  auto* setup = dynamic_cast<CPGMenuLANPvPSetupHost*>(Menu());
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->GetGameMode(), kPGGameModeCoop);
  // Its Back ends the LAN connection and returns here.
  setup->Back();
  Frames(1);
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
}
