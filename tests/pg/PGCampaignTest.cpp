// The second add-on's campaign menu: the avatar's savegames with their
// details, delete, the start checks, the game set-up of a new campaign, the
// load paths and the way back when the game closes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PgTestShell.h"
#include "base/Config.h"
#include "base/StringConversion.h"
#include "base/DbgLogger.h"
#include "base/CnkFileOutput.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogGameSetup.h"
#include "log/LogTeamSetup.h"
#include "pg/PGMenuCampaignAddon2.h"
#include "resbuild/ResGameDataWriter.h"
#include "rpg/RPGData.h"
#include "support/LogTestSavegameChunks.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScrollView.h"

namespace {

using Menu2 = CPGMenuCampaignAddon2;

// Joins what the logger's history holds at the moment of the call, with a line break after each
// entry, so a test can search for a message as plain text and print the whole log when the search
// fails. The history is not cleared here.
std::string CampaignLog() {
  std::string log;
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
    log += CDbgLogger::Instance()->GetHistoryLine(i) + "\n";
  }
  return log;
}

// The constructor puts the game data and the add-on on disk before a shell runs. A test then
// writes its savegames and maps and calls Open last, because the menu lists the files it finds
// when it is built and does not follow later changes on disk by itself.
class PgCampaignTest : public PgShellTest {
 protected:
  PgCampaignTest() {
    resbuild::GameData data;
    // The templates carry nothing but their ids; the other fields keep their defaults.
    for (uint32_t id : {46u, 56u, 57u, 58u, 97u, 128u}) {
      resbuild::PlayerTemplate t;
      t.id = id;
      data.playerTemplates.push_back(t);
    }
    game.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));
    game.Install("addon2");
  }
  ~PgCampaignTest() override {
    // The hook is static and the tests' lambdas capture local variables by reference. Those locals
    // are gone when the fixture is destroyed, so the hook is cleared before Stop takes the shell
    // down and can no longer reach them.
    CGUIGameWidget::SetStartHook(nullptr);
    Stop();
  }

  std::string CampaignFolder() const { return game.UserFolder() + "save/addon2/campaign/"; }
  // A campaign savegame holding a party whose avatar has this level, last
  // written `age` seconds ago.
  void WriteSavegame(const std::string& file, uint16_t level, int age) {
    // Creates missing parent folders too and does nothing when the folder exists, so a test may
    // write several savegames in a row.
    std::filesystem::create_directories(CampaignFolder());
    CRPGData party;
    // The party's avatar is called Aria whatever the file is called. The menu is still expected to
    // show Bert for Bert~two.sav, so the shown name has to come from the part of the file name
    // before the first "~".
    party.GetAvatar().SetName(u"Aria");
    party.GetAvatar().SetAvatarLevel(level, 0);
    LogWriteSaveGameParty(party, CampaignFolder() + file);
    // Files written in quick succession could share a time stamp. Setting the time back by `age`
    // makes the order certain: ages of 200 and 100 put the second file first in a newest-first
    // list.
    std::filesystem::last_write_time(CampaignFolder() + file,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
  }
  void WriteStartMap() {
    CLogTeamSetup teams("setup");
    const uint8_t team = teams.AddTeam("Team1", 1);
    // AddTeam returns the number under which TeamGet finds the team again, so the place is added
    // to the stored team and ends up in the written map.
    teams.TeamGet(team).Slots.push_back(SLogTeamSlot{"pl", 1, 1, 0, "kit"});
    PgWriteTeamMap(game, "addon2/map/Campaign/P500_Dream.map", teams, 2);
  }
  Menu2& Open() {
    // Starts a new shell on each call, so a test that opens the menu in a loop has to call Stop
    // before the next turn.
    Start();
    Frame();
    return Add();
  }
  // A new menu on the running shell's desktop.
  Menu2& Add() {
    // The last argument is the menu that Backspace leads back to. The new menu is handed to the
    // desktop, and the tests use the returned reference without deleting it.
    auto* menu = new Menu2(nullptr, shell.get(), kPGMenuSingleplayer);
    Desktop().AddChild(menu);
    return *menu;
  }
  // Looks at the topmost modal layer alone. It gives null when there is none, and also when the
  // topmost one is something other than a message box.
  CUIMessageBoxDialog* Box() {
    const auto& modal = Desktop().GetModalLayers();
    return modal.empty() ? nullptr : dynamic_cast<CUIMessageBoxDialog*>(modal.back());
  }
  static std::u16string Text(const CUIWidget* w) { return w ? w->GetText() : u"<none>"; }
};

}  // namespace

