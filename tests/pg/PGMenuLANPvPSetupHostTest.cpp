// The LAN host set-up menu: the game types and their map lists, the chosen
// map's team setup in the records, the checks of OK in order, and hosting in
// the versus host room.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PgTestShell.h"
#include "base/Config.h"
#include "base/StringConversion.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "net/NetConnectionDPlay.h"
#include "pg/PGMenuLANPvPSetupHost.h"
#include "pg/PGPvPPrepareHost.h"
#include "rpg/RPGData.h"
#include "support/NetTestKit.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScrollView.h"

namespace {

class PGMenuLANPvPSetupHostTest : public PgShellTest {
 protected:
  PGMenuLANPvPSetupHostTest() {
    // Two teams of two: a place for anyone, a human one; a computer, a closed one.
    CLogTeamSetup versus;
    for (const char* name : {"North", "South"}) {
      const uint8_t number = versus.AddTeam(name, 1);
      std::vector<SLogTeamSlot>& places = versus.TeamGet(number).Slots;
      const bool north = std::string(name) == "North";
      places.push_back({"", kPGFractionRandom, north ? kSlotHumanOrComputer : kSlotComputer, 0, ""});
      places.push_back({"", kPGFractionClan, north ? kSlotHuman : kSlotTypeClosed, 1, ""});
    }
    PgWriteTeamMap(game, "base/map/PVP/Four.map", versus, 1);
    CLogTeamSetup computers;
    const uint8_t number = computers.AddTeam("Machines", 1);
    computers.TeamGet(number).Slots.push_back({"", kPGFractionClan, kSlotComputer, 0, ""});
    computers.TeamGet(number).Slots.push_back({"", kPGFractionRealm, kSlotComputer, 1, ""});
    PgWriteTeamMap(game, "base/map/PVP/Machines.map", computers, 1);
    PgWriteTeamMap(game, "base/map/Coop/Keep.map", versus, 2);
    Start();
    Frames(2);
    shell->SetConnection(std::make_unique<CNetConnectionDPlay>(u"Host", false, NetTestOptions(NetFreePort())));
  }
  ~PGMenuLANPvPSetupHostTest() override { Stop(); }

  CPGMenuLANPvPSetupHost* Open(uint32_t mode = kPGGameModePvP) {
    menu = new CPGMenuLANPvPSetupHost(&Desktop(), u"Host", shell.get(), mode, kPGMenuLANPvP);
    Desktop().AddChild(menu);
    return menu;
  }
  CUIMessageBoxDialog* Box() const {
    for (CUIWidget* child : menu->GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) return box;
    }
    return nullptr;
  }
  std::vector<std::string> ListedFiles() const {
    std::vector<std::string> out;
    for (const auto& [button, entry] : menu->GetMapEntries()) out.push_back(entry.FileName);
    std::sort(out.begin(), out.end());
    return out;
  }
  CUIWidget* EntryOf(const std::string& file) const {
    for (const auto& [button, entry] : menu->GetMapEntries()) {
      if (entry.FileName == file) return button;
    }
    return nullptr;
  }

  CPGMenuLANPvPSetupHost* menu = nullptr;
};

}  // namespace

