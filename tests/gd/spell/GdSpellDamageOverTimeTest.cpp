// Spells that hurt at intervals: when each variant ticks and ends, the
// poison sting that finds one already there, freezing, and their records.

#include "gd/spell/GdSpellDamageOverTime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellFactory.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"

namespace {

// Supplies a level 30 caster and level 1 victims whose health shows what a spell did. Members are
// built in declaration order, so the game data and the simulation exist before the constructor
// body makes the caster.
class GdSpellDamageOverTimeTest : public ::testing::Test {
 protected:
  GdSpellDamageOverTimeTest() {
    caster = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {10, 10});
    caster->SetLevel(30);
  }
  CGdFigure* Victim() {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {12, 10});
    f->SetLevel(1);
    // Regeneration could hide a tick, since HurtSteps only compares health from one step to the
    // next.
    f->GetAspectHealth()->SwitchOffRegen(false);
    return f;
  }
  CGdSpellDamageOverTime* Cast(uint32_t spellId, CGdFigure* victim) {
    // Gives null when the factory creates nothing or an entity of another class.
    return dynamic_cast<CGdSpellDamageOverTime*>(
        GdCreateSpellById(caster->GetId(), caster->GetTeam(), 1.0f, spellId, victim->GetTarget()));
  }
  // The steps after the cast (0: the cast's own) in which the victim lost
  // health, over `steps` steps.
  std::vector<uint32_t> HurtSteps(uint32_t spellId, uint32_t steps) {
    CGdFigure* victim = Victim();
    // Read before the cast, so that a tick made in the spell's constructor shows as a loss at step
    // 0.
    float health = victim->GetAspectHealth()->GetCurrent();
    std::vector<uint32_t> hurt;
    spellEntity = Cast(spellId, victim);
    // The id is kept because an ended spell may be gone after the steps; the registry can still be
    // asked about the id when the pointer can no longer be used.
    spellEntityId = spellEntity ? spellEntity->GetId() : 0;
    for (uint32_t i = 0; i <= steps; ++i) {
      // Round 0 does not step the simulation, so i counts the whole steps since the cast.
      if (i > 0) sim.Step();
      const float now = victim->GetAspectHealth()->GetCurrent();
      if (now < health) hurt.push_back(i);
      health = now;
    }
    return hurt;
  }

  CTestGameData data;
  CGdSimHarness sim{{.world = false}};
  CGdFigure* caster = nullptr;
  CGdSpellDamageOverTime* spellEntity = nullptr;
  uint32_t spellEntityId = 0;
};

TEST_F(GdSpellDamageOverTimeTest, TicksOfEachVariant) {
  const struct {
    uint32_t spell;
    std::vector<uint32_t> hurt;
    bool lasts;
    uint32_t steps = 0;
  } cases[] = {
      // A: the first tick in the constructor, three in all.
      {gdtest::kSpellFireBallDOT, {0, 5, 10}, false},
      // B: the first one period (1500 ms: 15 steps) later.
      {gdtest::kSpellIceCometDOT, {15, 30, 45}, false},
      {gdtest::kSpellFreeze, {10, 20}, false},
      // C: poison at once.
      {gdtest::kSpellPoisonStingDOT, {0, 10}, false},
      // D: 50 ms would be 0 steps; it waits one, and lasts.
      {gdtest::kSpellSoulExchangeDOT, {0, 1, 2, 3, 4, 5}, true, 5},
      // E: the hallow at once.
      {gdtest::kSpellHallow, {0, 10}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spell);
    // Three steps past the last expected tick leave an ended spell time to go from the registry:
    // {15, 30, 45} runs 48 steps. The lasting variant names its 5 steps, because 5 + 3 = 8 would
    // record further ticks.
    EXPECT_EQ(HurtSteps(c.spell, c.steps ? c.steps : c.hurt.back() + 3), c.hurt);
    EXPECT_EQ(sim.Registry().GetEntity(spellEntityId) != nullptr, c.lasts);
  }
}

TEST_F(GdSpellDamageOverTimeTest, ASecondPoisonStingEndsAtOnce) {
  CGdFigure* victim = Victim();
  CGdSpellDamageOverTime* first = Cast(gdtest::kSpellPoisonStingDOT, victim);
  // Taken after the first sting's immediate tick, so the equality below shows that the second one
  // did no damage.
  const float health = victim->GetAspectHealth()->GetCurrent();
  CGdSpellDamageOverTime* second = Cast(gdtest::kSpellPoisonStingDOT, victim);
  EXPECT_FALSE(first->IsEnded());
  EXPECT_TRUE(second->IsEnded());
  EXPECT_EQ(victim->GetAspectHealth()->GetCurrent(), health);
  EXPECT_EQ(victim->GetSpellList().size(), 1u);
}

TEST_F(GdSpellDamageOverTimeTest, FreezeHoldsTheFigureAtLeastOneStep) {
  CGdFigure* victim = Victim();
  Cast(gdtest::kSpellFreeze, victim);
  const CGdJobChain* chain = victim->GetJobManager().GetCurrentJobChain();
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->GetType(), kGdJobChainFreeze);
  // One step is enough to release the figure. Afterwards it may have no job chain or one of
  // another type, and both count as released.
  sim.Step();
  chain = victim->GetJobManager().GetCurrentJobChain();
  EXPECT_TRUE(!chain || chain->GetType() != kGdJobChainFreeze);
  // Above the highest level the spell ends without freezing.
  CGdFigure* strong = Victim();
  strong->SetLevel(21);
  EXPECT_TRUE(Cast(gdtest::kSpellFreeze, strong)->IsEnded());
}

TEST_F(GdSpellDamageOverTimeTest, RecordsRoundTripAndRefuseOtherVersions) {
  CGdFigure* victim = Victim();
  CGdSpellDamageOverTime* spell = Cast(gdtest::kSpellIceCometDOT, victim);
  CBaseMemoryStreamOutput out;
  spell->Save(out, kGdModeSavegame, nullptr);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  // Reads the spell id and skips two more words, because the constructor expects the stream to
  // stand at the class's own record.
  auto load = [&](const std::vector<uint8_t>& b) {
    CBaseMemoryStreamInput in(b.data(), static_cast<uint32_t>(b.size()), false);
    const uint32_t spellId = StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
    return std::make_unique<CGdSpellDamageOverTime>(EGdSpellClass::IceCometDOT, in, kGdModeSavegame, nullptr,
                                                    spellId);
  };
  auto loaded = load(bytes);
  EXPECT_EQ(loaded->GetTriggerCount(), 3u);
  // The period is stored in steps, not milliseconds: 1500 ms at 100 ms a step gives 15.
  EXPECT_EQ(loaded->GetStepsField(), 15u);
  EXPECT_EQ(loaded->GetAmountField(), 2.0f);
  // Saving the loaded spell again and comparing all bytes also covers state that has no getter
  // here.
  CBaseMemoryStreamOutput again;
  loaded->Save(again, kGdModeSavegame, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize()), bytes);
  // The class version stands before its three fields.
  bytes[bytes.size() - 13] = 2;
  // The version is one byte followed by three fields of 4 bytes, hence 13 from the end. The
  // expected text names the class passed to the constructor, as one C++ type serves several spell
  // classes.
  try {
    load(bytes);
    FAIL() << "version 2 loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CGdSpellIceCometDOT::CGdSpellIceCometDOT: savefile: wrong version!");
  }
}

}  // namespace
