// Casting: the spell memory's cooldowns (own, shared and global), recast
// bonuses, mana, the campaign record of heroes, the stacking rules, salvos
// and the spell memory's records.

#include "gd/spell/GdCastSpell.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdTarget.h"
#include "gd/spell/GdSpellFactory.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

using namespace gdtest;

// The spells made, as "spell/power/target id".
std::vector<std::string>* g_made = nullptr;

// Stands in for the real spell creators: it notes the cast in g_made, which the fixture must have
// set, and cuts the power to a whole number for the note. The spell is attached to its target when
// the id is known, because the stacking and blocking rules look at what the target already
// carries. A target without an entity still gets its spell noted.
CGdEntity* MakeSpell(uint32_t, uint8_t, float level, const CGdTarget& target, uint32_t id, uint32_t) {
  auto* spell = new CTestSpell(id, static_cast<float>(level));
  g_made->push_back(std::to_string(id) + "/" + std::to_string(static_cast<uint32_t>(level)) + "/" + std::to_string(target.ref.id));
  if (CGdEntity* e = GetGdIdAdministration()->GetEntity(target.ref.id)) spell->AttachToTarget(*e);
  return spell;
}

// Answering true here is what sends the casts of its owner through the collectSalvoTargets hook.
class CSalvo : public CGdAbilityBase {
 public:
  explicit CSalvo(CGdEntity* owner) : CGdAbilityBase(owner, 999) {}
  bool IsSalvoSpells() const override { return true; }
};

// Notes each told effect as "source>target:spell". Both entities are read without a check, so it
// suits casts whose two ends exist.
class CEffects : public CGdIdAdministrationListener {
 public:
  void OnEntityEffect(CGdEntity* source, CGdEntity* target, uint32_t spell) override {
    told.push_back(std::to_string(source->GetId()) + ">" + std::to_string(target->GetId()) + ":" +
                   std::to_string(spell));
  }
  std::vector<std::string> told;
};

// The order of the members matters: they go in reverse, so the list of spells made outlives the
// simulation, and the plugins are restored first. The constructor body runs when all of them
// exist, which lets it edit the plugins and step the scheduler.
class GdCastSpellTest : public ::testing::Test {
 protected:
  GdCastSpellTest() {
    g_made = &made;
    plugins.Edit([](SGdPlugins& p) {
      GdTestRegisterJobKit(p);
      for (EGdSpellClass c : {EGdSpellClass::Heal, EGdSpellClass::ResurrectionParty}) {
        CGdSpellFactory::Register(p.spells, c, {&MakeSpell, nullptr});
      }
      // Gives the victim, the entity with the next id and an id that nobody has. The second is a
      // real target only when the test creates two figures one after the other.
      p.collectSalvoTargets = [](CGdAbilityBase&, CGdEntity* victim, uint32_t, std::vector<uint32_t>& targets) {
        targets.push_back(victim ? victim->GetId() : 0);
        targets.push_back(victim ? victim->GetId() + 1 : 0);
        targets.push_back(12345);
      };
    });
    while (sim.Scheduler().GetCurrentStep() < 1000) sim.StepTo(1000);
  }
  // Without arguments this is a unit of no player. Every warrior stands on the same spot, so
  // distance plays no part in these tests.
  CGdFigure* Warrior(uint32_t owner = 0, uint32_t task = CGdFigure::kTaskUnit, uint16_t heroPosition = 0) {
    SGdFigureCreateInfo info;
    info.x = info.z = 10;
    info.owner = owner;
    info.task = task;
    info.heroPosition = heroPosition;
    info.unit = &CResMain::Instance()->UnitGetRTS(kUnitWarrior);
    return CreateGdFigure(info);
  }
  // The cast is unchecked and the result is dereferenced, so the entity must have a spell memory.
  static CGdAspectSpellMemory& Memory(CGdEntity* e) {
    return *static_cast<CGdAspectSpellMemory*>(e->GetAspect(kGdAspectTypeSpellMemory));
  }
  // The spell must be in the memory: at() throws for one that is not, where operator[] would add
  // an empty entry. Warriors hold kSpellCast from the start, which is why the tests ask for its
  // end without adding it.
  static uint32_t End(CGdEntity* e, uint32_t spell) { return Memory(e).GetSpells().at(spell).CooldownEnd; }

