// Escape in a running cut-scene of a co-op game, from the game widget of one
// of two hub peers (the other runs without an interface), with the game's
// own script runtime: the release sends one 4050 however often it comes, in
// the step it is executed both peers' scripts skip the rest of the lines
// alike, and the widget's bar logs each of them in the step it is said.
// And a map script's video inside and after a cut-scene of a single-player
// game: the display's cursor is left as the video found it.

#include <gtest/gtest.h>

#include <SDL.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GUITestLayouts.h"
#include "base/BaseMemoryStream.h"
#include "content/GdTestEntities.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gui/GUIFactory.h"
#include "gui/GUICutsceneBottom.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMessageLog.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogGameStart.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "pg/PGGameVisualWorld.h"
#include "script/ScriptMain.h"
#include "script/ScriptStateMachine.h"
#include "support/LogTestLockstep.h"
#include "support/LogTestSession.h"
#include "support/NetTestHub.h"
#include "support/ScriptMapWriter.h"
#include "support/UiFakeTextures.h"
#include "support/UiTestDesktop.h"
#include "support/UiVideoClip.h"
#include "ui/UIVideoDecoder.h"
#include "ui/UIVideoFileDecoder.h"
#include "vis/base/VisTime.h"

namespace {

// Three lines of "npc_Bob" from step 20 on, then the end.
constexpr const char* kCutScene = R"(
local c = ScriptMain:CreateStateMachine("cutscene", 0)
local wait = c:AddState("wait")
local first = c:AddState("first")
local second = c:AddState("second")
local third = c:AddState("third")
local done = c:AddState("done")
local start = wait:AddTransition("start", first)
start:AddCondition(CScriptConditionUpdateInterval(20))
start:AddAction(CScriptActionCutSceneBegin(""))
start:AddAction(CScriptActionCutSceneSay("txt_Line1", "npc_Bob", "Long ago...", 1))
local a = first:AddTransition("a", second)
a:AddCondition(CScriptConditionCutSceneSayEnded())
a:AddAction(CScriptActionCutSceneSay("txt_Line2", "npc_Bob", "...it began.", 0))
local b = second:AddTransition("b", third)
b:AddCondition(CScriptConditionCutSceneSayEnded())
b:AddAction(CScriptActionCutSceneSay("txt_Line3", "npc_Bob", "The end.", 0))
local e = third:AddTransition("e", done)
e:AddCondition(CScriptConditionCutSceneSayEnded())
e:AddAction(CScriptActionCutSceneEnd())
)";

// A cut-scene from step 20 on that plays a video; the cut-scene ends ten
// steps later (the video holds the game), and the video plays once more
// ten steps after that.
constexpr const char* kCutSceneVideo = R"(
ScriptMain:AddIntVariable("n", 0)
local k = ScriptMain:CreateStateMachine("clock", 0)
local s = k:AddState("s")
local tick = s:AddTransition("tick", s)
tick:AddCondition(CScriptConditionUpdateInterval(1))
tick:AddAction(CScriptActionValueModify("", "n", 1, CScriptActionValueModify.Add))
local c = ScriptMain:CreateStateMachine("film", 0)
local wait = c:AddState("wait")
local scene = c:AddState("scene")
local after = c:AddState("after")
local again = c:AddState("again")
local start = wait:AddTransition("start", scene)
start:AddCondition(CScriptConditionValue("", "n", 20, CScriptConditionValue.More))
start:AddAction(CScriptActionCutSceneBegin(""))
start:AddAction(CScriptActionPlayBinkVideo("base\\video\\film.bik"))
local stop = scene:AddTransition("stop", after)
stop:AddCondition(CScriptConditionValue("", "n", 30, CScriptConditionValue.More))
stop:AddAction(CScriptActionCutSceneEnd())
local replay = after:AddTransition("replay", again)
replay:AddCondition(CScriptConditionValue("", "n", 40, CScriptConditionValue.More))
replay:AddAction(CScriptActionPlayBinkVideo("base\\video\\film.bik"))
)";

// A peer's scripts after a step.
struct SView {
  uint32_t countdown = 0;
  uint32_t skipped = 0;
  std::string state;
  bool operator==(const SView&) const = default;
};

SView ViewOf(CGdMain& main) {
  main.MakeCurrent();
  auto& script = static_cast<CScriptMain&>(main.GetScriptMain());
  const CScriptStateMachine* machine = script.FindStateMachine("cutscene");
  const CScriptState* state = machine ? machine->GetCurrentState() : nullptr;
  return {script.GetCutSceneSayCountdown(), script.IsCutSceneSkipped(), state ? state->GetName() : ""};
}

