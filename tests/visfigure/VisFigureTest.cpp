// The figure visual's model from the unit's locator list: the body, parts
// on their links (with the fallbacks of a set without links), effects,
// the attached figure, the wreck at death and the spawn effect.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dsp/DrwResource.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "gd/entity/GdFigure.h"
#include "content/GdTestGameData.h"
#include "content/GdTestUnitModels.h"
#include "support/VisAttachmentTableWriter.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/base/VisContent.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisAttachedFigures.h"
#include "vis/figure/VisFigure.h"
#include "visfigure/VisFigureTestKit.h"

namespace {

const CDrwResource* ResourceOf(const CDrwNode* node) {
  if (auto* mesh = dynamic_cast<const CDrwMeshFileNode*>(node)) return mesh->GetResource();
  if (auto* animated = dynamic_cast<const CDrwAnimatedMeshFileNodeBase*>(node)) return animated->GetResource();
  return nullptr;
}

CDrwNode* FindResource(const CDrwNode& node, const CDrwResource* resource) {
  for (size_t i = 0; i < node.GetChildren().GetCount(); ++i) {
    CDrwNode* child = node.GetChildren()[i];
    if (ResourceOf(child) == resource) return child;
    if (CDrwNode* below = FindResource(*child, resource)) return below;
  }
  return nullptr;
}

// The node below the visual drawing the mesh file (without ".drs"), or null.
CDrwNode* PartOf(const CDrwNode& visual, const std::string& file) {
  const CDrwResource* resource = CVisManager::Instance()->CreateMeshNode(file + ".drs");
  return resource ? FindResource(visual, resource) : nullptr;
}

TEST(VisFigureTest, TheModelFollowsTheLocatorList) {
  CFigureVisKit kit;
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  auto* visual = dynamic_cast<CVisFigure*>(kit.Visual(figure));
  ASSERT_NE(visual, nullptr);
  ASSERT_TRUE(visual->HasModel());
  // A skinned body posed by the animation system's body pose.
  auto* body = dynamic_cast<CDrwAnimatedMeshFileNodeBase*>(visual->GetMainNode());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetPose(), visual->GetBodyPose());
  ASSERT_NE(visual->GetAnimationSystem()->GetAnimationSet(), nullptr);
  EXPECT_FLOAT_EQ(visual->GetOverlayOffset().y, vistest::kOverlayHeight);
  EXPECT_EQ(visual->GetOverlayBone(), vistest::kBoneUpper);
  // Sword and shield on the hand bones, both weapon nodes in that order.
  CDrwNode* sword = PartOf(*visual, gdtest::kUnitSword);
  CDrwNode* shield = PartOf(*visual, gdtest::kUnitShield);
  ASSERT_NE(sword, nullptr);
  ASSERT_NE(shield, nullptr);
  EXPECT_EQ(visual->GetWeaponNodes(), (std::vector<CDrwNode*>{sword, shield}));
  auto* swordLink = dynamic_cast<CDrwNodeBoneLink*>(sword->GetParentLink());
  ASSERT_NE(swordLink, nullptr);
  EXPECT_EQ(swordLink->GetBoneIndex(), 3);  // hand_l
  EXPECT_FLOAT_EQ(swordLink->GetOffset().z, 0.1f);
  // The rider on the saddle bone, posed by the second pose.
  auto* rider = dynamic_cast<CDrwAnimatedMeshFileNodeBase*>(PartOf(*visual, gdtest::kUnitRider));
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(rider->GetPose(), visual->GetSecondPose());
  auto* riderLink = dynamic_cast<CDrwNodeBoneLink*>(rider->GetParentLink());
  ASSERT_NE(riderLink, nullptr);
  EXPECT_EQ(riderLink->GetBoneIndex(), 5);  // saddle
  // Not built at construction: the wreck, and the blood effect of kind 52.
  EXPECT_EQ(PartOf(*visual, gdtest::kUnitWreck), nullptr);
  for (const SVisFigureEffect& e : kit.effects) EXPECT_NE(e.file, gdtest::kUnitBlood);
  // The wolf's bite gives the weapon kind.
  EXPECT_NE(visual->GetWeaponKind(), 6u);
}

TEST(VisFigureTest, WithoutLinksPartsTakeTheFallbacks) {
  CFigureVisKit kit(vistest::SVisTestUnitOptions{.links = false});
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  auto* visual = dynamic_cast<CVisFigure*>(kit.Visual(figure));
  ASSERT_NE(visual, nullptr);
  // A sword without a bone hangs by a default link and is still a weapon.
  CDrwNode* sword = PartOf(*visual, gdtest::kUnitSword);
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(dynamic_cast<CDrwNodeBoneLink*>(sword->GetParentLink()), nullptr);
  EXPECT_NE(std::find(visual->GetWeaponNodes().begin(), visual->GetWeaponNodes().end(), sword),
            visual->GetWeaponNodes().end());
  // The rider on the pelvis at (1, 1, 1).
  CDrwNode* rider = PartOf(*visual, gdtest::kUnitRider);
  ASSERT_NE(rider, nullptr);
  auto* link = dynamic_cast<CDrwNodeBoneLink*>(rider->GetParentLink());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetBoneIndex(), 1);  // AFig_pelvis_sfk_tskel_a
  EXPECT_EQ(link->GetOffset().x, 1.0f);
  EXPECT_EQ(link->GetOffset().y, 1.0f);
  EXPECT_EQ(link->GetOffset().z, 1.0f);
  EXPECT_EQ(visual->GetOverlayBone(), "");
}

