// One frame of the running game's visual world, engine side only: the
// harness scene scaled to 500 figures and 50 buildings at its fight (step
// 60), rings and health bars on, drawn on the count-only recorder, which does
// no work of its own. A frame is the visual main's update without a due
// step, the camera, PrepareFrame and Render. Aim: median at most 6 ms with at
// most 2,500 draws (counter "draws"). Also: building the visual world of
// that game, and the same frame on llvmpipe at 1024 x 768 (reported only;
// run with LP_NUM_THREADS=2). The scenery frame adds water at quality 2: the
// sea raised into view and a lake of 64 x 64 cells beside the front (aim:
// median at most 6 ms, at most 16 water draws, counter "waterDraws"). The
// forest frame adds to the scenery 200 trees of the three dev species and
// the three grass layers around the front (aim: median at most 6 ms and at
// most 3,200 draws; the vegetation's share, the forest frame's median less
// the scenery frame's, at most 0.7 ms; counters "treeDraws", "grassDraws").
// These three frames also count the draws of one frame by material type
// code, "by_<code>" (6426 the figures', their parts' and the buildings'
// meshes, f8f3 health bars and billboards, ff03 selection rings), with
// "by_other" for draws outside meshes (terrain, sky, clouds, the
// interface batch), and by the pass of their view, "pass_<code>" (1 colour,
// 2 shadow map, 4 environment cube faces, 8 reflection, 64 depth), with
// "pass_other" for the post effects' screen draws. The vegetation frame
// measures that share in one world, pairing each forest frame with one whose
// tree and grass nodes are switched off, so that the load of a shared
// machine falls on both halves alike (counter "vegetationMs", the median of
// the pairs' differences; the time is the whole pair).
// And a full rebuild of a 256-cell map's ocean (aim: at most 2 ms, reported).
// The effects frame adds to the scenery 100 spell auras before the front
// (aim: median at most 6 ms, the particles' share at most 0.4 ms); the
// cloud frame four layers of 50 clouds (at most 0.1 ms); the chain frame
// the glow and plain pass of the effects frame (at most 0.2 ms). Emitters
// of 100 and 1,500 particles, and the glow alone: PtlParticlesBench. The lever
// frame adds to the scenery 10 levers (an animated flag switched back and
// forth by its clip, with a roof part) and 20 impostors (alternately of 1
// and 11 layers) before the front (aim: median at most 6 ms; counters
// "levers" and "impostors", the twins made).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "RenderScene.h"
#include "Skirmish.h"
#include "content/GdTestBuildingModels.h"
#include "content/ResContentBuilder.h"
#include "content/TempFolder.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/entity/GdEntityImpostor.h"
#include "gd/entity/GdObject.h"
#include "support/DspTestBuildingContent.h"
#include "vis/base/VisManager.h"
#include "vis/object/VisImpostor.h"
#include "vis/object/VisLever.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspFrameStats.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspView.h"
#include "base/FastRandom.h"
#include "fx/PtlEmitterNode.h"
#include "trn/TrnAtmosphere.h"
#include "ui/UIDspDrawSurface.h"
#include "vis/render/VisClouds.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdWater.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "pln/PlnGrass.h"
#include "pln/PlnNode.h"
#include "vis/scene/VisScene.h"
#include "vis/main/VisMain.h"
#include "vis/view/VisOcean.h"

