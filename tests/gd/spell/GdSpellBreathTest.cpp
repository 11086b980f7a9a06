// Breaths and the fire storm: a front that grows a metre a step, the cone's
// half angle, the count that ends a breath (resisted ones included), the
// flying layer they keep to, the storm's once-only reach and its records.

#include "gd/spell/GdSpellBreath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/spell/GdCastSpell.h"
#include "gd/spell/GdSpellFireStorm.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestSpells.h"

namespace {

constexpr float kFull = 1000.0f;

class GdSpellBreathTest : public ::testing::Test {
 protected:
  // An enemy `d` metres from the caster (30, 20) at `degrees` off the line
  // towards (40, 20).
  CGdFigure* At(float d, float degrees = 0.0f) {
    const float r = degrees * 3.14159265f / 180.0f;
    return arena.Enemy({30.0f + d * std::cos(r), 20.0f + d * std::sin(r)}, 1, kFull);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) arena.Sim().Step();
  }
  static bool Struck(CGdFigure* f) { return CGdTestSpellArena::Health(f) < kFull; }
  CGdTestSpellArena arena;
};

TEST_F(GdSpellBreathTest, TheFrontGrowsAMetreAStepAndStrikesAsItPasses) {
  CGdFigure* near = At(3.5f);
  CGdFigure* far = At(7.5f, 10.0f);
  CGdFigure* aside = At(3.0f, 50.0f);
  auto* breath = static_cast<CGdSpellBreath*>(arena.CastAt(gdtest::kSpellAcidBreath, {40, 20}));
  const uint32_t id = breath->GetId();
  // The step (counted from the cast as 1) in which each was struck.
  uint32_t nearAt = 0;
  uint32_t farAt = 0;
  for (uint32_t k = 1; k <= 9; ++k) {
    EXPECT_FLOAT_EQ(breath->GetCurrentRange(), static_cast<float>(k));
    if (!nearAt && Struck(near)) nearAt = k;
    if (!farAt && Struck(far)) farAt = k;
    Steps(1);
  }
  // The tenth step reached the full reach and ended the breath.
  EXPECT_EQ(GetGdIdAdministration()->GetEntity(id), nullptr);
  EXPECT_TRUE(Struck(far));
  EXPECT_TRUE(near->HasSpell(432));
  EXPECT_GT(nearAt, 1u);
  EXPECT_LT(nearAt, farAt);
  EXPECT_GE(farAt - nearAt, 3u);
  EXPECT_FALSE(Struck(aside));
}

TEST_F(GdSpellBreathTest, ThreeStruckEndTheBreathResistedIncluded) {
  CGdFigure* immune = At(1.0f);
  CGdAbilityFactory::Create(immune, 83);  // fire
  CGdFigure* second = At(1.5f, 5.0f);
  CGdFigure* third = At(2.0f, -5.0f);
  CGdFigure* fourth = At(2.5f);
  const uint32_t id = arena.CastAt(gdtest::kSpellFireBreathThree, {40, 20})->GetId();
  Steps(2);
  // Ended by its count long before its time, and gone.
  EXPECT_EQ(GetGdIdAdministration()->GetEntity(id), nullptr);
  EXPECT_FALSE(Struck(immune));
  EXPECT_TRUE(Struck(second));
  EXPECT_TRUE(Struck(third));
  EXPECT_FALSE(Struck(fourth));
}

TEST_F(GdSpellBreathTest, ABreathAtAFlierSparesTheGround) {
  CGdFigure* flier = arena.Flier({31.5f, 20});
  CGdFigure* walker = At(1.0f);
  CGdBuilding* building = arena.Building({32.5f, 20}, kFull, 0.0f);
  const float flierBefore = CGdTestSpellArena::Health(flier);
  arena.Cast(gdtest::kSpellFireBreath, flier);
  Steps(5);
  EXPECT_LT(CGdTestSpellArena::Health(flier), flierBefore);
  EXPECT_FALSE(Struck(walker));
  EXPECT_EQ(CGdTestSpellArena::Health(building), kFull);
}

TEST_F(GdSpellBreathTest, HitSurvivesASavegameAndItsCountIsBounded) {
  At(1.0f);
  At(2.0f);
  auto* breath = static_cast<CGdSpellBreath*>(arena.CastAt(gdtest::kSpellAcidBreath, {40, 20}));
  Steps(2);
  ASSERT_EQ(breath->GetHit().size(), 3u);  // the caster and two enemies
  CBaseMemoryStreamOutput out;
  breath->Save(out, kGdModeSavegame, nullptr);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  auto load = [](const std::vector<uint8_t>& b) {
    CBaseMemoryStreamInput in(b.data(), static_cast<uint32_t>(b.size()), false);
    const uint32_t spellId = StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    return std::make_unique<CGdSpellBreath>(EGdSpellClass::AcidBreath, in, kGdModeSavegame, nullptr, spellId);
  };
  auto loaded = load(bytes);
  EXPECT_EQ(loaded->GetHit(), breath->GetHit());
  CBaseMemoryStreamOutput again;
  loaded->Save(again, kGdModeSavegame, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize()), bytes);
  // A count of ids the record cannot hold ends the load.
  bytes[bytes.size() - 14] = 0xFF;
  bytes[bytes.size() - 13] = 0xFF;
  EXPECT_THROW(load(bytes), std::exception);
}