// The files are written oldest first with ages 400, 300, 200 and 100, so the expected list is the
// reverse of the writing order. The entry texts drop the avatar's name, the first "~" and the
// extension: "Aria~Chapter~2.sav" becomes "Chapter~2".
TEST_F(PgCampaignTest, TheSavegamesOfTheAvatarAreListedNewestFirstWithTheDetailsOfTheNewest) {
  WriteSavegame("Aria~a.sav", 3, 400);
  WriteSavegame("Aria~b.sav", 5, 300);
  WriteSavegame("Aria~Chapter~2.sav", 7, 200);
  WriteSavegame("Aria~c.sav", 9, 100);
  Menu2& menu = Open();
  EXPECT_EQ(menu.GetSavegameTexts(), (std::vector<std::u16string>{u"c", u"Chapter~2", u"b", u"a"}));
  EXPECT_TRUE(Find("pg_menu_campaign_addon2_load_char_widget")->IsVisible());
  EXPECT_FALSE(Find("pg_menu_campaign_addon2_settings_widget")->IsVisible());
  EXPECT_EQ(Text(menu.GetSavegameList().GetSelectedEntry()), u"c");
  EXPECT_EQ(Text(Find("pg_menu_campaign_addon2_level_lbl")), u"9");
  EXPECT_EQ(Text(Find("pg_menu_campaign_addon2_map_lbl")), u"");  // the party has visited no map yet
  EXPECT_FALSE(Text(Find("pg_menu_campaign_addon2_date_lbl")).empty());
  EXPECT_EQ(menu.GetAvatarWidget().GetAvatar()->GetAvatarLevel(), 9);

  // An entry whose text holds "~" is found again from that text.
  menu.GetSavegameList().SelectEntry(menu.GetSavegameList().GetContent()->GetChildren()[1]);
  // The handler gets null for both arguments, so it has to find the entry through the list's
  // selection. Child 1 is "Chapter~2", which was saved with level 7.
  menu.OnSavegameClicked(nullptr, nullptr);
  EXPECT_EQ(Text(Find("pg_menu_campaign_addon2_level_lbl")), u"7");
  EXPECT_EQ(menu.GetAvatarWidget().GetAvatar()->GetAvatarLevel(), 7);

  // A damaged savegame clicked in the list shows no details and is logged.
  std::ofstream(CampaignFolder() + "Aria~b.sav", std::ios::trunc) << "garbage";
  menu.GetSavegameList().SelectEntry(menu.GetSavegameList().GetContent()->GetChildren()[2]);
  menu.OnSavegameClicked(nullptr, nullptr);
  EXPECT_EQ(Text(Find("pg_menu_campaign_addon2_level_lbl")), u"");
  EXPECT_EQ(Text(Find("pg_menu_campaign_addon2_date_lbl")), u"");
  // The folder comes with a slash and the file is joined to it with a backslash; the logged path
  // has to match in exactly this mixed form.
  EXPECT_NE(CampaignLog().find("The savegame addon2/campaign\\Aria~b.sav cannot be read"), std::string::npos) << CampaignLog();
}

TEST_F(PgCampaignTest, TheDetailsNameTheMapThePartyIsOnByItsTitle) {
  WriteStartMap();
  WriteSavegame("Aria~m.sav", 4, 50);
  // The game stores the map's file name as the party's current map.
  SSavegameChunks chunks;
  {
    // The inner block ends the life of the opened savegame before the same file is written again
    // below. The chunks are read first so that the party survives and the map name is the one
    // thing changed.
    CLogSaveGame save("addon2/campaign/Aria~m.sav");
    chunks.party = ReadChunks(*save.GetRPGDataContainer());
  }
  chunks.mapName = "P500_Dream.map";
  WriteSavegameChunks("addon2/campaign/Aria~m.sav", chunks);
  Open();
  const std::u16string shown = Text(Find("pg_menu_campaign_addon2_map_lbl"));
  EXPECT_EQ(shown, GetMapTitle("P500_Dream.map", kMapFolderAddon2Campaign));
  // The comparison above would also hold if GetMapTitle merely gave the file name back. Looking
  // for the extension rules that out.
  EXPECT_EQ(shown.find(u".map"), std::u16string::npos) << WideToUtf8(shown);
}

