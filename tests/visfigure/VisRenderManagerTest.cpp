// The render manager's previews: which model a record shows, which entities
// get a node, that the same entity is not built again, that a turned figure
// keeps its turn when its looks change, and its renderer kinds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "content/GdTestGameData.h"
#include "content/GdTestBuildingModels.h"
#include "support/DspTestBuildingContent.h"
#include "content/GdTestUnitModels.h"
#include "gd/GdMain.h"
#include "gd/entity/GdBuilding.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "vis/render/VisPreviewRenderer.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResModelList.h"
#include "rpg/RPGData.h"
#include "vis/main/VisRenderManager.h"
#include "vis/node/VisFileNode.h"
#include "content/VisTestTables.h"
#include "dsp/drw/DrwLightSource.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "content/GdTestBuildingModels.h"
#include "vis/base/VisContent.h"
#include "vis/base/VisManager.h"
#include "vis/figure/VisFigureBase.h"
#include "visfigure/VisFigureTestKit.h"

namespace {

// Writes a list in the binary form the CResModelList constructor reads: the count, then for each
// entry a 32-bit number, the kind byte, another byte and two strings. Field order and widths must
// match that reader, or the entries after the first mismatch are read from the wrong place. Only
// kind and file vary here.
CResModelList Models(std::initializer_list<std::pair<uint8_t, std::string>> entries) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(entries.size()));
  for (const auto& [kind, file] : entries) {
    StreamWrite<uint32_t>(out, 0);
    StreamWrite<uint8_t>(out, kind);
    StreamWrite<uint8_t>(out, 0);
    StreamWriteString(out, file);
    StreamWriteString(out, "");
  }
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), true);
  return CResModelList(in);
}

}  // namespace

TEST(VisRenderManager, APreviewShowsTheKindFiveModelElseTheMainOne) {
  // The main model stands first, so taking the first usable entry would fail; kind 5 has to win
  // over kind 1. The next list puts a kind 3 entry in front in the same way. Both lists have names
  // so that they outlive the pointers returned for them.
  const CResModelList both = Models({{1, "main"}, {5, "preview"}});
  ASSERT_NE(VisPreviewMainModel(both), nullptr);
  EXPECT_EQ(VisPreviewMainModel(both)->FileName, "preview");
  const CResModelList main = Models({{3, "other"}, {1, "main"}});
  ASSERT_NE(VisPreviewMainModel(main), nullptr);
  EXPECT_EQ(VisPreviewMainModel(main)->FileName, "main");
  // Neither kind 5 nor kind 1: there is no falling back to whatever else the list holds.
  EXPECT_EQ(VisPreviewMainModel(Models({{3, "other"}})), nullptr);
}

TEST(VisRenderManager, EntitiesGetANodeOnceAndOnlyFiguresOfKnownKinds) {
  CFigureVisKit kit({}, true);
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 20.0f, 20.0f);
  ASSERT_NE(figure, nullptr);
  CVisRenderManager manager(0, 0, 128, 128, 4);
  manager.ShowEntity(figure->GetRef(), 1);
  ASSERT_NE(manager.GetNode(), nullptr);
  EXPECT_NE(dynamic_cast<CVisPreviewModel*>(manager.GetNode()), nullptr);
  CVisNodeBase* first = manager.GetNode();
  // Same reference and same second argument as before. The node's address alone could repeat after
  // a rebuild, so the build count is checked as well.
  manager.ShowEntity(figure->GetRef(), 1);
  EXPECT_EQ(manager.GetNode(), first) << "the same entity is not built again";
  EXPECT_EQ(manager.GetBuildCount(), 1u);
  EXPECT_EQ(manager.GetShown(), 1u);

  for (uint32_t kind : {0u, 5u}) {
    SCOPED_TRACE(kind);
    // Keeps the unit and changes only its kind, so a null result is due to the kind and not to a
    // record without a model.
    figure->SetUnit(figure->GetUnitId(), kind);
    EXPECT_EQ(manager.MeshGet(*figure, 1, false), nullptr);
  }
}