TEST_F(GdSpellBreathTest, TheStormSparesItsCasterAndNeverRetries) {
  CGdFigure* caster = arena.Caster();
  CGdFigure* ally = arena.Ally({31, 20}, 1, kFull);
  CGdFigure* immune = At(2.0f);
  CGdAbilityFactory::Create(immune, 83);
  CGdFigure* enemy = At(3.0f);
  CGdFigure* flier = arena.Flier({32, 21});
  const float flierHealth = CGdTestSpellArena::Health(flier);
  const float casterBefore = CGdTestSpellArena::Health(caster);
  auto* storm = static_cast<CGdSpellFireStorm*>(arena.CastAt(gdtest::kSpellFireStorm, {30, 20}));
  Steps(4);
  EXPECT_EQ(CGdTestSpellArena::Health(caster), casterBefore);
  EXPECT_FALSE(Struck(ally));
  EXPECT_FALSE(Struck(immune));
  EXPECT_TRUE(Struck(enemy));
  EXPECT_TRUE(enemy->HasSpell(41));
  const std::set<uint32_t>& reached = storm->GetHitEntities();
  for (CGdFigure* f : {caster, ally, immune, enemy}) EXPECT_TRUE(reached.count(f->GetId())) << f->GetId();
  // A world-point storm reaches the flying layer but never hits it.
  EXPECT_TRUE(reached.count(flier->GetId()));
  EXPECT_EQ(CGdTestSpellArena::Health(flier), flierHealth);
  // Once reached, an ally turned enemy stays unhit.
  ally->SetTeam(kGdTestEast);
  Steps(4);
  EXPECT_FALSE(Struck(ally));
}

TEST_F(GdSpellBreathTest, AStormCastOnAFlierHitsFliersOnly) {
  CGdFigure* flier = arena.Flier({35, 20});
  CGdFigure* other = arena.Flier({36, 20});
  CGdFigure* walker = At(5.5f);
  const float before = CGdTestSpellArena::Health(other);
  arena.Cast(gdtest::kSpellFireStorm, flier);
  Steps(4);
  EXPECT_LT(CGdTestSpellArena::Health(other), before);
  EXPECT_FALSE(Struck(walker));
}

// The storm's cast effect, as the visuals hear it.
struct SImpactHeard : CGdIdAdministrationListener {
  void OnSpellImpact(uint32_t spellId, float x, float y, float z) override {
    if (spellId == gdtest::kSpellFireStorm) at.push_back({x, y, z});
  }
  std::vector<CGeoVector3> at;
};

TEST_F(GdSpellBreathTest, AStormCastAtABirdRisesFromTheBirdInTheAir) {
  // A bird flies by its unit record, at its flying height over the ground.
  CGdFigure* bird = GdTestSpellFigure(gdtest::kUnitBird, 0, {36, 20}, kGdTestEast);
  ASSERT_TRUE(bird->IsFlying());
  const CGeoVector3 air = bird->GetPosition();
  ASSERT_GT(air.y, 1.0f);
  SImpactHeard heard;
  arena.Sim().Registry().AddListener(&heard, "test");
  GdCastSpell(arena.Caster()->GetId(), gdtest::kSpellFireStorm, 1.0f, bird->GetTarget(), 0);
  arena.Sim().Registry().RemoveListener(&heard);
  ASSERT_EQ(heard.at.size(), 1u);
  EXPECT_FLOAT_EQ(heard.at[0].x, air.x);
  EXPECT_FLOAT_EQ(heard.at[0].y, air.y);
  EXPECT_FLOAT_EQ(heard.at[0].z, air.z);
}

TEST_F(GdSpellBreathTest, AVersion2StormLoadsUnmarked) {
  CGdFigure* flier = arena.Flier({35, 20});
  auto* storm = static_cast<CGdSpellFireStorm*>(arena.Cast(gdtest::kSpellFireStorm, flier));
  ASSERT_EQ(storm->GetTargetMarked(), 1u);
  CBaseMemoryStreamOutput out;
  storm->Save(out, kGdModeSavegame, nullptr);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  // The block: version, radius, count, mark, then the ids.
  const size_t block = bytes.size() - (15 + 4 * storm->GetHitEntities().size());
  ASSERT_EQ(bytes[block], 3) << ::testing::PrintToString(std::vector<uint8_t>(bytes.end() - 40, bytes.end()));
  bytes[block] = 2;
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(block + 9), bytes.begin() + static_cast<std::ptrdiff_t>(block + 13));
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  const uint32_t spellId = StreamRead<uint32_t>(in);
  StreamRead<uint32_t>(in);
  StreamRead<uint32_t>(in);
  CGdSpellFireStorm loaded(in, kGdModeSavegame, nullptr, spellId);
  EXPECT_EQ(loaded.GetTargetMarked(), 0u);
  EXPECT_EQ(loaded.GetHitEntities(), storm->GetHitEntities());
  EXPECT_FLOAT_EQ(loaded.GetCurrentRadius(), storm->GetCurrentRadius());
}

}  // namespace
