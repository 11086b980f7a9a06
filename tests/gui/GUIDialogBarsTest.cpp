// The conversation bar, the cut-scene subtitle bar and the interface modes
// the game widget enters for them, in a running test game: what the script
// notifications show, what the player's keys send (as commands executed in a
// later step) and how long lines stay up.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "GUITestLayouts.h"
#include "content/GdTestEntities.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdPlayer.h"
#include "gui/GUICutsceneBottom.h"
#include "gui/GUIDialogBottom.h"
#include "gui/GUIFactory.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIMouseTool.h"
#include "gui/GUIMouseToolModes.h"
#include "gui/GUISpeech.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "pg/PGGameVisualWorld.h"
#include "support/LogTestSession.h"
#include "support/PgTestGameFolder.h"
#include "support/SndTestCapture.h"
#include "support/UiTestDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UITimerManager.h"
#include "ui/UIToolkit.h"
#include "vis/base/VisTime.h"

namespace {

// Records the bars' calls to the sound system; files it knows have a length.
class CRecordingSpeech : public IGUISpeech {
 public:
  bool GetLength(const std::string& path, float& seconds) override {
    calls.push_back("length " + path);
    if (path.find("txt_Voiced") == std::string::npos) return false;
    seconds = 3.2f;
    return true;
  }
  void PlayStream(const std::string& path) override { calls.push_back("play " + path); }
  void StopStream() override { calls.push_back("stop"); }
  void FadeMusic(float target, float) override { calls.push_back("fade " + std::to_string(target)); }
  void PlayCutsceneMusic(const std::string& path) override { calls.push_back("music " + path); }
  void StopCutsceneMusic() override { calls.push_back("music stop"); }
  std::vector<std::string> calls;
};

// The answers and skips the game executed, with their steps.
class CCommandWatch : public CGdPlayerListener, public CGdIdAdministrationListener {
 public:
  void OnDialogAnswer(CGdPlayer*, const std::string& tag, uint32_t value) override {
    answers.push_back(tag + " " + std::to_string(static_cast<int32_t>(value)));
  }
  void OnSkipCutscene() override { skips.push_back(GetGdTriggerManager()->GetCurrentStep()); }
  std::vector<std::string> answers;
  std::vector<uint32_t> skips;
};

class GUIDialogBarsTest : public testing::Test {
 protected:
  void SetUp() override {
    CVisTime::CreateInstance(1);
    ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
    WriteGuiTestLayouts(folder);
    WriteGuiBarTestLayouts(folder);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    std::filesystem::create_directories(folder.Tmp() / "map");
    LogTestWriteMap(folder.Tmp() / "map/test.map", 5, &teams);
    widget = new CGUIGameWidget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
    widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
    ui.Desktop().AddChild(widget);
    widget->SetLogClock(&env.Clock());
    auto recording = std::make_unique<CRecordingSpeech>();
    speech = recording.get();
    widget->SetSpeech(std::move(recording));
    widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
    ui.Input().Key(SDL_SCANCODE_SPACE, true);
    Frame();
    ui.Input().Key(SDL_SCANCODE_SPACE, false);
    Frames(6);
    ASSERT_NE(widget->GetDialogBottom(), nullptr);
    ASSERT_NE(widget->GetCutsceneBottom(), nullptr);
    Main().MakeCurrent();
    player = dynamic_cast<CGdPlayer*>(widget->GetLocalPlayer());
    ASSERT_NE(player, nullptr);
    player->AddListener(static_cast<CGdPlayerListener*>(&watch), "GUIDialogBarsTest");
    Main().GetIdAdministration().AddListener(static_cast<CGdIdAdministrationListener*>(&watch), "GUIDialogBarsTest");
    npc = GdTestSpawn<CTestFigure>(CGeoVector3(20.0f, 0.0f, 20.0f));
    new CGdAspectNPCTag(npc, "npc_Bob");
  }
  void TearDown() override {
    if (widget && widget->GetGame()) {
      Main().MakeCurrent();
      Main().GetIdAdministration().RemoveListener(static_cast<CGdIdAdministrationListener*>(&watch));
      if (player) player->RemoveListener(static_cast<CGdPlayerListener*>(&watch));
    }
    if (widget) ui.Desktop().RemoveChild(widget, 1);
    CVisTime::DestroyInstance();
  }
  CGdMain& Main() { return *widget->GetLogType()->GetGdMain(); }
  void Frame() {
    env.Clock().time += 0.05f;
    ui.Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  uint32_t Step() { return widget->GetTrigger()->GetStep(); }
  void Key(SDL_Scancode scan) {
    ui.Input().Key(scan, true);
    Frame();
    ui.Input().Key(scan, false);
    Frame();
  }
  std::string PlayerTag() { return "pl_Human"; }
  CGUIDialogBottom& Bar() { return *widget->GetDialogBottom(); }
  CGUICutsceneBottom& Subtitles() { return *widget->GetCutsceneBottom(); }
  // The step timer of the id, or null.
  static const CUITimerManager::STimer* Timer(int32_t id) {
    for (const CUITimerManager::STimer& t : CUITimerManager::Instance()->GetStepTimers()) {
      if (t.id == id) return &t;
    }
    return nullptr;
  }
  // Two lines, two choices and the show-choices mark, as the dialog script
  // gives them.
  void Conversation() {
    widget->OnDialogBegin(PlayerTag(), "npc_Bob");
    widget->OnDialogSay("npc_Bob", "txt_Hello", "Hello.", 0, 0xFFFFFF);
    widget->OnDialogSay("npc_Bob", "txt_Ask", "Will you help?", 0, 0xFFFFFF);
    widget->OnDialogChoice("txt_Yes", "Yes.", 1, 0x00FF00);
    widget->OnDialogChoice("txt_No", "No.", 2, 0xFF0000);
    widget->OnDialogShowChoices();
  }

  CPgTestGameFolder folder;
  CTestLogSession env;
  CUiTestDesktop ui;
  CGUIGameWidget* widget = nullptr;
  CRecordingSpeech* speech = nullptr;
  CGdPlayer* player = nullptr;
  CTestFigure* npc = nullptr;
  CCommandWatch watch;
};

TEST_F(GUIDialogBarsTest, AnotherSpeakersDialogueChangesNothingAndTheLocalOnesEntersTheMode) {
  CGUIMouseTool* tool = widget->GetCurrentMouseTool();
  widget->OnDialogBegin("pl_Other", "npc_Bob");
  EXPECT_EQ(widget->GetCurrentMouseTool(), tool);
  EXPECT_EQ(widget->IsDialogueRunning(), 0u);
  EXPECT_FALSE(Bar().IsVisible());
  widget->OnDialogBegin(PlayerTag(), "npc_Bob");
  EXPECT_EQ(widget->IsDialogueRunning(), 1u);
  EXPECT_NE(dynamic_cast<CGUIMouseToolDialog*>(widget->GetCurrentMouseTool()), nullptr);
  EXPECT_NE(dynamic_cast<CGUIKeyboardHandlerDialog*>(widget->GetCurrentKeyboardHandler()), nullptr);
  EXPECT_TRUE(Bar().IsVisible());
  EXPECT_EQ(speech->calls, (std::vector<std::string>{"fade 0.300000"}));
}

TEST_F(GUIDialogBarsTest, TwoLinesTwoChoicesShowNumberedButtonsAndTheEndButton) {
  Conversation();
  // The first line is up without speech: 1000.5 seconds.
  const CUITimerManager::STimer* timer = Timer(Bar().GetLineTimer());
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->steps, 10005);
  EXPECT_NE(Bar().GetLineLabel()->GetText().find(u"[txt_Hello] Hello."), std::u16string::npos);
  Key(SDL_SCANCODE_SPACE);  // the second line
  EXPECT_NE(Bar().GetLineLabel()->GetText().find(u"[txt_Ask] Will you help?"), std::u16string::npos);
  EXPECT_TRUE(Bar().GetAnswers().empty());
  Key(SDL_SCANCODE_SPACE);  // the choices
  ASSERT_EQ(Bar().GetAnswers().size(), 3u);
  const std::vector<CUIWidget*>& buttons = Bar().GetChoiceButtons();
  EXPECT_EQ(buttons[0]->GetText(), u"1. [txt_Yes] Yes.");
  EXPECT_EQ(buttons[1]->GetText(), u"2. [txt_No] No.");
  // The end button reads the localized "DlgModeCcl" (the test desktop's
  // localization answers a tag in angle brackets), with no number.
  EXPECT_EQ(buttons[2]->GetText(), u"<DlgModeCcl>");
  EXPECT_EQ(Bar().GetAnswers()[2].Number, 0u);
  EXPECT_EQ(Bar().GetAnswers()[2].IsEnd, 1u);
  EXPECT_EQ(buttons[0]->GetFontColor(), 0xFF00FF00u);
  EXPECT_TRUE(buttons[2]->IsVisible());
  EXPECT_FALSE(buttons[3]->IsVisible());
  EXPECT_NE(widget->GetDialogTop()->GetTextLabel()->GetText().find(u"Will you help?"), std::u16string::npos);
  // Space while answers are offered changes nothing.
  Key(SDL_SCANCODE_SPACE);
  EXPECT_EQ(Bar().GetAnswers().size(), 3u);
}

TEST_F(GUIDialogBarsTest, KeysChooseTheAnswerOfTheirNumber) {
  struct SCase {
    int32_t key;  // toolkit key code
    std::string answer;
  };
  for (const SCase& c : {SCase{48, "-1"}, SCase{3, "3"}, SCase{90, "3"}, SCase{6, ""}}) {
    SCOPED_TRACE(c.key);
    watch.answers.clear();
    widget->OnDialogBegin(PlayerTag(), "npc_Bob");
    for (int32_t id = 1; id <= 3; ++id) widget->OnDialogChoice("txt_" + std::to_string(id), "", id, 0xFFFFFF);
    widget->OnDialogShowChoices();
    ASSERT_EQ(Bar().GetAnswers().size(), 4u);
    CUIKeyboardEvent down(kUIEventKeyDown, 0, c.key);
    Bar().GetChoiceButtons()[0]->OnKeyDown(&down);
    Frames(6);
    EXPECT_EQ(watch.answers.empty() ? std::string() : watch.answers.back(),
              c.answer.empty() ? std::string() : PlayerTag() + " " + c.answer);
    EXPECT_EQ(Bar().GetAnswers().size(), c.answer.empty() ? 4u : 0u);
  }
}

TEST_F(GUIDialogBarsTest, ALineWithAnAnswerIdSendsItWhenShownAndAVoicedLineStaysForItsSpeech) {
  widget->OnDialogBegin(PlayerTag(), "npc_Bob");
  widget->OnDialogSay("npc_Bob", "txt_Voiced", "Now.", 5, 0xFFFFFF);
  const CUITimerManager::STimer* timer = Timer(Bar().GetLineTimer());
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->steps, 37);
  EXPECT_EQ(speech->calls.back(), "play ./mod/sound/speech/txt_Voiced.mp3");
  Frames(6);
  EXPECT_EQ(watch.answers, (std::vector<std::string>{"txt_Voiced 5"}));
  // A tag that names other folders asks for no speech.
  speech->calls.clear();
  widget->OnDialogSay("npc_Bob", "../txt_Voiced", "Up.", 0, 0xFFFFFF);
  Key(SDL_SCANCODE_SPACE);
  for (const std::string& call : speech->calls) EXPECT_EQ(call.find("length"), std::string::npos) << call;
}

