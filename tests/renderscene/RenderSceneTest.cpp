// The skirmish's visual world drawn headless (tools/renderscene): the harness
// golden on llvmpipe, reproducible renders across processes, thread counts
// and games, and the guard that no frame changes the simulation.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RenderScene.h"
#include "RenderSceneGlDisplay.h"
#include "ReplayCheck.h"
#include "Skirmish.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogGameStart.h"
#include "log/LogTrigger.h"
#include "base/Config.h"
#include "dsp/DspFrameStats.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "content/TempFolder.h"
#include "support/TestProcess.h"
#include "gd/entity/GdFigure.h"
#include "platform/display/DspRecordDevice.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnMain.h"
#include "trn/TrnShadowMap.h"
#include "vis/building/VisBuilding.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/scene/VisScene.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"
#include "vis/object/VisProjectile.h"
#include "vis/render/VisRenderPasses.h"
#include "vis/render/VisRenderState.h"
#include "vis/view/VisOcean.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tool run in a folder of its own; standard output into `out`.
int RunTool(const std::string& folder, const std::string& arguments, const std::string& out,
            const std::vector<std::string>& env = {}) {
  const std::string command = std::string("exec '") + MB2_RENDERSCENE_BINARY + "' " + arguments + " > '" + out + "'";
  CTestProcess process({"/bin/sh", "-c", command}, folder, env, folder + "/stderr.txt");
  return process.Wait(std::chrono::seconds(600));
}

// The display main's log goes below a temporary documents folder.
class RenderSceneTest : public ::testing::Test {
 protected:
  CTestTempFolder docs{true};
};

// What a frame must not change: the sums (the generator's word among them),
// the registry's entities, the generator's state, the step.
struct SSimulationState {
  uint32_t step = 0;
  uint32_t full = 0;
  size_t entities = 0;
  uint16_t words[3] = {};
  bool operator==(const SSimulationState& o) const {
    return step == o.step && full == o.full && entities == o.entities && words[0] == o.words[0] &&
           words[1] == o.words[1] && words[2] == o.words[2];
  }
};

SSimulationState StateOf(CSkirmish& game) {
  CGdMain& main = game.Main();
  main.MakeCurrent();
  SSimulationState s;
  s.step = game.GetStep();
  s.full = ReplayComputeSums(main).full;
  s.entities = main.GetIdAdministration().GetIdMap().size();
  const CGtRandom& random = GdRequireRandom("RenderSceneTest");
  s.words[0] = random.GetWord1();
  s.words[1] = random.GetWord2();
  s.words[2] = random.GetWord3();
  return s;
}

// mb2_skirmish's lines, "step checksum", of a game run without visuals.
std::string SkirmishLines(const SSkirmishOptions& options, uint32_t steps) {
  std::string lines;
  CSkirmish game(options);
  const std::vector<uint32_t> sums = game.Run(steps);
  for (size_t i = 0; i < sums.size(); ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%zu %08x\n", i + 1, sums[i]);
    lines += line;
  }
  return lines;
}

}  // namespace

// ---- the guard --------------------------------------------------------------------------

struct SGuardCase {
  uint32_t seed;
  uint32_t mode;
  bool sound = false;  // the world's sound over the loopback device
};

void PrintTo(const SGuardCase& c, std::ostream* out) {
  *out << "seed " << c.seed << " mode " << c.mode << (c.sound ? " with sound" : "");
}

class RenderSceneGuardTest : public ::testing::TestWithParam<SGuardCase> {
 protected:
  CTestTempFolder docs{true};
};

