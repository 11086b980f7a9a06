// The avatar model and visual in a running test game: bodies by armour, sex
// and head, the hand items by weapon mode and the shield's link, mounting
// with its debounce, a hero that never mounts, getting off on death, and in
// a co-op game each avatar riding as its own player's campaign data says.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/DbgLogger.h"
#include "content/GdTestGameData.h"
#include "content/GdTestUnitModels.h"
#include "dsp/DrwResource.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "content/FxTestFiles.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "gd/GdMain.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobChainRod.h"
#include "gd/job/GdJobManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "rpg/RPGData.h"
#include "support/VisAttachmentTableWriter.h"
#include "vis/base/VisAttachedFigures.h"
#include "vis/base/VisContent.h"
#include "vis/base/VisManager.h"
#include "vis/figure/VisAvatar.h"
#include "vis/figure/VisAvatarModel.h"
#include "vis/figure/VisFigureLinks.h"
#include "vis/main/VisMain.h"
#include "visfigure/VisFigureTestKit.h"

namespace {

CResItemSlot Item(uint32_t id) { return CResItemSlot(CResItemSlot::kEquipment, id, {}, 1); }

class VisAvatarTest : public ::testing::Test {
 protected:
  explicit VisAvatarTest(bool coop = false) : kit({}, false, coop) {
    const CTestTempFolder& folder = kit.world.Folder();
    for (std::string body : {visavatar::kFemaleBody, visavatar::kMaleBody, visavatar::kIlwenBody}) {
      std::replace(body.begin(), body.end(), '\\', '/');
      folder.WriteFile(body, vistest::UnitBodyFile());
    }
    folder.WriteFile(std::string(gdtest::kAvatarArmourBody) + ".drs", vistest::UnitBodyFile());
    VisWriteAttachmentAnimationSets(folder.Path() + "/" + viscontent::kAttachmentAnimationSets,
                                    {{std::to_string(gdtest::kAvatarMount), gdtest::kUnitAnimationSet}});
    CVisAttachmentAnimationSets::ResetInstance();
    rpg = dynamic_cast<CRPGData*>(kit.Human()->GetRPGData());
    rpg->GetAvatar().SetHead(gdtest::kAvatarHead);
  }
  ~VisAvatarTest() override { CVisAttachmentAnimationSets::ResetInstance(); }

  // The human player's avatar (or, with a hero position, that hero) and
  // its visual; the owner is the first human player unless given.
  CVisAvatar* Spawn(uint16_t heroPosition = 0, bool female = false, const CGdPlayerBase* owner = nullptr) {
    CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 20.0f, 20.0f, CGdFigure::kTaskUnit,
                                      (owner ? owner : kit.Human())->GetId());
    if (female) figure->SetFlags(figure->GetFlags() | CGdFigure::kFlagFemale);
    // Made a campaign figure after its creation: the visual is made anew.
    CVisManager::Instance()->DeleteVisual(figure->GetRef());
    if (heroPosition) {
      new CGdAspectHeroFigure(figure, heroPosition);
      figure->SetTask(CGdFigure::kTaskHero);
      figure->SetUnit(figure->GetUnitId(), CGdFigure::kUnitKindHero);
    } else {
      figure->SetTask(CGdFigure::kTaskAvatar);
      figure->SetUnit(figure->GetUnitId(), CGdFigure::kUnitKindAvatar);
    }
    kit.world.Vis().CreateVisual(figure);
    return dynamic_cast<CVisAvatar*>(kit.Visual(figure));
  }
  static const CDrwResource* MeshOf(const CDrwNode* node) {
    if (const auto* skinned = dynamic_cast<const CDrwAnimatedMeshFileNodeBase*>(node)) return skinned->GetResource();
    if (const auto* mesh = dynamic_cast<const CDrwMeshFileNode*>(node)) return mesh->GetResource();
    return nullptr;
  }
  static const CDrwResource* File(const std::string& file) { return CVisManager::Instance()->CreateMeshNode(file); }
  static const CDrwNodeBoneLink* BoneLink(const CDrwNode* node) {
    return node ? dynamic_cast<const CDrwNodeBoneLink*>(node->GetParentLink()) : nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) kit.Frame();
  }

  CFigureVisKit kit;
  CRPGData* rpg = nullptr;
};

