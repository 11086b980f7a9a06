// Peace lasts by the strength of the enemies around its caster, freezes the
// caster, and hands every living figure in range one peace effect, also
// figures that come into range later; its last search falls on its end.

#include "gd/spell/GdSpellPeace.h"

#include <gtest/gtest.h>

#include <vector>

#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "content/GdTestSpellArena.h"

namespace {

constexpr uint32_t kSpellPeaceEffect = 85;

size_t PeaceEffects(const CGdFigure* f) {
  std::vector<uint32_t> ids;
  f->GetSpellsById(kSpellPeaceEffect, ids);
  return ids.size();
}

TEST(GdSpellPeaceTest, TheCalmLastsByTheEnemiesAverageLevel) {
  const struct {
    std::vector<uint16_t> levels;  // enemies in range
    float power;                   // p21 = 1000 x power ms, p25 10
    uint32_t steps;
  } cases[] = {{{}, 1.0f, 50},        {{4, 6}, 1.0f, 20},  {{1}, 1.0f, 100},
               {{5}, 0.01f, 1},       {{1}, 100.0f, 300}, {{}, 100.0f, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    CGdTestSpellArena arena;
    float x = 33.0f;
    for (uint16_t level : c.levels) arena.Enemy({x++, 20}, level);
    auto* peace = static_cast<CGdSpellPeace*>(arena.Cast(gdtest::kSpellPeace, arena.Caster(), c.power));
    EXPECT_EQ(peace->GetEndTime() - GdCurrentStep(), c.steps);
    const CGdJobChain* chain = arena.Caster()->GetJobManager().GetCurrentJobChain();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetType(), kGdJobChainFreeze);
  }
}

TEST(GdSpellPeaceTest, EveryFigureInRangeGetsOneEffectAlsoWhenItComesLater) {
  CGdTestSpellArena arena;
  CGdFigure* ally = arena.Ally({32, 20});
  CGdFigure* enemy = arena.Enemy({34, 20});
  CGdFigure* late = arena.Enemy({45, 20});
  arena.Cast(gdtest::kSpellPeace, arena.Caster());
  arena.Cast(gdtest::kSpellPeace, arena.Caster());
  for (CGdFigure* f : {arena.Caster(), ally, enemy}) EXPECT_EQ(PeaceEffects(f), 1u);
  EXPECT_EQ(PeaceEffects(late), 0u);
  late->SetPosition(CGeoVector3(36.0f, 0.0f, 20.0f));
  for (int i = 0; i < 10; ++i) arena.Sim().Step();
  EXPECT_EQ(PeaceEffects(late), 1u);
  EXPECT_EQ(PeaceEffects(enemy), 1u);
}

TEST(GdSpellPeaceTest, ALongSearchPeriodStillEndsOnTheEndStep) {
  CGdTestSpellArena arena;
  // No enemy: 50 steps, and a period of 100.
  auto* peace = static_cast<CGdSpellPeace*>(arena.Cast(gdtest::kSpellPeaceLongCheck, arena.Caster()));
  const uint32_t id = peace->GetId();
  for (int i = 0; i < 49; ++i) arena.Sim().Step();
  ASSERT_EQ(arena.Sim().Registry().GetEntity(id), peace);
  EXPECT_FALSE(peace->IsEnded());
  // Ended by the search on the end step, deleted at the end of it.
  arena.Sim().Step();
  EXPECT_EQ(arena.Sim().Registry().GetEntity(id), nullptr);
}

TEST(GdSpellPeaceTest, ACalmWithoutItsCasterEnds) {
  CGdTestSpellArena arena;
  CGdFigure* caster = arena.Ally({32, 20});
  auto* peace = static_cast<CGdSpellPeace*>(arena.Cast(gdtest::kSpellPeace, caster, 1.0f, caster));
  const uint32_t id = peace->GetId();
  delete caster;
  for (int i = 0; i < 10; ++i) arena.Sim().Step();
  EXPECT_EQ(arena.Sim().Registry().GetEntity(id), nullptr);
}

}  // namespace