// A frame after every step leaves the skirmish's sums as they are without a
// visual main, at every step, and the savegame of step 500 byte for byte
// (the sums leave out what only a save holds). The normal run takes 500
// steps a case; the "Long" configuration sets MB2_GUARD_STEPS to 2,000.
TEST_P(RenderSceneGuardTest, AFrameAfterEveryStepKeepsTheSkirmishSumsAndSavegame) {
  const SGuardCase c = GetParam();
  const char* wanted = std::getenv("MB2_GUARD_STEPS");
  const uint32_t kSteps = wanted && std::atoi(wanted) > 0 ? static_cast<uint32_t>(std::atoi(wanted)) : 500;
  const uint32_t saveStep = std::min(500u, kSteps);
  CTestTempFolder saves;
  SSkirmishOptions options;
  options.seed = c.seed;
  options.gameMode = c.mode;
  // The game without a visual main, run once for the cases that share its
  // seed and mode (with and without sound).
  static std::map<std::pair<uint32_t, uint32_t>, std::pair<std::vector<uint32_t>, std::string>> plainRuns;
  auto& [plain, plainSave] = plainRuns[{c.seed, c.mode}];
  if (plain.empty()) {
    CSkirmish game(options);
    plain = game.Run(saveStep);
    game.Save(saves / "plain.sav");
    plainSave = saves.ReadFile("plain.sav");
    const std::vector<uint32_t> rest = game.Run(kSteps - saveStep);
    plain.insert(plain.end(), rest.begin(), rest.end());
  }
  std::vector<uint32_t> guarded;
  RenderSceneGuard(
      options, kSteps,
      [&](uint32_t step, uint32_t sum) {
        ASSERT_EQ(step, guarded.size() + 1);
        guarded.push_back(sum);
      },
      c.sound,
      [&](CSkirmish& game) {
        if (game.GetStep() == saveStep) game.Save(saves / "framed.sav");
      });
  ASSERT_EQ(guarded.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(guarded[i], plain[i]) << "step " << i + 1;
  ASSERT_FALSE(plainSave.empty());
  EXPECT_TRUE(saves.ReadFile("framed.sav") == plainSave) << "the savegames of step " << saveStep << " differ";
}

INSTANTIATE_TEST_SUITE_P(SeedsAndModes, RenderSceneGuardTest,
                         ::testing::Values(SGuardCase{1, 3}, SGuardCase{1, 1}, SGuardCase{7, 3}, SGuardCase{7, 1},
                                           SGuardCase{7, 3, true}),
                         [](const ::testing::TestParamInfo<SGuardCase>& info) {
                           return "Seed" + std::to_string(info.param.seed) + "Mode" + std::to_string(info.param.mode) +
                                  (info.param.sound ? "Sound" : "");
                         });

// The tool's guard prints mb2_skirmish's lines, "step checksum", and its
// --replay records the very file the skirmish records without a visual main.
TEST_F(RenderSceneTest, TheToolsGuardPrintsTheSkirmishLinesAndRecordsItsReplay) {
  CTestTempFolder tmp;
  ASSERT_EQ(RunTool(tmp.Path(), "--guard --seed 7 --steps 40 --mode 1 --folder game --replay game/with.rpl",
                    tmp / "guard.txt"),
            0)
      << tmp.ReadFile("stderr.txt");
  SSkirmishOptions options;
  options.seed = 7;
  options.gameMode = 1;
  options.folder = tmp / "game";
  options.replayPath = tmp / "game/without.rpl";
  const std::string expected = SkirmishLines(options, 40);
  EXPECT_EQ(tmp.ReadFile("guard.txt"), expected);
  const std::string with = ReadBytes(tmp / "game/with.rpl");
  EXPECT_GT(with.size(), 40u * 8u);
  EXPECT_TRUE(with == ReadBytes(tmp / "game/without.rpl")) << "the replays differ";
}

// Over the forest's map too (trees and grass on a hill in a 128-cell map).
TEST_F(RenderSceneTest, TheToolsGuardOverTheForestPrintsTheSkirmishLines) {
  CTestTempFolder tmp;
  ASSERT_EQ(RunTool(tmp.Path(), "--guard --forest --seed 1 --steps 30 --folder game", tmp / "guard.txt"), 0)
      << tmp.ReadFile("stderr.txt");
  SSkirmishOptions options;
  options.seed = 1;
  options.cells = 128;
  options.forest = SSkirmishForest{};
  options.folder = tmp / "plain";
  const std::string expected = SkirmishLines(options, 30);
  EXPECT_EQ(tmp.ReadFile("guard.txt"), expected);
}

// Over the harness with fires and clouds: the burning buildings' flames,
// three spell auras of emitters and satellites and the cloud layers all draw
// from the visual main's generator, never from the game's.
TEST_F(RenderSceneTest, TheToolsGuardWithFiresSpellsAndCloudsPrintsTheSkirmishLines) {
  CTestTempFolder tmp;
  ASSERT_EQ(RunTool(tmp.Path(), "--guard --harness --seed 1 --steps 30 --folder game", tmp / "guard.txt"), 0)
      << tmp.ReadFile("stderr.txt");
  SSkirmishOptions options;
  options.seed = 1;
  options.harness = SSkirmishHarness{};
  options.folder = tmp / "plain";
  const std::string expected = SkirmishLines(options, 30);
  EXPECT_EQ(tmp.ReadFile("guard.txt"), expected);
}

// A replay recorded with a visual main drawing after every step re-simulates
// exactly as one recorded without.
TEST_F(RenderSceneTest, AReplayRecordedWithAVisualMainReplaysAsOneRecordedWithout) {
  CTestTempFolder tmp;
  SSkirmishOptions options;
  options.seed = 3;
  options.folder = tmp.Path();
  options.tally = false;
  options.replayPath = tmp / "with.rpl";
  RenderSceneGuard(options, 300, [](uint32_t, uint32_t) {});
  options.replayPath = tmp / "without.rpl";
  {
    CSkirmish game(options);
    game.Run(300);
  }
  CSkirmishContent content(tmp.Path(), false);
  std::vector<SReplaySums> runs[2];
  const char* names[2] = {"with.rpl", "without.rpl"};
  for (int n = 0; n < 2; ++n) {
    SReplayCheckOptions check;
    check.replayPath = tmp / names[n];
    check.workFolder = tmp.Path();
    CReplayRunner runner(check);
    runs[n] = runner.Run();
  }
  ASSERT_GE(runs[0].size(), 299u);
  EXPECT_EQ(runs[0].size(), runs[1].size());
  const SReplayDifference d = ReplayCompare(runs[0], runs[1]);
  EXPECT_FALSE(d.found) << d.Describe();
}

// Frames with no step due (the game's clock stands) create no entity, draw
// nothing from the game's generator and change no sum: the harness scene at
// its fight, with projectiles in the air, rings and health bars.
TEST_F(RenderSceneTest, AHundredFramesWithoutADueStepChangeNothingInTheGame) {
  CRenderSceneDisplay display(ERenderSceneDevice::CountOnly, 640, 480);
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  SRenderHarnessOptions harness;
  std::unique_ptr<CSkirmish> game = StartHarnessScene(harness);
  const SSimulationState before = StateOf(*game);
  {
    CRenderSceneWorld world(game->Game(), RenderHarnessFront());
    ApplyHarnessMarks(*game, world.Vis(), harness.ringsPerSide);
    world.RebuildSky();
    for (int frame = 0; frame < 100; ++frame) world.Frame(display);
    EXPECT_TRUE(StateOf(*game) == before);
  }
  EXPECT_TRUE(StateOf(*game) == before) << "after the visual main went";
  // The game still runs on from there.
  game->Step();
  EXPECT_EQ(game->GetStep(), before.step + 1);
}

// The harness scene on llvmpipe matches its golden (green ground, both
// sides in their team colours, an opaque picture; at 320 x 240, which shows
// as much), and a second game in one
// process (the display, the visual manager and clock kept) draws the same
// bytes as a fresh process.
TEST_F(RenderSceneTest, TheHarnessMatchesItsGoldenAndASecondGameDrawsAsAFreshProcess) {
  std::string renderer;
  {
    MB2_OPEN_GL_DISPLAY(display);
    renderer = display->Renderer();
  }
  CTestTempFolder tmp;
  std::vector<std::unique_ptr<CTestProcess>> runs;
  const char* names[2] = {"fresh", "second"};
  for (const char* name : names) {
    const std::string folder = tmp / name;
    std::filesystem::create_directories(folder);
    const std::string games = std::string(name) == "second" ? " --games 2" : "";
    const std::string command = std::string("exec '") + MB2_RENDERSCENE_BINARY + "' --scene harness --size 320x240" +
                                games + " --out '" + folder + "/shot.png' > /dev/null";
    runs.push_back(std::make_unique<CTestProcess>(std::vector<std::string>{"/bin/sh", "-c", command}, folder,
                                                  std::vector<std::string>{"LP_NUM_THREADS=2"},
                                                  folder + "/stderr.txt"));
  }
  for (size_t n = 0; n < runs.size(); ++n)
    ASSERT_EQ(runs[n]->Wait(std::chrono::seconds(600)), 0) << ReadBytes(tmp / names[n] + std::string("/stderr.txt"));
  const std::string fresh = ReadBytes(tmp / "fresh/shot.png");
  ASSERT_FALSE(fresh.empty());
  EXPECT_TRUE(fresh == ReadBytes(tmp / "second/shot.png")) << "the second game draws otherwise";
  CTestImage image;
  std::string error;
  ASSERT_TRUE(image.ReadPng(tmp / "fresh/shot.png", &error)) << error;
  EXPECT_EQ(image.Width(), 320u);
  EXPECT_EQ(image.Height(), 240u);
  MB2_EXPECT_GOLDEN(image, "renderscene", "harness", renderer);
}

// The forest scene on llvmpipe matches its golden (trunks and branches, leaf
// cards, the conifers' fronds, coarser trees farther off, grass with its bare
// path) and two processes draw the same bytes.
TEST_F(RenderSceneTest, TheForestMatchesItsGoldenInEveryProcess) {
  std::string renderer;
  {
    MB2_OPEN_GL_DISPLAY(display);
    renderer = display->Renderer();
  }
  CTestTempFolder tmp;
  std::vector<std::unique_ptr<CTestProcess>> runs;
  const char* names[2] = {"a", "b"};
  for (const char* name : names) {
    const std::string folder = tmp / name;
    std::filesystem::create_directories(folder);
    const std::string command = std::string("exec '") + MB2_RENDERSCENE_BINARY + "' --scene forest --out '" + folder +
                                "/shot.png' > /dev/null";
    runs.push_back(std::make_unique<CTestProcess>(std::vector<std::string>{"/bin/sh", "-c", command}, folder,
                                                  std::vector<std::string>{"LP_NUM_THREADS=2"},
                                                  folder + "/stderr.txt"));
  }
  for (size_t n = 0; n < runs.size(); ++n)
    ASSERT_EQ(runs[n]->Wait(std::chrono::seconds(600)), 0) << ReadBytes(tmp / names[n] + std::string("/stderr.txt"));
  const std::string a = ReadBytes(tmp / "a/shot.png");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == ReadBytes(tmp / "b/shot.png")) << "two processes draw otherwise";
  CTestImage image;
  std::string error;
  ASSERT_TRUE(image.ReadPng(tmp / "a/shot.png", &error)) << error;
  EXPECT_EQ(image.Width(), 640u);
  EXPECT_EQ(image.Height(), 480u);
  MB2_EXPECT_GOLDEN(image, "renderscene", "forest", renderer);
}

