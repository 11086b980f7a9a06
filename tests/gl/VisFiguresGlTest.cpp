// Twenty figure visuals of a running game on llvmpipe at 320 x 240: two
// hostile rows of the test unit (a skinned box body with sword and shield on
// its hand bones, posed by its animation set) close in and fight, drawn
// through the visual scene's render list in the two team colours. The game
// and the visual clock move by fixed steps, so the picture is the same on
// every run.

#include <gtest/gtest.h>

#include "GlTestGameFolder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "support/DspTestImages.h"
#include "content/GdTestSpells.h"
#include "content/GdTestUnitModels.h"
#include "content/VisTestTables.h"
#include "support/VisTestUnit.h"
#include "support/VisTestWorld.h"
#include "vis/base/VisContent.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisAttachedFigures.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/scene/VisScene.h"

// Named apart: the GL test files share one unity source.
namespace vis_figures_gl {

CGdFigure* AddFigure(float x, float z, uint8_t team, float angle) {
  CGdFigure* figure = GdTestSpellFigure(gdtest::kUnitModelled, 0, {x, z}, team);
  figure->SetAngle(angle, true);
  return figure;
}

uint8_t HostileTeam(uint8_t own) {
  const CGdTeamManager* teams = GetGdIdAdministration()->GetTeamManager();
  for (uint32_t t = 0; t < 32; ++t)
    if (teams->IsHostile(own, static_cast<uint8_t>(t))) return static_cast<uint8_t>(t);
  return 255;
}

}  // namespace vis_figures_gl

TEST(VisFiguresGl, TwentyFiguresWalkingAndFightingMatchTheGoldenImage) {
  using namespace vis_figures_gl;
  CTestDisplay display(EDspDeviceKind::Gl, 320, 240);
  ASSERT_TRUE(display.CreateDevice(320, 240) || !display.Started());
  MB2_SKIP_WITHOUT_GL(display);
  std::string renderer;
  display.Main().GetAdapterDescription(renderer, 0);

  CTestVisWorld world(3, 32, true);
  GlTestWriteTexturedUnits(world.Folder());
  CVisAttachedFigures::ResetInstance();
  CVisMain& vis = world.CreateVisMain();
  world.Game().GetSession().GetGdMain()->MakeCurrent();
  const CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  const uint8_t own = human->GetTeam();
  const uint8_t enemy = HostileTeam(own);
  ASSERT_NE(enemy, 255);
  // Two rows 7 m apart, facing each other; every other one a little behind.
  std::vector<CGdFigure*> figures;
  for (int i = 0; i < 10; ++i) {
    const float x = 14.0f + 2.0f * static_cast<float>(i);
    const float stagger = (i % 2) ? 1.0f : 0.0f;
    figures.push_back(AddFigure(x, 14.0f - stagger, own, 0.0f));
    figures.push_back(AddFigure(x + 0.5f, 21.0f + stagger, enemy, 3.14159265f));
  }
  // Figures of no player take colour 0 (unset): the two rows get the
  // table's two colours.
  for (CGdFigure* f : figures) {
    auto* visual = dynamic_cast<CVisFigureBase*>(CVisManager::Instance()->GetVisual(f->GetRef()));
    ASSERT_NE(visual, nullptr);
    visual->SetTeamColor(CVisManager::Instance()->GetTeamColorData(f->GetTeam() == own ? 1 : 2, 0, true));
  }

  // Some steps of closing in and fighting, drawn at two frames a step; the
  // captured frame lies halfway between two steps.
  CVisScene& scene = *vis.GetScene();
  // No player's sight reveals the test map: without the fog of war the
  // rows stand in the open.
  vis.SetFOWDisplayFlag(false, true);
  const float sun[12] = {-0.4f, 0.75f, -0.5f, 0.85f, 0.8f, 0.72f, 0.22f, 0.24f, 0.3f, 0.1f, 0.09f, 0.07f};
  scene.SetDirectionalLights(sun);
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  // From the south, above the ground the rows stand on.
  const float ground = figures[0]->GetVisPosition().y;
  const CGeoVector3 eye(21.5f, ground + 11.0f, 4.0f), target(21.5f, ground + 1.0f, 17.5f);
  const CGeoTransform camera(MatrixLookAt(target - eye, {0.0f, 1.0f, 0.0f}), eye);
  const float background[3] = {0.32f, 0.36f, 0.3f};
  CTestImage image;
  const int frames = 41;
  for (int frame = 0; frame < frames; ++frame) {
    world.Clock().time += 0.05f;
    vis.Update();
    bool reset = false;
    ASSERT_TRUE(display.Main().BeginFrame(reset));
    ASSERT_TRUE(view->BeginScene(kDspPassColor));
    view->SetPerspectiveCamera(camera, 1.6f, -1.0f);
    display.Main().ClearColor(background, 1.0f);
    display.Main().ClearDepth();
    CDrwRenderList list(view);
    scene.Render(list, kDspPassColor, SVisCullParams{200.0f, 0.0f, 0.0f});
    list.RenderAll();
    view->EndScene();
    display.Main().EndFrame();
    if (frame == frames - 1) image = display.Capture();
  }
  // They met: some fight, and the picture holds every one of them.
  size_t fighting = 0;
  for (CGdFigure* f : figures)
    if (auto* v = dynamic_cast<CVisFigureBase*>(CVisManager::Instance()->GetVisual(f->GetRef())))
      fighting += v->GetAnimationJob() == 8 ? 1 : 0;
  EXPECT_GT(fighting, 0u);
  const std::vector<CDrwNode*>& visible = scene.GetVisible();
  for (CGdFigure* f : figures) {
    CDrwNode* visual = CVisManager::Instance()->GetVisual(f->GetRef());
    EXPECT_NE(std::find(visible.begin(), visible.end(), visual), visible.end());
  }
  world.DestroyVisMain();
  CVisAttachedFigures::ResetInstance();
  MB2_EXPECT_GOLDEN(image, "gl", "VisFigures", renderer);
}
