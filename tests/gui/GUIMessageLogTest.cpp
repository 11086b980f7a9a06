// The message log: what it keeps, its savegame chunk, and the dialog that
// shows it (opened with L or the top bar's button).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GUIRunningGameTest.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "content/GdTestEntities.h"
#include "content/TempFolder.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/entity/GdObject.h"
#include "gui/GUIDialogIngameLog.h"
#include "gui/GUIKeyboardHandler.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIOutcryLayer.h"
#include "gui/GUITutorialWidget.h"
#include "gui/GUITopBar.h"
#include "script/ScriptMain.h"
#include "support/ScriptMapWriter.h"
#include "ui/UICanvas.h"
#include "ui/UILabelExt.h"
#include "ui/UIScrollBar.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIScrollView.h"

namespace {

using LogBytes = std::vector<uint8_t>;

// Writes the log as a savegame would and returns chunk 9011's bytes.
LogBytes MessageLogSaveChunk(const CGUIMessageLog& log, const std::string& path) {
  {
    CCnkFileOutput out(path, 10, 0, false);
    log.Save(out);
    EXPECT_TRUE(out.Close());
  }
  CCnkFileInput in(path);
  CBaseMemoryStreamInput* chunk = in.GetChunk(kLogChunkMessageLog, 0, 1);
  return LogBytes(chunk->GetData(), chunk->GetData() + chunk->GetSize());
}

// A savegame whose chunk 9011 holds these bytes.
void MessageLogWriteChunk(const LogBytes& bytes, const std::string& path) {
  CCnkFileOutput out(path, 10, 0, false);
  CBaseMemoryStreamOutput* chunk = out.BeginChunk(kLogChunkMessageLog, 0, 1);
  chunk->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  out.EndChunk();
  ASSERT_TRUE(out.Close());
}

void MessageLogLoadFrom(CGUIMessageLog& log, const std::string& path) {
  CCnkFileInput in(path);
  log.Load(in);
}

std::vector<std::u16string> MessageLogTexts(const CGUIMessageLog& log) {
  std::vector<std::u16string> texts;
  for (const SGUIMessageLogEntry& e : log.GetEntries()) texts.push_back(e.m_text);
  return texts;
}

}  // namespace

TEST(GUIMessageLog, StripsMarkupAndAnUnclosedOpenerDropsTheRest) {
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"<b>Hail</b> traveller", u"Hail traveller"},
      {u"<body><span style=\"color:#ffffffff\">Go</span></body>", u"Go"},
      {u"a <x <y> b", u"a  b"},  // a second "<" inside a tag does not nest
      {u"kept <i", u"kept "},
      {u"no tags > here", u"no tags > here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
    EXPECT_EQ(CGUIMessageLog::StripMarkup(c.in), c.out);
    CGUIMessageLog log;
    log.AddMessage(0, c.in);
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_EQ(log.GetEntries().back().m_text, c.out);
  }
}

TEST(GUIMessageLog, KeepsTheNewestFiveHundredAndRepeatsOutsideALoad) {
  CGUIMessageLog log;
  for (int k = 0; k < 501; ++k) log.AddMessage(0, u"line " + std::u16string(1, char16_t(u'0' + k % 10)) + u"#" +
                                                      std::u16string(1, char16_t(k)));
  EXPECT_EQ(log.GetEntries().size(), 500u);
  EXPECT_EQ(log.GetEntries().front().m_text.back(), char16_t(1));
  // Without a load the same text twice is two lines.
  log.AddMessage(2, u"again");
  log.AddMessage(2, u"again");
  EXPECT_EQ(log.GetEntries().size(), 500u);
  EXPECT_EQ(log.GetEntries()[498].m_text, u"again");
  EXPECT_EQ(log.GetLastLoadedIndex(), CGUIMessageLog::kNothingLoaded);
}