// The plain pass is an exact copy: with the glow held off, the harness
// drawn through the post-effect chain (the scene target, then the plain
// picture pass onto the back buffer) gives the very bytes of the frame drawn
// straight into the back buffer without post effects.
TEST_F(RenderSceneTest, WithTheGlowHeldOffThePlainPassCopiesTheFrameExactly) {
  MB2_OPEN_GL_DISPLAY(display);
  const auto shot = [&](bool postEffects) {
    CRenderSceneClocks clocks;
    CRenderSceneVisualServices services;
    SRenderHarnessOptions harness;
    std::unique_ptr<CSkirmish> game = StartHarnessScene(harness);
    CRenderSceneWorld world(game->Game(), RenderHarnessFront());
    ApplyHarnessMarks(*game, world.Vis(), harness.ringsPerSide);
    world.Vis().SetChainGlow(false);
    CVisManager::Instance()->GetSettings().frame.postEffectsEnabled = postEffects ? 1 : 0;
    world.RebuildSky();
    SRenderSceneImage last;
    for (int frame = 0; frame < 3; ++frame) world.Frame(*display, frame == 2 ? &last : nullptr);
    return last;
  };
  const SRenderSceneImage chain = shot(true);
  ASSERT_NE(CDspBaseMainDX9::Get()->GetPostEffect(EDspPostEffect::DepthOfField), nullptr) << "the chain ran";
  const SRenderSceneImage straight = shot(false);
  ASSERT_FALSE(chain.Empty());
  ASSERT_EQ(chain.rgba.size(), straight.rgba.size());
  size_t differing = 0;
  for (size_t i = 0; i < chain.rgba.size(); ++i) differing += chain.rgba[i] != straight.rgba[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u) << "bytes of the chain's frame differ from the frame without post effects";
}

