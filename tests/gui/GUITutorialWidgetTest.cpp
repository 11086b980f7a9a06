// The tutorial's text panel and its marker: how each kind of text leaves,
// solving, suspension, their savegame records, the marker letting the mouse
// through, and the game widget's answers to the tutorial's questions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GUIRunningGameTest.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "content/GdTestPlugins.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUISelection.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUISpeech.h"
#include "gui/GUITutorialMarker.h"
#include "gui/GUITutorialStates.h"
#include "gui/GUITutorialWidget.h"
#include "log/LogCommands.h"
#include "script/ScriptMain.h"
#include "script/ScriptTutorialTable.h"
#include "support/GdTestCombat.h"
#include "support/PgTestGameFolder.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "gui/GUIEvents.h"
#include "ui/UIEvent.h"

namespace {

using TutorialBytes = std::vector<uint8_t>;

// "voiced" files last 2.34 s.
class CTutorialSpeech : public IGUISpeech {
 public:
  bool GetLength(const std::string& path, float& seconds) override {
    if (path.find("voiced") == std::string::npos) return false;
    seconds = 2.34f;
    return true;
  }
  void PlayStream(const std::string& path) override { played.push_back(path); }
  void StopStream() override { ++stops; }
  void FadeMusic(float, float) override {}
  void PlayCutsceneMusic(const std::string&) override {}
  void StopCutsceneMusic() override {}
  std::vector<std::string> played;
  int stops = 0;
};

constexpr const char* kTutorialLayout =
    "<UIWidget name=\"gui_tutorial_widget\" pos_x=\"300\" pos_y=\"500\" width=\"424\" height=\"80\"><Children>"
    "<UILabel name=\"gui_tutorial_output_lbl\" pos_x=\"0\" pos_y=\"0\" width=\"400\" height=\"60\"/>"
    "<UIButton name=\"gui_tutorial_continue_btn\" pos_x=\"380\" pos_y=\"60\" width=\"40\" height=\"20\"/>"
    "</Children></UIWidget>";

TutorialBytes TutorialBytesOf(const CBaseMemoryStreamOutput& out) { return TutorialBytes(out.GetData(), out.GetData() + out.GetSize()); }

class GUITutorialWidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    folder.Tmp().WriteFile("base/ui/dialogs/gui_tutorial_widget.xml", kTutorialLayout);
    widget = new CGUITutorialWidget(nullptr, false);
    widget->SetSpeech(&speech);
    ui.Desktop().AddChild(widget);
  }
  void Expire() {
    ASSERT_NE(widget->GetTimerId(), 0);
    widget->OnTimer(widget->GetTimerId());
  }
  bool ContinueShown() const { return widget->GetContinueButton()->IsVisible(); }

  CPgTestGameFolder folder;
  CTutorialSpeech speech;  // outlives the widgets, which stop it when they go
  CUiTestDesktop ui;
  CGUITutorialWidget* widget = nullptr;
};

