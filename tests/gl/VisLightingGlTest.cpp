// The lit world of a running game on llvmpipe, through the visual main's
// frame (lighting, sky, passes): the iso camera over a 256-cell map at
// 320 x 240, at noon, at dusk, and at noon with the right half of the map
// never explored. The sky is rebuilt before the captured frame, so the
// picture does not depend on how many frames ran.

#include <gtest/gtest.h>

#include <string>

#include "GlTestGameFolder.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "support/DspTestImages.h"
#include "support/VisTestHeights.h"
#include "support/VisTestWorld.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMain.h"
#include "vis/base/VisTime.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/main/VisMain.h"
#include "vis/render/VisFrameLighting.h"
#include "vis/render/VisRenderState.h"
#include "vis/view/VisTerrain.h"

// Named apart: the GL test files share one unity source.
namespace vis_lighting_gl {

struct SShot {
  float dayTime;    // fraction of a day
  bool halfHidden;  // x beyond the map's middle never explored
};

struct SShotResult {
  CTestImage image;
  std::string renderer;
  std::string log;
  bool skipped = false;
};

// Texture slots in a few ground colours, by slot.
uint32_t SlotColour(uint32_t slot) {
  constexpr uint32_t kColours[] = {0xFF4A7A30u, 0xFF7A6A48u, 0xFF5E8C3Cu, 0xFF8C8474u};
  return kColours[slot % 4];
}

SShotResult Shoot(const SShot& shot) {
  SShotResult result;
  CTestDisplay display(EDspDeviceKind::Gl, 320, 240);
  if (!display.CreateDevice(320, 240) || !display.Started()) {
    result.skipped = true;
    result.log = display.Reason();
    return result;
  }
  display.Main().GetAdapterDescription(result.renderer, 0);
  CTestVisWorld world(3, 256);
  CGdWorld& gdWorld = *world.Game().GetSession().GetGdMain()->GetWorld();
  // The ground's slots and the game folder's base lighting.
  GlTestWriteGround(world.Folder(), gdWorld, SlotColour);
  CVisMain& vis = world.CreateVisMain();
  CVisRenderState* render = vis.GetRenderState();
  CTrnMain* terrain = vis.GetTerrainView() ? vis.GetTerrainView()->GetTerrainMain() : nullptr;
  if (!render || !terrain) {
    result.log = "no render state or terrain";
    return result;
  }
  // The fog of war shown, as the game widget shows it; the shots say what
  // is seen: everything, or only the cells left of the middle (the rest
  // never explored). The visual clock stands still, so nothing fades.
  vis.SetFOWDisplayFlag(true, true);
  CTrnCoverageMap& coverage = terrain->GetCoverageMap();
  const uint32_t seenWidth = shot.halfHidden ? coverage.GetWidth() / 2 : coverage.GetWidth();
  for (uint32_t y = 0; y < coverage.GetHeight(); ++y)
    for (uint32_t x = 0; x < seenWidth; ++x) coverage.Cell(x, y).visibility = coverage.Cell(x, y).explored = 255;
  CVisTime::Instance()->SetDayTime(shot.dayTime);

  const float centreX = gdWorld.GetWorldSizeXMeter() * 0.5f, centreZ = gdWorld.GetWorldSizeYMeter() * 0.5f;
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "game_widget_isocamera", CGeoVector3(centreX, 0, centreZ), VisTestHeightField());
  camera.SetFocus(CGeoVector3(centreX, 0, centreZ));
  camera.SetTarget(camera.GetFocus());
  camera.SnapToZoomStep();
  camera.Update();

  // Two frames: the first applies the light in full; the sky is rebuilt
  // before the second, the captured one.
  const int frames = 2;
  for (int frame = 0; frame < frames; ++frame) {
    bool reset = false;
    if (!display.Main().BeginFrame(reset)) break;
    vis.PrepareFrame(&camera);
    if (frame == frames - 1) render->GetLighting().ApplyLighting();
    vis.Render(&camera);
    if (frame == frames - 1) {
      // The picture; its alpha is the glow mask of the post effects, which
      // would make the image look nearly white in a viewer.
      result.image = display.Capture();
      for (uint32_t y = 0; y < result.image.Height(); ++y)
        for (uint32_t x = 0; x < result.image.Width(); ++x) {
          auto p = result.image.At(x, y);
          p[3] = 255;
          result.image.Set(x, y, p);
        }
    }
    display.Main().EndFrame();
  }
  view->Release();
  result.log = display.LogText();
  return result;
}

}  // namespace vis_lighting_gl

TEST(VisLightingGolden, NoonDuskAndHalfUnexploredMatchTheirGoldens) {
  struct SCase {
    const char* name;
    vis_lighting_gl::SShot shot;
  };
  const SCase cases[] = {
      {"VisLitNoon", {0.5f, false}},
      {"VisLitDusk", {19.5f / 24.0f, false}},
      {"VisLitHalfUnexplored", {0.5f, true}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const vis_lighting_gl::SShotResult result = vis_lighting_gl::Shoot(c.shot);
    if (result.skipped) {
      if (DspTestGlRequired()) FAIL() << "OpenGL could not start: " << result.log;
      GTEST_SKIP() << "no OpenGL: " << result.log;
    }
    ASSERT_FALSE(result.image.Empty()) << result.log;
    MB2_EXPECT_GOLDEN(result.image, "vis", c.name, result.renderer);
  }
}