// Figures that trees hide show through them as flat shades in the tint of
// their relation: the harness's armies (relation 0 without a local player:
// the own blue) among a forest planted on the front, on llvmpipe. The
// shades need the figures' render class, the trees' and the tint of the
// team-colour records.
TEST_F(RenderSceneTest, FiguresBehindTreesShowThroughAsFlatShadesInTheirRelationTint) {
  MB2_OPEN_GL_DISPLAY(display);
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  SRenderHarnessOptions harness;
  harness.figuresPerSide = 40;
  harness.buildingsPerSide = 2;
  harness.ringsPerSide = 0;
  SSkirmishForest forest;
  forest.trees = 300;
  forest.centre = RenderHarnessFront();
  harness.forest = forest;
  std::unique_ptr<CSkirmish> game = StartHarnessScene(harness);
  SRenderSceneImage shot;
  {
    CRenderSceneWorld world(game->Game(), RenderHarnessFront());
    ASSERT_TRUE(world.HasTeamColors());
    world.Frame(*display);
    world.Frame(*display, &shot);
  }
  ASSERT_FALSE(shot.Empty());
  const float tint[3] = {0.19f * 255.0f, 0.43f * 255.0f, 0.62f * 255.0f};
  uint32_t shaded = 0;
  for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
    bool near = true;
    for (size_t c = 0; c < 3; ++c) near = near && std::fabs(shot.rgba[i + c] - tint[c]) <= 10.0f;
    shaded += near ? 1 : 0;
  }
  // Thousands of pixels; the same scene without the shades holds a handful
  // of that colour.
  EXPECT_GE(shaded, 2000u);
}

