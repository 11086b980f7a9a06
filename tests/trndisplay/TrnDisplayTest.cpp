#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspSettings.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "geo/TrnHeightField.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TestProjection.h"
#include "support/TrnTestTerrain.h"
#include "trn/TrnData.h"
#include "trn/TrnDisplay.h"
#include "trn/TrnDisplayAdapter.h"
#include "trn/TrnMain.h"
#include "trn/TrnVertices.h"
#include "trn/shaders/ShaderFamilies.h"

namespace {

// A 32-cell sector at a chosen distance, with `triangles` triangles of each
// of its combinations.
class CFakeSector final : public CTrnSector {
 public:
  CFakeSector(CTrnData& data, int32_t x, int32_t y, float distance, std::vector<uint32_t> combinations = {},
              uint32_t triangles = 1)
      : CTrnSector(data, STrnSectorOrigin(x, y), 32, 32), m_combinations(std::move(combinations)),
        m_triangles(triangles) {
    m_distance = distance;
  }
  uint32_t GetCombinationVertices(uint32_t combination, STrnVertex* destination, uint32_t room) const override {
    const uint32_t count = 3 * m_triangles;
    for (uint32_t c : m_combinations) {
      if (c != combination) continue;
      if (room < count) return 0;
      for (uint32_t i = 0; i < count; ++i) destination[i].x = static_cast<int16_t>(m_origin.ix);
      return count;
    }
    return 0;
  }
  void CountCombinations(CTrnCombinationCounts& counts) const override {
    for (uint32_t c : m_combinations) counts.Add(c, m_triangles);
  }
  void BindHeightStream(CDspView*) const override {}

 private:
  std::vector<uint32_t> m_combinations;
  uint32_t m_triangles;
};

struct SDisplayFixture {
  CTestRecordDisplay display;
  CTestTerrain terrain{256, 256, 5, 0.0f};
  CTrnData data{terrain.Heights(), terrain.Map()};
  std::unique_ptr<CTrnDisplay> trn;
  std::vector<std::unique_ptr<CFakeSector>> owned;
  std::vector<CTrnSector*> sectors;

  SDisplayFixture() {
    if (!display.CreateDevice(800, 600)) return;
    trn = std::make_unique<CTrnDisplay>(display.Main(), nullptr, &data);
    trn->SetCellSize(1.0f, 1.0f);
    trn->SetMapSize(256.0f, 256.0f);
    trn->SetNearDistance(120.0f);
  }
  CFakeSector& Add(int32_t x, int32_t y, float distance, std::vector<uint32_t> combinations = {}) {
    owned.push_back(std::make_unique<CFakeSector>(data, x, y, distance, std::move(combinations)));
    sectors.push_back(owned.back().get());
    return *owned.back();
  }
  const STrnLodEntry* EntryAt(int32_t x, int32_t y) const {
    for (const STrnLodEntry& e : trn->GetLodEntries()) {
      if (e.rect.x0 == x && e.rect.y0 == y) return &e;
    }
    return nullptr;
  }
};

}  // namespace

TEST(TrnDisplay, NearDistanceSetsTheBudgetAndNeverFallsBelowNinety) {
  SDisplayFixture f;
  ASSERT_NE(f.trn, nullptr);
  struct SCase {
    float distance;
    float near;
    uint32_t budget;
  };
  const SCase cases[] = {{127.0f, 127.0f, 35000}, {128.0f, 128.0f, 70000}, {90.0f, 90.0f, 35000},
                         {60.0f, 90.0f, 35000},   {0.0f, 90.0f, 35000},    {156.0f, 156.0f, 105000}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.distance);
    f.trn->SetNearDistance(c.distance);
    EXPECT_EQ(f.trn->GetNearDistance(), c.near);
    EXPECT_EQ(f.trn->GetBudget(), c.budget);
  }
  // A clamped distance still prepares: the lock of its buffer succeeds.
  f.trn->SetNearDistance(10.0f);
  f.Add(0, 0, 5.0f, {3});
  f.trn->Prepare(f.sectors, 800.0f);
  ASSERT_EQ(f.trn->GetBatches().size(), 1u);
  EXPECT_EQ(f.trn->GetBatches()[0].vertexCount, 3);
  EXPECT_EQ(f.display.CountLogLines("locking dynamic vertices failed"), 0u);
}

