// The skirmish menus: the map list of the set-up menu, the player table of
// the prepare menu with its start check, the game set-up a start hands the
// game, and the whole way there through the UI driver.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <tuple>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "base/CnkFileOutput.h"
#include "gui/GUIGameWidget.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogGameSetup.h"
#include "log/LogTeamSetup.h"
#include "pg/PGMenuSkirmishPrepare.h"
#include "pg/PGMenuSkirmishSetup.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "rpg/RPGData.h"
#include "res/ResMain.h"
#include "resbuild/ResGameDataWriter.h"
#include "support/PgDriverSeams.h"
#include "support/UiDriver.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScrollView.h"

namespace {

using Prepare = CPGMenuSkirmishPrepare;

struct SEntry {
  uint32_t kind;  // 1 human, 2 computer, 3 open, 4 closed
  uint32_t race;
  uint8_t color;
};

// A team setup of teams "Team1", "Team2" ... with these entries each.
CLogTeamSetup Teams(const std::vector<std::vector<SEntry>>& teams) {
  CLogTeamSetup setup("setup");
  for (size_t t = 0; t < teams.size(); ++t) {
    const uint8_t number = setup.AddTeam("Team" + std::to_string(t + 1), 1);
    for (const SEntry& e : teams[t]) {
      setup.TeamGet(number).Slots.push_back(SLogTeamSlot{"pl", e.race, e.kind, e.color, "kit"});
    }
  }
  return setup;
}

const std::vector<std::vector<SEntry>> kTwoByTwo = {{{3, 1, 0}, {3, 1, 1}}, {{3, 1, 2}, {3, 1, 3}}};

std::string Bytes(const SGameSetup& setup) {
  CBaseMemoryStreamOutput out;
  setup.Save(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

CRPGData WithOkPlans(CRPGData data) {
  for (uint16_t plan : {205, 209, 206, 207, 208, 211, 198}) data.AddBuildingPlan(plan, 0);
  for (uint16_t upgrade = 58; upgrade <= 64; ++upgrade) data.AddBuildingPlan(0, upgrade);
  return data;
}

class PgSkirmishTest : public PgShellTest {
 protected:
  // Player templates by id; each carries a building plan of its own id, so
  // that the records tell their templates apart.
  void WriteGameData(const std::vector<uint32_t>& templates = {46, 56, 57, 58, 97}) {
    resbuild::GameData data;
    for (uint32_t id : templates) {
      resbuild::PlayerTemplate t;
      t.id = id;
      t.buildingPlans.push_back({static_cast<uint16_t>(id), 0});
      data.playerTemplates.push_back(t);
    }
    game.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));
  }

  // A map of a team setup list with this first setup and a title tag.
  void WriteMap(const std::string& path, const CLogTeamSetup* teams, const std::string& title = "") {
    std::filesystem::create_directories(std::filesystem::path(game.Tmp().Path() + "/" + path).parent_path());
    CCnkFileOutput out(game.Tmp().Path() + "/" + path, 0, 1, false);
    if (teams) {
      CLogTeamSetupList list;
      list.Add(*teams);
      list.Save(out);
    }
    CLogMapDescription description;
    description.SetTitle(title);
    description.Save(out);
    ASSERT_TRUE(out.Close());
  }

  void Boot() {
    Start();
    Frame();
  }

  // The prepare menu on the desktop for a map of this team setup (the map
  // file itself is not read).
  Prepare& OpenPrepare(const CLogTeamSetup& teams) {
    SSkirmishSettings settings;
    settings.folder = ".\\base\\map\\PVP";
    settings.mapFile = "Test.map";
    settings.teamSetup = teams;
    settings.rpgData = CRPGData(97, 0xF0F0);
    auto* menu = new Prepare(nullptr, settings, shell.get(), kPGMenuSkirmishSetup);
    Desktop().AddChild(menu);
    return *menu;
  }

  static CUIDropDown* Drop(CUIWidget* w) { return dynamic_cast<CUIDropDown*>(w); }

  // A choice as a player makes it: the entry selected, then the delegate.
  static void Choose(Prepare& menu, CUIWidget* cell, int32_t index,
                     void (Prepare::*handler)(CUIDropDown*, const CUIWidget*)) {
    CUIDropDown* drop = Drop(cell);
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(drop->SetSelectedIndex(index), index);
    (menu.*handler)(drop, drop->GetSelected());
  }
  static void SetKind(Prepare& m, size_t slot, uint32_t kind) {
    Choose(m, m.GetSlots()[slot].playerCell, kind == Prepare::kKindClosed ? 0 : 1, &Prepare::OnPlayerTypeSelected);
  }
  static void SetTeam(Prepare& m, size_t slot, int32_t teamIndex) {
    Choose(m, m.GetSlots()[slot].teamCell, teamIndex, &Prepare::OnTeamSelected);
  }
  static void SetColor(Prepare& m, size_t slot, uint8_t color) {
    const std::vector<uint8_t>& offered = m.GetSlots()[slot].offeredColors;
    const auto it = std::find(offered.begin(), offered.end(), color);
    ASSERT_NE(it, offered.end()) << "colour " << int(color) << " not offered to row " << slot;
    Choose(m, m.GetSlots()[slot].colorCell, static_cast<int32_t>(it - offered.begin()), &Prepare::OnColorSelected);
  }
  static std::u16string Reason(const Prepare& m) { return m.GetStartButton()->GetQuickInfoText(); }
};

TEST_F(PgSkirmishTest, ThePlayerTableBuildsItsRowsAndChecksTheStartAfterEveryChange) {
  WriteGameData();
  Boot();
  {
    Prepare& m = OpenPrepare(Teams(kTwoByTwo));
    std::vector<uint32_t> kinds;
    for (const SSkirmishSlot& s : m.GetSlots()) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 2, 2, 2}));
    EXPECT_EQ(m.GetSlots()[0].playerCell->GetText(), u"TAG NOT FOUND: PGPlayerTypeHuman");
    EXPECT_NE(Drop(m.GetSlots()[1].playerCell), nullptr);  // an open entry offers Closed / Computer
    EXPECT_EQ(Drop(m.GetSlots()[1].playerCell)->GetSelectedIndex(), 1);
    EXPECT_EQ(Find("pg_menu_skirmishprepare_playercount_num_label")->GetText(), u"4");
    EXPECT_EQ(Find("pg_menu_skirmishprepare_teamcount_num_label")->GetText(), u"2");
    EXPECT_EQ(m.GetPlayerList()->GetRowCount(), 4);
    m.SetVisible(0);
  }

  struct SCase {
    const char* change;
    std::function<void(Prepare&)> apply;
    std::u16string reason;
  };
  const std::u16string start = u"TAG NOT FOUND: PGSkrmshStartBtnQI";
  const std::u16string noEnemies = u"TAG NOT FOUND: PGSkrmshPrepareErrorReasonNoEnemys";
  const std::u16string wrongTeams = u"TAG NOT FOUND: PGSkrmshPrepareErrorReasonWrongTeams";
  const SCase cases[] = {
      {"none", [](Prepare&) {}, start},
      {"one computer closed", [](Prepare& m) { SetKind(m, 3, Prepare::kKindClosed); }, start},
      {"all three closed",
       [](Prepare& m) {
         for (size_t s : {1, 2, 3}) SetKind(m, s, Prepare::kKindClosed);
       },
       noEnemies},
      {"a computer moved into the human's team", [](Prepare& m) { SetTeam(m, 2, 0); }, wrongTeams},
      {"everyone in one team",
       [](Prepare& m) {
         for (size_t s : {2, 3}) SetTeam(m, s, 0);
       },
       noEnemies},
      {"closed again reopened", [](Prepare& m) { SetKind(m, 3, Prepare::kKindClosed); SetKind(m, 3, 2); }, start},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.change);
    Prepare& m = OpenPrepare(Teams(kTwoByTwo));
    c.apply(m);
    EXPECT_EQ(Reason(m), c.reason);
    EXPECT_EQ(m.GetStartButton()->IsEnabled(), c.reason == start);
    m.SetVisible(0);
  }
}