// The effects scene on llvmpipe (the tool's --scene effects) matches its
// golden: the harness at dusk from low behind a burning building, its
// particle flames glowing, three spell auras with their circling sparks
// before it, the clouds at the horizon.
TEST_F(RenderSceneTest, TheEffectsSceneMatchesItsGolden) {
  std::string renderer;
  {
    MB2_OPEN_GL_DISPLAY(display);
    renderer = display->Renderer();
  }
  CTestTempFolder tmp;
  ASSERT_EQ(RunTool(tmp.Path(), "--scene effects --out '" + tmp / "shot.png'", tmp / "out.txt", {"LP_NUM_THREADS=2"}),
            0)
      << tmp.ReadFile("stderr.txt");
  CTestImage image;
  std::string error;
  ASSERT_TRUE(image.ReadPng(tmp / "shot.png", &error)) << error;
  EXPECT_EQ(image.Width(), 640u);
  EXPECT_EQ(image.Height(), 480u);
  MB2_EXPECT_GOLDEN(image, "renderscene", "effects", renderer);
}

// A replay of 300 steps rendered at step 250 by two processes gives the same
// PNG bytes, and with one llvmpipe thread too.
TEST_F(RenderSceneTest, AReplayRendersToTheSameBytesInEveryProcessAndThreadCount) {
  {
    MB2_OPEN_GL_DISPLAY(display);
  }
  CTestTempFolder tmp;
  const std::string recorded = tmp / "recorded";
  std::filesystem::create_directories(recorded);
  {
    SSkirmishOptions options;
    options.seed = 1;
    options.folder = recorded;
    options.tally = false;
    options.replayPath = recorded + "/r.rpl";
    CSkirmish game(options);
    game.Run(300);
  }
  // Each run in a copy of its own: every run writes the content into its folder.
  const char* names[3] = {"a", "b", "one"};
  std::vector<std::unique_ptr<CTestProcess>> runs;
  for (const char* name : names) {
    const std::string folder = tmp / name;
    std::filesystem::copy(recorded, folder, std::filesystem::copy_options::recursive);
    const std::string command = std::string("exec '") + MB2_RENDERSCENE_BINARY + "' --replay '" + folder +
                                "/r.rpl' --step 250 --folder '" + folder + "' --out '" + folder + "/shot.png' > /dev/null";
    const std::string threads = std::string("LP_NUM_THREADS=") + (std::string(name) == "one" ? "1" : "2");
    runs.push_back(std::make_unique<CTestProcess>(std::vector<std::string>{"/bin/sh", "-c", command}, folder,
                                                  std::vector<std::string>{threads}, folder + "/stderr.txt"));
  }
  for (size_t n = 0; n < runs.size(); ++n)
    EXPECT_EQ(runs[n]->Wait(std::chrono::seconds(600)), 0) << ReadBytes(tmp / names[n] + std::string("/stderr.txt"));
  const std::string a = ReadBytes(tmp / "a/shot.png");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == ReadBytes(tmp / "b/shot.png")) << "two processes";
  EXPECT_TRUE(a == ReadBytes(tmp / "one/shot.png")) << "one llvmpipe thread";
}

