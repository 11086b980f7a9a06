// Area spells that hand out effects: the decay's capped share of armour,
// the shield's place for its caster, the war cry's order and its refusal
// of stronger cries, the silence's length by level, hypnosis up to a level
// and the ravage on the caster's own units only.

#include "gd/spell/GdSpellAreaEffect.h"

#include <gtest/gtest.h>

#include <vector>

#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestSpells.h"

namespace {

class GdSpellAreaEffectTest : public ::testing::Test {
 protected:
  static CGdAspectArmorClass* Armour(CGdFigure* f) {
    return static_cast<CGdAspectArmorClass*>(f->GetAspect(kGdAspectTypeArmorClass));
  }
  CGdTestSpellArena arena;
};

TEST_F(GdSpellAreaEffectTest, DecayTakesItsShareOfArmourUpToTheCap) {
  CGdFigure* light = arena.Enemy({20, 40}, 1);
  CGdFigure* heavy = arena.Enemy({21, 40}, 1);
  Armour(light)->SetBase(20.0f);
  Armour(heavy)->SetBase(50.0f);
  arena.CastAt(gdtest::kSpellAreaDecay, {20, 40});
  EXPECT_FLOAT_EQ(Armour(light)->GetCurrent(), 14.0f);
  EXPECT_FLOAT_EQ(Armour(heavy)->GetCurrent(), 40.0f);
  for (int i = 0; i < 10; ++i) arena.Sim().Step();
  EXPECT_FLOAT_EQ(Armour(light)->GetCurrent(), 20.0f);
  EXPECT_FLOAT_EQ(Armour(heavy)->GetCurrent(), 50.0f);
}

TEST_F(GdSpellAreaEffectTest, ShieldReachesFourWithItsCaster) {
  std::vector<CGdFigure*> friends;
  for (int i = 1; i <= 4; ++i) friends.push_back(arena.Ally({30.0f + i, 20}));
  arena.CastAt(gdtest::kSpellAreaShield, {30, 20});
  EXPECT_TRUE(arena.Caster()->HasSpell(gdtest::kSpellACEffectToo));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(friends[i]->HasSpell(gdtest::kSpellACEffectToo), i < 3) << i;
}

TEST_F(GdSpellAreaEffectTest, WarCryPrefersFightersAndTheCasterOverIdleFriends) {
  CGdFigure* idle = arena.Ally({30, 21});
  CGdFigure* fighter = arena.Ally({30, 28});
  fighter->GetAspectCombat()->SetState(CGdAspectCombat::kStateEngaged);
  arena.Cast(gdtest::kSpellWarCry403, arena.Caster());
  EXPECT_TRUE(fighter->HasSpell(gdtest::kSpellWarCryEffect));
  EXPECT_TRUE(arena.Caster()->HasSpell(gdtest::kSpellWarCryEffect));
  EXPECT_FALSE(idle->HasSpell(gdtest::kSpellWarCryEffect));
}

TEST_F(GdSpellAreaEffectTest, WarCryRefreshesItsOwnAndLeavesStrongerCries) {
  CGdFigure* strong = arena.Ally({30, 21});
  CGdFigure* weak = arena.Ally({30, 22});
  CGdFigure* same = arena.Ally({30, 23});
  CGdFigure* none = arena.Ally({30, 24});
  arena.Cast(gdtest::kSpellWarCryEffect408, strong);
  arena.Cast(gdtest::kSpellWarCryEffect47, weak);
  const uint32_t old = arena.Cast(gdtest::kSpellWarCryEffect, same)->GetId();
  // Power 10: ten visits, enough for all.
  arena.Cast(gdtest::kSpellWarCry403, arena.Caster(), 10.0f);
  EXPECT_FALSE(strong->HasSpell(gdtest::kSpellWarCryEffect));
  EXPECT_FALSE(weak->HasSpell(gdtest::kSpellWarCryEffect));
  EXPECT_NE(same->GetSpellEntityId(gdtest::kSpellWarCryEffect), old);
  EXPECT_TRUE(same->HasSpell(gdtest::kSpellWarCryEffect));
  EXPECT_TRUE(none->HasSpell(gdtest::kSpellWarCryEffect));
  // The strongest cry ends the first older kind it finds.
  arena.Cast(gdtest::kSpellWarCry408, arena.Caster());
  EXPECT_TRUE(weak->HasSpell(gdtest::kSpellWarCryEffect408));
  EXPECT_FALSE(weak->HasSpell(gdtest::kSpellWarCryEffect47));
}

TEST_F(GdSpellAreaEffectTest, SilenceLastsByLevelAndNeverPast300Steps) {
  const struct {
    float base;
    uint32_t level, steps;
  } cases[] = {{10000, 10, 10}, {10000, 1, 100}, {10000, 0, 300}, {1000000, 1, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(CGdSpellAreaEffect::SilenceSteps(c.base, c.level), c.steps);
  }
  CGdFigure* enemy = arena.Enemy({31, 20}, 10);
  arena.Cast(gdtest::kSpellSilenceArea, arena.Caster());
  EXPECT_TRUE(enemy->HasSpell(gdtest::kSpellSilence));
  for (int i = 0; i < 10; ++i) arena.Sim().Step();
  EXPECT_FALSE(enemy->HasSpell(gdtest::kSpellSilence));
}

TEST_F(GdSpellAreaEffectTest, AreaHypnosisTakesTheWeakUnderItsOwnId) {
  CGdFigure* weak = arena.Enemy({20, 40}, 5);
  CGdFigure* strong = arena.Enemy({21, 40}, 11);
  arena.CastAt(gdtest::kSpellAreaHypnotize, {20, 40});
  EXPECT_TRUE(weak->HasSpell(gdtest::kSpellAreaHypnotize));
  EXPECT_TRUE(weak->HasAbility(91));
  EXPECT_FALSE(strong->HasSpell(gdtest::kSpellAreaHypnotize));
}

// Cast effects of the area hypnosis, as the visuals hear them.
struct SHypnosisImpacts : CGdIdAdministrationListener {
  void OnSpellImpact(uint32_t spellId, float, float, float) override { heard += spellId == gdtest::kSpellAreaHypnotize; }
  int heard = 0;
};

TEST_F(GdSpellAreaEffectTest, AreaHypnosisNeedsItsCasterThereFallenOrNot) {
  CGdFigure* weak = arena.Enemy({20, 40}, 5);
  SHypnosisImpacts impacts;
  arena.Sim().Registry().AddListener(&impacts, "test");
  // A team's cast from a map script has no caster: only the area's own
  // effect shows, and nobody is caught, not even for a moment.
  CGdCommandsScript::DoCmdScriptFigureCastSpell2(1.0f, gdtest::kSpellAreaHypnotize, "tm_West", {"", {20, 40}});
  EXPECT_EQ(impacts.heard, 1);
  EXPECT_FALSE(weak->HasAbility(91));
  // A fallen caster still lies there: its area hypnosis holds.
  CGdFigureToolBox::KillFigure(*arena.Caster(), 1);
  arena.CastAt(gdtest::kSpellAreaHypnotize, {20, 40});
  EXPECT_TRUE(weak->HasSpell(gdtest::kSpellAreaHypnotize));
  EXPECT_TRUE(weak->HasAbility(91));
  arena.Sim().Registry().RemoveListener(&impacts);
}

TEST_F(GdSpellAreaEffectTest, RavageSparesItsCasterAndOtherOwnersUnits) {
  CGdFigure* own = arena.Ally({31, 20}, 1, 1000.0f);
  // An ally of the same side, but another player's.
  CGdFigure* other = arena.Ally({32, 20}, 1, 1000.0f);
  other->SetOwnerId(arena.Caster()->GetOwner() + 1);
  arena.CastAt(gdtest::kSpellRavage, {30, 20});
  EXPECT_TRUE(own->HasSpell(gdtest::kSpellRavageEffect));
  EXPECT_FALSE(other->HasSpell(gdtest::kSpellRavageEffect));
  EXPECT_FALSE(arena.Caster()->HasSpell(gdtest::kSpellRavageEffect));
}

}  // namespace
