// The sky's draws on the recording device: the dome, the stars and the
// bodies in the views that show them, and the radiance map's uploads.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dsp/DspBaseMain.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspTexturedMaterialHandler.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TestCycleCounter.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnSkyDome.h"

namespace {

struct SSkyDraws {
  std::vector<SDspRecordDraw> dome, bodies;
};

SSkyDraws DrawSky(CTestRecordDisplay& display, CTrnAtmosphere& atmosphere, uint32_t pass) {
  SSkyDraws out;
  bool reset = false;
  if (!display.Main().BeginFrame(reset)) return out;
  CDspView* view = display.Main().CreateView("sky", nullptr, 0);
  if (pass) view->BeginScene(pass);
  const auto& draws = display.Device()->GetDraws();
  size_t before = draws.size();
  atmosphere.DrawDome(*view);
  out.dome.assign(draws.begin() + std::ptrdiff_t(before), draws.end());
  before = draws.size();
  atmosphere.DrawBodies(*view);
  out.bodies.assign(draws.begin() + std::ptrdiff_t(before), draws.end());
  if (pass) view->EndScene();
  display.Main().EndFrame();
  return out;
}

TEST(TrnSkyDraw, DomeStarsAndBodiesDrawInTheViewsThatShowThem) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTrnAtmosphere atmosphere;
  atmosphere.Rebuild();
  CTrnSkyDome& dome = atmosphere.GetDome();
  dome.SetBody(CTrnSkyDome::kSun, 1.0f, 1.0f, "");
  dome.SetBody(CTrnSkyDome::kMoon, 0.0f, 1.0f, "");  // no size: not drawn
  dome.GetBody(CTrnSkyDome::kSun).bodyTexture = std::make_unique<CDspStdTexture>(4u, 4u, 1u, 0u);
  dome.GetBody(CTrnSkyDome::kMoon).bodyTexture = std::make_unique<CDspStdTexture>(4u, 4u, 1u, 0u);
  atmosphere.Update();  // the bodies take their light

  const SSkyDraws colour = DrawSky(display, atmosphere, kDspPassColor);
  ASSERT_EQ(colour.dome.size(), 1u);
  EXPECT_EQ(colour.dome[0].primitiveCount, 512u);  // 16 x 16 quads
  ASSERT_EQ(colour.bodies.size(), 2u);             // the stars, then the sun alone
  EXPECT_EQ(colour.bodies[0].type, D3DPT_POINTLIST);
  EXPECT_EQ(colour.bodies[0].primitiveCount, CTrnSkyDome::kStarCount);
  EXPECT_EQ(colour.bodies[1].primitiveCount, 2u);
  // The elevation transmittance table is filled for the stars.
  EXPECT_EQ(CDspTexturedMaterialHandler::s_SkyGradient[16][3], 1.0f);
  EXPECT_EQ(CDspTexturedMaterialHandler::s_SkyGradient[16][1], atmosphere.sky.Transmittance(1.0f).y);

  const SSkyDraws further = DrawSky(display, atmosphere, 8);
  EXPECT_EQ(further.bodies.size(), 1u);  // stars only
  const SSkyDraws none = DrawSky(display, atmosphere, 0);
  EXPECT_TRUE(none.dome.empty());
  EXPECT_TRUE(none.bodies.empty());
}

TEST(TrnSkyDraw, FinishUploadsTheCompletedTableAsTheNewerTexture) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTrnSkyRadianceMap map;
  map.Init(16, 8);
  map.Finish(STrnSkyParameters(), 1.0f, 1.0f);  // uploads slot 0's zeros
  while (map.IsGenerating()) map.Generate(~uint64_t(0) / 2);
  const uint32_t completed = map.GetCurrentSlot();
  map.Finish(STrnSkyParameters(), 1.0f, 1.0f);
  CDspTexturedMaterial* material = map.GetMaterial();
  ASSERT_NE(material->block.secondTexture, nullptr);
  EXPECT_NE(material->block.texture, material->block.secondTexture);
  EXPECT_FALSE(material->block.ownsTexture);
  SDspLockedRect rect;
  ASSERT_TRUE(material->block.secondTexture->Lock(rect, kDspLockRead));
  const float* cell = map.GetBuffer(completed) + (3 * 16 + 5) * 3;
  const uint8_t* texel = rect.data + 3 * rect.pitch + 5 * 4;
  const uint32_t word = uint32_t(texel[0]) | uint32_t(texel[1]) << 8 | uint32_t(texel[2]) << 16 | uint32_t(texel[3]) << 24;
  EXPECT_EQ(word, CTrnSkyRadianceMap::Encode({cell[0], cell[1], cell[2]}));
  material->block.secondTexture->Unlock();
  // The older texture still holds the zeros: black, alpha 128.
  ASSERT_TRUE(material->block.texture->Lock(rect, kDspLockRead));
  EXPECT_EQ(rect.data[3], 128);
  EXPECT_EQ(rect.data[2], 0);
  material->block.texture->Unlock();
}