TEST(VisFigureTest, BodiesEffectsAndPartsThatAreNotBuilt) {
  CFigureVisKit kit;
  // A body path with an extension is no body: nothing is built.
  CGdFigure* noBody = kit.AddFigure(gdtest::kUnitBodyWithExtension, 30.0f, 10.0f);
  auto* bare = dynamic_cast<CVisFigure*>(kit.Visual(noBody));
  ASSERT_NE(bare, nullptr);
  EXPECT_FALSE(bare->HasModel());
  EXPECT_EQ(bare->GetMainNode(), nullptr);
  EXPECT_EQ(bare->GetChildren().GetCount(), 0u);
  EXPECT_EQ(bare->GetAnimationSystem()->GetAnimationSet(), nullptr);
  // A frame and a job change play nothing and keep the pose at rest.
  kit.Frame();
  bare->Update(nullptr);
  bare->OnJobChainChanged(noBody);
  EXPECT_EQ(bare->GetBodyPose(), nullptr);
  EXPECT_EQ(bare->CountAnimationElements(), 0u);
  // A kind-5 effect is created; kind 16 never, neither mesh nor effect.
  kit.TakeEffects();
  CGdFigure* parts = kit.AddFigure(gdtest::kUnitEffectParts, 34.0f, 10.0f);
  auto* visual = dynamic_cast<CVisFigure*>(kit.Visual(parts));
  ASSERT_NE(visual, nullptr);
  const std::vector<std::string> effects = kit.TakeEffects();
  EXPECT_NE(std::find(effects.begin(), effects.end(), "units/box_aura.xml"), effects.end());
  EXPECT_EQ(std::find(effects.begin(), effects.end(), "units/box_never.xml"), effects.end());
  EXPECT_EQ(PartOf(*visual, gdtest::kUnitSword), nullptr);
  // No attacks: weapon kind 6.
  CGdFigure* plain = kit.AddFigure(gdtest::kUnitPlain, 38.0f, 10.0f, CGdFigure::kTaskUnit, 0, 255, true);
  ASSERT_NE(kit.Visual(plain), nullptr);
  EXPECT_EQ(kit.Visual(plain)->GetWeaponKind(), 6u);
}

TEST(VisFigureTest, DeathBringsTheWreckUnlessOnlyAFlaggedOneExists) {
  CFigureVisKit kit;
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  auto* visual = dynamic_cast<CVisFigure*>(kit.Visual(figure));
  ASSERT_NE(visual, nullptr);
  kit.TakeEffects();
  kit.effects.clear();
  visual->OnFigureDied(figure, 0);
  // The death's own effect hangs on the visual alone, not on the body's pose.
  ASSERT_FALSE(kit.effects.empty());
  EXPECT_TRUE(kit.effects.back().parentOnly);
  CDrwNode* wreck = PartOf(*visual, gdtest::kUnitWreck);
  ASSERT_NE(wreck, nullptr);
  EXPECT_EQ(visual->GetMainNode(), wreck);
  EXPECT_EQ(PartOf(*visual, gdtest::kUnitBody), nullptr);
  const std::vector<std::string> effects = kit.TakeEffects();
  EXPECT_NE(std::find(effects.begin(), effects.end(), visfigure::kCatapultDestruction), effects.end());

  CGdFigure* flagged = kit.AddFigure(gdtest::kUnitFlaggedWreck, 34.0f, 10.0f);
  auto* other = dynamic_cast<CVisFigure*>(kit.Visual(flagged));
  ASSERT_NE(other, nullptr);
  CDrwNode* body = other->GetMainNode();
  kit.TakeEffects();
  other->OnFigureDied(flagged, 0);
  EXPECT_EQ(other->GetMainNode(), body);
  EXPECT_EQ(PartOf(*other, gdtest::kUnitWreck), nullptr);
  for (const std::string& e : kit.TakeEffects()) EXPECT_NE(e, visfigure::kCatapultDestruction);
}

TEST(VisFigureTest, PlacementWithASecondValueSpawnsTheEffect) {
  CFigureVisKit kit;
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  kit.TakeEffects();
  visual->OnFigurePlaced(figure, 7, 0);
  EXPECT_TRUE(kit.TakeEffects().empty());
  kit.effects.clear();
  visual->OnFigurePlaced(figure, 0, 1);
  ASSERT_EQ(kit.effects.size(), 1u);
  EXPECT_FALSE(kit.effects[0].parentOnly) << "the spawn plays on the body";
  EXPECT_EQ(kit.TakeEffects(), (std::vector<std::string>{visfigure::kSpawnUnit}));
}

TEST(VisFigureTest, TheAttachedFigureBecomesTheMainNodeOverTheBody) {
  CFigureVisKit kit;
  VisWriteAttachedFigures(kit.world.Folder() / viscontent::kAttachedFigures,
                          {{std::to_string(gdtest::kUnitFlaggedWreck), std::to_string(gdtest::kUnitModelledRider)}});
  CVisAttachedFigures::ResetInstance();
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitFlaggedWreck, 30.0f, 10.0f);
  auto* visual = dynamic_cast<CVisFigure*>(kit.Visual(figure));
  ASSERT_NE(visual, nullptr);
  auto* attached = dynamic_cast<CDrwAnimatedMeshFileNodeBase*>(visual->GetMainNode());
  ASSERT_NE(attached, nullptr);
  EXPECT_NE(attached, visual->GetBodyNode());
  EXPECT_EQ(attached->GetPose(), visual->GetSecondPose());
  // The body stays below the visual.
  EXPECT_EQ(visual->GetBodyNode()->GetParent(), visual);
  EXPECT_EQ(attached->GetParent(), visual);
}

}  // namespace