// The harness frame on the count-only recorder: its draws counted by material
// type hold the rings of 20 figures (dynamic decals) and the health bars of
// all 200 (textured quads, with the effects' billboards); counted by pass,
// the flat shades of the figures near the camera. Fires and arrows
// draw with materials they share (the fire's glow is a textured billboard
// like the bars, the arrow a masked-colour model like the figures), so they
// are found among the visuals in the camera's view instead: the fire of a
// damaged building and a flying projectile.
TEST_F(RenderSceneTest, TheHarnessFrameHoldsFireProjectileRingsHealthBarsAndFlatShades) {
  CRenderSceneDisplay display(ERenderSceneDevice::CountOnly, 640, 480);
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  SRenderHarnessOptions harness;
  std::unique_ptr<CSkirmish> game = StartHarnessScene(harness);
  CRenderSceneWorld world(game->Game(), RenderHarnessFront());
  ApplyHarnessMarks(*game, world.Vis(), harness.ringsPerSide);
  world.RebuildSky();
  SDspFrameStats* stats = SDspFrameStats::Get();
  ASSERT_NE(stats, nullptr);
  stats->tallyMaterials = true;
  for (int frame = 0; frame < 3; ++frame) world.Frame(display);
  stats->tallyMaterials = false;
  std::string tally;
  for (const auto& [type, draws] : stats->drawsByMaterial) tally += " " + std::to_string(type) + ":" + std::to_string(draws);
  EXPECT_EQ(stats->MaterialDraws(kDspMtlDecalDynamic), 2 * harness.ringsPerSide) << tally;
  EXPECT_GE(stats->MaterialDraws(kDspMtlTextured), 2 * harness.figuresPerSide) << tally;
  // Only the figures near the iso camera that scenery may cover are drawn
  // again as flat shades (here none stands behind a building or tree).
  std::string passes;
  for (const auto& [pass, draws] : stats->drawsByPass) passes += " " + std::to_string(pass) + ":" + std::to_string(draws);
  EXPECT_LT(stats->PassDraws(kDspPassFlatShade), harness.figuresPerSide) << passes;

  CGeoCamera camera = world.View()->GetCamera();
  camera.ScaleDepth(world.Vis().GetMaxDistance());
  const auto inView = [&](const CDrwNode* node) {
    const CDrwBounds& bounds = node->GetBounds();
    return bounds.IsValid(kDrwBoundsDrawn) && camera.IsBoxVisible(bounds.box[kDrwBoundsDrawn]);
  };
  uint32_t fires = 0, projectiles = 0;
  for (const auto& [ref, node] : CVisManager::Instance()->GetVisuals()) {
    if (!inView(node)) continue;
    if (const auto* building = dynamic_cast<const CVisBuilding*>(node)) fires += building->GetFires().size();
    if (dynamic_cast<const CVisProjectile*>(node)) ++projectiles;
  }
  EXPECT_GE(fires, 1u);
  EXPECT_GE(projectiles, 1u) << game->Main().GetIdAdministration().GetCategoryCount(kGdCategoryProjectile)
                             << " projectiles in the game";

  // The sea lies below the ground and beyond the picture: nothing mirrors
  // the figures. Raised into its bays and the band beyond the border, it
  // does (from the frame after the one that floods its grid).
  const auto reflected = [&] {
    for (int frame = 0; frame < 2; ++frame) world.Frame(display);
    return world.Vis().GetRenderState()->GetPasses().GetStatistics().reflectionItems;
  };
  EXPECT_EQ(reflected(), 0u);
  CVisOcean* ocean = world.Vis().GetOcean();
  ASSERT_NE(ocean, nullptr);
  ocean->SetWaterLevel(1.0f);
  EXPECT_GE(reflected(), 2 * harness.figuresPerSide);
}

namespace {

bool HasDefine(const std::optional<SDspProgramDesc>& program, const char* define) {
  return program && std::find(program->defines.begin(), program->defines.end(), define) != program->defines.end();
}

bool SameVector(const std::optional<std::array<float, 4>>& got, const float* expected) {
  if (!got) return false;
  for (int i = 0; i < 4; ++i) {
    if (std::fabs((*got)[i] - expected[i]) > 1e-5f * std::max(1.0f, std::fabs(expected[i]))) return false;
  }
  return true;
}

// The harness scene without rings, run on a display of its own kind.
struct CRinglessHarness {
  explicit CRinglessHarness(ERenderSceneDevice device) : display(device, 640, 480) {
    SRenderHarnessOptions harness;
    harness.ringsPerSide = 0;
    game = StartHarnessScene(harness);
  }
  CRenderSceneDisplay display;
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSkirmish> game;
};

}  // namespace

