// A conversation of a running single-player game drawn on llvmpipe at
// 640 x 480: the map's own script (the game's script runtime) greets, asks
// and offers two answers; the conversation bar shows them numbered with the
// end button, a golden, with the pointer shown throughout (the lines and
// the answers wait for clicks); a click on the first answer goes out as 4035, the
// script thanks and asks for the end, and once the last line is passed the
// bar sends 4034 and the talk ends.
// Driven by widget name through the UI driver.

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GlTestGameFolder.h"
#include "GlTestRunningGame.h"
#include "GlTestScreenGolden.h"
#include "content/GdTestEntities.h"
#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/entity/GdPlayer.h"
#include "gui/GUIDialogBottom.h"
#include "gui/GUIFactory.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIPanelSlider.h"
#include "gui/GUITestLayouts.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogTeamSetup.h"
#include "log/LogTypeBase.h"
#include "pg/PGGameVisualWorld.h"
#include "script/ScriptMain.h"
#include "script/ScriptStateMachine.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "support/LogTestSession.h"
#include "support/PgTestGameFolder.h"
#include "support/ScriptDialogMap.h"
#include "support/ScriptMapWriter.h"
#include "support/UiDriver.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIImageManager.h"
#include "ui/UIToolkit.h"
#include "vis/base/VisTime.h"

namespace gui_talk_gl {

constexpr uint32_t kWidth = SGlTestDisplayFirst::kWidth, kHeight = SGlTestDisplayFirst::kHeight;

// The display first and last, the world's slices on counted cycles (see the
// running game's picture fixture).
using SDisplayFirst = SGlTestDisplayFirst;

// The bar on a dark panel, its texts light on clear labels (the toolkit's
// default background is opaque white).
std::string Coloured(std::string layout) {
  const std::pair<std::string, std::string> looks[] = {
      {"<Screen ", "bg_red=\"30\" bg_green=\"28\" bg_blue=\"40\" bg_alpha=\"220\" "},
      {"<UIButton ", "bg_red=\"50\" bg_green=\"48\" bg_blue=\"64\" "},
      {"<UIButtonExt ", "bg_red=\"70\" bg_green=\"60\" bg_blue=\"50\" "},
      {"<UILabelExt ", "bg_alpha=\"0\" font_red=\"230\" font_green=\"220\" font_blue=\"200\" "}};
  for (const auto& [element, look] : looks) {
    for (size_t at = layout.find(element); at != std::string::npos; at = layout.find(element, at + 1)) {
      layout.insert(at + element.size(), look);
    }
  }
  return layout;
}

}  // namespace gui_talk_gl

class GUIConversationBarGlTest : public gui_talk_gl::SDisplayFirst, public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(created) << display->LogText();
    MB2_SKIP_WITHOUT_GL(*display);
    std::string message;
    ASSERT_TRUE(GlTestBakeFonts(folder.Tmp(), message)) << message;
    install = std::make_unique<CUIDspDrawSurfaceInstall>(display->Main());
    ShutdownUIToolkit();
    InitUIToolkit(float(gui_talk_gl::kWidth), float(gui_talk_gl::kHeight), false, "", &localization, nullptr,
                  nullptr);
    CVisTime::CreateInstance(1);
    ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
    WriteGuiTestLayouts(folder);
    WriteGuiBarTestLayouts(folder);
    // The answers a line of the font high each, one below the other.
    std::string bottom = folder.Tmp().ReadFile("base/ui/dialogs/gui_dialog_bottom.xml");
    for (int i = 1; i <= 7; ++i) {
      const std::string from = "pos_y=\"" + std::to_string(i * 20) + "\" width=\"370\" height=\"18\"";
      const size_t at = bottom.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      bottom.replace(at, from.size(),
                     "pos_y=\"" + std::to_string(8 + (i - 1) * 26) + "\" width=\"520\" height=\"24\"");
    }
    folder.Tmp().WriteFile("base/ui/dialogs/gui_dialog_bottom.xml", gui_talk_gl::Coloured(bottom));
    folder.Tmp().WriteFile("base/ui/dialogs/gui_dialog_top.xml",
                           gui_talk_gl::Coloured(folder.Tmp().ReadFile("base/ui/dialogs/gui_dialog_top.xml")));
    // The conversation machine is the map's script (its runtime runs the map
    // script alone with this base library).
    const CScriptMapWriter scripts(folder.Tmp().Path(), "talk.map");
    scripts.WritePlainBaseLibrary();
    scripts.WriteMapScript(CScriptDialogMap::kDialogScript);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    LogTestWriteMap(folder.Tmp() / "talk.map", 5, &teams);

    widget = new CGUIGameWidget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
    widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
    ui.Desktop().AddChild(widget);
    widget->SetLogClock(&env.Clock());
    widget->LoadMapFile("talk.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
    driver.Key(SDL_SCANCODE_SPACE);  // past the load screen
    ASSERT_TRUE(driver.WaitFor([this] { return ui.Desktop().GetInputCaptureLayers().empty(); }, 60, "the game"));
    ASSERT_NE(widget->GetDialogBottom(), nullptr);
    Main().MakeCurrent();
    new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(20.0f, 0.0f, 20.0f)), "npc_Bob");
    widget->GetCmdSender()->SetSendObserver([this](uint32_t id, const CBaseMemoryStreamOutput&) {
      if (id == kLogCmdDialogAnswer || id == kLogCmdDialogEnd) sent.push_back(id);
    });
  }
  void TearDown() override {
    if (widget) {
      if (widget->GetCmdSender()) widget->GetCmdSender()->SetSendObserver(nullptr);
      ui.Desktop().RemoveChild(widget, 1);
    }
    CVisTime::DestroyInstance();
    ShutdownUIToolkit();
    CUIImageManager::Destroy();
    install.reset();
    display.reset();
  }
  CGdMain& Main() { return *widget->GetLogType()->GetGdMain(); }
  std::string ScriptState() {
    Main().MakeCurrent();
    auto& script = static_cast<CScriptMain&>(Main().GetScriptMain());
    const CScriptStateMachine* machine = script.FindStateMachine("npc_Bob_Dialog");
    const CScriptState* state = machine ? machine->GetCurrentState() : nullptr;
    return state ? state->GetName() : "";
  }
  void Frame() {
    env.Clock().time += 1.0f / 30.0f;
    ui.Input().Advance(33);
    ui.Frame();
  }
  CGUIDialogBottom& Bar() { return *widget->GetDialogBottom(); }
  std::u16string Line() { return Bar().GetLineLabel()->GetText(); }

  CPgTestGameFolder folder;
  CTestLogSession env{&ScriptRegisterPlugins};
  CUiTestDesktop ui;
  CUiDriver driver{ui.Input(), [this] { Frame(); }};
  std::unique_ptr<CUIDspDrawSurfaceInstall> install;
  CUiFakeLocalization localization;
  CGUIGameWidget* widget = nullptr;
  std::vector<uint32_t> sent;
};