TEST_F(GUITutorialWidgetTest, EachKindLeavesByItsRule) {
  struct SCase {
    const char* what;
    uint8_t kind;
    bool solveFirst;     // solved before its time runs out
    bool continueAtOnce;
    bool goneAtTimer;
    bool goneAtSolve;  // solved after its time ran out
  };
  const SCase cases[] = {
      {"Info", 1, false, true, true, false},
      {"Action", 0, false, false, false, true},
      {"Action solved early", 0, true, true, true, false},
      {"another kind", 2, false, false, false, true},
      {"another kind solved early", 2, true, true, false, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    while (widget->HasCurrent()) widget->OnContinueClicked(nullptr, nullptr);
    widget->AddText(1, "tag", "text", c.kind, 0xFF112233);
    widget->AddText(2, "next", "next", 1, 0);
    ASSERT_TRUE(widget->IsTextOnScreen(1));
    EXPECT_TRUE(widget->IsVisible());
    EXPECT_EQ(ContinueShown(), c.kind == 1);
    if (c.solveFirst) widget->SetSolved(1);
    EXPECT_EQ(ContinueShown(), c.continueAtOnce);
    Expire();
    EXPECT_EQ(widget->IsTextOnScreen(2), c.goneAtTimer);
    if (!c.goneAtTimer && !c.solveFirst) {
      widget->SetSolved(1);
      EXPECT_EQ(widget->IsTextOnScreen(2), c.goneAtSolve);
      EXPECT_TRUE(widget->IsTextOnScreen(2) || ContinueShown());
    }
  }
}

TEST_F(GUITutorialWidgetTest, QueuedTextsWaitAndKeepTheirSolvedMark) {
  widget->AddText(1, "a", "A", 0, 0);
  widget->AddText(7, "b", "B", 0, 0);
  widget->AddText(7, "c", "C", 0, 0);
  EXPECT_FALSE(widget->IsTextFinished(7));
  widget->SetSolved(7);  // only the first of the two
  EXPECT_EQ(widget->GetQueue()[0].Solved, 1u);
  EXPECT_EQ(widget->GetQueue()[1].Solved, 0u);
  widget->OnContinueClicked(nullptr, nullptr);
  EXPECT_TRUE(widget->IsTextOnScreen(7));
  EXPECT_TRUE(ContinueShown()) << "solved while queued";
  widget->OnContinueClicked(nullptr, nullptr);
  widget->OnContinueClicked(nullptr, nullptr);
  // Nothing on screen: id 0 is "on screen" and not finished.
  EXPECT_FALSE(widget->IsVisible());
  EXPECT_TRUE(widget->IsTextOnScreen(0));
  EXPECT_FALSE(widget->IsTextFinished(0));
  EXPECT_TRUE(widget->IsTextFinished(7));
}

TEST_F(GUITutorialWidgetTest, SpeechSetsTheTimeAndSuspensionHidesOnlyAShownText) {
  widget->Suspend();  // nothing shown: the flag stays
  EXPECT_EQ(widget->GetShownFlag(), 1u);
  widget->AddText(1, "voiced", "x", 1, 0);
  EXPECT_TRUE(widget->IsVisible());
  ASSERT_EQ(speech.played, std::vector<std::string>{"./base/sound/speech/voiced.mp3"});
  const auto steps = [this] {
    for (const auto& t : CUITimerManager::Instance()->GetStepTimers()) {
      if (t.id == widget->GetTimerId()) return t.steps;
    }
    return -1;
  };
  EXPECT_EQ(steps(), 28);  // trunc((2.34 + 0.5) * 10)
  widget->Suspend();
  EXPECT_FALSE(widget->IsVisible());
  widget->Resume();
  EXPECT_TRUE(widget->IsVisible());
  widget->OnContinueClicked(nullptr, nullptr);
  widget->AddText(2, "silent", "y", 1, 0);
  EXPECT_EQ(steps(), 55);  // no speech: 5 s
}

TEST_F(GUITutorialWidgetTest, OtherTimersPassOnToTheirOwners) {
  // The desktop's tooltip timer walks the tree through the panel: the panel
  // must not report it handled, or no tooltip ever shows.
  auto* owner = new CUIWidget("tip_owner", u"", SUIRect{0, 0, 10, 10}, nullptr);
  ui.Desktop().AddChild(owner);
  owner->SetTooltipText(u"Tip");
  ui.Desktop().ShowTooltip(owner, 0.5f);
  ASSERT_FALSE(ui.Desktop().GetTooltip()->IsVisible());
  for (int32_t id = 1; id < 1000 && !ui.Desktop().GetTooltip()->IsVisible(); ++id) {
    if (id == widget->GetTimerId()) continue;
    CUITimerEvent e(kUIEventTimer, id);
    ui.Desktop().OnTimerEvent(&e);
  }
  EXPECT_TRUE(ui.Desktop().GetTooltip()->IsVisible());
}

TEST_F(GUITutorialWidgetTest, TheTextIsTheTagsOrTheFallbackInTheColour) {
  EXPECT_EQ(CGUITutorialWidget::BuildText("NoSuchTag", "Press Q", 0xFF0A0BFF),
            u"<body bgcolor=\"#888888\"><p style=\"text-align:left><span style=\"color:ff0a0bff\">[NoSuchTag] Press "
            u"Q</span></p></body>");
}

TEST_F(GUITutorialWidgetTest, RecordsKeepTheShownTextFirstWithItsFlags) {
  const SGUITutorialText text{0x01020304, "tg", "fb", 2, 0xAABBCCDD, 1, 1};
  CBaseMemoryStreamOutput one;
  text.Save(one);
  EXPECT_EQ(TutorialBytesOf(one), (TutorialBytes{1, 4, 3, 2, 1, 2, 0, 0, 0, 't', 'g', 2, 0, 0, 0, 'f', 'b', 2, 0xDD, 0xCC, 0xBB,
                                 0xAA, 1, 0, 0, 0, 1, 0, 0, 0}));

  widget->AddText(1, "a", "A", 0, 0);
  widget->SetSolved(1);
  Expire();  // gone: solved and elapsed
  widget->AddText(2, "b", "B", 0, 0);
  Expire();  // elapsed, not solved: stays
  widget->AddText(3, "c", "C", 1, 5);
  CBaseMemoryStreamOutput out;
  widget->Save(out);

  auto* loaded = new CGUITutorialWidget(nullptr, false);
  loaded->SetSpeech(&speech);
  ui.Desktop().AddChild(loaded);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  loaded->Load(in);
  EXPECT_TRUE(in.IsEof());
  EXPECT_FALSE(loaded->HasCurrent());
  ASSERT_EQ(loaded->GetQueue().size(), 2u);
  EXPECT_EQ(loaded->GetQueue()[0].Id, 2u);
  EXPECT_EQ(loaded->GetQueue()[0].Elapsed, 1u);
  EXPECT_EQ(loaded->GetQueue()[1].Colour, 5u);
  loaded->ShowNext();
  EXPECT_TRUE(loaded->IsTextOnScreen(2));

  // Version 0: the shown flag becomes 1; its texts carry no elapsed field.
  const TutorialBytes v0{0, 1, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 7, 0, 0, 0, 1, 0, 0, 0};
  CBaseMemoryStreamInput old(v0.data(), uint32_t(v0.size()), false);
  auto* fromOld = new CGUITutorialWidget(nullptr, false);
  ui.Desktop().AddChild(fromOld);
  fromOld->Suspend();
  fromOld->Load(old);
  EXPECT_TRUE(old.IsEof());
  EXPECT_EQ(fromOld->GetShownFlag(), 1u);
  ASSERT_EQ(fromOld->GetQueue().size(), 1u);
  EXPECT_EQ(fromOld->GetQueue()[0].Id, 9u);
  EXPECT_EQ(fromOld->GetQueue()[0].Kind, 1u);
  EXPECT_EQ(fromOld->GetQueue()[0].Solved, 1u);

  // A count past the bytes left: an error, and nothing loaded.
  const TutorialBytes shortRecord{1, 2, 0, 0, 0, 1, 0, 0, 0};
  CBaseMemoryStreamInput cut(shortRecord.data(), uint32_t(shortRecord.size()), false);
  EXPECT_ANY_THROW(fromOld->Load(cut));
  EXPECT_EQ(fromOld->GetQueue().size(), 1u);
}

TEST(GUITutorialMarker, SuspensionHidesTheMarkerWhichNeverTakesTheMouse) {
  CUiTestDesktop ui;
  auto* marker = new CGUITutorialMarker(nullptr);
  ui.Desktop().AddChild(marker);
  EXPECT_FALSE(marker->IsVisible());
  marker->Suspend();
  marker->SetMarker({100, 200, 150, 230}, "base/gfx/ui/marker.tga");
  EXPECT_TRUE(marker->IsActive());
  EXPECT_FALSE(marker->IsVisible()) << "set during a cut-scene";
  marker->Resume();
  EXPECT_TRUE(marker->IsVisible());
  ASSERT_EQ(marker->GetInactiveAreas().size(), 1u);
  EXPECT_EQ(marker->GetInactiveAreas()[0].right, 50.0f);
  EXPECT_EQ(marker->GetInactiveAreas()[0].bottom, 30.0f);
  EXPECT_TRUE(marker->IsPointInInactiveArea({120, 210}, false));

  CBaseMemoryStreamOutput out;
  marker->Save(out);
  const TutorialBytes bytes(out.GetData(), out.GetData() + out.GetSize());
  ASSERT_EQ(bytes.size(), 1u + 4 + 4 + 4 + 22 + 16);
  EXPECT_EQ(TutorialBytes(bytes.begin(), bytes.begin() + 9), (TutorialBytes{1, 1, 0, 0, 0, 1, 0, 0, 0}));

  marker->Suspend();
  marker->ResetMarker();
  marker->Resume();
  EXPECT_FALSE(marker->IsVisible()) << "reset during a cut-scene";

  // Version 0: shown becomes 1; an inactive record restores but stays hidden.
  TutorialBytes v0{0, 1, 0, 0, 0, 1, 0, 0, 0, 'm'};
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) {
    CBaseMemoryStreamOutput fo;
    StreamWrite<float>(fo, f);
    v0.insert(v0.end(), fo.GetData(), fo.GetData() + 4);
  }
  auto* loaded = new CGUITutorialMarker(nullptr);
  ui.Desktop().AddChild(loaded);
  loaded->Suspend();
  CBaseMemoryStreamInput in(v0.data(), uint32_t(v0.size()), false);
  loaded->Load(in);
  EXPECT_TRUE(loaded->IsShown());
  EXPECT_TRUE(loaded->IsVisible());
  EXPECT_EQ(loaded->GetMarkerRect().right, 3.0f);
  v0[1] = 0;
  auto* inactive = new CGUITutorialMarker(nullptr);
  ui.Desktop().AddChild(inactive);
  CBaseMemoryStreamInput in0(v0.data(), uint32_t(v0.size()), false);
  inactive->Load(in0);
  EXPECT_FALSE(inactive->IsVisible());
  EXPECT_EQ(inactive->GetMarkerTexture(), "m");
}