// With near 120: 120 cells is near, just beyond level 1, 240 level 2, 1920
// and more level 5 (prepared, not drawn); at the draw distance skipped.
TEST(TrnDisplay, PrepareSortsSectorsIntoNearAndLevelsByDistance) {
  SDisplayFixture f;
  ASSERT_NE(f.trn, nullptr);
  f.Add(0, 0, 120.0f);
  f.Add(64, 0, 121.0f);
  f.Add(128, 0, 240.0f);
  f.Add(192, 0, 1920.0f);
  f.Add(0, 64, 5000.0f);
  f.Add(64, 64, 3000.0f);  // exactly the draw distance
  f.trn->Prepare(f.sectors, 3000.0f);
  ASSERT_EQ(f.trn->GetNearSectors().size(), 1u);
  EXPECT_EQ(f.trn->GetNearSectors()[0], f.sectors[0]);
  ASSERT_EQ(f.trn->GetLodEntries().size(), 3u);
  EXPECT_EQ(f.EntryAt(64, 0)->level, 1u);
  EXPECT_EQ(f.EntryAt(128, 0)->level, 2u);
  EXPECT_EQ(f.EntryAt(192, 0)->level, 5u);
  EXPECT_EQ(f.EntryAt(0, 64), nullptr);
  const STrnDisplayStatistics& s = f.trn->GetStatistics();
  EXPECT_EQ(s.one, 0x3F800000u);
  EXPECT_EQ(s.sectors, 4u);
  EXPECT_EQ(s.nearSectors, 1u);
  EXPECT_EQ(s.lodSectors, 3u);

  struct SLevel {
    float cells;
    uint32_t level;
  };
  for (const SLevel& c : {SLevel{120.5f, 1}, {239.0f, 1}, {240.0f, 2}, {480.0f, 3}, {960.0f, 4}, {1919.0f, 4},
                          {1920.0f, 5}, {100000.0f, 5}}) {
    EXPECT_EQ(CTrnDisplay::LodLevel(c.cells, 120.0f), c.level) << c.cells;
  }
}

// A near sector sharing an edge with a level-1 sector is a level-0 patch (the
// fifth counter); stitch bits mark coarser neighbours of levels below 4.
TEST(TrnDisplay, NeighboursMakeLevelZeroPatchesAndStitches) {
  SDisplayFixture f;
  ASSERT_NE(f.trn, nullptr);
  f.Add(0, 0, 100.0f, {2});    // near, beside the level-1 sector at x + 32
  f.Add(32, 0, 130.0f);        // level 1; level 2 at x + 32, level 1 at y + 32
  f.Add(64, 0, 250.0f);        // level 2
  f.Add(32, 32, 130.0f);       // level 1
  f.Add(160, 160, 1000.0f);    // level 4, beside level 5
  f.Add(192, 160, 2000.0f);    // level 5
  f.Add(128, 128, 100.0f, {2});  // near, no far neighbour
  f.trn->Prepare(f.sectors, 3000.0f);

  ASSERT_NE(f.EntryAt(0, 0), nullptr);
  EXPECT_EQ(f.EntryAt(0, 0)->level, 0u);
  EXPECT_EQ(f.EntryAt(0, 0)->stitch, 2u);  // the level-1 sector at x + 32 is coarser
  EXPECT_EQ(f.EntryAt(32, 0)->stitch, 2u);
  EXPECT_EQ(f.EntryAt(32, 32)->stitch, 0u);  // equal level below, nothing beside
  EXPECT_EQ(f.EntryAt(64, 0)->stitch, 0u);
  EXPECT_EQ(f.EntryAt(160, 160)->stitch, 0u);
  EXPECT_EQ(f.trn->GetStatistics().nearAsLevel0, 1u);
  ASSERT_EQ(f.trn->GetNearSectors().size(), 1u);
  EXPECT_EQ(f.trn->GetNearSectors()[0]->GetRect().x0, 128);
  // Only the sector left near counts its triangles.
  ASSERT_EQ(f.trn->GetBatches().size(), 1u);
  EXPECT_EQ(f.trn->GetBatches()[0].vertexCount, 3);
}