TEST_F(GUIConversationBarGlTest, TwoNumberedAnswersMatchTheirGoldenAndAClickedAnswerEndsTheTalk) {
  // The talk chain's start, as the avatar reaching the NPC gives it.
  dynamic_cast<CGdPlayer&>(*widget->GetLocalPlayer()).NotifyDialogStarted("pl_Human", "npc_Bob");
  ASSERT_TRUE(driver.WaitFor([this] { return Line().find(u"Hello, traveller.") != std::u16string::npos; }, 40,
                             "the greeting"));
  EXPECT_EQ(widget->IsDialogueRunning(), 1u);
  // The line waits for a click on Skip: the pointer shows on the display.
  EXPECT_TRUE(ui.Desktop().IsMouseCursorShown());
  ASSERT_TRUE(driver.Click("gui_dialog_bottom_text_skip_btn"));
  EXPECT_NE(Line().find(u"Will you help us?"), std::u16string::npos);
  // The asking line carries answer 9: it goes out as it is shown.
  ASSERT_TRUE(driver.WaitFor([this] { return !sent.empty(); }, 10, "the shown line's answer"));
  EXPECT_EQ(sent, (std::vector<uint32_t>{kLogCmdDialogAnswer}));
  driver.Key(SDL_SCANCODE_SPACE);
  ASSERT_EQ(Bar().GetAnswers().size(), 3u);
  EXPECT_EQ(Bar().GetChoiceButtons()[0]->GetText(), u"1. [txt_Yes] Yes.");
  EXPECT_EQ(Bar().GetChoiceButtons()[1]->GetText(), u"2. [txt_No] No.");
  EXPECT_TRUE(ui.Desktop().IsMouseCursorShown()) << "the answers wait for a click";
  driver.MoveTo(5.0f, 5.0f);
  // The picture waits until the panels have come to rest.
  const CGUIPanelSlider* slider = widget->GetPanelSlider();
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(driver.WaitFor([slider] { return slider->GetMovingCount() == 0; }, 600, "the panels at rest"));

  // The bar with its answers; the world behind it moves on the real clock.
  const SUIRect bar = Bar().GetAbsoluteRect();
  GlTestExpectScreenGolden(*display, *install, "GUIConversationBar", &bar);

  // The first answer: 4035, executed in a step; the script thanks and asks
  // for the end, which comes once the thanks are passed.
  sent.clear();
  ASSERT_TRUE(driver.Click("gui_dialog_bottom_choice_1_btn"));
  EXPECT_EQ(sent, (std::vector<uint32_t>{kLogCmdDialogAnswer}));
  ASSERT_TRUE(driver.WaitFor([this] { return Line().find(u"Thank you!") != std::u16string::npos; }, 40,
                             "the thanks"));
  EXPECT_EQ(ScriptState(), "ending");
  EXPECT_EQ(widget->IsDialogueRunning(), 1u);
  driver.Key(SDL_SCANCODE_SPACE);
  EXPECT_EQ(widget->IsDialogueRunning(), 0u);
  EXPECT_FALSE(Bar().IsVisible());
  EXPECT_EQ(sent, (std::vector<uint32_t>{kLogCmdDialogAnswer, kLogCmdDialogEnd}));
  // The script waits in its last state for the talk chain's stop.
  EXPECT_EQ(ScriptState(), "ending");
}