  std::vector<std::string> made;
  CTestGameData data;
  CGdSimHarness sim{{.world = false}};
  CTestPluginScope plugins;
};

TEST_F(GdCastSpellTest, ACastStartsItsCooldownAndTheSharedOneAndPaysItsMana) {
  CGdFigure* caster = Warrior();
  CGdAspectSpellMemory& memory = Memory(caster);
  memory.AddSpell(kSpellShortCooldown, 1.0f, 0);
  // Already cooling down until 1030, later than the shared 1020, so the cast must not shorten it.
  memory.AddSpell(kSpellStackAlways, 1.0f, 1030);
  const float mana = caster->GetAspectMana()->GetCurrent();
  // The last argument 1 casts from the spell memory: the spell has to be held, and cooldown and
  // mana are paid.
  GdCastSpell(caster->GetId(), kSpellCast, 1.0f, caster->GetTarget(), 1);
  // 5000 ms give 50 steps; the others at least the 20 shared ones.
  EXPECT_EQ(End(caster, kSpellCast), 1050u);
  EXPECT_EQ(memory.GetSpells().at(kSpellCast).CooldownStart, 1000u);
  EXPECT_EQ(End(caster, kSpellShortCooldown), 1020u);
  EXPECT_EQ(End(caster, kSpellStackAlways), 1030u);
  EXPECT_EQ(caster->GetAspectMana()->GetCurrent(), mana - 5.0f);
  EXPECT_EQ(made, (std::vector<std::string>{"2/1/" + std::to_string(caster->GetId())}));
  EXPECT_TRUE(memory.IsCoolingDown(kSpellCast));
  // The end step itself still belongs to the cooldown, so a cooldown of 50 steps from 1000 is over
  // at 1051.
  sim.StepTo(1050);
  EXPECT_TRUE(memory.IsCoolingDown(kSpellCast));
  sim.Step();
  EXPECT_FALSE(memory.IsCoolingDown(kSpellCast)) << "ready from the step after its end";

  // Without the memory flag nothing is paid; a spell not held is not cast
  // from memory; an unknown caster or spell casts nothing.
  made.clear();
  // Not held and asked from memory, so nothing is made. The same cast with 0 on the next line is
  // the one that leaves a note.
  GdCastSpell(caster->GetId(), kSpellShared1, 1.0f, caster->GetTarget(), 1);
  GdCastSpell(caster->GetId(), kSpellShared1, 1.0f, caster->GetTarget(), 0);
  GdCastSpell(424242, kSpellCast, 1.0f, caster->GetTarget(), 0);
  GdCastSpell(caster->GetId(), 4242, 1.0f, caster->GetTarget(), 0);
  EXPECT_EQ(made, (std::vector<std::string>{"199/1/" + std::to_string(caster->GetId())}));
}