TEST_F(VisAvatarTest, TheBodyComesFromTheArmourTheSexOrTheHead) {
  // A host with an animation system but no body (its body entry names a
  // file with an extension), so that the models' poses are the only ones.
  CGdFigure* hostFigure = kit.AddFigure(gdtest::kUnitBodyWithExtension, 30.0f, 30.0f);
  CVisFigureBase* host = kit.Visual(hostFigure);
  ASSERT_NE(host, nullptr);
  struct Case {
    const char* name;
    uint16_t head;
    uint32_t armour;
    uint32_t female;
    std::string body;
  };
  const Case cases[] = {
      {"male in the male armour", gdtest::kAvatarHead, gdtest::kAvatarArmourMale, 0,
       std::string(gdtest::kAvatarArmourBody) + ".drs"},
      {"female in a male-only armour", gdtest::kAvatarHead, gdtest::kAvatarArmourMale, 1, visavatar::kFemaleBody},
      {"male without armour", gdtest::kAvatarHead, 0, 0, visavatar::kMaleBody},
      {"head 93 without armour", gdtest::kAvatarHeadIlwen, 0, 0, visavatar::kIlwenBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVisSlotMap slots;
    if (c.armour) slots[7] = Item(c.armour);
    CVisAvatarModel model(c.head, slots, host, host->GetAnimationSystem(), nullptr, nullptr, c.female);
    ASSERT_NE(model.GetBodyNode(), nullptr);
    EXPECT_EQ(MeshOf(model.GetBodyNode()), File(c.body));
    EXPECT_NE(model.GetHeadNode(), nullptr);
    EXPECT_NE(model.GetHairNode(), nullptr);
    if (c.head == gdtest::kAvatarHeadIlwen) {
      // The head-93 body is the construction's only: a slot-7 change takes
      // the default body.
      CRPGEquipment& none = rpg->GetAvatar().GetEquipment();
      none.SetSlot(7, CResItemSlot());
      model.UpdateSlot(7, none, host->GetAnimationSystem(), nullptr, nullptr, 0);
      EXPECT_EQ(MeshOf(model.GetBodyNode()), File(visavatar::kMaleBody));
    }
  }
}

// A slot-7 change to a default body that is missing, or has no skeleton to
// be skinned on, leaves the model without a body and says so once.
TEST_F(VisAvatarTest, AMissingOrUnskinnedDefaultBodyLeavesNoBodyLoggedOnce) {
  const auto slashed = [](std::string body) {
    std::replace(body.begin(), body.end(), '\\', '/');
    return body;
  };
  std::filesystem::remove(kit.world.Folder().Path() + "/" + slashed(visavatar::kMaleBody));
  kit.world.Folder().WriteFile(slashed(visavatar::kFemaleBody), vistest::UnitPartFile(0.3f));
  ASSERT_EQ(File(visavatar::kMaleBody), nullptr);
  ASSERT_NE(File(visavatar::kFemaleBody), nullptr);
  ASSERT_EQ(File(visavatar::kFemaleBody)->GetSkeleton(), nullptr);

  CGdFigure* hostFigure = kit.AddFigure(gdtest::kUnitBodyWithExtension, 30.0f, 30.0f);
  CVisFigureBase* host = kit.Visual(hostFigure);
  ASSERT_NE(host, nullptr);
  CDbgLogger* log = CDbgLogger::Instance();
  const auto logged = [log] {
    size_t n = 0;
    for (size_t i = 0; i < log->GetHistoryCount(); ++i)
      n += log->GetHistoryLine(i).find("no skinned body for slot 7") != std::string::npos;
    return n;
  };
  for (uint32_t female : {0u, 1u}) {
    SCOPED_TRACE(female ? "unskinned female body" : "missing male body");
    log->ClearHistory();
    TVisSlotMap slots{{7, Item(gdtest::kAvatarArmourMale)}};
    CVisAvatarModel model(gdtest::kAvatarHead, slots, host, host->GetAnimationSystem(), nullptr, nullptr, 0);
    ASSERT_NE(model.GetBodyNode(), nullptr) << "the armour's own body";
    CRPGEquipment& none = rpg->GetAvatar().GetEquipment();
    none.SetSlot(7, CResItemSlot());
    for (int i = 0; i < 2; ++i) {
      model.UpdateSlot(7, none, host->GetAnimationSystem(), nullptr, nullptr, female);
      EXPECT_EQ(model.GetBodyNode(), nullptr);
    }
    EXPECT_EQ(logged(), 1u);
  }
}

TEST_F(VisAvatarTest, WeaponModesShowTheBowOrTheSwordAndTheShieldHangsOnItsLink) {
  CRPGEquipment& equipment = rpg->GetAvatar().GetEquipment();
  equipment.SetSlot(5, Item(gdtest::kAvatarBow));
  equipment.SetSlot(6, Item(gdtest::kAvatarSword));
  CVisAvatar* avatar = Spawn();
  ASSERT_NE(avatar, nullptr);
  CVisAvatarModel& model = avatar->GetModel();
  ASSERT_NE(model.GetSlot5Node(), nullptr);
  ASSERT_NE(model.GetSlot6Node(), nullptr);
  const auto shown = [](const CDrwNode* node) { return (node->GetFlags() & kDrwNodeEnabled) != 0; };
  model.SetWeaponMode(*avatar, equipment, 3);
  EXPECT_FALSE(shown(model.GetSlot5Node()));
  EXPECT_TRUE(shown(model.GetSlot6Node()));
  EXPECT_EQ(avatar->GetWeaponKind(), 1) << "the sword's";
  model.SetWeaponMode(*avatar, equipment, 2);
  EXPECT_TRUE(shown(model.GetSlot5Node()));
  EXPECT_FALSE(shown(model.GetSlot6Node()));
  EXPECT_EQ(avatar->GetWeaponKind(), 5) << "the bow's 9, as 5";

  // Weapon kinds of slot maps.
  const struct {
    const char* name;
    TVisSlotMap slots;
    uint8_t kind;
  } kinds[] = {{"both empty", {}, 6},
               {"bow in 5 alone", {{5, Item(gdtest::kAvatarBow)}}, 5},
               {"sword in 6 before the bow", {{5, Item(gdtest::kAvatarBow)}, {6, Item(gdtest::kAvatarSword)}}, 1},
               {"a shield has no attack", {{5, Item(gdtest::kAvatarShield)}}, 6}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(GetWeaponKindOfSlots(k.slots), k.kind);
  }

  // A shield in slot 5 hangs on the shield's bone, on foot and riding.
  equipment.SetSlot(5, Item(gdtest::kAvatarShield));
  avatar->OnAvatarEquipmentChanged(5, *rpg);
  const CDrwNodeBoneLink* link = BoneLink(model.GetSlot5Node());
  ASSERT_NE(link, nullptr);
  const CDrwNodeBoneLink upper(nullptr, link->GetPose(), vistest::kBoneUpper);
  EXPECT_EQ(link->GetBoneIndex(), upper.GetBoneIndex());
  EXPECT_EQ(link->GetPose(), avatar->GetBodyPose());
  rpg->SetMount(gdtest::kAvatarMount);
  ASSERT_TRUE(model.IsRiding());
  link = BoneLink(model.GetSlot5Node());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetPose(), avatar->GetSecondPose());
  EXPECT_EQ(link->GetBoneIndex(), upper.GetBoneIndex());
}