// One batch per combination in ascending index; past the 70th contributing
// sector another batch starts (the triangles are never dropped).
TEST(TrnDisplay, BatchesFollowCombinationsAndSplitPastSeventySectors) {
  SDisplayFixture f;
  ASSERT_NE(f.trn, nullptr);
  for (int32_t i = 0; i < 75; ++i) f.Add((i % 8) * 32, (i / 8) * 32, 10.0f, {40, 7});
  f.Add(0, 224, 10.0f, {12});
  f.trn->Prepare(f.sectors, 800.0f);
  const std::vector<STrnBatch>& b = f.trn->GetBatches();
  ASSERT_EQ(b.size(), 5u);
  EXPECT_EQ(b[0].combination, 7);
  EXPECT_EQ(b[0].sectors, 70u);
  EXPECT_EQ(b[0].firstVertex, 0);
  EXPECT_EQ(b[0].vertexCount, 210);
  EXPECT_EQ(b[1].combination, 7);
  EXPECT_EQ(b[1].sectors, 5u);
  EXPECT_EQ(b[1].firstVertex, 210);
  EXPECT_EQ(b[1].vertexCount, 15);
  EXPECT_EQ(b[2].combination, 12);
  EXPECT_EQ(b[2].firstVertex, 225);
  EXPECT_EQ(b[2].vertexCount, 3);
  EXPECT_EQ(b[3].combination, 40);
  EXPECT_EQ(b[3].sectors, 70u);
  EXPECT_EQ(b[4].sectors, 5u);
  EXPECT_EQ(b[4].firstVertex, 438);
  EXPECT_EQ(f.trn->GetStatistics().combinationsDrawn, 3u);
}

TEST(TrnDisplay, CombinationsOrderByTextureCounts) {
  SDisplayFixture f;
  ASSERT_NE(f.trn, nullptr);
  for (uint32_t i = 0; i < 32; ++i) f.trn->SetTextureCount(i, 0);
  f.trn->SetTextureCount(5, 100);
  f.trn->SetTextureCount(7, 50);
  f.trn->SetTextureCount(9, 10);
  f.trn->SortCombinations();
  const STrnCombination& c = f.trn->GetCombinations().Get(f.trn->FindCombination(1u << 9));
  EXPECT_EQ(c.textures[0], 5);
  EXPECT_EQ(c.textures[1], 7);
  EXPECT_EQ(c.textures[2], 9);
}

TEST(TrnDisplay, FlatGroundGivesTheUprightUnoccludedTexelAndSpotsFadeOut) {
  CTestTerrain flat(64, 64, 1, 0.0f);
  for (bool model20 : {false, true}) {
    EXPECT_EQ(CTrnDisplay::NormalTexel(flat.Heights(), 10, 20, model20), 0xFF80FF80u);
  }
  // A lone peak tilts the normals of the cells at its corner and occludes
  // the ground a few cells away.
  flat.SetHeight(32, 32, 8.0f);
  EXPECT_NE(CTrnDisplay::NormalTexel(flat.Heights(), 31, 32, true) & 0xFFFFFF, 0x80FF80u);
  const uint32_t away = CTrnDisplay::NormalTexel(flat.Heights(), 28, 32, true);
  EXPECT_EQ(away & 0xFFFFFF, 0x80FF80u);
  EXPECT_LT(away >> 24, 255u);

  EXPECT_GE(CTrnDisplay::SpotTexel(31, 31, 64), 250);
  EXPECT_EQ(CTrnDisplay::SpotTexel(0, 0, 64), 0);
  EXPECT_EQ(CTrnDisplay::SpotTexel(63, 0, 64), 0);
}

