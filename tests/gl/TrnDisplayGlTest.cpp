// The terrain display on llvmpipe: a 256 x 256 map of hills and four
// textures drawn at 320 x 240 near (single pass, a one-colour stand-in sky),
// far (LOD patches, the cache warm) and through the multi-pass path under a
// 0x104 shader limit without a sky (no fog pass).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoTransform.h"
#include "dsp/DspFrameStats.h"
#include "dsp/DspSettings.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "geo/TrnHeightField.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "support/TestProjection.h"
#include "support/TrnTestTerrain.h"
#include "trn/TrnData.h"
#include "trn/TrnDisplay.h"

// Named apart: the GL test files share one unity source.
namespace trn_display_gl {

constexpr uint32_t kFormatArgb = 1;
constexpr uint32_t kTrnGlWidth = 320, kTrnGlHeight = 240;

// Four textures of two tones in stripes and checks, and a transition
// texture whose weights follow the lattice points of the slot values: the
// points of layer 1 red, of layer 2 blue, of layer 3 green, blended smoothly.
class CTestTextures final : public ITrnTextureSource {
 public:
  CTestTextures() {
    const uint32_t tones[4][2] = {
        {0xFF6A8E3Au, 0xFF58792Eu}, {0xFF9C8460u, 0xFF8A7252u}, {0xFF7C7A74u, 0xFF66645Eu}, {0xFFC8B888u, 0xFFB4A474u}};
    for (uint32_t t = 0; t < 4; ++t) {
      m_layers.push_back(Make(64, [&](uint32_t x, uint32_t y) {
        const bool alternate = t % 2 ? ((x / 8 + y / 8) % 2 != 0) : ((x + 2 * y) / 6 % 2 != 0);
        return tones[t][alternate ? 1 : 0];
      }));
    }
    struct SPoint {
      float a, b;
      int layer;
    };
    const SPoint points[] = {{2, 0, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 1}, {1, 2, 1},
                             {0, 2, 1}, {1, 3, 1}, {3, 2, 2}, {2, 2, 2}, {2, 3, 2}};
    m_transition = Make(64, [&](uint32_t x, uint32_t y) {
      const float u = (float(x) + 0.5f) / 64.0f * 3.0f, v = (float(y) + 0.5f) / 64.0f * 3.0f;
      float w[3] = {0, 0, 0};
      for (const SPoint& p : points) {
        const float d2 = (u - p.a) * (u - p.a) + (v - p.b) * (v - p.b);
        w[p.layer] += std::exp(-d2 / 0.18f);
      }
      const float sum = w[0] + w[1] + w[2];
      auto byte = [&](float value) { return static_cast<uint32_t>(std::lround(255.0f * value / sum)); };
      return 0xFF000000u | byte(w[0]) << 16 | byte(w[2]) << 8 | byte(w[1]);
    });
  }
  CDspTexture* GetTerrainTexture(uint32_t index) const override { return m_layers[index % 4].get(); }
  CDspTexture* GetTransitionTexture() const override { return m_transition.get(); }