// Items the player equips by command, in a step of the running game: a bow
// put into the off hand is shown in place of the sword, with its weapon
// kind (its 9 played as 5); a shield put there instead hangs on the
// shield's bone and the sword is the weapon again.
TEST_F(VisAvatarTest, ItemsEquippedByCommandTakeTheOffHandByTheirKind) {
  CRPGEquipment& equipment = rpg->GetAvatar().GetEquipment();
  equipment.SetSlot(6, Item(gdtest::kAvatarSword));
  rpg->GetAvatar().SetAvatarLevel(10, 0);  // the items ask for level 1
  CVisAvatar* avatar = Spawn();
  ASSERT_NE(avatar, nullptr);
  CVisAvatarModel& model = avatar->GetModel();
  CLogCmdSender* sender = kit.world.Game().GetSession().GetCmdSender();
  ASSERT_NE(sender, nullptr);
  constexpr uint16_t kBagSlot = 3;
  const auto equip = [&](uint32_t item) {
    rpg->GetInventory().GetItems().SetSlot(kBagSlot, Item(item));
    sender->SendCmdMoveEquipment(0, 0xFFFF, 2, kBagSlot);
    for (int i = 0; i < 30 && equipment.GetSlot(5).ItemID != item; ++i) kit.Frame();
    return equipment.GetSlot(5).ItemID == item;
  };
  const auto shown = [](const CDrwNode* node) { return node && (node->GetFlags() & kDrwNodeEnabled) != 0; };
  ASSERT_TRUE(equip(gdtest::kAvatarBow));
  EXPECT_TRUE(shown(model.GetSlot5Node()));
  EXPECT_FALSE(shown(model.GetSlot6Node()));
  EXPECT_EQ(avatar->GetWeaponKind(), 5) << "the bow's 9, as 5";
  ASSERT_TRUE(equip(gdtest::kAvatarShield));
  const CDrwNodeBoneLink* link = BoneLink(model.GetSlot5Node());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetBoneIndex(), CDrwNodeBoneLink(nullptr, link->GetPose(), vistest::kBoneUpper).GetBoneIndex());
  EXPECT_TRUE(shown(model.GetSlot6Node()));
  EXPECT_EQ(avatar->GetWeaponKind(), 1) << "the sword's";
}