// A light below the terrain or of range 0 adds nothing; one above gives six
// vertices over its footprint with the falloff of its height.
TEST(TrnDisplay, LightMapVerticesComeOnlyFromLightsAboveTheGround) {
  CTestTerrain flat(64, 64, 1, 0.0f);
  STrnLightEnvironment environment;
  environment.visionScale = 2.0f;
  environment.exposure = 0.5f;
  std::vector<STrnPointLight> lights(3);
  lights[0].centre = {10.0f, -1.0f, 10.0f};  // below
  lights[0].range = 8.0f;
  lights[1].centre = {20.0f, 4.0f, 20.0f};   // range 0
  lights[1].range = 0.0f;
  lights[2].centre = {30.0f, 2.0f, 40.0f};
  lights[2].range = 8.0f;
  lights[2].color[1] = 0.5f;
  lights[2].exponent = 2.0f;
  STrnLightVertex out[18];
  const uint32_t count = CTrnDisplay::BuildLightVertices(lights, environment, flat.Heights(), nullptr, true, out, 18);
  ASSERT_EQ(count, 6u);
  const float d = 2.0f / 8.0f;
  const float r = 8.0f * d / (d + 0.125f);
  const float falloff = std::sqrt((1.0f - d * d) / (31.0f * d * d + 1.0f));
  const float brightness = std::sqrt(4.0f * 0.5f) * falloff / 3.0f;
  EXPECT_FLOAT_EQ(out[0].x, 30.0f - r);
  EXPECT_FLOAT_EQ(out[0].z, 40.0f - r);
  EXPECT_FLOAT_EQ(out[2].x, 30.0f + r);
  EXPECT_FLOAT_EQ(out[2].z, 40.0f + r);
  EXPECT_FLOAT_EQ(out[5].u, 0.0f);
  EXPECT_FLOAT_EQ(out[5].v, 1.0f);
  EXPECT_FLOAT_EQ(out[0].color[0], brightness);
  EXPECT_FLOAT_EQ(out[0].color[1], brightness * 0.5f);
  // Ignoring exponents takes the vision scale itself; the model-1 factor is 1/2.
  environment.ignoreExponents = true;
  ASSERT_EQ(CTrnDisplay::BuildLightVertices(lights, environment, flat.Heights(), nullptr, false, out, 18), 6u);
  EXPECT_FLOAT_EQ(out[0].color[0], std::sqrt(2.0f * 0.5f) * falloff / 2.0f);
}

// The light map adds each light onto what it holds by the screen blend,
// source x (1 - destination colour) + destination: over its black clear a
// light shows whole. The clear leaves alpha 1, so a destination-alpha factor
// would leave every light out.
TEST(TrnDisplay, TheLightMapScreenBlendsItsLightsOverItsClearBlack) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTestTerrain flat(64, 64, 1, 0.0f);
  CTrnData data(flat.Heights(), flat.Map());
  CTrnDisplay trn(display.Main(), nullptr, &data);
  trn.SetCellSize(1.0f, 1.0f);
  trn.SetMapSize(64.0f, 64.0f);
  SDspSettings settings = display.Main().GetEnabledSettings();
  settings.features &= ~0x10u;  // no fog of war: the lights' draw alone
  display.Main().ApplySettings(settings);
  std::vector<STrnPointLight> lights(1);
  lights[0].centre = {30.0f, 2.0f, 40.0f};
  lights[0].range = 8.0f;
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  const size_t before = display.Device()->GetDraws().size();
  trn.DrawLightMap(lights, STrnLightEnvironment(), nullptr);
  const auto& all = display.Device()->GetDraws();
  const std::vector<SDspRecordDraw> draws(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  display.Main().EndFrame();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].primitiveCount, 2u);
  EXPECT_EQ(draws[0].GetRenderState(D3DRS_SRCBLEND), std::optional<uint32_t>(10u));  // inverse destination colour
  EXPECT_EQ(draws[0].GetRenderState(D3DRS_DESTBLEND), std::optional<uint32_t>(2u));  // one
}

namespace {

bool Defines(const std::optional<SDspProgramDesc>& program, const char* define) {
  if (!program) return false;
  for (const std::string& d : program->defines) {
    if (d == define) return true;
  }
  return false;
}

// The draws of one colour pass over two near batches and two far patches (a
// third far sector at level 5 is prepared but not drawn).
struct SPassRun {
  std::vector<SDspRecordDraw> draws;
  STrnDisplayStatistics statistics;
  uint32_t fillAfter = 0;  // the state cache's fill code after the terrain drew
};

SPassRun RunColourPass(uint32_t shaderLimit, bool sky, uint32_t wireframe, const float* depthRow = nullptr) {
  SPassRun run;
  CTestRecordDisplay display(shaderLimit);
  if (!display.CreateDevice(800, 600)) return run;
  CTestTerrain terrain(256, 256, 5, 0.0f);
  CTrnData data(terrain.Heights(), terrain.Map());
  CTrnDisplay trn(display.Main(), nullptr, &data);
  trn.SetCellSize(1.0f, 1.0f);
  trn.SetMapSize(256.0f, 256.0f);
  trn.SetNearDistance(120.0f);
  CFakeSector near1(data, 0, 0, 10.0f, {4, 9});
  CFakeSector far1(data, 128, 0, 300.0f), far2(data, 160, 0, 700.0f), far5(data, 192, 192, 2500.0f);
  const std::vector<CTrnSector*> sectors = {&near1, &far1, &far2, &far5};
  CDspStdTexture skyCube(4, 4, 1, 0);
  STrnFrameLighting lighting;
  lighting.sky = sky ? &skyCube : nullptr;
  bool reset = false;
  if (!display.Main().BeginFrame(reset)) return run;
  trn.Prepare(sectors, 3000.0f);
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  view->BeginScene(kDspPassColor);
  const size_t before = display.Device()->GetDraws().size();
  trn.wireframe = wireframe;
  if (depthRow) {
    trn.DrawDepth(view, depthRow, STrnDrawSettings());
  } else {
    trn.Draw(view, lighting, STrnDrawSettings());
  }
  run.statistics = trn.GetStatistics();
  run.fillAfter = CDspRenderStateDX9::Get()->fill;
  const auto& draws = display.Device()->GetDraws();
  run.draws.assign(draws.begin() + static_cast<std::ptrdiff_t>(before), draws.end());
  view->EndScene();
  display.Main().EndFrame();
  return run;
}

}  // namespace