// The harness frame on the recorder. The shadow map is drawn from the sun:
// every caster writes the published depth row with the published slope
// bias, and the casters come from the whole scene between the view and the
// sun, some of them off the screen. A figure turning invisible (the game's
// broadcast, as its trance sends it) brings the normals pass of its outline;
// turning visible again ends it.
TEST_F(RenderSceneTest, TheShadowPassDrawsTheSunsDepthAndAnInvisibleFigureBringsTheNormalsPass) {
  CRinglessHarness scene(ERenderSceneDevice::Record);
  CRenderSceneDisplay& display = scene.display;
  CSkirmish* game = scene.game.get();
  CRenderSceneWorld world(game->Game(), RenderHarnessFront());
  CDspRecordDevice* device = display.Recorder();
  ASSERT_NE(device, nullptr);
  // The noon sun: its shadows reach in from off the screen.
  CVisTime::Instance()->SetDayTime(0.5f);
  world.Frame(display);
  const size_t first = device->GetDraws().size();
  world.Frame(display);

  CTrnMain* terrain = world.Vis().GetRenderState()->GetTerrainMain();
  ASSERT_NE(terrain, nullptr);
  const CTrnShadowMap* shadow = terrain->GetDisplay() ? terrain->GetDisplay()->GetShadowMap() : nullptr;
  ASSERT_TRUE(shadow && shadow->GetRenderList());
  const float* row = shadow->GetTextureMatrix() + 8;
  const float* bias = shadow->GetShaderConstants() + 16;
  uint32_t casts = 0, right = 0;
  for (size_t i = first; i < device->GetDraws().size(); ++i) {
    const SDspRecordDraw& draw = device->GetDraws()[i];
    if (!HasDefine(draw.state.vertexProgram, "SHADOWMAP")) continue;
    ++casts;
    // The plain and the skinned variants' registers.
    const bool plain = SameVector(draw.GetVertexConstant(12), row) && SameVector(draw.GetVertexConstant(10), bias);
    const bool skinned = SameVector(draw.GetVertexConstant(87), row) && SameVector(draw.GetVertexConstant(85), bias);
    right += plain || skinned ? 1 : 0;
  }
  EXPECT_GT(casts, 0u);
  EXPECT_EQ(right, casts);

  // Draws of visuals that the view does not hold (the list keeps the drawn
  // nodes below the visuals).
  const std::vector<CDrwNode*>& visible = world.Vis().GetScene()->GetVisible();
  uint32_t offScreen = 0;
  const auto& entries = shadow->GetRenderList()->GetEntries();
  for (uint32_t i = 0; i < entries.GetCount(); ++i) {
    const CDrwNode* visual = entries[i].node;
    if (!visual) continue;
    while (visual->GetParent()) visual = visual->GetParent();
    if (std::find(visible.begin(), visible.end(), visual) == visible.end()) ++offScreen;
  }
  EXPECT_GT(offScreen, 0u) << entries.GetCount() << " entries";

  CGdFigure* figure = nullptr;
  for (const auto& [ref, node] : CVisManager::Instance()->GetVisuals()) {
    const auto* visual = dynamic_cast<const CVisFigureBase*>(node);
    if (visual && visual->GetFigure() && std::find(visible.begin(), visible.end(), node) != visible.end()) {
      figure = visual->GetFigure();
      break;
    }
  }
  ASSERT_NE(figure, nullptr);
  // The scenes the frame begins: one more for the normals pass.
  const auto views = [&] {
    world.Frame(display);
    return world.Vis().GetRenderState()->GetPasses().GetStatistics().views;
  };
  const uint32_t plain = views();
  figure->NotifyInvisibilityChanged(1);
  EXPECT_EQ(views(), plain + 1);
  // The normals pass collects what the main camera sees, the invisible
  // figure's own draws among them.
  const CDrwRenderList* normals = world.Vis().GetRenderState()->GetPasses().GetDepthList();
  ASSERT_NE(normals, nullptr);
  EXPECT_EQ(normals->GetPassMask(), uint32_t(kDspPassNormals));
  EXPECT_GT(normals->GetStatistics().items, 0u);
  const CDrwNode* invisible = CVisManager::Instance()->GetVisual(figure->GetRef());
  uint32_t own = 0;
  for (uint32_t i = 0; i < normals->GetEntries().GetCount(); ++i) {
    const CDrwNode* node = normals->GetEntries()[i].node;
    while (node && node != invisible) node = node->GetParent();
    own += node ? 1 : 0;
  }
  EXPECT_GT(own, 0u);
  figure->NotifyInvisibilityChanged(0);
  EXPECT_EQ(views(), plain);
}