TEST(GUIMessageLog, ChunkBytesRoundTripAndTheLoadedNewestIsNotRepeated) {
  CTestTempFolder tmp;
  CGUIMessageLog log;
  log.AddMessage(0, u"<b>Hi</b>");
  log.AddMessage(2, u"A");
  log.AddMessage(3, u"\u00e9T");
  const LogBytes golden = {3, 0, 0, 0,                                      // count
                        0, 0, 0, 0, 2, 0, 0, 0, 'H', 0, 'i', 0,          // kind 0 "Hi"
                        2, 0, 0, 0, 1, 0, 0, 0, 'A', 0,                  // kind 2 "A"
                        3, 0, 0, 0, 2, 0, 0, 0, 0xe9, 0, 'T', 0};        // kind 3 "éT"
  EXPECT_EQ(MessageLogSaveChunk(log, tmp / "a.sav"), golden);

  CGUIMessageLog loaded;
  loaded.AddMessage(0, u"dropped by the load");
  MessageLogLoadFrom(loaded, tmp / "a.sav");
  EXPECT_EQ(loaded.GetEntries(), log.GetEntries());
  EXPECT_EQ(loaded.GetLastLoadedIndex(), 2);
  EXPECT_EQ(MessageLogSaveChunk(loaded, tmp / "b.sav"), golden);

  // The newest loaded text T again adds nothing, twice; U then T adds both.
  loaded.AddMessage(0, u"\u00e9T");
  loaded.AddMessage(3, u"<i>\u00e9T</i>");
  EXPECT_EQ(loaded.GetEntries().size(), 3u);
  loaded.AddMessage(0, u"U");
  loaded.AddMessage(0, u"\u00e9T");
  EXPECT_EQ(MessageLogTexts(loaded), (std::vector<std::u16string>{u"Hi", u"A", u"\u00e9T", u"U", u"\u00e9T"}));
}

TEST(GUIMessageLog, AMissingChunkEmptiesAndABadCountIsANamedStreamError) {
  CTestTempFolder tmp;
  {
    CCnkFileOutput out(tmp / "none.sav", 10, 0, false);
    out.BeginChunk(9001, 0, 1);
    out.EndChunk();
    ASSERT_TRUE(out.Close());
  }
  CGUIMessageLog log;
  log.AddMessage(0, u"old");
  MessageLogLoadFrom(log, tmp / "none.sav");
  EXPECT_TRUE(log.GetEntries().empty());
  EXPECT_EQ(log.GetLastLoadedIndex(), CGUIMessageLog::kNothingLoaded);

  const LogBytes bad[] = {
      {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                          // nine entries in twelve bytes
      {1, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x0f, 'x', 0},      // a text past the end
      {2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'x', 0, 0, 0, 0, 0},      // the second entry cut short
  };
  for (const LogBytes& bytes : bad) {
    SCOPED_TRACE(bytes[0]);
    MessageLogWriteChunk(bytes, tmp / "bad.sav");
    log.AddMessage(0, u"before");
    try {
      MessageLogLoadFrom(log, tmp / "bad.sav");
      ADD_FAILURE() << "no error";
    } catch (const CBaseStreamException& e) {
      EXPECT_EQ(e.GetCode(), 1) << e.what();
    }
    EXPECT_TRUE(log.GetEntries().empty());  // nothing half-loaded
  }
}

// ---- The dialog ----------------------------------------------------------------

namespace {

class GUIMessageLogDialogTest : public CGUIRunningGameTest {
 protected:
  void SetUp() override {
    CGUIRunningGameTest::SetUp();
    const std::string layout =
        "<Dialog name=\"gui_dialog_ingame_log\" pos_x=\"212\" pos_y=\"104\" width=\"600\" height=\"560\"><Children>"
        "<UIScrollView name=\"gui_dialog_ingame_log_scrollview\" pos_x=\"20\" pos_y=\"60\" width=\"560\" "
        "height=\"60\"/><UIButton name=\"gui_dialog_ingame_log_close\" pos_x=\"193\" pos_y=\"500\" width=\"214\" "
        "height=\"43\"/></Children></Dialog>";
    folder.WriteFile("base/ui/dialogs/gui_dialog_ingame_log.xml", layout);
    folder.WriteFile("base/ui/dialogs/gui_dialog_ingame_log_01.xml", layout);
  }
  void KeyL() {
    ui.Key(SDL_SCANCODE_L);
    Frame();
  }
  CGUIDialogIngameLog* Dialog() {
    return dynamic_cast<CGUIDialogIngameLog*>(widget->FindChild(CGUIDialogIngameLog::kName));
  }
  int DialogCount() {
    int n = 0;
    for (CUIWidget* child : widget->GetChildren()) n += child->GetName() == CGUIDialogIngameLog::kName ? 1 : 0;
    return n;
  }
  std::vector<std::u16string> Lines() {
    std::vector<std::u16string> lines;
    for (CUIWidget* w : Dialog()->GetListView()->GetContent()->GetChildren()) {
      if (auto* label = dynamic_cast<CUILabelExt*>(w)) lines.push_back(label->GetText());
    }
    return lines;
  }
};

}  // namespace

TEST_F(GUIMessageLogDialogTest, LOpensOneSnapshotInTheKindsColoursAndLClosesIt) {
  StartGame();
  ASSERT_FALSE(HasFatalFailure());
  CGUIMessageLog* log = widget->GetMessageLog();
  log->AddMessage(3, u"chat");
  log->AddMessage(2, u"subtitle");
  KeyL();
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_TRUE(Dialog()->IsModal());
  EXPECT_TRUE(widget->IsPaused());
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"<body><span style=\"color:#ffFFEB61\">chat</span></body>",
                                                   u"<body><span style=\"color:#ffffffff\">subtitle</span></body>"}));
  // Written while open: not shown until the next opening.
  log->AddMessage(0, u"later");
  EXPECT_EQ(Lines().size(), 2u);
  // The game's key handler never sees the key while the modal log has it;
  // a second opening by the handler finds the dialog and opens none.
  const CUIKeyboardEvent up(kUIEventKeyUp, 0, 21);
  widget->GetCurrentKeyboardHandler()->OnKeyUp(&up);
  EXPECT_EQ(DialogCount(), 1);

  KeyL();
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(widget->IsPaused());
  KeyL();
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Lines().size(), 3u);
  EXPECT_EQ(Lines().back(), u"<body><span style=\"color:#ffFFB361\">later</span></body>");
}

