// Buildings, deposits and the interface's marks in a running game's visual
// world on llvmpipe, through the visual main's frame at 320 x 240: a hall
// nearly built burning at a third of its health (its site model on the
// ground, five fires glowing), two deposits at stages 3 and 1, four
// textured figures in the team's colour with their rings and health bars,
// and a label over the hall in the baked font.
// The frame timer and the clocks run two seconds of fixed frames first, so
// that every overlay has faded in.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "GlTestGameFolder.h"
#include "base/BaseTimer.h"
#include "content/GdTestBuildingModels.h"
#include "content/GdTestEntities.h"
#include "content/GdTestUnitModels.h"
#include "content/TempFolder.h"
#include "content/VisTestTables.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectBuildingBuild.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "res/ResMain.h"
#include "res/ResUnitNPC.h"
#include "support/DspTestBuildingContent.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "support/DspTestImages.h"
#include "support/VisTestHeights.h"
#include "support/VisTestUnit.h"
#include "support/VisTestWorld.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMain.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIFontManager.h"
#include "ui/UIToolkit.h"
#include "vis/base/VisContent.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"
#include "vis/building/VisBuilding.h"
#include "vis/building/VisBuildingUpgrade.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/node/VisOverlaySet.h"
#include "vis/overlay/VisText.h"
#include "vis/render/VisFrameLighting.h"
#include "vis/render/VisRenderState.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisTerrain.h"

// Named apart: the GL test files share one unity source.
namespace vis_building_gl {

struct SToolkit {
  SToolkit() { InitUIToolkit(320, 240, false, "", nullptr, nullptr, nullptr); }
  ~SToolkit() { ShutdownUIToolkit(); }
};

}  // namespace vis_building_gl

