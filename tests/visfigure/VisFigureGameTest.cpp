// Figure visuals over a quiet running game (no stand-in actors, so nothing
// but the test's own orders moves or stuns a figure): a walk ends on idle,
// the aroused attitude lasts 50 steps, a stun does not cut a rod short, the
// avatar's spell 397 hits once however often its visual is rebuilt; water
// splashes, looted corpses and impact sounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <memory>
#include <vector>

#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainCastSpell.h"
#include "gd/job/GdJobChainCriticalHit.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/job/GdPathFollower.h"
#include "gd/world/GdWater.h"
#include "gd/world/GdWorld.h"
#include "gd/GdMain.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "content/GdTestGameData.h"
#include "content/GdTestUnitModels.h"
#include "content/VisTestTables.h"
#include "support/VisTestUnit.h"
#include "dsp/DrwResource.h"
#include "dsp/drw/DrwMeshNode.h"
#include "vis/base/VisContent.h"
#include "vis/sound/VisSound.h"
#include "support/SndTestSfxRecorder.h"
#include "content/TempFolder.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"
#include "vis/figure/VisFigureBase.h"
#include "visfigure/VisFigureTestKit.h"

namespace {

uint32_t JobType(const CGdFigure* figure) {
  const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  return job ? job->GetType() : kGdJobIdle;
}

uint32_t ChainType(const CGdFigure* figure) {
  const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
  return chain ? chain->GetType() : 0;
}

// The visual clock at a step time, without moving the game.
void SetStepTime(float stepTime) {
  CVisTime::Instance()->Update(stepTime / 10.0, 100000, 0.0, 10.0f);
  ASSERT_EQ(CVisTime::Instance()->GetStepTime(), stepTime);
}

class VisFigureGameTest : public ::testing::Test {
 protected:
  CGdFigure* Quiet(uint32_t unit, float x, float z, uint32_t task = CGdFigure::kTaskUnit, uint8_t team = 255) {
    CGdFigure* figure = kit.AddFigure(unit, x, z, task, 0, team);
    if (CGdAspectCombat* combat = figure->GetAspectCombat()) combat->SwitchOn(false);
    return figure;
  }
  // Deletes the figure's visual and makes a new one, as a world rebuild
  // does; the new one takes the figure's state over from its job.
  CVisFigureBase* Rebuild(CGdFigure* figure) {
    CVisManager::Instance()->DeleteVisual(figure->GetRef());
    kit.world.Vis().CreateVisual(figure);
    return kit.Visual(figure);
  }

