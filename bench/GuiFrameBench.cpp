// The in-game root widget's frame on a 256 x 256 skirmish map with about 200
// figures (two computer clans and the human player's base, neutral
// creatures; the clans' planning switched off; the game first runs until its
// bases have produced 200 figures): one desktop frame (update and draw) at a fixed frame step of
// 1/20 s, so a simulation step runs every second frame. The display is the
// count-only recording device of BenchDisplay.h behind the interface's real
// surface, so the figure is the interface's and the simulation's own work.
// Only the controls the game widget makes itself are there (view, visual
// world, iso camera, event queue, panel slider, dialog manager, auto-save
// notice); the interface's later controls add their cases here.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "BenchDisplay.h"
#include "Skirmish.h"
#include "SkirmishFixture.h"
#include "base/CnkFileInput.h"
#include "base/Config.h"
#include "gd/GdMain.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUISelectionController.h"
#include "gui/GUISelectionManager.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "pg/PGGameVisualWorld.h"
#include "support/GdTestCombat.h"
#include "content/GdTestGameData.h"
#include "support/GuiTestVisualWorld.h"
#include "support/LogTestSession.h"
#include "content/TempFolder.h"
#include "ui/UIEvent.h"
#include "log/LogClock.h"
#include "log/LogGameSetup.h"
#include "log/LogTeamSetup.h"
#include "log/LogTypeBase.h"
#include "rpg/RPGData.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIToolkit.h"
#include "vis/base/VisTime.h"

namespace {

constexpr const char* kMap = "map/bench.map";
constexpr uint32_t kHumanPlayer = 100;
constexpr uint32_t kFigures = 200;

class CManualClock final : public ILogClock {
 public:
  float GetTime() override { return time; }
  void Update() override {}
  float time = 0.0f;
};

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The layouts the widget loads, in their least form.
void WriteLayouts(const std::string& folder) {
  WriteFile(folder + "/base/ui/dialogs/gui_load_screen.xml",
            "<Screen name=\"gui_load_screen\" pos_x=\"0\" pos_y=\"0\" width=\"1024\" height=\"768\"><Children>"
            "<UIProgressBar name=\"gui_load_screen_progress\" pos_x=\"100\" pos_y=\"700\" width=\"824\" height=\"20\"/>"
            "<UILabel name=\"gui_load_screen_load_state\" pos_x=\"100\" pos_y=\"660\" width=\"824\" height=\"30\"/>"
            "<UILabel name=\"gui_load_screen_mapname_back\" pos_x=\"100\" pos_y=\"40\" width=\"824\" height=\"50\"/>"
            "<UILabel name=\"gui_load_screen_mapname_text\" pos_x=\"100\" pos_y=\"40\" width=\"824\" height=\"50\"/>"
            "<UILabel name=\"gui_load_screen_desc_text\" pos_x=\"100\" pos_y=\"500\" width=\"824\" height=\"140\"/>"
            "</Children></Screen>");
  WriteFile(folder + "/base/ui/dialogs/gui_Auto_save.xml",
            "<Screen name=\"gui_auto_save\" pos_x=\"362\" pos_y=\"20\" width=\"300\" height=\"40\"><Children>"
            "<UIProgressBar name=\"gui_load_screen_progress\" pos_x=\"10\" pos_y=\"10\" width=\"280\" height=\"20\"/>"
            "</Children></Screen>");
}

// Two computer clans in opposite corners and the human player's base, all
// hostile, with neutral creatures between them.
SGameSetup WriteMap(const std::string& path, uint32_t creatures) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SSkirmishMapSpec spec;
  spec.cells = 256;
  spec.creatures = creatures;
  spec.title = "bench";
  const char* const profiles[2] = {"Warlord", "Steward"};
  const char* const kits[2] = {"pk_kit1", "pk_kit2"};
  for (uint8_t k = 0; k < 2; ++k) {
    spec.teams.push_back(
        {profiles[k], {SSkirmishMapSlot{std::string("pl_") + profiles[k], 2, skirmish::kFaction, uint8_t(k + 1), kits[k]}}});
  }
  SSkirmishMapSlot human{"pl_Human", 1, skirmish::kFaction, 3, "pk_kit3"};
  human.deposits = false;
  spec.teams.push_back({"Player", {human}});
  WriteSkirmishMap(spec, path);