TEST_F(PgCampaignTest, DeletingTheLastSavegameOfAnAvatarMovesToTheNextAndThenToANewAvatar) {
  WriteSavegame("Aria~one.sav", 3, 200);
  // Bert's savegame is the newer one, yet the menu is expected to open with Aria: age orders the
  // savegames of one avatar, not the avatars.
  WriteSavegame("Bert~two.sav", 4, 100);
  Menu2& menu = Open();
  ASSERT_EQ(menu.GetSavegameTexts(), std::vector<std::u16string>{u"one"});

  menu.OnDeleteClicked(nullptr, nullptr);
  ASSERT_NE(Box(), nullptr);
  // The answer goes straight to the handler, as if the box had been closed with Cancel, and must
  // leave the file alone.
  menu.OnDeleteAnswer(Box(), kMessageBoxCancel);
  EXPECT_TRUE(std::filesystem::exists(CampaignFolder() + "Aria~one.sav"));

  menu.OnDeleteAnswer(Box(), kMessageBoxOk);
  EXPECT_FALSE(std::filesystem::exists(CampaignFolder() + "Aria~one.sav"));
  EXPECT_EQ(menu.GetAvatarWidget().GetShownAvatarName(), u"Bert");
  EXPECT_EQ(menu.GetSavegameTexts(), std::vector<std::u16string>{u"two"});

  // No new click on delete comes first. The handler works on the savegame selected when the answer
  // arrives, which is now Bert's, and with it the last one goes.
  menu.OnDeleteAnswer(Box(), kMessageBoxOk);
  EXPECT_TRUE(menu.GetSavegameTexts().empty());
  EXPECT_EQ(menu.GetAvatarWidget().GetMode(), CGUICreateLoadAvatarWidget::kModeNew);
  EXPECT_TRUE(Find("pg_menu_campaign_addon2_settings_widget")->IsVisible());
  EXPECT_FALSE(Find("pg_menu_campaign_addon2_load_char_widget")->IsVisible());
}

TEST_F(PgCampaignTest, AnAvatarFolderOtherThanTheCampaignFolderRescansOnceAndStops) {
  // The avatar panel lists the co-op folder, the menu the campaign folder:
  // the avatar is reported again and again unless the rescan stops.
  const std::string layout = game.Tmp().Path() + "/addon2/ui/dialogs/pg_menu_campaign_addon2.xml";
  std::stringstream text;
  text << std::ifstream(layout).rdbuf();
  std::string xml = text.str();
  const size_t at = xml.find("addon2\\campaign");
  // Without a match the position would be npos and the replace below would throw.
  ASSERT_NE(at, std::string::npos);
  // 15 is the length of "addon2\campaign", with the backslash counted once. The changed layout has
  // to be in place before the menu is built from it.
  game.WriteFile("addon2/ui/dialogs/pg_menu_campaign_addon2.xml", xml.replace(at, 15, "addon2\\coop"));
  std::filesystem::create_directories(game.UserFolder() + "save/addon2/coop");
  CRPGData party;
  LogWriteSaveGameParty(party, game.UserFolder() + "save/addon2/coop/Aria~x.sav");
  // Opening the menu is the real check here, since a rescan that kept triggering itself would not
  // let this call return. Afterwards Aria comes from the co-op folder, while the savegame list
  // stays empty.
  Menu2& menu = Open();
  EXPECT_EQ(menu.GetAvatarWidget().GetShownAvatarName(), u"Aria");
  EXPECT_TRUE(menu.GetSavegameTexts().empty());
}