 private:
  template <class F>
  static std::unique_ptr<CDspTexture> Make(uint32_t size, F texel) {
    auto texture = std::make_unique<CDspStdTexture>(size, size, kFormatArgb, 0);
    SDspLockedRect locked;
    if (texture->Lock(locked)) {
      for (uint32_t y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(locked.data + size_t(y) * locked.pitch);
        for (uint32_t x = 0; x < size; ++x) row[x] = texel(x, y);
      }
      texture->Unlock();
    }
    return texture;
  }
  std::vector<std::unique_ptr<CDspTexture>> m_layers;
  std::unique_ptr<CDspTexture> m_transition;
};

// Camera rows right, up, forward (pitched down by `pitch`) at the eye.
CGeoTransform Camera(const CGeoVector3& eye, float pitch) {
  const float c = std::cos(pitch), s = std::sin(pitch);
  CGeoMatrix33 r;
  r.SetRow(0, {1, 0, 0});
  r.SetRow(1, {0, c, s});
  r.SetRow(2, {0, -s, c});
  return CGeoTransform(r, eye);
}

CGeoMatrix44 Projection() { return TestProjection(1.7320508f * 480.0f / 640.0f, 1.7320508f, 1.0f, 4000.0f); }

struct SSceneCase {
  uint32_t shaderLimit;
  bool sky;
  CGeoVector3 eye;
  float pitch;
  uint32_t frames;  // the last one is captured
  // Fog of war on, the map's right half (x >= 128) hidden.
  bool fogOfWar = false;
  // Below model 2.0: the three passes merged into one where they can be.
  bool mergedPasses = true;
  // The point lights of the light map.
  std::vector<STrnPointLight> lights = {};
};

struct SSceneResult {
  CTestImage image;
  std::string log;
  std::string renderer;
  uint32_t draws = 0;  // of the captured frame's terrain
  bool skipped = false;
};

SSceneResult DrawTerrain(const SSceneCase& c) {
  SSceneResult result;
  CTestDisplay display(EDspDeviceKind::Gl, kTrnGlWidth, kTrnGlHeight, c.shaderLimit);
  result.skipped = !display.CreateDevice(kTrnGlWidth, kTrnGlHeight) || !display.Started();
  if (result.skipped) return result;
  display.Main().GetAdapterDescription(result.renderer, 0);
  CTestTerrain terrain(256, 256, 7, 24.0f);
  terrain.PaintPatches(0, 4);
  CTestTextures textures;
  CTrnData data(terrain.Heights(), terrain.Map());
  CTrnDisplay trn(display.Main(), &textures, &data);
  trn.mergedPasses = c.mergedPasses ? 1 : 0;
  const CTrnHeightField& field = terrain.Heights();
  trn.SetCellSize(field.GetCellSizeX(), field.GetCellSizeY());
  trn.SetMapSize(256.0f, 256.0f);
  for (uint32_t i = 0; i < CTrnData::kTextureCount; ++i) trn.SetTextureCount(i, data.GetTextureCounts()[i]);
  trn.SortCombinations();
  data.BuildGeometry(trn.GetCombinations());
  trn.UpdateRegion(data, {0, 0, 256, 256});
  trn.SetNearDistance(120.0f);
  if (uint16_t* sun = trn.LockSunShadow()) {
    std::fill_n(sun, 256 * 256, uint16_t(0xFFFF));  // fully lit, both maps
    trn.UnlockSunShadow();
  }
  // The display enables the fog of war by default; the plain scenes turn it
  // off (their coverage texture is never filled).
  SDspSettings settings = display.Main().GetEnabledSettings();
  settings.features = c.fogOfWar ? settings.features | 0x10 : settings.features & ~0x10u;
  display.Main().ApplySettings(settings);
  if (c.fogOfWar) {
    uint32_t format = 0;
    if (uint16_t* coverage = trn.LockCoverage(format)) {
      for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) coverage[y * 256 + x] = x < 128 ? 0xFFFF : 0x0000;
      trn.UnlockCoverage();
    }
  }
  trn.fogPolynomial[1] = 0.0012f;
  for (int i = 0; i < 3; ++i) trn.fogExtinction[i] = 0.6f + 0.1f * float(i);