TEST(GUICutsceneSkipHubTest, EscapeSendsOneSkipAndBothPeersSkipTheRestOfTheLinesInItsStep) {
  CVisTime::CreateInstance(1);
  CPgTestGameFolder folder;
  CTestLogSession env(&ScriptRegisterPlugins);
  // The hub outlives the desktop, whose widget's game talks through it.
  CNetTestHub hub;
  CUiTestDesktop ui;
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  WriteGuiTestLayouts(folder);
  WriteGuiBarTestLayouts(folder);
  const CScriptMapWriter scripts(folder.Tmp().Path(), "net.map");
  // The least base library the runtime calls: run each script, then nothing.
  scripts.WritePlainBaseLibrary();
  scripts.WriteMapScript(kCutScene);
  LogTestWriteNetworkMap("net.map", 3, 2);

  const std::vector<CNetJoinedSession*> sessions = {hub.AddPeer(), hub.AddPeer()};
  const std::vector<uint32_t> ids = {sessions[0]->GetLocalPlayerId(), sessions[1]->GetLocalPlayerId()};
  auto* widget = new CGUIGameWidget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
  widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
  ui.Desktop().AddChild(widget);
  widget->SetLogClock(&env.Clock());
  widget->LoadMapFile("net.map", LogTestNetworkSetup(ids, ids[0], 2), 0, 0, sessions[0], 1);
  CTestClock otherClock;
  otherClock.time = 100.0f;
  std::unique_ptr<CLogGameStart> peer = CLogGameStart::StartNetwork(
      "net.map", LogTestNetworkSetup(ids, ids[1], 2), sessions[1], SLogSyncSettings{}, &otherClock);
  ASSERT_NE(peer, nullptr);
  CGdMain* mains[2] = {widget->GetLogType()->GetGdMain(), peer->GetSession().GetGdMain()};
  for (CGdMain* main : mains) {
    main->MakeCurrent();
    new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(30.0f, 0.0f, 30.0f)), "npc_Bob");
  }
  std::vector<uint32_t> skips;
  widget->GetCmdSender()->SetSendObserver([&skips](uint32_t id, const CBaseMemoryStreamOutput&) {
    if (id == kLogCmdSkipCutscene) skips.push_back(id);
  });

  std::map<uint32_t, SView> views[2];
  // The cut-scene lines the widget's message log got, with the step of the
  // frame that added them, and whether the subtitle showed in that frame.
  struct SLogged {
    std::u16string text;
    uint32_t step;
    bool shown;
  };
  std::vector<SLogged> logged;
  size_t entriesSeen = 0;
  auto both = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      hub.NextFrame();
      hub.Update(ids[0]);
      hub.Update(ids[1]);
      mains[1]->MakeCurrent();
      otherClock.time += 0.05f;
      peer->Tick();
      views[1][peer->GetTrigger().GetStep()] = ViewOf(*mains[1]);
      mains[0]->MakeCurrent();
      env.Clock().time += 0.05f;
      ui.Frame();
      views[0][widget->GetTrigger()->GetStep()] = ViewOf(*mains[0]);
      const std::deque<SGUIMessageLogEntry>& entries = widget->GetMessageLog()->GetEntries();
      for (size_t k = entriesSeen; k < entries.size(); ++k) {
        if (entries[k].m_kind != 2) continue;
        const bool shown = widget->GetCutsceneBottom()->GetTextLabel()->IsVisible() != 0;
        logged.push_back({entries[k].m_text, widget->GetTrigger()->GetStep(), shown});
      }
      entriesSeen = entries.size();
      mains[0]->MakeCurrent();
    }
  };
  for (int i = 0; i < 600 && !widget->IsCutsceneActive(); ++i) both(1);
  ASSERT_TRUE(widget->IsCutsceneActive());
  both(20);  // a second into the first line
  ASSERT_EQ(ViewOf(*mains[0]).state, "first");
  mains[0]->MakeCurrent();
  EXPECT_TRUE(skips.empty());

  // Held, nothing; released, the skip; a second Escape adds none.
  ui.Input().Key(SDL_SCANCODE_ESCAPE, true);
  both(3);
  EXPECT_TRUE(skips.empty());
  ui.Input().Key(SDL_SCANCODE_ESCAPE, false);
  both(1);
  EXPECT_EQ(skips.size(), 1u);
  ui.Input().Key(SDL_SCANCODE_ESCAPE, true);
  both(1);
  ui.Input().Key(SDL_SCANCODE_ESCAPE, false);
  both(40);
  EXPECT_EQ(skips.size(), 1u);

  // Both peers skipped at the same step, and the two lines left ran out one
  // a step, far sooner than their 55 steps each.
  uint32_t skippedAt[2] = {}, done[2] = {};
  for (size_t p = 0; p < 2; ++p) {
    for (const auto& [step, view] : views[p]) {
      if (!skippedAt[p] && view.skipped) skippedAt[p] = step;
      // The last state has no way on: its machine shows none.
      const bool inScene = view.state == "first" || view.state == "second" || view.state == "third";
      if (!done[p] && skippedAt[p] && !inScene) done[p] = step;
    }
  }
  ASSERT_NE(skippedAt[0], 0u);
  EXPECT_EQ(skippedAt[1], skippedAt[0]);
  std::string trace;
  for (const auto& [step, view] : views[0]) {
    if (step + 2 >= skippedAt[0]) trace += std::to_string(step) + ":" + view.state + "/" + std::to_string(view.countdown) + " ";
  }
  ASSERT_NE(done[0], 0u) << trace;
  EXPECT_EQ(done[1], done[0]);
  EXPECT_LE(done[0], skippedAt[0] + 4u);
  for (const auto& [step, view] : views[1]) {
    if (views[0].count(step)) {
      EXPECT_EQ(view, views[0].at(step)) << "step " << step;
    }
  }

  // The bar logged the first line while showing it; once skipped it logs
  // each line left one a step, unshown, in the step both peers' scripts say
  // it (the step they enter the state the say leads to).
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_NE(logged[0].text.find(u"Long ago..."), std::u16string::npos);
  EXPECT_TRUE(logged[0].shown);
  const char* const states[] = {"second", "third"};
  const std::u16string texts[] = {u"...it began.", u"The end."};
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(states[k]);
    const SLogged& line = logged[k + 1];
    EXPECT_NE(line.text.find(texts[k]), std::u16string::npos);
    EXPECT_FALSE(line.shown);
    EXPECT_EQ(line.step, skippedAt[0] + k);
    for (size_t p = 0; p < 2; ++p) {
      uint32_t said = 0;
      for (const auto& [step, view] : views[p]) {
        if (view.state == states[k]) {
          said = step;
          break;
        }
      }
      EXPECT_EQ(said, line.step) << "peer " << p;
    }
  }

  widget->GetCmdSender()->SetSendObserver(nullptr);
  // The widget's game goes before the hub it talks through.
  ui.Desktop().RemoveChild(widget, 1);
  peer.reset();
  CVisTime::DestroyInstance();
}

