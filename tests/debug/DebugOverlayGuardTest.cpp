// The overlay and the console read the game and never write it: the
// renderscene guard's skirmish drawn with the overlay on every page and
// value, the profiler sampling and the developers' console open (drawn over
// the world, a line of Lua entered every step) keeps the sums of the same
// skirmish run without visuals, as mb2_skirmish prints them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RenderScene.h"
#include "Skirmish.h"
#include "base/StringConversion.h"
#include "content/TempFolder.h"
#include "debug/DebugMythbinder2Main.h"
#include "gui/GUIGameConsole.h"
#include "gui/GUIVisualWorld.h"
#include "log/LogGameStart.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIToolkit.h"
#include "vis/main/VisMain.h"
#include "vis/render/VisRenderState.h"

namespace {

std::string DevConsoleLayout() {
  std::ifstream in(std::string(MB2_DATA_DIR) + "/base/ui/dialogs/gui_game_console.xml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines a developer might enter while watching the overlay: draws from
// `math.random` (the console's own generator; the game's would change every
// sum after it), the visual settings "Vis" reaches, the globals a game
// without its widget leaves unset, and a line that fails.
const char* const kConsoleLines[] = {
    "print(math.random(1000), math.random())",
    "Vis:SetLighting(1) Vis:SetShadowMap(0) Vis:HideHealthbars(1) Vis:SetDayTime(12) Vis:SetMaxDistance(200)",
    "t = {} for i = 1, 30 do t[i] = math.random(6) end print(#t, LogSender ~= nil, UI, Script, Debug)",
    "error('a line that fails')",
    "math.randomseed(7)",
};

TEST(DebugOverlayGuardTest, EveryPageAndValueWithTheConsoleOpenKeepsTheSkirmishSums) {
  CTestTempFolder docs{true};
  SSkirmishOptions options;
  options.seed = 7;
  options.gameMode = 1;
  options.cells = 128;
  constexpr uint32_t kSteps = 200;
  std::vector<uint32_t> plain;
  {
    CSkirmish game(options);
    plain = game.Run(kSteps);
  }
  const std::string layout = DevConsoleLayout();
  ASSERT_FALSE(layout.empty());

  CRenderSceneWorld* world = nullptr;
  std::unique_ptr<CDebugMythbinder2Main> overlay;
  CGUINullVisualWorld consoleWorld;
  CGUIGameConsole* console = nullptr;  // a child of the desktop
  uint32_t draws = 0, lines = 0;
  std::set<int32_t> pages;
  bool stillOpen = false, statsSampled = false;
  std::vector<std::string> output;
  SRenderSceneGuardHooks hooks;
  hooks.start = [&](CSkirmish& game, CRenderSceneWorld& w) {
    world = &w;
    overlay = std::make_unique<CDebugMythbinder2Main>(&w.Vis());
    w.Vis().GetRenderState()->SetDebugOverlay([&](CDspView& view) {
      overlay->Render(&view);
      pages.insert(overlay->GetPosition());
      ++draws;
    });
    // The console as the game widget holds it: over the interface drawn on
    // the display main, bound to the session and a visual world, open.
    WriteSkirmishContentFile(".", "base/ui/dialogs/gui_game_console.xml", layout);
    InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
    console = new CGUIGameConsole(nullptr);
    CUIDesktop::Instance()->AddChild(console);
    console->SetSession(&game.Game().GetSession());
    console->SetVisMain(&consoleWorld);
    console->Open();
  };
  hooks.beforeFrame = [&](CSkirmish& game) {
    // Each page for a while, each of its values in turn.
    if (game.GetStep() % 14 == 0) overlay->NextPage();
    overlay->NextValue();
    console->OnCommandEntered(console->GetEdit(),
                              Utf8ToWide(kConsoleLines[lines++ % std::size(kConsoleLines)]));
  };
  hooks.afterWorld = [] {
    CUIDesktop& desktop = *CUIDesktop::Instance();
    desktop.Update();
    desktop.PostUpdate();
    desktop.Draw(false);
  };
  hooks.finish = [&] {
    if (world) world->Vis().GetRenderState()->SetDebugOverlay({});
    if (console) {
      stillOpen = console->IsVisibleInHierarchy();
      for (const CUIButton* line : console->GetOutputLines()) output.push_back(WideToUtf8(line->GetText()));
    }
    // The simulation's sections were sampled while the game ran.
    statsSampled = overlay && !overlay->GetStepStats().GetRecords().empty();
    overlay.reset();
    ShutdownUIToolkit();
  };
  std::vector<uint32_t> drawn;
  RenderSceneGuard(options, kSteps, [&](uint32_t, uint32_t sum) { drawn.push_back(sum); }, false, {}, hooks);

  EXPECT_EQ(draws, kSteps);
  EXPECT_EQ(pages.size(), static_cast<size_t>(CDebugMythbinder2Main::kPageCount));
  EXPECT_TRUE(statsSampled);
  EXPECT_TRUE(stillOpen);
  // The lines ran: their prints are there, the failing one failed alone.
  ASSERT_FALSE(output.empty());
  size_t failures = 0, prints = 0;
  for (const std::string& line : output) {
    if (line.rfind("> ", 0) == 0) continue;
    if (line.find("a line that fails") != std::string::npos) ++failures;
    else if (line.find("attempt to") != std::string::npos || line.find("error") != std::string::npos)
      ADD_FAILURE() << line;
    else ++prints;
  }
  EXPECT_GT(failures, 0u);
  EXPECT_GT(prints, 0u);
  ASSERT_EQ(drawn.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(drawn[i], plain[i]) << "step " << i + 1;
}

}  // namespace
