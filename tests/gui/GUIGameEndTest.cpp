// The end of a game for the local player through the game widget: defeat and
// victory by game mode, the game-over camera's tool, the campaign's game-over
// dialog, the desync notice and the domination game's score.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GUIRunningGameTest.h"
#include "base/Config.h"
#include "base/FsFileSystem.h"
#include "base/BaseConstants.h"
#include "base/StringConversion.h"
#include "content/GdTestGameRecords.h"
#include "gd/GdMain.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIDialogIngameGameOver.h"
#include "gui/GUIDialogIngameMenu.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "gui/GUIOutcryLayer.h"
#include "gui/GUIDialogIngameCampaign.h"
#include "gui/GUITimerDisplay.h"
#include "log/LogSaveGame.h"
#include "log/LogTrigger.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "support/GdTestCombat.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

// Fixture for ending a running game: it drives the game widget, then looks up dialogs by child
// name and counts modal message boxes. The tests call StartGame or StartReplay themselves, because
// some need config, scripts or files in place first. A test whose game closes must set widget and
// recorder to null itself, since the widget is gone by then.
class GUIGameEndTest : public CGUIRunningGameTest {
 protected:
  GUIGameEndTest() = default;
  explicit GUIGameEndTest(void (*scripts)(SGdPlugins&)) : CGUIRunningGameTest(scripts) {}
  void SetUp() override {
    CGUIRunningGameTest::SetUp();
    WriteGuiMenuTestLayouts(folder);
    WriteGuiOutcryTestLayout(folder);
  }
  // CConfig is a process-wide singleton, so a switch set to 1 by one test would carry over into
  // the next. Both are put back to 0 here, whichever test ran and whether or not it failed.
  void TearDown() override {
    CConfig::Instance()->SetInt("gui", "ignore_gameover", 0);
    CConfig::Instance()->SetInt("gui", "mp_ignore_desync", 0);
    CGUIRunningGameTest::TearDown();
  }
  // Returns null both when no child has the name and when the widget has been given up after a
  // close, so a check for an absent dialog passes in either case.
  CUIWidget* Find(const std::string& name) const { return widget ? widget->FindChild(name) : nullptr; }
  // Looks only at the front modal layer: null when there is none or when that layer is some other
  // dialog. Boxes() walks all layers and is the one to use for counting.
  CUIMessageBoxDialog* Box() {
    const auto& modal = ui.Desktop().GetModalLayers();
    return modal.empty() ? nullptr : dynamic_cast<CUIMessageBoxDialog*>(modal.front());
  }
  size_t Boxes() {
    size_t n = 0;
    for (CUIWidget* layer : ui.Desktop().GetModalLayers()) n += dynamic_cast<CUIMessageBoxDialog*>(layer) ? 1 : 0;
    return n;
  }
  // Goes through the pointer input at the middle of the absolute rect instead of calling the
  // button's handler; edges at 100 and 200 give 150. The ASSERT leaves only this helper, so after
  // a null widget the calling test still runs on.
  void Click(CUIWidget* w) {
    ASSERT_NE(w, nullptr);
    const SUIRect& r = w->GetAbsoluteRect();
    ui.PointAt((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f);
    ui.Press();
    ui.Release();
  }
  // The binding belongs to the present widget and captures the fixture. A test that builds a
  // second widget has to call this again, or the close of the second game goes unnoticed.
  void WatchClose() {
    widget->SetRecordBinding(kRecClose, BindCallable<CUIWidget*, const CUICloseEvent*>(
                                            [this](CUIWidget*, const CUICloseEvent*) { closed = true; }));
  }
  std::vector<std::u16string> OutcryTexts() const {
    std::vector<std::u16string> texts;
    for (const SOutcryEntry& e : widget->GetOutcryLayer()->GetQueue()) texts.push_back(Utf8ToWide(e.Text));
    return texts;
  }
  // Set by the WatchClose callback and not cleared by it; a test that watches a second game resets
  // it first.
  bool closed = false;
};

}  // namespace

