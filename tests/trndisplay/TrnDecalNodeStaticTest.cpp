/*
 * Builds static decals over a small test terrain and checks which cells they take, when they
 * rebuild, how rays hit them and what their material sends to a recording device. The fixture
 * opens a frame and a view's scene before a test body runs and closes them afterwards, so
 * materials can render directly. Geometry tests lock the decal's own mesh and read its vertices
 * and indices back. Material tests call Render, then compare the shared render state and the
 * device's bound pixel program, so each check must follow the Render it belongs to.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <utility>

#include "base/GeoMatrix.h"
#include "base/GeoRay.h"
#include "base/GeoTransform.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspTexture.h"
#include "dsp/DspVertices.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "geo/TrnHeightField.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TrnTestTerrain.h"
#include "trn/TrnData.h"
#include "trn/TrnDecalNodeStatic.h"
#include "trn/TrnDisplay.h"

namespace {

using SDecalSource = CTrnDecalNodeStatic::SDecalSource;

// A flat 64 x 64 terrain of unit cells on the recording device.
struct SStaticDecalFixture {
  // A decal is given a pointer to this terrain's heights, so tests declare their decals after the
  // fixture: locals are destroyed in reverse order and the decals go first.
  CTestRecordDisplay display;
  CTestTerrain terrain{64, 64, 1, 0.0f};
  CDspView* view = nullptr;

  // The shader versions are set before the display restarts and the device is created, so that the
  // device starts out with the requested model. The check here is EXPECT because googletest's
  // ASSERT macros cannot be used in a constructor.
  explicit SStaticDecalFixture(uint32_t pixelModel = 0x200) {
    display.Recorder().SetShaderVersions(pixelModel, pixelModel);
    display.RestartDisplay();
    EXPECT_TRUE(display.CreateDevice(800, 600));
    bool reset = false;
    display.Main().BeginFrame(reset);
    view = display.Main().CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
  }
  // Undoes the constructor's steps in reverse: the scene lies inside the frame and ends first.
  ~SStaticDecalFixture() {
    view->EndScene();
    display.Main().EndFrame();
  }
  std::unique_ptr<CTrnDecalNodeStatic> Decal(const SDecalSource& source, const CTrnDisplay* trn = nullptr) {
    return std::make_unique<CTrnDecalNodeStatic>(&terrain.Heights(), trn, source, nullptr, nullptr);
  }
  // Names the program bound on the device by its family and the defines that tell variants apart,
  // such as "TrnDecal SHADOW". Defines with the three prefixes below are dropped, so one expected
  // string does not depend on them. With no program bound the result is empty.
  std::string PixelClass() const {
    const auto& p = display.Device()->GetState().pixelProgram;
    if (!p) return "";
    std::string name = p->family;
    for (const std::string& d : p->defines) {
      if (d.rfind("MB_MODEL", 0) != 0 && d.rfind("REG_", 0) != 0 && d.rfind("S_", 0) != 0) name += " " + d;
    }
    return name;
  }
};

// Takes one corner and two edge vectors. The source stores three corners, and the fourth, p0 + a +
// b, is implied.
SDecalSource Parallelogram(CGeoVector3 p0, CGeoVector3 a, CGeoVector3 b) { return {{p0, p0 + a, p0 + b}}; }

// The cells of the mesh, by row: each triangle names its cell by its
// smallest column and row.
std::map<int32_t, std::set<int32_t>> TakenCells(CTrnDecalNodeStatic& decal) {
  std::map<int32_t, std::set<int32_t>> rows;
  auto& mesh = decal.GetMesh();
  // A cleared mesh returns here, before its buffers are locked and before the division by the
  // index count below.
  if (mesh.indexCount == 0) return rows;
  const CTrnDecalNodeStatic::SDecalVertex* v = nullptr;
  EXPECT_TRUE(mesh.Vertices()->LockAll(v));
  // The index width is not stored with the mesh, so it is derived: bytes divided by indices gives
  // 4 for 32-bit indices, otherwise they are read as 16-bit.
  const bool bits32 = mesh.Indices()->GetByteSize() / mesh.Indices()->GetIndexCount() == 4;
  const void* raw = nullptr;
  EXPECT_TRUE(mesh.Indices()->LockAll(raw));
  for (uint32_t t = 0; t < mesh.indexCount / 3; ++t) {
    // A triangle that is half of a cell touches both of its columns and both of its rows,
    // whichever way the diagonal runs. Corners (10, 11), (11, 11) and (10, 12) therefore give
    // column 10, row 11.
    int32_t column = INT32_MAX, row = INT32_MAX;
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t i = bits32 ? static_cast<const uint32_t*>(raw)[t * 3 + k]
                                : static_cast<const uint16_t*>(raw)[t * 3 + k];
      EXPECT_LT(i, mesh.vertexCount);
      column = std::min<int32_t>(column, v[i].column);
      row = std::min<int32_t>(row, v[i].row);
    }
    // Both triangles of a cell insert the same column, and the set keeps it once.
    rows[row].insert(column);
  }
  mesh.Indices()->Unlock();
  mesh.Vertices()->Unlock();
  return rows;
}

}  // namespace

TEST(TrnDecalNodeStatic, ATurnedParallelogramTakesADiamondOfCellsWithItsMargins) {
  SStaticDecalFixture f;
  // A square of side 4 sqrt 2 turned by 45 degrees.
  auto decal = f.Decal(Parallelogram({32.3f, 0, 28.2f}, {4, 0, 4}, {-4, 0, 4}));
  // The rows hold half of each edge and the translation holds the centre: half of (4, 0, 4) is (2,
  // 0, 2), and the corner plus half of both edges is (32.3, 0, 32.2).
  EXPECT_EQ(decal->GetDecalTransform().rotation.Row(0), CGeoVector3(2, 0, 2));
  EXPECT_EQ(decal->GetDecalTransform().rotation.Row(1), CGeoVector3());
  EXPECT_EQ(decal->GetDecalTransform().translation, CGeoVector3(32.3f, 0, 32.2f));
  const auto rows = TakenCells(*decal);
  // Row -> [first, last] column; the ends of each row lie outside the
  // parallelogram but inside the margins (cell 31 of row 28 for one).
  const std::map<int32_t, std::pair<int32_t, int32_t>> expected = {
      {28, {31, 33}}, {29, {30, 34}}, {30, {29, 35}}, {31, {28, 36}}, {32, {28, 36}},
      {33, {29, 35}}, {34, {30, 34}}, {35, {31, 33}}, {36, {32, 32}}};
  ASSERT_EQ(rows.size(), expected.size());
  for (const auto& [row, span] : expected) {
    SCOPED_TRACE(row);
    const std::set<int32_t>& cells = rows.at(row);
    EXPECT_EQ(*cells.begin(), span.first);
    EXPECT_EQ(*cells.rbegin(), span.second);
    // Together with the two ends, the count shows that the row has no gaps.
    EXPECT_EQ(cells.size(), static_cast<size_t>(span.second - span.first + 1));
  }
  const CGeoBox& box = decal->GetCachedBox();
  // The box encloses whole cells, not the parallelogram: the last column and row taken are 36,
  // whose far edges lie at 37. The flat terrain leaves y at 0.
  EXPECT_EQ(box.min, CGeoVector3(28, 0, 28));
  EXPECT_EQ(box.max, CGeoVector3(37, 0, 37));
  EXPECT_EQ(decal->GetBounds().box[kDrwBoundsDrawn].max, box.max);
  EXPECT_EQ(decal->GetMaterial().GetTypeId(), 0xFF01);
  EXPECT_EQ(decal->GetMaterial().priorities[0], 3072u);
  EXPECT_EQ(decal->GetPassMask() & 0x42u, 0u);
}

TEST(TrnDecalNodeStatic, RebuildsOnAnyHeightChangeOrARealMoveOnly) {
  SStaticDecalFixture f;
  auto decal = f.Decal(Parallelogram({10, 0, 10}, {3, 0, 0}, {0, 0, 2}));
  // Construction alone accounts for the first build; the later counts are relative to it.
  ASSERT_EQ(decal->GetBuildCount(), 1u);
  decal->UpdateBoundingBox();
  EXPECT_EQ(decal->GetBuildCount(), 1u) << "nothing changed";

  decal->SetLocalTransform(CGeoTransform(CGeoMatrix33(), {0.00001f, 0, 0}));
  EXPECT_EQ(decal->GetBuildCount(), 1u) << "moved less than the plane tolerance";
  // Setting the transform is enough to trigger the rebuild; no separate bounds update is needed
  // before the count is read.
  decal->SetLocalTransform(CGeoTransform(CGeoMatrix33(), {0.5f, 0, 0}));
  EXPECT_EQ(decal->GetBuildCount(), 2u);

  // A height far from the decal still changes the counter: rebuilt.
  f.terrain.SetHeight(60, 60, 4.0f);
  decal->UpdateBoundingBox();
  EXPECT_EQ(decal->GetBuildCount(), 3u);
  // The vertex heights and normals follow the terrain; the edge wraps.
  f.terrain.SetHeight(11, 11, 2.0f);
  decal->UpdateBoundingBox();
  auto& mesh = decal->GetMesh();
  const CTrnDecalNodeStatic::SDecalVertex* v = nullptr;
  ASSERT_TRUE(mesh.Vertices()->LockAll(v));
  // Without this flag the loop would also pass on a mesh that has no vertex at (11, 11).
  bool seen = false;
  for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
    if (v[i].column == 11 && v[i].row == 11) {
      EXPECT_EQ(v[i].height, 2.0f);
      seen = true;
    }
    if (v[i].column == 10 && v[i].row == 11) {
      // nx' = (h(9) - h(11)) / 1 = -2: k = 1 / sqrt(4 + 2).
      EXPECT_FLOAT_EQ(v[i].normalX, -2.0f / std::sqrt(6.0f));
      // The neighbours in the row direction, rows 10 and 12 of column 10, are both at height 0, so
      // there is no slope along z.
      EXPECT_EQ(v[i].normalZ, 0.0f);
    }
  }
  mesh.Vertices()->Unlock();
  EXPECT_TRUE(seen);
}

TEST(TrnDecalNodeStatic, ABuildThatTakesNoCellClearsTheMesh) {
  SStaticDecalFixture f;
  auto decal = f.Decal(Parallelogram({0, 0, 0}, {2, 0, 0}, {0, 0, 2}));
  decal->SetLocalTransform(CGeoTransform(CGeoMatrix33(), {10.5f, 0, 10.3f}));
  // The mesh must hold cells first, or the zero counts below would not show that a later build
  // clears it.
  ASSERT_GT(decal->GetMesh().indexCount, 0u);
  // Stood upright above the ground: its projection meets no cell centre.
  decal->SetLocalTransform(CGeoTransform(MatrixRotationAxis(0, std::numbers::pi_v<float> / 2), {10.5f, 5, 10.3f}));
  EXPECT_EQ(decal->GetMesh().indexCount, 0u);
  EXPECT_EQ(decal->GetMesh().vertexCount, 0u);
  EXPECT_EQ(decal->GetCachedBox().min, CGeoVector3());
  EXPECT_EQ(decal->GetCachedBox().max, CGeoVector3());
  // A decal flattened to nothing draws nothing either (no non-finite planes).
  auto flat = f.Decal(Parallelogram({5, 0, 5}, {0, 0, 0}, {0, 0, 2}));
  EXPECT_EQ(flat->GetMesh().indexCount, 0u);
}

TEST(TrnDecalNodeStatic, BigDecalsUseThirtyTwoBitIndicesPastSixtyFiveThousandVertices) {
  SStaticDecalFixture f;
  // 300 x 300 cells (more than the 127 rows a fixed table held), wrapping
  // around the 64-cell map.
  auto big = f.Decal(Parallelogram({0.25f, 0, 0.25f}, {299.5f, 0, 0}, {0, 0, 299.5f}));
  auto& mesh = big->GetMesh();
  // The edge runs from 0.25 to 299.75 and takes cells 0 to 299, which need 301 vertices a side.
  // That makes 90601 vertices, more than a 16-bit index can address. Each cell adds two triangles,
  // or six indices.
  EXPECT_EQ(mesh.vertexCount, 301u * 301u);
  EXPECT_EQ(mesh.indexCount, 300u * 300u * 6u);
  EXPECT_EQ(mesh.Indices()->GetByteSize(), mesh.indexCount * 4u);
  const auto rows = TakenCells(*big);
  // Finding 300 separate rows shows that the vertices keep unwrapped cell numbers, although the
  // heights come from a map of 64 cells.
  EXPECT_EQ(rows.size(), 300u);
  EXPECT_EQ(rows.rbegin()->second.size(), 300u);

  // This one spans 2.25 to 5.75, cells 2 to 5, so its 25 vertices fit 16-bit indices.
  auto small = f.Decal(Parallelogram({2.25f, 0, 2.25f}, {3.5f, 0, 0}, {0, 0, 3.5f}));
  EXPECT_EQ(small->GetMesh().Indices()->GetByteSize(), small->GetMesh().indexCount * 2u);
}

TEST(TrnDecalNodeStatic, RaysThroughTheDecalHitTheTerrainUnderIt) {
  SStaticDecalFixture f;
  auto decal = f.Decal(Parallelogram({10, 0, 10}, {4, 0, 0}, {0, 0, 4}));
  decal->AddFlags(kDrwNodeEnabled | kDrwNodeRayTestable);
  SGeoHit hit;
  EXPECT_TRUE(decal->IntersectRay(hit, CGeoRay({12, 10, 12}, {0, -20, 0}), 1e30f));
  EXPECT_EQ(hit.denominator, 1.0f);
  // The hit is a fraction of the direction vector, not a distance: from y = 10, a direction of -20
  // meets the ground at 10 / 20 = 0.5.
  EXPECT_NEAR(hit.numerator, 0.5f, 1e-5f);
  EXPECT_FALSE(decal->IntersectRay(hit, CGeoRay({20, 10, 20}, {0, -20, 0}), 1e30f)) << "beside the decal";
  decal->RemoveFlags(kDrwNodeRayTestable);
  // The same ray hit before; only the ray-test flag has been removed.
  EXPECT_FALSE(decal->IntersectRay(hit, CGeoRay({12, 10, 12}, {0, -20, 0}), 1e30f));
}

TEST(TrnDecalMaterial, OpacityProgramsAndShadowQuality) {
  for (uint32_t model : {0x200u, 0x104u}) {
    SCOPED_TRACE(model);
    SStaticDecalFixture f(model);
    CTrnData data(f.terrain.Heights(), f.terrain.Map());
    CTrnDisplay trn(f.display.Main(), nullptr, &data);
    trn.SetCellSize(1.0f, 1.0f);
    trn.SetMapSize(64.0f, 64.0f);
    CDspStdTexture image(16, 16, 21, 1);
    SDecalSource source = Parallelogram({10, 0, 10}, {4, 0, 0}, {0, 0, 4});
    // Built before the source gets its image, so this decal has none to draw.
    auto bare = f.Decal(source, &trn);
    source.first = &image;
    auto decal = f.Decal(source, &trn);
    auto& material = const_cast<CTrnDecalMaterial&>(decal->GetMaterial());
    SDspDrawParams params;
    params.opacity = 0.0f;
    EXPECT_EQ(material.Render(f.view, &params, nullptr, 0), 0u) << "opacity 0: nothing";
    params.opacity = 0.5f;
    EXPECT_EQ(const_cast<CTrnDecalMaterial&>(bare->GetMaterial()).Render(f.view, &params, nullptr, 0), 0u)
        << "no image: nothing";
    for (int c = 0; c < 3; ++c) {
      params.directional[c] = c == 1 ? 1.0f : 0.0f;
      params.directional[3 + c] = 0.64f;  // direct
      params.directional[6 + c] = 0.09f;  // ambient
    }
    EXPECT_EQ(material.Render(f.view, &params, nullptr, 0), 0x2220000u);
    EXPECT_EQ(material.lastPixelShader, kTrnStaticDecalPsPlain);
    EXPECT_EQ(f.PixelClass(), "TrnDecal");
    const CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
    // sRGB writes take the colours as they are; gamma space ambient
    // sqrt(0.09) = 0.3, direct sqrt(0.73) - 0.3. Model 1.x programs take both
    // halved.
    const bool linear = f.display.Main().GetColorSpace() == kDspColorSpaceLinear;
    EXPECT_EQ(linear, model >= 0x200);
    const float half = model >= 0x200 ? 1.0f : 0.5f;
    const int32_t base = model >= 0x200 ? 2 : 0;
    // Worked for model 1.x: ambient is 0.3 halved, 0.15, and direct is sqrt(0.73) - 0.3, about
    // 0.554, halved to 0.277. The root is taken of the sum 0.64 + 0.09, so that ambient and direct
    // together give the gamma value of the full light.
    EXPECT_FLOAT_EQ(state->pixelConstants[base + 2][0], (linear ? 0.09f : 0.3f) * half);
    EXPECT_FLOAT_EQ(state->pixelConstants[base + 1][0], (linear ? 0.64f : std::sqrt(0.73f) - 0.3f) * half);
    // The opacity in the fourth component is not halved, whichever model is used.
    EXPECT_EQ(state->pixelConstants[base][3], 0.5f) << "the light register carries the opacity";
    EXPECT_EQ(state->srgbWrite, 0x802u);
    EXPECT_EQ(state->vertexConstants[14][0], 0.25f) << "u plane: x / 4";
    EXPECT_EQ(state->vertexConstants[15][2], 0.25f) << "v plane: z / 4";

    // The dynamic shadow map: quality 0 one tap, 1 and 2 the irregular taps.
    if (model < 0x200) continue;
    CDspStdTexture shadowMap(64, 64, 21, 1);
    params.shadowMap = &shadowMap;
    // Works on a copy of the enabled settings and adds feature bits to those already set; nothing
    // changes until ApplySettings is called.
    SDspSettings s = f.display.Main().GetEnabledSettings();
    s.features |= 0xC;
    const std::pair<int32_t, ETrnStaticDecalPixelShader> qualities[] = {
        {0, kTrnStaticDecalPsShadow1x1},
        {1, kTrnStaticDecalPsShadowIrregular},
        {2, kTrnStaticDecalPsShadowIrregular}};
    for (const auto& [quality, shader] : qualities) {
      SCOPED_TRACE(quality);
      s.shadowFilterMode = quality;
      f.display.Main().ApplySettings(s);
      // The same material object is drawn at each quality, so the program must be chosen anew in
      // each Render from the settings then in force.
      EXPECT_EQ(material.Render(f.view, &params, nullptr, 0), 0x2220000u);
      EXPECT_EQ(material.lastPixelShader, shader);
    }
    s.shadowFilterMode = 0;
    f.display.Main().ApplySettings(s);
    material.Render(f.view, &params, nullptr, 0);
    // lastPixelShader tells what the material chose; this reads what the device really has bound.
    // The loop ended at quality 2, hence the return to 0 and the new Render first.
    EXPECT_EQ(f.PixelClass(), "TrnDecal SHADOW");
    EXPECT_EQ(state->stages[5].texture, shadowMap.GetHandle());
    s.shadowFilterMode = 1;
    f.display.Main().ApplySettings(s);
    material.Render(f.view, &params, nullptr, 0);
    EXPECT_EQ(f.PixelClass(), "TrnDecal SHADOW IRREGULAR");
  }
}