  CDspRendertargetCubeTexture sky(4, 4, kFormatArgb, false);
  STrnFrameLighting lighting;
  const float l = 1.0f / std::sqrt(0.16f + 0.64f + 0.09f);
  lighting.lightDirection = {0.4f * l, 0.8f * l, 0.3f * l};
  const float direct[3] = {0.9f, 0.85f, 0.75f}, ambient[3] = {0.25f, 0.3f, 0.4f};
  std::copy(direct, direct + 3, lighting.direct);
  std::copy(ambient, ambient + 3, lighting.ambient);
  lighting.sky = c.sky ? &sky : nullptr;

  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  view->SetCamera(Camera(c.eye, c.pitch), Projection());
  std::vector<CTrnSector*> sectors;
  for (uint32_t frame = 0; frame < c.frames; ++frame) {
    bool reset = false;
    if (!display.Main().BeginFrame(reset)) break;
    if (c.sky) {
      for (uint32_t face = 0; face < 6; ++face) {
        CDspView* faceView = display.Main().CreateView("Sky face", &sky, face);
        if (faceView->BeginScene(kDspPassColor)) {
          const float colour[3] = {0.55f, 0.7f, 0.9f};
          display.Main().ClearColor(colour, 1.0f);
          faceView->EndScene();
        }
        faceView->Release();
      }
    }
    sectors.clear();
    data.CollectVisible(view->GetCamera(), sectors, 3000.0f);
    trn.Prepare(sectors, 3000.0f);
    trn.DrawLightMap(c.lights, STrnLightEnvironment(), nullptr);
    if (view->BeginScene(kDspPassColor)) {
      const float background[3] = {0.2f, 0.2f, 0.25f};
      display.Main().ClearColor(background, 1.0f);
      display.Main().ClearDepth();
      const uint32_t before = SDspFrameStats::Get() ? SDspFrameStats::Get()->drawCalls : 0;
      trn.Draw(view, lighting, STrnDrawSettings());
      result.draws = SDspFrameStats::Get() ? SDspFrameStats::Get()->drawCalls - before : 0;
      view->EndScene();
    }
    if (frame + 1 == c.frames) result.image = display.Capture();
    display.Main().EndFrame();
  }
  result.log = display.LogText();
  return result;
}

}  // namespace trn_display_gl