// A unit whose record names a detail view is looked at from that view's
// camera; one naming none is framed, not put in a campaign figure's camera.
TEST(VisRenderManager, UnitsTakeTheirRecordsDetailViewCameraElseAreFramed) {
  CFigureVisKit kit({}, true);
  // The race 1 camera at (9, 9, 9) is there as a wrong choice: a unit that took a campaign
  // figure's camera would end up in it, and the last check would notice.
  kit.world.Folder().WriteFile(vispreview::kPortraitPositions, R"(<portraitPositions>
  <renderButton/><equipment/>
  <selection><camera race="1" camX="9" camY="9" camZ="9" lookAtX="0" lookAtY="0" lookAtZ="0"/></selection>
  <previewWidget/>
</portraitPositions>)");
  CGdFigure* viewed = kit.AddFigure(gdtest::kUnitDetailViewed, 20.0f, 20.0f);
  CGdFigure* plain = kit.AddFigure(gdtest::kUnitModelled, 22.0f, 20.0f);
  ASSERT_NE(viewed, nullptr);
  ASSERT_NE(plain, nullptr);
  CVisRenderManager manager(0, 0, 128, 128, 3);
  manager.ShowEntity(viewed->GetRef(), 1);
  ASSERT_NE(manager.GetNode(), nullptr);
  CGeoTransform expected;
  // The view named by the record of kUnitDetailViewed: from (1, 2, -6) towards (0, 1, 0), with y
  // up.
  expected.LookAt(CGeoVector3(1.0f, 2.0f, -6.0f), CGeoVector3(0.0f, 1.0f, 0.0f), CGeoVector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(manager.GetCameraTransform(), expected);

  // Shown in the same manager on purpose, so the camera of the unit before must be replaced and
  // not merely left unset.
  manager.ShowEntity(plain->GetRef(), 1);
  ASSERT_NE(manager.GetNode(), nullptr);
  EXPECT_NE(manager.GetCameraTransform(), expected);
  CGeoTransform campaign;
  // Looks at the origin, as the file's lookAt values of 0 say.
  campaign.LookAt(CGeoVector3(9.0f, 9.0f, 9.0f), CGeoVector3(), CGeoVector3(0.0f, 1.0f, 0.0f));
  EXPECT_NE(manager.GetCameraTransform(), campaign) << "a campaign figure's camera is not a unit's";
}

TEST(VisRenderManager, ATurnedFigureKeepsItsTurnWhenItsLooksChange) {
  CFigureVisKit kit({}, true);
  CVisRenderManager manager(0, 0, 256, 128, 4);
  SVisFigureDescription looks;
  looks.head = 1;
  manager.ShowFigureDescription(looks);
  // A copy, not a reference, so it still holds the first figure's camera after the rebuild.
  const CGeoTransform camera = manager.GetCameraTransform();
  // Two quarter turns of pi/2 each. The turns must add up: if the second replaced the first, the
  // figure would stand at 90 degrees and the values below would be near 0.
  manager.RotateNode(CGeoVector3(0, 1, 0), 1.5707964f);
  manager.RotateNode(CGeoVector3(0, 1, 0), 1.5707964f);
  // Any change in the description builds a new node, hence the count of 2; the turn has to be
  // carried over from the old one.
  looks.female = 1;
  manager.ShowFigureDescription(looks);
  EXPECT_EQ(manager.GetBuildCount(), 2u);
  const CGeoTransform& local = manager.GetNode()->GetLocalTransform();
  // The cosine of 180 degrees is -1 on both axes across the turn. The tolerance allows for the
  // rounding of pi/2 and of two multiplied rotations.
  EXPECT_NEAR(local.rotation.Row(0).x, -1.0f, 1e-5f) << "180 degrees about y";
  EXPECT_NEAR(local.rotation.Row(2).z, -1.0f, 1e-5f);
  EXPECT_EQ(manager.GetCameraTransform(), camera) << "the camera stays after the first figure";
  // A start value of 0 stands the figure still.
  looks.start = 0.0f;
  manager.ShowFigureDescription(looks);
  EXPECT_EQ(manager.GetAnimation()->IsFrozen(), 1u);
}

// A described figure takes its player's colour and a previewed avatar the
// colour its visual has in the world (the masked parts showed the unset
// colour before); the interface describes its own player's figures.
TEST(VisRenderManager, PreviewsTakeTheirPlayersColour) {
  CFigureVisKit kit({}, true);
  // The kit has already created its visual main, so a table written now is read only through the
  // explicit LoadTeamColors call below.
  VisTestWriteTable(kit.world.Folder(), viscontent::kTeamColors,
                    VisTestTeamColorsXml("", "", {{"0x3060D0", "0x3060D0"}, {"0xD03020", "0xD03020"}}));
  CVisManager& vis = *CVisManager::Instance();
  ASSERT_TRUE(vis.LoadTeamColors(viscontent::kTeamColors));
  CVisRenderManager manager(0, 0, 128, 128, 4);
  SVisFigureDescription looks;
  looks.head = 1;
  looks.color = 2;
  manager.ShowFigureDescription(looks);
  auto* described = dynamic_cast<CVisRenderManagerAvatar*>(manager.GetNode());
  ASSERT_NE(described, nullptr);
  ASSERT_NE(described->GetTeamColor(), nullptr);
  EXPECT_EQ(described->GetTeamColor(), vis.GetTeamColorData(2, 0, true));
  // Colour 1 has an entry of its own in the table, so a preview that ignored the described colour
  // 2 could not pass by both being the same data.
  EXPECT_NE(described->GetTeamColor(), vis.GetTeamColorData(1, 0, true));
  EXPECT_EQ(VisLocalPlayerColor(), kit.Human()->GetColor());

  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 20.0f, 20.0f, CGdFigure::kTaskUnit, kit.Human()->GetId());
  ASSERT_NE(figure, nullptr);
  const CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  // The figure gets its world visual as a plain unit and becomes an avatar only afterwards. The
  // preview reads task and kind when it is shown, so both must be set before ShowEntity for it to
  // build the avatar class.
  figure->SetTask(CGdFigure::kTaskAvatar);
  figure->SetUnit(figure->GetUnitId(), CGdFigure::kUnitKindAvatar);
  manager.ShowEntity(figure->GetRef(), 1);
  auto* shown = dynamic_cast<CVisRenderManagerAvatar*>(manager.GetNode());
  ASSERT_NE(shown, nullptr);
  // Needed for the comparison after it, which two null colours would satisfy.
  EXPECT_NE(shown->GetTeamColor(), nullptr);
  EXPECT_EQ(shown->GetTeamColor(), visual->GetTeamColor());
}