TEST_F(GUIMessageLogDialogTest, OpensScrolledToTheNewestAndTheButtonsClose) {
  StartGame();
  ASSERT_FALSE(HasFatalFailure());
  for (int k = 0; k < 40; ++k) widget->GetMessageLog()->AddMessage(0, u"line");
  // The top bar's button opens it as L does; the close button resumes.
  CUIWidget* button = widget->FindChild("gui_log_button");
  ASSERT_NE(button, nullptr);
  const SUIRect r = button->GetAbsoluteRect();
  Click(1, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ASSERT_NE(Dialog(), nullptr);
  CUIScrollView* list = Dialog()->GetListView();
  float lo = 0, hi = 0;
  list->GetVerticalBar()->GetRange(lo, hi);
  EXPECT_GT(hi, 0.0f);
  EXPECT_EQ(list->GetVerticalBar()->GetPos(), hi);
  ui.Key(SDL_SCANCODE_HOME);
  Frame();
  EXPECT_EQ(list->GetVerticalBar()->GetPos(), lo);
  const SUIRect c = widget->FindChild(CGUIDialogIngameLog::kCloseButton)->GetAbsoluteRect();
  Click(1, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(widget->IsPaused());

  // An empty log opens an empty list.
  widget->GetMessageLog()->Clear();
  KeyL();
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_TRUE(Lines().empty());
}

// ---- The first lines of a map ---------------------------------------------------

namespace {

// A running game whose map script goes once from "begin" to "greeted" by the
// transition `t` the given lines complete, and a count of the message log's
// lines.
class GUIScriptedMessageLogTest : public CGUIRunningGameTest {
 protected:
  GUIScriptedMessageLogTest() : CGUIRunningGameTest(&ScriptRegisterPlugins) {}
  void WriteGreetingScript(const std::string& transition) {
    WriteGuiOutcryTestLayout(folder);
    const CScriptMapWriter scripts(folder.Tmp().Path(), "map/test.map");
    scripts.WriteBaseLibrary("function DoScript(t) ScriptInfo = t dofile(t.sScriptFile) end\n"
                             "function PostScriptLoad() end\n");
    scripts.WriteMapScript("local m = ScriptMain:CreateStateMachine(\"start\", 0)\n"
                           "local begin = m:AddState(\"begin\")\n"
                           "local greeted = m:AddState(\"greeted\")\n"
                           "local t = begin:AddTransition(\"greet\", greeted)\n" +
                           transition);
  }
  // How often the log holds a line with this piece of text.
  size_t Lines(const std::u16string& piece) const {
    const auto& entries = widget->GetMessageLog()->GetEntries();
    return size_t(std::count_if(entries.begin(), entries.end(), [&](const SGUIMessageLogEntry& e) {
      return e.m_text.find(piece) != std::u16string::npos;
    }));
  }
};

// A map whose script, in its first step, claims the bind stone "ts_Camp"
// for the player and greets him in the tutorial panel: both lines come up
// behind the load screen and show again when the game begins.
class GUIMessageLogFirstLinesTest : public GUIScriptedMessageLogTest {
 protected:
  void SetUp() override {
    CGUIRunningGameTest::SetUp();
    WriteGreetingScript(R"(
t:AddCondition(CScriptConditionUpdateInterval(1))
t:AddAction(CScriptActionPlayerAddTravelStone("pl_Human", "ts_Camp"))
t:AddAction(CScriptActionTutorialSay(1, "TutWelcome", "Welcome to the valley.", CScriptActionTutorialSay.Action, 0))
)");
  }
  // The game behind its load screen, with the stone the script claims.
  void StartWithStone() {
    recorder = new CGUIRunningGameTestWidget;
    widget = recorder;
    widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
    ui.Desktop().AddChild(widget);
    widget->SetLogClock(&env.Clock());
    widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
    widget->GetLogType()->GetGdMain()->MakeCurrent();
    auto* stone = GdTestSpawn<CGdObject>(gdtest::kTravelStoneType, CGeoVector3(30.0f, 0.0f, 30.0f), 0.0f);
    auto* aspect = dynamic_cast<CGdAspectTravelStone*>(stone->GetAspect(kGdAspectTypeTravelStone));
    ASSERT_NE(aspect, nullptr);
    aspect->SetUITag("The camp");
    new CGdAspectNPCTag(stone, "ts_Camp");
    PassLoadScreen();
    ASSERT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());
    FollowGame();
  }
};

}  // namespace

// Shown again when the game begins (the stone's notice, the greeting): each
// line stays in the log once.
TEST_F(GUIMessageLogFirstLinesTest, TheFirstLinesShownAgainAtTheStartStayInTheLogOnce) {
  StartWithStone();
  ASSERT_FALSE(HasFatalFailure());
  Frames(10);
  CGUIOutcryLayer* outcries = widget->GetOutcryLayer();
  CGUITutorialWidget* panel = widget->GetTutorialWidget();
  ASSERT_NE(outcries, nullptr);
  ASSERT_NE(panel, nullptr);
  // Both are on screen: the game began with them.
  ASSERT_FALSE(outcries->GetQueue().empty());
  EXPECT_EQ(outcries->GetQueue().front().Kind, kOutcryBindstoneClaimed);
  EXPECT_TRUE(outcries->IsVisible());
  ASSERT_TRUE(panel->HasCurrent());
  EXPECT_EQ(panel->GetCurrent().Id, 1u);
  EXPECT_EQ(Lines(u"(The camp)"), 1u);
  EXPECT_EQ(Lines(u"Welcome to the valley."), 1u);
}

// ---- What the map scripts see of the display -------------------------------------

namespace {

// A map whose script greets the player only while the wide layouts run.
class GUIWideScreenScriptTest : public GUIScriptedMessageLogTest {
 protected:
  void SetUp() override {
    CGUIRunningGameTest::SetUp();
    WriteGreetingScript(R"(
t:AddCondition(CScriptConditionValue("", "mf_P500_Wide", 1, CScriptConditionValue.Equal))
t:AddAction(CScriptActionTutorialSay(1, "TutWide", "A wide view.", CScriptActionTutorialSay.Action, 0))
)");
  }
  void TearDown() override {
    CGUIRunningGameTest::TearDown();
    UISetWideScreen(0);
  }
};

}  // namespace

// The map start tells the scripts whether the wide layouts run, and so does
// the replay of the map.
TEST_F(GUIWideScreenScriptTest, TheMapScriptsSeeTheWideLayoutsOnlyWhereTheyRun) {
  for (const uint8_t wide : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(wide));
    UISetWideScreen(wide);
    if (widget != nullptr) ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Frames(10);
    EXPECT_EQ(Lines(u"A wide view."), size_t(wide));
  }
  UISetWideScreen(1);
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
  StartReplay();
  ASSERT_FALSE(HasFatalFailure());
  Frames(10);
  EXPECT_EQ(Lines(u"A wide view."), 1u);
}