// Each scene against its golden: near terrain in one pass; far terrain from
// high above in LOD patches, drawn in the second frame (the cache warm); the
// multi-pass path without a sky.
TEST(TrnDisplayGolden, ScenesMatchTheirGoldens) {
  struct SCase {
    const char* name;
    trn_display_gl::SSceneCase scene;
  };
  const SCase cases[] = {
      {"TrnNearSinglePass", {0, true, {128.0f, 45.0f, 30.0f}, 0.55f, 1}},
      {"TrnFarLodPatches", {0, true, {128.0f, 300.0f, -150.0f}, 0.85f, 2}},
      {"TrnMultiPassNoSky", {0x104, false, {128.0f, 45.0f, 30.0f}, 0.55f, 1}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const trn_display_gl::SSceneResult result = trn_display_gl::DrawTerrain(c.scene);
    if (result.skipped) GTEST_SKIP() << "no OpenGL";
    ASSERT_FALSE(result.image.Empty()) << result.log;
    MB2_EXPECT_GOLDEN(result.image, "gl", c.name, result.renderer);
  }
}

// Below model 2.0 the layers, the light and the fog are drawn in one pass
// that leaves the bytes the three passes leave (each product rounded as the
// blend rounds it): near and far, with the light program of model 1.1 and of
// 1.4, the fog pass's sky added. The one pass draws a third of the draws.
TEST(TrnDisplayGl, TheMergedGroundPassLeavesWhatTheThreePassesLeave) {
  using trn_display_gl::DrawTerrain;
  using trn_display_gl::SSceneCase;
  const SSceneCase scenes[] = {
      {0x101, true, {128.0f, 45.0f, 30.0f}, 0.55f, 1},
      {0x104, true, {128.0f, 45.0f, 30.0f}, 0.55f, 1},
      {0x104, true, {128.0f, 300.0f, -150.0f}, 0.85f, 2},
  };
  for (const SSceneCase& merged : scenes) {
    SCOPED_TRACE(testing::Message() << "limit 0x" << std::hex << merged.shaderLimit << " eye height " << merged.eye.y);
    SSceneCase apart = merged;
    apart.mergedPasses = false;
    const auto one = DrawTerrain(merged);
    if (one.skipped) GTEST_SKIP() << "no OpenGL";
    const auto three = DrawTerrain(apart);
    ASSERT_FALSE(one.image.Empty()) << one.log;
    ASSERT_FALSE(three.image.Empty()) << three.log;
    ASSERT_EQ(one.image.Width(), three.image.Width());
    uint32_t ground = 0;
    for (uint32_t y = 0; y < one.image.Height(); ++y) {
      for (uint32_t x = 0; x < one.image.Width(); ++x) {
        const auto p = one.image.At(x, y);
        ground += p[0] != 51 || p[1] != 51 || p[2] != 64 ? 1 : 0;
      }
    }
    EXPECT_GT(ground, one.image.Width() * one.image.Height() / 2);
    EXPECT_EQ(one.image.CountDifferent(three.image, 4), 0u);
    EXPECT_LE(one.image.CountDifferent(three.image, 1), 8u);
    EXPECT_LE(one.image.CountDifferent(three.image, 0), uint64_t(ground / 100));
    EXPECT_GT(one.draws, 0u);
    EXPECT_EQ(one.draws * 3, three.draws);
  }
}

// The fog of war darkens the terrain through the light map's alpha: with the
// right half of the map hidden, the right of the view (x >= 128 lies right of
// the eye) darkens to well under the plain scene while the left stays alike.
TEST(TrnDisplayGl, TheFogOfWarDarkensHiddenTerrain) {
  using trn_display_gl::DrawTerrain;
  using trn_display_gl::SSceneCase;
  SSceneCase plain{0, true, {128.0f, 45.0f, 30.0f}, 0.55f, 1};
  SSceneCase fow = plain;
  fow.fogOfWar = true;
  const auto seen = DrawTerrain(plain);
  if (seen.skipped) GTEST_SKIP() << "no OpenGL";
  const auto hidden = DrawTerrain(fow);
  ASSERT_FALSE(seen.image.Empty()) << seen.log;
  ASSERT_FALSE(hidden.image.Empty()) << hidden.log;
  // Mean green of a band of the lower half (ground), left and right of the
  // centre line, away from the soft edge.
  auto mean = [](const CTestImage& image, uint32_t x0, uint32_t x1) {
    double sum = 0;
    uint32_t n = 0;
    for (uint32_t y = 150; y < 230; ++y)
      for (uint32_t x = x0; x < x1; ++x, ++n) sum += image.At(x, y)[1];
    return sum / n;
  };
  const double leftSeen = mean(seen.image, 20, 140), rightSeen = mean(seen.image, 180, 300);
  const double leftHidden = mean(hidden.image, 20, 140), rightHidden = mean(hidden.image, 180, 300);
  EXPECT_NEAR(leftHidden, leftSeen, 0.05 * leftSeen);
  EXPECT_LT(rightHidden, 0.85 * rightSeen);
  RecordProperty("green", std::to_string(leftSeen) + " " + std::to_string(rightSeen) + " " +
                              std::to_string(leftHidden) + " " + std::to_string(rightHidden));
}

// A point light over the ground lights the light map on the device, and the
// near terrain under it comes out brighter (red, as the light) than without
// it; the far corner of the picture stays as it was.
TEST(TrnDisplayGl, APointLightBrightensTheGroundUnderIt) {
  trn_display_gl::SSceneCase plain{0, true, {128.0f, 45.0f, 30.0f}, 0.55f, 1};
  trn_display_gl::SSceneCase lit = plain;
  STrnPointLight light;
  light.centre = {128.0f, 0.0f, 80.0f};
  light.range = 40.0f;
  light.color[1] = light.color[2] = 0.0f;
  light.intensity = 4.0f;
  CTestTerrain heights(256, 256, 7, 24.0f);
  light.centre.y = heights.Heights().GetHeightAtWorld(light.centre) + 8.0f;
  lit.lights = {light};
  const trn_display_gl::SSceneResult without = trn_display_gl::DrawTerrain(plain);
  if (without.skipped) GTEST_SKIP() << "no OpenGL";
  const trn_display_gl::SSceneResult with = trn_display_gl::DrawTerrain(lit);
  ASSERT_FALSE(without.image.Empty());
  ASSERT_FALSE(with.image.Empty()) << with.log;
  uint32_t redder = 0, changed = 0;
  for (uint32_t y = 0; y < with.image.Height(); ++y) {
    for (uint32_t x = 0; x < with.image.Width(); ++x) {
      const auto a = without.image.At(x, y), b = with.image.At(x, y);
      if (a != b) ++changed;
      if (int(b[0]) > int(a[0]) + 8) ++redder;
    }
  }
  EXPECT_GT(redder, 200u) << changed << " pixels changed";
  EXPECT_EQ(with.image.At(0, 0), without.image.At(0, 0));
}
