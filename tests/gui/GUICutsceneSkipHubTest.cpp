// Escape in a running cut-scene of a co-op game, from the game widget of one
// of two hub peers (the other runs without an interface), with the game's
// own script runtime: the release sends one 4050 however often it comes, and
// in the step it is executed both peers' scripts skip the rest of the lines
// alike.

#include <gtest/gtest.h>

#include <SDL.h>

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
#include "gui/GUIGameWidget.h"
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
#include "support/UiTestDesktop.h"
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
  scripts.WriteBaseLibrary("function DoScript(t) ScriptInfo = t dofile(t.sScriptFile) end\n"
                           "function PostScriptLoad() end\n");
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

  widget->GetCmdSender()->SetSendObserver(nullptr);
  // The widget's game goes before the hub it talks through.
  ui.Desktop().RemoveChild(widget, 1);
  peer.reset();
  CVisTime::DestroyInstance();
}

}  // namespace