TEST_F(PgCampaignTest, TheStartRefusesTakenEmptyAndBlankNames) {
  WriteSavegame("Aria~old.sav", 3, 100);
  struct Case {
    const char16_t* name;
    bool newAvatar;
    const char* refusal;  // null: the intro starts
  };
  // Blanks alone and no text at all are refused with different messages. "Aria" is taken for a new
  // avatar but allowed for the loaded one, so the same name appears with both outcomes.
  const Case cases[] = {
      {u"Aria", true, "MBMessageAvatarExists"},
      {u"   ", true, "MBMessageInvalidPlayerName"},
      {u"", true, "MBMessageNoPlayerName"},
      {u"", false, "MBMessageNoPlayerName"},
      {u"Aria", false, nullptr},  // the saved avatar itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.refusal ? c.refusal : "starts"));
    Menu2& menu = Open();
    // A savegame exists, so the menu opens in load mode and the cases for a new avatar have to
    // switch over.
    if (c.newAvatar) menu.GetAvatarWidget().SetMode(CGUICreateLoadAvatarWidget::kModeNew);
    static_cast<CUIEdit*>(Find("dlg_create_load_avatar_name_edit"))->SetText(c.name);
    menu.OnStartClicked(nullptr, nullptr);
    if (c.refusal) {
      ASSERT_NE(Box(), nullptr);
      // No text is found for the tag, so the message is the tag behind a fixed prefix. The tag is
      // plain ASCII and can be widened character by character.
      EXPECT_EQ(Box()->GetMessage(), u"TAG NOT FOUND: " + std::u16string(c.refusal, c.refusal + strlen(c.refusal)));
      EXPECT_TRUE(menu.IsVisible());
    } else {
      EXPECT_EQ(Box(), nullptr);
      EXPECT_FALSE(menu.IsVisible());
    }
    Stop();
  }
}

TEST_F(PgCampaignTest, ANewCampaignStartsAtTheFirstMapWithTheChosenSettingsAndEndsInTheCredits) {
  WriteStartMap();
  std::vector<SGUIGameStart> starts;
  std::vector<SGameSetup> setups;
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart& s) {
    starts.push_back(s);
    // The start holds the set-up by pointer, so its content is copied while the hook runs and the
    // later checks read the copy.
    if (s.setup) setups.push_back(*s.setup);
  });
  Menu2& menu = Open();
  EXPECT_EQ(menu.GetDifficulty(), 2u);
  ASSERT_EQ(menu.GetAvatarWidget().GetMode(), CGUICreateLoadAvatarWidget::kModeNew);
  auto* difficulty = static_cast<CUIDropDown*>(Find("pg_menu_campaign_addon2_difficulty_dropdown"));
  // The difficulty is the index plus one: index 2 gives 3 in the set-up, and the untouched menu
  // reports 2. The tutorial choice follows the same count, with index 0 giving 1.
  difficulty->SetSelectedIndex(2);
  menu.OnDifficultySelected(difficulty, nullptr);
  auto* tutorial = static_cast<CUIDropDown*>(Find("pg_singleplayer_new_char_tutorial_dropdown"));
  tutorial->SetSelectedIndex(0);
  menu.OnTutorialSelected(tutorial, nullptr);
  // The leading blank is kept as typed, both in the avatar's name and in the configuration. A name
  // is refused as blank when it holds nothing else.
  static_cast<CUIEdit*>(Find("dlg_create_load_avatar_name_edit"))->SetText(u" Bo");
  menu.OnStartClicked(nullptr, nullptr);
  EXPECT_FALSE(menu.IsVisible());
  for (int i = 0; i < 5 && starts.empty(); ++i) Frame();  // the intro has no video here and closes
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].kind, SGUIGameStart::EKind::Map);
  EXPECT_EQ(starts[0].path, Menu2::kStartMap);
  ASSERT_EQ(setups.size(), 1u);
  EXPECT_EQ(setups[0].Tutorial, 1u);
  EXPECT_EQ(setups[0].Difficulty, 3u);
  EXPECT_EQ(setups[0].GameMode, 1u);
  EXPECT_EQ(menu.GetAvatarWidget().GetAvatar()->GetAvatar().GetName(), u" Bo");
  EXPECT_EQ(CConfig::Instance()->GetString("gui", "last_used_campaign_avatar", ""), " Bo");

  // The game asked for the credits: they come once, the next game's end leads to the main menu.
  CUIWidget* gameWidget = Find(CGUIGameWidget::kName);
  ASSERT_NE(gameWidget, nullptr);
  // Set by hand, as the hook only records the start. The posted close event is handled in the next
  // frame, which must show the credits and reset the value to 0; otherwise the second game would
  // end there too.
  Desktop().m_creditsPending = 1;
  Desktop().PostEvent(new CUICloseEvent(gameWidget));
  Frame();
  EXPECT_EQ(MenuId(), kPGMenuCredits);
  EXPECT_EQ(Desktop().m_creditsPending, 0);
  Menu2& again = Add();
  static_cast<CUIEdit*>(Find("dlg_create_load_avatar_name_edit"))->SetText(u"Cy");
  again.OnStartClicked(nullptr, nullptr);
  for (int i = 0; i < 5 && starts.size() < 2; ++i) Frame();
  ASSERT_NE(Find(CGUIGameWidget::kName), nullptr);
  Desktop().PostEvent(new CUICloseEvent(Find(CGUIGameWidget::kName)));
  Frame();
  EXPECT_EQ(MenuId(), kPGMenuMain);
}