TEST_F(GdCastSpellTest, RecastBonusesSharedSpellsAndEndsBeforeNow) {
  CGdFigure* caster = Warrior();
  CGdAspectSpellMemory& memory = Memory(caster);
  CGdAbilityFactory::Create(caster, kAbilityRecast20);
  // 50 x 0.8 + 0.5 = 40.5: 40 steps.
  GdCastSpell(caster->GetId(), kSpellCast, 1.0f, caster->GetTarget(), 1);
  EXPECT_EQ(End(caster, kSpellCast), 1040u);
  // Bonuses of 1 or more still leave one step.
  for (int i = 0; i < 5; ++i) CGdAbilityFactory::Create(caster, kAbilityRecast20);
  // Six bonuses of 20 percent add up to 1.2, which would leave less than nothing of the 300 steps
  // asked for. The result also replaces the later end 1040: SetRecast sets the end of its own
  // spell even when that brings it forward.
  memory.SetRecast(kSpellCast, 1300, false);
  EXPECT_EQ(End(caster, kSpellCast), 1001u);
  // An end before now (a negative cooldown) is taken as none.
  CGdFigure* other = Warrior();
  // No cooldown still gives one step, hence 1001 and not 1000.
  Memory(other).SetRecast(kSpellCast, 900, false);
  EXPECT_EQ(End(other, kSpellCast), 1001u);
  // A shared-cooldown spell outside a global start puts its cooldown on
  // every such spell ending earlier, and on no other.
  Memory(other).AddSpell(kSpellShared1, 1.0f, 0);
  Memory(other).AddSpell(kSpellShared2, 1.0f, 1100);
  // Its own 50 steps go to both shared spells: the first moves from 0 to 1050, the second keeps
  // 1100 because that is later.
  Memory(other).StartRecast(kSpellShared1, false);
  EXPECT_EQ(End(other, kSpellShared1), 1050u);
  EXPECT_EQ(End(other, kSpellShared2), 1100u);
  Memory(other).StartRecast(kSpellShared2, false);
  EXPECT_EQ(End(other, kSpellShared2), 1100u) << "its own too only when it ends earlier";
  // The first shared spell follows from 1050 to 1060, as its end was the earlier one.
  Memory(other).SetRecast(kSpellShared2, 1060, false);
  EXPECT_EQ(End(other, kSpellShared1), 1060u);
  // Not one of the shared-cooldown spells, so the three starts above have left it alone.
  EXPECT_EQ(End(other, kSpellCast), 1001u);
}

TEST_F(GdCastSpellTest, ManaRefusalsCheatsAndTheCampaignRecordOfHeroes) {
  CGdFigure* poor = Warrior();
  // One less than the 5 mana the spell costs.
  poor->GetAspectMana()->SetCurrent(4.0f);
  GdCastSpell(poor->GetId(), kSpellCast, 1.0f, poor->GetTarget(), 1);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(End(poor, kSpellCast), 1050u) << "refused for mana, cooling down all the same";
  EXPECT_EQ(poor->GetAspectMana()->GetCurrent(), 4.0f);

  auto* cheat = sim.Spawn<CTestPlayer>(1u);
  cheat->SetManaCheat(1);
  CGdFigure* cheater = Warrior(cheat->GetId());
  const float mana = cheater->GetAspectMana()->GetCurrent();
  GdCastSpell(cheater->GetId(), kSpellCast, 1.0f, cheater->GetTarget(), 1);
  // The cheat spares the cooldown as well as the mana: the end is still the 0 the spell began
  // with.
  EXPECT_EQ(End(cheater, kSpellCast), 0u);
  EXPECT_EQ(cheater->GetAspectMana()->GetCurrent(), mana);

  // A human's hero records the campaign end, now - trunc(5000 x -0.01) = 1049.
  auto* human = sim.Spawn<CTestPlayer>(1u);
  CGdFigure* hero = Warrior(human->GetId(), CGdFigure::kTaskHero, 3);
  GdCastSpell(hero->GetId(), kSpellCast, 1.0f, hero->GetTarget(), 1);
  EXPECT_EQ(End(hero, kSpellCast), 1050u);
  // The hero at position 3 is recorded under 4. The campaign end is computed apart from the
  // memory's 1050 and comes out one step lower.
  EXPECT_EQ(human->Record().recasts, (std::map<std::pair<uint8_t, uint32_t>, uint32_t>{{{4, kSpellCast}, 1049}}));
  // Not a computer player's hero; the cast chains pay the same way.
  auto* computer = sim.Spawn<CTestPlayer>(CGdPlayerBase::kTypeComputer);
  CGdFigure* theirs = Warrior(computer->GetId(), CGdFigure::kTaskAvatar);
  // Pays without casting, so the cooldown starts here although no spell is made.
  CGdAspectSpellMemory::PayForCast(theirs->GetId(), kSpellCast, 1.0f);
  EXPECT_EQ(End(theirs, kSpellCast), 1050u);
  EXPECT_TRUE(computer->Record().recasts.empty());
  // The factor works out a little under 0.01 and the product is cut, not rounded: 1000 ms give 9
  // steps instead of 10, and 100 ms give none.
  EXPECT_EQ(GdCampaignCooldownEnd(1000, 1000.0f), 1009u);
  EXPECT_EQ(GdCampaignCooldownEnd(1000, 100.0f), 1000u);
}