// The harness frame on the recorder: every entry of the main list that the
// scene lights takes the frame's lighting environment (the HDR-exponent
// flag, the vision scale, exposure times direct modifier), the terrain's
// atmosphere and the light bounced off the ground; with the fog of war
// shown, the harness's unexplored land dims every entry and drops those the
// fog hides.
TEST_F(RenderSceneTest, TheMainListLightsItsEntriesByTheTerrainTheFogOfWarAndTheSky) {
  CRinglessHarness scene(ERenderSceneDevice::Record);
  CRenderSceneDisplay& display = scene.display;
  CSkirmish* game = scene.game.get();
  CRenderSceneWorld world(game->Game(), RenderHarnessFront());
  world.Frame(display);
  world.Frame(display);
  CVisRenderState& render = *world.Vis().GetRenderState();
  const CTrnAtmosphere& a = render.GetAtmosphere();
  CTrnMain* terrain = render.GetTerrainMain();
  ASSERT_NE(terrain, nullptr);
  const float* atmosphere = terrain->GetAtmosphere();
  ASSERT_NE(atmosphere, nullptr);
  const CDrwRenderList* list = render.GetPasses().GetMainList();
  ASSERT_NE(list, nullptr);
  uint32_t lit = 0, bounced = 0, grounded = 0;
  for (uint32_t i = 0; i < list->GetEntries().GetCount(); ++i) {
    const SDrwRenderEntry& e = list->GetEntries()[i];
    if (!e.node || (e.flags & kDrwNodeOwnDrawParams)) continue;
    const SDspDrawParams& p = list->GetDrawParams(e.paramIndex);
    ++lit;
    EXPECT_EQ(p.flag, a.dayNight.ignoreHDRExponents);
    EXPECT_FLOAT_EQ(p.scales[0], a.exposure.visionScale);
    EXPECT_FLOAT_EQ(p.scales[1], a.exposure.exposureValue * a.exposure.directModifier);
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(p.extra[k / 4][k % 4], atmosphere[k]) << k;
    if (e.flags & kDrwNodeFogDarkened) {
      ++grounded;
      bounced += p.directional[9] > 0.0f && p.directional[10] > 0.0f && p.directional[11] > 0.0f ? 1 : 0;
    }
    EXPECT_EQ(e.visibility, 255u);
  }
  EXPECT_GT(lit, 100u);
  EXPECT_GT(grounded, 100u);
  EXPECT_EQ(bounced, grounded);
  // The environment is the sky's own, not the neutral one.
  EXPECT_NE(a.exposure.visionScale, 1.0f);

  world.Vis().SetFOWDisplayFlag(true, true);
  world.Frame(display);
  uint32_t dimmed = 0, seen = 0;
  for (uint32_t i = 0; i < list->GetEntries().GetCount(); ++i) {
    const SDrwRenderEntry& e = list->GetEntries()[i];
    if (!e.node) continue;
    ++seen;
    EXPECT_FALSE(e.flags & kDrwNodeFogHidden);
    dimmed += e.visibility <= 80u ? 1 : 0;
  }
  EXPECT_GT(seen, 100u);
  EXPECT_EQ(dimmed, seen);
}

// In debug mode the culling filter comes from the configuration: with a
// minimum screen area no visual reaches and a distance beyond the whole
// scene, the area does not apply anywhere and every visual the camera sees
// is offered to the frame's list; a distance of 0 lets the area cull them.
TEST_F(RenderSceneTest, TheConfiguredDistanceOfTheMinimumScreenAreaReachesTheFrame) {
  CRinglessHarness scene(ERenderSceneDevice::CountOnly);
  CRenderSceneDisplay& display = scene.display;
  CSkirmish* game = scene.game.get();
  // The configuration of this test's user folder (an earlier test's folder
  // is gone).
  CConfig::Destroy();
  // The cull values are read in debug mode, which needs the debug switch
  // file in the working folder (the skirmish's own).
  std::ofstream("dbg.dat").put('\n');
  const auto offered = [&](float distance, uint32_t& visible) {
    CConfig::Instance()->SetInt("VisMain", "debugmode", 1);
    CConfig::Instance()->SetFloat("VisMain", "FilterMinScreenArea", 1.0f);
    CConfig::Instance()->SetFloat("VisMain", "FilterMinScreenAreaMinDistance", distance);
    CRenderSceneWorld world(game->Game(), RenderHarnessFront());
    world.Frame(display);
    CConfig::Instance()->SetInt("VisMain", "debugmode", 0);
    visible = 0;
    for (const CDrwNode* node : world.Vis().GetScene()->GetVisible()) visible += node->GetBounds().IsValid(0) ? 1 : 0;
    return world.Vis().GetRenderState()->GetPasses().GetMainList()->GetStatistics().nodesOffered;
  };
  uint32_t visible = 0;
  const uint32_t everywhere = offered(1.0e6f, visible);
  EXPECT_EQ(everywhere, visible);
  const uint32_t nowhere = offered(0.0f, visible);
  EXPECT_LT(nowhere, everywhere);
  std::remove("dbg.dat");
  CConfig::Destroy();
}