TEST_F(PgSkirmishTest, ColoursTakenByOneRowLeaveTheOthersListsFromTheNextFrameAndClosedRowsGiveThemBack) {
  WriteGameData();
  Boot();
  Prepare& m = OpenPrepare(Teams(kTwoByTwo));
  auto offers = [&](size_t slot, uint8_t color) {
    const std::vector<uint8_t>& o = m.GetSlots()[slot].offeredColors;
    return std::find(o.begin(), o.end(), color) != o.end();
  };
  EXPECT_EQ(m.GetSlots()[1].offeredColors, (std::vector<uint8_t>{1, 4, 5, 6, 7}));
  SetColor(m, 0, 5);
  EXPECT_EQ(m.GetSlots()[0].color, 5);
  EXPECT_TRUE(offers(1, 5));  // not yet
  Frame();
  for (size_t s : {1, 2, 3}) EXPECT_FALSE(offers(s, 5)) << s;
  EXPECT_TRUE(offers(1, 0));

  // Row 2 closes (colour 2 comes free); row 0 takes 2, so the reopened row
  // gets the lowest free colour, 0, and new race and team cells.
  CUIWidget* oldTeamCell = m.GetSlots()[2].teamCell;
  SetKind(m, 2, Prepare::kKindClosed);
  EXPECT_EQ(m.GetSlots()[2].color, SSkirmishSlot::kNoColor);
  EXPECT_EQ(m.GetSlots()[2].raceCell, nullptr);
  EXPECT_EQ(m.GetSlots()[2].colorCell, nullptr);
  Frame();
  SetColor(m, 0, 2);
  Frame();
  SetKind(m, 2, Prepare::kKindComputer);
  EXPECT_EQ(m.GetSlots()[2].color, 0);
  EXPECT_NE(m.GetSlots()[2].raceCell, nullptr);
  EXPECT_NE(m.GetSlots()[2].teamCell, nullptr);
  EXPECT_NE(m.GetSlots()[2].teamCell, oldTeamCell);
  EXPECT_EQ(m.GetSlots()[2].team, 5);
}