// Putting on an item of slot 8 (the riding item is one) leaves the sword in
// the weapon hand, and so does a change reported for slot 0: only the
// helmet, the hands and the armour are shown.
TEST_F(VisAvatarTest, PuttingOnASlotEightItemKeepsTheSwordInHand) {
  CRPGEquipment& equipment = rpg->GetAvatar().GetEquipment();
  equipment.SetSlot(6, Item(gdtest::kAvatarSword));
  CVisAvatar* avatar = Spawn();
  ASSERT_NE(avatar, nullptr);
  CVisAvatarModel& model = avatar->GetModel();
  CDrwNode* sword = model.GetSlot6Node();
  ASSERT_NE(sword, nullptr);
  const size_t children = avatar->GetChildren().GetCount();
  // The riding item is of equipment type 11: it goes to slot 8.
  equipment.SetSlot(CRPGEquipment::kSlotType11, Item(gdtest::kAvatarMount));
  for (uint16_t slot : {uint16_t(CRPGEquipment::kSlotType11), uint16_t(0)}) avatar->OnAvatarEquipmentChanged(slot, *rpg);
  EXPECT_EQ(model.GetSlot6Node(), sword);
  EXPECT_EQ(MeshOf(model.GetSlot6Node()), File(std::string(gdtest::kUnitSword) + ".drs"));
  EXPECT_EQ(avatar->GetWeaponNodes(), std::vector<CDrwNode*>{sword});
  EXPECT_EQ(avatar->GetChildren().GetCount(), children);
  EXPECT_EQ(avatar->GetWeaponKind(), 1) << "the sword's";
}