TEST_F(GdCastSpellTest, StackingRules) {
  CEffects effects;
  sim.Registry().AddListener(&effects, "test");
  CGdFigure* caster = Warrior();
  CGdFigure* target = Warrior();
  const CGdTarget at = target->GetTarget();
  GdCastSpell(caster->GetId(), kSpellStackStronger, 3.0f, at, 0);
  ASSERT_EQ(made.size(), 1u);
  // Power 2 meets the 3 already on the target. GdIsCastAllowed gives the same refusal as a plain
  // false.
  EXPECT_EQ(GdSpellStackCheck(kSpellStackStronger, 2.0f, at), kGdSpellStackRefusedStronger);
  EXPECT_FALSE(GdIsCastAllowed(kSpellStackStronger, 2.0f, at));
  GdCastSpell(caster->GetId(), kSpellStackStronger, 2.0f, at, 0);
  EXPECT_EQ(made.size(), 1u);
  // The refused cast made no spell, but it is not without trace: after the two casts the target
  // hates the caster, and one effect has been told.
  EXPECT_EQ(static_cast<CGdAspectHate*>(target->GetAspect(kGdAspectTypeHate))->GetHate(caster->GetRef()), 20.0f);
  EXPECT_EQ(effects.told, (std::vector<std::string>{std::to_string(caster->GetId()) + ">" +
                                                    std::to_string(target->GetId()) + ":52"}));
  // Equal power is let through: just a stronger spell on the target refuses.
  GdCastSpell(caster->GetId(), kSpellStackStronger, 3.0f, at, 0);
  EXPECT_EQ(made.size(), 2u);
  // Rule 3 refuses what is there, rule 2 always stacks, a world position is
  // free, a missing target refuses.
  GdCastSpell(caster->GetId(), kSpellStackOnce, 1.0f, at, 0);
  // The higher power of 9 does not help under this rule, unlike under the one above.
  EXPECT_EQ(GdSpellStackCheck(kSpellStackOnce, 9.0f, at), kGdSpellStackRefused);
  // The target does not carry this spell, yet the answer is "stacks" and not "not there": the rule
  // is settled before the target's spells matter.
  EXPECT_EQ(GdSpellStackCheck(kSpellStackAlways, 1.0f, at), kGdSpellStackStacks);
  EXPECT_EQ(GdSpellStackCheck(kSpellStackOnce, 1.0f, CGdTarget::AtPoint({3, 3})), kGdSpellStackFree);
  CGdTarget gone;
  gone.InitEntity(kGdCategoryFigure, 9999, 0, 0);
  EXPECT_EQ(GdSpellStackCheck(kSpellStackOnce, 1.0f, gone), kGdSpellStackRefused);
  // The caster exists but does not carry the spell, which is told apart from the free world
  // position.
  EXPECT_EQ(GdSpellStackCheck(kSpellStackOnce, 1.0f, caster->GetTarget()), kGdSpellStackNotThere);
  // The listener is a local, while the registry lives in the fixture and goes later, so it has to
  // be taken out before this function returns.
  sim.Registry().RemoveListener(&effects);
}

TEST_F(GdCastSpellTest, SalvosWidenTheTargetsButNeverOfSpell38) {
  CGdFigure* caster = Warrior();
  new CSalvo(caster);
  CGdFigure* a = Warrior();
  CGdFigure* b = Warrior();
  // The hook names its second target as the victim's id plus one, so the expected list below holds
  // only if b directly follows a.
  ASSERT_EQ(b->GetId(), a->GetId() + 1);
  GdCastSpell(caster->GetId(), kSpellStackAlways, 1.0f, a->GetTarget(), 0);
  // The living entities of the list, each once; unknown ids are passed over.
  EXPECT_EQ(made, (std::vector<std::string>{"104/1/" + std::to_string(a->GetId()),
                                            "104/1/" + std::to_string(b->GetId())}));
  made.clear();
  // The caster still has its salvo ability, so the single target here comes from the spell and not
  // from a lost ability.
  GdCastSpell(caster->GetId(), kSpellNeverWidened, 1.0f, a->GetTarget(), 0);
  EXPECT_EQ(made, (std::vector<std::string>{"38/1/" + std::to_string(a->GetId())}));
}