// Shader model 2 draws each kind once with the single-pass programs, and
// nothing without a sky; under a 0x104 limit with a sky the texture, light
// and fog passes are one merged pass; without a sky the texture and light
// passes follow each other, the light blending twice source x destination;
// the wireframe flag draws the texture pass alone in the wire colour.
TEST(TrnDisplay, ColourPassesPickTheirProgramsAndPasses) {
  struct SCase {
    const char* name;
    uint32_t limit;
    bool sky;
    uint32_t wireframe;
    std::vector<const char*> pixelClasses;  // per draw
  };
  const SCase cases[] = {
      {"single pass", 0, true, 0, {"TRN_PS_SP", "TRN_PS_SP", "TRN_PS_SP", "TRN_PS_SP"}},
      {"single pass without a sky", 0, false, 0, {}},
      {"multi-pass", 0x104, true, 0, {"TRN_PS_MERGED", "TRN_PS_MERGED", "TRN_PS_MERGED", "TRN_PS_MERGED"}},
      {"multi-pass without a sky", 0x104, false, 0,
       {"TRN_PS_TERRAIN", "TRN_PS_TERRAIN", "TRN_PS_LOD", "TRN_PS_LOD", "TRN_PS_LIGHT", "TRN_PS_LIGHT",
        "TRN_PS_LIGHT", "TRN_PS_LIGHT"}},
      {"wireframe", 0, true, 1, {"TRN_PS_WIRE", "TRN_PS_WIRE", "TRN_PS_WIRE", "TRN_PS_WIRE"}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SPassRun run = RunColourPass(c.limit, c.sky, c.wireframe);
    ASSERT_EQ(run.draws.size(), c.pixelClasses.size());
    // Whatever the passes, the terrain leaves solid fill (0xB01) to what draws after it.
    EXPECT_EQ(run.fillAfter, 0xB01u);
    for (size_t i = 0; i < run.draws.size(); ++i) {
      EXPECT_TRUE(Defines(run.draws[i].state.pixelProgram, c.pixelClasses[i])) << "draw " << i;
      EXPECT_EQ(run.draws[i].type, D3DPT_TRIANGLELIST) << "draw " << i;
      // The terrain hands its own family's source with every program; the
      // recorder keeps what each draw was given.
      EXPECT_EQ(run.draws[i].state.pixelProgram->source, kShaderFamilyTerrain.source) << "draw " << i;
      EXPECT_EQ(run.draws[i].state.vertexProgram->source, kShaderFamilyTerrain.source) << "draw " << i;
    }
    for (size_t i = 0; i < run.draws.size(); ++i) {
      if (!Defines(run.draws[i].state.pixelProgram, "TRN_PS_LIGHT")) continue;
      // The device's factors: destination colour (9) and source colour (3).
      EXPECT_EQ(run.draws[i].GetRenderState(D3DRS_SRCBLEND), 9u) << "draw " << i;
      EXPECT_EQ(run.draws[i].GetRenderState(D3DRS_DESTBLEND), 3u) << "draw " << i;
    }
    if (c.name == std::string("single pass")) {
      EXPECT_TRUE(Defines(run.draws[0].state.vertexProgram, "TRN_NEAR"));
      EXPECT_TRUE(Defines(run.draws[3].state.vertexProgram, "TRN_PATCH"));
      EXPECT_EQ(run.draws[3].op, EDspRecordOp::DrawIndexedPrimitive);
    }
  }
}

// The depth pass draws the same geometry with the depth programs and the
// view's depth row, no terrain textures.
TEST(TrnDisplay, TheDepthPassDrawsNearAndFarWithTheDepthRow) {
  const float row[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const SPassRun run = RunColourPass(0, true, 0, row);
  ASSERT_EQ(run.draws.size(), 4u);
  for (size_t i = 0; i < run.draws.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Defines(run.draws[i].state.vertexProgram, "TRN_VS_RTSM"));
    EXPECT_TRUE(Defines(run.draws[i].state.vertexProgram, i < 2 ? "TRN_NEAR" : "TRN_PATCH"));
    // The depth row is the vertex program's third parameter (c12).
    const auto depth = run.draws[i].GetVertexConstant(12);
    ASSERT_TRUE(depth.has_value());
    EXPECT_FLOAT_EQ((*depth)[3], 0.4f);
  }
  // Preparing baked the dirty map target's sectors.
  EXPECT_GT(run.statistics.bakes, 0u);
}

// The terrain main object built with the display's factory: the build sets
// the display up, the atmosphere reaches the fog constants, and a colour pass
// of the collected sectors draws and copies the statistics.
TEST(TrnDisplayAdapter, TheMainObjectBuildsAndDrawsThroughTheDisplay) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTrnMain main(TrnDisplayFactoryFor(display.Main()), &display.Main());
  CTestTerrain terrain(256, 256, 3, 10.0f);
  terrain.PaintPatches(0, 3);
  main.Build(terrain.Heights(), terrain.Map());
  auto* adapter = dynamic_cast<CTrnDisplayAdapter*>(main.GetDisplay());
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->Display().GetMapWidth(), 256u);
  main.SetNearSectorDistance(120.0f);
  EXPECT_EQ(adapter->Display().GetNearDistance(), 120.0f);

  const float terms[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  main.SetAtmosphere(terms);
  EXPECT_EQ(adapter->Display().fogExtinction[0], 1.0f);
  EXPECT_EQ(adapter->Display().fogPolynomial[1], 6.0f);
  EXPECT_EQ(adapter->Display().thirdColor[3], 12.0f);
  EXPECT_EQ(main.GetAtmosphere()[7], 8.0f);

  CDspStdTexture sky(4, 4, 1, 0);
  STrnFrameLighting lighting;
  lighting.sky = &sky;
  adapter->SetFrameLighting(lighting);
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  const CGeoTransform eye(MatrixLookAt({0.0f, -0.5f, 1.0f}, {0.0f, 1.0f, 0.0f}), {128.0f, 40.0f, 20.0f});
  main.CollectVisibleSectors(CGeoCamera(MatrixFrom4x3(eye.InverseRigid()) * TestProjection(1.0f, 1.3f, 0.5f, 4000.0f)));
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  ASSERT_TRUE(view->BeginScene(kDspPassColor));
  const size_t before = display.Device()->GetDraws().size();
  main.DrawColorPass(*view, nullptr);
  EXPECT_GT(display.Device()->GetDraws().size(), before);
  view->EndScene();
  display.Main().EndFrame();
  EXPECT_EQ(main.GetStatistics()[0], 0x3F800000u);
  EXPECT_GT(main.GetStatistics()[3], 0u);  // near sectors
  EXPECT_GT(main.GetStatistics()[4], 0u);  // far sectors
}

// A changed rectangle widened past the map's edge (as height changes are)
// wraps to the far columns and rows.
TEST(TrnDisplay, RegionsPastTheEdgeWrap) {
  SDisplayFixture f;
  ASSERT_NE(f.trn, nullptr);
  f.trn->UpdateRegion(f.data, {-1, -1, 1, 1});
  SDspLockedRect locked;
  ASSERT_TRUE(f.trn->GetNormalMap()->Lock(locked, kDspLockRead));
  const auto* last = reinterpret_cast<const uint32_t*>(locked.data + size_t(255) * locked.pitch);
  const uint32_t corner = last[255];
  const uint32_t first = reinterpret_cast<const uint32_t*>(locked.data)[0];
  f.trn->GetNormalMap()->Unlock();
  EXPECT_EQ(corner, 0xFF80FF80u);
  EXPECT_EQ(first, 0xFF80FF80u);
}