TEST_F(VisAvatarTest, MountingFollowsTheCampaignDataWithinItsDebounce) {
  CVisAvatar* avatar = Spawn();
  ASSERT_NE(avatar, nullptr);
  CVisAvatarModel& model = avatar->GetModel();
  rpg->SetMount(gdtest::kAvatarMount);
  ASSERT_TRUE(model.IsRiding());
  EXPECT_EQ(MeshOf(model.GetMountNode()), File(std::string(gdtest::kUnitBody) + ".drs"));
  // The body rides on the mount's saddle, posed by the second pose.
  ASSERT_NE(BoneLink(model.GetBodyNode()), nullptr);
  EXPECT_EQ(BoneLink(model.GetBodyNode())->GetPose(), avatar->GetSecondPose());
  // Getting off within ten frames of the mount is not shown.
  rpg->SetMount(0);
  EXPECT_TRUE(model.IsRiding());
  Frames(10);
  rpg->SetMount(gdtest::kAvatarMount);
  EXPECT_TRUE(model.IsRiding());
  rpg->SetMount(0);
  EXPECT_FALSE(model.IsRiding());
  EXPECT_EQ(model.GetBodyNode()->GetParentLink()->GetParent(), avatar);
  EXPECT_EQ(BoneLink(model.GetBodyNode()), nullptr);
  Frames(10);

  // A second mount without getting off in between replaces the first node.
  model.Mount(rpg, avatar->GetAnimationSystem(), gdtest::kAvatarMount, 0);
  model.Mount(rpg, avatar->GetAnimationSystem(), gdtest::kAvatarMount, 0);
  uint32_t mounts = 0;
  for (uint32_t i = 0; i < avatar->GetChildren().GetCount(); ++i)
    if (avatar->GetChildren()[i] != model.GetBodyNode() && MeshOf(avatar->GetChildren()[i]) == MeshOf(model.GetMountNode()) &&
        !BoneLink(avatar->GetChildren()[i]))
      ++mounts;
  EXPECT_EQ(mounts, 1u);

  // The avatar dying while it rides gets off.
  avatar->OnFigureDied(avatar->GetFigure(), 0);
  EXPECT_FALSE(model.IsRiding());
}

// A rod struck by the avatar shows its attack spell's effect 2 on the
// avatar, as an effect tied to the figures, played from the rider's pose
// while it rides and from the body pose on foot; a hit's blood likewise.
TEST_F(VisAvatarTest, TheRidingAvatarsRodAndBloodPlayFromTheRidersPose) {
  CVisAvatar* avatar = Spawn();
  ASSERT_NE(avatar, nullptr);
  CGdFigure* figure = avatar->GetFigure();
  CGdFigure* target = kit.AddFigure(gdtest::kUnitModelled, 21.0f, 20.0f, CGdFigure::kTaskUnit, 0, kit.EnemyTeam());
  CGtAttack rod;
  rod.WeaponType = 9;
  rod.RodSpell = gdtest::kSpellShownEffects;
  rod.RodSpellPower = 1.0f;
  const std::string rodEffect = VisSpellEffectName(gdtest::kSpellShownEffects, 2);
  ASSERT_FALSE(rodEffect.empty());
  for (const bool riding : {false, true}) {
    SCOPED_TRACE(riding ? "riding" : "on foot");
    if (riding) {
      rpg->SetMount(gdtest::kAvatarMount);
      ASSERT_TRUE(avatar->GetModel().IsRiding());
      ASSERT_NE(avatar->GetSecondPose(), nullptr);
    }
    kit.effects.clear();
    figure->GetJobManager().PushJobChain(std::make_unique<CGdJobChainRod>(figure, target->GetTarget(), rod, false));
    const auto found = [&] {
      return std::find_if(kit.effects.begin(), kit.effects.end(),
                          [&](const SVisFigureEffect& e) { return e.file == rodEffect; });
    };
    for (int i = 0; i < 40 && found() == kit.effects.end(); ++i) kit.Frame();
    ASSERT_NE(found(), kit.effects.end()) << "the rod's effect";
    const SVisFigureEffect& e = *found();
    EXPECT_EQ(e.kind, SVisFigureEffect::kBetween);
    EXPECT_EQ(e.source, avatar);
    EXPECT_EQ(e.target, avatar);
    EXPECT_EQ(e.secondPose, riding);
    // A hit without an attacking figure bleeds on the same pose.
    kit.effects.clear();
    SGdDamageList damage;
    damage.damage.push_back({kGdDamageFire, 10.0f});
    avatar->OnHealthChanged(figure, 0, 5, damage, 0);
    ASSERT_EQ(kit.effects.size(), 1u);
    EXPECT_EQ(kit.effects[0].file, visfigure::kBloodHit);
    EXPECT_EQ(kit.effects[0].secondPose, riding);
  }
}