  SGameSetup setup;
  setup.Seed = 1;
  setup.GameMode = 3;
  setup.LocalPlayer = kHumanPlayer;
  CCnkFileInput map(path);
  setup.TeamManager = CLogTeamSetupList::Load(map).GetTeam(0).GetTeamManager();
  for (uint8_t k = 0; k < 2; ++k)
    setup.Players.emplace_back(profiles[k], 0, uint8_t(k + 1), uint8_t(4 + k), 0, skirmish::kFaction, 2, CRPGData());
  setup.Players.emplace_back("Human", kHumanPlayer, 3, 6, 0, skirmish::kFaction, 1, CRPGData());
  return setup;
}

uint32_t CountFigures(CGUIGameWidget& widget) {
  CGdMain* main = widget.GetLogType() ? widget.GetLogType()->GetGdMain() : nullptr;
  if (!main) return 0;
  uint32_t n = 0;
  CGdEntityIterator it(main->GetIdAdministration(), kGdCategoryFigure);
  while (it.Next()) ++n;
  return n;
}

// One running game in the widget, past its load screen.
class CGuiFrameGame {
 public:
  CGuiFrameGame() : m_content("", /*aiOff=*/true) {
    if (!m_display.Ok()) throw std::runtime_error("the count-only display could not start");
    WriteLayouts(m_content.Folder());
    const SGameSetup setup = WriteMap(m_content.Folder() + "/" + kMap, 60);
    m_surface = std::make_unique<CUIDspDrawSurfaceInstall>(m_display.Main());
    InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
    CVisTime::CreateInstance(1);
    CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
    m_widget = PGCreateGameWidget();  // as the menus make it, with the game's visual world
    m_widget->SetLogClock(&m_clock);
    m_widget->LoadMapFile(kMap, setup, 0, 0, nullptr, 0);
    // Past the load screen: it closes a few steps after the start.
    for (int i = 0; i < 40; ++i) Frame();
  }
  ~CGuiFrameGame() {
    CUIDesktop::Instance()->RemoveChild(m_widget, 1);
    CVisTime::DestroyInstance();
    ShutdownUIToolkit();
  }
  CGuiFrameGame(const CGuiFrameGame&) = delete;
  CGuiFrameGame& operator=(const CGuiFrameGame&) = delete;

  void Frame() {
    m_clock.time += 0.05f;
    CUIDesktop* desktop = CUIDesktop::Instance();
    desktop->Update();
    desktop->PostUpdate();
    desktop->Draw(true);
  }
  CGUIGameWidget& Widget() { return *m_widget; }

 private:
  CSkirmishContent m_content;
  CBenchDisplayDriver m_display;
  std::unique_ptr<CUIDspDrawSurfaceInstall> m_surface;
  CManualClock m_clock;
  CGUIGameWidget* m_widget = nullptr;
};

void BM_GuiGameWidgetFrame(benchmark::State& state) {
  CGuiFrameGame game;
  // The bases produce while the game runs: on to about 200 figures first.
  for (int i = 0; i < 40000 && CountFigures(game.Widget()) < kFigures; i += 20) {
    for (int k = 0; k < 20; ++k) game.Frame();
  }
  state.counters["figures_at_start"] = CountFigures(game.Widget());
  for (auto _ : state) game.Frame();
  state.counters["figures"] = CountFigures(game.Widget());
  state.counters["step"] = game.Widget().GetLastStep();
}
BENCHMARK(BM_GuiGameWidgetFrame)->Unit(benchmark::kMicrosecond);