// The video takes the cursor away and gives back what the display showed: in
// the cut-scene, which hid it, it stays hidden until the cut-scene ends; in
// the running game it comes back.
TEST(GUICutsceneSkipHubTest, AScriptVideoLeavesTheCursorAsTheDisplayShowedIt) {
  CVisTime::CreateInstance(1);
  CPgTestGameFolder folder;
  CTestLogSession env(&ScriptRegisterPlugins);
  CUiTestDesktop ui;
  CUiFakeTextures display;
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  WriteGuiTestLayouts(folder);
  WriteGuiBarTestLayouts(folder);
  UISetVideoDecoderMaker(&UIMakeVideoFileDecoder);
  SUiVideoClipSpec clip;
  clip.width = 32;
  clip.height = 24;
  clip.frames = 50;
  const std::vector<uint8_t> bytes = UiWriteVideoClip(clip);
  folder.Tmp().WriteFile("base/video/film.bik", std::string(bytes.begin(), bytes.end()));
  const CScriptMapWriter scripts(folder.Tmp().Path(), "film.map");
  scripts.WritePlainBaseLibrary();
  scripts.WriteMapScript(kCutSceneVideo);
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  LogTestWriteMap("film.map", 5, &teams);

  auto* widget = new CGUIGameWidget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
  widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
  ui.Desktop().AddChild(widget);
  widget->SetLogClock(&env.Clock());
  widget->LoadMapFile("film.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      env.Clock().time += 0.05f;
      ui.Frame();
    }
  };
  auto untilVideo = [&] {
    for (int i = 0; i < 600 && !widget->GetVideoLayer(); ++i) frames(1);
  };
  ui.Input().Key(SDL_SCANCODE_SPACE, true);
  frames(1);
  ui.Input().Key(SDL_SCANCODE_SPACE, false);
  frames(6);
  ASSERT_GT(widget->GetTrigger()->GetStep(), 0u);
  ASSERT_EQ(widget->GetVideoLayer(), nullptr);
  EXPECT_TRUE(display.IsCursorShown());

  untilVideo();
  ASSERT_NE(widget->GetVideoLayer(), nullptr);
  EXPECT_TRUE(widget->IsCutsceneActive());
  EXPECT_FALSE(display.IsCursorShown());
  ui.Key(SDL_SCANCODE_SPACE);  // ends the video
  frames(1);
  ASSERT_EQ(widget->GetVideoLayer(), nullptr);
  EXPECT_TRUE(widget->IsCutsceneActive());
  EXPECT_FALSE(display.IsCursorShown()) << "the cut-scene's hidden cursor stays hidden";
  for (int i = 0; i < 600 && widget->IsCutsceneActive(); ++i) frames(1);
  ASSERT_FALSE(widget->IsCutsceneActive());
  EXPECT_TRUE(display.IsCursorShown());

  untilVideo();
  ASSERT_NE(widget->GetVideoLayer(), nullptr);
  EXPECT_FALSE(display.IsCursorShown());
  ui.Key(SDL_SCANCODE_SPACE);
  frames(1);
  ASSERT_EQ(widget->GetVideoLayer(), nullptr);
  EXPECT_TRUE(display.IsCursorShown());

  ui.Desktop().RemoveChild(widget, 1);
  UISetVideoDecoderMaker(nullptr);
  CVisTime::DestroyInstance();
}

}  // namespace