TEST_F(PgSkirmishTest, RacesAreMappedByValueAndPlayerNumbersPastTheColourTableTakeAFreeColour) {
  WriteGameData();
  Boot();
  // Pact for the computer, whose player number 12 lies past the 8 colours.
  Prepare& m = OpenPrepare(Teams({{{3, 1, 0}}, {{2, 3, 12}}}));
  const SSkirmishSlot& ai = m.GetSlots()[1];
  EXPECT_EQ(ai.color, 1);
  ASSERT_NE(Drop(ai.raceCell), nullptr);
  EXPECT_EQ(Drop(ai.raceCell)->GetSelected()->GetText(), u"TAG NOT FOUND: PGFractionPact");
  EXPECT_EQ(ai.race, 3u);
  // Base game only: Random, Realm, Pact, Clan.
  EXPECT_EQ(ai.offeredRaces, (std::vector<uint32_t>{4, 1, 3, 2}));
  Choose(m, ai.raceCell, 3, &Prepare::OnRaceSelected);
  EXPECT_EQ(m.GetSlots()[1].race, 2u);
}

TEST_F(PgSkirmishTest, TheGameSetupNumbersPlayersAndTeamsAndFillsShortTeamsWithClosedSlots) {
  WriteGameData();
  Boot();
  {
    Prepare& m = OpenPrepare(Teams(kTwoByTwo));
    m.BuildGameSetup();
    const SGameSetup& s = m.GetGameSetup();
    EXPECT_EQ(s.GameMode, 3u);
    EXPECT_EQ(s.SetupFlag, 0);
    EXPECT_EQ(s.TeamSetupIndex, 0);
    EXPECT_EQ(s.LocalPlayer, 10000u);
    EXPECT_EQ(s.Seed, static_cast<uint16_t>(CBaseTimer::Instance()->GetCounter()));
    std::vector<std::string> names;
    std::vector<uint32_t> ids, positions;
    for (const SGameSetupPlayer& p : s.Players) {
      names.push_back(p.Name);
      ids.push_back(p.GlobalPlayer);
      positions.push_back(p.TeamPosition);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Human", "AI1", "AI2", "AI3"}));
    EXPECT_EQ(ids, (std::vector<uint32_t>{10000, 10001, 10002, 10003}));
    EXPECT_EQ(positions, (std::vector<uint32_t>{0, 1, 0, 1}));
    // Computer players take race 1's template.
    CBaseMemoryStreamOutput a, b;
    s.Players[1].RPGData.Save(a);
    CRPGData(58, 0xF0F0).Save(b);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.GetData()), a.GetSize()),
              std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize()));

    // One computer of the second team closed: its record fills that team.
    SetKind(m, 3, Prepare::kKindClosed);
    m.BuildGameSetup();
    ASSERT_EQ(m.GetGameSetup().Players.size(), 4u);
    const SGameSetupPlayer& closed = m.GetGameSetup().Players.back();
    EXPECT_EQ(closed.GlobalPlayer, 10003u);
    EXPECT_EQ(closed.Type, 4u);
    EXPECT_EQ(closed.Team, 5);
    EXPECT_EQ(closed.TeamPosition, 1);
    EXPECT_EQ(closed.Color, 0);  // colour index 255 + 1
    m.SetVisible(0);
  }
  {
    // The human in the second row: the local id follows the human.
    Prepare& m = OpenPrepare(Teams({{{2, 1, 0}, {3, 1, 1}}, {{2, 1, 2}, {2, 1, 3}}}));
    m.BuildGameSetup();
    EXPECT_EQ(m.GetGameSetup().LocalPlayer, 10001u);
    EXPECT_EQ(m.GetGameSetup().Players[1].Name, "Human");
    EXPECT_EQ(m.GetGameSetup().Players[0].Name, "AI0");
    m.SetVisible(0);
  }
  {
    // Random races with the base game alone: Clan, Realm or Pact.
    Prepare& m = OpenPrepare(Teams({{{3, 4, 0}, {3, 4, 1}}, {{3, 4, 2}, {3, 4, 3}}}));
    std::set<uint32_t> races;
    for (int start = 0; start < 40; ++start) {
      input.Advance(37);
      m.BuildGameSetup();
      for (const SGameSetupPlayer& p : m.GetGameSetup().Players) races.insert(p.Fraction);
    }
    EXPECT_EQ(races, (std::set<uint32_t>{1, 2, 3}));
    for (const SSkirmishSlot& slot : m.GetSlots()) EXPECT_EQ(slot.race, 4u);
  }
}