TEST(VisRenderManager, RendererKindsOneToFourAndNoneOtherwise) {
  CFigureVisKit kit({}, true);
  // Kind 0 at construction means no renderer, so GetRenderer may return null and callers have to
  // expect that.
  CVisRenderManager manager(0, 0, 64, 64, 0);
  EXPECT_EQ(manager.GetRenderer(), nullptr);
  manager.SetRendererKind(3);
  const CVisPreviewRendererBase* selection = manager.GetRenderer();
  ASSERT_NE(selection, nullptr);
  manager.SetRendererKind(3);
  EXPECT_EQ(manager.GetRenderer(), selection) << "the same kind changes nothing";
  manager.SetRendererKind(7);
  EXPECT_EQ(manager.GetRenderer(), nullptr);
  // An unknown kind drops the renderer but is still stored, so the kind alone does not tell
  // whether a renderer exists.
  EXPECT_EQ(manager.GetRendererKind(), 7u);
}

TEST(VisRenderManager, APreviewedFigureFollowsItsOwnersEquipmentUntilTheOwnerGoes) {
  CFigureVisKit kit({}, true);
  CGdPlayerBase* human = kit.Human();
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  // The owner must know hero 2 before a figure for it is previewed further down.
  rpg->AddHero(2, gdtest::kUnitHero);
  // Makes either sort of campaign figure: position 0 gives the avatar, any other the hero with
  // that number. Task and unit kind are set together, and the hero has its aspect before either
  // changes.
  const auto campaignFigure = [&](uint16_t heroPosition) {
    CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 20.0f, 20.0f, CGdFigure::kTaskUnit, human->GetId());
    if (heroPosition) {
      new CGdAspectHeroFigure(figure, heroPosition);
      figure->SetTask(CGdFigure::kTaskHero);
      figure->SetUnit(figure->GetUnitId(), CGdFigure::kUnitKindHero);
    } else {
      figure->SetTask(CGdFigure::kTaskAvatar);
      figure->SetUnit(figure->GetUnitId(), CGdFigure::kUnitKindAvatar);
    }
    return figure;
  };
  CVisRenderManager avatarView(0, 0, 128, 128, 3);
  avatarView.ShowEntity(campaignFigure(0)->GetRef(), 1);
  auto* avatar = dynamic_cast<CVisRenderManagerAvatar*>(avatarView.GetNode());
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(avatar->GetOwner(), human->GetId());
  // A helmet: that slot only; a weapon: the idle starts again.
  avatar->OnAvatarEquipmentChanged(2, *rpg);
  // The list keeps the slots in the order they were rebuilt; slot 2 is no weapon, so the idle
  // animation runs on.
  EXPECT_EQ(avatar->GetRebuiltSlots(), (std::vector<uint16_t>{2}));
  EXPECT_EQ(avatar->GetIdleRestarts(), 0u);
  avatar->OnAvatarEquipmentChanged(6, *rpg);
  // Slot 6 holds a weapon, so besides being rebuilt as the second entry it restarts the idle.
  EXPECT_EQ(avatar->GetIdleRestarts(), 1u);
  // The first argument names the hero whose equipment changed. The avatar has to ignore it
  // although slot 6 is one it would react to, so the list stays at the two entries for slots 2 and
  // 6.
  avatar->OnEquipmentChanged(2, 6, *rpg);
  EXPECT_EQ(avatar->GetRebuiltSlots().size(), 2u) << "a hero's change is not the avatar's";

  CVisRenderManager heroView(0, 0, 128, 128, 3);
  heroView.ShowEntity(campaignFigure(2)->GetRef(), 1);
  auto* hero = dynamic_cast<CVisRenderManagerAvatar*>(heroView.GetNode());
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->GetHeroId(), 2u);
  hero->OnEquipmentChanged(1, 2, *rpg);
  hero->OnAvatarEquipmentChanged(2, *rpg);
  EXPECT_TRUE(hero->GetRebuiltSlots().empty()) << "another hero's and the avatar's changes";
  // Now the hero number fits. The slot is the same as in the two ignored calls, so only the number
  // and the kind of callback make the difference.
  hero->OnEquipmentChanged(2, 2, *rpg);
  EXPECT_EQ(hero->GetRebuiltSlots(), (std::vector<uint16_t>{2}));

  // The owner gone: nothing followed any more.
  avatar->OnPlayerDestroyed(human);
  // The player object itself still exists, since only the notice was sent; that is why `rpg` can
  // be used again below. With the owner at 0, the change in slot 3 adds nothing to the two slots
  // recorded before.
  EXPECT_EQ(avatar->GetOwner(), 0u);
  avatar->OnAvatarEquipmentChanged(3, *rpg);
  EXPECT_EQ(avatar->GetRebuiltSlots().size(), 2u);
}