TEST_F(GUIGameEndTest, DefeatAndVictoryByModeAndOnlyForTheLocalPlayer) {
  StartGame();
  ASSERT_NE(widget->GetOutcryLayer(), nullptr);
  // One end of the game: the mode, whether it is won, and the dialog that must open. The rows run
  // in one and the same game, so each must leave no dialog behind.
  struct SCase {
    const char* name;
    uint32_t mode;
    bool won;
    const char* dialog;  // null: none
  };
  const SCase cases[] = {
      {"campaign defeat", 1, false, "gui_dialog_ingame_gameover"},
      {"campaign victory", 1, true, nullptr},
      {"co-op defeat", 2, false, "gui_dialog_ingame_gameover_pvp"},
      {"versus victory", 3, true, "gui_dialog_ingame_victory_pvp"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is switched while the game runs, so each row relies on the widget reading it when
    // the end arrives and not once at the start.
    GetGdGameSettings()->SetGameMode(c.mode);
    // Another player's end changes nothing.
    if (c.won) widget->OnGameWon(nullptr);
    else widget->OnGameOver(nullptr, "", "");
    // All three names are looked up, not just the row's own, so this also catches a wrong dialog
    // left by the row before. That is how the campaign victory, which skips the checks below, is
    // still covered by the co-op row.
    for (const char* name : {"gui_dialog_ingame_gameover", "gui_dialog_ingame_gameover_pvp",
                             "gui_dialog_ingame_victory_pvp"})
      ASSERT_EQ(Find(name), nullptr);
    if (c.won) widget->OnGameWon(human);
    else widget->OnGameOver(human, "", "");
    if (c.dialog == nullptr) continue;
    CUIWidget* dialog = Find(c.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsModal());
    // Without the removal the absence check of the next row would find this dialog and stop the
    // test.
    widget->RemoveChild(dialog, 1);
  }
}

namespace {

// The map script ends the campaign once "pl_won" names an entity; once
// "pl_lost" does, the same step ends it, ends the local player's game and
// ends the campaign again, in that order of its machines.
class GUIGameEndScriptTest : public GUIGameEndTest {
 protected:
  GUIGameEndScriptTest() : GUIGameEndTest(&ScriptRegisterPlugins) {}
  // The map script has to be on disk before StartGame, and the close is watched from the start
  // because the scripts can end the game in any later frame.
  void SetUp() override {
    GUIGameEndTest::SetUp();
    WriteTestMapScript(R"(
local function Machine(name, tag, action)
  local m = ScriptMain:CreateStateMachine(name, 0)
  local t = m:AddState("wait"):AddTransition("fire", m:AddState("done"))
  t:AddCondition(CScriptConditionTagExists(tag))
  t:AddAction(action)
end
Machine("won", "pl_won", CScriptActionEndGame())
Machine("won before", "pl_lost", CScriptActionEndGame())
Machine("lost", "pl_lost", CScriptActionPlayerGameOver("pl_Human", "pl_nobody", "txt_fallen"))
Machine("won after", "pl_lost", CScriptActionEndGame())
)");
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    WatchClose();
  }
  // The script conditions ask only whether the tag exists, so naming the local player's entity is
  // enough to fire them.
  void Tag(const char* tag) { s->GetGdMain()->GetIdAdministration().AddScriptTag(tag, human->GetId()); }
};

}  // namespace

// The end asks for the credits and closes the game, saved past its end: the
// game continued from that savegame goes on and does not end again.
TEST_F(GUIGameEndScriptTest, TheCampaignsEndAsksForTheCreditsAndIsSavedPastItsEnd) {
  // Asked for now because the widget is gone after the close. The check that no such file exists
  // yet makes its presence later proof that this ending wrote it.
  const std::string save = widget->GetAutoSavePath();
  ASSERT_FALSE(save.empty());
  ASSERT_FALSE(CFsFileSystem::Instance()->FileExists(GetSaveFolder() + save));
  Tag("pl_won");
  // Waits for at most 30 frames and stops at the close, as the widget must not be used after it.
  for (int i = 0; i < 30 && !closed; ++i) Frame();
  ASSERT_TRUE(closed);
  widget = recorder = nullptr;  // gone with the close
  EXPECT_EQ(ui.Desktop().m_creditsPending, 1);
  // The counter sits on the desktop, which outlives the game. Reset here, the zero expected at the
  // end speaks for the continued game alone.
  ui.Desktop().m_creditsPending = 0;
  ASSERT_TRUE(CFsFileSystem::Instance()->FileExists(GetSaveFolder() + save));

  // The first widget went with its game, so a new one is set up by hand and put on the same
  // desktop before it loads the savegame.
  recorder = new CGUIRunningGameTestWidget;
  widget = recorder;
  widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
  ui.Desktop().AddChild(widget);
  widget->SetLogClock(&env.Clock());
  widget->LoadSavegame(save);
  PassLoadScreen();
  FollowGame();
  ASSERT_FALSE(HasFatalFailure());
  // Still true from the first game. The old binding went with the old widget, so the new one is
  // watched afresh.
  closed = false;
  WatchClose();
  // As many frames as the first ending was allowed, so an ending that fired again would have time
  // to show.
  Frames(30);
  EXPECT_FALSE(closed);
  EXPECT_EQ(ui.Desktop().m_creditsPending, 0);
  if (closed) widget = recorder = nullptr;
}

// Whichever machine fires first in the step, the game is lost: its dialog
// comes, the credits do not, and the game stays.
TEST_F(GUIGameEndScriptTest, AnEndInTheStepOfTheGameOverLeavesTheGameLost) {
  Tag("pl_lost");
  for (int i = 0; i < 30 && human->GetGameOver() == 0; ++i) Frame();
  ASSERT_EQ(human->GetGameOver(), 1u);
  // Some frames more, so that a close or a request for credits arriving after the game over would
  // still be seen.
  Frames(3);
  EXPECT_FALSE(closed);
  EXPECT_EQ(ui.Desktop().m_creditsPending, 0);
  EXPECT_NE(Find("gui_dialog_ingame_gameover"), nullptr);
  // Reached even when the expectation above fails; the pointers must then not outlive the closed
  // widget.
  if (closed) widget = recorder = nullptr;
  ui.Desktop().m_creditsPending = 0;
}

TEST_F(GUIGameEndTest, IgnoreGameOverOnlyTellsByAnOutcryLine) {
  StartGame();
  CConfig::Instance()->SetInt("gui", "ignore_gameover", 1);
  // The queue is compared as a whole below, so lines from the start of the game have to go first.
  widget->GetOutcryLayer()->Clear();
  widget->OnGameOver(human, "", "");
  widget->OnGameWon(human);
  const std::string id = std::to_string(human->GetId());
  EXPECT_EQ(OutcryTexts(), (std::vector<std::u16string>{
                               Utf8ToWide("GAME-OVER for entity " + id + " (Player-Listener)"),
                               Utf8ToWide("VICTORY for entity " + id + " (Player-Listener)")}));
  EXPECT_EQ(Find("gui_dialog_ingame_gameover"), nullptr);
  EXPECT_FALSE(widget->IsPaused());
}

TEST_F(GUIGameEndTest, AnAvatarStillThereOrDeadPlaysTheGameOverToolFirst) {
  StartGame();
  // A body on the local player's team and under his id stands in for the avatar. It gets the tag
  // with the "_DEAD" ending only, while the call below passes plain "pl_avatar", so the body can
  // be found only by way of that ending.
  CGdEntity* body = GdTestCreateFighter(human->GetTeam(), 22.0f, 20.0f, gdtest::kUnitWolf, human->GetId(), true);
  ASSERT_NE(body, nullptr);
  widget->GetLogType()->GetGdMain()->GetIdAdministration().AddScriptTag("pl_avatar_DEAD", body->GetId());
  // A tag that names nothing (also with "_DEAD"): the dialog at once.
  widget->OnGameOver(human, "pl_nobody", "");
  EXPECT_FALSE(widget->IsGameOverModeActive());
  CUIWidget* dialog = Find("gui_dialog_ingame_gameover");
  ASSERT_NE(dialog, nullptr);
  // Removed so that the missing dialog after the second call is a result of that call.
  widget->RemoveChild(dialog, 1);
  // The dead avatar's tag: the tool's camera, and the closing line.
  widget->OnGameOver(human, "pl_avatar", "txt_fallen");
  EXPECT_TRUE(widget->IsGameOverModeActive());
  EXPECT_EQ(Find("gui_dialog_ingame_gameover"), nullptr);
  // An ASSERT, because front() on an empty queue is undefined behaviour.
  ASSERT_FALSE(widget->GetOutcryLayer()->GetQueue().empty());
  EXPECT_EQ(widget->GetOutcryLayer()->GetQueue().front().Kind, kOutcryGameOver);
  EXPECT_EQ(widget->GetOutcryLayer()->GetQueue().front().TextTag, "txt_fallen");
  // What the game-over tool calls on a click: the dialog.
  widget->OpenGameOverDialog();
  EXPECT_NE(Find("gui_dialog_ingame_gameover"), nullptr);
}

// A replay shows the recorded game's end without the camera's tool or a
// dialog: the game over of the local player leaves the tool where it was.
TEST_F(GUIGameEndTest, AGameOverDuringAReplayLeavesTheToolAndOpensNothing) {
  StartReplay();
  ASSERT_FALSE(HasFatalFailure());
  CGdEntity* body = GdTestCreateFighter(human->GetTeam(), 22.0f, 20.0f, gdtest::kUnitWolf, human->GetId(), true);
  ASSERT_NE(body, nullptr);
  widget->GetLogType()->GetGdMain()->GetIdAdministration().AddScriptTag("pl_avatar", body->GetId());
  const CGUIMouseTool* before = widget->GetCurrentMouseTool();
  ASSERT_NE(before, nullptr);
  // The end is set on the player and not by calling the widget's OnGameOver, so it takes the way
  // from the game to the widget while the replay runs. The body tagged above would otherwise give
  // the tool's camera something to show.
  human->SetGameOverWithTexts("pl_avatar", "txt_fallen");
  Frames(3);
  EXPECT_FALSE(widget->IsGameOverModeActive());
  EXPECT_EQ(widget->GetCurrentMouseTool(), before);
  for (const char* name : {"gui_dialog_ingame_gameover", "gui_dialog_ingame_gameover_pvp"})
    EXPECT_EQ(Find(name), nullptr) << name;
}

TEST_F(GUIGameEndTest, TheCampaignDialogHoldsTheGameFromItsSixthStep) {
  StartGame();
  widget->ShowGameOverDialog();
  auto* dialog = dynamic_cast<CGUIDialogIngameGameOver*>(Find("gui_dialog_ingame_gameover"));
  ASSERT_NE(dialog, nullptr);
  // No savegame of the avatar: nothing to load.
  EXPECT_TRUE(dialog->GetLastSavegame().empty());
  EXPECT_FALSE(Find(CGUIDialogIngameGameOver::kLastSavegameButton)->IsEnabled());
  // The steps are counted from the opening of the dialog, since the game has already run for some
  // steps.
  const uint32_t start = widget->GetTrigger()->GetStep();
  // Leaves the loop once the difference is one above the constant: with a constant of 5, at 6.
  // Until then every frame has to find the game unpaused.
  while (widget->GetTrigger()->GetStep() - start <= CGUIDialogIngameGameOver::kStepsBeforePause) {
    EXPECT_FALSE(widget->IsPaused());
    Frame();
  }
  // This frame brings the pause but no further step, which is why the held step is still exactly
  // the constant plus one.
  Frame();
  EXPECT_TRUE(widget->IsPaused());
  const uint32_t held = widget->GetTrigger()->GetStep();
  EXPECT_EQ(held - start, CGUIDialogIngameGameOver::kStepsBeforePause + 1);
  Frames(5);
  EXPECT_EQ(widget->GetTrigger()->GetStep(), held);
  // Closed, the game goes on.
  widget->RemoveChild(dialog, 1);
  EXPECT_FALSE(widget->IsPaused());
}

TEST_F(GUIGameEndTest, TheCampaignDialogLoadsTheNewestSavegameOrLeadsOut) {
  folder.WriteFile("addon2/data/addon2.xml", "<Addon/>");
  StartGame();
  CRPGData* party = widget->GetLocalRPGData();
  ASSERT_NE(party, nullptr);
  // Savegames are matched by the part of the file name before the "~", so the avatar must bear the
  // name used in the file saved below.
  party->GetAvatar().SetName(u"Aria");
  // Saved before the dialog opens, so that there is a savegame for it to offer; the dialog is
  // expected to name this very path.
  ASSERT_EQ(widget->Save(GetCampaignSaveFolder(kProductAddon2) + "\\Aria~first.sav"), 1u);
  widget->ShowGameOverDialog();
  auto* dialog = dynamic_cast<CGUIDialogIngameGameOver*>(Find("gui_dialog_ingame_gameover"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetLastSavegame(), GetCampaignSaveFolder(kProductAddon2) + "\\Aria~first.sav");
  EXPECT_TRUE(Find(CGUIDialogIngameGameOver::kLastSavegameButton)->IsEnabled());
  // The load menu's cancel leaves the game-over dialog.
  Click(Find(CGUIDialogIngameGameOver::kLoadMenuButton));
  Frame();
  CUIWidget* load = Find("gui_dialog_ingame_load_campaign");
  ASSERT_NE(load, nullptr);
  Click(Find(CGUIDialogIngameLoadCampaign::kBackButton));
  Frame();
  EXPECT_EQ(Find("gui_dialog_ingame_load_campaign"), nullptr);
  ASSERT_NE(Find("gui_dialog_ingame_gameover"), nullptr);
  // The last savegame: the game starts anew from it, the dialog goes.
  CLogTypeBase* before = widget->GetLogType();
  // The old game is remembered by address only and not used again; a different address afterwards
  // shows that the load made a new game instead of resuming this one.
  Click(Find(CGUIDialogIngameGameOver::kLastSavegameButton));
  Frames(2);
  EXPECT_EQ(Find("gui_dialog_ingame_gameover"), nullptr);
  EXPECT_NE(widget->GetLogType(), before);
}

TEST_F(GUIGameEndTest, GUIFindLatestSavegameTakesTheNewestOfTheAvatarAndRefusesOddNames) {
  folder.WriteFile("addon2/data/addon2.xml", "<Addon/>");
  // These are full paths for std::filesystem, while the function is expected to return paths
  // relative to the save folder, with a backslash before the file name.
  const std::string base = GetSaveFolder() + GetCampaignSaveFolder(kProductBase) + "/";
  const std::string addon = GetSaveFolder() + GetCampaignSaveFolder(kProductAddon2) + "/";
  std::filesystem::create_directories(base);
  std::filesystem::create_directories(addon);
  std::ofstream(addon + "Aria~old.sav") << "x";
  std::ofstream(base + "Aria~new.sav") << "x";
  // The newest file of all, but of an avatar whose name merely begins with "Aria". A comparison
  // that did not go up to the "~" would pick it.
  std::ofstream(addon + "Arian~newest.sav") << "x";
  // The files are written within moments of each other, so their times are set explicitly: two
  // hours old, one hour old and now. The right answer is the one hour old file in the base folder,
  // so searching the addon folder alone would return the wrong one.
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(addon + "Aria~old.sav", now - std::chrono::hours(2));
  std::filesystem::last_write_time(base + "Aria~new.sav", now - std::chrono::hours(1));
  std::filesystem::last_write_time(addon + "Arian~newest.sav", now);
  EXPECT_EQ(GUIFindLatestSavegame(u"Aria"), GetCampaignSaveFolder(kProductBase) + "\\Aria~new.sav");
  EXPECT_EQ(GUIFindLatestSavegame(u"Nobody"), "");
  // Names that contain path parts or a wildcard give an empty result, the same as an avatar
  // without savegames.
  for (const char16_t* odd : {u"..", u"a/b", u"*"}) EXPECT_EQ(GUIFindLatestSavegame(odd), "") << WideToUtf8(odd);
}

TEST_F(GUIGameEndTest, ADesyncIsToldOnceAndItsBoxClosesTheGame) {
  StartGame();
  WatchClose();
  Frames(2);
  EXPECT_EQ(Boxes(), 0u);
  widget->GetLogType()->GetGdMain()->SetDesynced();
  Frame();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("ErrDeSync"));
  // The desync remains set in these frames, so a notice raised per frame would show up as more
  // than one box.
  Frames(3);
  EXPECT_EQ(Boxes(), 1u);
  Box()->Close(kMessageBoxOk);
  Frames(2);
  EXPECT_TRUE(closed);
  widget = nullptr;
  recorder = nullptr;
}

TEST_F(GUIGameEndTest, IgnoredDesyncsShowOnlyTheLabel) {
  StartGame();
  CConfig::Instance()->SetInt("gui", "mp_ignore_desync", 1);
  widget->GetLogType()->GetGdMain()->SetDesynced();
  Frames(3);
  EXPECT_EQ(Boxes(), 0u);
  // Counted among the children, because Find returns a single widget and would hide a second label
  // added by a later frame.
  int labels = 0;
  for (CUIWidget* child : widget->GetChildren()) labels += child->GetName() == "gui_desync_label" ? 1 : 0;
  ASSERT_EQ(labels, 1);
  CUIWidget* label = Find("gui_desync_label");
  EXPECT_EQ(label->GetText(), u"Desync!!!!");
  EXPECT_EQ(label->GetRect(), (SUIRect{924, 80, 1024, 100}));
}

TEST_F(GUIGameEndTest, DominationDigitsStandAtFixedPlacesOfTheWholeText) {
  StartGame();
  // What the score must hold after a message. Teams and points count from 0 here but from 1 in the
  // texts, and an owner of -1 means that nobody holds the point.
  struct SCase {
    const char* text;
    int32_t teams, points;
    uint32_t score0;
    int32_t owner0;
  };
  // Each row adds to the state of the rows before it.
  const SCase cases[] = {
      {"ab2de3g5start", 3, 5, 0, -1},  // the word late in the text, the digits from its start
      {"give____1", 3, 5, 1, -1},
      {"dom1____2", 3, 5, 1, 1},       // point 0 to team 1
      {"dom", 3, 5, 1, 1},             // places past the end: nothing
      {"start9 9", 3, 5, 1, 1},        // out of range: nothing
      {"give____7", 3, 5, 1, 1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The digits are read at fixed indexes of the text. For "start" these are 5 and 7, so
    // "ab2de3g5start" gives 3 teams and 5 points and its 2 is passed over. "give" takes the team
    // at index 8; "dom" takes the point at index 3 and the team at index 8, so "dom1____2" hands
    // point 0 to team 1.
    widget->OnDisplayVisualText(c.text);
    const auto& d = widget->GetDominationScore();
    EXPECT_EQ(d.teams, c.teams);
    EXPECT_EQ(d.points, c.points);
    EXPECT_EQ(d.scores[0], c.score0);
    EXPECT_EQ(d.owners[0], c.owner0);
  }
  ASSERT_NE(widget->GetTextDisplay(1), nullptr);
  // The first number is the score, the second the points held: team 1 got its 1 from "give____1",
  // team 2 holds the one point given by "dom1____2".
  EXPECT_EQ(widget->GetTextDisplay(0)->GetText(), u" Team 1: 1 + 0 \n\n");
  EXPECT_EQ(widget->GetTextDisplay(1)->GetText(), u" Team 2: 0 + 1 ");
  EXPECT_TRUE(widget->GetTextDisplay(1)->IsVisible());
}

TEST_F(GUIGameEndTest, ADominationScoreOfOneThousandEndsNothingAndOneMoreEnds) {
  StartGame();
  widget->GetLogType()->GetGdMain()->GetIdAdministration().AddScriptTag("pl_player 1", human->GetId());
  // A team that is not the local player's: it loses when that team passes 1000.
  const int32_t other = human->GetTeam() == 4 ? 1 : 0;
  // The index counts from 0 and the digit from 1: for index 0 this is "give____1", which raises
  // scores[0]. The four underscores put the digit at index 8, where it is read.
  const std::string give = std::string("give____") + char('1' + other);
  // Sets up 4 teams and 5 points first, since a team digit beyond the number of teams is ignored.
  widget->OnDisplayVisualText("start4 5");
  // Each message adds one point, so this ends exactly on 1000, the highest score that does not yet
  // decide the game. The next message makes it 1001.
  for (int i = 0; i < 1000; ++i) widget->OnDisplayVisualText(give);
  EXPECT_EQ(widget->GetDominationScore().scores[other], 1000u);
  EXPECT_EQ(Find("gui_dialog_ingame_gameover"), nullptr);
  widget->OnDisplayVisualText(give);
  ASSERT_NE(Find("gui_dialog_ingame_gameover"), nullptr);
  // Told once: the next message adds no second dialog.
  widget->OnDisplayVisualText(give);
  // Counts the children by name, because Find would return one dialog even if there were two.
  int dialogs = 0;
  for (CUIWidget* child : widget->GetChildren()) dialogs += child->GetName() == "gui_dialog_ingame_gameover" ? 1 : 0;
  EXPECT_EQ(dialogs, 1);
}