// The closing line the script ends the talk after: nobody skips, its own time
// runs out in steps and the bar ends the talk (leaves the mode, restores the
// music, sends the end).
TEST_F(GUIDialogBarsTest, AClosingLineEndsTheTalkByItsOwnTime) {
  widget->OnDialogBegin(PlayerTag(), "npc_Bob");
  widget->OnDialogSay("npc_Bob", "txt_Voiced", "Come back.", 0, 0xFFFFFF);
  widget->OnDialogRequestEnd(PlayerTag(), "npc_Bob");
  const uint32_t shown = Step();
  ASSERT_NE(Timer(Bar().GetLineTimer()), nullptr);
  EXPECT_EQ(widget->IsDialogueRunning(), 1u);
  for (int i = 0; i < 400 && widget->IsDialogueRunning(); ++i) Frame();
  EXPECT_EQ(widget->IsDialogueRunning(), 0u);
  EXPECT_GE(Step(), shown + 37);
  EXPECT_LE(Step(), shown + 45);
  EXPECT_EQ(Bar().GetLineTimer(), 0);
  EXPECT_EQ(speech->calls.back(), "fade 1.000000");
}

TEST_F(GUIDialogBarsTest, TheCutsceneBarTimesVoicedAndBuildingLinesAndHeldEscapeDoesNotSkip) {
  auto* building = GdTestSpawn<CTestBuilding>(CGeoVector3(30.0f, 0.0f, 30.0f), 1u, 0u);
  new CGdAspectNPCTag(building, "bd_Hall");
  widget->OnCutSceneBegin("");
  EXPECT_EQ(widget->IsCutsceneActive(), 1u);
  EXPECT_NE(dynamic_cast<CGUIMouseToolCutscene*>(widget->GetCurrentMouseTool()), nullptr);
  widget->OnCutSceneSay("txt_Voiced", "npc_Bob", "One.", 0xFFFFFF, 0);
  widget->OnCutSceneSay("txt_Hall", "bd_Hall", "Two.", 0xFFFFFF, 0);
  widget->OnCutSceneSay("txt_Three", "npc_Bob", "Three.", 0xFFFFFF, 0);
  widget->OnCutSceneSay("txt_Four", "npc_Bob", "Four.", 0xFFFFFF, 0);
  const CUITimerManager::STimer* timer = Timer(Subtitles().GetLineTimer());
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->steps, 37);
  // The building's line: no speech asked for, 5.5 seconds.
  for (int i = 0; i < 200 && Subtitles().GetQueue().size() == 4; ++i) Frame();
  ASSERT_EQ(Subtitles().GetQueue().size(), 3u);
  timer = Timer(Subtitles().GetLineTimer());
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->steps, 55);
  EXPECT_EQ(speech->calls.back().find("txt_Hall"), std::string::npos);
  // Escape held does not skip.
  ui.Input().Key(SDL_SCANCODE_ESCAPE, true);
  Frames(4);
  EXPECT_TRUE(watch.skips.empty());
}

