// The fog of war of a skirmish as a player meets it, on llvmpipe: the
// human's worker walks out from its headquarters, and the ground it sees,
// the ground out of its sight and (in a campaign-mode game of the same map)
// the ground never explored are darkened by the terrain's light-map alpha
// as the coverage texture and its five taps give it, and by nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RenderScene.h"
#include "RenderSceneGlDisplay.h"
#include "Skirmish.h"
#include "base/GeoMatrix.h"
#include "content/TempFolder.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gd/GdMain.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/world/GdWorld.h"
#include "gd/core/GdPoint2.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogGameStart.h"
#include "log/LogGroups.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "support/DspTestImage.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMain.h"
#include "vis/main/VisMain.h"
#include "vis/view/VisTerrain.h"

// Named apart: the test files share unity sources.
namespace render_scene_fog {

constexpr uint32_t kHumanGlobalPlayer = 100;

// What the fog view shows of a cell: in sight, explored out of sight (the
// coverage map's explored x 5 / 16), never explored.
enum EFogKind { kInSight, kExplored, kUnexplored, kFogKinds };
const char* const kKindNames[kFogKinds] = {"in sight", "explored", "unexplored"};

// The terrain's factor for a shown value s (0-255) over a settled patch: the
// light map's alpha, cleared to 1, takes the centred tap at 0.4 over it and
// four taps at 0.15 added (8-bit target), and the terrain squares it.
double TerrainFactor(uint32_t shown) {
  const double s = shown / 255.0;
  double a = std::round((0.4 * s + 0.6) * 255.0);
  for (int i = 0; i < 4; ++i) a = std::min(255.0, a + 0.15 * s * 255.0);
  a = std::round(a) / 255.0;
  return a * a;
}

// A channel in the light the terrain computes in: sRGB decoded when the
// engine's colour space is linear (the frame is written with sRGB writes).
double Decoded(uint8_t v, bool linear) {
  const double c = v / 255.0;
  if (!linear) return c;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Encoded(double c, bool linear) {
  if (linear) c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
  return std::clamp(c, 0.0, 1.0) * 255.0;
}

// One point of the ground: its pixel with the fog of war shown and without.
struct SGroundPixel {
  uint8_t on[3], off[3];
};

struct SShot {
  SRenderSceneImage on, off;
  bool linear = false;
  // Per kind, the points of the ground of that kind in view.
  std::vector<SGroundPixel> ground[kFogKinds];
};

bool Project(const CDspView& view, const CGeoVector3& p, uint32_t width, uint32_t height, int& x, int& y) {
  const float(&m)[4][4] = view.GetSetup().GetViewProjection().m;
  float clip[4];
  for (int j = 0; j < 4; ++j) clip[j] = p.x * m[0][j] + p.y * m[1][j] + p.z * m[2][j] + m[3][j];
  if (clip[3] <= 0.0f) return false;
  x = int((clip[0] / clip[3] * 0.5f + 0.5f) * float(width));
  y = int((0.5f - clip[1] / clip[3] * 0.5f) * float(height));
  return x >= 0 && y >= 0 && x < int(width) && y < int(height);
}

// The kind of the ground at p when every cell within five of it shows the
// same settled value; kFogKinds otherwise (an edge, a fade).
EFogKind KindAt(const CTrnCoverageMap& coverage, const CGeoVector3& p) {
  const float cell = CGdWorld::kCellMetres;
  uint32_t shown = 256;
  for (int dz = -5; dz <= 5; ++dz)
    for (int dx = -5; dx <= 5; ++dx) {
      const CGeoVector3 q(p.x + float(dx) * cell, 0.0f, p.z + float(dz) * cell);
      if (q.x < 0.0f || q.z < 0.0f) return kFogKinds;
      const uint32_t v = coverage.GetVisibility(q);
      if (shown == 256) shown = v;
      if (v != shown) return kFogKinds;
    }
  if (shown == 255) return kInSight;
  if (shown == 255 * 5 / 16) return kExplored;
  if (shown == 0) return kUnexplored;
  return kFogKinds;
}

// A skirmish of the human's kit in `gameMode`: the worker nearest the
// headquarters walks `walk` metres towards the map's middle; after it has
// walked and the fog has settled, a frame with the fog of war shown as the
// game widget shows it and the next without.
SShot Shoot(CRenderSceneDisplay& display, uint32_t gameMode, float walk, uint32_t settleFrames) {
  SShot shot;
  SSkirmishOptions options;
  options.human = true;
  options.aiOff = true;
  options.creatures = 0;
  options.tally = false;
  options.gameMode = gameMode;
  CSkirmish game(options);
  CGdMain& main = game.Main();
  main.MakeCurrent();
  CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(kHumanGlobalPlayer);
  EXPECT_NE(human, nullptr);
  if (!human) return shot;
  CGdIdAdministration& registry = main.GetIdAdministration();
  CGeoVector3 home;
  CGdEntityIterator buildings(registry, kGdCategoryBuilding);
  while (CGdEntity* e = buildings.Next()) {
    if (e->GetOwner() == human->GetId()) home = static_cast<CGdBuilding*>(e)->GetPosition();
  }
  uint32_t worker = 0;
  float nearest = 1e9f;
  CGdEntityIterator figures(registry, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    auto* f = static_cast<CGdFigure*>(e);
    if (f->GetOwner() != human->GetId()) continue;
    const float d = (f->GetPosition() - home).Length();
    if (d < nearest) nearest = d, worker = f->GetId();
  }
  EXPECT_NE(worker, 0u) << "the human's kit has no figure";
  if (worker == 0) return shot;
  const float middle = float(options.cells) * CGdWorld::kCellMetres * 0.5f;
  CGeoVector3 toMiddle(middle - home.x, 0.0f, middle - home.z);
  toMiddle = toMiddle * (1.0f / toMiddle.Length());
  const CGeoVector3 goal = home + toMiddle * walk;
  CLogTypeBase& session = game.Game().GetSession();
  game.At(game.GetStep() + 1, [&session, worker, goal](CLogCmdSender& sender) {
    const uint16_t group = session.GetGroups()->SetGroupEntities({worker});
    sender.SendCmdGroupGoto(group, SLogPointList{SGdPoint2{goal.x, goal.z}}, 1, 1, 0);
  });

  // The camera between the headquarters and the goal, the farthest step.
  CRenderSceneWorld world(game.Game(), home + toMiddle * (walk * 0.5f));
  world.Vis().SetFOWDisplayFlag(true, true);
  // The glow adds a blurred copy of the bright ground masked by the ground's
  // own brightness, which the fog lowers twice over: with it the fogged
  // ground comes out a few levels darker still (ratios 0.824 and 0.345).
  // Held off, the picture is the terrain's alone.
  world.Vis().SetChainGlow(false);
  world.RebuildSky();
  main.MakeCurrent();
  const auto position = [&registry, worker] {
    const CGdEntity* e = registry.GetEntity(worker);
    return e ? static_cast<const CGdFigure*>(e)->GetPosition() : CGeoVector3(-1e6f, 0.0f, -1e6f);
  };
  // The walk at ten steps a second, a frame every fifth step (the visuals
  // follow the game between frames); then frames at thirty a second with a
  // step every third, for the fog's cycles of half a second to settle.
  for (uint32_t step = 0; step < 600 && (position() - goal).Length() > 3.0f; ++step) {
    game.Step(false);
    if (step % 5 == 0) world.Frame(display);
    main.MakeCurrent();
  }
  for (uint32_t frame = 0; frame < settleFrames; ++frame) {
    if (frame % 3 == 0) game.Step(false);
    world.Frame(display);
  }
  main.MakeCurrent();
  const CGeoVector3 at = position();
  EXPECT_LT((at - goal).Length(), 3.0f) << "the worker walked";
  world.Frame(display, &shot.on);
  world.Vis().SetFOWDisplayFlag(false, true);
  world.Frame(display, &shot.off);

  const CTrnMain* terrain = world.Vis().GetTerrainView()->GetTerrainMain();
  const CTrnCoverageMap& coverage = terrain->GetCoverageMap();
  shot.linear = CDspBaseMainDX9::Get()->GetColorSpace() == kDspColorSpaceLinear;
  const CGdWorld& gdWorld = *main.GetWorld();
  const CDspView& view = *world.View();
  // The ground on a grid of 1 m, away from the figures and buildings (whose
  // own fog darkening is not the terrain's).
  const float size = float(options.cells) * CGdWorld::kCellMetres;
  for (float z = 1.0f; z < size; z += 1.0f)
    for (float x = 1.0f; x < size; x += 1.0f) {
      const CGeoVector3 p(x, gdWorld.GetHeightAt(x, z), z);
      if ((p - at).Length() < 6.0f || (p - home).Length() < 14.0f) continue;
      int sx = 0, sy = 0;
      if (!Project(view, p, shot.on.width, shot.on.height, sx, sy)) continue;
      const EFogKind kind = KindAt(coverage, p);
      if (kind == kFogKinds) continue;
      const size_t i = (size_t(sy) * shot.on.width + size_t(sx)) * 4;
      SGroundPixel g;
      for (int ch = 0; ch < 3; ++ch) g.on[ch] = shot.on.rgba[i + ch], g.off[ch] = shot.off.rgba[i + ch];
      shot.ground[kind].push_back(g);
    }
  return shot;
}

// The fogged ground against the plain ground scaled by `factor` in the
// terrain's light: the points off by more than the pictures' tolerance in a
// channel, and the median ratio of green (for the figures).
struct SAgreement {
  size_t points = 0, off = 0, outliers = 0;
  double ratio = -1.0;
};
SAgreement Agreement(const std::vector<SGroundPixel>& ground, double factor, bool linear) {
  SAgreement a;
  a.points = ground.size();
  std::vector<double> ratios;
  for (const SGroundPixel& g : ground) {
    double largest = 0.0;
    for (int ch = 0; ch < 3; ++ch)
      largest = std::max(largest, std::fabs(double(g.on[ch]) - Encoded(factor * Decoded(g.off[ch], linear), linear)));
    a.off += largest > kTestGoldenTolerance + 0.5 ? 1 : 0;
    a.outliers += largest > kTestGoldenOutlier + 0.5 ? 1 : 0;
    if (g.off[1] > 8) ratios.push_back(Decoded(g.on[1], linear) / Decoded(g.off[1], linear));
  }
  if (!ratios.empty()) {
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    a.ratio = ratios[ratios.size() / 2];
  }
  return a;
}

}  // namespace render_scene_fog

// The skirmish explores the whole map at its start (a versus game), so out
// of the worker's sight lies explored ground only; the campaign mode's game
// of the same map leaves the ground no one has seen unexplored. The ratio of
// the fogged ground to the same ground without the fog, in linear light, is
// the light map's squared alpha: 1 in sight, (0.6 + 79/255)^2 out of sight,
// 0.6^2 never seen (on screen in sRGB: about 0.9 and 0.6 of the seen
// ground's levels).
TEST(RenderSceneFog, TheWorkersSightAndTheGroundBeyondItDarkenByTheLightMapsAlpha) {
  using namespace render_scene_fog;
  CTestTempFolder docs{true};
  MB2_OPEN_GL_DISPLAY(display);
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  struct SCase {
    uint32_t gameMode;
    bool unexplored;  // whether ground out of sight is never explored
  };
  for (const SCase c : {SCase{3, false}, SCase{1, true}}) {
    SCOPED_TRACE(c.gameMode);
    const SShot shot = Shoot(*display, c.gameMode, 40.0f, 45);
    if (HasFailure()) return;
    ASSERT_FALSE(shot.on.Empty());
    const double expected[kFogKinds] = {TerrainFactor(255), TerrainFactor(255 * 5 / 16), TerrainFactor(0)};
    SAgreement agree[kFogKinds];
    std::string figures;
    for (int k = 0; k < kFogKinds; ++k) {
      agree[k] = Agreement(shot.ground[k], expected[k], shot.linear);
      figures += std::string(kKindNames[k]) + ": " + std::to_string(agree[k].points) + " points, " +
                 std::to_string(agree[k].off) + " off by more than 2, " + std::to_string(agree[k].outliers) +
                 " by more than 8, ratio " + std::to_string(agree[k].ratio) + " (the light map " +
                 std::to_string(expected[k]) + "); ";
    }
    RecordProperty("mode" + std::to_string(c.gameMode), figures);
    SCOPED_TRACE(figures);
    // The shared rule of the pictures: at most 0.5 % of the points past the
    // tolerance and 0.1 % past the outlier bound.
    const auto agrees = [](const SAgreement& a) {
      return a.points > 50 && TestWithinGoldenShares(a.points, a.off, a.outliers);
    };
    EXPECT_TRUE(agrees(agree[kInSight]));
    if (c.unexplored) {
      EXPECT_TRUE(agrees(agree[kUnexplored]));
    } else {
      EXPECT_EQ(agree[kUnexplored].points, 0u) << "a versus game starts with the whole map explored";
      EXPECT_TRUE(agrees(agree[kExplored]));
    }
  }
}