TEST_F(PgSkirmishTest, ATableThatCannotBePlayedIsRefusedFromTheStart) {
  WriteGameData();
  Boot();
  // One player against three: the short team could never be filled.
  Prepare& uneven = OpenPrepare(Teams({{{3, 1, 0}}, {{2, 1, 1}, {2, 1, 2}, {2, 1, 3}}}));
  EXPECT_FALSE(uneven.GetStartButton()->IsEnabled());
  EXPECT_EQ(Reason(uneven), u"TAG NOT FOUND: PGSkrmshPrepareErrorReasonWrongTeams");
  uneven.SetVisible(0);
  // No player entry at all.
  bool started = false;
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart&) { started = true; });
  Prepare& empty = OpenPrepare(Teams({}));
  EXPECT_FALSE(empty.GetStartButton()->IsEnabled());
  empty.OnStartClicked(nullptr, nullptr);
  EXPECT_FALSE(started);
  EXPECT_TRUE(empty.IsVisible());
  CGUIGameWidget::SetStartHook(nullptr);
}

TEST_F(PgSkirmishTest, TheSetupMenuListsPlayableMapsByFlavourAndShowsTheirPreview) {
  WriteGameData();
  game.WriteTexts({{"DomTitle", u"King of the Hill"}});
  WriteGameData();
  game.Install("addon2");
  const CLogTeamSetup teams = Teams({{{3, 1, 0}}, {{2, 1, 1}}});
  WriteMap("base/map/PVP/Arena_1vs1.map", &teams);
  WriteMap("base/map/PVP/NoTeams.map", nullptr);  // nothing to play: not listed
  WriteMap("addon2/map/pvp/Arena_1vs1.map", &teams);
  WriteMap("addon2/map/Dom/Hill.map", &teams, "DomTitle");
  // Without a picture beside it: the preview stored in the map shows.
  PgWriteTeamMap(game, "base/map/PvPCommunity/Fan.map", teams, 1, true);
  game.WriteFile("base/map/PVP/Arena_1vs1/UI/minimappregame.jpg", "jpg");
  Boot();

  auto listed = [](CPGMenuSkirmishSetup& menu) {
    std::vector<std::string> out;
    for (CUIWidget* b : menu.GetMapButtons()) {
      const SSkirmishMapEntry& e = menu.GetMapEntries().at(b);
      out.push_back(e.folder + "\\" + e.fileName);
    }
    return out;
  };
  auto* menu = new CPGMenuSkirmishSetup(nullptr, shell.get(), kPGMenuSingleplayer, 0);
  Desktop().AddChild(menu);
  EXPECT_EQ(listed(*menu), std::vector<std::string>{".\\base\\map\\PVP\\Arena_1vs1.map"});
  EXPECT_EQ(menu->GetPreviewTexture(), ".\\base\\map\\PVP\\Arena_1vs1\\UI\\minimappregame.jpg");
  EXPECT_EQ(menu->GetSettings().teamSetup.GetTeams(), teams.GetTeams());
  EXPECT_TRUE(Find("pg_menu_skirmishsetup_ok_btn")->IsEnabled());
  EXPECT_EQ(Find("pg_menu_skirmishsetup_map_selection_label")->GetText(), u"Arena_1vs1");
  // The creatures and reveal-map lists are filled (on and off, creatures on
  // and the map not revealed) and stay hidden: a skirmish reads neither.
  for (const auto& [name, selected] : {std::pair{"pg_menu_skirmishsetup_creatures_drop_down_static", 0},
                                       std::pair{"pg_menu_skirmishsetup_revealmap_drop_down_static", 1}}) {
    SCOPED_TRACE(name);
    auto* drop = dynamic_cast<CUIDropDown*>(Find(name));
    ASSERT_NE(drop, nullptr);
    EXPECT_FALSE(drop->IsVisible());
    EXPECT_EQ(drop->GetSelectedIndex(), selected);
  }
  EXPECT_NE(Find("pg_menu_skirmish_setup_creeps_off_btn"), nullptr);
  EXPECT_NE(Find("pg_menu_skirmish_setup_revealmap_on_btn"), nullptr);

  // The community list, filled once however often its button is pressed.
  const uint32_t fills = menu->GetFillCount();
  Click("pg_skirmish_user_maps_btn");
  Click("pg_skirmish_user_maps_btn");
  EXPECT_EQ(menu->GetFillCount(), fills + 1);
  EXPECT_EQ(listed(*menu), std::vector<std::string>{".\\base\\map\\PvPCommunity\\Fan.map"});
  EXPECT_EQ(menu->GetPreviewTexture(), "");
  EXPECT_EQ(PgShownPreview(*Find("pg_menu_skirmishsetup_host_minimap_label"), textures), "stored");
  menu->SetVisible(0);

  // The lower-case arena of the add-on is a map of its own.
  std::filesystem::rename(game.Tmp().Path() + "/addon2/map/pvp/Arena_1vs1.map",
                          game.Tmp().Path() + "/addon2/map/pvp/arena_1vs1.map");
  auto* again = new CPGMenuSkirmishSetup(nullptr, shell.get(), kPGMenuSingleplayer, 0);
  Desktop().AddChild(again);
  EXPECT_EQ(listed(*again), (std::vector<std::string>{".\\base\\map\\PVP\\Arena_1vs1.map",
                                                      ".\\addon2\\map\\pvp\\arena_1vs1.map"}));
  again->SetVisible(0);

  auto* domination = new CPGMenuSkirmishSetup(nullptr, shell.get(), kPGMenuSingleplayer, 1);
  Desktop().AddChild(domination);
  EXPECT_EQ(listed(*domination), std::vector<std::string>{".\\addon2\\map\\Dom\\Hill.map"});
  EXPECT_EQ(domination->GetMapButtons().front()->GetText(), u"King of the Hill");
  EXPECT_EQ(domination->GetTitleLabel()->GetText(), u"TAG NOT FOUND: PGInetPvPSetupGameModeDomination");
  domination->FillMapList(1);  // the community flag changes, the list does not
  EXPECT_EQ(listed(*domination), std::vector<std::string>{".\\addon2\\map\\Dom\\Hill.map"});
  EXPECT_EQ(domination->GetPreviewTexture(), "base/gfx/ui/main_menu/dummy_minimap.bmp");

  // Backspace leads back to the single-player menu.
  input.Tap(SDL_SCANCODE_BACKSPACE);
  Frame();
  EXPECT_EQ(MenuId(), kPGMenuSingleplayer);
}