namespace {

SRenderHarnessOptions Scaled(bool forest) {
  SRenderHarnessOptions options;
  options.figuresPerSide = 250;
  options.buildingsPerSide = 25;
  if (forest) {
    // Beside the front, in the camera's view.
    SSkirmishForest trees;
    trees.centre = RenderHarnessFront() + CGeoVector3(-30.0f, 0.0f, 30.0f);
    options.forest = trees;
  }
  return options;
}

struct SFrameBench {
  SFrameBench(ERenderSceneDevice device, bool forest = false) : SFrameBench(device, Scaled(forest)) {}
  SFrameBench(ERenderSceneDevice device, const SRenderHarnessOptions& options)
      : display(device, 1024, 768), game(StartHarnessScene(options)) {}
  CRenderSceneDisplay display;
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSkirmish> game;
};

// A lake of 64 x 64 cells (4 x 4 of the water's blocks) before the front,
// at the height of its highest corner (so that it covers the square).
void AddBenchLake(CSkirmish& game) {
  CGdMain& main = game.Main();
  main.MakeCurrent();
  CGdWorld& world = *main.GetWorld();
  const CGeoVector3 front = RenderHarnessFront();
  const uint32_t x0 = (uint32_t(front.x / CGdWorld::kCellMetres) - 32) / 16 * 16;
  const uint32_t z0 = (uint32_t(front.z / CGdWorld::kCellMetres) - 60) / 16 * 16;
  float top = 0.0f;
  for (uint32_t z = z0; z <= z0 + 64; ++z)
    for (uint32_t x = x0; x <= x0 + 64; ++x) top = std::max(top, world.GetHeightField().GetSample(x, z));
  SGdWaterDescription lake;
  lake.WaterLevel = top + 0.2f;
  lake.Kind = 1;
  lake.ColorParameterSet = lake.WaveParameterSet = "default";
  const CGeoVector3 middle((float(x0) + 32.5f) * CGdWorld::kCellMetres, 0.0f, (float(z0) + 32.5f) * CGdWorld::kCellMetres);
  auto* water = new CGdWater(middle, lake, CGdWater::kVersion);
  for (uint32_t z = z0; z < z0 + 64; ++z)
    for (uint32_t x = x0; x < x0 + 64; ++x) world.SetWorldFlags({float(x), float(z)}, kGdWorldFlagWater);
  main.GetIdAdministration().RegisterEntity(water);
}

uint32_t DrawsOf(const SDspFrameStats& stats, std::initializer_list<uint16_t> types) {
  uint32_t n = 0;
  for (const auto& [type, count] : stats.drawsByMaterial)
    if (std::find(types.begin(), types.end(), type) != types.end()) n += count;
  return n;
}

void RunFrames(benchmark::State& state, ERenderSceneDevice device, bool scenery = false, bool forest = false) {
  std::unique_ptr<SFrameBench> bench;
  try {
    bench = std::make_unique<SFrameBench>(device, forest);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (scenery) AddBenchLake(*bench->game);
  CRenderSceneWorld world(bench->game->Game(), RenderHarnessFront());
  ApplyHarnessMarks(*bench->game, world.Vis(), 10);
  if (scenery) {
    // The sea a metre over the lowest ground: its bays and the band
    // beyond the border.
    if (CVisOcean* ocean = world.Vis().GetOcean()) ocean->SetWaterLevel(1.0f);
    if (SDspFrameStats* stats = SDspFrameStats::Get()) stats->tallyMaterials = true;
  }
  world.RebuildSky();
  for (int i = 0; i < 3; ++i) world.Frame(bench->display);
  uint32_t draws = 0, waterDraws = 0, treeDraws = 0, grassDraws = 0;
  for (auto _ : state) {
    world.Frame(bench->display);
    if (const SDspFrameStats* stats = SDspFrameStats::Get()) {
      draws = stats->drawCalls;
      waterDraws = DrawsOf(*stats, {kDspMtlWater});
      treeDraws = DrawsOf(*stats, {kDspMtlBranch, kDspMtlFrond, kDspMtlLeaf});
      grassDraws = DrawsOf(*stats, {kDspMtlGrass});
    }
  }
  state.counters["draws"] = draws;
  if (scenery) state.counters["waterDraws"] = waterDraws;
  if (forest) {
    state.counters["treeDraws"] = treeDraws;
    state.counters["grassDraws"] = grassDraws;
  }
  // One more frame, untimed, tallied by material and by pass.
  if (SDspFrameStats* stats = SDspFrameStats::Get()) {
    stats->tallyMaterials = true;
    world.Frame(bench->display);
    stats->tallyMaterials = false;
    const auto tally = [&](const char* format, const auto& counts, const char* rest) {
      uint32_t sum = 0;
      for (const auto& [key, count] : counts) {
        char name[16];
        std::snprintf(name, sizeof name, format, unsigned(key));
        state.counters[name] = count;
        sum += count;
      }
      state.counters[rest] = stats->drawCalls - std::min(stats->drawCalls, sum);
    };
    tally("by_%04x", stats->drawsByMaterial, "by_other");
    tally("pass_%u", stats->drawsByPass, "pass_other");
  }
  state.counters["figures"] = bench->game->CountFigures();
}

void BM_VisFrameHarness500(benchmark::State& state) { RunFrames(state, ERenderSceneDevice::CountOnly); }
BENCHMARK(BM_VisFrameHarness500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_VisFrameHarness500Scenery(benchmark::State& state) { RunFrames(state, ERenderSceneDevice::CountOnly, true); }
BENCHMARK(BM_VisFrameHarness500Scenery)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_VisFrameHarness500Forest(benchmark::State& state) {
  RunFrames(state, ERenderSceneDevice::CountOnly, true, true);
}
BENCHMARK(BM_VisFrameHarness500Forest)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The nodes below `node` that `picked` takes (and none below those).
void CollectNodes(CDrwNode* node, bool (*picked)(CDrwNode*), std::vector<CDrwNode*>& out) {
  if (picked(node)) {
    if (std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
    return;
  }
  for (uint32_t i = 0; i < node->GetChildren().GetCount(); ++i) CollectNodes(node->GetChildren()[i], picked, out);
}

bool IsVegetation(CDrwNode* node) { return dynamic_cast<CPlnNode*>(node) || dynamic_cast<CPlnGrassNode*>(node); }

// Each iteration a frame with a part of it on and one with it off, alternating
// which goes first (neither takes the other's caches), each timed after
// `settle` frames drawn since the switch; the median of the pairs'
// differences, in ms.
double PairedShareMs(benchmark::State& state, CRenderSceneWorld& world, const CRenderSceneDisplay& display,
                     const std::function<void(bool)>& turn, int settle = 0) {
  auto timed = [&](bool on) {
    turn(on);
    for (int i = 0; i < settle; ++i) world.Frame(display);
    const auto start = std::chrono::steady_clock::now();
    world.Frame(display);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> shares;
  for (auto _ : state) {
    const bool onFirst = shares.size() % 2 == 0;
    const double first = timed(onFirst), second = timed(!onFirst);
    shares.push_back(onFirst ? first - second : second - first);
  }
  turn(true);
  if (shares.empty()) return 0.0;
  std::nth_element(shares.begin(), shares.begin() + static_cast<std::ptrdiff_t>(shares.size() / 2), shares.end());
  return shares[shares.size() / 2];
}

// Turns `nodes` on or off.
std::function<void(bool)> NodesSwitch(const std::vector<CDrwNode*>& nodes) {
  return [&nodes](bool on) {
    for (CDrwNode* node : nodes) on ? node->AddFlags(kDrwNodeEnabled) : node->RemoveFlags(kDrwNodeEnabled);
  };
}

// The scenery frame's world (the lake, rings and bars, the sea raised, the
// sky rebuilt, three frames drawn) with the forest or without; false (the
// state told) when the display does not start.
struct SSceneryWorld {
  std::unique_ptr<SFrameBench> bench;
  std::unique_ptr<CRenderSceneWorld> world;
  bool Open(benchmark::State& state, bool forest) {
    try {
      bench = std::make_unique<SFrameBench>(ERenderSceneDevice::CountOnly, forest);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return false;
    }
    AddBenchLake(*bench->game);
    world = std::make_unique<CRenderSceneWorld>(bench->game->Game(), RenderHarnessFront());
    ApplyHarnessMarks(*bench->game, world->Vis(), 10);
    if (CVisOcean* ocean = world->Vis().GetOcean()) ocean->SetWaterLevel(1.0f);
    world->RebuildSky();
    for (int i = 0; i < 3; ++i) world->Frame(bench->display);
    return true;
  }
  // The nodes of the visible list that `picked` takes.
  std::vector<CDrwNode*> Collect(bool (*picked)(CDrwNode*)) const {
    std::vector<CDrwNode*> nodes;
    for (CDrwNode* node : world->Vis().GetScene()->GetVisible()) CollectNodes(node, picked, nodes);
    return nodes;
  }
};

void BM_VisFrameHarness500Vegetation(benchmark::State& state) {
  SSceneryWorld scenery;
  if (!scenery.Open(state, true)) return;
  const std::vector<CDrwNode*> vegetation = scenery.Collect(&IsVegetation);
  state.counters["vegetationMs"] = PairedShareMs(state, *scenery.world, scenery.bench->display, NodesSwitch(vegetation));
  state.counters["vegetationNodes"] = static_cast<double>(vegetation.size());
}
BENCHMARK(BM_VisFrameHarness500Vegetation)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3);

// ---- particles, glow and clouds

bool IsParticles(CDrwNode* node) {
  return dynamic_cast<CPtlEmitterNode*>(node) || dynamic_cast<CPtlSatelliteNode*>(node);
}

// The scenery world with 100 spell auras (an emitter and a satellite each)
// on a grid of 3 m before the front, three frames drawn.
bool OpenEffectsWorld(benchmark::State& state, SSceneryWorld& scenery) {
  if (!scenery.Open(state, false)) return false;
  const CGeoVector3 front = RenderHarnessFront();
  for (int i = 0; i < 100; ++i) {
    RenderSceneStartSpell(scenery.world->Vis(),
                          front + CGeoVector3(3.0f * float(i % 10 - 5), 0.0f, 3.0f * float(i / 10 - 5)));
  }
  for (int i = 0; i < 3; ++i) scenery.world->Frame(scenery.bench->display);
  return true;
}

// The scenery frame with the harness fires' flame emitters and the 100 spell
// auras; the particles' share in one world, each frame paired with one whose
// emitter and satellite nodes are off (counter "particlesMs"; the time is
// the whole pair), and the frame alone (counter "frameMs", the median of
// the frames with particles).
void BM_VisFrameHarness500Effects(benchmark::State& state) {
  SSceneryWorld scenery;
  if (!OpenEffectsWorld(state, scenery)) return;
  CRenderSceneWorld& world = *scenery.world;
  const std::vector<CDrwNode*> particles = scenery.Collect(&IsParticles);
  std::vector<double> frames;
  for (int i = 0; i < 21; ++i) {
    const auto start = std::chrono::steady_clock::now();
    world.Frame(scenery.bench->display);
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(frames.begin(), frames.begin() + 10, frames.end());
  state.counters["frameMs"] = frames[10];
  if (const SDspFrameStats* stats = SDspFrameStats::Get()) state.counters["draws"] = stats->drawCalls;
  state.counters["particlesMs"] = PairedShareMs(state, world, scenery.bench->display, NodesSwitch(particles));
  state.counters["particleNodes"] = static_cast<double>(particles.size());
}
BENCHMARK(BM_VisFrameHarness500Effects)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

// The post-effect chain of the effects frame (the glow and the plain
// picture pass, with the scene target cleared before and handed back
// after), paired with the same frame drawn without post effects (counter
// "chainMs"; aim: at most 0.2 ms). A frame after each switch goes untimed:
// the switch itself hands the view's target over once, as a game does when
// the options change, not every frame.
void BM_VisFrameHarness500GlowAndPlainPass(benchmark::State& state) {
  SSceneryWorld scenery;
  if (!OpenEffectsWorld(state, scenery)) return;
  CRenderSceneWorld& world = *scenery.world;
  uint8_t& chain = CVisManager::Instance()->GetSettings().frame.postEffectsEnabled;
  state.counters["chainMs"] =
      PairedShareMs(state, world, scenery.bench->display, [&chain](bool on) { chain = on ? 1 : 0; }, 1);
}
BENCHMARK(BM_VisFrameHarness500GlowAndPlainPass)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

// Four cloud layers of 50 clouds over one texture: a frame's compositing
// (the layers' update and lighting), batches and draw on the count-only
// device (aim: at most 0.1 ms).
void BM_VisCloudLayers4x50(benchmark::State& state) {
  CRenderSceneDisplay display(ERenderSceneDevice::CountOnly, 1024, 768);
  CUIDspDrawSurfaceInstall surface(*GetDisplayDriver());
  CTrnAtmosphere sky;
  CVisClouds clouds(&sky);
  CFastRandom random;
  const SDspCloudRegion region{clouds.GetTextureSlot("bench_cloud.dds"), 0x3F800000u, {0, 0}, {1, 1}};
  SDspCloudSettings settings;
  settings.averageCount = 50;
  settings.velocityX = 5.0f;
  settings.displaySizeMin = 80.0f;
  settings.displaySizeMax = 150.0f;
  settings.displayHeightMin = 60.0f;
  settings.displayHeightMax = 200.0f;
  settings.simulationHeightMin = 1500.0f;
  settings.simulationHeightMax = 3000.0f;
  for (uint32_t l = 0; l < CVisClouds::kLayers; ++l) {
    clouds.GetLayer(l).StartTransition(settings, 0.0f);
    clouds.GetLayer(l).SetRegions(&region, 1);
    clouds.GetLayer(l).Populate(random);
  }
  bool reset = false;
  CDspBaseMain& main = *GetDisplayDriver();
  CDspView* view = main.CreateView("clouds", nullptr, 0);
  const float camera[3] = {0.0f, 20.0f, 0.0f};
  const SDspDrawParams params;
  for (auto _ : state) {
    main.BeginFrame(reset);
    view->BeginScene(kDspPassColor);
    clouds.Composite(1.0f / 30.0f, camera, random);
    clouds.Prepare();
    clouds.Draw(view, params, 1.0f);
    view->EndScene();
    main.EndFrame();
  }
  view->Release();
}
BENCHMARK(BM_VisCloudLayers4x50)->Unit(benchmark::kMicrosecond);

// Every depth, fade and triangle of a 256-cell map's sea from its flat
// ground (the rebuild a new level asks for), without a display.
void BM_VisOceanRebuild256(benchmark::State& state) {
  CVisOcean ocean(256, 256, CGdWorld::kCellMetres, 1.0f);
  float level = 1.0f;
  for (auto _ : state) {
    level = level == 1.0f ? 2.0f : 1.0f;
    ocean.SetWaterLevel(level);
    ocean.Render(nullptr, SDspDrawParams(), false);
    benchmark::DoNotOptimize(ocean.GetIndices().data());
  }
  state.counters["indices"] = double(ocean.GetIndices().size());
}
BENCHMARK(BM_VisOceanRebuild256)->Unit(benchmark::kMillisecond);

// Every visual of the game built: the visual main's construction over it.
void BM_VisFrameWorldBuild500(benchmark::State& state) {
  SFrameBench bench(ERenderSceneDevice::CountOnly);
  for (auto _ : state) {
    auto world = std::make_unique<CRenderSceneWorld>(bench.game->Game(), RenderHarnessFront());
    benchmark::DoNotOptimize(world.get());
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VisFrameWorldBuild500)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- levers and impostors

// The bench's lever: the building content's animated flag with its 2-s
// clip and a roof part (an id the skirmish's objects leave free).
constexpr uint32_t kBenchLever = 957;

void AddBenchLeverRecord(resbuild::GameData& data) {
  const auto entry = [](uint8_t kind, const std::string& file, const std::string& second = "") {
    resbuild::Model m;
    m.kind = kind;
    m.fileName = file;
    m.second = second;
    return m;
  };
  resbuild::Object lever;
  lever.id = kBenchLever;
  lever.objectFlags = 0x01;
  lever.models = {entry(1, gdtest::kVisHallFlag, gdtest::kVisSpin), entry(7, gdtest::kVisHallRoof)};
  data.objects.push_back(lever);
}

void BM_VisFrameHarness500Levers(benchmark::State& state) {
  CTestTempFolder folder;
  DspTestWriteBuildingContent(folder);
  SRenderHarnessOptions options = Scaled(false);
  options.folder = folder.Path();
  options.addRecords = &AddBenchLeverRecord;
  std::unique_ptr<SFrameBench> bench;
  try {
    bench = std::make_unique<SFrameBench>(ERenderSceneDevice::CountOnly, options);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  AddBenchLake(*bench->game);
  CGdMain& main = bench->game->Main();
  main.MakeCurrent();
  const CGeoVector3 front = RenderHarnessFront();
  std::vector<CGdObject*> levers;
  for (int k = 0; k < 10; ++k) {
    auto* lever = new CGdObject(kBenchLever, front + CGeoVector3(-18.0f + 4.0f * float(k), 0.0f, -8.0f), 0.0f);
    main.GetIdAdministration().RegisterEntity(lever);
    levers.push_back(lever);
  }
  for (int k = 0; k < 20; ++k) {
    SGdImpostorDesc desc;
    desc.Name = "rocks";
    const float x = front.x - 28.0f + 3.0f * float(k), z = front.z + 8.0f;
    desc.Transform.translation = CGeoVector3(x, main.GetWorld()->GetHeightAt(x, z), z);
    desc.Radius = 3.0f;
    desc.DrawKind = k % 2 == 0 ? 0 : 2;
    main.GetIdAdministration().RegisterEntity(new CGdEntityImpostor(desc));
  }
  CRenderSceneWorld world(bench->game->Game(), front);
  ApplyHarnessMarks(*bench->game, world.Vis(), 10);
  if (CVisOcean* ocean = world.Vis().GetOcean()) ocean->SetWaterLevel(1.0f);
  world.RebuildSky();
  uint32_t leverTwins = 0;
  for (CGdObject* lever : levers)
    leverTwins += dynamic_cast<CVisLever*>(CVisManager::Instance()->GetVisual(lever->GetRef())) ? 1 : 0;
  const uint32_t impostors = CVisImpostor::GetLivingCount();
  for (int i = 0; i < 3; ++i) world.Frame(bench->display);
  uint32_t draws = 0, frame = 0;
  for (auto _ : state) {
    // A lever switched every 30 frames (a second): its clip runs.
    if (++frame % 30 == 0) {
      state.PauseTiming();
      main.MakeCurrent();
      auto* aspect = static_cast<CGdAspectLever*>(levers[(frame / 30) % levers.size()]->GetAspect(kGdAspectTypeLever));
      if (aspect) aspect->SetSwitchState(aspect->GetSwitchState() == 0 ? 1 : 0);
      state.ResumeTiming();
    }
    world.Frame(bench->display);
    if (const SDspFrameStats* stats = SDspFrameStats::Get()) draws = stats->drawCalls;
  }
  state.counters["draws"] = draws;
  state.counters["levers"] = leverTwins;
  state.counters["impostors"] = impostors;
}
BENCHMARK(BM_VisFrameHarness500Levers)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_VisFrameHarness500Llvmpipe(benchmark::State& state) { RunFrames(state, ERenderSceneDevice::Gl); }
BENCHMARK(BM_VisFrameHarness500Llvmpipe)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