// ---- selection and orders ---------------------------------------------------------------
// The selection tool and its controller over the test game's map, with the
// test visual world (spheres over flat ground, 8 pixels a metre) standing in
// for the visual world's picking; `count` own figures in a 40 x 40 m square.
class CGuiSelectionGame {
 public:
  explicit CGuiSelectionGame(uint32_t own, uint32_t enemies = 0) {
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    const std::string map = m_tmp.Path() + "/m.map";
    LogTestWriteMap(map, 3, &teams);
    m_session.StartMap(map, LogTestGameSetup(1, false));
    CLogTypeBase* s = &m_session.Game().GetSession();
    s->GetGdMain()->MakeCurrent();
    CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(kHumanPlayer);
    m_world.pixelsPerUnit = 8.0f;
    for (uint32_t i = 0; i < own + enemies; ++i) {
      const float x = 20.0f + float(i % 20) * 2.0f, z = 20.0f + float(i / 20) * 2.0f;
      const bool mine = i < own;
      CGdFigure* f = GdTestCreateFighter(mine ? human->GetTeam() : uint8_t(human->GetTeam() + 1), x, z,
                                         gdtest::kUnitWolf, mine ? human->GetId() : 0, true);
      m_world.Add(f, 0.8f);
      m_figures.push_back(f);
    }
    m_controls = std::make_unique<CGUIGameControls>(nullptr, s, false);
    m_controls->SetVisualWorld(&m_world);
    m_controls->ActivateSelectionTool();
  }
  CGUIGameControls& Controls() { return *m_controls; }
  const std::vector<CGdFigure*>& Figures() const { return m_figures; }
  // One interface frame with the cursor at (x, y) and these buttons.
  void Frame(float x, float y, uint32_t buttons) {
    m_controls->SetCursorPosition(x, y, buttons);
    m_controls->UpdatePicking();
    m_controls->GetSelectionTool().Update();
  }

 private:
  CTestTempFolder m_tmp{true};
  CTestLogSession m_session;
  CTestGUIVisualWorld m_world;
  std::vector<CGdFigure*> m_figures;
  std::unique_ptr<CGUIGameControls> m_controls;
};

// A rubber band dragged over 300 own figures for 60 frames and released.
void BM_GuiRectangleDrag300(benchmark::State& state) {
  CGuiSelectionGame game(300);
  CGUIMouseToolSelection& tool = game.Controls().GetSelectionTool();
  const float x0 = 150.0f, y0 = 150.0f, x1 = 520.0f, y1 = 420.0f;
  for (auto _ : state) {
    const CUIMouseEvent down(kUIEventLeftDown, {x0, y0}, {}, kUIButtonLeft, 0, 0);
    tool.OnMouseDown(&down);
    for (int i = 1; i <= 60; ++i) {
      const float x = x0 + (x1 - x0) * float(i) / 60.0f, y = y0 + (y1 - y0) * float(i) / 60.0f;
      const CUIMouseEvent move(kUIEventMouseMove, {x, y}, {1, 1}, kUIButtonLeft, 0, 0);
      tool.OnMouseMove(&move);
      game.Frame(x, y, kUIButtonLeft);
    }
    const CUIMouseEvent up(kUIEventLeftUp, {x1, y1}, {}, 0, 0, 0);
    tool.OnClick(&up);
    benchmark::DoNotOptimize(game.Controls().GetSelectionManager().GetSelection(0)->GetCount());
  }
  state.counters["selected"] = game.Controls().GetSelectionManager().GetSelection(0)->GetCount();
}
BENCHMARK(BM_GuiRectangleDrag300)->Unit(benchmark::kMillisecond);

// The interface's frame with 500 figures in view and 100 of them selected:
// strict and relaxed picks under a moving cursor, the filter, the hover
// marks and the ten behaviours.
void BM_GuiUpdate500InView100Selected(benchmark::State& state) {
  CGuiSelectionGame game(400, 100);
  CGUISelectionManager& manager = game.Controls().GetSelectionManager();
  for (uint32_t i = 0; i < 100; ++i) manager.AddEntity(game.Figures()[i], kGUISlotActive, 0, 1);
  uint32_t frame = 0;
  for (auto _ : state) {
    const CGdFigure* target = game.Figures()[(frame * 7) % game.Figures().size()];
    game.Frame(target->GetPosition().x * 8.0f, target->GetPosition().z * 8.0f, 0);
    ++frame;
  }
  state.counters["selected"] = manager.GetSelection(0)->GetCount();
}
BENCHMARK(BM_GuiUpdate500InView100Selected)->Unit(benchmark::kMicrosecond);

}  // namespace