TEST_F(GdCastSpellTest, TheSpellMemorysRecordsAndQueries) {
  CGdFigure* f = Warrior();
  CGdAspectSpellMemory& memory = Memory(f);
  EXPECT_TRUE(memory.IsCaster());
  memory.AddSpell(kSpellOneInstance, 2.0f, 1010);
  // Adding a held spell again changes nothing: power 2 and the end 1010 stay.
  memory.AddSpell(kSpellOneInstance, 9.0f, 2000);
  EXPECT_EQ(memory.GetSpell(kSpellOneInstance), (SGdSpellMemoryEntry{2.0f, 1000, 1010}));
  // Scales every held spell, 2 x 1.5 = 3 here and 1 x 1.5 for kSpellCast, which shows in the
  // record below.
  memory.ScaleFactors(1.5f);
  EXPECT_EQ(f->GetSpellPower(kSpellOneInstance), 3.0f);
  // A one-instance spell already on the owner is blocked.
  EXPECT_FALSE(memory.IsSpellBlocked(kSpellOneInstance));
  // Cast without the memory flag, so the end stays 1010 for the record. The made spell attaches
  // itself to f, and that is what blocks the next one.
  GdCastSpell(f->GetId(), kSpellOneInstance, 1.0f, f->GetTarget(), 0);
  EXPECT_TRUE(memory.IsSpellBlocked(kSpellOneInstance));
  // The lock works through IsCoolingDown even for a spell that the memory does not hold; the
  // record below still counts two spells.
  memory.SetSpellLocked(kSpellShortCooldown, true);
  EXPECT_TRUE(memory.IsCoolingDown(kSpellShortCooldown));
  memory.SetSpellLocked(kSpellShortCooldown, false);
  EXPECT_FALSE(memory.IsCoolingDown(kSpellShortCooldown));

  CBaseMemoryStreamOutput out;
  memory.Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CTestBytes tail;
  // Version, count, then 16 bytes for each spell: id, factor, start and end, in the order of the
  // ids.
  tail.U8(1).U16(2).U32(kSpellCast).F32(1.5f).U32(0).U32(0).U32(kSpellOneInstance).F32(3.0f).U32(1000).U32(1010);
  // Only the memory's own part is compared, counted from the end, so the bytes before it are left
  // open.
  EXPECT_EQ(bytes.substr(bytes.size() - tail.Size()), tail.Bytes());
  auto load = [&](const std::string& record) {
    CGdFigure* owner = Warrior();
    // The new warrior comes with a spell memory of its own, which has to go before the loaded one
    // takes its place.
    owner->DeleteAspect(kGdAspectTypeSpellMemory);
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    // The first two bytes of the record are not read by the constructor, so they are taken off the
    // stream here.
    StreamRead<uint16_t>(in);
    return new CGdAspectSpellMemory(owner, in, kGdModeSavegame, nullptr);
  };
  EXPECT_EQ(load(bytes)->GetSpells(), memory.GetSpells());
  std::string other = bytes;
  // The tail begins with the version byte.
  other[bytes.size() - tail.Size()] = 2;
  EXPECT_THROW(load(other), std::runtime_error);
  std::string many = bytes;
  // This is the high byte of the little-endian count: 2 becomes 0x7F02, or 32514 spells, far more
  // than the bytes that follow can hold.
  many[bytes.size() - tail.Size() + 2] = '\x7F';
  EXPECT_THROW(load(many), std::runtime_error);

  CTestTextOutput text;
  memory.Dump(text);
  EXPECT_EQ(text.Text().find("# AspectSpellMemory #\nCrc: "), 0u);
  // The text is checked at its beginning and its end, which leaves the checksum value between them
  // open.
  EXPECT_NE(text.Text().find("\nCount: 2\nSpell 2: 1.5 / 0 / 0\nSpell 264: 3 / 1000 / 1010\n# \\AspectSpellMemory #\n"),
            std::string::npos);
}

}  // namespace