class GUITutorialGameTest : public CGUIRunningGameTest {};

// The running game's panel and marker: a cut-scene hides the marker set
// during it until it ends, and the panel's text shows after it.
TEST_F(GUITutorialGameTest, TheGameHidesPanelAndMarkerDuringACutScene) {
  StartGame(LogTestGameSetup(1, false));
  if (HasFatalFailure()) return;
  CGUITutorialWidget* panel = widget->GetTutorialWidget();
  CGUITutorialMarker* marker = widget->GetTutorialMarker();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(marker, nullptr);
  panel->AddText(1, "t", "Look here", 1, 0xFFFFFFFF);
  widget->SuspendTutorial(true);
  marker->SetMarker({10, 10, 60, 40}, "m.tga");
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_FALSE(marker->IsVisible());
  widget->SuspendTutorial(false);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_TRUE(marker->IsVisible());
}

// A text the map script gave in the game's first step, behind the load
// screen, is on screen when the game begins, its full time again.
TEST_F(GUITutorialGameTest, AFirstTextGivenBehindTheLoadScreenShowsWhenTheGameBegins) {
  StartGame(LogTestGameSetup(1, false));
  if (HasFatalFailure()) return;
  CGUITutorialWidget* panel = widget->GetTutorialWidget();
  ASSERT_NE(panel, nullptr);
  panel->AddText(1, "t", "Speak to the mentor", 1, 0xFFFFFFFF);
  const int32_t firstTimer = panel->GetTimerId();
  widget->PostEvent(new CGUIEvent(kGUIEventLoadingFinished, 0));
  Frame();
  ASSERT_TRUE(panel->HasCurrent());
  EXPECT_EQ(panel->GetCurrent().Id, 1u);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_NE(panel->GetTimerId(), firstTimer);
  // Its line is in the message log once.
  const CGUIMessageLog* log = widget->GetMessageLog();
  const size_t logged = log->GetEntries().size();
  EXPECT_NE(log->GetEntries().back().m_text.find(u"Speak to the mentor"), std::u16string::npos);

  // A savegame's first text was on screen when it was saved: its line came
  // back with the saved log, and the game's start shows it without a second.
  CBaseMemoryStreamOutput record;
  panel->Save(record);
  panel->OnContinueClicked(nullptr, nullptr);
  CBaseMemoryStreamInput in(record.GetData(), record.GetSize(), false);
  panel->Load(in);
  widget->PostEvent(new CGUIEvent(kGUIEventLoadingFinished, 0));
  Frame();
  ASSERT_TRUE(panel->HasCurrent());
  EXPECT_EQ(panel->GetCurrent().Id, 1u);
  EXPECT_EQ(log->GetEntries().size(), logged);
  // A text given after it is logged as it shows.
  panel->SetSolved(1);
  panel->AddText(2, "u", "Open the book", 1, 0xFFFFFFFF);
  panel->OnContinueClicked(nullptr, nullptr);
  EXPECT_EQ(panel->GetCurrent().Id, 2u);
  EXPECT_EQ(log->GetEntries().size(), logged + 1);
}