  CFigureVisKit kit{{}, true};
};

TEST_F(VisFigureGameTest, AWalkOrderPlaysTheWalkAndEndsOnIdle) {
  CGdFigure* figure = Quiet(gdtest::kUnitModelled, 30.0f, 10.0f);
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  std::vector<uint32_t> jobs{visual->GetAnimationJob()};
  auto note = [&] {
    if (jobs.back() != visual->GetAnimationJob()) jobs.push_back(visual->GetAnimationJob());
  };
  figure->GetJobManager().PushJobChain(std::make_unique<CGdJobChainGoto>(
      figure, std::vector<SGdPoint2>{{36.0f, 10.0f}}, SGdRange{}, kGdGotoWalk, 1, 0));
  note();
  // Until the order's chain ends and the idle chain takes over (which may
  // later walk the figure home: another walk).
  float farthest = figure->GetVisPosition().x;
  int frames = 0;
  for (; frames < 300 && ChainType(figure) == kGdJobChainGoto; ++frames) {
    kit.Frame();
    visual->Update(nullptr);
    note();
    farthest = std::max(farthest, figure->GetVisPosition().x);
  }
  ASSERT_LT(frames, 300) << "the walk never ended";
  ASSERT_EQ(JobType(figure), kGdJobIdle);
  ASSERT_GE(jobs.size(), 3u);
  EXPECT_EQ(jobs.front(), 0u);
  EXPECT_EQ(jobs[1], 1u);
  EXPECT_EQ(jobs.back(), 0u);
  EXPECT_EQ(visual->GetLastJobType(), kGdJobIdle);
  EXPECT_GT(farthest, 35.0f);
}

TEST_F(VisFigureGameTest, TheAttitudeLasts50StepsOfStepTime) {
  CGdFigure* figure = Quiet(gdtest::kUnitModelled, 30.0f, 10.0f);
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  ASSERT_EQ(JobType(figure), kGdJobIdle);
  // Idle handled once, then aroused at step time 20.
  visual->OnJobChainChanged(figure);
  ASSERT_EQ(visual->GetLastJobType(), kGdJobIdle);
  SetStepTime(20.0f);
  visual->SetAttitude(true);
  // Exactly 50 steps later an idle-to-idle change keeps it and plays nothing.
  visual->PlayJob(0, kGdJobBuild);
  SetStepTime(70.0f);
  visual->OnJobChainChanged(figure);
  EXPECT_EQ(visual->GetAttitude(), 1u);
  EXPECT_EQ(visual->GetAnimationJob(), 4u);
  // Past 50 steps it drops and the change goes on to idle.
  SetStepTime(70.5f);
  visual->OnJobChainChanged(figure);
  EXPECT_EQ(visual->GetAttitude(), 0u);
  EXPECT_EQ(visual->GetAnimationJob(), 0u);
}

TEST_F(VisFigureGameTest, AStunDuringARodKeepsTheRodAndOtherwisePlays11) {
  for (const bool rod : {true, false}) {
    SCOPED_TRACE(rod ? "during a rod" : "idle");
    CGdFigure* figure = Quiet(gdtest::kUnitModelled, rod ? 30.0f : 36.0f, 10.0f);
    CVisFigureBase* visual = kit.Visual(figure);
    ASSERT_NE(visual, nullptr);
    visual->OnJobChainChanged(figure);
    if (rod) {
      visual->PlayJob(0, kGdJobRod);
      ASSERT_EQ(visual->GetAnimationJob(), 27u);
    }
    const uint32_t lastJob = visual->GetLastJobType();
    figure->GetJobManager().PushJobChain(std::make_unique<CGdJobChainCriticalHit>(figure));
    ASSERT_EQ(JobType(figure), kGdJobCriticalHit);
    EXPECT_EQ(visual->GetAnimationJob(), rod ? 27u : 11u);
    EXPECT_EQ(visual->GetLastJobType(), rod ? lastJob : kGdJobCriticalHit);
  }
}

// The hit of spell 397 is the simulation's: a visual made again in the
// middle of the cast or of its release (which takes the job over from the
// figure) adds none.
TEST_F(VisFigureGameTest, TheAvatarsSpell397HitsOnceWhenItsVisualIsRebuiltDuringTheCast) {
  struct CHits : CGdFigureListener {
    void OnHealthChanged(CGdFigure*, uint32_t attacker, uint32_t kind, const SGdDamageList& damage,
                         uint32_t) override {
      hits.push_back({attacker, kind, damage.damage});
    }
    struct SHit {
      uint32_t attacker, kind;
      std::vector<SGdDamage> damage;
    };
    std::vector<SHit> hits;
  };
  for (const bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "rebuilt every frame" : "kept");
    const float x = rebuild ? 40.0f : 20.0f;
    CGdFigure* caster = Quiet(gdtest::kUnitModelled, x, 10.0f, CGdFigure::kTaskAvatar);
    CGdFigure* target = Quiet(gdtest::kUnitModelled, x + 2.0f, 10.0f, CGdFigure::kTaskUnit, kit.EnemyTeam());
    ASSERT_NE(kit.Visual(caster), nullptr);
    CHits listener;
    target->AddListener(&listener, "test");
    caster->GetJobManager().PushJobChain(std::make_unique<CGdJobChainCastSpell>(caster, target->GetTarget(), 397, false));
    ASSERT_EQ(JobType(caster), kGdJobCast);
    std::vector<uint32_t> jobs;
    for (int i = 0; i < 100 && ChainType(caster) == kGdJobChainCastSpell; ++i) {
      if (jobs.empty() || jobs.back() != JobType(caster)) jobs.push_back(JobType(caster));
      CVisFigureBase* visual = rebuild ? Rebuild(caster) : kit.Visual(caster);
      ASSERT_NE(visual, nullptr);
      kit.Frame();
      visual = kit.Visual(caster);
      ASSERT_NE(visual, nullptr);
      visual->Update(nullptr);
    }
    // Both the wind-up and the release were seen (and rebuilt in).
    EXPECT_NE(std::find(jobs.begin(), jobs.end(), kGdJobCast), jobs.end());
    EXPECT_NE(std::find(jobs.begin(), jobs.end(), kGdJobCastResolve), jobs.end());
    ASSERT_EQ(listener.hits.size(), 1u);
    EXPECT_EQ(listener.hits[0].attacker, caster->GetId());
    EXPECT_EQ(listener.hits[0].kind, 5u);
    ASSERT_EQ(listener.hits[0].damage.size(), 1u);
    EXPECT_EQ(listener.hits[0].damage[0].type, kGdDamageFire);
    EXPECT_FLOAT_EQ(listener.hits[0].damage[0].amount, 800.0f);
    target->RemoveListener(&listener);
  }
}

