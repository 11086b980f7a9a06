// Spells that strike or heal around a point once: the split and its cap,
// the life tap's true drain, the nearest-first choices of the thunder flash
// and benefaction with one candidate per distance, extinction's exact blow
// and the earthquake's armour and fliers.

#include "gd/spell/GdSpellArea.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdBuilding.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "content/GdTestEntities.h"
#include "content/GdTestSpellArena.h"

namespace {

// Casts area spells in an arena and reads health straight after the cast, without stepping the
// simulation, so the whole effect has to happen within the cast itself. Figures get round health
// values, which lets each loss or gain be read as an exact amount. Their distances are chosen so
// that a wrong centre, order or limit would hurt or heal somebody else. A test that casts more
// than once either moves the next group well away or builds on the health left by the cast before.
class GdSpellAreaTest : public ::testing::Test {
 protected:
  static float Health(const CGdEntity* e) { return CGdTestSpellArena::Health(e); }
  CGdTestSpellArena arena;
};

TEST_F(GdSpellAreaTest, PainSplitsTheTotalAndCapsEachShare) {
  // A total of 100 is split evenly. Four victims take 25 each, under the cap; two would take 50
  // and are held to 30. Power 0 makes the cap 0, which means no cap rather than no damage, so both
  // take the full 50.
  const struct {
    int victims;
    float power;  // scales the cap of 30
    float each;
  } cases[] = {{4, 1.0f, 25.0f}, {2, 1.0f, 30.0f}, {2, 0.0f, 50.0f}};
  float z = 40.0f;
  for (const auto& c : cases) {
    // Gives 41, 21 and 20, which tells the two cases with two victims apart.
    SCOPED_TRACE(c.victims * 10 + static_cast<int>(c.power));
    std::vector<CGdFigure*> victims;
    for (int i = 0; i < c.victims; ++i) victims.push_back(arena.Enemy({20.0f + i, z}, 1, 1000.0f));
    // Cast at the first victim: it aims at the ground where it stands and
    // enters no spell list.
    CGdSpellBase* spell = arena.Cast(gdtest::kSpellAreaPain, victims[0], c.power);
    // The spell is already over when the cast returns, so nothing is left to run in later steps.
    EXPECT_TRUE(spell->IsEnded());
    for (CGdFigure* v : victims) {
      EXPECT_FLOAT_EQ(1000.0f - Health(v), c.each);
      EXPECT_TRUE(v->GetSpellList().empty());
    }
    // Earlier victims stay alive with 1000 health, so the next group stands 15 m further on, out
    // of their share.
    z += 15.0f;
  }
}

TEST_F(GdSpellAreaTest, HealAndShockAtAFigureEnterNoSpellList) {
  CGdFigure* ally = arena.Ally({20, 40}, 1, 100.0f);
  ally->GetAspectHealth()->SetCurrent(10.0f);
  arena.Cast(gdtest::kSpellAreaHeal, ally);
  // Heals 60, from 10 to 70. The maximum of 100 isn't reached, so the amount shows unclipped.
  EXPECT_EQ(Health(ally), 70.0f);
  EXPECT_TRUE(ally->GetSpellList().empty());
  // Warrior mana 10, health 100: the ratio's lower bound 0.4.
  CGdFigure* enemy = arena.Enemy({20, 55}, 1, 100.0f);
  arena.Cast(gdtest::kSpellAreaShock, enemy);
  // Mana over health would be 10 / 100 = 0.1. The bound lifts it to 0.4, and the loss of 16 rests
  // on that.
  EXPECT_FLOAT_EQ(100.0f - Health(enemy), 16.0f);
  EXPECT_TRUE(enemy->GetSpellList().empty());
}

TEST_F(GdSpellAreaTest, LifeTapHealsByWhatWasReallyTaken) {
  CGdFigure* caster = arena.Caster();
  // With room up to 100, a heal by more than the victim had left would show as a value above 60.
  caster->GetAspectHealth()->SetBase(100.0f);
  caster->GetAspectHealth()->SetCurrent(50.0f);
  CGdFigure* victim = arena.Enemy({20, 40}, 1, 100.0f);
  victim->GetAspectHealth()->SetCurrent(10.0f);
  arena.Cast(gdtest::kSpellAreaLifeTap, victim);
  EXPECT_FALSE(victim->IsAlive());
  // The victim had only 10 to give, so the caster goes from 50 to 60, whatever the spell's nominal
  // damage.
  EXPECT_EQ(Health(caster), 60.0f);
}

TEST_F(GdSpellAreaTest, DivineBoltStrikesFliersHarder) {
  CGdFigure* walker = arena.Enemy({20, 40}, 1, 100.0f);
  CGdFigure* flier = arena.Flier({21, 40});
  flier->GetAspectHealth()->SetBase(100.0f);
  flier->GetAspectHealth()->SetCurrent(100.0f);
  // The point lies 0.5 m from both figures, so distance can't explain the difference between 10
  // and 17.
  arena.CastAt(gdtest::kSpellDivineBolt, {20.5f, 40});
  EXPECT_FLOAT_EQ(100.0f - Health(walker), 10.0f);
  EXPECT_FLOAT_EQ(100.0f - Health(flier), 17.0f);
}

TEST_F(GdSpellAreaTest, ThunderFlashStrikesTheThreeNearestDistancesOnce) {
  // Distances from the point: 1, 2, 2 (the second at 2 is dropped), 3, 4.
  CGdFigure* d1 = arena.Enemy({21, 40}, 1, 100.0f);
  CGdFigure* d2 = arena.Enemy({22, 40}, 1, 100.0f);
  CGdFigure* d2too = arena.Enemy({18, 40}, 1, 100.0f);
  CGdFigure* d3 = arena.Enemy({20, 43}, 1, 100.0f);
  CGdFigure* d4 = arena.Enemy({20, 36}, 1, 100.0f);
  arena.CastAt(gdtest::kSpellThunderFlash, {20, 40});
  // Which of the two at the same distance is struck is left open, so this picks the one that lost
  // health.
  const float first = Health(d2) < 100.0f ? Health(d2) : Health(d2too);
  EXPECT_EQ(Health(d1), 95.0f);
  EXPECT_EQ(first, 95.0f);
  // 95 + 100: exactly one of the pair was struck, and once.
  EXPECT_EQ(Health(d2) + Health(d2too), 195.0f);
  EXPECT_EQ(Health(d3), 95.0f);
  // Distances 1, 2 and 3 have used up the three strikes. The dropped double at 2 doesn't free or
  // take a place.
  EXPECT_EQ(Health(d4), 100.0f);
}

TEST_F(GdSpellAreaTest, BenefactionSkipsTheHealthyAndCountsFromTheCaster) {
  CGdFigure* caster = arena.Caster();
  caster->GetAspectHealth()->SetBase(100.0f);
  // At full health the caster needs no healing either, and so takes no place from the hurt
  // friends.
  caster->GetAspectHealth()->SetCurrent(100.0f);
  CGdFigure* healthy = arena.Ally({30, 21}, 1, 100.0f);
  CGdFigure* near = arena.Ally({30, 22}, 1, 100.0f);
  CGdFigure* middle = arena.Ally({30, 24}, 1, 100.0f);
  CGdFigure* far = arena.Ally({30, 26}, 1, 100.0f);
  for (CGdFigure* f : {near, middle, far}) f->GetAspectHealth()->SetCurrent(50.0f);
  // The point is nearest to the far friend, 2 m away, and 6 m from the near one. Counting from
  // there would heal far first, yet near and middle get the two heals of 10.
  arena.CastAt(gdtest::kSpellBenefaction, {30, 28});
  EXPECT_EQ(Health(healthy), 100.0f);
  EXPECT_EQ(Health(near), 60.0f);
  EXPECT_EQ(Health(middle), 60.0f);
  EXPECT_EQ(Health(far), 50.0f);
  // p17 0: only the caster, directly.
  caster->GetAspectHealth()->SetCurrent(40.0f);
  arena.CastAt(gdtest::kSpellBenefaction, {30, 28}, 0.0f);
  EXPECT_EQ(Health(caster), 50.0f);
  // Still hurt at 60 of 100, so it would qualify; with power 0 no friend is considered.
  EXPECT_EQ(Health(near), 60.0f);
}

TEST_F(GdSpellAreaTest, ExtinctionStrikesTheWeakWithExactlyTheirHealth) {
  CGdFigure* weak = arena.Enemy({20, 40}, 1, 100.0f);
  weak->GetAspectHealth()->SetCurrent(15.0f);
  // Has less health than the first enemy but stands 4 m away, so the first cast shows that
  // distance decides and not the lowest health.
  CGdFigure* weakFar = arena.Enemy({24, 40}, 1, 100.0f);
  weakFar->GetAspectHealth()->SetCurrent(12.0f);
  CGdFigure* strong = arena.Enemy({21, 40}, 1, 100.0f);
  strong->GetAspectHealth()->SetCurrent(20.0f);
  // 119: the nearest enemy only.
  arena.CastAt(gdtest::kSpellExtinctNearest, {20, 40});
  EXPECT_FALSE(weak->IsAlive());
  EXPECT_TRUE(weakFar->IsAlive());
  // This spell isn't held to the nearest. It passes over the strong enemy at 1 m and reaches the
  // weak one at 4 m.
  arena.CastAt(gdtest::kSpellExtinct, {20, 40});
  EXPECT_FALSE(weakFar->IsAlive());
  EXPECT_EQ(Health(strong), 20.0f);
}

// In single player the extinction strikes around the human party's avatar,
// past a computer party and a party without an avatar that come first.
TEST_F(GdSpellAreaTest, SinglePlayerExtinctionStrikesAroundTheHumanPartysAvatar) {
  CGtGameSettings settings;
  settings.SetGameMode(kGdGameModeSingle);
  // A copy of the current services with only the settings exchanged. The scope is declared after
  // both, so it ends before the settings it points to are destroyed.
  SGdServices services = GdGetServices();
  services.settings = &settings;
  CGdServicesScope scope(services);
  // Spawn order matters: a search that took the first party, or gave up at one without an avatar,
  // would never get to the human one, which comes last.
  auto* computer = arena.Sim().Spawn<CTestPlayer>(CGdPlayerBase::kTypeComputer, nullptr, kGdTestWest);
  computer->SetAvatarFigure(arena.Ally({50, 10}, 30)->GetId());
  arena.Sim().Spawn<CTestPlayer>(1u, nullptr, kGdTestWest);  // no avatar
  auto* human = arena.Sim().Spawn<CTestPlayer>(1u, nullptr, kGdTestWest);
  human->SetAvatarFigure(arena.Ally({20, 40}, 30)->GetId());
  // Both enemies have the same level and health and stand 1 m from a level 30 avatar, so only the
  // choice of avatar decides who dies.
  CGdFigure* nearHuman = arena.Enemy({21, 40}, 1, 100.0f);
  CGdFigure* nearComputer = arena.Enemy({51, 10}, 1, 100.0f);
  // The point is far from both enemies, so a kill beside the human's avatar shows that the
  // avatar's position replaces it.
  arena.CastAt(gdtest::kSpellExtinct, {5, 5});
  EXPECT_FALSE(nearHuman->IsAlive());
  EXPECT_TRUE(nearComputer->IsAlive());
  EXPECT_EQ(Health(nearComputer), 100.0f);
}

TEST_F(GdSpellAreaTest, EarthquakeSparesFliersAndArmourAbsorbs) {
  CGdFigure* light = arena.Enemy({20, 40}, 1, 100.0f);
  CGdFigure* armoured = arena.Enemy({21, 40}, 1, 100.0f);
  // Armour 12 exceeds the blow of 10. The loss stops at zero and doesn't turn into healing.
  static_cast<CGdAspectArmorClass*>(armoured->GetAspect(kGdAspectTypeArmorClass))->SetBase(12.0f);
  CGdFigure* flier = arena.Flier({20, 41});
  // Fliers are created without a health argument, so the starting value is noted for comparison.
  // At 1 m this one is as close as the armoured walker.
  const float flierHealth = Health(flier);
  CGdBuilding* building = arena.Building({23, 40}, 100.0f, 5.0f);
  arena.CastAt(gdtest::kSpellShakingEarth, {20, 40});
  EXPECT_FLOAT_EQ(100.0f - Health(light), 10.0f - 2.0f);  // warrior armour 2
  EXPECT_EQ(Health(armoured), 100.0f);
  EXPECT_EQ(Health(flier), flierHealth);
  EXPECT_FLOAT_EQ(100.0f - Health(building), 15.0f);
}

TEST_F(GdSpellAreaTest, OutsideTheMapNothingHappens) {
  CGdFigure* enemy = arena.Enemy({1, 1}, 1, 100.0f);
  // The enemy is only 2 m from this point, and the same spell reached victims 3 m away in the
  // split test. Only the point being off the map spares it.
  arena.CastAt(gdtest::kSpellAreaPain, {-1.0f, 1.0f});
  arena.CastAt(gdtest::kSpellShakingEarth, {1.0f, 1000.0f});
  EXPECT_EQ(Health(enemy), 100.0f);
}

}  // namespace
