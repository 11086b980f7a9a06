// The LAN host set-up menu: the game types and their map lists, the chosen
// map's team setup in the records and its preview, the checks of OK in
// order, and hosting in the versus host room.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>

#include "PgTestShell.h"
#include "base/CnkFileOutput.h"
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
#include "support/UiDriver.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScrollView.h"

namespace {

// Two teams of two: a place for anyone, a human one; a computer, a closed one.
CLogTeamSetup VersusTeams() {
  CLogTeamSetup versus;
  for (const char* name : {"North", "South"}) {
    const uint8_t number = versus.AddTeam(name, 1);
    std::vector<SLogTeamSlot>& places = versus.TeamGet(number).Slots;
    const bool north = std::string(name) == "North";
    places.push_back({"", kPGFractionRandom, north ? kSlotHumanOrComputer : kSlotComputer, 0, ""});
    places.push_back({"", kPGFractionClan, north ? kSlotHuman : kSlotTypeClosed, 1, ""});
  }
  return versus;
}

class PGMenuLANPvPSetupHostTest : public PgShellTest {
 protected:
  PGMenuLANPvPSetupHostTest() {
    const CLogTeamSetup versus = VersusTeams();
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

  CPGMenuLANPvPSetupHost* Open(uint32_t mode = kPGGameModePvP, const std::u16string& playerName = u"Host") {
    menu = new CPGMenuLANPvPSetupHost(&Desktop(), playerName, shell.get(), mode, kPGMenuLANPvP);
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

  // Steps the short list down (its scroll bar's forward arrow) until the
  // entry's middle is in view, then clicks it.
  void ClickEntry(const std::string& file) {
    CUIScrollView* view = menu->GetMapView();
    CUIWidget* entry = EntryOf(file);
    const auto inView = [&] {
      const SUIRect& r = entry->GetAbsoluteRect();
      const float top = view->GetAbsoluteRect().top + view->GetViewArea().top;
      const float middle = (r.top + r.bottom) / 2;
      return middle >= top && middle < top + view->GetViewArea().Height();
    };
    view->ScrollToStart();
    Frame();
    for (int step = 0; step < 20 && !inView(); ++step) {
      view->StepDown();
      Frame();
    }
    Click(entry);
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

// Only the program passes the game mode (the openers turn their
// configuration text into 2 or 3): another mode is reported as its fault,
// and nobody answering the report ends the process.
TEST_F(PGMenuLANPvPSetupHostTest, AnInvalidGameModeIsReportedAsAFaultOfTheProgram) {
  // The fixture's network peer runs a thread: a plain fork could copy a lock
  // that thread held (the sanitizer's allocator) and the child would wait on
  // it for ever, so the child starts the program afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Open(7), ::testing::ExitedWithCode(255),
              "CPGMenuLANPvPSetupHost::SetCurrentGameMode\\(\\): Invalid game mode \\(7\\)!");
}

TEST_F(PGMenuLANPvPSetupHostTest, TheGameNameShowsAndEachKeyReleaseNamesBothRecords) {
  CUiDriver driver{input, [this] { Frame(); }};
  Open();
  auto* name = dynamic_cast<CUIEdit*>(menu->FindChild(CPGMenuLANPvPSetupHost::kGameNameEdit));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetText(), GetLocalizedText("PGDefaultSessionName"));
  // What a key typed, then its release in the focused edit.
  ASSERT_TRUE(driver.Click(CPGMenuLANPvPSetupHost::kGameNameEdit));
  name->SetText(u"Round3");
  EXPECT_TRUE(menu->GetPvPSetup().SessionName.empty());
  driver.Key(SDL_SCANCODE_3);
  const std::u16string typed = u"Round3";
  EXPECT_EQ(name->GetText(), typed);
  EXPECT_EQ(menu->GetPvPSetup().SessionName, typed);
  EXPECT_EQ(menu->GetCoopSetup().SessionName, typed);
  // Shown with the map's first team setup, which the host plays; not offered.
  EXPECT_TRUE(menu->GetTeamSetupDrop()->IsVisible());
  EXPECT_FALSE(menu->GetTeamSetupDrop()->IsEnabled());
}

// The game name's edit selects as every edit does: Ctrl+A typed as a quick
// chord (Ctrl let go within the frame that takes the A, as a busy screen's
// frames take a typist's keys) marks the name, and the next key replaces it.
TEST_F(PGMenuLANPvPSetupHostTest, TheGameNameSelectsSoThatTheNextKeyReplacesIt) {
  CUiDriver driver{input, [this] { Frame(); }};
  Open();
  auto* name = dynamic_cast<CUIEdit*>(menu->FindChild(CPGMenuLANPvPSetupHost::kGameNameEdit));
  ASSERT_NE(name, nullptr);
  ASSERT_FALSE(name->GetText().empty());
  ASSERT_TRUE(driver.Click(CPGMenuLANPvPSetupHost::kGameNameEdit));
  driver.Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_A);
  EXPECT_TRUE(name->IsAllSelected());
  driver.Key(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(name->GetText(), u"");
  EXPECT_EQ(menu->GetPvPSetup().SessionName, u"");
}

TEST_F(PGMenuLANPvPSetupHostTest, TheChecksOfOkInOrderThenTheVersusHostRoom) {
  // The LAN name as typed, with a direction mark and a zero-width space.
  Open(kPGGameModePvP, u"Ho\u200Fst\u200B");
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
  // The versus avatar is named as the clients list the player.
  EXPECT_EQ(room->GetHostSetup().Avatar.GetAvatar().GetName(), u"Host");
  // The room goes back to the set-up menu in its game mode.
  room->Back();
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuLANPvPSetupHost);
}

TEST_F(PGMenuLANPvPSetupHostTest, AChosenMapShowsThePictureBesideItElseItsStoredPreviewElseThePlaceholder) {
  // A 2 x 1 preview stored in the map's description.
  std::vector<uint8_t> tga = LogBlankTga(2, 1);
  std::copy(std::begin(kPgPaintedPreviewPixels), std::end(kPgPaintedPreviewPixels), tga.begin() + 18);
  const std::string painted = game.Tmp().Path() + "/base/map/PVP/Painted.map";
  {
    CCnkFileOutput out(painted, 0, 1, false);
    CLogMapDescription description;
    description.SetKind(1);
    description.SetPreview({2, 1, tga});
    description.Save(out);
    ASSERT_TRUE(out.Close());
  }
  const std::string picture = "base/map/PVP/Four/UI/minimappregame.jpg";
  game.WriteFile(picture, "jpg");
  // Two entries: the test layout's list shows hardly more.
  std::filesystem::remove(game.Tmp().Path() + "/base/map/PVP/Machines.map");
  Open();
  CUIWidget* minimap = menu->FindChild("pg_menu_lan_pvp_setup_host_minimap_label");
  ASSERT_NE(minimap, nullptr);
  const struct {
    const char* file;
    std::string shows;
    bool removePicture;
  } cases[] = {
      {"Painted.map", "stored", false},
      {"Four.map", ".\\base\\map\\PVP\\Four\\UI\\minimappregame.jpg", false},
      // Without the picture: its description holds none.
      {"Four.map", "base/gfx/ui/main_menu/dummy_minimap.bmp", true},
      {"Painted.map", "stored", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.removePicture) std::filesystem::remove(game.Tmp().Path() + "/" + picture);
    ClickEntry(c.file);
    EXPECT_EQ(menu->GetPvPSetup().MapPath, std::string(".\\base\\map\\PVP\\") + c.file);
    EXPECT_EQ(PgShownPreview(*minimap, textures), c.shows);
  }
  // Showing it again replaced the menu's texture: one preview texture lives.
  size_t previews = 0;
  for (const auto& [handle, texture] : textures.GetTextures()) {
    if (texture.dynamic && texture.info.width == 2) ++previews;
  }
  EXPECT_EQ(previews, 1u);
}

TEST_F(PGMenuLANPvPSetupHostTest, TheHostRoomShowsThePictureBesideTheMapElseThePreviewStoredInIt) {
  PgWriteTeamMap(game, "base/map/PVP/Painted.map", VersusTeams(), 1, true);
  const struct {
    const char* picture;  // written beside the map first, or none
    const char* shows;
  } cases[] = {
      {nullptr, "stored"},
      {"base/map/PVP/Painted/UI/minimappregame.jpg", ".\\base\\map\\PVP\\Painted\\UI\\minimappregame.jpg"},
  };
  Open();
  // Only summed by the session's description (the avatar panel has read its absent game data).
  game.WriteFile("base/data/Gamedata.cff", "game data");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    if (c.picture) game.WriteFile(c.picture, "jpg");
    ClickEntry("Painted.map");
    dynamic_cast<CUIEdit&>(*menu->FindChild(CPGMenuLANPvPSetupHost::kGameNameEdit)).SetText(u"Painted");
    menu->GetAvatarWidget()->SetMode(CGUICreateLoadAvatarWidget::kModeShown);
    menu->GetAvatarWidget()->SetAvatar(new CRPGData());
    menu->OnHostClicked(nullptr, nullptr);
    ASSERT_TRUE(Pump([&] { return MenuId() != kPGMenuLANPvPSetupHost; }));
    CPGMenuBase* room = Menu();
    ASSERT_NE(room, nullptr);
    const CUIWidget* label = room->FindChild("pg_menu_lan_pvp_prepare_host_minimap_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(PgShownPreview(*label, textures), c.shows);
    room->Back();
    ASSERT_TRUE(Pump([&] { return MenuId() == kPGMenuLANPvPSetupHost; }));
    menu = dynamic_cast<CPGMenuLANPvPSetupHost*>(Menu());
    ASSERT_NE(menu, nullptr);
    // The room's texture went with it; the menu keeps at most its own.
    size_t previews = 0;
    for (const auto& [handle, texture] : textures.GetTextures()) previews += texture.dynamic && texture.info.width == 2;
    EXPECT_LE(previews, 1u);
  }
}