// Walking or running through water (above the bounds' bottom) splashes once
// per interval of the visual main's water values; standing or dry ground
// does not.
TEST_F(VisFigureGameTest, WalkingThroughWaterSplashesOncePerInterval) {
  CGdFigure* wet = Quiet(gdtest::kUnitModelled, 20.0f, 20.0f);
  CGdFigure* dry = Quiet(gdtest::kUnitModelled, 40.0f, 40.0f);
  SGdWaterDescription description;
  description.WaterLevel = wet->GetVisPosition().y + 0.3f;
  CGdWater water(wet->GetVisPosition(), description, 5);
  // Only the wet figure's cell keeps the water (the flood fills the flat map).
  CGdWorldWaterMap& map = kit.world.Game().GetSession().GetGdMain()->GetWorld()->GetWaterMap();
  const uint32_t wx = static_cast<uint32_t>(20.0f / 1.4f), wz = static_cast<uint32_t>(20.0f / 1.4f);
  ASSERT_NE(map.GetId(wx, wz), 0u);
  for (uint32_t y = 0; y < map.GetHeight(); ++y)
    for (uint32_t x = 0; x < map.GetWidth(); ++x)
      if (x != wx || y != wz) map.SetId(x, y, 0);
  CVisFigureBase* visual = kit.Visual(wet);
  CVisFigureBase* dryVisual = kit.Visual(dry);
  ASSERT_NE(visual, nullptr);
  ASSERT_NE(dryVisual, nullptr);
  kit.Frame();
  // Standing in water: nothing.
  visual->Update(nullptr);
  kit.TakeEffects();
  kit.Frame();
  visual->Update(nullptr);
  EXPECT_TRUE(kit.effects.empty());
  visual->PlayJob(0, kGdJobGoto);
  dryVisual->PlayJob(0, kGdJobGoto);
  ASSERT_EQ(visual->GetAnimationJob(), 1u);
  // Frames on the visual clock alone: the game (whose idle chain would end
  // the walk) stands.
  std::vector<int> splashes;
  const double start = CVisTime::Instance()->GetTime();
  for (int frame = 0; frame < 25; ++frame) {
    CVisTime::Instance()->Update(start + 0.1 * (frame + 1), 100000, 0.0, 10.0f);
    visual->Update(nullptr);
    dryVisual->Update(nullptr);
    for (const SVisFigureEffect& e : kit.effects) {
      EXPECT_EQ(e.kind, SVisFigureEffect::kAtPosition);
      EXPECT_EQ(e.file, viscontent::kSplash);
      EXPECT_EQ(e.duration, 0.5f);
      EXPECT_EQ(e.box.min.x, -1.0f);
      EXPECT_EQ(e.box.max.y, 1.0f);
      EXPECT_EQ(e.position.x, visual->GetWorldTransform().translation.x);
      splashes.push_back(frame);
    }
    kit.effects.clear();
  }
  // The default interval of 2 s at 0.1 s a frame.
  ASSERT_EQ(splashes.size(), 2u);
  EXPECT_EQ(splashes[0], 0);
  EXPECT_EQ(splashes[1], 21);
}