TEST_F(GUIDialogBarsTest, KeysAndClicksDuringAVideoDoNothingAndASecondVideoIsIgnored) {
  folder.WriteFile("video/a.bik", "clip");
  int made = 0;
  widget->SetVideoLayerFactory([&made](CGUIGameWidget& owner, const std::string&) -> CUIWidget* {
    ++made;
    auto* layer = new CUIWidget("video", u"", {0, 0, 1024, 768}, nullptr);
    owner.AddChild(layer);
    return layer;
  });
  widget->OnCutSceneBegin("");
  widget->OnPlayBinkVideo("video/missing.bik");
  EXPECT_EQ(made, 0);
  widget->OnPlayBinkVideo("video/a.bik");
  widget->OnPlayBinkVideo("video/a.bik");
  EXPECT_EQ(made, 1);
  EXPECT_NE(dynamic_cast<CGUIKeyboardHandlerBinkVideo*>(widget->GetCurrentKeyboardHandler()), nullptr);
  EXPECT_TRUE(widget->IsPaused());
  Key(SDL_SCANCODE_ESCAPE);
  ui.PointAt(500, 300);
  ui.Press();
  ui.Release();
  Frames(4);
  EXPECT_TRUE(watch.skips.empty());
  widget->OnVideoEnd();
  EXPECT_FALSE(widget->IsPaused());
  // Back in the cut-scene's mode.
  EXPECT_NE(dynamic_cast<CGUIKeyboardHandlerCutscene*>(widget->GetCurrentKeyboardHandler()), nullptr);
  EXPECT_NE(dynamic_cast<CGUIMouseToolCutscene*>(widget->GetCurrentMouseTool()), nullptr);
}

}  // namespace