TEST_F(PgSkirmishTest, TheChosenAvatarIsReadFromItsNewestSavegameAndOneThatCannotBeReadLeavesOkDisabled) {
  WriteGameData();
  const CLogTeamSetup teams = Teams({{{3, 1, 0}}, {{2, 1, 1}}});
  WriteMap("base/map/PVP/Duel.map", &teams);
  const std::string coop = game.UserFolder() + "save/coop/";
  std::filesystem::create_directories(coop);
  for (const auto& [file, level, age] : {std::tuple{"Anna~Map1.sav", 31, 100}, std::tuple{"Anna~Map2.sav", 35, 10}}) {
    CRPGData party;
    party.GetAvatar().SetName(u"Anna");
    party.GetAvatar().SetAvatarLevel(static_cast<uint16_t>(level), 0);
    LogWriteSaveGameParty(party, coop + file);
    std::filesystem::last_write_time(coop + file,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
  }
  Boot();
  auto* menu = new CPGMenuSkirmishSetup(nullptr, shell.get(), kPGMenuSingleplayer, 0);
  Desktop().AddChild(menu);
  menu->OnAvatarSelected(nullptr, "Anna", 1);
  ASSERT_NE(menu->GetAvatarWidget().GetAvatar(), nullptr);
  EXPECT_EQ(menu->GetAvatarWidget().GetAvatar()->GetAvatarLevel(), 35);
  EXPECT_TRUE(Find("pg_menu_skirmishsetup_ok_btn")->IsEnabled());

  // No savegame of that avatar: a message box, no avatar, no OK.
  menu->OnAvatarSelected(nullptr, "Ghost", 1);
  EXPECT_EQ(menu->GetAvatarWidget().GetAvatar(), nullptr);
  EXPECT_FALSE(Find("pg_menu_skirmishsetup_ok_btn")->IsEnabled());
  ASSERT_FALSE(Desktop().GetModalLayers().empty());
  EXPECT_NE(dynamic_cast<CUIMessageBoxDialog*>(Desktop().GetModalLayers().back()), nullptr);
  menu->OnOkClicked(nullptr, nullptr);
  Frame();
  EXPECT_EQ(MenuId(), kPGMenuSkirmishSetup);
}

// From the main menu to a started skirmish, as a player goes there.
TEST_F(PgSkirmishTest, APlayerStartsASkirmishFromTheMainMenu) {
  WriteGameData();
  game.Install("addon2");
  const CLogTeamSetup teams = Teams({{{3, 1, 0}}, {{2, 1, 1}}});
  WriteMap("base/map/PVP/Duel.map", &teams);
  CUiDriver driver{input, [this] { Frame(); }};
  CPgDriverSeams seams{driver, [this] { return shell.get(); }};
  std::string started;
  int64_t counter = -1;
  CUiGameWidgetSeam* seam = &driver.GameWidget();
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart& start) {
    seam->LoadMapFile(start.path);
    ASSERT_NE(start.setup, nullptr);
    started = Bytes(*start.setup);
    counter = CBaseTimer::Instance()->GetCounter();
  });
  Start();
  ASSERT_TRUE(driver.WaitFor([&] { return driver.GetMenuId() == kPGMenuMain; }, 3, "the main menu"));
  driver.Frames(2);
  ASSERT_TRUE(driver.Click("pg_menu_main_singleplayer_btn"));
  ASSERT_EQ(driver.GetMenuId(), kPGMenuSingleplayer);
  driver.Frames(1);
  ASSERT_TRUE(driver.Click("pg_menu_singleplayer_skirmish_btn"));
  ASSERT_EQ(driver.GetMenuId(), kPGMenuSkirmishSetup);
  driver.Frames(1);
  ASSERT_TRUE(driver.Click("pg_menu_skirmishsetup_ok_btn"));
  ASSERT_EQ(driver.GetMenuId(), kPGMenuSkirmishPrepare);
  driver.Frames(1);
  ASSERT_TRUE(driver.Click("pg_skirmish_prepare_host_start_game_btn"));

  EXPECT_EQ(driver.GameWidget().Calls(), (std::vector<CUiGameWidgetSeam::SCall>{
                                             {CUiGameWidgetSeam::EKind::LoadMapFile, ".\\base\\map\\PVP\\Duel.map"}}));
  SGameSetup golden;
  golden.Seed = static_cast<uint16_t>(counter);
  golden.GameMode = 3;
  golden.SetupFlag = 0;
  golden.TeamSetupIndex = 0;
  golden.LocalPlayer = 10000;
  golden.TeamManager = teams.GetTeamManager();
  // The avatar panel's template avatar of the second add-on.
  CRPGData avatar(97, 0xF0F0);
  avatar.ClearFlags(0xF);
  avatar.SetFlags(4);
  golden.Players.emplace_back("Human", 10000, 1, 4, 0, 1, 1, WithOkPlans(avatar));
  golden.Players.emplace_back("AI1", 10001, 2, 5, 0, 1, 2, CRPGData(58, 0xF0F0));
  EXPECT_EQ(started, Bytes(golden));
  EXPECT_EQ(driver.GetMenuId(), -1);  // the prepare menu hides behind the game
}

}  // namespace