TEST(VisRenderManager, ThePreviewSceneBuildsItsModelsAndTakesTheRenderersLights) {
  CFigureVisKit kit({}, true);
  kit.world.Folder().WriteFile(vispreview::kPortraitPositions, R"(<portraitPositions>
  <renderButton/><equipment/>
  <selection>
    <light type="directional" posX="0" posY="3" posZ="4" colorRed="0.5" colorGreen="0.25" colorBlue="1"/>
    <light type="ambient" colorRed="0.2" colorGreen="0.2" colorBlue="0.2" colorGroundRed="0.05"
           colorGroundGreen="0.05" colorGroundBlue="0.05"/>
    <light type="point" colorRed="1" colorGreen="0.5" colorBlue="0.25" posX="1" posY="2" posZ="3" radius="6"
           radiance="2"/>
    <selectionBuilding><light type="directional" posX="2" posY="0" posZ="0"/></selectionBuilding>
  </selection>
  <previewWidget/>
</portraitPositions>)");
  // The armour's body has to be on disk before the figure is described, because showing it builds
  // the model at once.
  kit.world.Folder().WriteFile(std::string(gdtest::kAvatarArmourBody) + ".drs", vistest::UnitBodyFile());
  CVisRenderManager manager(0, 0, 128, 128, 3);
  EXPECT_EQ(manager.GetSceneLights(), nullptr) << "nothing rendered yet";
  // Compares the block float by float: direction, directional colour, ambient colour and ground
  // colour, three values each. A failed ASSERT leaves only this lambda, and the test goes on after
  // the call.
  const auto expect = [&](const std::vector<float>& block) {
    const float* lights = manager.GetSceneLights();
    ASSERT_NE(lights, nullptr);
    for (size_t i = 0; i < block.size(); ++i) EXPECT_NEAR(lights[i], block[i], 1e-6f) << i;
  };
  SVisFigureDescription looks;
  looks.head = gdtest::kAvatarHead;
  looks.equipment[7] = CResItemSlot(CResItemSlot::kEquipment, gdtest::kAvatarArmourMale, {}, 1);
  // The figure's model takes its meshes through the preview scene.
  manager.ShowFigureDescription(looks);
  ASSERT_NE(manager.GetNode(), nullptr);
  EXPECT_GE(manager.GetNode()->GetChildren().GetCount(), 1u) << "the armour's body";
  // The selection lights of the file apply to a portrait. Its light position (0, 3, 4) has length
  // 5 and becomes the unit direction (0, 0.6, 0.8); the colours arrive unchanged.
  manager.RenderPortrait(nullptr, looks, 0, 0, 128, 128);
  expect({0, 0.6f, 0.8f, 0.5f, 0.25f, 1, 0.2f, 0.2f, 0.2f, 0.05f, 0.05f, 0.05f});
  // The renderer's point light stands in the scene where the file puts it.
  const CDrwLightSourcePoint* point = manager.GetPointLight();
  ASSERT_NE(point, nullptr);
  const SDspPointLight& light = point->GetLight();
  // The colour is a plain array, so the two pointers copy its first three floats into a vector
  // that can be compared whole.
  EXPECT_EQ(std::vector<float>(light.color, light.color + 3), (std::vector<float>{1.0f, 0.5f, 0.25f}));
  EXPECT_EQ(std::vector<float>(light.position, light.position + 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(light.range, 6.0f);
  EXPECT_EQ(light.intensity, 2.0f);
  // A building stands in the building lights (the scene's defaults but for
  // the direction).
  kit.world.Game().GetSession().GetGdMain()->MakeCurrent();
  CGdBuilding* hall = CGdBuilding::Create(CGeoVector3{20, 0, 20}, 0.0f, gdtest::kVisHall, false, 1, 0, true, 1);
  ASSERT_NE(hall, nullptr);
  // Rendering a building switches to the selectionBuilding lights. Their position (2, 0, 0) is
  // normalised to (1, 0, 0), and since no colour and no ambient light are given there, the white
  // and the greys expected next are defaults. None of the figure's lights may remain from the
  // portrait.
  manager.RenderEntityOnce(nullptr, *hall, 0, 0, 128, 128);
  expect({1, 0, 0, 1, 1, 1, 0.3f, 0.3f, 0.3f, 0.1f, 0.1f, 0.1f});
  EXPECT_EQ(manager.GetPointLight(), nullptr) << "the building lights have none";
}

// A unit's preview is its record's posed model with the parts on its hands
// and its effects; a building's carries its finished upgrades, also one
// finished while it is shown; a hero is looked at from its race's camera.
TEST(VisRenderManager, PreviewsCarryTheRecordsPartsUpgradesAndTheRacesCamera) {
  CFigureVisKit kit({}, true);
  // Neither camera gives a look-at point. Having race 1 in the list first shows that the hero's
  // camera is chosen by race and not by position.
  kit.world.Folder().WriteFile(vispreview::kPortraitPositions, R"(<portraitPositions>
  <renderButton/><equipment/>
  <selection><camera race="1" camX="9" camY="9" camZ="9"/><camera race="3" camX="3" camY="4" camZ="5"/></selection>
  <previewWidget/>
</portraitPositions>)");
  // The hall created later takes its models from these files, so they are written before any
  // building exists.
  DspTestWriteBuildingContent(kit.world.Folder());
  CVisRenderManager manager(0, 0, 128, 128, 3);
  CGdFigure* unit = kit.AddFigure(gdtest::kUnitModelled, 20.0f, 20.0f);
  ASSERT_NE(unit, nullptr);
  manager.ShowEntity(unit->GetRef(), 1);
  auto* model = dynamic_cast<CVisPreviewModel*>(manager.GetNode());
  ASSERT_NE(model, nullptr);
  ASSERT_NE(dynamic_cast<CDrwAnimatedMeshFileNodeBase*>(model->GetMainNode()), nullptr) << "posed by its set";
  // Sword, shield and rider; not the body again, the wreck or the blood.
  EXPECT_EQ(model->GetAttachedMeshes(), 3u);
  EXPECT_EQ(model->GetAttachedEffects(), 0u);
  uint32_t onBones = 0;
  // Looks only at nodes hanging directly below the posed body and counts those tied to a bone. A
  // lower bound is enough, as other parts may hang on bones too.
  for (size_t i = 0; i < model->GetMainNode()->GetChildren().GetCount(); ++i)
    if (dynamic_cast<const CDrwNodeBoneLink*>(model->GetMainNode()->GetChildren()[i]->GetParentLink())) ++onBones;
  EXPECT_GE(onBones, 2u) << "sword and shield in the hands";
  EXPECT_NE(manager.GetAnimation()->GetMain(), nullptr) << "the idle plays";

  CGdFigure* aura = kit.AddFigure(gdtest::kUnitEffectParts, 22.0f, 20.0f);
  manager.ShowEntity(aura->GetRef(), 1);
  // Showing another entity builds another model, so the pointer has to be fetched again; the old
  // one must not be used after ShowEntity.
  model = dynamic_cast<CVisPreviewModel*>(manager.GetNode());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetAttachedEffects(), 1u) << "the aura; never the kind-16 one";
  EXPECT_EQ(model->GetAttachedMeshes(), 0u);

  CGdPlayerBase* human = kit.Human();
  kit.world.Game().GetSession().GetGdMain()->MakeCurrent();
  CGdBuilding* hall = CGdBuilding::Create(CGeoVector3{20, 0, 20}, 0.0f, gdtest::kVisHall, false, 1, human->GetId(),
                                          true, human->GetTeam());
  ASSERT_NE(hall, nullptr);
  // The cast is unchecked and relies on the aspect type asked for; a building without the aspect
  // is caught by the null check.
  auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(hall->GetAspect(kGdAspectTypeBuildingUpgrade));
  ASSERT_NE(upgrades, nullptr);
  manager.ShowEntity(hall->GetRef(), 1);
  model = dynamic_cast<CVisPreviewModel*>(manager.GetNode());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(manager.GetFollowedBuilding(), hall->GetId());
  EXPECT_TRUE(model->GetUpgrades().empty());
  // Taken before the upgrade as a baseline, so the test does not depend on how many meshes the
  // hall itself has.
  const uint32_t meshes = model->GetAttachedMeshes();
  // This upgrade finishes within the command, so the preview must have heard of it by the next
  // line, without a frame being run.
  ASSERT_TRUE(upgrades->DoCmdBuildingUpgrade(gdtest::kVisHallUpgradeAtOnce));
  // The model is extended in place. That keeps `model` valid for the checks below and the shown
  // node the same.
  EXPECT_EQ(manager.GetNode(), model) << "not built again";
  EXPECT_EQ(model->GetUpgrades(), (std::set<uint32_t>{gdtest::kVisHallUpgradeAtOnce}));
  EXPECT_GT(model->GetAttachedMeshes(), meshes) << "the spire";
  // A portrait of the upgraded hall carries the spire too.
  EXPECT_EQ(dynamic_cast<CVisPreviewModel&>(*manager.MeshGet(*hall, 1, false)).GetUpgrades().size(), 1u);

  // A hero of race 3 is looked at from race 3's camera, not race 1's.
  CGdFigure* hero = kit.AddFigure(gdtest::kUnitModelled, 24.0f, 20.0f, CGdFigure::kTaskHero, human->GetId());
  // Aspect, unit kind and race are all in place before the hero is shown, because the camera is
  // chosen at that moment.
  new CGdAspectHeroFigure(hero, 1);
  hero->SetUnit(hero->GetUnitId(), CGdFigure::kUnitKindHero);
  hero->SetRace(3);
  manager.ShowEntity(hero->GetRef(), 1);
  // Leaving the hall must end the following, or a later upgrade of it would reach a preview that
  // now shows a hero.
  EXPECT_EQ(manager.GetFollowedBuilding(), 0u) << "the hall let go";
  CGeoTransform expected;
  // Race 3's position from the file, looking at the origin because the file names no other point.
  expected.LookAt(CGeoVector3(3.0f, 4.0f, 5.0f), CGeoVector3(), CGeoVector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(manager.GetCameraTransform(), expected);
}