// The bars over a real sound system (the loopback device): a voiced line
// plays its speech, heard in the capture, in a cut-scene and in a
// conversation; the next line's speech replaces the one before.
class GUIBarSpeechTest : public GUIDialogBarsTest {
 protected:
  void SetUp() override {
    // The toolkit starts again with the sound system, which the game widget
    // finds through the desktop.
    ShutdownUIToolkit();
    InitUIToolkit(1024, 768, false, "", &localization, &rig.Sound(), nullptr);
    GUIDialogBarsTest::SetUp();
    widget->SetSpeech(nullptr);
    for (const auto& [tag, hz] : {std::pair<const char*, double>{"txt_SceneVoice", 440.0}, {"txt_TalkVoice", 660.0}}) {
      std::ifstream in(rig.Tone("voice.mp3", hz, 3000), std::ios::binary);
      folder.WriteFile(std::string("base/sound/speech/") + tag + ".mp3", std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
  void TearDown() override {
    GUIDialogBarsTest::TearDown();
    // The desktop lets the sound system go before the rig does.
    ShutdownUIToolkit();
    InitUIToolkit(1024, 768, false, "", &localization, nullptr, nullptr);
  }
  // The levels of the two voices in the next 200 ms of sound.
  std::pair<double, double> Heard() {
    rig.Step(100, 200);
    return {rig.Capture().Tone(440.0), rig.Capture().Tone(660.0)};
  }

  CTestSoundRig rig;
  CUiFakeLocalization localization;
};

TEST_F(GUIBarSpeechTest, AVoicedLineOfACutSceneOrAConversationPlaysItsSpeech) {
  widget->OnCutSceneBegin("");
  widget->OnCutSceneSay("txt_SceneVoice", "npc_Bob", "Listen.", 0xFFFFFF, 0);
  // A full-scale tone reads 1.0; the written voices are at half scale.
  auto [scene, talk] = Heard();
  EXPECT_GT(scene, 0.1);
  EXPECT_LT(talk, 0.02);
  widget->OnCutSceneEnd();
  Frames(2);
  widget->OnDialogBegin(PlayerTag(), "npc_Bob");
  widget->OnDialogSay("npc_Bob", "txt_TalkVoice", "Hear me.", 0, 0xFFFFFF);
  for (int i = 0; i < 40 && Bar().GetLineLabel()->GetText().find(u"Hear me.") == std::u16string::npos; ++i) Frame();
  ASSERT_NE(Bar().GetLineLabel()->GetText().find(u"Hear me."), std::u16string::npos);
  std::tie(scene, talk) = Heard();
  EXPECT_LT(scene, 0.02);
  EXPECT_GT(talk, 0.1);
}