// Getting off (the campaign data's mount cleared) ends the effects that
// scripts keep on the human player's avatar; other tags keep theirs.
TEST_F(VisAvatarTest, GettingOffEndsTheScriptEffectsOfTheHumanAvatar) {
  CVisAvatar* avatar = Spawn();
  ASSERT_NE(avatar, nullptr);
  kit.world.Folder().WriteFile("fx/endless.xml", CTestFxEffectFile().Xml());
  CGdIdAdministration& registry = kit.world.Game().GetSession().GetGdMain()->GetIdAdministration();
  registry.AddScriptTag("pl_HumanAvatar", avatar->GetFigure()->GetId());
  registry.AddScriptTag("npc_Rider", avatar->GetFigure()->GetId());
  rpg->SetMount(gdtest::kAvatarMount);
  Frames(10);
  kit.world.Vis().OnStartEffect("pl_HumanAvatar", "fx/endless.xml", 0);
  kit.world.Vis().OnStartEffect("npc_Rider", "fx/endless.xml", 0);
  CVisManager& manager = *CVisManager::Instance();
  ASSERT_EQ(manager.GetNamedEffectCount("pl_HumanAvatar"), 1u);
  rpg->SetMount(0);
  EXPECT_FALSE(avatar->GetModel().IsRiding());
  EXPECT_EQ(manager.GetNamedEffectCount("pl_HumanAvatar"), 0u);
  EXPECT_EQ(manager.GetNamedEffectCount("npc_Rider"), 1u);
}

TEST_F(VisAvatarTest, AFemaleAvatarMountingRidesTheMountsFemaleEntry) {
  CVisAvatar* avatar = Spawn(0, true);
  ASSERT_NE(avatar, nullptr);
  rpg->SetMount(gdtest::kAvatarMount);
  ASSERT_TRUE(avatar->GetModel().IsRiding());
  EXPECT_EQ(MeshOf(avatar->GetModel().GetMountNode()), File(std::string(gdtest::kAvatarArmourBody) + ".drs"));
}

TEST_F(VisAvatarTest, AHeroNeverMountsButLevelsUpAlongside) {
  rpg->AddHero(1, 1);
  CVisAvatar* hero = Spawn(1);
  ASSERT_NE(hero, nullptr);
  EXPECT_FALSE(hero->IsAvatar());
  EXPECT_EQ(hero->GetHeroId(), 1);
  kit.TakeEffects();
  rpg->SetMount(gdtest::kAvatarMount);
  EXPECT_FALSE(hero->GetModel().IsRiding());
  hero->OnAvatarLevelUp(2);
  EXPECT_EQ(kit.TakeEffects(), std::vector<std::string>{visavatar::kLevelUpEffect});
  rpg->SetMount(0);
}

// A co-op game: the second human player's avatar beside the first's.
class VisAvatarCoopTest : public VisAvatarTest {
 protected:
  VisAvatarCoopTest() : VisAvatarTest(true) {}
};