TEST_F(PgCampaignTest, LoadAndDoubleClickStartTheSelectedSavegameOrRebuildTheListWhenItVanished) {
  WriteSavegame("Aria~a.sav", 3, 200);
  WriteSavegame("Aria~b.sav", 4, 100);
  std::vector<SGUIGameStart> starts;
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart& s) { starts.push_back(s); });
  for (const bool doubleClick : {false, true}) {
    SCOPED_TRACE(doubleClick ? "double click" : "load button");
    starts.clear();
    Menu2& menu = Open();
    // Removed after the list was built, so the selected newest entry "b" names a file that no
    // longer exists.
    std::filesystem::remove(CampaignFolder() + "Aria~b.sav");
    doubleClick ? menu.OnSavegameDoubleClicked(nullptr, nullptr) : menu.OnLoadClicked(nullptr, nullptr);
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_EQ(menu.GetSavegameTexts(), std::vector<std::u16string>{u"a"});

    // The rebuilt list has selected "a" by itself, so the same action now starts it without
    // another click in the list.
    doubleClick ? menu.OnSavegameDoubleClicked(nullptr, nullptr) : menu.OnLoadClicked(nullptr, nullptr);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].kind, SGUIGameStart::EKind::Savegame);
    EXPECT_EQ(starts[0].path, "addon2/campaign\\Aria~a.sav");
    EXPECT_FALSE(menu.IsVisible());
    Desktop().PostEvent(new CUICloseEvent(Find(CGUIGameWidget::kName)));
    Frame();
    EXPECT_EQ(MenuId(), kPGMenuMain);
    Stop();
    // Puts the file back for the second turn, again newer than "a". Without it that turn would
    // open with "a" alone and start it at the first try.
    WriteSavegame("Aria~b.sav", 4, 100);
  }
}

TEST_F(PgCampaignTest, BackspaceLeadsBackAndTheWideLayoutHasNarrowerEntries) {
  Menu2& menu = Open();
  EXPECT_EQ(menu.GetTitleLabel()->GetText(), u"TAG NOT FOUND: PGSpCampaignAddon2Title");
  EXPECT_EQ(menu.GetEntryWidth(), 150.0f);
  Escape();
  EXPECT_EQ(MenuId(), kPGMenuCampaignAddon2);
  input.Tap(SDL_SCANCODE_BACKSPACE);
  Frame();
  EXPECT_EQ(MenuId(), kPGMenuSingleplayer);

  auto* wide = new Menu2(nullptr, shell.get(), kPGMenuSingleplayer, kPGWideLayout);
  Desktop().AddChild(wide);
  EXPECT_NE(wide->GetLayoutPath().find("_01.xml"), std::string::npos);
  // Three quarters of the normal entry width: 150 times 0.75 is 112.5. The search starts at the
  // new menu, so a widget of the same name elsewhere cannot answer for it.
  EXPECT_EQ(wide->FindChild("pg_menu_campaign_addon2_difficulty_btn1")->GetRect().Width(), 112.5f);
}