// The tutorial's questions about the interface in a running game: the game
// widget answers what the script runtime asked, sends an answer that changed
// once as a command, and the step applies it; the avatar portrait's right
// click sets its state the same way. A replay sends nothing.
constexpr const char* kTextKey = "5:7:0:0:";

class GUITutorialAnswersTest : public CGUIRunningGameTest {
 protected:
  void SetUp() override {
    CGUIRunningGameTest::SetUp();
    scripts.Edit([](SGdPlugins& p) { ScriptRegisterPlugins(p); });
  }
  uint32_t Agreed(const std::string& key) const {
    const auto& queries = widget->GetScriptMain()->GetTutorialTable().GetQueries();
    auto it = queries.find(key);
    return it == queries.end() ? 0xFFFFFFFFu : it->second.value;
  }
  CTestPluginScope scripts;  // the games run the script runtime
};

TEST_F(GUITutorialAnswersTest, AChangedAnswerIsSentOnceAndTheStepAppliesIt) {
  StartGame();
  ASSERT_FALSE(HasFatalFailure());
  CScriptMain* script = widget->GetScriptMain();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->TutorialIsTextOnScreen(7), 0);  // the question's first evaluation
  Frames(5);
  EXPECT_EQ(Count(kLogCmdTutorialAnswer), 0u);  // nothing differs

  widget->GetTutorialWidget()->AddText(7, "tt_Seven", "seven", 0, 0xFFFFFFFF);
  Frames(30);
  ASSERT_EQ(Count(kLogCmdTutorialAnswer), 1u);
  EXPECT_EQ(Agreed(kTextKey), 1u);
  EXPECT_EQ(script->TutorialIsTextOnScreen(7), 1);

  // The portrait's click: a command, then the runtime's state, then the view.
  sent.clear();
  widget->OnAvatarPortraitRightClick();
  Frames(30);
  EXPECT_EQ(Count(kLogCmdTutorialAnswer), 1u);
  EXPECT_TRUE(script->GetTutorialTable().IsStateSet(kTutStateAvatarPortraitRMB));
  EXPECT_TRUE(widget->GetTutorialStates()->IsStateSet(kTutStateAvatarPortraitRMB));
  script->TutorialResetState(kTutStateAvatarPortraitRMB);
  EXPECT_FALSE(widget->GetTutorialStates()->IsStateSet(kTutStateAvatarPortraitRMB));
}