// Each avatar rides as its own owner's campaign data says, and only the one
// that got on or off takes its next move over without smoothing.
TEST_F(VisAvatarCoopTest, EachAvatarFollowsItsOwnersMount) {
  auto* second = dynamic_cast<CRPGData*>(kit.Human(1)->GetRPGData());
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, rpg);
  second->GetAvatar().SetHead(gdtest::kAvatarHead);
  CVisAvatar* mine = Spawn();
  CVisAvatar* theirs = Spawn(0, false, kit.Human(1));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  const auto riding = [](const CVisAvatar* v) { return v->GetModel().IsRiding(); };

  rpg->SetMount(gdtest::kAvatarMount);
  EXPECT_TRUE(riding(mine));
  EXPECT_FALSE(riding(theirs));
  EXPECT_TRUE(mine->GetSkipSmoothing());
  EXPECT_FALSE(theirs->GetSkipSmoothing());
  // Both step half a metre: the rider is placed there at once, the other
  // slides from where it stood.
  for (CVisAvatar* v : {mine, theirs}) {
    CGdFigure* figure = v->GetFigure();
    figure->SetPosition(figure->GetPosition() + CGeoVector3{0.5f, 0.0f, 0.0f});
  }
  EXPECT_FLOAT_EQ(mine->GetPreviousPosition().x, mine->GetCurrentPosition().x);
  EXPECT_FALSE(mine->GetSkipSmoothing());
  EXPECT_FLOAT_EQ(theirs->GetCurrentPosition().x - theirs->GetPreviousPosition().x, 0.5f);

  // The other player mounts at once: the first's recent mount does not hold
  // it back.
  second->SetMount(gdtest::kAvatarMount);
  EXPECT_TRUE(riding(theirs));
  EXPECT_TRUE(theirs->GetSkipSmoothing());
  EXPECT_FALSE(mine->GetSkipSmoothing());
  Frames(10);
  rpg->SetMount(0);
  EXPECT_FALSE(riding(mine));
  EXPECT_TRUE(riding(theirs));
  // Visuals built now follow their owners' data: on the mount for the
  // second player only.
  EXPECT_TRUE(riding(Spawn(0, false, kit.Human(1))));
  EXPECT_FALSE(riding(Spawn()));
}

// A script's copy: the second avatar's model wears the first one's sword
// and shield; its own campaign data is not touched.
TEST_F(VisAvatarCoopTest, ACopiedEquipmentDressesTheTargetsModelOnly) {
  auto* second = dynamic_cast<CRPGData*>(kit.Human(1)->GetRPGData());
  ASSERT_NE(second, nullptr);
  second->GetAvatar().SetHead(gdtest::kAvatarHead);
  CRPGEquipment& equipment = rpg->GetAvatar().GetEquipment();
  equipment.SetSlot(5, Item(gdtest::kAvatarShield));
  equipment.SetSlot(6, Item(gdtest::kAvatarSword));
  CVisAvatar* mine = Spawn();
  CVisAvatar* theirs = Spawn(0, false, kit.Human(1));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(theirs->GetModel().GetSlot6Node(), nullptr);
  CGdIdAdministration& registry = kit.world.Game().GetSession().GetGdMain()->GetIdAdministration();
  registry.AddScriptTag("pl_First", mine->GetFigure()->GetId());
  registry.AddScriptTag("pl_Second", theirs->GetFigure()->GetId());
  kit.world.Vis().OnFigureCopyEquipment("pl_First", "pl_Second");
  ASSERT_NE(theirs->GetModel().GetSlot5Node(), nullptr);
  ASSERT_NE(theirs->GetModel().GetSlot6Node(), nullptr);
  EXPECT_EQ(MeshOf(theirs->GetModel().GetSlot6Node()), MeshOf(mine->GetModel().GetSlot6Node()));
  EXPECT_EQ(MeshOf(theirs->GetModel().GetSlot5Node()), MeshOf(mine->GetModel().GetSlot5Node()));
  EXPECT_EQ(theirs->GetWeaponKind(), mine->GetWeaponKind());
  EXPECT_TRUE(RPGIsEmptyItem(second->GetAvatar().GetEquipment().GetSlot(6)));
  // Unknown tags change nothing.
  kit.world.Vis().OnFigureCopyEquipment("pl_Nobody", "pl_First");
  EXPECT_NE(mine->GetModel().GetSlot6Node(), nullptr);
}

}  // namespace
