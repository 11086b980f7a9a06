/*
 * Checks the terrain decal by comparing its public state with numbers worked out by hand. Setting
 * the node's transform picks a square block of terrain cells, copies the heights at its corners
 * and selects a grid mesh by block size and parity; the render list then takes the node or leaves
 * it out. The grids are shared between decals, so a decal left alive by one test would change what
 * another finds. The last two tests cover the choice of pixel shader and the decal as a child of
 * an effect file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspMesh.h"
#include "dsp/drw/DrwRenderList.h"
#include "fx/FxNodeDecal.h"
#include "fx/FxNodeMaster.h"
#include "geo/TrnHeightField.h"
#include "support/DspTestDrwScene.h"
#include "content/FxTestFiles.h"
#include "content/TempFolder.h"
#include "trn/TrnDecalNodeDynamic.h"

namespace {

// A 64 x 64 terrain of unit cells whose heights tell their cell apart.
class TrnDecalDynamicTest : public ::testing::Test {
 protected:
  // Row and column can be read back from a height, since columns stay below 100: 161 is row 1,
  // column 61.
  TrnDecalDynamicTest() {
    for (uint32_t r = 0; r < 64; ++r) {
      for (uint32_t c = 0; c < 64; ++c) terrain.Sample(c, r) = static_cast<float>(r * 100 + c);
    }
  }
  std::unique_ptr<CTrnDecalNodeDynamic> Decal(float size, float x, float z, float angle = 0.0f) {
    auto decal = std::make_unique<CTrnDecalNodeDynamic>(&terrain, "ring.dds", size, nullptr, nullptr);
    Place(*decal, x, z, angle);
    return decal;
  }
  // y stays at 3 whatever the ground does, because the decal takes its heights from the terrain.
  static void Place(CDrwNode& node, float x, float z, float angle = 0.0f) {
    node.SetLocalTransform(CGeoTransform(MatrixRotationAxis(1, angle), {x, 3.0f, z}));
  }
  // All mask bits are set, so a count of 0 comes from the node itself. The count is read after
  // Finish.
  size_t Items(CDrwNode& node) {
    CDrwRenderList list(frame.view);
    list.Begin(nullptr, ~0u);
    list.AddNode(&node);
    list.Finish(1000.0f);
    return list.GetItems().GetCount();
  }

  CTestDrwFrame frame;
  CTrnHeightField terrain{64, 64};
};

// The footprint reaches half the size to each side of the centre; the block runs from the floor of
// its low end to the ceiling of its high end. Size 0.5 at x = 4 spans 3.75 to 4.25, so the block
// is 2 although one row would do: it is square and follows the wider axis.
TEST_F(TrnDecalDynamicTest, TheBlockCoversTheFootprintFromItsMinimumCorner) {
  const float root2 = std::numbers::sqrt2_v<float>;
  struct SCase {
    const char* what;
    float size, x, z, angle;
    int32_t column, row, block;
  };
  // Size 17 at 20.5 spans 12 to 29, which is 17 cells, and is cut to 15. At x = -2.25 the span is
  // -2.5 to -2, where rounding toward zero would give column -2 and not -3.
  for (const SCase& c : {
           SCase{"inside one cell", 0.5f, 3.5f, 4.5f, 0.0f, 3, 4, 1},
           SCase{"straddling a border", 0.5f, 4.0f, 4.5f, 0.0f, 3, 4, 2},
           SCase{"wider than 15 cells", 17.0f, 20.5f, 20.5f, 0.0f, 12, 12, 15},
           SCase{"negative coordinates floor", 0.5f, -2.25f, -0.5f, 0.0f, -3, -1, 1},
       }) {
    SCOPED_TRACE(c.what);
    const auto decal = Decal(c.size, c.x, c.z, c.angle);
    EXPECT_EQ(decal->GetBlockColumn(), c.column);
    EXPECT_EQ(decal->GetBlockRow(), c.row);
    EXPECT_EQ(decal->GetBlockSize(), c.block);
    // Parity sets the direction of the first cell's diagonal. Column 3 and row 4 give 7 & 1 = 1;
    // the xor also works below zero, -3 and -1 giving 0.
    EXPECT_EQ(decal->GetSharedMesh(), CTrnDecalDynamicBase::GetSharedGrid(c.block, (c.column ^ c.row) & 1));
  }
  // Turned by 45 degrees the block is about root 2 times the side.
  const auto turned = Decal(8.0f, 32.0f, 32.0f, std::numbers::pi_v<float> / 4);
  // 8 times root 2 is about 11.3, from 26.3 to 37.7 around 32. Whole cells make that 12, within
  // the tolerance.
  EXPECT_NEAR(turned->GetBlockSize(), 8.0f * root2, 1.0f);
  // Heights near the edge wrap: column -3 reads column 61.
  const auto edge = Decal(0.5f, -2.25f, 1.5f);
  EXPECT_EQ(edge->GetHeights()[0], 100.0f + 61.0f);
  EXPECT_EQ(edge->GetHeights()[1], 100.0f + 62.0f);
  // A block of one cell has four corner heights, from 161 to 262. The box keeps the unwrapped x
  // although the heights come from the far edge.
  EXPECT_EQ(edge->GetBounds().box[0], CGeoBox(-2.75f, 161.0f, 1.0f, -1.75f, 262.0f, 2.0f));
}

TEST_F(TrnDecalDynamicTest, MovingInsideTheBlockChangesOnlyThePlanes) {
  const auto decal = Decal(2.0f, 10.5f, 10.5f);
  ASSERT_EQ(decal->GetBlockSize(), 3);
  // Three cells have 4 x 4 corners, hence 16 heights. They are copied because later moves change
  // what the pointer shows.
  const std::vector<float> heights(decal->GetHeights(), decal->GetHeights() + 16);
  const CGeoBox box = decal->GetBounds().box[0];
  const float u = decal->GetDecalMaterial().uPlane[3];
  // The terrain changes under the decal: a move inside the block does not
  // read it again.
  terrain.Sample(9, 9) = -50.0f;
  // x now spans 9.25 to 11.25 and z 9.75 to 11.75, which is still cells 9 to 11.
  Place(*decal, 10.25f, 10.75f);
  EXPECT_EQ(decal->GetBlockColumn(), 9);
  EXPECT_NE(decal->GetDecalMaterial().uPlane[3], u);
  EXPECT_EQ(std::vector<float>(decal->GetHeights(), decal->GetHeights() + 16), heights);
  EXPECT_EQ(decal->GetBounds().box[0], box);
  // Into the next block the heights are read again; so they are on request.
  Place(*decal, 11.5f, 10.75f);
  EXPECT_EQ(decal->GetBlockColumn(), 10);
  // Coming back to column 9 is a block change again, so the height written above shows up at last.
  Place(*decal, 10.5f, 10.5f);
  EXPECT_EQ(decal->GetHeights()[0], -50.0f);
  terrain.Sample(9, 9) = 7.0f;
  Place(*decal, 10.5f, 10.5f);
  EXPECT_EQ(decal->GetHeights()[0], -50.0f);
  decal->RequestHeights();
  Place(*decal, 10.5f, 10.5f);
  EXPECT_EQ(decal->GetHeights()[0], 7.0f);
  // Lifting the node changes nothing of the decal.
  const CTrnDecalDynamicMaterial before = CTrnDecalDynamicMaterial(decal->GetDecalMaterial(), "");
  decal->SetLocalTransform(CGeoTransform({}, {10.5f, 40.0f, 10.5f}));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(decal->GetDecalMaterial().uPlane[i], before.uPlane[i]);
    EXPECT_EQ(decal->GetDecalMaterial().vPlane[i], before.vPlane[i]);
  }
}

TEST_F(TrnDecalDynamicTest, AZeroScaleKeepsTheLastBlockAndDrawsNothing) {
  const auto decal = Decal(1.0f, 5.5f, 5.5f);
  EXPECT_EQ(Items(*decal), 1u);
  const CGeoMatrix44 inverse = decal->GetWorldToDecal();
  CGeoMatrix33 flat;
  // With two rows zero the matrix has no inverse. The decal keeps its former one, and its column
  // stays 5 although the node went to 30.5.
  flat.SetRow(0, {0, 0, 0});
  flat.SetRow(2, {0, 0, 0});
  decal->SetLocalTransform(CGeoTransform(flat, {30.5f, 0, 30.5f}));
  EXPECT_TRUE(decal->IsDegenerate());
  EXPECT_EQ(decal->GetBlockColumn(), 5);
  EXPECT_EQ(decal->GetWorldToDecal(), inverse);
  EXPECT_EQ(Items(*decal), 0u);
  Place(*decal, 30.5f, 30.5f);
  EXPECT_FALSE(decal->IsDegenerate());
  EXPECT_EQ(decal->GetBlockColumn(), 30);
  EXPECT_EQ(Items(*decal), 1u);
}

TEST_F(TrnDecalDynamicTest, TheLastDecalEmptiesTheSharedGridsAndTheNextFillsThem) {
  std::vector<CTrnDecalDynamicBase::SDecalVertex> vertices;
  std::vector<uint16_t> indices;
  // The terrain's split: cell (0, 0) of parity 0 along a-d, cell (0, 1) along b-c.
  CTrnDecalDynamicBase::BuildGrid(2, 0, vertices, indices);
  ASSERT_EQ(vertices.size(), 9u);
  EXPECT_EQ(vertices[5].x, 2.0f);
  EXPECT_EQ(vertices[5].y, 1.0f);
  EXPECT_EQ(vertices[5].z, 1.0f);
  EXPECT_EQ(vertices[5].w, 1.0f);
  // Cell 0 has corners 0, 1, 3, 4 and is cut along 0-4; its neighbour has 1, 2, 4, 5 and is cut
  // along 2-4. Parity 1 swaps the two directions.
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 12),
            (std::vector<uint16_t>{0, 3, 4, 0, 4, 1, 1, 4, 2, 2, 4, 5}));
  CTrnDecalDynamicBase::BuildGrid(2, 1, vertices, indices);
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 3, 1, 1, 3, 4}));

  // This holds only while no decal is alive, so each test has to destroy its own.
  EXPECT_EQ(CTrnDecalDynamicBase::GetSharedGrid(15, 1), nullptr);
  {
    const auto first = Decal(1.0f, 1.0f, 1.0f);
    const auto second = Decal(1.0f, 1.0f, 1.0f);
    CDspMesh* grid = CTrnDecalDynamicBase::GetSharedGrid(15, 1);
    ASSERT_NE(grid, nullptr);
    // 15 cells a side need 16 x 16 corners, and each cell has two triangles with 6 indices.
    EXPECT_EQ(grid->vertexCount, 256u);
    EXPECT_EQ(grid->indexCount, 6u * 225u);
  }
  EXPECT_EQ(CTrnDecalDynamicBase::GetSharedGrid(1, 0), nullptr);
  const auto again = Decal(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(CTrnDecalDynamicBase::GetSharedGrid(1, 0)->indexCount, 6u);
}

TEST_F(TrnDecalDynamicTest, BlendCodesPickThePixelShader) {
  CTrnDecalDynamicMaterial material(&terrain, static_cast<CDspTexture*>(nullptr));
  EXPECT_EQ(material.priorities[0], 3328u);
  EXPECT_EQ(material.GetTypeId(), 0xFF03);
  struct SCase {
    int32_t blend, shading;
    bool normalise;
    int32_t blendAfter, shadingAfter;
    ETrnDecalPixelShader shader;
  };
  // With the flag set, Render rewrites code and shading first and picks the shader from the
  // result: 772 with shading 0 becomes 771 with 1. Without it 772 stays and gets the plain shader.
  // Both values count, as 771 with shading 0 is plain too.
  for (const SCase& c : {
           SCase{772, 0, true, 771, 1, kTrnDecalPsPremultiplyFirst},
           SCase{779, 2, true, 780, 1, kTrnDecalPsPremultiply},
           SCase{2, 0, true, 771, 0, kTrnDecalPsPlain},
           SCase{3, 0, true, 771, 1, kTrnDecalPsPremultiplyFirst},
           SCase{772, 0, false, 772, 0, kTrnDecalPsPlain},
           SCase{776, 1, false, 776, 1, kTrnDecalPsPremultiplyAll},
           SCase{780, 1, false, 780, 1, kTrnDecalPsPremultiply},
           SCase{782, 1, false, 782, 1, kTrnDecalPsInversePremultiply},
           SCase{775, 1, false, 775, 1, kTrnDecalPsNone},
           SCase{770, 3, false, 770, 3, kTrnDecalPsSingleBlue},
           SCase{770, 4, false, 770, 4, kTrnDecalPsSingleAlpha},
       }) {
    SCOPED_TRACE(c.blend);
    material.blendCode = c.blend;
    material.shadingMode = c.shading;
    material.normaliseBlendCode = c.normalise;
    material.Render(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(material.blendCode, c.blendAfter);
    EXPECT_EQ(material.shadingMode, c.shadingAfter);
    EXPECT_FALSE(material.normaliseBlendCode);
    EXPECT_EQ(material.lastPixelShader, c.shader);
  }
}

TEST_F(TrnDecalDynamicTest, EffectDecalsTakeSizeColourAndBlendFromTracks) {
  SFxContext context;
  context.heightField = &terrain;
  CFxNodeDecal decal(&context, "ring.dds", nullptr, nullptr);
  EXPECT_EQ(decal.GetSize(), 1.0f);
  // Sizes are clamped to the range 0.01 to 17.
  for (const auto& [value, stored] : {std::pair{20.0f, 17.0f}, {0.001f, 0.01f}, {5.0f, 5.0f}}) {
    decal.ApplyFloat(6, value);
    EXPECT_EQ(decal.GetSize(), stored);
  }
  // The fraction is cut off, and setting the code also raises the flag that makes the next Render
  // normalise it.
  decal.ApplyFloat(8, 772.5f);
  EXPECT_EQ(decal.GetDecalMaterial().blendCode, 772);
  EXPECT_TRUE(decal.GetDecalMaterial().normaliseBlendCode);
  decal.ApplyFloat(5, 0.5f);
  decal.ApplyVector(4, {0.25f, 0.5f, 1.0f});
  EXPECT_EQ(decal.GetDecalMaterial().alpha, 0.5f);
  EXPECT_EQ(decal.GetDecalMaterial().colour[0], 0.25f);

  // Loaded from a file, the decal lies on the effect's terrain.
  CTestTempFolder folder;
  CTestFxEffectFile fx;
  fx.Element("Decal", {{"resource", "ring.dds"}}).Track("Size", {{0, 4}}).End();
  folder.WriteFile("a.xml", fx.Xml());
  CFxNodeMaster effect(folder / "a.xml", &terrain, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(effect.GetChildren().GetCount(), 1u);
  auto* loaded = dynamic_cast<CFxNodeDecal*>(effect.GetChildren()[0]);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetHeightField(), &terrain);
  EXPECT_EQ(loaded->GetSize(), 4.0f);
  // The caller owns the clone, while the loaded child stays with the effect.
  std::unique_ptr<CDrwNode> copy(loaded->Clone(nullptr));
  auto* copied = dynamic_cast<CFxNodeDecal*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetSize(), 4.0f);
  EXPECT_EQ(copied->GetTextureFile(), folder / "ring.dds");
  // Drawn in the decals' render class, the copy too.
  EXPECT_EQ(loaded->GetRenderClassMask(), 16u);
  EXPECT_EQ(copied->GetRenderClassMask(), 16u);
}

}  // namespace