TEST_F(GUITutorialAnswersTest, AReplaySendsNoAnswer) {
  StartReplay();
  ASSERT_FALSE(HasFatalFailure());
  CScriptMain* script = widget->GetScriptMain();
  ASSERT_NE(script, nullptr);
  script->TutorialIsTextOnScreen(7);
  widget->GetTutorialWidget()->AddText(7, "tt_Seven", "seven", 0, 0xFFFFFFFF);
  widget->OnAvatarPortraitRightClick();
  Frames(30);
  EXPECT_EQ(Count(kLogCmdTutorialAnswer), 0u);
  EXPECT_EQ(Agreed(kTextKey), 0u);
}

// The selection questions: a group past 10 is no, an amount of 0 is yes
// even with nothing selected; then one own wolf selected.
TEST_F(GUITutorialAnswersTest, SelectionQuestionsByGroupAndAmount) {
  StartGame();
  ASSERT_FALSE(HasFatalFailure());
  struct SCase {
    EScriptTutorialHook hook;
    uint32_t a, b, c;
    uint32_t empty, oneWolf;
  };
  using H = EScriptTutorialHook;
  const uint32_t wolf = gdtest::kUnitWolf;
  const SCase cases[] = {
      {H::GroupContainsUnits, 11, 0, 0, 0, 0},         // past the ten groups, even for no units
      {H::GroupContainsUnits, 11, 0, 1, 0, 0},
      {H::GroupContainsUnits, 0, 0, 0, 1, 1},          // an amount of 0, nothing selected
      {H::GroupContainsUnits, 10, wolf, 0, 1, 1},
      {H::GroupContainsUnits, 0, wolf, 1, 0, 1},
      {H::GroupContainsUnits, 0, 0, 1, 0, 1},          // unit 0: any figure
      {H::GroupContainsUnits, 0, wolf + 1, 1, 0, 0},
      {H::GroupContainsUnits, 0, wolf, 2, 0, 0},
      {H::UnitAmountSelected, 0, 0, 0, 1, 1},
      {H::UnitAmountSelected, 1, 0, 0, 0, 1},
      {H::UnitAmountSelected, 2, 0, 0, 0, 0},
  };
  const auto answers = [&](bool selected) {
    for (const SCase& c : cases) {
      SScriptTutorialQuery q;
      q.hook = c.hook;
      q.a = c.a;
      q.b = c.b;
      q.c = c.c;
      SCOPED_TRACE(q.Key());
      EXPECT_EQ(widget->AnswerTutorialQuery(q), selected ? c.oneWolf : c.empty);
    }
  };
  answers(false);
  CGdEntity* figure = GdTestCreateFighter(human->GetTeam(), 22.0f, 20.0f, wolf, human->GetId(), true);
  ASSERT_NE(figure, nullptr);
  controls->GetSelectionManager().AddEntity(figure, kGUISlotActive, 1, 1);
  answers(true);
}

// Only a single-player game's interface answers: in a cooperative or versus
// game neither a changed answer nor the portrait's click is sent.
TEST_F(GUITutorialAnswersTest, CooperativeAndVersusGamesSendNoAnswer) {
  StartGame();
  ASSERT_FALSE(HasFatalFailure());
  CScriptMain* script = widget->GetScriptMain();
  ASSERT_NE(script, nullptr);
  script->TutorialIsTextOnScreen(7);
  widget->GetTutorialWidget()->AddText(7, "tt_Seven", "seven", 0, 0xFFFFFFFF);
  for (const uint32_t mode : {2u, 3u}) {
    SCOPED_TRACE(mode);
    GetGdGameSettings()->SetGameMode(mode);
    widget->OnAvatarPortraitRightClick();
    Frames(30);
    EXPECT_EQ(Count(kLogCmdTutorialAnswer), 0u);
    EXPECT_EQ(Agreed(kTextKey), 0u);
  }
}

}  // namespace
