/*
 * Runs a grass node over a small field and checks which sectors it builds, what blades they hold
 * and which draws reach a render list. A fixture owns the ground, density and mask that the node
 * reads in place, so it has to outlive the node. A typical test calls Update with a camera, which
 * sets the window of sectors and fills those over new ground, then finds sectors by their place on
 * the world grid. Once sectors are built, new parameters need RebuildTemplates and then
 * RebuildAll, while a changed density map needs just RebuildAll.
 */
#include "pln/PlnGrass.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <memory>
#include <vector>

#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "geo/TrnHeightField.h"
#include "platform/display/DspRecordDevice.h"
#include "pln/PlnGrassMaterial.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TestProjection.h"

namespace {

// A 64 x 64 field over 512 m (cell 8 m, sector 16 m, 31 sector columns), a
// density map of one byte per 4 x 4 cells and a mask of one bit per cell.
struct SGrassFixture {
  CTrnHeightField heights{64, 64};
  std::vector<uint8_t> density = std::vector<uint8_t>(16 * 16, 100);
  std::vector<uint32_t> mask = std::vector<uint32_t>(2 * 64, ~0u);
  CPlnGrassShared shared;

  SGrassFixture() { heights.SetExtent(512.0f, 512.0f); }

  // The node gets raw pointers into density and mask, so a test may overwrite their elements but
  // must not resize them while a node lives.
  std::unique_ptr<CPlnGrassNode> Make() {
    return std::make_unique<CPlnGrassNode>(shared, "grass.dds", heights, SPlnGrassDensityMap{density.data(), 16, 16},
                                           SPlnGrassMask{mask.data(), 64, 64}, nullptr, nullptr);
  }
  // A row takes two words, and x picks the word and the bit in it: cell (25, 25) is word 25 x 2 +
  // 0 = 50, bit 25, and cell (40, 3) is word 7, bit 8.
  void SetMask(int x, int z, bool on) {
    uint32_t& w = mask[static_cast<size_t>(z) * 2 + static_cast<size_t>(x) / 32];
    w = on ? (w | 1u << (x & 31)) : (w & ~(1u << (x & 31)));
  }
};

CGeoTransform GrassCamera(float x, float z) {
  CGeoTransform t;
  t.translation = CGeoVector3(x, 10.0f, z);
  return t;
}

// The sector of the window at grid (a, b).
const CPlnGrassSector& SectorAt(const CPlnGrassNode& node, int32_t a, int32_t b) {
  // GetSector counts from the window's corner, so the origin is taken off first: with an origin of
  // -5, grid column -1 is window column 4. A place below the origin would wrap to a huge unsigned
  // index, so callers must ask for sectors near the camera.
  return node.GetSector(static_cast<uint32_t>(a - node.GetOriginColumn()),
                        static_cast<uint32_t>(b - node.GetOriginRow()));
}

// The fade is as wide as the gap between the two distances but ends at the near one: 120 - 95 = 25
// m, so it runs from 70 to 95 m, and 82.5 m gives (95 - 82.5) / 25 = 0.5.
TEST(PlnGrass, FadeEndsAtTheNearDistance) {
  SPlnGrassParameters p;
  p.fadeNear = 95.0f;
  p.fadeFar = 120.0f;
  const struct {
    float distance;
    float fade;
  } cases[] = {{0.0f, 1.0f}, {70.0f, 1.0f}, {82.5f, 0.5f}, {95.0f, 0.0f}, {300.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_NEAR(p.FadeAt(c.distance), c.fade, 1e-5f) << c.distance;
}

// The byte works as a percentage of the 40 template blades, capped at 100: 50 gives 20 blades,
// while 150 and 255 give no more than 40.
TEST(PlnGrass, DensityByteGivesItsShareOfTheTemplate) {
  const struct {
    uint8_t byte;
    uint32_t blades;
  } cases[] = {{0, 0}, {50, 20}, {100, 40}, {150, 40}, {255, 40}};
  for (const auto& c : cases) {
    SGrassFixture f;
    std::fill(f.density.begin(), f.density.end(), c.byte);
    auto node = f.Make();
    node->Update(GrassCamera(200.0f, 200.0f));
    const CPlnGrassSector& s = SectorAt(*node, 12, 12);
    EXPECT_EQ(s.GetTemplateCount(), 40u);
    EXPECT_EQ(s.GetBladeCount(), c.blades) << int(c.byte);
    EXPECT_EQ(const_cast<CPlnGrassSector&>(s).GetData().primitiveCount, static_cast<int32_t>(2 * c.blades));
  }
}

TEST(PlnGrass, SectorsOutsideTheMapDrawNothing) {
  SGrassFixture f;
  auto node = f.Make();
  node->Update(GrassCamera(4.0f, 4.0f));
  EXPECT_EQ(SectorAt(*node, -1, 3).GetBladeCount(), 0u);
  EXPECT_EQ(SectorAt(*node, 3, -2).GetBladeCount(), 0u);
  EXPECT_EQ(SectorAt(*node, 0, 0).GetBladeCount(), 40u);
  EXPECT_EQ(SectorAt(*node, 3, 3).GetBladeCount(), 40u);
}

// The window slides over the grid: sectors still inside it keep their object and are not built
// again, so the cost of a move is the number of grid places new to the window.
TEST(PlnGrass, OnlySectorsOverNewGroundRebuild) {
  const uint32_t side = 11;  // ceil(60 x 2.8 / 16)
  const struct {
    float x, z;
    // Sectors built by this move alone. Moves add up, each starting where the last one ended: x
    // goes 200, 201, 216, 216, 232, 616.
    uint64_t builds;
  } moves[] = {
      {201.0f, 203.0f, 0},                 // inside the same sector
      {200.0f + 16.0f, 203.0f, side},      // one border along x: one column
      {216.0f, 203.0f + 16.0f, side},      // one border along z: one row
      {216.0f + 16.0f, 219.0f + 16.0f, 2 * side - 1},  // a corner
      {216.0f + 400.0f, 219.0f, side * side},           // farther than the window
  };
  SGrassFixture f;
  auto node = f.Make();
  ASSERT_EQ(node->GetSide(), side);
  node->Update(GrassCamera(200.0f, 200.0f));
  EXPECT_EQ(node->GetBuildCount(), uint64_t(side) * side);
  // The corner move brings in a column of 11 and a row of 11 that share one sector, hence 21. The
  // last move goes from column 14 to column 38, more than the side of 11, so all 121 are built.
  for (const auto& m : moves) {
    const int32_t oldColumn = node->GetOriginColumn();
    const int32_t oldRow = node->GetOriginRow();
    std::vector<const CPlnGrassSector*> before;
    for (uint32_t r = 0; r < side; ++r)
      for (uint32_t c = 0; c < side; ++c) before.push_back(&node->GetSector(c, r));
    const uint64_t count = node->GetBuildCount();
    node->Update(GrassCamera(m.x, m.z));
    EXPECT_EQ(node->GetBuildCount() - count, m.builds) << m.x << " " << m.z;
    // Every sector still over the window keeps its place on the ground.
    for (uint32_t r = 0; r < side; ++r) {
      for (uint32_t c = 0; c < side; ++c) {
        const CPlnGrassSector& s = node->GetSector(c, r);
        EXPECT_EQ(s.GetColumn(), node->GetOriginColumn() + static_cast<int32_t>(c));
        EXPECT_EQ(s.GetRow(), node->GetOriginRow() + static_cast<int32_t>(r));
        const int32_t oc = s.GetColumn() - oldColumn;
        const int32_t orow = s.GetRow() - oldRow;
        if (oc >= 0 && orow >= 0 && oc < int32_t(side) && orow < int32_t(side)) {
          EXPECT_EQ(&s, before[static_cast<size_t>(orow) * side + static_cast<size_t>(oc)]);
        }
      }
    }
  }
}

// SetParameters stores values without touching built sectors. RebuildTemplates makes the blades
// anew from them, and RebuildAll then fills the sectors from the new templates.
TEST(PlnGrass, RebuildAllForcesEverySectorAndParametersWaitForIt) {
  SGrassFixture f;
  auto node = f.Make();
  node->Update(GrassCamera(200.0f, 200.0f));
  const uint64_t count = node->GetBuildCount();
  SPlnGrassParameters p = node->GetParameters();
  p.bladeCount = 10;
  node->SetParameters(p);
  node->Update(GrassCamera(200.0f, 200.0f));
  EXPECT_EQ(node->GetBuildCount(), count);
  EXPECT_EQ(SectorAt(*node, 12, 12).GetBladeCount(), 40u);
  node->RebuildTemplates();
  node->RebuildAll();
  EXPECT_EQ(node->GetBuildCount() - count, uint64_t(node->GetSide()) * node->GetSide());
  EXPECT_EQ(SectorAt(*node, 12, 12).GetBladeCount(), 10u);
  // Ten blades of four vertices; the 40 here counts vertices, not the former blades.
  EXPECT_EQ(SectorAt(*node, 12, 12).GetMesh().vertices.GetCount(), 40u);
}

TEST(PlnGrass, MaskedBladesAreDroppedAndTheRestFillTheSlotsInOrder) {
  SGrassFixture open;
  SGrassFixture gapped;
  // Sector (12, 12) covers cells 24-25 x 24-25; close two of its four.
  gapped.SetMask(24, 24, false);
  gapped.SetMask(25, 25, false);
  // Each fixture has its own seed counter, so both nodes give sector (12, 12) the same seed and
  // scatter the same blades; the mask is the one difference.
  auto full = open.Make();
  auto node = gapped.Make();
  node->Update(GrassCamera(200.0f, 200.0f));
  full->Update(GrassCamera(200.0f, 200.0f));
  const CPlnGrassSector& all = SectorAt(*full, 12, 12);
  const CPlnGrassSector& some = SectorAt(*node, 12, 12);
  std::vector<const CPlnGrassSector::SGrassVertex*> expected;
  // Picks from the open field the blades whose foot stands in an open cell, keeping their order.
  // Dividing by the 8 m cell and cutting the fraction gives the cell: a foot at x = 203 is in cell
  // 25.
  for (uint32_t k = 0; k < all.GetBladeCount(); ++k) {
    const auto* v = all.GetMesh().vertices.GetData() + 4 * k;
    const int cx = static_cast<int>(v->position[0] / 8.0f);
    const int cz = static_cast<int>(v->position[2] / 8.0f);
    if (!((cx == 24 && cz == 24) || (cx == 25 && cz == 25))) expected.push_back(v);
  }
  ASSERT_LT(expected.size(), all.GetBladeCount());
  ASSERT_GT(expected.size(), 0u);
  ASSERT_EQ(some.GetBladeCount(), expected.size());
  // A fresh template of the same seed holds the bytes every slot must keep.
  CPlnGrassSector reference(some.GetSeed());
  reference.RebuildTemplate(node->GetParameters());
  // Slot n takes its position from the n-th surviving blade, but its bytes and uv stay those the
  // template wrote into slot n. If blade 0 is masked and blade 1 is not, slot 0 stands where blade
  // 1 stood and keeps the bytes of slot 0.
  for (uint32_t n = 0; n < some.GetBladeCount(); ++n) {
    for (int i = 0; i < 4; ++i) {
      const auto& v = some.GetMesh().vertices.GetData()[4 * n + static_cast<uint32_t>(i)];
      const auto& r = reference.GetMesh().vertices.GetData()[4 * n + static_cast<uint32_t>(i)];
      EXPECT_EQ(v.position[0], expected[n]->position[0]);
      EXPECT_EQ(v.position[2], expected[n]->position[2]);
      EXPECT_EQ(0, std::memcmp(v.bytes, r.bytes, 4));
      EXPECT_EQ(0, std::memcmp(v.uv, r.uv, sizeof v.uv));
    }
  }
}

TEST(PlnGrass, BladesStandOnTheLowestGroundWithTheirColours) {
  SGrassFixture f;
  for (uint32_t r = 0; r < 64; ++r)
    for (uint32_t c = 0; c < 64; ++c) f.heights.Sample(c, r) = 5.0f + static_cast<float>(c);
  f.heights.UpdateMaxima();
  auto node = f.Make();
  SPlnGrassParameters p;
  p.bladeWidth = 1.0f;
  p.topAlpha = 0.0f;
  p.footAlpha = 1.0f;
  node->SetParameters(p);
  // The callback gives red, green, blue, while the vertex stores blue, green, red, so out[0] = 1
  // ends up in diffuse[2].
  node->SetGroundColor([](float, float, float (&out)[3]) { out[0] = 1.0f, out[1] = 0.5f, out[2] = 0.0f; });
  node->Update(GrassCamera(200.0f, 200.0f));
  const CPlnGrassSector& s = SectorAt(*node, 12, 12);
  ASSERT_EQ(s.GetBladeCount(), 40u);
  EXPECT_FLOAT_EQ(s.GetBox().min.y, 5.0f + 24.0f);
  EXPECT_FLOAT_EQ(s.GetBox().max.y, 5.0f + 24.0f + 2.0f);
  for (uint32_t k = 0; k < s.GetBladeCount(); ++k) {
    const auto* v = s.GetMesh().vertices.GetData() + 4 * k;
    // The lowest vertex of the cells under the foot: its own column.
    EXPECT_FLOAT_EQ(v[0].position[1], 5.0f + static_cast<float>(static_cast<int>(v[0].position[0] / 8.0f)));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(0, std::memcmp(v[i].position, v[0].position, sizeof v[0].position));
    // Ground colour (blue, green, red) at both ends, the foot's darkened by
    // the full-density brightness; top alpha 255, foot alpha 0.
    EXPECT_EQ(v[0].diffuse[0], 0);
    EXPECT_EQ(v[0].diffuse[1], 128);
    EXPECT_EQ(v[0].diffuse[2], 255);
    // The byte is the complement of the parameter: topAlpha 0 gives 255 and footAlpha 1 gives 0.
    EXPECT_EQ(v[0].diffuse[3], 255);
    EXPECT_EQ(v[3].diffuse[2], 179);  // 0.7 x 255
    EXPECT_EQ(v[3].diffuse[3], 0);
  }
}

TEST(PlnGrass, ADisplayWritingSrgbTakesTheBladeColoursSquared) {
  SGrassFixture f;
  SPlnGrassParameters p;
  p.color[0] = 0.5f, p.color[1] = 1.0f, p.color[2] = 1.0f;
  p.brightnessLow = p.brightnessHigh = 1.0f;
  // Builds a new node per call so the colours are computed under the display state of that moment,
  // and returns copies, as the vertices go with the node.
  auto colours = [&] {
    auto node = f.Make();
    node->SetParameters(p);
    node->SetGroundColor([](float, float, float (&out)[3]) { out[0] = 1.0f, out[1] = 0.5f, out[2] = 1.0f; });
    node->Update(GrassCamera(200.0f, 200.0f));
    const CPlnGrassSector& s = SectorAt(*node, 12, 12);
    EXPECT_GT(s.GetBladeCount(), 0u);
    const auto* v = s.GetMesh().vertices.GetData();
    // The foot's ground green and grass red (colours are blue, green, red).
    return std::vector<uint8_t>{v[3].diffuse[1], v[3].specular[2], v[3].diffuse[0]};
  };
  const std::vector<uint8_t> gamma = colours();
  CTestRecordDisplay display;
  const std::vector<uint8_t> beforeDevice = colours();
  display.Recorder().SetShaderVersions(0x200, 0x200);
  display.RestartDisplay();
  ASSERT_TRUE(display.CreateDevice(800, 600));
  ASSERT_EQ(display.Main().GetColorSpace(), kDspColorSpaceLinear);
  const std::vector<uint8_t> linear = colours();
  // 0.5 becomes 0.25; full channels stay full.
  EXPECT_EQ(gamma, (std::vector<uint8_t>{128, 128, 255}));
  EXPECT_EQ(beforeDevice, gamma);
  // 0.5 x 0.5 x 255 = 63.75, stored as 64.
  EXPECT_EQ(linear, (std::vector<uint8_t>{64, 64, 255}));
}

TEST(PlnGrass, NodesTakeSeedsFromTheSharedCounter) {
  SGrassFixture f;
  auto a = f.Make();
  const uint32_t afterA = f.shared.seedCounter;
  EXPECT_EQ(afterA, CPlnGrassNode::kNodeSeedStep + 121u);
  {
    auto b = f.Make();
    EXPECT_NE(b->GetSector(0, 0).GetSeed(), a->GetSector(0, 0).GetSeed());
  }
  // Read after b is gone, so it covers b's construction and destruction together; 121 is the 11 x
  // 11 sectors of one window.
  EXPECT_EQ(f.shared.seedCounter, afterA + 121u);
}

}  // namespace

TEST(PlnGrass, OnlyColourListsTakeTheSectorsInViewWithinTheFarFadeInMergedDraws) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CDspView* view = display.Main().CreateView("grass", nullptr, 0);
  ASSERT_NE(view, nullptr);
  // Looking along +z from (256, 10, 100): the window reaches 88 m ahead, the
  // far fade 60 m.
  view->SetCamera(GrassCamera(256.0f, 100.0f), TestProjection(1.0f, 1.0f, 1.0f, 1000.0f));
  SGrassFixture f;
  auto node = f.Make();
  node->Update(GrassCamera(256.0f, 100.0f));
  node->UpdateBoundingBox();
  const float fadeFar = node->GetParameters().fadeFar;

  // The blades the list's items draw, every item one of the node's merged draws.
  struct SListed {
    uint32_t items = 0;
    uint32_t blades = 0;
    std::vector<const CPlnGrassSector::SGrassVertex*> feet;
  };
  // Runs one list of a pass over the node and ties each item back to a batch by the address of its
  // mesh, then checks the batch's counts: two triangles, four vertices and six indices a blade.
  auto listed = [&](uint32_t pass) {
    CDrwRenderList list(view);
    list.Begin(nullptr, pass);
    list.AddNode(node.get());
    list.Finish(1000.0f);
    SListed out;
    out.items = list.GetItems().GetCount();
    for (uint32_t i = 0; i < out.items; ++i) {
      const SDrwRenderItem& item = list.GetItems()[i];
      EXPECT_EQ(item.node, node.get());
      EXPECT_EQ(item.material, &node->GetMaterial());
      bool found = false;
      for (uint32_t b = 0; b < node->GetBatchCount(); ++b) {
        const CPlnGrassNode::SBatch& batch = node->GetBatch(b);
        if (item.mesh != &batch.mesh) continue;
        found = true;
        EXPECT_EQ(item.data, &batch.data);
        EXPECT_EQ(batch.data.primitiveCount, static_cast<int32_t>(2 * batch.blades));
        EXPECT_LE(batch.blades, CPlnGrassNode::kBatchBlades);
        EXPECT_EQ(batch.mesh.vertices.GetCount(), 4 * batch.blades);
        EXPECT_EQ(batch.mesh.indices.GetCount(), 6 * batch.blades);
        out.blades += batch.blades;
        for (uint32_t k = 0; k < batch.blades; ++k) out.feet.push_back(batch.mesh.vertices.GetData() + 4 * k);
      }
      EXPECT_TRUE(found) << "every item one merged draw";
    }
    return out;
  };
  // The sectors in view within the far fade, each blade once.
  CGeoCamera camera = view->GetCamera();
  camera.ScaleDepth(fadeFar);
  // Counts from the sectors themselves, without the batches, to have an independent figure. It is
  // computed anew on each call, since a rebuild changes the blade counts.
  auto bladesInView = [&] {
    uint32_t n = 0;
    for (uint32_t r = 0; r < node->GetSide(); ++r) {
      for (uint32_t c = 0; c < node->GetSide(); ++c) {
        const CPlnGrassSector& s = node->GetSector(c, r);
        if (s.GetBladeCount() && camera.IsBoxVisible(s.GetBox())) n += s.GetBladeCount();
      }
    }
    return n;
  };
  const uint32_t inView = bladesInView();
  ASSERT_LE(inView, CPlnGrassNode::kBatchBlades);
  const SListed colour = listed(kDspPassColor);
  ASSERT_GT(inView, 0u);
  EXPECT_EQ(colour.items, 1u);
  EXPECT_EQ(colour.blades, inView);
  const float sector = 16.0f;
  bool ahead = false;
  for (const CPlnGrassSector::SGrassVertex* v : colour.feet) {
    // Whole sectors are kept or dropped by their boxes, so a foot may lie up to one 16 m sector
    // outside the range: 84 m to 176 m here.
    EXPECT_GT(v->position[2], 100.0f - sector) << "nothing behind the camera";
    EXPECT_LT(v->position[2], 100.0f + fadeFar + sector) << "nothing beyond the far fade";
    // A blade's four corners share their foot.
    EXPECT_EQ(v[3].position[2], v->position[2]);
    ahead = ahead || (std::fabs(v->position[0] - 256.0f) < sector && std::fabs(v->position[2] - 130.0f) < sector);
  }
  // The bounds above would also pass with blades off to the sides alone; the flag asks for one
  // within 16 m of (256, 130).
  EXPECT_TRUE(ahead) << "blades 30 m straight ahead";
  // Sectors with blades beyond the far fade exist in the window, yet none
  // was listed; no shadow map takes grass.
  EXPECT_GT(SectorAt(*node, 256 / 16, (100 + 80) / 16).GetBladeCount(), 0u);
  EXPECT_EQ(listed(kDspPassShadowMap).items, 0u);
  // More blades than 16-bit indices reach split into several draws.
  SPlnGrassParameters many = node->GetParameters();
  many.bladeCount = 600;
  node->SetParameters(many);
  node->RebuildTemplates();
  node->RebuildAll();
  const SListed split = listed(kDspPassColor);
  ASSERT_GT(bladesInView(), CPlnGrassNode::kBatchBlades);
  EXPECT_GT(split.items, 1u);
  EXPECT_EQ(split.blades, bladesInView());
  // Without blades (density 0) nothing is listed.
  std::fill(f.density.begin(), f.density.end(), uint8_t{0});
  // The node reads the overwritten bytes in place, and the templates can stay because density is
  // applied when a sector is filled.
  node->RebuildAll();
  EXPECT_EQ(listed(kDspPassColor).items, 0u);
}