// The texels of a texture, row by row without the pitch.
std::vector<uint8_t> Texels(CDspTexture* texture, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out;
  SDspLockedRect rect;
  if (!texture || !texture->Lock(rect, kDspLockRead) || !rect.data) return out;
  for (uint32_t r = 0; r < height; ++r) {
    const uint8_t* row = rect.data + size_t(r) * rect.pitch;
    out.insert(out.end(), row, row + width * 4);
  }
  texture->Unlock();
  return out;
}

// A map that holds when nothing changed reads, frame by frame, exactly as
// one that computes and uploads every generation: through a still sky, a
// changed sky, a changed scale, the first sky again and a device reset
// (which empties both textures of both maps).
TEST(TrnSkyDraw, AHeldMapReadsAsOneThatComputesEveryGeneration) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTestCycleCounter counter(1000);  // a frame's budget computes the whole table
  CTrnSkyRadianceMap held, computed;
  held.Init(16, 8);
  computed.Init(16, 8);
  STrnSkyParameters first, second;
  second.density = 2.0f;
  second.Derive();
  struct SFrames {
    const STrnSkyParameters* sky;
    float scale, slotScale;
    int frames;
    bool reset;
  };
  const SFrames phases[] = {{&first, 1.0f, 1.0f, 8, false}, {&second, 1.0f, 1.0f, 6, false},
                            {&second, 0.5f, 2.0f, 6, false}, {&first, 0.5f, 2.0f, 6, false},
                            {&first, 0.5f, 2.0f, 6, true}};
  int frame = 0;
  for (const SFrames& phase : phases) {
    if (phase.reset) display.Main().ResetDevice();
    const uint32_t generations = held.GetGenerations();
    for (int i = 0; i < phase.frames; ++i, ++frame) {
      SCOPED_TRACE(frame);
      if (!held.IsGenerating() && !held.Holds(*phase.sky, phase.scale, phase.slotScale)) {
        held.Finish(*phase.sky, phase.scale, phase.slotScale);
      }
      if (!computed.IsGenerating()) computed.Finish(*phase.sky, phase.scale, phase.slotScale);
      held.Generate(CTrnSkyRadianceMap::kFrameBudget);
      computed.Generate(CTrnSkyRadianceMap::kFrameBudget);

      EXPECT_EQ(held.GetProgress(), computed.GetProgress());
      STrnSkyParameters a, b;
      held.Blend(a);
      computed.Blend(b);
      EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
      for (const float azimuth : {0.3f, 3.0f}) {
        EXPECT_EQ(held.Sample(azimuth, 0.2f), computed.Sample(azimuth, 0.2f));
      }
      EXPECT_EQ(held.GetSlotScale(held.OlderSlot()), computed.GetSlotScale(computed.OlderSlot()));
      EXPECT_EQ(held.GetSlotScale(held.NewerSlot()), computed.GetSlotScale(computed.NewerSlot()));
      for (const bool newer : {false, true}) {
        auto texture = [newer](const CTrnSkyRadianceMap& map) {
          return newer ? map.GetMaterial()->block.secondTexture : map.GetMaterial()->block.texture;
        };
        EXPECT_EQ(Texels(texture(held), 16, 8), Texels(texture(computed), 16, 8)) << (newer ? "newer" : "older");
      }
    }
    // Each phase starts a few generations (every slot and, after a reset,
    // both textures to refill) and then holds.
    EXPECT_GT(held.GetGenerations(), generations);
    EXPECT_LE(held.GetGenerations(), generations + 3);
  }
  EXPECT_EQ(computed.GetGenerations(), uint32_t(frame));
  EXPECT_FALSE(held.IsGenerating());
}

}  // namespace
