// The build tool's site search, run every frame while the player places a
// building: a free cell under the cursor, and a crowded spot where no cell
// of the seven rings is free (every cell tested against the one query).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIMouseToolBuildHouse.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "support/GdTestEconomy.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "support/LogTestSession.h"
#include "content/TempFolder.h"

namespace {

struct SSiteGame {
  SSiteGame() {
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    const std::string map = tmp.Path() + "/m.map";
    LogTestWriteMap(map, 3, &teams);
    session.StartMap(map, LogTestGameSetup(1, false));
    s = &session.Game().GetSession();
    s->GetGdMain()->MakeCurrent();
    human = LogGetPlayerByGlobalPlayer(100);
    house = std::make_unique<CTestHouseModel>();
    controls = std::make_unique<CGUIGameControls>(nullptr, s, false);
    // A crowd of strangers around (30, 30): every cell within 7 rings of it
    // has someone on the house's ground.
    for (float x = 20.0f; x <= 40.0f; x += 1.5f) {
      for (float z = 20.0f; z <= 40.0f; z += 1.5f) {
        auto* f = GdTestSpawn<CTestFigure>(CGeoVector3{x, 0.0f, z});
        f->SetOwnerId(0);
      }
    }
  }

  CTestTempFolder tmp{true};
  CTestLogSession session;
  CLogTypeBase* s = nullptr;
  CGdPlayerBase* human = nullptr;
  std::unique_ptr<CTestHouseModel> house;
  std::unique_ptr<CGUIGameControls> controls;
};

SSiteGame& Game() {
  static SSiteGame game;
  return game;
}

void BM_FindSiteFree(benchmark::State& state) {
  SSiteGame& g = Game();
  CGUIMouseToolBuildHouse& tool = g.controls->GetBuildHouseTool();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tool.FindSite(g.human->GetId(), CGeoVector3(10.33f, 0.0f, 60.05f), 0.0f,
                                           gdtest::kModelledHouse, false, false));
  }
}
BENCHMARK(BM_FindSiteFree);

void BM_FindSiteNoFreeCell(benchmark::State& state) {
  SSiteGame& g = Game();
  CGUIMouseToolBuildHouse& tool = g.controls->GetBuildHouseTool();
  for (auto _ : state) {
    const CGeoVector3 site =
        tool.FindSite(g.human->GetId(), CGeoVector3(30.0f, 0.0f, 30.0f), 0.0f, gdtest::kModelledHouse, false, false);
    if (!CGUIMouseToolBuildHouse::IsNullPoint(site)) state.SkipWithError("a free cell in the crowd");
  }
}
BENCHMARK(BM_FindSiteNoFreeCell);

}  // namespace
