// The party portraits of a running game on llvmpipe: the game's portrait
// renderer draws the avatar and two heroes into their cells of one render
// target inside the world's frame, as the game widget does before the
// world, and the target's first row is drawn over the world.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "RenderScene.h"
#include "RenderSceneGlDisplay.h"
#include "Skirmish.h"
#include "SkirmishVisualContent.h"
#include "content/TempFolder.h"
#include "dsp/DspTexture.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIPortraitManager.h"
#include "pg/PGPreviewScenes.h"
#include "rpg/RPGData.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIDspDisplayServices.h"

namespace {

// The twins scene's first side's campaign data: its avatar and the hero on
// the map (hero 1).
CRPGData* TwinsParty(CSkirmish& game) {
  CGdIdAdministration& registry = game.Main().GetIdAdministration();
  const std::vector<SSkirmishHarnessSide> sides = SkirmishHarnessSides(game);
  if (sides.empty() || sides[0].figures.empty()) return nullptr;
  const auto* avatar = dynamic_cast<CGdFigure*>(registry.GetEntity(sides[0].figures[0]));
  CGdPlayerBase* player = avatar ? GdGetPlayerById(avatar->GetOwner()) : nullptr;
  return player ? dynamic_cast<CRPGData*>(player->GetRPGData()) : nullptr;
}

// A strip of the texture drawn at (left, top) of the back buffer through
// the interface's draw surface, with the top edge at v0 as the interface's
// image quads take a portrait cell's coordinates.
void DrawTextureStrip(CDspView* view, CDspTexture& texture, float u0, float v0, float u1, float v1, float left, float top,
                      float width, float height) {
  IUIDrawSurface* surface = UIGetDrawSurface();
  IUIDisplayServices* services = UIGetDisplayServices();
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(services, nullptr);
  CDspMaterial* material = services->CreateImageMaterial(CUIDspDisplayServices::FromDsp(texture.GetHandle()));
  float vw = 0, vh = 0;
  surface->GetViewSize(view, vw, vh);
  struct SVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
    float spare[2];
  };
  const float x0 = 2 * left / vw - 1, x1 = 2 * (left + width) / vw - 1;
  const float y0 = 1 - 2 * top / vh, y1 = 1 - 2 * (top + height) / vh;
  const SVertex lt{x0, y0, 0, 0xFFFFFFFFu, u0, v0, {}}, lb{x0, y1, 0, 0xFFFFFFFFu, u0, v1, {}};
  const SVertex rb{x1, y1, 0, 0xFFFFFFFFu, u1, v1, {}}, rt{x1, y0, 0, 0xFFFFFFFFu, u1, v0, {}};
  const SVertex quad[6] = {lt, lb, rb, rt, lt, rb};
  int32_t declaration = -1;
  SUIDrawBatch batch;
  batch.vertices = quad;
  batch.vertexCount = 6;
  batch.vertexSize = sizeof(SVertex);
  batch.vertexFormat = 0x28001;  // position, colour, one texture coordinate pair
  batch.primitiveType = 3;
  batch.material = material;
  batch.declarationHandle = &declaration;
  if (surface->BeginScene(view, 1)) {
    surface->DrawBatch(view, nullptr, batch);
    surface->EndBatches();
    surface->EndScene(view);
  }
  services->DestroyMaterial(material);
}

}  // namespace

// The avatar riding in the world shows in the first cell standing (a
// portrait is drawn from the campaign data), the hero with sword and shield
// in the third, and a second hero, a woman with a sword, in the second.
TEST(RenderScenePortraits, ThePartyPortraitsMatchTheirGolden) {
  CTestTempFolder docs{true};
  MB2_OPEN_GL_DISPLAY(display);
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSkirmish> game = StartTwinsScene("");
  CRPGData* party = TwinsParty(*game);
  ASSERT_NE(party, nullptr);
  const uint32_t heroUnit = party->GetHero(1).GetTemplate();
  party->AddHero(0, heroUnit);
  ASSERT_TRUE(party->HasHero(0));
  CRPGHero& second = party->GetHero(0);
  second.SetFemale(1);
  second.SetHead(party->GetHero(1).GetHead() + 1);  // the scene's female head
  second.GetEquipment().SetSlot(6, CResItemSlot(CResItemSlot::kEquipment, skirmish::kSwordItem, {}, 1));

  const SRenderSceneCamera camera = RenderTwinsCamera(*game);
  CRenderSceneWorld world(game->Game(), camera.focus, nullptr, &camera);
  ASSERT_TRUE(world.HasTeamColors());
  world.RebuildSky();
  CGUIPortraitManager portraits(party, std::make_unique<CPGPortraitRenderer>());
  CDspTexture* target = nullptr;
  for (uint32_t slot = 0; slot < 3; ++slot) {
    CDspTexture* texture = nullptr;
    float uv[4];
    ASSERT_TRUE(portraits.GetPartyPortrait(slot, texture, uv)) << slot;
    if (!target) target = texture;
    EXPECT_EQ(texture, target) << "one target for the party";
  }
  ASSERT_NE(target, nullptr);
  const float cell = static_cast<float>(CGUIPortraitManager::kCellSize);
  const float size = static_cast<float>(CGUIPortraitManager::kTargetSize);
  SRenderSceneImage shot;
  CDspView* stripView = UIGetDrawSurface()->CreateView("portrait_strip");
  for (uint32_t f = 0; f < 10; ++f) {
    world.Frame(*display, f + 1 == 10 ? &shot : nullptr, [&] { portraits.RenderDirtyPortraits(); },
                [&] { DrawTextureStrip(stripView, *target, 0, 0, 3 * cell / size, cell / size, 16, 16, 3 * cell, cell); });
  }
  UIGetDrawSurface()->ReleaseView(stripView);
  ASSERT_FALSE(shot.Empty());
  CTestImage image(shot.width, shot.height);
  image.Rgba() = shot.rgba;
  MB2_EXPECT_GOLDEN(image, "renderscene", "portraits", display->Renderer());
}