// A dead figure with loot takes the loot colour and shows the loot effect;
// while it is not lootable directly its loot stands as a chest beside it.
TEST_F(VisFigureGameTest, LootedCorpsesTakeTheLootColourAndAChestUntilLootableDirectly) {
  kit.world.Folder().WriteFile(visfigure::kLootChest, vistest::UnitPartFile(0.3f));
  VisTestWriteTable(kit.world.Folder(), viscontent::kTeamColors,
                    VisTestTeamColorsXml("", "", {{"0x3060D0", "0x3060D0"}, {"0xD03020", "0xD03020"}}));
  ASSERT_TRUE(CVisManager::Instance()->LoadTeamColors(viscontent::kTeamColors));
  CMtlDiffuseSpecularMaskedColorRuntimeData* lootColour = CVisManager::Instance()->GetObjectColorData(0);
  ASSERT_NE(lootColour, nullptr);
  const struct {
    int loot;  // -1: no loot aspect, else its lootable-directly byte
    bool chest;
  } cases[] = {{1, true}, {0, false}, {-1, false}};
  float x = 20.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loot);
    CGdFigure* figure = Quiet(gdtest::kUnitModelled, x, 10.0f);
    x += 6.0f;
    if (c.loot >= 0) (new CGdAspectLoot(figure))->SetLootableDirectly(static_cast<uint8_t>(c.loot));
    CVisFigureBase* visual = kit.Visual(figure);
    ASSERT_NE(visual, nullptr);
    CMtlDiffuseSpecularMaskedColorRuntimeData* before = visual->GetTeamColor();
    ASSERT_NE(before, lootColour);
    kit.TakeEffects();
    visual->OnFigureDied(figure, 0);
    const std::vector<std::string> effects = kit.TakeEffects();
    const bool lootEffect = std::find(effects.begin(), effects.end(), visfigure::kLootEffect) != effects.end();
    EXPECT_EQ(lootEffect, c.loot >= 0);
    EXPECT_EQ(visual->GetTeamColor(), c.loot >= 0 ? lootColour : before);
    // A corpse without loot leaves the figures' render class (it shows no
    // flat shade behind scenery); a corpse with loot keeps it.
    bool figureClass = false;
    for (uint32_t i = 0; i < visual->GetChildren().GetCount(); ++i)
      figureClass |= visual->GetChildren()[i]->GetRenderClassMask() == 2u;
    EXPECT_EQ(figureClass, c.loot >= 0);
    ASSERT_EQ(visual->GetLootChest() != nullptr, c.chest);
    if (!c.chest) continue;
    auto* chest = dynamic_cast<CDrwMeshFileNode*>(visual->GetLootChest());
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->GetParent(), visual);
    EXPECT_EQ(chest->GetResource(), CVisManager::Instance()->CreateMeshNode(visfigure::kLootChest));
    const CGeoTransform& place = visfigure::LootChestPlacement();
    EXPECT_EQ(chest->GetLocalTransform().translation.x, place.translation.x);
    EXPECT_EQ(chest->GetLocalTransform().rotation.m[0][2], place.rotation.m[0][2]);
  }
}

// Melee, projectile and thrown hits play the weapon's impact sound at the
// figure; spells and other kinds do not.
TEST_F(VisFigureGameTest, HitsOfWeaponsPlayTheirImpactSound) {
  CGdFigure* figure = Quiet(gdtest::kUnitModelled, 30.0f, 10.0f);
  CGdFigure* attacker = Quiet(gdtest::kUnitModelled, 32.0f, 10.0f, CGdFigure::kTaskUnit, kit.EnemyTeam());
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  CVisSound* sound = GetVisSound();
  ASSERT_NE(sound, nullptr);
  CTestSfxRecorder sfx;
  sound->SetSfx(&sfx);
  CTestTempFolder folder;
  folder.WriteFile("weapons.xml",
                   "<weaponSoundSet><kWeaponMaterialTypeSpearDagger action=\"hit\"><f>dagger.wav</f>"
                   "</kWeaponMaterialTypeSpearDagger></weaponSoundSet>");
  sound->LoadWeaponSoundSets(folder / "weapons.xml");
  const CGeoVector3 at = visual->GetWorldTransform().translation;
  char where[96];
  std::snprintf(where, sizeof where, " at %g %g %g 80 2 1 4 1 2", double(at.x), double(at.y), double(at.z));
  for (uint32_t kind : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(kind);
    const size_t calls = sfx.lines.size();
    SGdDamageList damage;
    damage.damage = {{kGdDamageWeapon, 3.0f}};
    damage.weaponType = 7;
    visual->OnHealthChanged(figure, attacker->GetId(), kind, damage, 0);
    const bool weapon = kind == 1 || kind == 2 || kind == 4;
    ASSERT_EQ(sfx.lines.size(), calls + (weapon ? 1 : 0));
    if (weapon) {
      EXPECT_EQ(sfx.lines.back(), std::string("3d weap dagger.wav") + where);
    }
  }
  sound->SetSfx(nullptr);
}

}  // namespace