TEST_F(PGMenuLANPvPSetupHostTest, GameTypesListTheirMapsAndTheChosenMapFillsTheRecords) {
  Open();
  EXPECT_EQ(menu->GetGameTypeDrop()->GetSelectedIndex(), 0);
  EXPECT_EQ(ListedFiles(), (std::vector<std::string>{"Four.map", "Machines.map"}));
  // The entries are stacked, one below the other.
  const SUIRect& four = EntryOf("Four.map")->GetAbsoluteRect();
  const SUIRect& machines = EntryOf("Machines.map")->GetAbsoluteRect();
  EXPECT_EQ(four.left, machines.left);
  EXPECT_EQ(std::min(four.bottom, machines.bottom), std::max(four.top, machines.top));
  EXPECT_EQ(CConfig::Instance()->GetInt("pregame", "mp_lan_addon_1_features_enabled", 0), 1);
  EXPECT_EQ(menu->GetPvPSetup().Product, kProductAddon2);
  menu->OnMapEntryClicked(EntryOf("Four.map"), nullptr);
  EXPECT_EQ(menu->GetPvPSetup().MapPath, ".\\base\\map\\PVP\\Four.map");
  EXPECT_EQ(menu->GetCoopSetup().MapPath, ".\\base\\map\\PVP\\Four.map");
  EXPECT_EQ(menu->GetTeamSetupDrop()->GetSelectedIndex(), 0);
  EXPECT_FALSE(menu->GetTeamSetupDrop()->IsVisible());
  EXPECT_EQ(menu->GetPvPSetup().TeamSetup.GetTeams().size(), CLogTeamSetup().GetTeams().size() + 2);

  menu->OnGameTypeCoop(nullptr, nullptr);
  EXPECT_EQ(menu->GetGameTypeDrop()->GetSelectedIndex(), 1);
  EXPECT_EQ(ListedFiles(), std::vector<std::string>{"Keep.map"});
  EXPECT_EQ(CConfig::Instance()->GetString("pregame", "host_game_mode_lan", ""), "coop");
  // Domination: a versus game of the second add-on's domination maps (none here).
  menu->OnGameTypeDomination(nullptr, nullptr);
  EXPECT_EQ(menu->GetGameTypeDrop()->GetSelectedIndex(), 2);
  EXPECT_EQ(menu->GetGameMode(), kPGGameModePvP);
  EXPECT_TRUE(ListedFiles().empty());
  EXPECT_EQ(CConfig::Instance()->GetString("pregame", "host_game_mode_lan", ""), "pvp");
  // Back to the browser; the next menu starts without domination.
  menu->Back();
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
  Open();
  EXPECT_FALSE(menu->IsDomination());
  EXPECT_EQ(menu->GetGameTypeDrop()->GetSelectedIndex(), 0);
}

TEST_F(PGMenuLANPvPSetupHostTest, TheChecksOfOkInOrderThenTheVersusHostRoom) {
  Open();
  CGUICreateLoadAvatarWidget* avatar = menu->GetAvatarWidget();
  auto* name = dynamic_cast<CUIEdit*>(menu->FindChild(CPGMenuLANPvPSetupHost::kGameNameEdit));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetText(), GetLocalizedText("PGDefaultSessionName"));
  game.WriteSave("coop/Ayla~3.sav", 0);
  const struct {
    const char* what;
    std::function<void()> change;
    const char* refusal;
  } cases[] = {
      {"no name", [&] { name->SetText(u""); }, "MBMessageNoSessionName"},
      {"only blanks", [&] { name->SetText(u"   "); }, "MBMessageInvalidSessionName"},
      {"no human place",
       [&] {
         name->SetText(u" a");
         menu->OnMapEntryClicked(EntryOf("Machines.map"), nullptr);
         menu->GetMapView()->SelectEntry(EntryOf("Machines.map"));
       },
       "MBMessageNoTeamsetup"},
      {"a new avatar of a name with savegames",
       [&] {
         menu->OnMapEntryClicked(EntryOf("Four.map"), nullptr);
         menu->GetMapView()->SelectEntry(EntryOf("Four.map"));
         avatar->SetMode(CGUICreateLoadAvatarWidget::kModeNew);
         dynamic_cast<CUIEdit*>(avatar->FindChild("dlg_create_load_avatar_name_edit"))->SetText(u"Ayla");
       },
       "MBMessageAvatarExists"},
      {"a new avatar without a name",
       [&] { dynamic_cast<CUIEdit*>(avatar->FindChild("dlg_create_load_avatar_name_edit"))->SetText(u""); },
       "MBMessageNoPlayerName"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    menu->OnHostClicked(nullptr, nullptr);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->GetMessage(), GetLocalizedText(c.refusal));
    Box()->Close(kMessageBoxOk);
    Frames(1);
  }
  EXPECT_EQ(menu->GetPvPSetup().SessionName, u" a");

  // Only summed by the session's description (the avatar panel has read its absent game data).
  game.WriteFile("base/data/Gamedata.cff", "game data");
  avatar->SetMode(CGUICreateLoadAvatarWidget::kModeShown);
  avatar->SetAvatar(new CRPGData());
  menu->OnHostClicked(nullptr, nullptr);
  Frames(2);
  for (CUIWidget* child : Desktop().GetChildren()) {
    if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) ADD_FAILURE() << WideToUtf8(box->GetMessage());
  }
  auto* room = dynamic_cast<CPGMenuLANPvPPrepareHost*>(Menu());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetHostSetup().MapPath, ".\\base\\map\\PVP\\Four.map");
  EXPECT_EQ(room->GetHostSetup().SessionName, u" a");
  EXPECT_EQ(room->GetHostSetup().Avatar.GetAvatar().GetName(), u"Host");
  // The room goes back to the set-up menu in its game mode.
  room->Back();
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuLANPvPSetupHost);
}
