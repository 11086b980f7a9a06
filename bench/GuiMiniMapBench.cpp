// The minimap over the headless skirmish beside a pack of 960 neutral
// creatures that mostly stand idle and a forest of 200 trees, grown until the
// clans' armies bring it to 1,081 figures, the human player local, the fog
// layer shown (a world without fog sees every cell):
// - BM_GuiMiniMapFigureLayer: the figure layer rebuilt from its query, as
//   once a simulation step (target: under 1 ms of CPU);
// - BM_GuiMiniMapObjectSlice: one slice of the object pass on the platform's
//   monotonic clock (budget 30 microseconds; at least one object a slice).
// The visual world answers only the map's size, so the figure is the
// minimap's own work.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Skirmish.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIVisualWorld.h"
#include "log/LogGameStart.h"
#include "ui/UIToolkit.h"

namespace {

class CBenchMiniMapWorld final : public CGUINullVisualWorld {
 public:
  explicit CBenchMiniMapWorld(const CGdWorld& world) : m_world(world) {}
  void GetMiniMapSize(uint32_t& width, uint32_t& height) const override {
    width = m_world.GetHeightField().GetColumns();
    height = m_world.GetHeightField().GetRows();
  }

 private:
  const CGdWorld& m_world;
};

// The skirmish, some steps in, with a minimap over it.
class CMiniMapGame {
 public:
  CMiniMapGame() {
    SSkirmishOptions options;
    options.creatures = 960;
    options.tally = false;
    options.human = true;
    options.forest = SSkirmishForest{};
    m_game = std::make_unique<CSkirmish>(options);
    // The clans build up their armies; a cap keeps a slower economy from
    // running on for ever.
    while (m_steps < 20 || (m_game->CountFigures() < kFigures && m_steps < kMaxSteps)) {
      m_game->Step(false);
      ++m_steps;
    }
    m_game->Main().MakeCurrent();
    const std::filesystem::path layout = std::filesystem::path(m_game->Folder()) / "base/ui/dialogs/gui_minimap.xml";
    std::filesystem::create_directories(layout.parent_path());
    std::ofstream(layout, std::ios::binary)
        << "<Screen name=\"gui_minimap\" pos_x=\"0\" pos_y=\"568\" width=\"264\" height=\"200\"><Children>"
           "<UIWidget name=\"gui_minimap_widget\" pos_x=\"8\" pos_y=\"12\" width=\"176\" height=\"176\"/>"
           "<UIButton name=\"gui_minimap_goto_alert_btn\"/><UIButton name=\"gui_minimap_destroy_button\"/>"
           "<UIButton name=\"gui_minimap_quick_actions_btn\"/><UIWidget name=\"gui_minimap_quick_actions_back\">"
           "<Children><UIButton name=\"gui_minimap_quick_action_hq_btn\"/>"
           "<UIButton name=\"gui_minimap_quick_action_castle_btn\"/>"
           "<UIButton name=\"gui_minimap_quick_action_warriorhall_btn\"/>"
           "<UIButton name=\"gui_minimap_quick_action_elfstronghold_btn\"/>"
           "<UIButton name=\"gui_minimap_quick_action_herohall_btn\"/></Children></UIWidget>"
           "</Children></Screen>";
    InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
    m_world = std::make_unique<CBenchMiniMapWorld>(*m_game->Main().GetWorld());
    m_map = std::make_unique<CGUIMiniMap>(nullptr, nullptr, &m_game->Game().GetSession(), m_world.get(), false);
  }
  ~CMiniMapGame() {
    m_map.reset();
    ShutdownUIToolkit();
  }
  CMiniMapGame(const CMiniMapGame&) = delete;
  CMiniMapGame& operator=(const CMiniMapGame&) = delete;

  static constexpr uint32_t kFigures = 1081;
  static constexpr uint32_t kMaxSteps = 12000;
  CGUIMiniMap& Map() { return *m_map; }
  CSkirmish& Game() { return *m_game; }
  uint32_t Steps() const { return m_steps; }

 private:
  uint32_t m_steps = 0;
  std::unique_ptr<CSkirmish> m_game;
  std::unique_ptr<CBenchMiniMapWorld> m_world;
  std::unique_ptr<CGUIMiniMap> m_map;
};

void BM_GuiMiniMapFigureLayer(benchmark::State& state) {
  CMiniMapGame game;
  for (auto _ : state) game.Map().UpdateLayer(CGUIMiniMap::kLayerFigures);
  state.counters["figures"] = game.Game().CountFigures();
  state.counters["steps"] = game.Steps();
  state.counters["dots"] = static_cast<double>(game.Map().GetDots(CGUIMiniMap::kListFigures).size());
}
BENCHMARK(BM_GuiMiniMapFigureLayer)->Unit(benchmark::kMicrosecond);

void BM_GuiMiniMapObjectSlice(benchmark::State& state) {
  CMiniMapGame game;
  uint64_t passes = 0;
  for (auto _ : state) {
    game.Map().UpdateLayer(CGUIMiniMap::kLayerObjects);
    passes += game.Map().GetObjectPassState() == 1;
  }
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["objects_shown"] = static_cast<double>(game.Map().GetDots(CGUIMiniMap::kListObjects).size());
}
BENCHMARK(BM_GuiMiniMapObjectSlice)->Unit(benchmark::kMicrosecond);

}  // namespace
