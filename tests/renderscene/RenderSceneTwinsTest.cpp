// The twins scene (tools/renderscene --scene twins): its golden on
// llvmpipe, and the visuals its world builds on the count-only recorder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RenderScene.h"
#include "RenderSceneGlDisplay.h"
#include "Skirmish.h"
#include "SkirmishVisualContent.h"
#include "content/TempFolder.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "dsp/DrwResource.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspMeshFile.h"
#include "dsp/drw/DrwMeshNode.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "trn/TrnDecalNodeStatic.h"
#include "vis/base/VisManager.h"
#include "vis/building/VisBuilding.h"
#include "vis/figure/VisAvatar.h"
#include "vis/figure/VisAvatarModel.h"
#include "vis/object/VisImpostor.h"
#include "vis/object/VisLever.h"
#include "vis/node/VisOverlaySet.h"
#include "vis/overlay/VisDialogState.h"

// On llvmpipe: the avatar on its horse and the hero on foot before the
// first building on its trodden ground, the lever's handle half-way over,
// a mound impostor of one layer to the left and of eleven to the right.
TEST(RenderSceneTwins, TheSceneMatchesItsGolden) {
  CTestTempFolder docs{true};
  MB2_OPEN_GL_DISPLAY(display);
  const SRenderSceneImage shot = RenderTwins(*display, 30, "");
  ASSERT_FALSE(shot.Empty());
  CTestImage image(shot.width, shot.height);
  image.Rgba() = shot.rgba;
  MB2_EXPECT_GOLDEN(image, "renderscene", "twins", display->Renderer());
}

// The first side's avatar rides the content's horse, its hero stands with
// sword and shield in hand, the lever gets its lever visual (its marker in
// the marker model's own colour: a lever has no owner's colour), the two
// impostors theirs, and every building of the realm lies on a static decal.
TEST(RenderSceneTwins, TheWorldBuildsEveryTwinOfTheScene) {
  CTestTempFolder docs{true};
  CRenderSceneDisplay display{ERenderSceneDevice::CountOnly, 640, 480};
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  uint32_t leverId = 0;
  std::unique_ptr<CSkirmish> game = StartTwinsScene("", &leverId);
  const std::vector<SSkirmishHarnessSide> sides = SkirmishHarnessSides(*game);
  ASSERT_FALSE(sides.empty());
  ASSERT_GE(sides[0].figures.size(), 2u);
  CGdIdAdministration& registry = game->Main().GetIdAdministration();
  CRenderSceneWorld world(game->Game(), CGeoVector3(), nullptr);
  world.Frame(display);
  CVisManager& manager = *CVisManager::Instance();
  const auto visual = [&](uint32_t id) {
    const CGdEntity* entity = registry.GetEntity(id);
    return entity ? manager.GetVisual(entity->GetRef()) : nullptr;
  };
  auto* avatar = dynamic_cast<CVisAvatar*>(visual(sides[0].figures[0]));
  auto* hero = dynamic_cast<CVisAvatar*>(visual(sides[0].figures[1]));
  ASSERT_NE(avatar, nullptr);
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(avatar->GetModel().IsRiding());
  EXPECT_NE(avatar->GetModel().GetHeadNode(), nullptr);
  EXPECT_FALSE(hero->GetModel().IsRiding());
  EXPECT_NE(hero->GetModel().GetSlot5Node(), nullptr) << "the shield";
  EXPECT_NE(hero->GetModel().GetSlot6Node(), nullptr) << "the sword";
  auto* lever = dynamic_cast<CVisLever*>(visual(leverId));
  ASSERT_NE(lever, nullptr);
  ASSERT_NE(lever->GetOverlaySet(), nullptr);
  const auto* marker = static_cast<CVisDialogState*>(lever->GetOverlaySet()->dialogState);
  ASSERT_NE(marker, nullptr);
  ASSERT_NE(marker->GetMarker(), nullptr);
  const CDspMeshFile* markerMesh = marker->GetMarker()->GetResource()->GetMeshFile();
  ASSERT_NE(markerMesh, nullptr);
  ASSERT_FALSE(markerMesh->GetPairs().empty());
  const auto* markerMaterial = dynamic_cast<const CMtlDiffuseSpecularBase*>(markerMesh->GetPairs()[0].material.get());
  ASSERT_NE(markerMaterial, nullptr);
  const float* mask = markerMaterial->GetFields().maskColor;
  EXPECT_FALSE(mask[0] == 1.0f && mask[1] == 0.0f && mask[2] == 1.0f) << "the material's default magenta";
  EXPECT_EQ(CVisImpostor::GetLivingCount(), 2u);
  for (const SSkirmishHarnessSide& side : sides) {
    for (uint32_t id : side.buildings) {
      auto* building = dynamic_cast<CVisBuilding*>(visual(id));
      ASSERT_NE(building, nullptr) << id;
      EXPECT_NE(dynamic_cast<CTrnDecalNodeStatic*>(building->GetDecal()), nullptr) << id;
    }
  }
}