TEST(VisBuildingGolden, ABurningSiteDepositsAndMarkedFiguresMatchTheirGolden) {
  CTestDisplay display(EDspDeviceKind::Gl, 320, 240);
  ASSERT_TRUE(display.CreateDevice(320, 240));
  MB2_SKIP_WITHOUT_GL(display);
  std::string renderer;
  display.Main().GetAdapterDescription(renderer, 0);

  CTestVisWorld world(3, 256);
  CGdWorld& gdWorld = *world.Game().GetSession().GetGdMain()->GetWorld();
  GlTestWriteGround(world.Folder(), gdWorld, [](uint32_t) { return 0xFF4A7A30u; });
  // The interface's textures: a shaded bar, and selection rings of every
  // size (white rings on transparent ground, coloured by the decal).
  STestTgaSpec bar;
  bar.width = 4;
  bar.height = 8;
  bar.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t y, uint32_t) {
    const uint32_t v = 0xA0u + 0x10u * (y < 4 ? y : 7 - y);
    return 0xFF000000u | (v << 16) | (v << 8) | v;
  };
  world.Folder().WriteFile("base/gfx/ui/healthbar/healthbar_shaded.tga", TestWriteTga(bar));
  STestDdsSpec ring;
  ring.width = ring.height = 32;
  ring.pixels = [](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) {
    const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    return r > 11.0f && r < 15.0f ? 0xFFFFFFFFu : 0x00FFFFFFu;
  };
  for (int size = 0; size <= 12; ++size)
    world.Folder().WriteFile("base/gfx/selection/selection_decal_size" + std::to_string(size) + ".dds",
                             TestWriteDds(ring));
  world.Folder().WriteFile("base/gfx/selection/selection_decal_avatar.dds", TestWriteDds(ring));
  world.Folder().WriteFile("base/gfx/selection/selection_decal_hero.dds", TestWriteDds(ring));
  DspTestWriteBuildingContent(world.Folder());
  DspTestWriteBuildingFire(world.Folder());
  // The figures' bodies in the masked-colour material, in the team's colour.
  GlTestWriteTexturedUnits(world.Folder());
  std::string message;
  ASSERT_TRUE(GlTestBakeFonts(world.Folder(), message)) << message;
  CUIDspDrawSurfaceInstall install(display.Main());
  std::optional<vis_building_gl::SToolkit> toolkit(std::in_place);
  ASSERT_NE(CUIFontManager::Instance(), nullptr);

  CVisMain& vis = world.CreateVisMain();
  // The visual main takes the fonts it is given (none here): the label's
  // font comes from the toolkit's manager.
  CVisManager::Instance()->SetFontManager(CUIFontManager::Instance());
  CVisInterfaceServices& services = *vis.GetInterfaceServices();
  CTrnMain* terrain = vis.GetTerrainView() ? vis.GetTerrainView()->GetTerrainMain() : nullptr;
  ASSERT_NE(terrain, nullptr);
  CTrnCoverageMap& coverage = terrain->GetCoverageMap();
  for (uint32_t y = 0; y < coverage.GetHeight(); ++y)
    for (uint32_t x = 0; x < coverage.GetWidth(); ++x) coverage.Cell(x, y).visibility = coverage.Cell(x, y).explored = 255;
  CVisTime::Instance()->SetDayTime(0.5f);

  world.Game().GetSession().GetGdMain()->MakeCurrent();
  const float cx = gdWorld.GetWorldSizeXMeter() * 0.5f, cz = gdWorld.GetWorldSizeYMeter() * 0.5f;
  const CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  CGeoVector3 site{cx, 0.0f, cz + 4.0f};
  site.y = gdWorld.GetHeightField().GetHeightAtWorld(site);
  CGdBuilding* hall = CGdBuilding::Create(site, 0.0f, gdtest::kVisHall, false, 1,
                                          human->GetId(), false, human->GetTeam());
  if (CGdAspectHealth* health = hall->GetAspectHealth()) health->SetCurrent(health->GetCurrent() / 3.0f);
  // Nearly built: the hall (which rises with the work done) stands out of
  // the ground with its fires and label.
  auto* build = static_cast<CGdAspectBuildingBuild*>(hall->GetAspect(kGdAspectTypeBuildingBuild));
  ASSERT_NE(build, nullptr);
  build->DoWork(build->GetTotal() - build->GetTotal() / 20);
  auto* hallTwin = dynamic_cast<CVisBuilding*>(CVisManager::Instance()->GetVisual(hall->GetRef()));
  ASSERT_NE(hallTwin, nullptr);
  hallTwin->UpdateFires(*hall);
  GdTestSpawn<CGdObjectResource>(gdtest::kVisDeposit, CGeoVector3{cx - 9.0f, 0, cz + 2.0f}, 0.0f, uint16_t{400},
                                 uint16_t{400}, uint32_t{1});
  GdTestSpawn<CGdObjectResource>(gdtest::kVisDeposit, CGeoVector3{cx + 9.0f, 0, cz + 2.0f}, 0.0f, uint16_t{60},
                                 uint16_t{400}, uint32_t{1});
  std::vector<SVisSelectionEntry> rings;
  std::vector<SVisEntityFlag> bars;
  for (int i = 0; i < 4; ++i) {
    SGdFigureCreateInfo info;
    info.x = cx - 4.5f + 3.0f * static_cast<float>(i);
    info.z = cz - 5.0f;
    info.task = CGdFigure::kTaskUnit;
    info.team = human->GetTeam();
    info.unit = &CResMain::Instance()->UnitGetNPC(gdtest::kUnitModelled);
    CGdFigure* figure = CreateGdFigure(info);
    ASSERT_NE(figure, nullptr);
    // Figures of no player take no colour of their own.
    auto* body = dynamic_cast<CVisFigureBase*>(CVisManager::Instance()->GetVisual(figure->GetRef()));
    ASSERT_NE(body, nullptr);
    body->SetTeamColor(CVisManager::Instance()->GetTeamColorData(1, 0, true));
    rings.push_back({i < 2 ? 1u : 3u, figure->GetRef()});
    bars.push_back({figure->GetRef(), 1});
  }
  services.SetMarkerKinds(rings);
  services.SetHealthBars(bars);
  services.UpdateEntityLabels({{u"Hall", 1, hall->GetRef(), 0xFFFFE080u}});

  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "game_widget_isocamera", CGeoVector3(cx, 0, cz), VisTestHeightField());
  camera.SetFocus(CGeoVector3(cx, 0, cz));
  camera.SetTarget(camera.GetFocus());
  camera.SnapToZoomStep();
  camera.Update();

  CTestImage image;
  // The frame timer drives the fades: a tenth of a second a frame.
  CBaseTimer::Instance()->SetFixedStep(0.1f);
  const int frames = 20;
  for (int frame = 0; frame < frames; ++frame) {
    world.Clock().time += 0.1f;
    CBaseTimer::Instance()->Update();
    vis.Update();
    bool reset = false;
    if (!display.Main().BeginFrame(reset)) break;
    vis.PrepareFrame(&camera);
    if (frame == frames - 1) vis.GetRenderState()->GetLighting().ApplyLighting();
    vis.Render(&camera);
    if (frame == frames - 1) {
      // Opaque: the alpha channel holds the post effects' glow mask.
      image = display.Capture();
      for (uint32_t y = 0; y < image.Height(); ++y)
        for (uint32_t x = 0; x < image.Width(); ++x) {
          auto p = image.At(x, y);
          p[3] = 255;
          image.Set(x, y, p);
        }
    }
    display.Main().EndFrame();
  }
  // What the picture is made of: every figure's bar and ring faded in, the
  // site's model standing on the ground.
  for (const SVisEntityFlag& b : bars) {
    auto* twin = dynamic_cast<CVisNode*>(CVisManager::Instance()->GetVisual(b.ref));
    ASSERT_NE(twin, nullptr);
    const CVisOverlaySet* overlays = twin->GetOverlaySet();
    ASSERT_NE(overlays, nullptr);
    ASSERT_NE(overlays->healthBar, nullptr);
    ASSERT_NE(overlays->donutDecal, nullptr);
    EXPECT_FLOAT_EQ(overlays->healthBar->GetEffectiveOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(overlays->donutDecal->GetEffectiveOpacity(), 1.0f);
  }
  // The label over the hall, in the toolkit's font.
  const CVisOverlaySet* hallOverlays = hallTwin->GetOverlaySet();
  ASSERT_NE(hallOverlays, nullptr);
  const auto* label = dynamic_cast<const CVisText*>(hallOverlays->text);
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label->GetFont(), nullptr);
  EXPECT_FALSE(hallTwin->GetFires().empty());
  ASSERT_NE(hallTwin->GetConstructionModel(), nullptr);
  EXPECT_NEAR(hallTwin->GetConstructionModel()->GetWorldTransform().translation.y, site.y, 1e-3f);
  CBaseTimer::Instance()->ClearFixedStep();
  view->Release();
  ASSERT_FALSE(image.Empty()) << display.LogText();
  MB2_EXPECT_GOLDEN(image, "gl", "VisBuildingOverlays", renderer);
  toolkit.reset();
}
