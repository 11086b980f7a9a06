// The interface's off-screen figure pictures on the count-only recorder,
// which does no work of its own, so the time is the engine's:
// - BM_GuiPortraitsEightDirty: the party's eight portraits (the avatar and
//   seven heroes, in the modelled test units' bodies) all marked dirty and
//   rendered into their cells of the shared target, as after an equipment
//   change of every member (aim: at most 2 ms of CPU);
// - BM_GuiPreviewContinuous: one frame of a continuous figure preview (the
//   avatar panel's): its animation advanced and its scene rendered (aim: at
//   most 0.3 ms a frame).
// Counter "draws": the device's draw calls of one iteration.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <stdexcept>

#include "RenderScene.h"
#include "content/GdTestGameData.h"
#include "content/GdTestUnitModels.h"
#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/DspFrameStats.h"
#include "gd/GdMain.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "pg/PGPreviewScenes.h"
#include "rpg/RPGData.h"
#include "support/VisTestUnit.h"
#include "support/VisTestWorld.h"
#include "vis/figure/VisAvatarModel.h"

namespace {

constexpr uint32_t kPartySlots = 8;

// The count-only display, a test game with its visual world and the
// modelled units' files, and the local player's campaign data with seven
// heroes beside the avatar.
struct SPortraitBench {
  SPortraitBench() : display(ERenderSceneDevice::CountOnly, 1024, 768) {
    // In the masked-colour material, which draws (its textures stand in).
    vistest::SVisTestUnitOptions unit;
    unit.textured = true;
    vistest::WriteUnitContent(world.Folder().Path(), unit);
    // The default bodies (no member wears armour): the modelled units' body.
    for (std::string body : {visavatar::kMaleBody, visavatar::kFemaleBody}) {
      std::replace(body.begin(), body.end(), '\\', '/');
      world.Folder().WriteFile(body, vistest::UnitBodyFile(true));
    }
    world.CreateVisMain();
    world.Game().GetSession().GetGdMain()->MakeCurrent();
    CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
    data = human ? dynamic_cast<CRPGData*>(human->GetRPGData()) : nullptr;
    if (!data) throw std::runtime_error("the test game has no campaign data");
    // Every member with the modelled head, whose locators name the body.
    data->GetAvatar().SetHead(gdtest::kAvatarHead);
    for (uint16_t position = 0; position + 1 < kPartySlots; ++position) {
      data->AddHero(position, gdtest::kUnitHero);
      if (CRPGHero* hero = data->FindHero(position)) hero->SetHead(gdtest::kAvatarHead);
    }
  }
  ~SPortraitBench() { world.DestroyVisMain(); }
  CRenderSceneDisplay display;
  CRenderSceneClocks clocks;
  CTestVisWorld world;
  CRPGData* data = nullptr;
};

std::unique_ptr<SPortraitBench> OpenBench(benchmark::State& state) {
  try {
    return std::make_unique<SPortraitBench>();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

uint32_t FrameDraws() {
  const SDspFrameStats* stats = SDspFrameStats::Get();
  return stats ? stats->drawCalls : 0;
}

void BM_GuiPortraitsEightDirty(benchmark::State& state) {
  std::unique_ptr<SPortraitBench> bench = OpenBench(state);
  if (!bench) return;
  CGUIPortraitManager manager(bench->data, std::make_unique<CPGPortraitRenderer>());
  uint32_t shown = 0;
  for (uint32_t slot = 0; slot < kPartySlots; ++slot) shown += manager.GetPartyPortrait(slot) != 0 ? 1 : 0;
  CDspBaseMain* main = CDspBaseMainDX9::Get();
  bool reset = false;
  // The first render builds what later renders reuse (as the game's first
  // frame does).
  main->BeginFrame(reset);
  manager.RenderDirtyPortraits();
  main->EndFrame();
  uint32_t draws = 0;
  for (auto _ : state) {
    manager.InvalidateAll();
    main->BeginFrame(reset);
    manager.RenderDirtyPortraits();
    main->EndFrame();
    draws = FrameDraws();
  }
  state.counters["portraits"] = shown;
  state.counters["draws"] = draws;
}
BENCHMARK(BM_GuiPortraitsEightDirty)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_GuiPreviewContinuous(benchmark::State& state) {
  std::unique_ptr<SPortraitBench> bench = OpenBench(state);
  if (!bench) return;
  // The avatar panel's preview: 256 texels square, the avatar's renderer.
  CPGPreviewScene preview(0, 0, 256, 256, 1);
  preview.ShowFigureDescription({}, gdtest::kAvatarHead, 0, 1.0f, 1);
  CDspBaseMain* main = CDspBaseMainDX9::Get();
  bool reset = false;
  uint32_t draws = 0;
  for (auto _ : state) {
    main->BeginFrame(reset);
    preview.UpdateAnimations(1.0f / 30.0f);
    preview.Render();
    main->EndFrame();
    draws = FrameDraws();
  }
  state.counters["draws"] = draws;
}
BENCHMARK(BM_GuiPreviewContinuous)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
